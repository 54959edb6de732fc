// KQSky: the backdrop of a map: a sky-box model that stays centred on the camera, a sun
// sprite, a lens flare, a cloud layer on the fixed cloud dome, all set up from the scene
// environment file. Each frame it measures with three occlusion queries how much of the
// sun clouds and scene hide and fades the lens flare by the smoothed results. Draw comes
// first in a frame (before the rooms), DrawAfterScene once the rooms are drawn. A sky
// whose Load or Setup answers false cannot be used: its owner drops it.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/IKQSurface.h"
#include "render/KQColor.h"
#include "render/KQComPtr.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "scene/query/KQOcclusionQuery.h"
#include "scene/sky/KQSkyLightning.h"

class KQCamera;
class KQModelNode;
class KQNode;
class Room;
class SceneEnvFile;

// A vertex of the sprites as the device takes it (24 bytes).
struct KQSkyVertex {
    KQVector3 position{0.0f, 0.0f, 0.0f};
    std::uint32_t color = 0xFFFFFFFFu;
    KQVector2 texCoord{0.0f, 0.0f};
};
static_assert(sizeof(KQSkyVertex) == 24, "sprite vertices are 24 bytes");

// The console variables "drawSunCloudOcclusion" and "drawSunSceneOcclusion": draw the
// measuring fans visibly.
extern bool gDrawSunCloudOcclusion;
extern bool gDrawSunSceneOcclusion;

class KQSky {
public:
    // The sky model file's scene graph, made by the asset layer; null when it cannot be read.
    using NodeLoader = KQNode* (*)(const char* fileName);
    static void SetNodeLoader(NodeLoader loader) { sNodeLoader = loader; }
    static NodeLoader GetNodeLoader() { return sNodeLoader; }

    // Reads the process-wide scene environment file unless given another one.
    explicit KQSky(const SceneEnvFile* environment = nullptr);
    virtual ~KQSky();
    KQSky(const KQSky&) = delete;
    KQSky& operator=(const KQSky&) = delete;

    // Loads the sky model (the part of the name after the last backslash) through the node
    // loader and sets up on it. A model that does not load: "KQSky: Couldn't load file [...]"
    // on the artists' channel, false.
    bool Load(const char* fileName, const KQVector3& sunDirection);
    // Takes the root over (a root left from before is deleted) and sets up on it.
    bool SetRoot(KQNode* root, const KQVector3& sunDirection);
    // The set-up from the environment file and the unit sun direction. False, with an
    // assertion, when there is no root, no node named "<skybox>" or no model under it.
    bool Setup(const KQVector3& sunDirection);

    // The frame's sky pass: sky box on the camera, sun, clouds and the cloud measurements.
    virtual void Draw(KQCamera* camera);
    // The same pass in two parts, with the same picture and measurements when the scene's
    // opaque geometry is drawn between them: DrawMeasures centres the sky on the camera and
    // measures the sun against the clouds (nothing reaches colour or depth); after the
    // geometry, DrawBehindScene draws the rest on the far plane behind what the scene has
    // drawn, so only the pixels it left uncovered are shaded. The depth buffer must hold
    // the cleared far value wherever the scene has not drawn.
    void DrawMeasures(KQCamera* camera);
    void DrawBehindScene(KQCamera* camera);
    // The scene measurement, the results read and smoothed, and the lens flare.
    void DrawAfterScene(KQCamera* camera);

    // The rotation that turns a sprite lying in the y-z plane so that its x axis points
    // from the direction back to the origin; the twist turns it half about x by chance.
    static KQMatrix33 FacingRotation(const KQVector3& direction, bool randomTwist);
    // Texture repeats per second of a scroll period in seconds: 0 when its magnitude is
    // below 0.5 or above 1800, else its reciprocal.
    static float ScrollRate(float period);
    // The clamp pair as a texture stage address mode: neither 0, V only 1, U only 2, both 3.
    static std::uint32_t ClampMode(bool clampU, bool clampV);

    std::uint32_t GetMemoryUsage() const;

