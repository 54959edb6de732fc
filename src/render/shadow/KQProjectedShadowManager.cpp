/*
 * Draws one projected sun shadow per visible caster: DrawShadows fits an orthographic light view
 * round the caster's bounding sphere, DrawCasterDepth renders the caster's depth from there, and
 * the scene then draws its receivers with that depth map bound. One depth map serves every caster
 * in turn, so a caster's receiver pass has to finish before the next caster's depth pass begins.
 * The free functions supply the geometry: light view, overlap test, texture matrix and fade.
 * Tuning values come from gProjectedShadowSettings, whose fields the console variables expose.
 * Casters whose spheres are too small, too far or whose light frustum misses the camera's are
 * skipped before any depth is rendered.
 */
#include "render/shadow/KQProjectedShadowManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/perf/TavPerfCounters.h"
#include "render/IKQNode.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/KQTextureStage.h"
#include "render/post/KQPassStateGuard.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderSystem.h"

KQProjectedShadowSettings gProjectedShadowSettings;

namespace {

// Depth-map texels are 16 bits.
constexpr std::size_t kDepthBytesPerTexel = 2;
// The vertex constant register of the receiver pass's depth range.
constexpr std::int32_t kMaxZRegister = -1;
// Opaque blue (ARGB) of the light frustum's debug box.
constexpr std::uint32_t kLightFrustumColor = 0xFF0000FFu;

// Copies the bit pattern, not the number, because a render state takes a 32-bit integer: 1.0f goes
// in as 0x3F800000. Copying through memcpy avoids the undefined behaviour of reading a float
// through an integer pointer.
std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Row-vector convention: the axes stand in the columns and the translation in the last row. The
// eye must differ from the target and up must not be parallel to the view direction, otherwise one
// of the two normalisations divides by zero.
KQMatrix LookAtLH(const KQVector3& eye, const KQVector3& at, const KQVector3& up) {
    KQVector3 z = at - eye;
    z *= 1.0f / std::sqrt(z.Dot(z));
    KQVector3 x = up.Cross(z);
    x *= 1.0f / std::sqrt(x.Dot(x));
    const KQVector3 y = z.Cross(x);
    return KQMatrix(x.x, y.x, z.x, 0.0f,  //
                    x.y, y.y, z.y, 0.0f,  //
                    x.z, y.z, z.z, 0.0f,  //
                    -x.Dot(eye), -y.Dot(eye), -z.Dot(eye), 1.0f);
}

// Maps depth zn to 0 and zf to 1. With zn = 1 and zf = 100, z = 1 gives 1/99 - 1/99 = 0 and z =
// 100 gives 100/99 - 1/99 = 1. Equal planes would divide by zero.
KQMatrix OrthoLH(float width, float height, float zn, float zf) {
    return KQMatrix(2.0f / width, 0.0f, 0.0f, 0.0f,   //
                    0.0f, 2.0f / height, 0.0f, 0.0f,  //
                    0.0f, 0.0f, 1.0f / (zf - zn), 0.0f,  //
                    0.0f, 0.0f, zn / (zn - zf), 1.0f);
}

// A face plane through three corners, its normal turned away from the frustum's centre.
struct Plane {
    KQVector3 normal;
    float d;
    // Positive on the outer side, zero on the plane, negative on the side of the frustum's centre.
    float Distance(const KQVector3& p) const { return normal.Dot(p) + d; }
};

void FacePlanes(const KQVector3 c[8], Plane planes[6]) {
    KQVector3 centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i) centre += c[i];
    centre *= 0.125f;
    // Relies on the corner order of KQShadowView: 0 to 3 run round the near face and 4 to 7 round
    // the far face, with i + 4 behind i. The rows are near, far and the four sides.
    const int faces[6][3] = {{0, 1, 2}, {4, 5, 6}, {0, 1, 5}, {1, 2, 6}, {2, 3, 7}, {3, 0, 4}};
    for (int f = 0; f < 6; ++f) {
        const KQVector3& a = c[faces[f][0]];
        KQVector3 n = (c[faces[f][1]] - a).Cross(c[faces[f][2]] - a);
        const float length = std::sqrt(n.Dot(n));
        // A face with no area keeps a zero normal, so every distance to it is 0 and it can never
        // report a separation.
        if (length > 0.0f) n *= 1.0f / length;
        float d = -n.Dot(a);
        // The centre has to lie on the negative side. Flipping by this test makes the result
        // independent of the winding of the three corners, which differs from face to face.
        if (n.Dot(centre) + d > 0.0f) {
            n = -n;
            d = -d;
        }
        planes[f] = Plane{n, d};
    }
}

