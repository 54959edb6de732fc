// BillboardEffect: a soft disc-shaped sprite that always faces the camera, drawn as a
// shallow textured dome whose radius, colour, alpha and texture frame are keyed over time.
// Kinds of billboard are templates read from definition files (root "BillboardEffect");
// live billboards are pooled copies (at most 100), placed at a point and optionally
// attached to a placed object, which only matters when it goes away. Times are
// effect-clock milliseconds. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "effects/kinds/EffectKind.h"
#include "effects/kinds/EffectTracks.h"
#include "render/KQColor.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "scene/effect/EffectsBase.h"

class KQCamera;
class KQInstanceObject;
class KQXMLTag;

class BillboardEffect final : public EffectsBase, public EffectKindLinks<BillboardEffect>,
                                 public EffectRun {
public:
    static constexpr const char* kClassName = "BillboardEffect";
    static constexpr std::int32_t kMaxLive = 100;
    static constexpr std::uint32_t kDomeVertices = 17;
    static constexpr std::uint32_t kDomeIndices = 72;

    struct DomeVertex {
        float x, y, z, u, v;
    };
    // The dome in the billboard's own space, its axis along +X, and its draw order.
    static const DomeVertex kDome[kDomeVertices];
    static const std::uint16_t kDomeOrder[kDomeIndices];
    // The dome's bounding sphere: centre (0, 0, 0), radius 1.
    static KQBoundingSphere DomeSphere() { return KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), 1.0f); }

    BillboardEffect();
    virtual ~BillboardEffect();
    BillboardEffect(const BillboardEffect&) = delete;
    BillboardEffect& operator=(const BillboardEffect&) = delete;

    // ---- the kind
    static void InitPool();
    static void ShutdownPool();
    // A live billboard from the named template, started; null without the template or when
    // all 100 live billboards are protected.
    static BillboardEffect* Create(const KQString& name, const KQVector3& position, KQInstanceObject* object,
                                   float scale, float delay, float duration, float fadeIn, float fadeOut);
    static void Release(BillboardEffect* effect);
    static void UpdateAll(float now);
    static void DrawAll(KQCamera* camera);
    static EffectKind<BillboardEffect>& Kind();

    // ---- one billboard
    void Start(const KQVector3& position, KQInstanceObject* object, float scale, float delay, float duration,
               float fadeIn, float fadeOut);
    void Reset();
    void Update(float now);
    void Draw(KQCamera* camera);
    // Draws into a pass of billboards (nothing when the camera does not see it): the dome
    // placed, turned and sized by the transform on the way, so that billboards in a row
    // with the same look share one list.
    void Draw(KQCamera& camera, EffectDrawRun& run);
    void ReadXML(const KQXMLTag& root);
    void InitRenderStates();
    void SetBlendMode(std::int32_t mode) { EffectSetBlendMode(mBlendState, mode); }
    std::int32_t GetBlendMode() const { return EffectGetBlendMode(mBlendState); }
    void CopyFrom(const BillboardEffect& source);
    void OnObjectChanged(KQInstanceObject* object) override;

    void PrepareTemplate() { InitRenderStates(); }
    void DestroyTemplate() {}

    // The facing rotation for a camera at eye (rows f, -r, u); with the camera straight
    // above or below, the side is the y axis.
    static KQMatrix33 Facing(const KQVector3& position, const KQVector3& eye);

    bool IsStarted() const { return mStarted; }
    const KQColor& GetColor() const { return mColor; }
    const KQTransform& GetTransform() const { return mTransform; }
    const KQTextureStage& GetTextureStage() const { return mTextureStage; }
    const KQBlendState& GetBlendState() const { return mBlendState; }
    const EffectFloatTrack& GetRadiusTrack() const { return mRadii; }
    const EffectColorTrack& GetColorTrack() const { return mColors; }
    const EffectFloatTrack& GetAlphaTrack() const { return mAlphas; }
    const EffectSurfaces& GetSurfaces() const { return mSurfaces; }
    KQInstanceObject* GetObject() const { return mObject; }

private:
    bool mStarted = false;
    KQInstanceObject* mObject = nullptr;
    KQTransform mTransform;
    KQColor mColor{0.0f, 0.0f, 0.0f, 0.0f};
    KQBlendState mBlendState;
    KQAlphaTestState mAlphaTestState;
    KQDepthState mDepthState;
    KQTextureStage mTextureStage;
    EffectFloatTrack mRadii{1.0f};
    EffectColorTrack mColors;
    EffectFloatTrack mAlphas{1.0f};
    EffectSurfaces mSurfaces;
};
