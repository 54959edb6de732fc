#include "effects/kinds/ProjectileEffect.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLTag.h"
#include "render/KQImmediateDraw.h"
#include "scene/camera/KQCamera.h"
#include "scene/objects/KQInstanceObject.h"

namespace {

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The time into the current run: fmod(T, lifetime), 0 for a lifetime that is not positive.
float RunTime(float t, float lifetime) { return lifetime > 0.0f ? std::fmod(t, lifetime) : 0.0f; }

}  // namespace

EffectKind<ProjectileEffect>& ProjectileEffect::Kind() {
    static EffectKind<ProjectileEffect> kind(10, 2);
    return kind;
}

ProjectileEffect::ProjectileEffect() { mEffectType = kEffectType_Projectile; }

ProjectileEffect::~ProjectileEffect() = default;

// ---- the kind

void ProjectileEffect::InitPool() {
    Kind().ForEachFree([](ProjectileEffect& effect) { effect.InitRenderStates(); });
}

void ProjectileEffect::ShutdownPool() {
    Kind().ForEachFree([](ProjectileEffect& effect) { effect.mTextureStage = KQTextureStage(); });
}

ProjectileEffect* ProjectileEffect::Create(const KQString& name, const KQVector3& sourcePoint,
                                           const KQVector3& targetPoint, KQInstanceObject* sourceObject,
                                           KQInstanceObject* targetObject, float scale, float delay, std::uint32_t,
                                           std::uint32_t, std::uint32_t) {
    return CreateStarted(name, sourcePoint, targetPoint, sourceObject, targetObject, scale, delay);
}

void ProjectileEffect::Release(ProjectileEffect* effect) {
    if (!effect || !effect->IsLive()) return;
    // Off the list first: a parent told of its child may release it again.
    Kind().Return(effect);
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
    Kind().ForEachLive([&](ProjectileEffect& effect) { effect.Update(now, camera); });
}

void ProjectileEffect::DrawAll(KQCamera* camera) {
    if (!camera) return;
    EffectDrawRun run(*camera);
    Kind().ForEachLive([&](ProjectileEffect& effect) { effect.Draw(*camera, run); });
}


// ---- one tracer

void ProjectileEffect::ReadXML(const KQXMLTag& root) {
    using Tag = const KQXMLTag&;
    using Reader = void (*)(ProjectileEffect&, Tag tag);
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
             if (EffectRead::Int32(t, mode)) e.SetBlendMode(mode);
         }},
        {"Surface", [](ProjectileEffect& e, Tag t) { e.mSurfaces.ReadSurface(t, kClassName); }},
    };
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (const KQNamed<Reader>* element = KQFindNamed(kElements, tag->GetName())) element->read(*this, *tag);
    }
}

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
    Reset();
    mSourceOffset = mSourcePosition = sourcePoint;
    mTargetOffset = mTargetPosition = targetPoint;
    mSourcePoint = sourcePoint;
    mTargetPoint = targetPoint;
    mSourceObject = sourceObject;
    if (mSourceObject) mSourceObject->AddAttachedEffect(this);
    mTargetObject = targetObject;
    if (mTargetObject) mTargetObject->AddAttachedEffect(this);
    mScale = scale;
    if (delay > mDelay) mDelay = delay;
    mStartTime = mElapsed = -1.0f;
    KQASSERT(mSpeed > 0.0f);
    const float d = (targetPoint - sourcePoint).Length();
    mEndAtUpdate = !(mSpeed > 0.0f) || (mStretch && !(mTailSpeed > 0.0f)) || !std::isfinite(d);
    if (mEndAtUpdate) {
        // No finite run: the next update ends the tracer.
        mHeadTime = mTailTime = mLifetime = 0.0f;
    } else if (mStretch) {
        mHeadTime = d * 1000.0f / mSpeed;
        mTailTime = d * 1000.0f / mTailSpeed;
        mLifetime = mLength * 1000.0f / mSpeed + d * 1000.0f / mTailSpeed;
    } else {
        mHeadTime = mTailTime = 0.0f;
        mLifetime = d * 1000.0f / mSpeed;
    }
}

