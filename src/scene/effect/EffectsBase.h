// EffectsBase: the common base of every visual effect type (animated textures, decals and
// the effect types of the effects subsystem): a type number, the combination effect that
// owns it as an entry, hold/protected/flag bytes, a program-wide serial number, and the
// animation functions the types use to move a value over a repeating period. Effects are
// created, updated and released on the main thread only. A period of 0 (or below) is
// treated as "not running": the normalised time is 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/math/KQVector.h"
#include "render/KQColor.h"
#include "scene/effect/IEffectsBase.h"

class KQInstanceObject;

enum KQEffectType : std::int32_t {
    kEffectType_AnimatedTexture = 0,
    kEffectType_Billboard = 2,
    kEffectType_Decal = 3,
    kEffectType_Light = 4,
    kEffectType_Particle = 5,
    kEffectType_Projectile = 6,
    kEffectType_ColorRemap = 9,
    kEffectType_Base = 10,
};

class EffectsBase : public IEffectsBase {
public:
    // The key arrays of the effect types hold at most this many keys.
    static constexpr std::uint32_t kMaxKeys = 4;

    // Type 10, no parent, hold 0, unprotected, flag 1; the next serial number.
    EffectsBase();
    EffectsBase(const EffectsBase& other) = default;
    // Copies every member, the serial number and the parent link included.
    EffectsBase& operator=(const EffectsBase& other) = default;

    void SetValue(std::uint8_t value) override { mHold = value; }
    float GetValue() const override { return static_cast<float>(mHold); }
    bool GetFlag() const override { return mFlag != 0; }
    void SetFlag(bool flag) override { mFlag = flag ? 1 : 0; }
    void OnObjectChanged(KQInstanceObject*) override {}
    // A child entry of this (combination) effect was released.
    virtual void OnChildDone(EffectsBase*) {}

    std::int32_t GetEffectType() const { return mEffectType; }
    EffectsBase* GetParentEffect() const { return mParentEffect; }
    void SetParentEffect(EffectsBase* parent) { mParentEffect = parent; }
    std::uint8_t GetHold() const { return mHold; }
    bool IsProtected() const { return mProtected != 0; }
    void SetProtected(bool on) { mProtected = on ? 1 : 0; }
    std::uint32_t GetSerialNumber() const { return mSerialNumber; }

    // What every type's release does to the base: tells the parent (when there is one) that
    // this child is done, then returns parent, hold and protection to their construction
    // values. Type and serial number stay. Inline: every pooled effect's release takes it.
    void ReleaseBase() {
        if (mParentEffect) mParentEffect->OnChildDone(this);
        mParentEffect = nullptr;
        mHold = 0;
        mProtected = 0;
    }

    // clamp(fmod(time, period) / period, 0, 1); 0 for a period of 0 or below. Inline: the
    // effects take several a frame each.
    static float NormalizedTime(float time, float period) {
        if (!(period > 0.0f)) return 0.0f;
        // Within the first period fmod gives the time itself: the library call only after it.
        const float t = (time >= 0.0f && time < period ? time : std::fmod(time, period)) / period;
        if (!(t > 0.0f)) return 0.0f;  // negative times and NaN
        return t < 1.0f ? t : 1.0f;
    }

    // Start to end over the period. Equal points on the same node (or both none): the start
    // point through that node's world transform. Otherwise a point with a node is first
    // replaced, in the caller's variable, by its world point.
    static KQVector3 ComputePosition(float time, float period, KQVector3& start, const KQInstanceObject* startNode,
                                     KQVector3& end, const KQInstanceObject* endNode);
    // 1, ramping up from 0 before the fade-in key and down after the fade-out key (the
    // ramp down is divided by the fade-out key itself); never below 0.
    static float ComputeIntensity(float time, float period, float fadeIn, float fadeOut) {
        const float t = NormalizedTime(time, period);
        float i = 1.0f;
        if (fadeIn > t) i = t / fadeIn;
        if (t > fadeOut) i = fadeOut > 0.0f ? 1.0f - (t - fadeOut) / fadeOut : 0.0f;
        return i > 0.0f ? i : 0.0f;
    }
    // Linear between the keys around the normalised time; 1 outside every key interval;
    // values[0] for 0 or 1 keys. Equal key times give the later key's value.
    static float ComputeKeyedValue(float time, std::uint32_t count, const float* values, const float* keyTimes,
                                   float period);
    // As ComputeKeyedValue over red, green and blue (default pair: transparent black); the
    // alpha is always that of colours[0].
    static KQColor ComputeKeyedColor(float time, std::uint32_t count, const KQColor* colours, const float* keyTimes,
                                     float period);

    // The serial number the next effect gets.
    static std::uint32_t GetEffectCounter();

protected:
    ~EffectsBase() = default;

    std::int32_t mEffectType = kEffectType_Base;
    EffectsBase* mParentEffect = nullptr;
    std::uint8_t mHold = 0;
    std::uint8_t mProtected = 0;
    std::uint8_t mFlag = 1;
    std::uint32_t mSerialNumber;
};