// True when every corner of b lies outside one face plane of a.
bool SeparatedBy(const KQVector3 a[8], const KQVector3 b[8]) {
    Plane planes[6];
    FacePlanes(a, planes);
    for (const Plane& plane : planes) {
        bool allOutside = true;
        // A corner exactly on the plane does not count as outside, so frusta that merely touch are
        // treated as overlapping.
        for (int i = 0; i < 8 && allOutside; ++i) allOutside = plane.Distance(b[i]) > 0.0f;
        if (allOutside) return true;
    }
    // Only face planes are tried, so two frusta that are apart solely along a direction between
    // their edges still end here. The answer errs towards overlap, which costs a needless shadow
    // pass but never drops a needed one.
    return false;
}

class KQProjectedShadowManagerXbox final : public KQProjectedShadowManager {
public:
    ~KQProjectedShadowManagerXbox() override {
        if (mDepthMap) {
            if (plat::GfxDevice* device = KQGetRenderDevice()) device->DestroyTexture(mDepthMap);
        }
    }
    void DrawShadows(const KQShadowView& camera, IKQShadowScene& scene) override;

private:
    // The depth map, made again only when its size changes.
    plat::GfxTexture* DepthMap(std::uint32_t size) {
        // Comparing the width is enough because the map is always created square. A failed
        // creation leaves the pointer null, so the next call tries again.
        plat::GfxDevice* device = KQGetRenderDevice();
        if (!device) return nullptr;
        if (mDepthMap && mDepthMap->GetWidth() != size) {
            device->DestroyTexture(mDepthMap);
            mDepthMap = nullptr;
        }
        if (!mDepthMap) mDepthMap = device->CreateDepthTarget(size, size);
        return mDepthMap;
    }

    void DrawCasterDepth(IKQNode* caster, const KQShadowView& light, IKQShadowScene& scene);

    // Owned here and kept between frames; null until a caster first needs it.
    plat::GfxTexture* mDepthMap = nullptr;
};

void KQProjectedShadowManagerXbox::DrawCasterDepth(IKQNode* caster, const KQShadowView& light,
                                                   IKQShadowScene& scene) {
    const KQProjectedShadowSettings& s = gProjectedShadowSettings;
    plat::GfxDevice* device = KQGetRenderDevice();
    KQ_FAIL_ASSERT(device->SetRenderTarget(mDepthMap));
    KQ_FAIL_ASSERT(device->SetViewport(plat::GfxViewport{0, 0, light.viewport.width, light.viewport.height, 0.0f, 1.0f}));
    // The clear follows the target and viewport changes so that it acts on the depth map. Depth
    // starts at 1, the far plane, so texels the caster does not cover hold the farthest value.
    KQ_FAIL_ASSERT(device->Clear(plat::kClearZBuffer | plat::kClearStencil, 0, 1.0f, 0));
    KQSavedRenderState colorWrite(plat::kRS_ColorWriteEnable, 0);
    KQSavedRenderState solidOffset(plat::kRS_SolidOffsetEnable, 1);
    // The two offsets are floats passed as raw bits. They shift the stored depth so that a surface
    // does not shadow itself through rounding.
    KQSavedRenderState zOffset(plat::kRS_PolygonOffsetZOffset, FloatBits(s.projShadowZOffset));
    KQSavedRenderState slopeScale(plat::kRS_PolygonOffsetZSlopeScale, FloatBits(s.projShadowZSlopeScale));
    KQSavedRenderState cull(plat::kRS_CullMode, s.projShadowCullFront ? plat::kCullCW : plat::kCullCCW);
    KQCoreShader::BeginShadowCasterRender();
    scene.DrawCaster(caster, light);
    KQCoreShader::EndShadowCasterRender();
}

