/*
 * Holds the progress of a campaign: mission numbers, co-op settings, the current squad and one
 * roster per mission. SuccessfulMissionUpdate moves to the next mission and copies the squad into
 * that mission's roster. The mission rosters are heap objects owned through raw pointers, added by
 * AddMissionRoster and freed by ClearMissionRosters. Read, Write and GetStreamSize follow one
 * field order, in which the co-op bit of the flags decides whether the trailing settings are
 * present.
 */
#include "data/campaign/CampaignStateFile.h"

#include <new>
#include <string>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "core/streams/KQStreamIO.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"

namespace {

constexpr const char* kReader = "CampaignStateFile::Read";
// Markers of a roster entry in the binary form.
constexpr std::int32_t kInactiveMarker = -1;
// Used when writing; ReadRoster compares only with the inactive marker and takes other values as
// active.
constexpr std::int32_t kActiveMarker = 0;

void WriteLine(const std::string& text) { KQWriteChannel0((text + '\n').c_str()); }

// The binary form holds wide texts as byte strings, so they pass through a KQString here and are
// widened again by ReadWide.
void WriteNarrow(std::ostream& out, const KQUnicodeString& text) {
    KQString narrow;
    narrow.Set(text.CStr());
    KQString::WriteBinary(out, narrow);
}

// On failure the target text is left as it was.
bool ReadWide(std::istream& in, KQUnicodeString& text) {
    KQString narrow;
    if (!KQReadString(in, narrow, kReader)) return false;
    text.Set(narrow.CStr());
    return true;
}

}  // namespace

// The file name has not been set yet, so the flags chosen here cannot reflect it; a later
// SetDefaults, such as the one in Read, chooses them again.
CampaignStateFile::CampaignStateFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

CampaignStateFile::~CampaignStateFile() { ClearMissionRosters(); }

// Frees the mission rosters, so pointers obtained from GetMissionRoster are dead afterwards. The
// current roster is not touched; ResetCurrentRoster handles its entries.
void CampaignStateFile::SetDefaults() {
    ResetVersion();
    mDifficulty = kDifficultyNormal;
    mCurrentMissionNumber = 0;
    // Mission numbers start at 0, so -1 means that not even the first mission is completed.
    mLastMissionCompleted = -1;
    mExtraText.Clear();
    ClearMissionRosters();
    mSaveName.Clear();
    mIFFType = 2;
    mVoiceSetting = 1;
    mAfterActionTimer = 60;
    mSetupTime = 60;
    mKitRestriction = kDefaultKitRestriction;
    mMaxPlayers = 4;
    // Derived from the registered name, so SetFileName has to come before this call to have an
    // effect. Read later replaces the result with the stored flags.
    mFlags = mFileName.StartsWith(kCoopPrefix) ? kCampaignFlag_Coop : 0;
}

void CampaignStateFile::SetDifficulty(std::int32_t difficulty) {
    KQASSERT_TEXT(difficulty >= kDifficultyNormal && difficulty <= kDifficultyHard,
                  "diff >= kDifficultyNormal && diff <= kDifficultyHard");
    mDifficulty = difficulty;
}

// ------------------------------------------------------------------------- rosters

void CampaignStateFile::ClearMissionRosters() {
    // The array holds plain pointers, so the rosters must be deleted before the list that refers
    // to them is emptied.
    for (PersistentRoster* roster : mMissionRosters) delete roster;
    mMissionRosters.Clear();
}

// Answers a roster that stays owned by the list, or null when either the object or its place in
// the list could not be had.
PersistentRoster* CampaignStateFile::AddMissionRoster() {
    PersistentRoster* roster = new (std::nothrow) PersistentRoster;
    if (!roster) return nullptr;
    // The list did not take the pointer, so nothing else would free the roster.
    if (mMissionRosters.Add(roster) == kKQInvalidIndex) {
        delete roster;
        return nullptr;
    }
    return roster;
}

void CampaignStateFile::EnsureFirstMission() {
    if (mMissionRosters.Size() == 0) AddMissionRoster();
}

// Null means that there are no rosters at all. With three rosters, index 5 asserts and answers
// roster 0, so a non-null result does not prove that the index was valid.
PersistentRoster* CampaignStateFile::GetMissionRoster(std::int32_t index) {
    if (mMissionRosters.Size() == 0) return nullptr;
    if (index < 0 || static_cast<std::uint32_t>(index) >= mMissionRosters.Size()) {
        KQASSERT_TEXT(false, "(index >= 0) && (index < NumberOfMissions())");
        return mMissionRosters[0];
    }
    return mMissionRosters[static_cast<std::uint32_t>(index)];
}

void CampaignStateFile::CopyCurrentRosterTo(PersistentRoster& roster) const { roster.CopyFrom(mCurrentRoster); }

// Keeps the number of entries and gives each one actor data again after the reset, whereas
// ReadRoster stops at the reset for an inactive entry.
void CampaignStateFile::ResetCurrentRoster() {
    for (std::uint32_t i = 0; i < mCurrentRoster.Size(); ++i) {
        PersistentActor& entry = mCurrentRoster[i];
        entry.ReleaseActorData();
        entry.Reset();
        entry.EnsureActorData();
    }
}

