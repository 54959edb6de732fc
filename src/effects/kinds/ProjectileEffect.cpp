/*
 * Moves pooled tracers from start to release. Start works out the run times from the path length
 * and the speeds. Each Update then finds the time into the run, rebuilds the four corners, their
 * colours and the bounding sphere, and Draw only emits what the last Update left there. Carried
 * ends are followed in Update, and OnObjectChanged fixes an end whose carrier goes. InitPool has
 * to run before tracers are created, since CopyFrom brings over only the blend mode of the render
 * states.
 */
#include "effects/kinds/ProjectileEffect.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLTag.h"
#include "render/KQImmediateDraw.h"
#include "scene/camera/KQCamera.h"
#include "scene/objects/KQInstanceObject.h"

namespace {

// The test is written so that a NaN fails it and comes out as 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The corners' texture coordinates, tail to head along the bottom edge and back.
constexpr float kCoordinates[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};

}  // namespace

EffectKind<ProjectileEffect>& ProjectileEffect::Kind() {
    static EffectKind<ProjectileEffect> kind(10, 2);
    return kind;
}

// The texture coordinates are set here once for the life of the pooled object; Update rewrites
// only the positions and colours of the corners.
ProjectileEffect::ProjectileEffect() {
    mEffectType = kEffectType_Projectile;
    for (int i = 0; i < 4; ++i) {
        mCorners[i].u = kCoordinates[i][0];
        mCorners[i].v = kCoordinates[i][1];
    }
}

ProjectileEffect::~ProjectileEffect() = default;

// ---- the kind

void ProjectileEffect::InitPool() {
    // Reaches free tracers only, so it belongs at start-up, before any is live.
    Kind().ForEachFree([](ProjectileEffect& effect) { effect.InitRenderStates(); });
}

void ProjectileEffect::ShutdownPool() {
    // A tracer still live would keep its texture stage, so the live ones must be released first;
    // EffectManager::Shutdown does this through Reset. InitPool has to run again before the pool
    // is reused.
    Kind().ForEachFree([](ProjectileEffect& effect) { effect.mTextureStage = KQTextureStage(); });
}

ProjectileEffect* ProjectileEffect::Create(const KQString& name, const KQVector3& sourcePoint,
                                           const KQVector3& targetPoint, KQInstanceObject* sourceObject,
                                           KQInstanceObject* targetObject, float scale, float delay, std::uint32_t,
                                           std::uint32_t, std::uint32_t) {
    // The arguments after the name match Start's parameters one for one and in order.
    return CreateStarted(name, sourcePoint, targetPoint, sourceObject, targetObject, scale, delay);
}

void ProjectileEffect::Release(ProjectileEffect* effect) {
    if (!effect || !effect->IsLive()) return;
    // Off the list first: a parent told of its child may release it again.
    Kind().Return(effect);
    // The carriers are let go in Reset, so no object keeps a pooled tracer on its attached list.
    // The surface references go too, so that an idle tracer holds no texture.
    effect->ReleaseBase();
    effect->Reset();
    effect->mScale = 1.0f;
    effect->mDelay = 0.0f;
    effect->mName = "";
    effect->mSurfaces.Clear();
    effect->mTextureStage.SetSurface(KQComPtr<IKQSurface>());
    effect->mEndAtUpdate = false;
}

void ProjectileEffect::UpdateAll(float now, KQCamera* camera) {
    // Update may release the very tracer it is called on, so the walk has to survive its current
    // entry leaving the live list.
    Kind().ForEachLive([&](ProjectileEffect& effect) { effect.Update(now, camera); });
}

void ProjectileEffect::DrawAll(KQCamera* camera) {
    if (!camera) return;
    // One run is shared by the whole pass, and each tracer hands it its own states through
    // Prepare.
    EffectDrawRun run(*camera);
    Kind().ForEachLive([&](ProjectileEffect& effect) { effect.Draw(*camera, run); });
}


// ---- one tracer