void ProjectileEffect::Update(float now, KQCamera* camera) {
    if (mStartTime < 0.0f) mStartTime = now;
    mElapsed = now - mStartTime;
    if (mElapsed <= mDelay && !mEndAtUpdate) return;
    if (mEndAtUpdate || (mHold == 0 && mElapsed > mLifetime + mDelay)) {
        // A member of a combination waits for its parent to release it.
        if (!mParentEffect) Release(this);
        return;
    }
    const float t = now - mStartTime - mDelay;

    mSurfaces.ShowAt(t, mLifetime, mTextureStage);

    mSourcePoint = mSourceObject ? mSourceObject->GetWorldTransform().TransformPoint(mSourceOffset) : mSourcePosition;
    mTargetPoint = mTargetObject ? mTargetObject->GetWorldTransform().TransformPoint(mTargetOffset) : mTargetPosition;

    const float intensity = ComputeIntensity(t, mLifetime, mFadeIn, mFadeOut);
    const KQColor color = mColors.At(t, mLifetime);
    const float alpha = mAlphas.At(t, mLifetime);

    // The quad lies along the tracer and faces the camera as far as it can turn about it.
    const KQVector3 eye = camera ? camera->GetPosition() : KQVector3(0.0f, 0.0f, 0.0f);
    const KQVector3 deltaSource = mSourcePoint + KQVector3(0.0001f, 0.0001f, 0.0001f);
    const KQVector3 projectileVector = mTargetPoint - deltaSource;
    const KQVector3 diff = eye - deltaSource;
    const float lengthSquared = projectileVector.Dot(projectileVector);
    const KQVector3 close =
        lengthSquared > 0.0f ? deltaSource + projectileVector * (projectileVector.Dot(diff) / lengthSquared)
                             : deltaSource;
    mDirection = EffectUnit(projectileVector);
    const KQVector3 right = EffectUnit(eye - close);
    const KQVector3 up = EffectUnit(right.Cross(mDirection));
    const KQVector3 w = up * (mWidth * mScale);

    const float u = RunTime(t, mLifetime);
    const KQVector3 path = mTargetPoint - mSourcePoint;
    if (mStretch) {
        const float head = !(mHeadTime > 0.0f) || u > mHeadTime ? 1.0f : Clamp01(u / mHeadTime);
        const float tailStart = mLifetime - mTailTime;
        const float tail = tailStart > u ? 0.0f : (mTailTime > 0.0f ? Clamp01((u - tailStart) / mTailTime) : 1.0f);
        const KQVector3 headPosition = mSourcePoint + path * head;
        const KQVector3 tailPosition = mSourcePoint + path * tail;
        mCorners[0].position = tailPosition - w;
        mCorners[1].position = headPosition - w;
        mCorners[2].position = headPosition + w;
        mCorners[3].position = tailPosition + w;
    } else {
        const float along = mLifetime > 0.0f ? Clamp01(u / mLifetime) : 1.0f;
        const KQVector3 position = mSourcePoint + path * along;
        const KQVector3 l = mDirection * (mLength * mScale);
        mCorners[0].position = position - l - w;
        mCorners[1].position = position + l - w;
        mCorners[2].position = position + l + w;
        mCorners[3].position = position - l + w;
    }
    static constexpr float kCoordinates[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        mCorners[i].u = kCoordinates[i][0];
        mCorners[i].v = kCoordinates[i][1];
        mCornerColors[i] = KQColor(color.r * intensity, color.g * intensity, color.b * intensity, alpha * intensity);
    }
    if (mAlphaTail) {
        mCornerColors[0].a = mCornerColors[3].a = alpha * 0.05f;
    }
    for (int i = 0; i < 4; ++i) mCorners[i].color = mCornerColors[i].ToARGB();
}

void ProjectileEffect::Draw(KQCamera* camera) {
    if (!camera) return;
    EffectDrawRun run(*camera);
    Draw(*camera, run);
}

void ProjectileEffect::Draw(KQCamera& camera, EffectDrawRun& run) {
    KQBoundbox box;
    for (const Corner& corner : mCorners) box.AddPoint(corner.position);
    if (camera.TestBox(box) == kCull_Outside) return;
    // Two triangles in world space (the identity world of the pass).
    run.Prepare(mBlendState, mAlphaTestState, mDepthState, mTextureStage, 6);
    static constexpr int kOrder[6] = {0, 2, 1, 2, 0, 3};
    for (int i : kOrder) {
        const Corner& c = mCorners[i];
        KQImmediateDraw::Color(c.color);  // mCornerColors[i] packed
        KQImmediateDraw::TexCoord0(c.u, c.v);
        KQImmediateDraw::Position(c.position.x, c.position.y, c.position.z, 1.0f);
    }
}

void ProjectileEffect::OnObjectChanged(KQInstanceObject* object) {
    if (!object) return;
    EffectDropCarrier(object, mSourceObject, mSourceOffset, mSourcePosition, *this);
    EffectDropCarrier(object, mTargetObject, mTargetOffset, mTargetPosition, *this);
    if (!mSourceObject && !mTargetObject) {
        // Both ends are fixed now: the tracer stays where it is, unseen (no fade-out is
        // left), and ends 5000 ms later.
        mHold = 0;
        mLifetime = mElapsed + 5000.0f;
        mFadeIn = 0.0f;
        mFadeOut = 0.0f;
    }
}
