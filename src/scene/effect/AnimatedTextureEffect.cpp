/*
 * Animates a texture stage by stepping through frame textures, by scrolling its texture offset, or
 * both. Effects are built in pool storage and link themselves into one global list, which
 * UpdateAll walks after setting the shared clock. The Create functions fill an effect in before
 * handing it to the stage, so the stage never sees one without its frames. Once attached, an
 * effect belongs to its stage, and Release goes through that stage.
 */
#include "scene/effect/AnimatedTextureEffect.h"

#include <cmath>
#include <new>

#include "core/containers/KQMemoryPool.h"
#include "core/memory/KQXMemTracker.h"
#include "render/KQRenderer.h"
#include "render/KQTextureStage.h"

float AnimatedTextureEffect::sCurrentTime = 0.0f;
std::uint32_t AnimatedTextureEffect::sActiveCount = 0;

namespace {

// Raw storage of one effect; the pool keeps it, the effect is built in it by operator new.
struct alignas(AnimatedTextureEffect) EffectStorage {
    unsigned char bytes[sizeof(AnimatedTextureEffect)];
};

// Never destroyed: stages that are themselves static may give their effects back at exit.
KQMemoryPool<EffectStorage>& Pool() {
    static auto* pool = new KQMemoryPool<EffectStorage>(KQMemoryPool<EffectStorage>::BuildOnFirstUse{}, 16, 8, 8,
                                                        "AnimatedTextureEffect");
    return *pool;
}

// Ends of a doubly linked list in order of creation. It owns nothing: constructors add an effect,
// the destructor takes it out.
AnimatedTextureEffect* gFirstActive = nullptr;
AnimatedTextureEffect* gLastActive = nullptr;

// The memory type frame textures are loaded under.
constexpr std::int32_t kTextureMemoryTag = 4;

// A null name or a failed load gives the default surface, so the frame keeps its slot and the
// later ones keep their numbers. Without a renderer the result is null.
KQComPtr<IKQSurface> LoadFrame(const char* name) {
    if (!KQRenderer::Get()) return KQComPtr<IKQSurface>();
    MemoryTagScope tag(kTextureMemoryTag);
    KQComPtr<IKQSurface> surface = name ? KQRenderer::Get()->GetSurface(name, 0) : KQComPtr<IKQSurface>();
    return surface.Get() ? surface : KQRenderer::Get()->GetDefaultSurface();
}

// Keeps a scroll offset in (0, 1] once it passed 1 (1.5 becomes 0.5, 2.0 becomes 1.0);
// below 0 it is left alone. One step whatever the time step.
float WrapScroll(float value) {
    if (!(value > 1.0f)) return value;
    // Infinity minus infinity would be NaN and stay in the offset for good, so the scroll starts
    // again from 0.
    if (!std::isfinite(value)) return 0.0f;
    // Taking ceil of value - 1 rather than floor of value is what keeps whole numbers at 1: 3.25
    // loses 3 and becomes 0.25, while 3.0 loses 2 and becomes 1.0.
    return value - std::ceil(value - 1.0f);
}

}  // namespace

// Being noexcept, a null result makes the new expression skip the constructor and yield null,
// which is why the makers test for it. A derived class of another size is refused, as the pool's
// slots fit this class only.
void* AnimatedTextureEffect::operator new(std::size_t size) noexcept {
    if (size != sizeof(AnimatedTextureEffect)) return nullptr;
    return Pool().Allocate();
}

void AnimatedTextureEffect::operator delete(void* pointer) { Pool().Free(static_cast<EffectStorage*>(pointer)); }

AnimatedTextureEffect::AnimatedTextureEffect() {
    mEffectType = kEffectType_AnimatedTexture;
    LinkActive();
}

// The copy carries on from the same frame and scroll position but belongs to no stage; its base
// offset is replaced when a stage attaches it. The list links are not copied, LinkActive gives it
// its own.
AnimatedTextureEffect::AnimatedTextureEffect(const AnimatedTextureEffect& other)
    : EffectsBase(other),
      IAnimatedTextureEffect(),
      IKQAnimatedTexture(),
      mStartTime(other.mStartTime),
      mLastTime(other.mLastTime),
      mStage(nullptr),
      mBaseOffset(other.mBaseOffset),
      mAnimateFrames(other.mAnimateFrames),
      mScroll(other.mScroll),
      mScrollSpeed(other.mScrollSpeed),
      mExtraRate(other.mExtraRate),
      mFramePeriod(other.mFramePeriod),
      mNumFrames(other.mNumFrames),
      mFrames(other.mFrames),
      mCreateMode(other.mCreateMode),
      mFramePosition(other.mFramePosition),
      mScrollOffset(other.mScrollOffset) {
    LinkActive();
}