// False means that the roster could not be resized or that at least one active actor failed to
// load.
bool CampaignStateFile::RestoreCurrentRoster(const PersistentRoster& roster) {
    KQASSERT_TEXT(roster.Size() == mCurrentRoster.Size(), "roster.Size() == mCurrentRoster.Size()");
    if (!mCurrentRoster.SetSize(roster.Size())) return false;
    bool loaded = true;
    for (std::uint32_t i = 0; i < roster.Size(); ++i) {
        PersistentActor& entry = mCurrentRoster[i];
        entry.CopyFrom(roster[i]);
        // A failed actor is remembered but does not end the loop, so the entries after it are
        // still restored.
        if (entry.IsActive() && !entry.LoadActor(entry.GetName(), true)) loaded = false;
    }
    return loaded;
}

// The name is compared with KQGetFileName of the entry's name, the same form WriteRoster stores.
// The result points into the current roster, so do not hold it across a call that resizes that
// roster.
PersistentActor* CampaignStateFile::FindPersistentActor(const KQString& name) {
    for (std::uint32_t i = 0; i < mCurrentRoster.Size(); ++i) {
        PersistentActor& entry = mCurrentRoster[i];
        // LoadActor names the actor data after the entry's character file.
        if (entry.GetActorData() && KQGetFileName(entry.GetName()) == name) return &entry;
    }
    return nullptr;
}

void CampaignStateFile::SuccessfulMissionUpdate() {
    WriteLine("CampaignStateFile::SuccessfulMissionUpdate() IN");
    WriteLine("mLastMissionCompleted: " + std::to_string(mLastMissionCompleted));
    WriteLine("mCurrentMissionNumber: " + std::to_string(mCurrentMissionNumber));
    // The finished number must be taken before the increment: from mission 2 this gives 2 as
    // completed and 3 as current. If only one roster exists, the loop below then adds three, so
    // that index 3 is present.
    mLastMissionCompleted = mCurrentMissionNumber;
    ++mCurrentMissionNumber;
    // Every mission up to the new one gets a roster, so the squad is never copied over
    // the roster of another mission.
    while (mMissionRosters.Size() <= static_cast<std::uint32_t>(mCurrentMissionNumber)) {
        if (!AddMissionRoster()) break;
    }
    if (PersistentRoster* roster = GetMissionRoster(mCurrentMissionNumber)) CopyCurrentRosterTo(*roster);
    WriteLine("CampaignStateFile::SuccessfulMissionUpdate() OUT");
}

// ------------------------------------------------------------------------- binary form

bool CampaignStateFile::ReadRoster(std::istream& in, PersistentRoster& roster) {
    std::uint32_t count = 0;
    // An inactive entry is just its 4-byte marker, the smallest an entry can be, so a count of 10
    // needs at least 40 bytes left.
    if (!KQReadCount(in, count, 4, kReader)) return false;
    if (!roster.SetSize(count)) {
        KQFailStream(in, kReader, "no memory for a roster of ", std::to_string(count).c_str());
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        PersistentActor& entry = roster[i];
        std::int32_t marker = 0;
        if (!KQHasBytes(in, 4, kReader)) return false;
        KQReadInt32(in, &marker);
        if (!in) return false;
        if (marker == kInactiveMarker) {
            // The current roster may hold entries from earlier use, so an inactive one has to be
            // emptied explicitly.
            entry.ReleaseActorData();
            entry.Reset();
            continue;
        }
        KQString name;
        if (!KQReadString(in, name, kReader)) return false;
        // The name comes from the stream and decides what LoadActor loads, so it is checked before
        // that call.
        if (!PersistentActor::IsAcceptableName(name)) {
            KQFailStream(in, kReader, "refused actor name ", name.CStr());
            return false;
        }
        if (!entry.LoadActor(name, true)) {
            KQFailStream(in, kReader, "could not load actor ", name.CStr());
            return false;
        }
        entry.SetActive(true);
        // The saved fields have one fixed size for every actor, so a single check covers the whole
        // block; RosterStreamSize adds the same number.
        if (!KQHasBytes(in, PersistentActor::SavedFieldBytes(), kReader)) return false;
        entry.ReadSavedFields(in);
        // Still needed after the byte check, which also passes when the stream cannot tell its
        // length.
        if (!in) return false;
    }
    return true;
}

// Inactive entries are written as a bare marker instead of being dropped, so the others keep their
// index when read back.
void CampaignStateFile::WriteRoster(std::ostream& out, const PersistentRoster& roster) {
    const std::uint32_t count = roster.Size();
    KQWriteUInt32(out, &count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const PersistentActor& entry = roster[i];
        const std::int32_t marker = entry.IsActive() ? kActiveMarker : kInactiveMarker;
        KQWriteInt32(out, &marker);
        if (!entry.IsActive()) continue;
        // RosterStreamSize measures this same shortened name; change both together or the
        // announced size no longer matches the bytes.
        KQString::WriteBinary(out, KQGetFileName(entry.GetName()));
        entry.WriteSavedFields(out);
    }
}