    // --- lightning ----------------------------------------------------------------------
    // Starts a strike from the source of the index (the default source for an index past
    // the sources) towards the direction: kind 0 up to three flashes, kind 1 two; any
    // other kind, or a direction that is zero or not finite, does nothing.
    void TriggerLightning(std::int32_t kind, std::uint32_t sourceIndex, const KQVector3& direction);
    // Advances the flashes by the frame time and lights the rooms of the scene that owns
    // the sky. Every view of a frame calls it; only the first call of a frame (by the
    // renderer's frame count, or the given number) advances.
    void Update(float frameSeconds);
    void Update(float frameSeconds, std::uint32_t frame);
    // Reads the bracketed tokens of a source's name: flag, spread (degrees, written in
    // radians), scale, weight, red, green, blue (0-255, written as 0-1). Values are written
    // as read; true exactly when there were seven tokens.
    static bool ParseLightningName(const KQString& name, bool& flag, float& weight, float& spread, float& scale,
                                   KQColor& color);
    // A model node drawing a new billboard quad of the half sizes across the axis, its
    // bounds updated; the caller owns it.
    static KQModelNode* MakeBillboard(float halfWidth, float halfHeight, std::int32_t axis, const char* textureName,
                                      const KQColor& color);
    std::uint32_t GetLightningSourceCount() const { return mLightningSources.Size(); }
    const KQLightningSource& GetLightningSource(std::uint32_t index) const { return mLightningSources[index]; }
    const KQLightningSource& GetDefaultLightningSource() const { return mDefaultLightningSource; }
    std::uint32_t GetLightningFlashCount() const { return mLightningFlashes.Size(); }
    const KQLightningFlash& GetLightningFlash(std::uint32_t index) const { return mLightningFlashes[index]; }
    float GetLightningClock() const { return mLightningClock; }

    // State for the frame's passes and for tests.
    KQNode* GetRootNode() const { return mRootNode; }
    KQNode* GetSkyBoxNode() const { return mSkyBoxNode; }
    bool IsSunEnabled() const { return mSunEnabled; }
    bool IsGlowEnabled() const { return mGlowEnabled; }
    bool IsFlareEnabled() const { return mFlareEnabled; }
    bool AreCloudsEnabled() const { return mCloudsEnabled; }
    const KQTextureStage& GetCloudStage() const { return mCloudStage; }
    const KQTextureStage& GetCloudMaskStage() const { return mCloudMaskStage; }
    // Texture repeats per second of the cloud and mask stages.
    const KQVector2& GetCloudScrollRate() const { return mCloudScroll; }
    const KQVector2& GetCloudMaskScrollRate() const { return mCloudMaskScroll; }
    const KQTransform& GetSunTransform() const { return mSunTransform; }
    const KQTransform& GetCloudTransform() const { return mCloudTransform; }
    const KQSkyVertex* GetSunQuad() const { return mSunQuad; }
    const KQSkyVertex* GetFlareQuad() const { return mFlareQuad; }
    float GetCloudVisibility() const { return mCloudVisibility; }
    float GetSceneVisibility() const { return mSceneVisibility; }
    std::uint32_t GetFullSunPixels() const { return mFullSunPixels; }
    bool IsSunFanVisible() const { return mSunFanVisible; }
    std::int32_t GetSunFanFrustumState() const { return mSunFanFrustumState; }
    // The lens flare's strength of the last after-scene pass (0 when none was drawn).
    float GetLensFlareStrength() const { return mLensFlareStrength; }
    // The three measurements, in the order they are issued.
    KQOcclusionQuery& GetCloudQuery() { return mCloudQuery; }
    KQOcclusionQuery& GetCoverageQuery() { return mCoverageQuery; }
    KQOcclusionQuery& GetSceneQuery() { return mSceneQuery; }

private:
    void SetupSprite(const KQString& name, float halfSize, KQSkyVertex quad[4], KQComPtr<IKQSurface>& surface,
                     KQTextureStage& stage, bool& enabled);
    void SetupCloudStage(const KQString& name, bool isMask);
    KQTransform CloudFrame() const;
    void DrawSprite(KQCamera* camera, const KQSkyVertex quad[4], const KQTextureStage& stage, std::uint32_t color,
                    bool useQuadColor);
    void CentreOn(KQCamera* camera);
    // The parts of the cloud pass: the dome (and the visible measuring fan when asked for),
    // and the sun's frustum test and cloud measurements.
    enum : std::uint32_t { kCloudColour = 1, kCloudMeasures = 2 };
    void DrawClouds(KQCamera* camera, std::uint32_t parts);
    // The cloud and mask stages bound with their coordinate registers (their effects keep
    // the offsets scrolling).
    void BindCloudStages(bool textured);
    void DrawFan(const struct KQCloudDomeVertex* fan);
    void MeasureScene(KQCamera* camera);
    // Sources from the sky box model's helper points and the nine flashes on the root.
    void SetupLightning();
    // Takes the flashes' lights out of the rooms and their billboards off the root.
    void ReleaseLightning();
    // Starts a free flash; false when every flash is busy.
    bool StartFlash(const KQLightningSource& source, const KQVector3& strike, float delay, std::int32_t profile,
                    KQLightningFlash*& started);
    void AdvanceLightning(float frameSeconds);
    void DrawLightning(KQCamera* camera);
    // The rooms of the scene whose sky this is (none when it is no scene's sky).
    template <typename Visit>
    void ForEachLightningRoom(Visit visit);

