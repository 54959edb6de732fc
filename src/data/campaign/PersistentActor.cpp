/*
 * Turns character set names into filled actor records and keeps the squad entries that own them.
 * LoadActor looks up the game set, derives the model set from it, and has the actor source fill
 * the record from both. Copying and the saved fields leave the record out, so an entry restored
 * either way needs LoadActor before its record matches its name. The roster creates and deletes
 * its entries, and deleting one hands its record back.
 */
#include "data/campaign/PersistentActor.h"

#include <cstring>
#include <new>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "core/streams/KQStreamIO.h"
#include "data/KQDataFields.h"
#include "data/campaign/IKQActorSource.h"
#include "core/files/KQFileException.h"

namespace {

void LogLine(const char* text, const KQString& name) {
    if (!KQDebugger::Get(0)) return;
    std::string line = text;
    line += name.CStr();
    line += '\n';
    KQWriteChannel0(line.c_str());
}

// The index of a character set, or the null index when the data manager cannot give
// one: a set it cannot load throws, and that is caught here so that one bad soldier
// fails his load instead of leaving the loader.
template <typename Lookup>
std::uint16_t SetIndex(Lookup lookup) {
    // Other exception types still pass through to the caller of LoadActor.
    try {
        return lookup();
    } catch (const KQFileException&) {
        return kNullDataIndex;
    }
}

}  // namespace

// The constructor runs this while mActorData is still uninitialised, so the pointer can only be
// overwritten here, not released. On a live entry, call ReleaseActorData first.
void PersistentActor::Reset() {
    mActorData = nullptr;
    mName.Clear();
    mStatus = kPersistentActor_Healthy;
    mActive = false;
    mKeptByte = 1;
    mNoHeal = 0;
    std::memset(mUnsaved, 0, sizeof mUnsaved);
    mWoundCount = 0;
    std::memset(mWounds, 0, sizeof mWounds);
    mKeptValueA = -1;
    mKeptValueB = 0;
}

void PersistentActor::EnsureActorData() {
    if (mActorData) return;
    if (IKQActorSource* data = IKQActorSource::Get()) mActorData = data->CreateActorData();
}

void PersistentActor::ReleaseActorData() {
    if (!mActorData) return;
    if (IKQActorSource* data = IKQActorSource::Get()) data->DestroyActorData(mActorData);
    mActorData = nullptr;
}

// This entry keeps its own record, which goes on describing the former soldier until LoadActor
// fills it again.
void PersistentActor::CopyFrom(const PersistentActor& other) {
    if (this == &other) return;
    mName = other.mName;
    mStatus = other.mStatus;
    mActive = other.mActive;
    mKeptByte = other.mKeptByte;
    mNoHeal = other.mNoHeal;
    std::memcpy(mUnsaved, other.mUnsaved, sizeof mUnsaved);
    mWoundCount = other.mWoundCount;
    std::memcpy(mWounds, other.mWounds, sizeof mWounds);
    mKeptValueA = other.mKeptValueA;
    mKeptValueB = other.mKeptValueB;
}

bool PersistentActor::IsAcceptableName(const KQString& name) { return KQIsBareFileName(name); }

// The name is stored before any check, so it stays after a failure. mActive is only ever set here:
// an entry that was already active remains so when the load fails.
bool PersistentActor::LoadActor(const KQString& name, bool activate) {
    EnsureActorData();
    KQASSERT_TEXT(KQGetFileName(name) == name, "filename.GetFilename() == filename");
    mName = name;
    IKQActorSource* data = IKQActorSource::Get();
    if (!IsAcceptableName(name) || !data) {
        LogLine("PersistentActor::LoadActor: Could not load gsf file ", name);
        return false;
    }
    const std::uint16_t gameSet = SetIndex([&] { return data->GetCharacterGameSetIndex(name); });
    if (gameSet == kNullDataIndex) {
        LogLine("PersistentActor::LoadActor: Could not load gsf file ", name);
        return false;
    }
    KQString modelSetName;
    data->GetCharacterModelSetNameForGameSet(name, modelSetName);
    const std::uint16_t modelSet = SetIndex([&] { return data->GetCharacterModelSetIndex(modelSetName); });
    if (modelSet == kNullDataIndex) {
        LogLine("PersistentActor::LoadActor: Could not load cms file ", modelSetName);
        return false;
    }
    // The record is null when the source could not supply one in EnsureActorData.
    if (!mActorData || !data->FillActorData(mActorData, name, gameSet, modelSet)) {
        LogLine("PersistentActor::LoadActor: Could not fill the actor data of ", name);
        return false;
    }
    if (activate) mActive = true;
    return true;
}