// The stage is detached only while it still names this effect, so one that has since taken another
// animation keeps it.
AnimatedTextureEffect::~AnimatedTextureEffect() {
    // The stage keeps the texture and offset last given; it no longer points here.
    if (mStage && mStage->GetAnimation() == static_cast<IKQAnimatedTexture*>(this)) mStage->DetachAnimation();
    mStage = nullptr;
    ReleaseBase();
    UnlinkActive();
}

// New effects go to the tail, so one made during UpdateAll is still reached in the same pass.
void AnimatedTextureEffect::LinkActive() {
    mPrevious = gLastActive;
    mNext = nullptr;
    if (gLastActive) gLastActive->mNext = this;
    else gFirstActive = this;
    gLastActive = this;
    ++sActiveCount;
}

void AnimatedTextureEffect::UnlinkActive() {
    if (mPrevious) mPrevious->mNext = mNext;
    else gFirstActive = mNext;
    if (mNext) mNext->mPrevious = mPrevious;
    else gLastActive = mPrevious;
    mPrevious = mNext = nullptr;
    --sActiveCount;
}

AnimatedTextureEffect* AnimatedTextureEffect::Make(KQTextureStage* stage, float scrollU, float scrollV,
                                                   float extraRate, float framePeriod, std::int32_t createMode) {
    AnimatedTextureEffect* effect = new AnimatedTextureEffect();
    if (!effect) return nullptr;
    // With all three rates at 0 the flag stays off and Update never writes the stage's offset.
    effect->mScroll = (scrollU != 0.0f || scrollV != 0.0f || extraRate != 0.0f) ? 1 : 0;
    effect->mScrollSpeed = KQVector2(scrollU, scrollV);
    effect->mExtraRate = extraRate;
    effect->mFramePeriod = framePeriod;
    effect->mCreateMode = createMode;
    if (stage) stage->SetAnimation(effect);  // attaches: stage and base offset
    return effect;
}

AnimatedTextureEffect* AnimatedTextureEffect::Create(KQTextureStage* stage, float scrollU, float scrollV,
                                                     float extraRate, float framePeriod, std::uint32_t frameCount,
                                                     const char* const* frameNames, std::int32_t createMode) {
    AnimatedTextureEffect* effect = Make(nullptr, scrollU, scrollV, extraRate, framePeriod, createMode);
    if (!effect) return nullptr;
    effect->mAnimateFrames = frameCount != 0 ? 1 : 0;
    effect->mNumFrames = frameCount;
    if (frameCount != 0 && effect->mFrames.SetSize(frameCount)) {
        for (std::uint32_t i = 0; i < frameCount; ++i) effect->mFrames[i] = LoadFrame(frameNames ? frameNames[i] : nullptr);
    } else {
        // If the array could not be sized, mAnimateFrames stays 1 with no frames, and Update then
        // shows the default surface. A frameCount of 0 leaves the flag at 0 and the stage's
        // texture alone.
        effect->mNumFrames = 0;
    }
    if (stage) stage->SetAnimation(effect);
    return effect;
}

AnimatedTextureEffect* AnimatedTextureEffect::CreateFromFrames(KQTextureStage* stage, float scrollU, float scrollV,
                                                               float extraRate, float framePeriod,
                                                               KQArray<SurfaceRef>& frames, std::int32_t createMode) {
    // The effect is made without frames or stage; both follow below, and the create mode passed
    // here is replaced. If this fails, the caller still has its frames.
    AnimatedTextureEffect* effect = Create(nullptr, scrollU, scrollV, extraRate, framePeriod, 0, nullptr, 3);
    if (!effect) return nullptr;
    effect->mAnimateFrames = frames.Size() != 0 ? 1 : 0;
    effect->mNumFrames = frames.Size();
    effect->mCreateMode = createMode;
    // The effect takes the frames over; the caller is left with none.
    if (effect->mFrames.SetSize(frames.Size())) {
        for (std::uint32_t i = 0; i < frames.Size(); ++i) effect->mFrames[i] = frames[i];
    } else {
        effect->mNumFrames = 0;
        effect->mAnimateFrames = 0;
    }
    frames.Clear();
    if (stage) stage->SetAnimation(effect);
    return effect;
}

