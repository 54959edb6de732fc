// WindManager: the wind of the level: the wind emitter told which wind zone (kinds 23 to
// 30, strengths 0 to 7) the listener stands in, or none, and its level kept for the weather.
#pragma once

#include <cstdint>
#include <memory>

#include "core/math/KQVector.h"
#include "sound/ambience/SoundZoneList.h"
#include "sound/emitters/WindEmitter.h"

class WindManager {
public:
    static constexpr std::int32_t kFirstKind = 23;

    WindManager() { Reset(); }
    ~WindManager() { Reset(); }
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    void Reset();
    void SetPaused(bool paused) { mPaused = paused ? 1 : 0; }
    void AddZone(const SetupFileZoneEntry* zone) { mZones.AddZone(zone); }
    // False without wind zones.
    bool Start();
    void UpdatePosition(const KQVector3& listener);
    void Update(float dt);
    float GetLevel() const { return mLevel; }
    bool IsStarted() const { return mStarted != 0; }
    WindEmitter* GetWindEmitter() const { return mWind.get(); }

private:
    float mLevel = 0.0f;
    std::uint8_t mStarted = 0;
    std::uint8_t mPaused = 0;
    SoundZoneList mZones;
    std::unique_ptr<WindEmitter> mWind;
};
