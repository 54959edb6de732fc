// KQLightShadowMapXbox: a spot light that renders a depth map of the room from its own
// camera each frame it is chosen, so the shaders can shadow what it lights. The map is a
// depth target of the renderer's per-frame pool and is valid only while
// IsRenderedThisFrame; all maps of one RenderShadowMaps call share one off-screen budget.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/math/KQMatrix.h"
#include "core/math/KQVector.h"
#include "platform/gfx/GfxDevice.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"
#include "render/texture/KQTargetSurface.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"

class KQOffscreenMemoryLock;
class Room;

// Console variables of the shadow-mapped lights ("shadowMapDrawCam" and the rest, names as
// the fields). The fade range is the shaders' own ("shadowMapFadeStart", "shadowMapFadeEnd"
// live in gCoreShaderSettings), which the room's light choice reads too; how many lights a
// room renders is the scene's "shadowMapNumLights".
struct KQShadowMapSettings {
    bool shadowMapDrawCam = false;
    bool shadowMapDrawTex = false;
    bool shadowMapCullFront = false;
    std::int32_t shadowMapSize = -1;
    float shadowMapNear = -1.0f;
    float shadowMapZOffset = 2.0f;
    float shadowMapZSlopeScale = 2.5f;
};
extern KQShadowMapSettings gShadowMapSettings;
// The smallest and largest shadow map the renderer draws.
constexpr std::int32_t kShadowMapMinSize = 16;
constexpr std::int32_t kShadowMapMaxSize = 4096;
// The size "shadowMapSize" gives every shadow-mapped light, -1 for none (the variable not
// above 0). A value that is no power of two from kShadowMapMinSize to kShadowMapMaxSize
// keeps the last good one (none at first), with a line on channel 0 when it is first seen.
std::int32_t KQGetShadowMapSizeOverride();
// The distance at which shadow-mapped lights fade out ("shadowMapFadeEnd").
float KQGetShadowMapFadeEnd();

class KQLightShadowMapXbox : public KQLight {
public:
    // Bytes a texel of the depth map takes from the off-screen budget (16-bit depth).
    static constexpr std::size_t kBytesPerTexel = 2;

    // Copies the light, then takes near distance, map size and spot texture and builds the
    // light's camera.
    KQLightShadowMapXbox(const KQLight& light, float nearDistance, std::int32_t width, std::int32_t height,
                         const KQComPtr<IKQSurface>& spotTexture);
    ~KQLightShadowMapXbox() override = default;

    // Rebuilds the camera when position, direction, cone, near distance or size changed
    // since the last build; otherwise does nothing.
    void UpdateCamera();
    // Whether the map was rendered in the renderer's current frame (it may be sampled).
    bool IsRenderedThisFrame() const;

    // Renders this light's map of the room; the budget is the lock's size and the map takes
    // the bytes from offset on. Answers the offset after the map, or offset unchanged when
    // nothing was rendered (already rendered this frame, out of budget, no target).
    std::size_t RenderShadowMap(KQCamera* sceneCamera, Room* room, const KQOffscreenMemoryLock& lock,
                                std::size_t offset);
    // Renders each light's map, in order, within one off-screen lock; then the scene
    // camera's viewport again.
    static void RenderShadowMaps(KQLightShadowMapXbox* const* lights, std::uint32_t count, KQCamera* sceneCamera,
                                 Room* room);
    // Each rendered map on screen ("shadowMapDrawTex"): 128 pixels wide at x = index times
    // 128 along the top, its height in the map's proportion.
    static void DrawMaps(KQLightShadowMapXbox* const* lights, std::uint32_t count, const KQCamera& sceneCamera);

    KQCamera& GetCamera() { return mCamera; }
    const KQCamera& GetCamera() const { return mCamera; }
    float GetNearDistance() const { return mNearDistance; }
    std::int32_t GetMapWidth() const { return mWidth; }
    std::int32_t GetMapHeight() const { return mHeight; }
    std::int32_t GetLastFrame() const { return mLastFrame; }
    // The room's choice stores the squared distance here (the largest float until then).
    void SetSortKey(float key) { mSortKey = key; }
    float GetSortKey() const { return mSortKey; }
    // The depth map of this frame (null before the first render); valid only while
    // IsRenderedThisFrame.
    plat::GfxTexture* GetShadowMap() const { return mShadowMap; }
    const KQComPtr<IKQSurface>& GetSpotTexture() const { return mSpotTexture; }
    // World to texel coordinates of the map with depth in 0..65535, and world to the
    // spot texture's coordinates.
    const KQMatrix& GetTexelMatrix() const { return mTexelMatrix; }
    const KQMatrix& GetTextureMatrix() const { return mTextureMatrix; }
    const KQMatrix& GetBiasMatrix() const { return mBiasMatrix; }

    // The map of this frame, through a surface over the pooled depth target, with its
    // sampling matrix (world to the map's coordinates and depth), the spot texture's matrix
    // and the squared distance from the camera of the render; the renderer's default
    // surface stands in for a missing spot texture. Not ready when the map is not this
    // frame's.
    void FillShaderShadow(KQShaderLight& out) const override;
    // World to the map's sampling coordinates: x and y 0..1 over the picture inside the
    // one-texel border (y upwards, as a target holds its rows), z the stored depth 0..1.
    KQMatrix GetSampleMatrix() const;
    // The squared distance from the scene camera of the last render to the light.
    float GetRenderDistanceSquared() const { return mRenderDistanceSquared; }

    std::uint32_t GetMemorySize() const override { return sizeof(KQLightShadowMapXbox); }

private:
    void UpdateMatrices();

    float mNearDistance = 1.0f;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    KQCamera mCamera;
    std::int32_t mLastFrame = -1;
    float mSortKey = 3.4028235e38f;
    plat::GfxTexture* mShadowMap = nullptr;
    KQComPtr<IKQSurface> mSpotTexture;
    KQMatrix mTexelMatrix;
    KQMatrix mTextureMatrix;
    KQMatrix mBiasMatrix;
    KQVector3 mCachedPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mCachedDirection{0.0f, 0.0f, 0.0f};
    float mCachedConeAngle = 0.0f;
    float mCachedNear = 0.0f;
    std::int32_t mCachedWidth = 0;
    std::int32_t mCachedHeight = 0;
    KQComPtr<KQTargetSurface> mMapSurface;
    float mRenderDistanceSquared = 0.0f;
};
