// AnimatedTextureEffect: animates one texture stage: shows its frame textures one after
// another (framePeriod seconds each) and/or moves the stage's texture offset at a constant
// speed. The stage owns its effect (deleting it, or assigning another, releases it); all
// live effects advance together in UpdateAll with the main game clock's time in seconds.
// Objects come from a pool in blocks of 16 (128 at start, 128 more whenever it runs dry).
// Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "render/IKQAnimatedTexture.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"
#include "scene/effect/EffectsBase.h"
#include "scene/effect/IAnimatedTextureEffect.h"

class KQTextureStage;

class AnimatedTextureEffect final : public EffectsBase, public IAnimatedTextureEffect, public IKQAnimatedTexture {
public:
    using SurfaceRef = KQComPtr<IKQSurface>;

    // A new effect bound to the stage (the stage owns it from now on). Frame i is the
    // renderer's surface of frameNames[i] (its default surface when that cannot be loaded,
    // or without a renderer); frameNames may be null when frameCount is 0. Null only when
    // no memory is left.
    static AnimatedTextureEffect* Create(KQTextureStage* stage, float scrollU, float scrollV, float extraRate,
                                         float framePeriod, std::uint32_t frameCount, const char* const* frameNames,
                                         std::int32_t createMode);
    // As Create with no frames and create mode 3, then the effect takes the caller's frames
    // over (the caller's array is left empty).
    static AnimatedTextureEffect* CreateFromFrames(KQTextureStage* stage, float scrollU, float scrollV,
                                                   float extraRate, float framePeriod, KQArray<SurfaceRef>& frames,
                                                   std::int32_t createMode);
    // Lets the stage go (it keeps the texture and offset the effect last gave it) and
    // returns the effect to the pool.
    static void Release(AnimatedTextureEffect* effect);
    // Stores the time as the current effect time and updates every live effect in the
    // order they were made.
    static void UpdateAll(float timeSeconds);
    static float GetCurrentTime() { return sCurrentTime; }
    // Live effects.
    static std::uint32_t GetActiveCount() { return sActiveCount; }
    // The maker KQTextureStage uses for a stage set with its animated switch on.
    static IKQAnimatedTexture* MakeForStage(const KQAnimatedTextureParams& params);

    void Update();

    // IKQAnimatedTexture: a copy in the pool, bound to the stage that clones it.
    IKQAnimatedTexture* Clone() const override;
    std::uint32_t GetMemorySize() const override { return sizeof(AnimatedTextureEffect); }
    void AttachToStage(KQTextureStage* stage) override;

    // IAnimatedTextureEffect.
    void SetScrollSpeed(const KQVector2& speed) override { mScrollSpeed = speed; }
    const KQVector2* GetScrollSpeed() const override { return &mScrollSpeed; }
    void SetFramePeriod(float period) override { mFramePeriod = period; }
    float GetFramePeriod() const override { return mFramePeriod; }
    bool IsFrameAnimated() const override { return mAnimateFrames != 0; }

    virtual void SetExtraRate(float rate) { mExtraRate = rate; }
    virtual float GetExtraRate() const { return mExtraRate; }

    KQTextureStage* GetStage() const { return mStage; }
    bool IsScrolling() const { return mScroll != 0; }
    std::uint32_t GetNumFrames() const { return mNumFrames; }
    float GetFramePosition() const { return mFramePosition; }
    const KQVector2& GetScrollOffset() const { return mScrollOffset; }
    std::int32_t GetCreateMode() const { return mCreateMode; }

    // Pooled storage: the stage deletes its effect the ordinary way.
    // Null (nothing built) when the pool cannot grow.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* pointer);

    ~AnimatedTextureEffect() override;

private:
    AnimatedTextureEffect();
    AnimatedTextureEffect(const AnimatedTextureEffect& other);
    void LinkActive();
    void UnlinkActive();
    static AnimatedTextureEffect* Make(KQTextureStage* stage, float scrollU, float scrollV, float extraRate,
                                       float framePeriod, std::int32_t createMode);

    float mStartTime = -1.0f;
    float mLastTime = -1.0f;
    KQTextureStage* mStage = nullptr;
    KQVector2 mBaseOffset{0.0f, 0.0f};
    std::uint8_t mAnimateFrames = 0;
    std::uint8_t mScroll = 0;
    KQVector2 mScrollSpeed{0.0f, 0.0f};
    float mExtraRate = 0.0f;
    float mFramePeriod = 0.0f;
    std::uint32_t mNumFrames = 0;
    KQArray<SurfaceRef> mFrames{4};
    std::int32_t mCreateMode = 1;
    float mFramePosition = 0.0f;
    KQVector2 mScrollOffset{0.0f, 0.0f};

    // The live list, in creation order.
    AnimatedTextureEffect* mPrevious = nullptr;
    AnimatedTextureEffect* mNext = nullptr;

    static float sCurrentTime;
    static std::uint32_t sActiveCount;
};
