// AwarenessEntry: one thing a unit knows of another object or of a sound: where and when, how
// well (state and level), what kind, and which look points were last seen. The AI reads them.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

// The lists of an awareness image, by id.
enum AwarenessListType : std::int32_t {
    kALTAll = 0,       // every entry, newest first
    kALTSeen = 1,      // seen or noticed, newest first
    kALTHeard = 2,     // sounds, oldest first
    kALTFriendly = 3,  // team-mates noticed in the current team-mate sweep
    kALTCount = 4,
};

// Entry states (flag bits 0-2).
enum AwarenessState : std::uint32_t {
    kAwareState_None = 0,
    kAwareState_Remembered = 1,  // sight lost, last known place kept
    kAwareState_Reported = 2,    // learnt from a team-mate or a sensor
    kAwareState_Noticed = 3,     // sensed without a clear sight, or a sound
    kAwareState_StoredSeen = 4,  // only in the stored form: a noticed entry on the seen list
    kAwareState_Seen = 5,
};

// Kinds of target or sound (flag bits 5-8).
enum AwarenessKind : std::uint32_t {
    kAwareKind_Other = 0,
    kAwareKind_Soldier = 1,
    kAwareKind_Vehicle = 2,
    kAwareKind_ProjectileExplosion = 3,
    kAwareKind_Projectile = 4,
    kAwareKind_WeaponFire = 5,
    kAwareKind_BulletPass = 7,
    kAwareKind_Sensor = 8,
    kAwareKind_Explosive = 9,
};

class AwarenessEntry {
public:
    static constexpr std::int32_t kLookPointCount = 6;
    // Bytes of an entry in the stored form.
    static constexpr std::int32_t kStoredSize = 52;

    AwarenessEntry* GetNext(std::int32_t list) const { return mLinks[list]; }
    void SetNext(std::int32_t list, AwarenessEntry* next) { mLinks[list] = next; }
    void ClearLinks() {
        for (AwarenessEntry*& link : mLinks) link = nullptr;
    }

    const KQVector3& GetLocation() const { return mLocation; }
    float GetTimeStamp() const { return mTime; }
    float GetFirstTime() const { return mFirstTime; }
    float GetValue() const { return mValue; }
    std::int32_t GetKey() const { return mKey; }
    std::int32_t GetTargetID() const { return mSource; }
    std::uint32_t GetFlags() const { return mFlags; }

    std::uint32_t GetState() const { return mFlags & kStateMask; }
    void SetState(std::uint32_t state) { mFlags = (mFlags & ~kStateMask) | (state & kStateMask); }
    std::uint32_t GetLevel() const { return (mFlags & kLevelMask) >> kLevelShift; }
    void SetLevel(std::uint32_t level) { mFlags = (mFlags & ~kLevelMask) | ((level << kLevelShift) & kLevelMask); }
    std::uint32_t GetKind() const { return (mFlags & kKindMask) >> kKindShift; }
    bool IsAcknowledged() const { return (mFlags & kAcknowledged) != 0; }
    void SetAcknowledged(bool on) { mFlags = on ? (mFlags | kAcknowledged) : (mFlags & ~kAcknowledged); }
    bool IsValid() const { return (mFlags & kValid) != 0; }
    std::uint32_t GetHostility() const { return (mFlags & kHostilityMask) >> kHostilityShift; }
    void SetHostility(std::uint32_t hostile) {
        mFlags = (mFlags & ~kHostilityMask) | ((hostile << kHostilityShift) & kHostilityMask);
    }
    bool CanSeeLookPt(std::int32_t index) const {
        return (mFlags & (1u << (kLookShift + static_cast<std::uint32_t>(index % kLookPointCount)))) != 0;
    }
    void SetLookPt(std::int32_t index, bool seen) {
        const std::uint32_t bit = 1u << (kLookShift + static_cast<std::uint32_t>(index % kLookPointCount));
        mFlags = seen ? (mFlags | bit) : (mFlags & ~bit);
    }
    void ClearLookPts() { mFlags &= ~kLookMask; }
    bool HasLookPts() const { return (mFlags & kLookMask) != 0; }