void PersistentActor::Heal() {
    mStatus = kPersistentActor_Healthy;
    mWoundCount = 0;
    std::memset(mWounds, 0, sizeof mWounds);
}

// One list drives reading, writing and sizing, so its order is the stream layout: four 32-bit
// values and 28 single bytes. Moving or adding a line changes what older saves mean.
template <typename Self, typename Fields>
void PersistentActor::ListFields(Self& self, Fields& fields) {
    fields.Int(nullptr, nullptr, self.mStatus);
    fields.U8(nullptr, nullptr, self.mNoHeal);
    fields.Int(nullptr, nullptr, self.mKeptValueA);
    fields.Int(nullptr, nullptr, self.mKeptValueB);
    fields.Int(nullptr, nullptr, self.mWoundCount);
    for (auto& wound : self.mWounds) fields.U8(nullptr, nullptr, wound);
    fields.U8(nullptr, nullptr, self.mKeptByte);
}

void PersistentActor::ReadSavedFields(std::istream& in) { KQReadFields(*this, in, "PersistentActor::ReadSavedFields"); }

void PersistentActor::WriteSavedFields(std::ostream& out) const { KQWriteFields(*this, out); }

// Measured once on a default entry, which holds only while ListFields has no field of variable
// length.
std::uint32_t PersistentActor::SavedFieldBytes() {
    static const std::uint32_t bytes = KQFieldBytes(PersistentActor());
    return bytes;
}

// ------------------------------------------------------------------------- roster

bool PersistentRoster::SetSize(std::uint32_t size) {
    const std::uint32_t old = mEntries.Size();
    if (size < old) {
        // Entries must be deleted before the resize drops the only pointers to them.
        for (std::uint32_t i = size; i < old; ++i) delete mEntries[i];
        mEntries.Resize(size);
        if (size == 0) mEntries.Clear();
        return true;
    }
    if (size == old) return true;
    if (!mEntries.Resize(size)) return false;
    // Growing from 4 to 6 and failing at index 5 leaves 5 entries and answers false.
    for (std::uint32_t i = old; i < size; ++i) {
        mEntries[i] = new (std::nothrow) PersistentActor;
        if (!mEntries[i]) {
            // Out of memory part-way: keep only the entries that were made.
            mEntries.Resize(i);
            return false;
        }
    }
    return true;
}

PersistentActor& PersistentRoster::operator[](std::uint32_t index) {
    if (index < mEntries.Size()) return *mEntries[index];
    KQASSERT(index < mEntries.Size());
    static PersistentActor scratch;
    // All bad indices share this one entry, so each such access wipes what the previous one
    // stored. The release comes first because Reset would lose the record.
    scratch.ReleaseActorData();
    scratch.Reset();
    return scratch;
}

const PersistentActor& PersistentRoster::operator[](std::uint32_t index) const {
    return const_cast<PersistentRoster&>(*this)[index];
}

// False means no fields were copied, though the size may have changed.
bool PersistentRoster::CopyFrom(const PersistentRoster& other) {
    if (this == &other) return true;
    if (!SetSize(other.Size())) return false;
    for (std::uint32_t i = 0; i < other.Size(); ++i) (*this)[i].CopyFrom(other[i]);
    return true;
}
