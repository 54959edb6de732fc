// PeriodicEmitter and its multitrack and thunder kinds: a mission's sound that plays now
// and then at one of its points after a random wait; the multitrack kind picks its sound
// from a track table in runs up or down the table, and the thunder kind plays each strike
// on a one-shot emitter delayed by the distance and flashes the lightning.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "sound/emitters/Emitter.h"

class SetupFileSoundEntry;

class PeriodicEmitter : public Emitter {
public:
    // A wait of this many seconds or more leaves the emitter dormant.
    static constexpr float kDormant = 10000.0f;

    PeriodicEmitter(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundIndex);
    ~PeriodicEmitter() override = default;

    bool IsBasicEmitter() const override { return false; }
    bool IsPeriodicEmitter() const override { return true; }
    void Reset() override;
    void Update(float dt) override;

    virtual void StartCycle();
    virtual void SetSoundIndex(std::int32_t soundIndex) { mPeriodicSound = soundIndex; }
    // The sound to play next set up on the emitter (nothing when it is the one set).
    virtual void ApplySound();
    using Emitter::PlayAt;
    virtual void PlayAt(const KQVector3& position);
    virtual std::int32_t GetSoundIndex() { return mPeriodicSound; }
    // The waits begin a quarter second after the sound would end.
    virtual void AdjustPeriods();

    float GetCountdown() const { return mCountdown; }
    float GetCurrentMinPeriod() const { return mCurrentMin; }
    float GetCurrentMaxPeriod() const { return mCurrentMax; }
    std::uint32_t GetPositionCount() const { return mPositions.Size(); }

protected:
    std::int32_t mPeriodicSound = -1;
    std::uint8_t mActive = 0;
    std::uint8_t m3D = 0;
    std::uint8_t mNoPropagation = 0;
    std::int16_t mVolumeOffset = 0;
    float mMinPeriod = 0.0f;
    float mMaxPeriod = 0.0f;
    float mCurrentMin = 0.0f;
    float mCurrentMax = 0.0f;
    float mCountdown = 0.0f;
    KQArray<KQVector3> mPositions{4};
};

class MultitrackEmitter : public PeriodicEmitter {
public:
    MultitrackEmitter(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundID);

    bool IsPeriodicEmitter() const override { return false; }
    bool IsMultitrackEmitter() const override { return true; }
    // The next track of the run, or the first of a new one (a random track and direction).
    std::int32_t GetSoundIndex() override;

    std::int32_t GetTrackCount() const { return mTrackCount; }
    std::int32_t GetCurrentTrack() const { return mCurrentTrack; }
    std::int32_t GetDirection() const { return mDirection; }

private:
    std::int32_t mDirection = 1;
    std::int32_t mCurrentTrack = 0;
    std::int32_t mPlayed = 0;
    std::int32_t mTrackCount = 0;
    const std::int32_t* mTracks = nullptr;
};

class ThunderEmitter : public MultitrackEmitter {
public:
    ThunderEmitter(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundID)
        : MultitrackEmitter(entry, volume, soundID) {}

    // A strike: a one-shot at the position heard after the distance / 342 s and 0.75 to
    // 1.5 s more, and the lightning from the listener's side.
    void PlayAt(const KQVector3& position) override;
    using Emitter::PlayAt;

    // The unit direction from the listener to the strike; (0, 0, 1) when they meet.
    static KQVector3 StrikeDirection(const KQVector3& strike, const KQVector3& listener);
};
