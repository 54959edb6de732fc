// WindEmitter: the wind of a wind zone: a gust layer and a base layer that each alternate
// between a looping wind sound and silence, the sounds and the periods set by the wind's
// strength (0 to 8; -1 is no wind).
#pragma once

#include <cstdint>

class Emitter;
class KQRandom;

class WindEmitter {
public:
    static constexpr std::int32_t kStrengths = 9;
    enum Layer { kGust = 0, kBase = 1 };

    WindEmitter();
    virtual ~WindEmitter();
    WindEmitter(const WindEmitter&) = delete;
    WindEmitter& operator=(const WindEmitter&) = delete;

    // No wind: both layers' emitters back, the timers and volumes 0.
    void Clear();
    // -1 lets both layers go.
    void SetStrength(std::int32_t strength);
    void SetVolume(std::int16_t volume);
    void Update(float dt);
    // strength x 0.1, and 0.02 while the gust layer sounds, 0.04 while the base layer does.
    float GetLevel();

    std::int32_t GetStrength() const { return mStrength; }
    Emitter* GetLayerEmitter(Layer layer) const { return mLayers[layer]; }
    float GetTimer(Layer layer) const { return mTimers[layer]; }

    // A layer's sound for the strength (in a sound zone or not); -1 for a strength outside 0-8.
    static std::int32_t ChooseSound(std::int32_t strength, Layer layer, bool inZone, KQRandom& random);
    // The layer's playing (or silent) period with its jitter, in seconds.
    static void Period(std::int32_t strength, Layer layer, bool playing, float& period, float& jitter);

private:
    void StartLayer(Layer layer);
    void ReleaseLayer(Layer layer);
    float NextTimer(Layer layer, bool playing);

    Emitter* mLayers[2] = {};
    std::int32_t mStrength = -1;
    std::int16_t mVolume = 0;
    std::int16_t mSecondVolume = 0;
    float mTimers[2] = {};
};
