/*
 * Fills, copies and streams the record of one online user. Data arrives from a logon record, a
 * friend record, a stream or another user, and the gamertag goes through SetGamertag on these
 * paths so that its narrow copy stays in step. The friend state word likewise goes through
 * SetFriendState, which derives the session's joinable and online values. Assignment copies the
 * whole record, while CopyFrom, Clear and the stream form each cover a chosen part, so a new
 * member needs a decision in each of them.
 */
#include "state/player/KQXbOnlineUserInfo.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/payloads/SimWireForms.h"

namespace {

// Where the friend record keeps what the record takes of it.
constexpr std::size_t kFriendUserId = 0;
// Starts right after the 12 bytes of the user id and ends at byte 27, just before the state word.
constexpr std::size_t kFriendGamertag = 12;
constexpr std::size_t kFriendState = 28;
constexpr std::size_t kFriendExtra = 32;
constexpr std::size_t kFriendSessionID = 40;
constexpr std::size_t kFriendTitleID = 48;
// The gamertag's bytes in a friend or logon record, zero-terminated within them.
constexpr std::size_t kGamertagBytes = 16;

// The 8-bit gamertag at bytes, widened; it ends at its first zero or after 16 bytes.
KQUnicodeString WidenGamertag(const std::uint8_t* bytes) {
    // One byte more than the field and zeroed, so a gamertag that fills all 16 bytes still ends in
    // a zero.
    char narrow[kGamertagBytes + 1] = {};
    std::memcpy(narrow, bytes, kGamertagBytes);
    KQUnicodeString wide;
    wide.Set(narrow);
    return wide;
}

// Copies the bytes because the address in a byte record need not be aligned for a 32-bit read. The
// value is taken in the machine's own byte order.
std::uint32_t U32At(const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

KQXbOnlineUserInfo::KQXbOnlineUserInfo() {
    // Only the friend operations fill it; zeros until then, never stale memory.
    std::memset(mFriendRecord, 0, sizeof mFriendRecord);
}

// Runs the default constructor first, so what the logon record does not give keeps its starting
// value.
KQXbOnlineUserInfo::KQXbOnlineUserInfo(KQXbOnlineLogonUser user) : KQXbOnlineUserInfo() {
    std::memcpy(&mOnlineUserId, user.bytes, sizeof mOnlineUserId);
    SetGamertag(WidenGamertag(user.bytes + sizeof mOnlineUserId));
}

// The copy constructor relies on this too, so a member left out here would be missing from both
// kinds of copy.
KQXbOnlineUserInfo& KQXbOnlineUserInfo::operator=(const KQXbOnlineUserInfo& other) {
    if (&other == this) return *this;
    KQObject::operator=(other);
    mGamertag = other.mGamertag;
    mAuxName = other.mAuxName;
    mDecoratedName = other.mDecoratedName;
    mSpareFlag = other.mSpareFlag;
    mOnlineUserId = other.mOnlineUserId;
    mNarrowGamertag = other.mNarrowGamertag;
    mTeamTag = other.mTeamTag;
    mRank = other.mRank;
    mFriendState = other.mFriendState;
    mIsAcceptedFriend = other.mIsAcceptedFriend;
    mTitleID = other.mTitleID;
    mTitleName = other.mTitleName;
    std::memcpy(mFriendExtra, other.mFriendExtra, sizeof mFriendExtra);
    mSession = other.mSession;
    std::memcpy(mFriendRecord, other.mFriendRecord, sizeof mFriendRecord);
    return *this;
}

void KQXbOnlineUserInfo::Clear() {
    mGamertag.Clear();
    mAuxName.Clear();
    mDecoratedName.Clear();
    mSpareFlag = 0;
    mOnlineUserId = plat::XUID{};
    mNarrowGamertag.Clear();
    mTeamTag.Clear();
    mRank = 0;
    mFriendState = 0;
    mIsAcceptedFriend = 0;
    mTitleID = 0;
    mTitleName.Clear();
    std::memset(mFriendExtra, 0, sizeof mFriendExtra);
    // A fresh session has no id, is not joinable and has its online flag at 1. SetFriendState(0)
    // would give 0 for that flag, so it is no substitute here.
    mSession = KQXbOnlineUserSession();
}

void KQXbOnlineUserInfo::CopyFrom(const KQXbOnlineUserInfo& other) {
    if (&other == this) return;
    SetAuxName(other.mAuxName);
    SetGamertag(other.mGamertag);
    mOnlineUserId = other.mOnlineUserId;
    mSpareFlag = other.mSpareFlag;
    // Derives the joinable and online values from the state word, so values set directly on the
    // other user's session are not carried over.
    SetFriendState(other.mFriendState);
    mIsAcceptedFriend = other.mIsAcceptedFriend;
    mTitleID = other.mTitleID;
    mTitleName = other.mTitleName;
    std::memcpy(mFriendExtra, other.mFriendExtra, sizeof mFriendExtra);
    mTeamTag = other.mTeamTag;
    mRank = other.mRank;
}

// --- Stream form.

void KQXbOnlineUserInfo::Write(std::ostream& out) const {
    // The order and widths must match Read field by field, as the stream carries no tags to tell
    // the fields apart.
    KQUnicodeString::WriteBinary(out, mAuxName);
    KQUnicodeString::WriteBinary(out, mGamertag);
    VokPut<std::uint64_t>(out, mOnlineUserId.qwUserID);
    VokPut<std::uint32_t>(out, mOnlineUserId.dwUserFlags);
    KQUnicodeString::WriteBinary(out, mTeamTag);
    VokPut<std::uint8_t>(out, mRank);
}

void KQXbOnlineUserInfo::Read(std::istream& in) {
    VokStreamReader reader(in, "KQXbOnlineUserInfo::Read");
    // Passes the refusal on to callers that only look at the stream's state.
    if (!Read(reader)) in.setstate(std::ios::failbit);
}

bool KQXbOnlineUserInfo::Read(VokStreamReader& in) {
    // Everything is read into locals and stored only after the one check below, so a refused
    // record leaves the user half-changed in no case.
    const KQUnicodeString auxName = SimReadWideName(in, "aux name length", kXbOnlineMaxStreamText);
    const KQUnicodeString gamertag = SimReadWideName(in, "gamertag length", kXbOnlineMaxStreamText);
    plat::XUID user{};
    user.qwUserID = in.Get<std::uint64_t>();
    user.dwUserFlags = in.Get<std::uint32_t>();
    const KQUnicodeString teamTag = SimReadWideName(in, "team tag length", kXbOnlineMaxStreamText);
    const auto rank = in.Get<std::uint8_t>();
    if (!in.Ok()) return false;
    mAuxName = auxName;
    SetGamertag(gamertag);
    mOnlineUserId = user;
    mTeamTag = teamTag;
    mRank = rank;
    return true;
}

// --- Friend data.

void KQXbOnlineUserInfo::FillFromFriendRecord(const std::uint8_t* record) {
    KQASSERT(record);
    if (!record) return;
    // The whole record is kept first and the fields are then taken from this copy, which
    // GetFriendRecord later hands out.
    std::memcpy(mFriendRecord, record, sizeof mFriendRecord);
    const std::uint32_t state = U32At(mFriendRecord + kFriendState);
    SetFriendState(state);
    std::memcpy(mFriendExtra, mFriendRecord + kFriendExtra, sizeof mFriendExtra);
    SetGamertag(WidenGamertag(mFriendRecord + kFriendGamertag));
    std::memcpy(mSession.mSessionID.bytes, mFriendRecord + kFriendSessionID, sizeof mSession.mSessionID.bytes);
    std::memcpy(&mOnlineUserId, mFriendRecord + kFriendUserId, sizeof mOnlineUserId);
    mTitleID = U32At(mFriendRecord + kFriendTitleID);
    // A state of 0x11 has neither request bit and marks the friend as accepted; with 0x40000001
    // this line leaves the flag alone.
    if ((state & (kXbOnlineFriendState_RequestBit30 | kXbOnlineFriendState_RequestBit31)) == 0) mIsAcceptedFriend = 1;
}

// For 0x11 the session becomes public and online; for 0x01 it is online but not joinable. The cast
// loses nothing, since the online bit is bit 0. The session id is not touched.
void KQXbOnlineUserInfo::SetFriendState(std::uint32_t state) {
    mFriendState = state;
    mSession.mJoinableState =
        (state & kXbOnlineFriendState_Joinable) != 0 ? kXbOnlineJoinable_Public : kXbOnlineJoinable_None;
    mSession.mIsOnline = static_cast<std::uint8_t>(state & kXbOnlineFriendState_Online);
}

void KQXbOnlineUserInfo::SetFriendExtra(const std::uint8_t extra[8]) {
    // A null pointer keeps the bytes already held.
    if (extra) std::memcpy(mFriendExtra, extra, sizeof mFriendExtra);
}

// --- Identity and names.

void KQXbOnlineUserInfo::SetGamertag(const KQUnicodeString& gamertag) {
    mGamertag = gamertag;
    mNarrowGamertag.Set(gamertag.CStr());
}

void KQXbOnlineUserInfo::DecorateName(std::int8_t id, std::int32_t number) {
    // A system id: its letter stays among the 64 characters from 'A'.
    KQASSERT(id >= 0 && id <= 63);
    const auto letter = static_cast<char>('A' + (static_cast<std::uint8_t>(id) & 0x3F));
    // Takes the gamertag as it is now; a later SetGamertag does not update the decorated name, so
    // this must be called again.
    mNarrowGamertag.Set(mGamertag.CStr());
    mDecoratedName = mNarrowGamertag;
    mDecoratedName.Append('(');
    mDecoratedName.Append(letter);
    mDecoratedName += KQString::FromInt(number);
    mDecoratedName.Append(')');
}

// --- Session state.

bool KQXbOnlineUserInfo::HasSession() const {
    // One byte that is not zero is enough. Both open-slot queries ask this first, so a joinable
    // state without a session id offers no slots.
    for (std::uint8_t byte : mSession.mSessionID.bytes)
        if (byte != 0) return true;
    return false;
}