void ProjectileEffect::ReadXML(const KQXMLTag& root) {
    using Tag = const KQXMLTag&;
    using Reader = void (*)(ProjectileEffect&, Tag tag);
    // Maps an element name to the code that stores its value. A new setting needs an entry here
    // and a line in CopyFrom, otherwise it stays in the template and never reaches a live tracer.
    static constexpr KQNamed<Reader> kElements[] = {
        {"Version", [](ProjectileEffect&, Tag) {}},
        {"Name", [](ProjectileEffect& e, Tag t) { e.mName = t.GetContent(); }},
        {"NumColorKeys",
         [](ProjectileEffect& e, Tag t) {
             EffectRead::Count(t.GetContent(), kMaxKeys, kClassName, "NumColorKeys", e.mColors.count);
         }},
        {"ColorPeriod", [](ProjectileEffect& e, Tag t) { EffectRead::Float(t, e.mColors.period); }},
        {"ColorCycle", [](ProjectileEffect& e, Tag t) { EffectRead::Int32(t, e.mColors.cycle); }},
        {"Color", [](ProjectileEffect& e, Tag t) { e.mColors.ReadKey(t, kClassName); }},
        {"NumAlphaKeys",
         [](ProjectileEffect& e, Tag t) {
             EffectRead::Count(t.GetContent(), kMaxKeys, kClassName, "NumAlphaKeys", e.mAlphas.count);
         }},
        {"AlphaPeriod", [](ProjectileEffect& e, Tag t) { EffectRead::Float(t, e.mAlphas.period); }},
        {"AlphaCycle", [](ProjectileEffect& e, Tag t) { EffectRead::Int32(t, e.mAlphas.cycle); }},
        {"AlphaTail", [](ProjectileEffect& e, Tag t) { EffectRead::IntFlag(t, e.mAlphaTail); }},
        {"Alpha", [](ProjectileEffect& e, Tag t) { e.mAlphas.ReadKey(t, "AlphaValue", kClassName); }},
        {"Length", [](ProjectileEffect& e, Tag t) { EffectRead::Float(t, e.mLength); }},
        {"Width", [](ProjectileEffect& e, Tag t) { EffectRead::Float(t, e.mWidth); }},
        {"Speed", [](ProjectileEffect& e, Tag t) { EffectRead::Float(t, e.mSpeed); }},
        {"TailSpeed", [](ProjectileEffect& e, Tag t) { EffectRead::Float(t, e.mTailSpeed); }},
        {"Stretch", [](ProjectileEffect& e, Tag t) { EffectRead::IntFlag(t, e.mStretch); }},
        {"NumSurfaces", [](ProjectileEffect& e, Tag t) { e.mSurfaces.ReadCount(t.GetContent(), kClassName); }},
        {"SurfacePeriod", [](ProjectileEffect& e, Tag t) { EffectRead::Float(t, e.mSurfaces.period); }},
        {"SurfaceCycle", [](ProjectileEffect& e, Tag t) { EffectRead::Int32(t, e.mSurfaces.cycle); }},
        {"BlendMode",
         [](ProjectileEffect& e, Tag t) {
             std::int32_t mode = 0;
             // A mode that cannot be read leaves the blend state as it was.
             if (EffectRead::Int32(t, mode)) e.SetBlendMode(mode);
         }},
        {"Surface", [](ProjectileEffect& e, Tag t) { e.mSurfaces.ReadSurface(t, kClassName); }},
    };
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        // Unknown elements are skipped without an error.
        if (const KQNamed<Reader>* element = KQFindNamed(kElements, tag->GetName())) element->read(*this, *tag);
    }
}

// Puts the states back to their defaults, the blend state included, so it must come before ReadXML
// or CopyFrom; run afterwards, it would undo their blend mode.
void ProjectileEffect::InitRenderStates() {
    for (int i = 0; i < 4; ++i) {
        mCornerColors[i] = KQColor(1.0f, 1.0f, 1.0f, 1.0f);
        mCorners[i].color = mCornerColors[i].ToARGB();
    }
    mBlendState = EffectDefaultBlendState();
    mAlphaTestState = EffectDefaultAlphaTestState();
    mDepthState = EffectDefaultDepthState();
    mTextureStage.Set(KQComPtr<IKQSurface>(), kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Trilinear);
}

