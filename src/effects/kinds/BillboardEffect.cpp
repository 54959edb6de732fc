/*
 * Shows glowing or textured spots as a shallow dome that is turned towards the camera, with
 * colour, alpha, radius and surface following timed keys. Effects live in the pool behind Kind,
 * and Release gives them back to it. ReadXML or CopyFrom supplies the look, Start the place,
 * carrier and timing. Update then works out the current look and size and stores them in the
 * effect, where Draw reads them. Draw itself only sets the rotation, which depends on the camera,
 * so one Update serves several views.
 */
#include "effects/kinds/BillboardEffect.h"

#include <cmath>

#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLTag.h"
#include "render/KQImmediateDraw.h"
#include "scene/camera/KQCamera.h"
#include "scene/objects/KQInstanceObject.h"

// Vertex 16 is the tip, the even vertices 0 to 14 (with 3) an inner ring, the odd ones
// (with 2) the rim; u = 0.5 + 0.5011 y, v = 0.5 - 0.5011 z.
const BillboardEffect::DomeVertex BillboardEffect::kDome[kDomeVertices] = {
    {0.219236f, 0.498404f, 0.498404f, 0.74975f, 0.25025f},
    {0.0f, 0.704849f, 0.704849f, 0.8532f, 0.1468f},
    {0.0f, 0.0f, 0.996808f, 0.5f, 0.000499487f},
    {0.219236f, 0.0f, 0.704849f, 0.5f, 0.1468f},
    {0.219236f, 0.704849f, 0.0f, 0.8532f, 0.5f},
    {0.0f, 0.996808f, 0.0f, 0.999501f, 0.5f},
    {0.219236f, 0.498404f, -0.498404f, 0.74975f, 0.74975f},
    {0.0f, 0.704849f, -0.704849f, 0.8532f, 0.8532f},
    {0.219236f, 0.0f, -0.704849f, 0.5f, 0.8532f},
    {0.0f, 0.0f, -0.996808f, 0.5f, 0.999501f},
    {0.219236f, -0.498404f, -0.498404f, 0.25025f, 0.74975f},
    {0.0f, -0.704849f, -0.704849f, 0.1468f, 0.8532f},
    {0.219236f, -0.704849f, 0.0f, 0.1468f, 0.5f},
    {0.0f, -0.996808f, 0.0f, 0.000499487f, 0.5f},
    {0.219236f, -0.498404f, 0.498404f, 0.25025f, 0.25025f},
    {0.0f, -0.704849f, 0.70485f, 0.1468f, 0.1468f},
    {0.35382f, 0.0f, 0.0f, 0.5f, 0.5f},
};

// 16 triangles of the ring between inner ring and rim, then the 8 of the fan round the tip.
const std::uint16_t BillboardEffect::kDomeOrder[kDomeIndices] = {
    0,  2,  1,  2,  0,  3,  4,  1,  5,  1,  4,  0,  6,  5,  7,  5,  6,  4,  8,  7,  9,  7,  8,  6,
    10, 9,  11, 9,  10, 8,  12, 11, 13, 11, 12, 10, 14, 13, 15, 13, 14, 12, 3,  15, 2,  15, 3,  14,
    16, 3,  0,  16, 0,  4,  16, 4,  6,  16, 6,  8,  16, 8,  10, 16, 10, 12, 16, 12, 14, 16, 14, 3,
};

// Constructed at the first call and shared by all the pool functions below, so it does not depend
// on the order in which static objects are set up.
EffectKind<BillboardEffect>& BillboardEffect::Kind() {
    static EffectKind<BillboardEffect> kind(50, 2);
    return kind;
}

BillboardEffect::BillboardEffect() { mEffectType = kEffectType_Billboard; }

BillboardEffect::~BillboardEffect() = default;

// ---- the kind

void BillboardEffect::InitPool() {
    // Only free effects are prepared; one that is live at this moment keeps its states.
    Kind().ForEachFree([](BillboardEffect& effect) { effect.InitRenderStates(); });
}

void BillboardEffect::ShutdownPool() {
    // Assigning an empty stage drops the surface reference a free effect may still hold. Live
    // effects are not touched.
    Kind().ForEachFree([](BillboardEffect& effect) { effect.mTextureStage = KQTextureStage(); });
}

