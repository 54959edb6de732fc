// PersistentActor: one soldier of a campaign squad who carries over from mission to
// mission, with his status and wounds; PersistentRoster: a squad of them. Each entry owns
// its actor data record, taken from and given back to the data manager (IKQActorSource).
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"

class ActorData;

enum PersistentActorStatus : std::int32_t {
    kPersistentActor_Healthy = 0,
    kPersistentActor_Wounded = 1,
    kPersistentActor_Killed = 3,
};

class PersistentActor {
public:
    static constexpr std::uint32_t kUnsavedBytes = 20;
    // Byte N is set when body part N (1 to 25) is wounded.
    static constexpr std::uint32_t kWoundFlagBytes = 26;

    PersistentActor() { Reset(); }
    // Gives the actor data back to the data manager.
    ~PersistentActor() { ReleaseActorData(); }
    // Entries are copied only with CopyFrom, which never shares the actor data.
    PersistentActor(const PersistentActor&) = delete;
    PersistentActor& operator=(const PersistentActor&) = delete;

    // Every field to its default; the actor data pointer is cleared, not given back.
    void Reset();
    // Takes a new actor data record from the data manager when the entry has none.
    void EnsureActorData();
    // Gives the actor data record back when the entry has one.
    void ReleaseActorData();
    // Every field of the other entry except its actor data.
    void CopyFrom(const PersistentActor& other);
    // Fills the entry from the character game set file of that name (no directory
    // part) and its model set, and marks it active when asked. A name with a directory
    // part, a drive or "..", or a set the data manager cannot load, fails with a line on
    // channel 0 and answers false; the entry then holds the name but is not activated.
    bool LoadActor(const KQString& name, bool activate);
    // Healthy, without wounds.
    void Heal();

    // A name that may come from a saved game: a bare file name without "\", "/", ":" or "..".
    static bool IsAcceptableName(const KQString& name);

    ActorData* GetActorData() const { return mActorData; }
    const KQString& GetName() const { return mName; }
    void SetName(const KQString& name) { mName = name; }
    std::int32_t GetStatus() const { return mStatus; }
    void SetStatus(std::int32_t status) { mStatus = status; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    std::uint8_t GetKeptByte() const { return mKeptByte; }
    void SetKeptByte(std::uint8_t value) { mKeptByte = value; }
    bool IsNoHeal() const { return mNoHeal != 0; }
    void SetNoHeal(bool noHeal) { mNoHeal = noHeal ? 1 : 0; }
    std::int32_t GetWoundCount() const { return mWoundCount; }
    void SetWoundCount(std::int32_t count) { mWoundCount = count; }
    // Wound flags of body parts 0 to 25; other indices read false and are not stored.
    bool IsWounded(std::uint32_t bodyPart) const { return bodyPart < kWoundFlagBytes && mWounds[bodyPart] != 0; }
    void SetWounded(std::uint32_t bodyPart, bool wounded) {
        if (bodyPart < kWoundFlagBytes) mWounds[bodyPart] = wounded ? 1 : 0;
    }
    std::int32_t GetKeptValueA() const { return mKeptValueA; }
    void SetKeptValueA(std::int32_t value) { mKeptValueA = value; }
    std::int32_t GetKeptValueB() const { return mKeptValueB; }
    void SetKeptValueB(std::int32_t value) { mKeptValueB = value; }

    // The saved fields of an active entry after its marker and name, in stream order
    // (KQDataFields.h); their bytes do not depend on their values.
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);
    void ReadSavedFields(std::istream& in);
    void WriteSavedFields(std::ostream& out) const;
    static std::uint32_t SavedFieldBytes();

private:
    ActorData* mActorData;
    KQString mName;  // the character game set file of the soldier
    std::int32_t mStatus;
    bool mActive;
    std::uint8_t mKeptByte;
    std::uint8_t mNoHeal;
    std::uint8_t mUnsaved[kUnsavedBytes];
    std::int32_t mWoundCount;
    std::uint8_t mWounds[kWoundFlagBytes];
    std::int32_t mKeptValueA;
    std::int32_t mKeptValueB;
};

// A squad: entries held by pointer, so that growing the roster never moves (and never
// loses) an entry's actor data.
class PersistentRoster {
public:
    PersistentRoster() = default;
    ~PersistentRoster() { SetSize(0); }
    PersistentRoster(const PersistentRoster&) = delete;
    PersistentRoster& operator=(const PersistentRoster&) = delete;

    std::uint32_t Size() const { return mEntries.Size(); }
    // New entries have their defaults; entries cut off give their actor data back.
    // False when the storage could not grow (the roster is then unchanged).
    bool SetSize(std::uint32_t size);
    // Asserts the index; out of range answers a scratch entry that belongs to no roster.
    PersistentActor& operator[](std::uint32_t index);
    const PersistentActor& operator[](std::uint32_t index) const;
    // The other roster's size and every entry's fields (CopyFrom), without actor data.
    bool CopyFrom(const PersistentRoster& other);

private:
    KQArray<PersistentActor*> mEntries;
};