// Takes over the settings only. End points, carriers, scale, delay and clock belong to the single
// run and come from Start, which also replaces the lifetime copied here.
void ProjectileEffect::CopyFrom(const ProjectileEffect& source) {
    mName = source.mName;
    mSpeed = source.mSpeed;
    mTailSpeed = source.mTailSpeed;
    mAlphaTail = source.mAlphaTail;
    mStretch = source.mStretch;
    mLifetime = source.mLifetime;
    mFadeIn = source.mFadeIn;
    mFadeOut = source.mFadeOut;
    mWidth = source.mWidth;
    mLength = source.mLength;
    mColors.CopyFrom(source.mColors);
    mAlphas.CopyFrom(source.mAlphas);
    mSurfaces.CopyFrom(source.mSurfaces);
    SetBlendMode(source.GetBlendMode());
}

// One object may carry both ends. Start then attached the tracer to it twice, and it is removed
// twice here.
void ProjectileEffect::Detach() {
    if (mSourceObject) mSourceObject->RemoveAttachedEffect(this);
    if (mTargetObject) mTargetObject->RemoveAttachedEffect(this);
    mSourceObject = mTargetObject = nullptr;
}

void ProjectileEffect::Reset() {
    mSourceOffset = mTargetOffset = mSourcePosition = mTargetPosition = KQVector3(0.0f, 0.0f, 0.0f);
    Detach();
    mDelay = 0.0f;
    mScale = 1.0f;
    mStartTime = mElapsed = -1.0f;
}

void ProjectileEffect::Start(const KQVector3& sourcePoint, const KQVector3& targetPoint,
                             KQInstanceObject* sourceObject, KQInstanceObject* targetObject, float scale,
                             float delay) {
    // Lets go of the carriers of an earlier run before the new ones are stored; later their
    // pointers would be overwritten and the attachments left behind.
    Reset();
    // For a carried end the point given is an offset in the carrier's space, which Update
    // transforms to the world; for a free end it is the world position itself. Both are kept until
    // it is known which applies.
    mSourceOffset = mSourcePosition = sourcePoint;
    mTargetOffset = mTargetPosition = targetPoint;
    mSourcePoint = sourcePoint;
    mTargetPoint = targetPoint;
    mSourceObject = sourceObject;
    if (mSourceObject) mSourceObject->AddAttachedEffect(this);
    mTargetObject = targetObject;
    if (mTargetObject) mTargetObject->AddAttachedEffect(this);
    mScale = scale;
    // Reset has just set the delay to 0, so a negative delay counts as none.
    if (delay > mDelay) mDelay = delay;
    // A negative start time means not yet begun: the clock starts at the first Update, not here.
    mStartTime = mElapsed = -1.0f;
    mRunBase = 0.0f;
    KQASSERT(mSpeed > 0.0f);
    const float d = (targetPoint - sourcePoint).Length();
    // Catches what would make the divisions below infinite or undefined: no positive speed, no
    // positive tail speed in stretch mode, or a path length that is not finite.
    mEndAtUpdate = !(mSpeed > 0.0f) || (mStretch && !(mTailSpeed > 0.0f)) || !std::isfinite(d);
    if (mEndAtUpdate) {
        // No finite run: the next update ends the tracer.
        mHeadTime = mTailTime = mLifetime = 0.0f;
    } else if (mStretch) {
        // For a 50 unit path, both speeds 100 and length 100, the head arrives after 500 ms and
        // the tail needs 500 ms. The lifetime is 1000 + 500 = 1500 ms, so the tail leaves the
        // source at 1000 ms. The length thus acts as the head start of the head.
        mHeadTime = d * 1000.0f / mSpeed;
        mTailTime = d * 1000.0f / mTailSpeed;
        mLifetime = mLength * 1000.0f / mSpeed + d * 1000.0f / mTailSpeed;
    } else {
        mHeadTime = mTailTime = 0.0f;
        mLifetime = d * 1000.0f / mSpeed;
    }
    Aim();
}

