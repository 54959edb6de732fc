// RainManger: the rain ambience: a looping rain sound chosen by the rain zone the listener
// stands in (the open air's when in none), crossfaded when he walks into another; the rain
// level (none, light, medium, heavy) only feeds the weather's ambient level.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/ambience/SoundZoneList.h"

class Emitter;

class RainManger {
public:
    static constexpr std::int32_t kOpenAir = 33;
    static constexpr float kFadeOut = 3.35f;
    static constexpr float kFadeIn = 2.0f;

    RainManger() { Reset(); }
    ~RainManger() { Reset(); }
    RainManger(const RainManger&) = delete;
    RainManger& operator=(const RainManger&) = delete;

    // Both loops back, the zones gone, no level.
    void Reset();
    void SetPaused(bool paused) { mPaused = paused ? 1 : 0; }
    void SetLevel(std::int32_t level) { mLevel = level; }
    void AddZone(const SetupFileZoneEntry* zone) { mZones.AddZone(zone); }
    // False without rain zones (the manager stays silent).
    bool Start();
    void UpdatePosition(const KQVector3& listener);
    // Loops that have ended go back.
    void Update(float dt);
    // level x 0.2 + 0.06 (-0.14 with none).
    float GetLevelValue() const { return static_cast<float>(mLevel) * 0.2f + 0.06f; }

    // The rain sound of a zone kind at a level (-1 counts as light); -1 for another kind.
    static std::int32_t RainSound(std::int32_t kind, std::int32_t level);

    std::int32_t GetLevel() const { return mLevel; }
    std::int32_t GetCurrentKind() const { return mCurrentKind; }
    std::int32_t GetPreviousKind() const { return mPreviousKind; }
    Emitter* GetCurrentEmitter() const { return mCurrent; }
    Emitter* GetPreviousEmitter() const { return mPrevious; }
    bool IsStarted() const { return mStarted != 0; }
    const SoundZoneList& GetZones() const { return mZones; }

private:
    void ReleaseEmitter(Emitter*& emitter);

    std::int32_t mLevel = -1;
    std::int32_t mCurrentKind = -1;
    std::int32_t mPreviousKind = -1;
    std::uint8_t mStarted = 0;
    std::uint8_t mPaused = 0;
    Emitter* mCurrent = nullptr;
    Emitter* mPrevious = nullptr;
    SoundZoneList mZones;
};