BillboardEffect* BillboardEffect::Create(const KQString& name, const KQVector3& position, KQInstanceObject* object,
                                         float scale, float delay, float duration, float fadeIn, float fadeOut) {
    return CreateStarted(name, position, object, scale, delay, duration, fadeIn, fadeOut);
}

void BillboardEffect::Release(BillboardEffect* effect) {
    // An effect that is no longer live is ignored, so a second release does not put it into the
    // pool twice.
    if (!effect || !effect->IsLive()) return;
    Kind().Return(effect);
    effect->ReleaseBase();
    // Reset takes the effect off its carrier's list, which would otherwise go on pointing at a
    // pooled effect. The lines after it drop the name and the surfaces, so that a free effect
    // keeps no texture in use.
    effect->Reset();
    effect->mName = "";
    effect->mSurfaces.Clear();
    effect->mTextureStage.SetSurface(KQComPtr<IKQSurface>());
}

void BillboardEffect::UpdateAll(float now) {
    // Update may release the very effect it is called on, so the walk has to cope with the current
    // effect leaving the live list.
    Kind().ForEachLive([&](BillboardEffect& effect) { effect.Update(now); });
}

void BillboardEffect::DrawAll(KQCamera* camera) {
    if (!camera) return;
    // One run spans all the billboards of this camera, whereas the single Draw further down makes
    // a run for itself alone.
    EffectDrawRun run(*camera);
    Kind().ForEachLive([&](BillboardEffect& effect) { effect.Draw(*camera, run); });
}


// ---- one billboard

void BillboardEffect::ReadXML(const KQXMLTag& root) {
    using Tag = const KQXMLTag&;
    using Reader = void (*)(BillboardEffect&, Tag tag);
    // Maps each element name to a reader without captures, which is what lets it convert to a
    // plain function pointer. The readers run in the order of the tags in the XML, not of this
    // table, and Version is accepted without effect.
    static constexpr KQNamed<Reader> kElements[] = {
        {"Version", [](BillboardEffect&, Tag) {}},
        {"Name", [](BillboardEffect& e, Tag t) { e.mName = t.GetContent(); }},
        {"Duration", [](BillboardEffect& e, Tag t) { EffectRead::Float(t, e.mLifetime); }},
        {"NumColorKeys",
         [](BillboardEffect& e, Tag t) {
             EffectRead::Count(t.GetContent(), kMaxKeys, kClassName, "NumColorKeys", e.mColors.count);
         }},
        {"ColorPeriod", [](BillboardEffect& e, Tag t) { EffectRead::Float(t, e.mColors.period); }},
        {"ColorCycle", [](BillboardEffect& e, Tag t) { EffectRead::Int32(t, e.mColors.cycle); }},
        {"Color", [](BillboardEffect& e, Tag t) { e.mColors.ReadKey(t, kClassName); }},
        {"NumAlphaKeys",
         [](BillboardEffect& e, Tag t) {
             EffectRead::Count(t.GetContent(), kMaxKeys, kClassName, "NumAlphaKeys", e.mAlphas.count);
         }},
        {"AlphaPeriod", [](BillboardEffect& e, Tag t) { EffectRead::Float(t, e.mAlphas.period); }},
        {"AlphaCycle", [](BillboardEffect& e, Tag t) { EffectRead::Int32(t, e.mAlphas.cycle); }},
        {"Alpha", [](BillboardEffect& e, Tag t) { e.mAlphas.ReadKey(t, "AlphaValue", kClassName); }},
        {"NumRadiusKeys",
         [](BillboardEffect& e, Tag t) {
             EffectRead::Count(t.GetContent(), kMaxKeys, kClassName, "NumRadiusKeys", e.mRadii.count);
         }},
        {"RadiusPeriod", [](BillboardEffect& e, Tag t) { EffectRead::Float(t, e.mRadii.period); }},
        {"RadiusCycle", [](BillboardEffect& e, Tag t) { EffectRead::Int32(t, e.mRadii.cycle); }},
        {"Radius", [](BillboardEffect& e, Tag t) { e.mRadii.ReadKey(t, "RadiusValue", kClassName); }},
        {"NumSurfaces", [](BillboardEffect& e, Tag t) { e.mSurfaces.ReadCount(t.GetContent(), kClassName); }},
        {"SurfacePeriod", [](BillboardEffect& e, Tag t) { EffectRead::Float(t, e.mSurfaces.period); }},
        {"SurfaceCycle", [](BillboardEffect& e, Tag t) { EffectRead::Int32(t, e.mSurfaces.cycle); }},
        {"BlendMode",
         [](BillboardEffect& e, Tag t) {
             std::int32_t mode = 0;
             // The blend mode changes only if the content could be read as a number; otherwise the
             // present one stays.
             if (EffectRead::Int32(t, mode)) e.SetBlendMode(mode);
         }},
        {"Surface", [](BillboardEffect& e, Tag t) { e.mSurfaces.ReadSurface(t, kClassName); }},
    };
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        // A tag whose name is not in the table is passed over.
        if (const KQNamed<Reader>* element = KQFindNamed(kElements, tag->GetName())) element->read(*this, *tag);
    }
}

