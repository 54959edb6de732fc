/*
 * Keeps one player's record through its resets, copies, naming and stream form. Copy is the
 * centre: the copy constructor, assignment and ReadChecked all go through it, so a field left out
 * there is lost in each of them. The unique name stands apart, as it is neither streamed nor
 * carried by Copy. Write and ReadChecked must list the same fields in the same order and widths.
 */
#include "state/player/VokPlayerInfo.h"

#include <cstdio>
#include <sstream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokRulesMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// The record as text on channel 0, when that channel is open.
void PrintToChannel0(const VokPlayerInfo& record) {
    // Print wants a standard stream, so its text is gathered in one first and then passed on
    // whole.
    KQChannelWrite(0, [&](KQDebugger& out) {
        std::ostringstream text;
        record.Print(text);
        out << text.str().c_str();
    });
}

}  // namespace

VokPlayerInfo::VokPlayerInfo() { Reset(); }

// The caller gets a record even when the read is refused. It then holds its starting values, and
// only the stream's fail bit tells the difference.
VokPlayerInfo* VokPlayerInfo::CreateFromStream(std::istream& in) {
    VokPlayerInfo* record = Create();
    record->Read(in);
    return record;
}

bool VokPlayerInfo::IsAcceptableName(const char16_t* name) {
    if (!name) return false;
    std::uint32_t length = 0;
    while (name[length] != 0) {
        // Counting stops at the sixteenth unit, so a very long name is never walked to its end.
        // Fifteen units pass, and so does an empty name.
        if (++length > kMaxUpdatedNameLength) return false;
    }
    return true;
}

// Only the user name changes. A unique name made earlier stays, and offline GetDisplayName goes on
// showing it until it is cleared or made again.
void VokPlayerInfo::SetName(const char16_t* name) {
    if (name) {
        mUserName.Set(name);
    } else {
        mUserName.Clear();
    }
}

// The controller, the voice controller and the rest of the online record are not touched. In a new
// record they come from the member initialisers.
void VokPlayerInfo::Reset() {
    mFlags = 0;
    mSquad = kPlayerSquad_None;
    mSystemID = kSystemID_Undefined;
    mUserName = "defPlayr";
    mMutedList.Clear();
    ClearNames();
    mPlatoonLeaderVote = kPlayerID_Undefined;
    mVote = kPlayerVote_Abstain;
    mNetManagerIndex = 255;
    // A record can be made while there is no state manager; it then keeps the placeholder name.
    const VokStateMgr* state = VokStateMgr::Get();
    if (state && !state->GetLaunchPlayerName().IsEmpty()) mUserName = state->GetLaunchPlayerName();
    mSelectedBodyModelIdx = 0;
}

void VokPlayerInfo::ResetForNewGame() {
    // Drops the private, assigned, observer, ready and eligible bits. Losing the assigned bit fits
    // the squad, which is set to none directly and not through SetSquad.
    mFlags &= kPlayerFlags_KeptForNewGame;
    mSquad = kPlayerSquad_None;
    // The rules manager must exist by now; unlike the state manager below, it is used without a
    // test.
    mSystemID = IVokRulesMgr::Get()->GetMasterSystemID(kSystemChannel_Sim);
    mMutedList.Clear();
    mNetManagerIndex = 255;
    const IVokStateMgr* state = IVokStateMgr::Get();
    // A record without a controller holds 255, so the index is tested before the lookup. This line
    // overwrites the speaker bit kept above: with no state manager or no valid controller it ends
    // up clear.
    SetVoiceThroughSpeakers(state && mController < kMaxSplitScreenViews && state->GetVoiceFlag(mController));
    mSelectedBodyModelIdx = 0;
}