void KQProjectedShadowManagerXbox::DrawShadows(const KQShadowView& camera, IKQShadowScene& scene) {
    // Reset before any early return, so a frame that draws nothing reports 0 instead of the
    // previous count.
    mDrawnShadows = 0;
    TavPerfCounters::Get()->SetDrawnShadowCount(0);
    const KQProjectedShadowSettings& s = gProjectedShadowSettings;
    if (!s.projShadowEnable || mCasters.empty()) return;
    KQVector3 sun;
    if (!scene.GetSunDirection(sun)) return;
    plat::GfxDevice* device = KQGetRenderDevice();
    KQRenderer* renderer = KQRenderer::Get();
    if (!device || !renderer) return;
    // Taken before the first depth pass replaces the target; each caster's receiver pass goes back
    // to it.
    plat::GfxTexture* oldTarget = device->GetRenderTarget();

    KQOffscreenMemoryLock lock;
    if (lock.GetSize() == 0) {
        KQDebugPrint("Failed to acquire offscreen memory lock for projected shadows.\n");
        return;
    }
    // The depth map lives in the scratch block: a size that does not fit (or none) draws
    // no shadows rather than writing past the block.
    const std::int32_t size = s.projShadowSize;
    // The sign is tested before the casts, since a negative size would turn into a huge unsigned
    // one. The default of 300 needs 300 x 300 x 2 = 180000 bytes.
    if (size <= 0 || size > 4096 ||
        static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * kDepthBytesPerTexel > lock.GetSize()) {
        KQDebugPrintf("Projected shadow map of %d x %d does not fit the offscreen memory; no shadows drawn.\n", size,
                      size);
        return;
    }
    const auto side = static_cast<std::uint32_t>(size);

    KQPassStateGuard guard;
    const KQDebugCamera debugCamera{camera.view, camera.projection};
    // The scene callbacks below run inside this loop and must not remove the current caster: that
    // would invalidate the iterator and the value still read for the attenuation.
    for (const auto& [node, value] : mCasters) {
        const KQBoundingSphere& sphere = node->GetBoundingSphere();
        const float radius = sphere.GetRadius();
        // A sphere without size would put the light's eye on its own target and give a projection
        // of zero width.
        if (std::fabs(radius) <= 1e-6f || node->GetStateFlag()) continue;
        const KQVector3 toCentre = sphere.GetCenter() - camera.position;
        const float distance = std::sqrt(toCentre.Dot(toCentre));
        // Strictly greater, because with equal fade start and distance a caster exactly at that
        // distance still has full strength.
        if (distance > s.projShadowFadeDist) continue;

        KQShadowView light = KQMakeShadowLightView(sphere.GetCenter(), radius, sun, s.projShadowFarMult);
        light.viewport = KQPostViewport{0, 0, side, side};
        const bool overlap = KQFrustaOverlap(camera.corners, light.corners);
        // Drawn before the overlap result is used, so the debug view also shows the light boxes of
        // casters that are then skipped.
        if (s.projShadowDrawCam) renderer->DebugDrawBoxCorners(debugCamera, light.corners, kLightFrustumColor, KQTransform());
        // The depth map is made (or made again at a new size) for the first caster drawn.
        if (!overlap || !DepthMap(side)) continue;
        ++mDrawnShadows;
        TavPerfCounters::Get()->IncrementDrawnShadowCount();

        DrawCasterDepth(node, light, scene);
        // DrawCasterDepth leaves the depth map as target and the light's viewport set, so both go
        // back to the camera's before the receivers are drawn.
        KQ_FAIL_ASSERT(device->SetRenderTarget(oldTarget));
        renderer->SetViewport(camera.viewport.x, camera.viewport.y, camera.viewport.width, camera.viewport.height);

        const KQMatrix textureMatrix = KQShadowTextureMatrix(light.viewProjection);
        static KQPerfLabel label("DrawShadows_DrawShadowScene");
        KQPerfScope scope(label);
        const KQTextureStage border(KQComPtr<IKQSurface>(), 4, 1.0f, 1.0f, 0.0f, 0.0f, 5);
        for (std::uint32_t stage = 0; stage < plat::kGfxStageCount; ++stage) {
            ApplyTextureStage(stage, border);
            KQ_FAIL_ASSERT(device->SetTexture(stage, mDepthMap));
        }
        {
            // Outside the map counts as lit.
            KQSavedTextureStageState border0(0, plat::kTSS_BorderColor, 0xFFFFFFFFu);
            KQSavedTextureStageState border1(1, plat::kTSS_BorderColor, 0xFFFFFFFFu);
            KQSavedTextureStageState border2(2, plat::kTSS_BorderColor, 0xFFFFFFFFu);
            KQSavedTextureStageState border3(3, plat::kTSS_BorderColor, 0xFFFFFFFFu);
            KQSavedRenderState shadowFunc(plat::kRS_ShadowFunc, plat::kCmpNever + 4);
            KQCoreShader::BeginShadowReceiverRender(KQShadowAttenuation(distance, value, s), textureMatrix);
            // The default of 65535 equals the depth scale applied by KQShadowTextureMatrix;
            // changing one alone puts the two out of step.
            const float maxZ[4] = {s.projShadowMaxZ, s.projShadowMaxZ, s.projShadowMaxZ, s.projShadowMaxZ};
            KQ_FAIL_ASSERT(device->SetVertexShaderConstant(kMaxZRegister, maxZ, 1));
            scene.DrawReceivers(camera, light);
            KQCoreShader::EndShadowReceiverRender();
            // The next caster renders into this same depth map, so it must not stay bound as a
            // texture.
            for (std::uint32_t stage = 0; stage < plat::kGfxStageCount; ++stage) device->SetTexture(stage, nullptr);
        }
    }
}