void BillboardEffect::InitRenderStates() {
    mColor = KQColor(1.0f, 1.0f, 1.0f, 1.0f);
    mBlendState = EffectDefaultBlendState();
    mAlphaTestState = EffectDefaultAlphaTestState();
    mDepthState = EffectDefaultDepthState();
    // The stage starts without a surface; Update puts one in through ShowAt once the delay is
    // over.
    mTextureStage.Set(KQComPtr<IKQSurface>(), kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Trilinear);
}

// Copies what describes the look, including lifetime and fades, but nothing of a running effect:
// position, carrier, scale, delay and start time are left to Start.
void BillboardEffect::CopyFrom(const BillboardEffect& source) {
    mName = source.mName;
    mLifetime = source.mLifetime;
    mFadeIn = source.mFadeIn;
    mFadeOut = source.mFadeOut;
    mRadii.CopyFrom(source.mRadii);
    mColors.CopyFrom(source.mColors);
    mAlphas.CopyFrom(source.mAlphas);
    mSurfaces.CopyFrom(source.mSurfaces);
    SetBlendMode(source.GetBlendMode());
}

void BillboardEffect::Reset() {
    mStarted = false;
    mTransform.SetTranslation(KQVector3(0.0f, 0.0f, 0.0f));
    // The carrier has to be told before the pointer is cleared, or it would keep an effect that no
    // longer knows it.
    if (mObject) mObject->RemoveAttachedEffect(this);
    mObject = nullptr;
    mDelay = 0.0f;
    mScale = 1.0f;
    // A negative start time means that no Update has run yet; the first one replaces it with the
    // current time.
    mStartTime = mElapsed = -1.0f;
}

void BillboardEffect::Start(const KQVector3& position, KQInstanceObject* object, float scale, float delay,
                            float duration, float fadeIn, float fadeOut) {
    // Detaches the effect from an earlier carrier before a new one is set, and puts the delay at
    // 0, so that a negative delay passed in below is ignored.
    Reset();
    mTransform.SetTranslation(position);
    mObject = object;
    if (mObject) mObject->AddAttachedEffect(this);
    mScale = scale;
    if (delay > mDelay) mDelay = delay;
    // A duration can only lengthen the effect, and the fades come with it. With a lifetime of 2, a
    // duration of 5 takes over along with its fades, while a duration of 1 changes none of the
    // three.
    if (duration > mLifetime) {
        mLifetime = duration;
        mFadeIn = fadeIn;
        mFadeOut = fadeOut;
    }
}

void BillboardEffect::Update(float now) {
    // The delay counts from the first Update, not from Start.
    if (mStartTime < 0.0f) mStartTime = now;
    mElapsed = now - mStartTime;
    // The comparison includes equality, so even without a delay the first Update, with 0 elapsed,
    // only sets the clock and the look appears at the next one.
    if (mElapsed <= mDelay) return;
    mStarted = true;
    // With delay 1 and lifetime 2 the effect ends once more than 3 has elapsed. A hold other than
    // 0 keeps it going past that.
    if (mHold == 0 && mElapsed > mLifetime + mDelay) {
        // A member of a combination keeps its last look until its parent releases it.
        if (!mParentEffect) Release(this);
        // After Release the effect is back in the pool, and the steps below would write a surface
        // and size into a free one.
        return;
    }
    const float t = now - mStartTime - mDelay;
    mSurfaces.ShowAt(t, mLifetime, mTextureStage);
    KQColor color = mColors.At(t, mLifetime);
    // The alpha keys replace whatever alpha came with the colour keys.
    color.a = mAlphas.At(t, mLifetime);
    mColor = color;
    // The radius keys are multiplied by the scale given to Start: scale 2 and radius 1.5 give 3.
    mTransform.SetScale(mScale * mRadii.At(t, mLifetime));
}