// What must survive is held in locals, the whole record is overwritten by a fresh one, and the
// saved values are put back. The ban and kept bits are not among them. The name is read last, so
// it must not refer to this record's own user name, which has been replaced by then.
void VokPlayerInfo::ResetForSinglePlayer(KQSystemIDValue localSystemID, const KQString& name) {
    const std::uint16_t kept = mFlags & (kPlayerFlag_LoggedInToLive | kPlayerFlag_VoiceDevice |
                                         kPlayerFlag_VoiceThroughSpeakers);
    const std::uint8_t controller = mController;
    const KQXbOnlineUserInfo user = mUserInfo;
    *this = VokPlayerInfo();
    mUniqueName.Clear();
    mUserInfo = user;
    mFlags = kept;
    mController = controller;
    mSystemID = localSystemID;
    mUserName = name;
}

void VokPlayerInfo::Copy(const VokPlayerInfo* rec) {
    KQASSERT(rec);
    // The test is needed beside the assertion for builds in which assertions do nothing.
    if (!rec || rec == this) return;
    mSystemID = rec->mSystemID;
    mUserName = rec->mUserName;
    mController = rec->mController;
    mMutedList = rec->mMutedList;
    mUserInfo = rec->mUserInfo;
    mPlatoonLeaderVote = rec->mPlatoonLeaderVote;
    mVote = rec->mVote;
    mVoiceController = rec->mVoiceController;
    // Flags and squad are copied as they are, so the assigned bit matches the squad as well as it
    // did in the source.
    mFlags = rec->mFlags;
    mSquad = rec->mSquad;
    mNetManagerIndex = rec->mNetManagerIndex;
    mSelectedBodyModelIdx = rec->mSelectedBodyModelIdx;
}

void VokPlayerInfo::SetSquad(std::int32_t squad) {
    mSquad = squad;
    // Any value but 2 counts as assigned, even one outside 0 to 2.
    SetFlag(kPlayerFlag_Assigned, squad != kPlayerSquad_None);
}

void VokPlayerInfo::LogOffLive() {
    mUserInfo.Clear();
    SetLoggedInToLive(false);
}

// The user name stays, so offline the display name falls back to it.
void VokPlayerInfo::ClearNames() {
    mUniqueName.Clear();
    // The online name, and the unique form made of it.
    mUserInfo.SetGamertag(KQUnicodeString());
    mUserInfo.ClearDecoratedName();
}

KQString VokPlayerInfo::GetDisplayName() const {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    // No network manager counts as offline.
    if (network && network->IsOnlineGame())
        return mUserInfo.GetDecoratedName().IsEmpty() ? mUserInfo.GetNarrowGamertag() : mUserInfo.GetDecoratedName();
    return mUniqueName.IsEmpty() ? mUserName : mUniqueName;
}

void VokPlayerInfo::MakeUniqueName(std::uint32_t count) {
    char suffix[24];
    // The count takes at most ten digits, so the longest suffix is 13 characters and fits with
    // room to spare.
    std::snprintf(suffix, sizeof suffix, "(%c%u)", static_cast<char>('A' + (mSystemID & 0x3F)), count);
    // Built from the user name each time, so a second call replaces the suffix: Sam(C1) becomes
    // Sam(C2), not Sam(C1)(C2).
    mUniqueName = mUserName;
    mUniqueName.Append(suffix);
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (network && network->IsOnlineGame())
        mUserInfo.DecorateName(static_cast<std::int8_t>(mSystemID & 0x3F), static_cast<std::int32_t>(count));
}

// --- Stream form.

void VokPlayerInfo::Write(std::ostream& out) const {
    // The small numbers go out as single bytes though several are 32-bit in memory, so only 0 to
    // 255 survives unchanged. The unique name is not written.
    VokPut<std::uint16_t>(out, mFlags);
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mSystemID));
    VokPut<std::uint8_t>(out, mController);
    VokPut<std::uint8_t>(out, mPlatoonLeaderVote);
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mVote));
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mVoiceController));
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mSquad));
    mMutedList.Write(out);
    KQString::WriteBinary(out, mUserName);
    VokPut<std::uint8_t>(out, mNetManagerIndex);
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mSelectedBodyModelIdx));
    mUserInfo.Write(out);
    PrintToChannel0(*this);
}

