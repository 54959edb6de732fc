// SoundCatalogue: every sound id's distance record (minimum, maximum and audible distance)
// by the id's category or its own row, the wave file names of the rows to their ids and the
// ids back to their names. Built once by the sound manager from the program's constants.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers/KQMap.h"
#include "core/text/KQString.h"

// A sound's distances: no roll-off inside the minimum, none further beyond the maximum;
// heard within the range (compared squared).
struct SoundDistances {
    float mMinDistance = 0.0f;
    float mMaxDistance = 0.0f;
    float mRange = 0.0f;
    std::uint8_t mFlag = 0;
};
static_assert(sizeof(SoundDistances) == 16);

class SoundCatalogue {
public:
    static constexpr std::int32_t kSoundCount = 2977;  // ids 0-2976; 2977 is the menu music stream
    static constexpr std::int32_t kMenuStreamID = kSoundCount;
    static constexpr std::int32_t kFirstStreamedID = 666;
    static constexpr std::int32_t kLastStreamedID = 749;
    static constexpr std::int32_t kStreamedCount = kLastStreamedID - kFirstStreamedID + 1;

    SoundCatalogue();
    ~SoundCatalogue();
    SoundCatalogue(const SoundCatalogue&) = delete;
    SoundCatalogue& operator=(const SoundCatalogue&) = delete;

    static bool IsStreamed(std::int32_t id) { return id >= kFirstStreamedID && id <= kLastStreamedID; }

    // A row: its record in the id's table, its name in the name map of its kind and the id's
    // name. A name already present keeps its first id.
    void AddSound(const KQString& name, std::int32_t id, float minDistance, float maxDistance, float range, bool flag);
    // The id of a sound by its wave file name in any case; -1 (with "***CANNOT FIND SOUND: "
    // and the name as passed on channel 0) when none has it, -1 for null.
    std::int32_t FindSoundID(const char* name) const;
    // The id's name in one buffer the next call overwrites; null for an id without a row.
    const char* GetSoundName(std::int32_t id) const;
    // The id's record by its category or row; null for -1, the default record for ids out
    // of range.
    const SoundDistances* FindSoundDistances(std::int32_t id) const;
    const SoundDistances& GetDefaultDistances() const { return mDefault; }

private:
    const SoundDistances& Row(std::int32_t id) const;
    const SoundDistances& StreamedRow(std::int32_t id) const;
    const SoundDistances* GunDistances(std::int32_t id) const;

    std::unique_ptr<SoundDistances>* mRows;          // kSoundCount entries
    std::unique_ptr<SoundDistances>* mStreamedRows;  // kStreamedCount entries
    SoundDistances mDefault{2.25f, 2000.0f, 20.0f, 0};
    SoundDistances mGun{18.0f, 150.0f, 800.0f, 0};
    SoundDistances mHeavy{20.0f, 150.0f, 800.0f, 0};
    SoundDistances mQuiet{2.0f, 2000.0f, 15.0f, 0};
    SoundDistances mFar{80.0f, 200.0f, 3000.0f, 0};
    SoundDistances mTag{4.0f, 2000.0f, 200.0f, 1};
    SoundDistances mSmall{2.0f, 2000.0f, 12.0f, 0};
    SoundDistances mAmbient{3.0f, 2000.0f, 100.0f, 0};
    SoundDistances mVast{400.0f, 2000.0f, 2000.0f, 0};
    SoundDistances mCrack{2.0f, 2000.0f, 25.0f, 0};
    SoundDistances mWhiz{12.0f, 2000.0f, 150.0f, 0};
    SoundDistances mImpact{3.0f, 2000.0f, 60.0f, 0};
    SoundDistances mRicochet{3.0f, 2000.0f, 60.0f, 0};
    SoundDistances mBody{1.0f, 2000.0f, 1200.0f, 0};
    SoundDistances mBigBoom{40.0f, 500.0f, 1000.0f, 0};
    SoundDistances mBoom{20.0f, 500.0f, 1000.0f, 0};
    SoundDistances mBlast{8.0f, 500.0f, 1000.0f, 0};
    SoundDistances mNear{2.0f, 2000.0f, 30.0f, 0};
    KQMap<KQString, std::int32_t> mNames;
    KQMap<KQString, std::int32_t> mStreamedNames;
    KQMap<KQString, std::int32_t> mExtraNames;
    KQMap<std::int32_t, KQString> mIdNames;
};