    const SceneEnvFile* mEnvironment;
    KQNode* mRootNode = nullptr;
    KQNode* mSkyBoxNode = nullptr;
    KQSkyVertex mSunQuad[4];
    KQSkyVertex mGlowQuad[4];
    KQTransform mSunTransform;
    KQComPtr<IKQSurface> mSunSurface;
    KQComPtr<IKQSurface> mGlowSurface;
    KQTextureStage mSunStage;
    KQTextureStage mGlowStage;
    KQBlendState mSpriteBlend{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    KQAlphaTestState mSpriteAlphaTest{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    KQDepthState mSpriteDepth{kDepth_On, kCompare_LessEqual, kDepthWrite_On, 0, 0};
    bool mSunEnabled = false;
    bool mGlowEnabled = false;
    KQTransform mCloudTransform;
    KQComPtr<IKQSurface> mCloudSurface;
    KQComPtr<IKQSurface> mCloudMaskSurface;
    KQTextureStage mCloudStage;
    KQTextureStage mCloudMaskStage;
    KQVector2 mCloudScroll{0.0f, 0.0f};
    KQVector2 mCloudMaskScroll{0.0f, 0.0f};
    KQColor mCloudColor{0.0f, 0.0f, 0.0f, 0.0f};
    KQBlendState mCloudBlend{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    KQAlphaTestState mCloudAlphaTest{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    KQDepthState mCloudDepth{kDepth_On, kCompare_LessEqual, kDepthWrite_On, 0, 0};
    bool mCloudsEnabled = false;
    KQOcclusionQuery mCloudQuery;
    KQOcclusionQuery mCoverageQuery;
    KQOcclusionQuery mSceneQuery;
    std::uint32_t mFullSunPixels = 0x7FFFFFFFu;
    float mCloudVisibility = 0.0f;
    float mSceneVisibility = 0.0f;
    bool mSunFanVisible = false;
    std::int32_t mSunFanFrustumState = 1;
    KQSkyVertex mFlareQuad[4];
    KQComPtr<IKQSurface> mFlareSurface;
    KQTextureStage mFlareStage;
    bool mFlareEnabled = false;
    float mLensFlareStrength = 0.0f;
    KQArray<KQLightningSource> mLightningSources{1};
    KQArray<KQLightningFlash> mLightningFlashes{1};
    KQLightningSource mDefaultLightningSource;
    float mLightningClock = 0.0f;
    std::uint32_t mLightningFrame = 0;
    bool mLightningFrameSeen = false;

    static inline NodeLoader sNodeLoader = nullptr;
};