bool VokPlayerInfo::ReadChecked(std::istream& in) {
    VokStreamReader r(in, "VokPlayerInfo::Read");
    // Everything is read into a copy, which leaves this record whole if the stream runs out
    // halfway.
    VokPlayerInfo read(*this);
    read.mFlags = r.Get<std::uint16_t>();
    read.mSystemID = static_cast<KQSystemIDValue>(r.Get<std::uint8_t>());
    read.mController = r.Get<std::uint8_t>();
    read.mPlatoonLeaderVote = r.Get<std::uint8_t>();
    read.mVote = r.Get<std::uint8_t>();
    read.mVoiceController = r.Get<std::uint8_t>();
    read.mSquad = r.Get<std::uint8_t>();
    read.mMutedList = r.PlayerSet();
    read.mUserName = r.Text(kPlayerInfoMaxNameLength);
    read.mNetManagerIndex = r.Get<std::uint8_t>();
    read.mSelectedBodyModelIdx = r.Get<std::uint8_t>();
    read.mUserInfo.Read(r);
    // One test after the last read covers them all; until then the values in the copy may be
    // incomplete.
    if (!r.Ok()) return false;
    // Copy leaves the unique name alone, so the receiver keeps the one it had.
    Copy(&read);
    PrintToChannel0(*this);
    return true;
}

void VokPlayerInfo::Print(std::ostream& out) const {
    // The fourth text stands for any squad outside 0 to 2. A streamed squad can be anything up to
    // 255, so the index is tested before use; votes are tested likewise and print as "abstain".
    static const char* const kSquads[] = {"Blue", "Gold", "None", "Undefined"};
    static const char* const kVotes[] = {"yes", "no", "abstain"};
    const auto bit = [this](std::uint16_t flag) { return IsFlagSet(flag) ? 1 : 0; };
    const auto yes = [this](std::uint16_t flag) { return IsFlagSet(flag) ? "true" : "false"; };
    // The vote is stored as one packed byte and is split here to print system and controller
    // separately.
    const KQPlayerID leader(mPlatoonLeaderVote);
    // The casts make one-byte values such as the controller print as numbers and not as
    // characters.
    out << "[ VokPlayerInfo: " << " username: " << mUserName.CStr()
        << " systemID: " << static_cast<std::int32_t>(mSystemID)
        << " which controller: " << static_cast<std::uint32_t>(mController)
        << " voice device present: " << bit(kPlayerFlag_VoiceDevice)
        << " voice thru speakers: " << bit(kPlayerFlag_VoiceThroughSpeakers)
        << " voice banned: " << bit(kPlayerFlag_VoiceBanned)
        << " muted list: " << (mMutedList.IsEmpty() ? "empty" : "not empty")
        << " private player: " << bit(kPlayerFlag_Private) << " ]"
        << "[ VokPlayerInfo - Squad: " << kSquads[mSquad >= 0 && mSquad < 3 ? mSquad : 3]
        << " Player Assigned: " << yes(kPlayerFlag_Assigned)
        << " Platoon leader vote: " << static_cast<std::uint32_t>(leader.mSystemID) << ","
        << static_cast<std::uint32_t>(leader.mControllerIdx)
        << " Started As Observer: " << yes(kPlayerFlag_StartedAsObserver) << " Player ready: " << yes(kPlayerFlag_Ready)
        << " Player eligible to vote: " << yes(kPlayerFlag_EligibleToVote)
        << " Player's vote: " << (mVote >= 0 && mVote < 3 ? kVotes[mVote] : "abstain")
        << " Players voice controller in use: " << mVoiceController
        << " Selected Body Model idx: " << mSelectedBodyModelIdx << " ]" << "\n";
}
