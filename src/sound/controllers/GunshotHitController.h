// GunshotHitController: the sounds of one bullet striking near a listener: a passing whiz that
// may come first, the impact chosen by the surface and the shooter's calibre, and by chance a
// ricochet after it, all mixed into one positioned mix-in target at the hit.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/controllers/KQAudioController.h"

class Emitter;
class KQRandom;
class XBMixin3DTarget;

class GunshotHitController : public KQAudioController {
public:
    static constexpr std::uint32_t kWhiz = 0;
    static constexpr std::uint32_t kImpact = 1;
    static constexpr std::uint32_t kRicochet = 2;
    static constexpr std::uint32_t kNumSounds = 3;
    // The surface of the hit that is never near (a soldier's body, far away); the generic
    // ground; the whiz fade.
    static constexpr std::int32_t kNoSurface = 108;
    static constexpr std::int32_t kGenericGround = 105;
    static constexpr float kWhizFade = 0.2f;

    // The impact's sound and how the surface changes the ricochet's odds (negative: none).
    struct Impact {
        std::int32_t mSoundID = -1;
        float mRicochetMod = 0.0f;
    };

    GunshotHitController();
    ~GunshotHitController() override;

    Kind GetKind() const override { return kKind_BulletHit; }
    // The impact at the position (incidence in radians; the distance is the caller's). False,
    // shut down and done, when no target or no impact sound can be had.
    bool Start(const KQVector3& position, std::int32_t surface, float angle, float distanceSquared, bool heavy,
               bool whiz);
    void Shutdown() override;
    void Reset() override;
    void Update(float dt) override;
    void SetPaused(bool pause) override { mPaused = pause ? 1 : 0; }
    void RefreshSpatial() override;
    void StopAll() override { Shutdown(); }
    bool IsDone() const override { return mDone != 0; }

    // The impact for a surface (its class is the display's first property value); a surface
    // that no row yields gives id -1 after an assertion.
    static Impact ChooseStandardImpact(std::int32_t surface, std::int32_t surfaceClass, KQRandom& random);
    static Impact ChooseHeavyImpact(std::int32_t surface, std::int32_t surfaceClass, KQRandom& random);
    // The surface whose impact a hit on the surface makes: for the generic ground the one it
    // stands for now (the surface table's pick), else the surface itself.
    static std::int32_t ImpactSurface(std::int32_t surface);
    // The base chance of a ricochet at an incidence (radians).
    static float RicochetChance(float angle);

    bool IsInitialized() const { return mIsInitialized != 0; }
    float GetElapsed() const { return mElapsed; }
    float GetStartTime(std::uint32_t sound) const { return sound < kNumSounds ? mStartTimes[sound] : -1.0f; }
    float GetFadeTime(std::uint32_t sound) const { return sound < kNumSounds ? mFadeTimes[sound] : -1.0f; }
    Emitter* GetEmitter(std::uint32_t sound) const { return sound < kNumSounds ? mEmitters[sound] : nullptr; }
    XBMixin3DTarget* GetTarget() const { return mTarget; }
    const KQVector3& GetHitPosition() const { return mHitPosition; }
    std::int32_t GetSurface() const { return mSurface; }

private:
    bool CreateTarget();
    Emitter* Spawn(std::int32_t soundID, bool held);

    std::uint8_t mIsInitialized = 0;
    std::int32_t mSurface = 0;
    KQVector3 mHitPosition{0.0f, 0.0f, 0.0f};
    float mElapsed = -1.0f;
    float mStartTimes[kNumSounds] = {-1.0f, -1.0f, -1.0f};
    float mFadeTimes[kNumSounds] = {-1.0f, -1.0f, -1.0f};
    Emitter* mEmitters[kNumSounds] = {};
    XBMixin3DTarget* mTarget = nullptr;
};