float ProjectileEffect::RunTime(float t) {
    if (!(mLifetime > 0.0f)) return 0.0f;
    // Within the run that began at the base no library call: a looping tracer takes one
    // fmod as each run begins, not one a frame.
    const float into = t - mRunBase;
    // With a lifetime of 1500, t = 3200 lies outside the first run: fmod gives 200 and the base
    // becomes 3000. The next call at 3216 returns 216 by subtraction alone. A time before the base
    // also falls through to fmod.
    if (into >= 0.0f && into < mLifetime) return into;
    const float u = std::fmod(t, mLifetime);
    mRunBase = t - u;
    return u;
}

void ProjectileEffect::Aim() {
    // The direction starts a hair off the source, so that it never comes out of nothing.
    mDirection = EffectUnit(mTargetPoint - (mSourcePoint + KQVector3(0.0001f, 0.0001f, 0.0001f)));
    // The path keeps its true length, unlike the direction, so that a fraction of 0 or 1 along it
    // lands exactly on an end point.
    mPath = mTargetPoint - mSourcePoint;
    mPathLength = mPath.Length();
}

void ProjectileEffect::Update(float now, KQCamera* camera) {
    if (mStartTime < 0.0f) mStartTime = now;
    mElapsed = now - mStartTime;
    if (mElapsed <= mDelay && !mEndAtUpdate) return;
    // A nonzero mHold keeps the tracer looping past its lifetime. A start that has no finite run
    // ends regardless of the hold and without waiting for the delay.
    if (mEndAtUpdate || (mHold == 0 && mElapsed > mLifetime + mDelay)) {
        // A member of a combination waits for its parent to release it.
        if (!mParentEffect) Release(this);
        return;
    }
    const float t = now - mStartTime - mDelay;

    mSurfaces.ShowAt(t, mLifetime, mTextureStage);

    if (mSourceObject || mTargetObject) {
        // The end without a carrier falls back to its fixed position, so one end may move while
        // the other stands still.
        mSourcePoint = mSourceObject ? mSourceObject->GetWorldTransform().TransformPoint(mSourceOffset) : mSourcePosition;
        mTargetPoint = mTargetObject ? mTargetObject->GetWorldTransform().TransformPoint(mTargetOffset) : mTargetPosition;
        Aim();
    }

    // The time into the run; the fade over the run reads it too (the same fraction of the
    // lifetime as the time itself, with one fmod a frame where the tracer loops).
    const float u = RunTime(t);
    const float intensity = ComputeIntensity(u, mLifetime, mFadeIn, mFadeOut);
    // The tracks and surfaces take the unwrapped time, as they have a period and cycle of their
    // own; only motion and fade use the wrapped one.
    const KQColor color = mColors.At(t, mLifetime);
    const float alpha = mAlphas.At(t, mLifetime);

    // The quad lies along the tracer and faces the camera as far as it can turn about it:
    // its width runs across the plane of the tracer and the eye.
    const KQVector3 eye = camera ? camera->GetPosition() : KQVector3(0.0f, 0.0f, 0.0f);
    const KQVector3 diff = eye - (mSourcePoint + KQVector3(0.0001f, 0.0001f, 0.0001f));
    const float width = mWidth * mScale;
    // This is added on both sides of the centre line, so the quad is twice mWidth times the scale
    // across.
    const KQVector3 w = EffectUnit(diff.Cross(mDirection)) * width;

    float extent = 0.0f;  // half the quad's length
    if (mStretch) {
        const float head = !(mHeadTime > 0.0f) || u > mHeadTime ? 1.0f : Clamp01(u / mHeadTime);
        const float tailStart = mLifetime - mTailTime;
        // With the 1500 ms run worked out in Start, at u = 1250 the head rests at 1 and the tail
        // is at (1250 - 1000) / 500 = 0.5, so the quad covers the second half of the path. A tail
        // time of 0 makes it jump to the target.
        const float tail = tailStart > u ? 0.0f : (mTailTime > 0.0f ? Clamp01((u - tailStart) / mTailTime) : 1.0f);
        const KQVector3 headPosition = mSourcePoint + mPath * head;
        const KQVector3 tailPosition = mSourcePoint + mPath * tail;
        mCorners[0].position = tailPosition - w;
        mCorners[1].position = headPosition - w;
        mCorners[2].position = headPosition + w;
        mCorners[3].position = tailPosition + w;
        // The radius is not known yet; SetRadius below completes the sphere for both modes.
        mBounds = KQBoundingSphere((headPosition + tailPosition) * 0.5f, 0.0f);
        extent = 0.5f * mPathLength * std::fabs(head - tail);
    } else {
        const float along = mLifetime > 0.0f ? Clamp01(u / mLifetime) : 1.0f;
        const KQVector3 position = mSourcePoint + mPath * along;
        const KQVector3 l = mDirection * (mLength * mScale);
        mCorners[0].position = position - l - w;
        mCorners[1].position = position + l - w;
        mCorners[2].position = position + l + w;
        mCorners[3].position = position - l + w;
        mBounds = KQBoundingSphere(position, 0.0f);
        extent = std::fabs(mLength * mScale);
    }
    // Half the length and the half width bound the quad (a little more than the corners
    // need, with the rounding of the corners' sums).
    mBounds.SetRadius((extent + std::fabs(width)) * 1.0001f + 1e-4f);

    const KQColor lit(color.r * intensity, color.g * intensity, color.b * intensity, alpha * intensity);
    const std::uint32_t packed = lit.ToARGB();
    mCornerColors[1] = mCornerColors[2] = lit;
    mCorners[1].color = mCorners[2].color = packed;
    if (mAlphaTail) {
        // The tail corners get 5 percent of the keyed alpha, 0.04 for a key of 0.8, and
        // interpolation across the quad makes the tracer thin out backwards.
        const KQColor tail(lit.r, lit.g, lit.b, alpha * 0.05f);
        mCornerColors[0] = mCornerColors[3] = tail;
        mCorners[0].color = mCorners[3].color = tail.ToARGB();
    } else {
        mCornerColors[0] = mCornerColors[3] = lit;
        mCorners[0].color = mCorners[3].color = packed;
    }
}