// These variables hold addresses of fields in gProjectedShadowSettings, which is defined earlier
// in this file and therefore initialised first. Keep each type word in step with its field.
KQConsoleVariable gEnableVariable("projShadowEnable", &gProjectedShadowSettings.projShadowEnable, "bool", 0);
KQConsoleVariable gDrawCamVariable("projShadowDrawCam", &gProjectedShadowSettings.projShadowDrawCam, "bool", 0);
KQConsoleVariable gCullFrontVariable("projShadowCullFront", &gProjectedShadowSettings.projShadowCullFront, "bool", 0);
KQConsoleVariable gZOffsetVariable("projShadowZOffset", &gProjectedShadowSettings.projShadowZOffset, "float", 0);
KQConsoleVariable gZSlopeScaleVariable("projShadowZSlopeScale", &gProjectedShadowSettings.projShadowZSlopeScale,
                                       "float", 0);
KQConsoleVariable gFadeStartVariable("projShadowFadeStart", &gProjectedShadowSettings.projShadowFadeStart, "float", 0);
KQConsoleVariable gFadeDistVariable("projShadowFadeDist", &gProjectedShadowSettings.projShadowFadeDist, "float", 0);
KQConsoleVariable gSizeVariable("projShadowSize", &gProjectedShadowSettings.projShadowSize, "int", 0);
KQConsoleVariable gMaxZVariable("projShadowMaxZ", &gProjectedShadowSettings.projShadowMaxZ, "float", 0);
KQConsoleVariable gFarMultVariable("projShadowFarMult", &gProjectedShadowSettings.projShadowFarMult, "float", 0);
KQConsoleVariable gDarkFactorVariable("projShadowDarkFactor", &gProjectedShadowSettings.projShadowDarkFactor, "float",
                                      0);

}  // namespace

bool KQProjectedShadowManager::SetCasterValue(IKQNode* node, float value) {
    const auto it = mCasters.find(node);
    if (it == mCasters.end()) return false;
    // Stored as given, so the caller keeps it in [0, 1]: 1 brings the shadow's strength to 0, and
    // anything above would make it negative.
    it->second = value;
    return true;
}

void KQProjectedShadowManager::AddCaster(IKQNode* node) {
    if (node) mCasters[node] = 0.0f;
}

// Looks up the pointer's value only and does not touch the node.
std::size_t KQProjectedShadowManager::RemoveCaster(IKQNode* node) { return mCasters.erase(node); }