// Three entries, one of them active with an 8-character name, give 4 + 3 * 4 + (4 + 8) = 28 bytes
// plus the saved fields of one actor.
std::uint32_t CampaignStateFile::RosterStreamSize(const PersistentRoster& roster) {
    KQFieldSizer size;
    size.UInt();  // the entries' count
    for (std::uint32_t i = 0; i < roster.Size(); ++i) {
        const PersistentActor& entry = roster[i];
        size.Int();  // the active or inactive marker
        if (!entry.IsActive()) continue;
        size.Text(KQGetFileName(entry.GetName()));
        size.Add(PersistentActor::SavedFieldBytes());
    }
    return size.Bytes();
}

// Nothing is returned, so the caller learns of a failure from the stream's state. An early return
// leaves the settings not yet reached at the defaults set here.
void CampaignStateFile::Read(std::istream& in) {
    SetDefaults();
    if (!ReadWide(in, mExtraText) || !ReadWide(in, mSaveName)) return;
    // Covers the three 32-bit numbers that follow.
    if (!KQHasBytes(in, 12, kReader)) return;
    KQReadInt32(in, &mDifficulty);
    KQReadInt32(in, &mLastMissionCompleted);
    KQReadInt32(in, &mCurrentMissionNumber);
    if (!in) return;
    std::uint32_t rosters = 0;
    // Even an empty roster takes 4 bytes, for its own count.
    if (!KQReadCount(in, rosters, 4, kReader)) return;
    for (std::uint32_t i = 0; i < rosters; ++i) {
        // The roster joins the list before it is filled, so one that fails halfway is still freed
        // by ClearMissionRosters.
        PersistentRoster* roster = AddMissionRoster();
        if (!roster) {
            KQFailStream(in, kReader, "no memory for mission roster ", std::to_string(i).c_str());
            return;
        }
        if (!ReadRoster(in, *roster)) return;
    }
    if (!ReadRoster(in, mCurrentRoster)) return;
    if (!KQHasBytes(in, 1, kReader)) return;
    KQReadByte(in, &mFlags);
    // Without the co-op bit the data ends here, and the settings below keep their default values.
    if (!in || !(mFlags & kCampaignFlag_Coop)) return;
    if (!KQHasBytes(in, 16, kReader)) return;
    KQReadInt32(in, &mIFFType);
    KQReadInt32(in, &mVoiceSetting);
    KQReadInt32(in, &mAfterActionTimer);
    KQReadInt32(in, &mSetupTime);
    if (!KQReadString(in, mKitRestriction, kReader) || !KQHasBytes(in, 1, kReader)) return;
    KQReadByte(in, &mMaxPlayers);
}

void CampaignStateFile::Write(std::ostream& out) const {
    WriteNarrow(out, mExtraText);
    WriteNarrow(out, mSaveName);
    KQWriteInt32(out, &mDifficulty);
    KQWriteInt32(out, &mLastMissionCompleted);
    KQWriteInt32(out, &mCurrentMissionNumber);
    const std::uint32_t rosters = mMissionRosters.Size();
    KQWriteUInt32(out, &rosters);
    for (const PersistentRoster* roster : mMissionRosters) WriteRoster(out, *roster);
    WriteRoster(out, mCurrentRoster);
    // The flags must precede the co-op settings, because Read needs them to know whether more
    // bytes follow.
    KQWriteByte(out, &mFlags);
    if (!(mFlags & kCampaignFlag_Coop)) return;
    KQWriteInt32(out, &mIFFType);
    KQWriteInt32(out, &mVoiceSetting);
    KQWriteInt32(out, &mAfterActionTimer);
    KQWriteInt32(out, &mSetupTime);
    KQString::WriteBinary(out, mKitRestriction);
    KQWriteByte(out, &mMaxPlayers);
}

// With empty texts, no mission rosters, an empty current roster and no co-op bit this is 4 + 4 +
// 12 + 4 + 4 + 1 = 29 bytes. The co-op bit adds 16 + 4 + 1 = 21 and the length of the kit
// restriction.
std::uint32_t CampaignStateFile::GetStreamSize() const {
    KQFieldSizer size;
    // The wide texts are written narrowed: a length, then one byte a unit.
    size.UInt();
    size.Add(mExtraText.Length());
    size.UInt();
    size.Add(mSaveName.Length());
    size.Int();  // the difficulty
    size.Int();  // the last mission completed
    size.Int();  // the current mission number
    size.UInt();  // the mission rosters' count
    for (const PersistentRoster* roster : mMissionRosters) size.Add(RosterStreamSize(*roster));
    size.Add(RosterStreamSize(mCurrentRoster));
    size.U8();  // the flags
    if (!(mFlags & kCampaignFlag_Coop)) return size.Bytes();
    size.Int();  // the IFF type
    size.Int();  // the voice setting
    size.Int();  // the after-action timer
    size.Int();  // the setup time
    size.Text(mKitRestriction);
    size.U8();  // the most players
    return size.Bytes();
}