KQMatrix33 BillboardEffect::Facing(const KQVector3& position, const KQVector3& eye) {
    KQVector3 f = EffectUnit(eye - position);
    // With the eye exactly at the position there is no direction to face, so the x axis is used
    // instead of a zero row.
    if (f.IsZero()) f = KQVector3(1.0f, 0.0f, 0.0f);
    KQVector3 r = EffectUnit(f.Cross(KQVector3(0.0f, 0.0f, 1.0f)));
    // Straight above or below: the side is the y axis.
    if (r.IsZero()) r = KQVector3(0.0f, 1.0f, 0.0f);
    const KQVector3 u = r.Cross(f);
    // The rows are where the dome's x, y and z axes go: x to the eye, y to the side, z upwards. An
    // eye straight along +x gives f = (1, 0, 0), r = (0, -1, 0) and u = (0, 0, 1), which is the
    // identity; the minus on r keeps the dome from being mirrored.
    return KQMatrix33(f.x, f.y, f.z, -r.x, -r.y, -r.z, u.x, u.y, u.z);
}

void BillboardEffect::Draw(KQCamera* camera) {
    if (!camera) return;
    EffectDrawRun run(*camera);
    Draw(*camera, run);
}

void BillboardEffect::Draw(KQCamera& camera, EffectDrawRun& run) {
    const KQBoundingSphere sphere(mTransform.GetPosition(), DomeSphere().GetRadius() * mTransform.GetScale());
    // Tested before Prepare and Reserve, so a billboard out of view changes no state and takes no
    // vertex space.
    if (camera.IsSphereOutside(sphere)) return;
    mTransform.SetRotation(Facing(mTransform.GetPosition(), camera.GetPosition()));
    run.Prepare(mBlendState, mAlphaTestState, mDepthState, mTextureStage, kDomeIndices);
    KQImmediateDraw::Vertex* out = KQImmediateDraw::Reserve(kDomeIndices);
    // Without room for the vertices the billboard is left out of this draw.
    if (!out) return;
    const std::uint32_t color = mColor.ToARGB();
    // The rows of the rotation scaled, then the position: the transform of each vertex,
    // worked out once for each of the dome's vertices, which its triangles share.
    const KQMatrix33& r = mTransform.GetRotation();
    const float s = mTransform.GetScale();
    const KQVector3 x(r.m[0] * s, r.m[1] * s, r.m[2] * s), y(r.m[3] * s, r.m[4] * s, r.m[5] * s),
        z(r.m[6] * s, r.m[7] * s, r.m[8] * s);
    const KQVector3& at = mTransform.GetPosition();
    KQVector3 placed[kDomeVertices];
    for (std::uint32_t i = 0; i < kDomeVertices; ++i) {
        const DomeVertex& v = kDome[i];
        // At scale 2 the tip, 0.35382 along the dome's x, ends up about 0.708 from the position
        // towards the eye.
        placed[i] = at + x * v.x + y * v.y + z * v.z;
    }
    // Writes one vertex for each index, 72 in all for 24 triangles, which is exactly the number
    // reserved above.
    for (std::uint16_t index : kDomeOrder) {
        const DomeVertex& v = kDome[index];
        const KQVector3& p = placed[index];
        *out++ = KQImmediateDraw::Vertex{p.x, p.y, p.z, color, v.u, v.v};
    }
}

void BillboardEffect::OnObjectChanged(KQInstanceObject* object) {
    if (!object) return;
    KQVector3 position = mTransform.GetPosition();
    // The old position goes in as a temporary copy, because the same call may write the new one
    // into position. The transform is changed only when the call reports true.
    if (EffectDropCarrier(object, mObject, KQVector3(position), position, *this)) mTransform.SetTranslation(position);
    // Without a carrier the hold ends and the lifetime is set 5000 past the time elapsed, so at 10
    // elapsed it becomes 5010. Update then releases the effect after that, plus its delay, unless
    // it has a parent.
    if (!mObject) {
        mHold = 0;
        mLifetime = mElapsed + 5000.0f;
        mFadeIn = 0.0f;
        mFadeOut = 0.0f;
    }
}