    // A sight entry: key and source are the target's id, no loudness; the level only rises.
    void Set(const KQVector3& location, float time, std::uint32_t state, std::uint32_t kind, std::uint32_t level,
             std::int32_t id) {
        SetSound(location, time, state, kind, level, id, id, 0.0f);
    }
    void SetSound(const KQVector3& location, float time, std::uint32_t state, std::uint32_t kind, std::uint32_t level,
                  std::int32_t key, std::int32_t source, float value) {
        mLocation = location;
        mTime = time;
        mKey = key;
        mSource = source;
        mValue = value;
        SetState(state);
        mFlags = (mFlags & ~kKindMask) | ((kind << kKindShift) & kKindMask);
        if (level > GetLevel()) SetLevel(level);
        mFlags |= kValid;
    }
    void SetFirstTime(float time) {
        mFirstTime = time;
        SetAcknowledged(false);
    }

    // The stored form's fields, as read.
    void Restore(const KQVector3& location, float time, float firstTime, float value, std::int32_t key,
                 std::int32_t source, std::uint32_t flags) {
        ClearLinks();
        mLocation = location;
        mTime = time;
        mFirstTime = firstTime;
        mValue = value;
        mKey = key;
        mSource = source;
        mFlags = flags;
    }

    // A fresh pool entry: zero place, state and level 0, hostile, no links.
    void MakeFresh() { *this = AwarenessEntry(); }

private:
    static constexpr std::uint32_t kStateMask = 0x7;
    static constexpr std::uint32_t kLevelShift = 3;
    static constexpr std::uint32_t kLevelMask = 0x3u << kLevelShift;
    static constexpr std::uint32_t kKindShift = 5;
    static constexpr std::uint32_t kKindMask = 0xFu << kKindShift;
    static constexpr std::uint32_t kAcknowledged = 1u << 9;
    static constexpr std::uint32_t kValid = 1u << 10;
    static constexpr std::uint32_t kHostilityShift = 11;
    static constexpr std::uint32_t kHostilityMask = 0x3u << kHostilityShift;
    static constexpr std::uint32_t kLookShift = 13;
    static constexpr std::uint32_t kLookMask = 0x3Fu << kLookShift;

    AwarenessEntry* mLinks[kALTCount] = {};
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    float mTime = 0.0f;
    float mFirstTime = 0.0f;
    float mValue = 0.0f;
    std::int32_t mKey = 0;
    std::int32_t mSource = 0;
    std::uint32_t mFlags = 1u << kHostilityShift;
};

// One unit's awareness: the heads of its four lists and the newest heard entry.
struct AwarenessImage {
    AwarenessEntry* mHeads[kALTCount] = {};
    AwarenessEntry* mLastSound = nullptr;

    // The first entry of the list with that key, or null.
    AwarenessEntry* Find(std::int32_t list, std::int32_t key) const {
        for (AwarenessEntry* e = mHeads[list]; e; e = e->GetNext(list))
            if (e->GetKey() == key) return e;
        return nullptr;
    }
    bool Contains(std::int32_t list, const AwarenessEntry* entry) const {
        for (AwarenessEntry* e = mHeads[list]; e; e = e->GetNext(list))
            if (e == entry) return true;
        return false;
    }
    void PushFront(std::int32_t list, AwarenessEntry* entry) {
        entry->SetNext(list, mHeads[list]);
        mHeads[list] = entry;
    }
    // Takes the entry off the list; false when it was not on it.
    bool Unlink(std::int32_t list, AwarenessEntry* entry) {
        AwarenessEntry* previous = nullptr;
        AwarenessEntry* e = mHeads[list];
        while (e && e != entry) {
            previous = e;
            e = e->GetNext(list);
        }
        if (!e) return false;
        if (previous) previous->SetNext(list, entry->GetNext(list));
        else mHeads[list] = entry->GetNext(list);
        entry->SetNext(list, nullptr);
        if (list == kALTHeard && mLastSound == entry) mLastSound = previous;
        return true;
    }
};
