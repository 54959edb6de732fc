// PeriodicCombatController: distant combat heard from the points of one sound-file entry:
// after a random pause a burst of one to four shots from one of the points, each shot a random
// sound of one of five sets, the next shot when the last has played out.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "sound/controllers/KQAudioController.h"

class SetupFileSoundEntry;

class PeriodicCombatController : public KQAudioController {
public:
    static constexpr std::int32_t kMaxShots = 4;
    static constexpr std::int32_t kNumSets = 5;
    // The heavy set's sounds play this much below the configured volume.
    static constexpr std::int16_t kHeavyDrop = 1200;
    static constexpr std::uint32_t kPlayFlags = 0x104;

    // A burst drawn from r (0-99): its shot count and whether its one shot is of set 0.
    struct Burst {
        std::int32_t mShots = 0;
        bool mFirstSet = false;
    };

    PeriodicCombatController() { Reset(); }
    Kind GetKind() const override { return kKind_Combat; }

    // The entry's pauses and points at the volume (hundredths of a decibel); the controller
    // becomes active.
    void Configure(const SetupFileSoundEntry& entry, std::int16_t volume);
    void Configure(float minPause, float maxPause, const KQVector3* points, std::uint32_t count, std::int16_t volume);
    void Shutdown() override { Reset(); }
    void Reset() override;
    void Update(float dt) override;
    // Unsupported: an assertion.
    void StopAll() override;
    bool IsDone() const override { return false; }

    static Burst BurstFor(std::int32_t r);
    // A random sound of the set (-1, an assertion, for a set outside 0-4).
    static std::int32_t PickSound(std::int32_t set, class KQRandom& random);
    // The configured volume, lowered for the heavy set (388-405).
    std::int16_t VolumeFor(std::int32_t soundID) const;

    bool IsActive() const { return mActive != 0; }
    float GetPauseTimer() const { return mPauseTimer; }
    float GetShotTimer() const { return mShotTimer; }
    std::int32_t GetShotCount() const { return mShotCount; }
    std::int32_t GetNextShot() const { return mNextShot; }
    std::int32_t GetShotSound(std::int32_t shot) const { return shot >= 0 && shot < kMaxShots ? mShots[shot] : -1; }
    const KQVector3& GetSource() const { return mSource; }
    std::uint32_t GetPointCount() const { return mPositions.Size(); }

private:
    void StartBurst();
    void FireNextShot();

    std::uint8_t mActive = 0;
    std::uint8_t m3D = 0;
    std::uint8_t mNoPropagation = 0;
    std::int16_t mVolume = 0;
    float mMinPause = 0.0f;
    float mMaxPause = 0.0f;
    float mPauseTimer = -1.0f;
    float mShotTimer = -1.0f;
    KQVector3 mSource{0.0f, 0.0f, 0.0f};
    KQArray<KQVector3> mPositions;
    std::int32_t mShotCount = 0;
    std::int32_t mNextShot = 0;
    std::int32_t mShots[kMaxShots] = {-1, -1, -1, -1};
};