// Null frameNames force a count of 0, which gives an effect that only scrolls instead of one
// filled with default surfaces.
IKQAnimatedTexture* AnimatedTextureEffect::MakeForStage(const KQAnimatedTextureParams& params) {
    // The stage attaches the effect itself once it has it.
    return Create(nullptr, params.scrollU, params.scrollV, params.extraRate, params.framePeriod,
                  params.frameNames ? params.frameCount : 0, params.frameNames, params.createMode);
}

IKQAnimatedTexture* AnimatedTextureEffect::Clone() const { return new AnimatedTextureEffect(*this); }

// The base offset is read once, here. Update writes base plus scroll back to the stage, so reading
// it again later would add the scroll twice.
void AnimatedTextureEffect::AttachToStage(KQTextureStage* stage) {
    mStage = stage;
    if (stage) mBaseOffset = stage->GetUVOffset();
}

void AnimatedTextureEffect::Release(AnimatedTextureEffect* effect) {
    if (!effect) return;
    // The owning stage frees it (which lets the stage go); an effect without one goes itself.
    if (effect->mStage && effect->mStage->GetAnimation() == static_cast<IKQAnimatedTexture*>(effect)) {
        // Reached only when the stage still names this effect; otherwise the call would clear some
        // other animation.
        effect->mStage->SetAnimation(nullptr);
    } else {
        delete effect;
    }
}

// mNext is read after Update returns, so an effect must not be destroyed during its own update.
void AnimatedTextureEffect::UpdateAll(float timeSeconds) {
    sCurrentTime = timeSeconds;
    for (AnimatedTextureEffect* effect = gFirstActive; effect; effect = effect->mNext) effect->Update();
}

void AnimatedTextureEffect::Update() {
    const float now = sCurrentTime;
    // A negative start time marks an effect that has not run yet. Its first update sees 0 seconds
    // elapsed, so it does not jump by the whole clock.
    if (mStartTime < 0.0f) mStartTime = mLastTime = now;
    const float elapsed = now - mLastTime;
    if (mAnimateFrames && mStage) {
        if (mNumFrames != 0 && mFrames.Size() >= mNumFrames) {
            // A period of 0 (or below) never advances: frame 0 stays.
            if (mFramePeriod > 0.0f) mFramePosition += elapsed / mFramePeriod;
            const float count = static_cast<float>(mNumFrames);
            // fmod of infinity is NaN, and turning NaN into an integer below would be undefined.
            if (!std::isfinite(mFramePosition)) mFramePosition = 0.0f;
            // The fraction is kept, so frame timing does not drift: with 4 frames and a period of
            // 0.5, position 3.5 plus 1.25 seconds gives 6.0, which wraps to frame 2.
            mFramePosition = std::fmod(mFramePosition, count);
            // Happens when the clock runs backwards: -0.5 with 4 frames becomes 3.5, frame 3.
            if (mFramePosition < 0.0f) mFramePosition += count;
            if (mFramePosition >= count) mFramePosition = 0.0f;  // rounding of the sum above
            std::uint32_t frame = static_cast<std::uint32_t>(mFramePosition);
            if (frame >= mNumFrames) frame = mNumFrames - 1;
            mStage->SetSurface(mFrames[frame]);
        } else if (KQRenderer::Get()) {
            mStage->SetSurface(KQRenderer::Get()->GetDefaultSurface());
        }
    }
    if (mScroll && mStage) {
        mScrollOffset = mScrollOffset + mScrollSpeed * elapsed;
        mScrollOffset.x = WrapScroll(mScrollOffset.x);
        mScrollOffset.y = WrapScroll(mScrollOffset.y);
        const KQVector2 offset = mBaseOffset + mScrollOffset;
        mStage->SetUVOffset(offset.x, offset.y);
    }
    // Stored even without a stage, so time spent unattached is not made up in one leap later.
    mLastTime = now;
}