void ProjectileEffect::Draw(KQCamera* camera) {
    if (!camera) return;
    EffectDrawRun run(*camera);
    Draw(*camera, run);
}

void ProjectileEffect::Draw(KQCamera& camera, EffectDrawRun& run) {
    // The sphere dates from the last Update, so the camera is tested against the same quad that
    // would be drawn.
    if (camera.IsSphereOutside(mBounds)) return;
    // Two triangles in world space (the identity world of the pass).
    run.Prepare(mBlendState, mAlphaTestState, mDepthState, mTextureStage, 6);
    KQImmediateDraw::Vertex* out = KQImmediateDraw::Reserve(6);
    if (!out) return;
    // The two triangles share the diagonal from corner 0 to corner 2. The six entries must match
    // the count given to Prepare and Reserve.
    static constexpr int kOrder[6] = {0, 2, 1, 2, 0, 3};
    for (int i : kOrder) {
        const Corner& c = mCorners[i];
        *out++ = KQImmediateDraw::Vertex{c.position.x, c.position.y, c.position.z, c.color, c.u, c.v};
    }
}

void ProjectileEffect::OnObjectChanged(KQInstanceObject* object) {
    if (!object) return;
    // Both ends are tested, since the same object may carry both.
    if (EffectDropCarrier(object, mSourceObject, mSourceOffset, mSourcePosition, *this)) mSourcePoint = mSourcePosition;
    if (EffectDropCarrier(object, mTargetObject, mTargetOffset, mTargetPosition, *this)) mTargetPoint = mTargetPosition;
    Aim();
    if (!mSourceObject && !mTargetObject) {
        // Both ends are fixed now: the tracer stays where it is, unseen (no fade-out is
        // left), and ends 5000 ms later.
        mHold = 0;
        mLifetime = mElapsed + 5000.0f;
        mFadeIn = 0.0f;
        mFadeOut = 0.0f;
    }
}