float KQShadowAttenuation(float distance, float value, const KQProjectedShadowSettings& settings) {
    const float range = settings.projShadowFadeStart - settings.projShadowFadeDist;
    // Both differences are negative between start and distance, so their ratio is positive. With
    // the defaults 10 and 15, a distance of 12.5 gives -2.5 / -5 = 0.5; with value 0 and dark
    // factor 0.5 the strength is 0.25.
    const float fade = range != 0.0f ? std::clamp((distance - settings.projShadowFadeDist) / range, 0.0f, 1.0f)
                                     : (distance <= settings.projShadowFadeDist ? 1.0f : 0.0f);
    return (1.0f - value) * settings.projShadowDarkFactor * fade;
}

KQShadowView KQMakeShadowLightView(const KQVector3& centre, float radius, const KQVector3& sunDirection,
                                   float farMult) {
    KQShadowView light;
    // The sun direction is used as given and must have unit length, otherwise the eye is not 2 r
    // away and the parallel test below misjudges.
    const KQVector3 eye = centre - sunDirection * (2.0f * radius);
    KQVector3 up(0.0f, 0.0f, 1.0f);
    if (std::fabs(sunDirection.Dot(up)) >= 0.99f) up = KQVector3(0.0f, 1.0f, 0.0f);
    // The far plane stays beyond the near one: a multiplier of 1 or less (or not a
    // number), typed at the console, would give an empty or inverted depth range and a
    // projection divided by zero.
    constexpr float kLeastFarMult = 1.01f;
    // The near plane touches the sphere on the sun's side: for radius 1 the sphere spans depths 1
    // to 3, and the rest up to 100 (default multiplier) reaches the receivers behind it. A
    // multiplier that is not a number fails the comparison and so takes the least value.
    const float zn = radius, zf = radius * (farMult > kLeastFarMult ? farMult : kLeastFarMult);
    light.position = eye;
    light.view = LookAtLH(eye, centre, up);
    light.projection = OrthoLH(2.0f * radius, 2.0f * radius, zn, zf);
    light.viewProjection = light.view * light.projection;
    // The corners in the light's own axes: right, up and forward are the view's columns.
    const KQVector3 right(light.view(0, 0), light.view(1, 0), light.view(2, 0));
    const KQVector3 upAxis(light.view(0, 1), light.view(1, 1), light.view(2, 1));
    const KQVector3 forward(light.view(0, 2), light.view(1, 2), light.view(2, 2));
    // Read together, the signs run once round the rectangle: (+,+), (-,+), (-,-), (+,-).
    // FacePlanes depends on this order. The same offsets serve near and far because an
    // orthographic box does not widen.
    const float xs[4] = {radius, -radius, -radius, radius};
    const float ys[4] = {radius, radius, -radius, -radius};
    for (int i = 0; i < 4; ++i) {
        const KQVector3 side = right * xs[i] + upAxis * ys[i];
        light.corners[i] = eye + side + forward * zn;
        light.corners[i + 4] = eye + side + forward * zf;
    }
    return light;
}

// Tested both ways, since a plane that separates the two may belong to either one.
bool KQFrustaOverlap(const KQVector3 a[8], const KQVector3 b[8]) { return !SeparatedBy(a, b) && !SeparatedBy(b, a); }

KQMatrix KQShadowTextureMatrix(const KQMatrix& lightViewProjection) {
    // Clip x and y (-1..1) to the depth map's coordinates (0..1; a render target holds its
    // top row last, so y runs upwards), depth to 0..65535.
    const KQMatrix toTexture(0.5f, 0.0f, 0.0f, 0.0f,   //
                             0.0f, 0.5f, 0.0f, 0.0f,   //
                             0.0f, 0.0f, 65535.0f, 0.0f,  //
                             0.5f, 0.5f, 0.0f, 1.0f);
    // Vectors are rows, so the left matrix applies first. Clip (-1, -1, 0) becomes (0, 0, 0) and
    // (1, 1, 1) becomes (1, 1, 65535).
    return lightViewProjection * toTexture;
}

// Gives null when memory runs out instead of throwing; otherwise the caller owns the object and
// can delete it through the base class.
KQProjectedShadowManager* CreateProjectedShadowManager() { return new (std::nothrow) KQProjectedShadowManagerXbox(); }
