// ProjectileEffect: a tracer, one textured quad turned towards the camera that runs from a
// source point to a target point at its speed, each end optionally carried by a placed
// object, its colour, alpha and texture keyed over its run. Kinds of tracer are templates
// read from definition files (root "ProjectileEffect"); live tracers are pooled copies (at
// most 20). Times are effect-clock milliseconds, speeds world units a second. In stretch
// mode the head runs ahead to the target and the tail follows at its own speed; otherwise a
// quad of twice its length slides from source to target. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQBoundingSphere.h"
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

class ProjectileEffect final : public EffectsBase, public EffectKindLinks<ProjectileEffect>,
                                 public EffectRun {
public:
    static constexpr const char* kClassName = "ProjectileEffect";
    static constexpr std::int32_t kMaxLive = 20;

    struct Corner {
        KQVector3 position{0.0f, 0.0f, 0.0f};
        std::uint32_t color = 0;
        float u = 0.0f, v = 0.0f;
    };

    ProjectileEffect();
    virtual ~ProjectileEffect();
    ProjectileEffect(const ProjectileEffect&) = delete;
    ProjectileEffect& operator=(const ProjectileEffect&) = delete;

    // ---- the kind
    static void InitPool();
    static void ShutdownPool();
    // A live tracer from the named template, started; null without the template or when
    // all 20 live tracers are protected. The three trailing words are not used.
    static ProjectileEffect* Create(const KQString& name, const KQVector3& sourcePoint, const KQVector3& targetPoint,
                                    KQInstanceObject* sourceObject, KQInstanceObject* targetObject, float scale,
                                    float delay, std::uint32_t word0 = 0, std::uint32_t word1 = 0,
                                    std::uint32_t word2 = 0);
    static void Release(ProjectileEffect* effect);
    static void UpdateAll(float now, KQCamera* camera);
    static void DrawAll(KQCamera* camera);
    static EffectKind<ProjectileEffect>& Kind();

    // ---- one tracer
    void Start(const KQVector3& sourcePoint, const KQVector3& targetPoint, KQInstanceObject* sourceObject,
               KQInstanceObject* targetObject, float scale, float delay);
    void Reset();
    void Update(float now, KQCamera* camera);
    void Draw(KQCamera* camera);
    // Draws into a pass of tracers (nothing when the camera does not see it).
    void Draw(KQCamera& camera, EffectDrawRun& run);
    void ReadXML(const KQXMLTag& root);
    void InitRenderStates();
    void SetBlendMode(std::int32_t mode) { EffectSetBlendMode(mBlendState, mode); }
    std::int32_t GetBlendMode() const { return EffectGetBlendMode(mBlendState); }
    void CopyFrom(const ProjectileEffect& source);
    void OnObjectChanged(KQInstanceObject* object) override;

    void PrepareTemplate() { InitRenderStates(); }
    void DestroyTemplate() {}

    float GetHeadTime() const { return mHeadTime; }
    float GetTailTime() const { return mTailTime; }
    float GetSpeed() const { return mSpeed; }
    float GetTailSpeed() const { return mTailSpeed; }
    float GetLength() const { return mLength; }
    float GetWidth() const { return mWidth; }
    bool GetStretch() const { return mStretch; }
    bool GetAlphaTail() const { return mAlphaTail; }
    const Corner& GetCorner(std::uint32_t i) const { return mCorners[i & 3]; }
    const KQColor& GetCornerColor(std::uint32_t i) const { return mCornerColors[i & 3]; }
    const KQBlendState& GetBlendState() const { return mBlendState; }
    const KQTextureStage& GetTextureStage() const { return mTextureStage; }
    const EffectColorTrack& GetColorTrack() const { return mColors; }
    const EffectFloatTrack& GetAlphaTrack() const { return mAlphas; }
    const EffectSurfaces& GetSurfaces() const { return mSurfaces; }
    const KQVector3& GetSourcePoint() const { return mSourcePoint; }
    const KQVector3& GetTargetPoint() const { return mTargetPoint; }
    KQInstanceObject* GetSourceObject() const { return mSourceObject; }
    KQInstanceObject* GetTargetObject() const { return mTargetObject; }

private:
    void Detach();
    // The direction and the path from the two end points; once a start for fixed ends, each
    // update for carried ones.
    void Aim();
    // The time into the current run at run time t: fmod(t, lifetime) (0 for a lifetime that
    // is not positive), counted from the start of the run the last call found.
    float RunTime(float t);

    KQVector3 mSourcePoint{0.0f, 0.0f, 0.0f};
    KQVector3 mTargetPoint{1.0f, 0.0f, 0.0f};
    KQVector3 mSourceOffset{0.0f, 0.0f, 0.0f};
    KQVector3 mTargetOffset{0.0f, 0.0f, 0.0f};
    KQVector3 mSourcePosition{0.0f, 0.0f, 0.0f};
    KQVector3 mTargetPosition{0.0f, 0.0f, 0.0f};
    KQInstanceObject* mSourceObject = nullptr;
    KQInstanceObject* mTargetObject = nullptr;
    float mSpeed = 100.0f;
    float mTailSpeed = 100.0f;
    bool mStretch = true;
    float mHeadTime = 0.0f;
    float mTailTime = 0.0f;
    bool mAlphaTail = true;
    // A start without a usable speed: the next update ends the tracer, looping or not.
    bool mEndAtUpdate = false;
    Corner mCorners[4];
    KQColor mCornerColors[4];
    KQBlendState mBlendState;
    KQAlphaTestState mAlphaTestState;
    KQDepthState mDepthState;
    KQTextureStage mTextureStage;
    float mWidth = 0.1f;
    float mLength = 100.0f;
    EffectColorTrack mColors{0.0f};
    EffectFloatTrack mAlphas{1.0f, 0.0f};
    EffectSurfaces mSurfaces;
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    KQVector3 mPath{1.0f, 0.0f, 0.0f};
    float mPathLength = 1.0f;
    // Holds the quad of the last update: the draw's cull test.
    KQBoundingSphere mBounds;
    // The run time the current run began at (0 for the first).
    float mRunBase = 0.0f;
};
