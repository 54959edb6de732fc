/*
 * Renders depth maps for spot lights and hands them to the shaders. RenderShadowMaps takes one
 * off-screen lock and passes a running byte offset from light to light; each light borrows a
 * pooled depth target, draws the room from its own camera and stamps the frame number.
 * FillShaderShadow and DrawMaps then use a map only while that stamp equals the current frame.
 * Camera and matrices are rebuilt by UpdateCamera, which has to run after a light moves and before
 * its map is rendered. Console variables can override size, near distance, depth offset and
 * culling for all lights.
 */
#include "scene/portal/KQLightShadowMapXbox.h"

#include <cmath>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderDevice.h"
#include "render/shader/KQShaderSystem.h"
#include "scene/portal/Room.h"

KQShadowMapSettings gShadowMapSettings;

float KQGetShadowMapFadeEnd() { return gCoreShaderSettings.shadowMapFadeEnd; }

namespace {

// Turns the light's cone angle from degrees to radians in UpdateCamera.
constexpr float kPi = 3.14159265358979f;
// Opaque blue (ARGB) of a light camera's frustum in the debug view.
constexpr std::uint32_t kFrustumColor = 0xff0000ffu;
// Half-transparent white over each shadow map drawn on screen.
constexpr std::uint32_t kMapTint = 0x80ffffffu;
// What the shadow pass draws of a room: actors and static and foliage nodes.
constexpr std::uint32_t kShadowPassParts = kRoomRender_Actors | kRoomRender_StaticGeometry;

// Clip x and y to the spot texture's coordinates (top row first).
const KQMatrix kScaleBias(0.5f, 0.0f, 0.0f, 0.0f,   //
                          0.0f, -0.5f, 0.0f, 0.0f,  //
                          0.0f, 0.0f, 1.0f, 0.0f,   //
                          0.5f, 0.5f, 0.0f, 1.0f);

// Clip space to the texels of a width x height map, depth to the 16-bit range.
KQMatrix TexelBias(std::int32_t width, std::int32_t height) {
    // Traced for a 512 x 512 map after the divide by w: clip x = -1 gives -256 + 256.5 = 0.5 and x
    // = 1 gives 512.5, while y = 1 gives 0.5 because the y scale is negative. Depth 1 becomes
    // 65535.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The offsets stand in the fourth row because points are row vectors here: the bias is
    // multiplied on the right of the view-projection matrix.
    return KQMatrix(0.5f * w, 0.0f, 0.0f, 0.0f,   //
                    0.0f, -0.5f * h, 0.0f, 0.0f,  //
                    0.0f, 0.0f, 65535.0f, 0.0f,   //
                    0.5f * w + 0.5f, 0.5f * h + 0.5f, 0.0f, 1.0f);
}

// Render states take 32-bit words, so a float state is passed as its bit pattern and not converted
// to an integer: 2.0f goes in as 0x40000000, where a cast would give 2. The copy through memcpy
// avoids reading a float through an integer pointer, which the language does not define.
std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void SetViewportFrom(KQRenderer* renderer, const KQCamera& camera) {
    const KQViewportRect& v = camera.GetViewport();
    // Negative values must become 0 before the cast, or they would wrap to huge unsigned numbers.
    // A map one texel wide has a camera viewport of width 1 - 2 = -1, which is set as 0.
    const auto clamp = [](std::int32_t n) { return static_cast<std::uint32_t>(n > 0 ? n : 0); };
    renderer->SetViewport(clamp(v.x), clamp(v.y), clamp(v.width), clamp(v.height));
}

// The shadow pass's cameras accumulate their blended drawables here, and the room's
// render discards them: blended things cast no shadow-map shadow, and the scene camera's
// own accumulation is left alone.
KQAccumulator& ShadowPassAccumulator() {
    // One accumulator serves the cameras of all shadow-mapped lights. It is a local static, so it
    // exists from the first light built until the program ends and outlives the pointer each
    // camera keeps.
    static KQAccumulator accumulator;
    return accumulator;
}

// Without a renderer the answer is -1, the value mLastFrame starts with; IsRenderedThisFrame
// therefore also asks for a frame of at least 0.
std::int32_t CurrentFrame() { return KQRenderer::Get() ? static_cast<std::int32_t>(KQRenderer::Get()->GetFrameCount()) : -1; }

// Each variable is bound to the address of its setting, so a console change is seen by the next
// read with no further call. The settings must stay objects of static life for that reason.
KQConsoleVariable gDrawCamVariable("shadowMapDrawCam", &gShadowMapSettings.shadowMapDrawCam, "bool", 0);
KQConsoleVariable gDrawTexVariable("shadowMapDrawTex", &gShadowMapSettings.shadowMapDrawTex, "bool", 0);
KQConsoleVariable gCullFrontVariable("shadowMapCullFront", &gShadowMapSettings.shadowMapCullFront, "bool", 0);
KQConsoleVariable gSizeVariable("shadowMapSize", &gShadowMapSettings.shadowMapSize, "int", 0);
KQConsoleVariable gNearVariable("shadowMapNear", &gShadowMapSettings.shadowMapNear, "float", 0);
KQConsoleVariable gZOffsetVariable("shadowMapZOffset", &gShadowMapSettings.shadowMapZOffset, "float", 0);
KQConsoleVariable gZSlopeScaleVariable("shadowMapZSlopeScale", &gShadowMapSettings.shadowMapZSlopeScale, "float", 0);
// The two fade variables write into the shader settings, not into gShadowMapSettings, so shaders
// and KQGetShadowMapFadeEnd read the same values.
KQConsoleVariable gFadeStartVariable("shadowMapFadeStart", &gCoreShaderSettings.shadowMapFadeStart, "float", 0);
KQConsoleVariable gFadeEndVariable("shadowMapFadeEnd", &gCoreShaderSettings.shadowMapFadeEnd, "float", 0);

// The last usable "shadowMapSize" and the last refused one, so it is reported once.
std::int32_t gGoodShadowMapSize = -1;
// 0 can mean "nothing refused" because sizes below 1 switch the override off and are not refused.
std::int32_t gRefusedShadowMapSize = 0;

}  // namespace

std::int32_t KQGetShadowMapSizeOverride() {
    // Example of a session: 512 is accepted and returned; 768 is refused with one line and 512 is
    // still returned; further calls with 768 stay silent. Going back to 512 clears the refused
    // size, so a later 768 is reported again. 0 or -1 forgets both and returns -1.
    const std::int32_t size = gShadowMapSettings.shadowMapSize;
    if (size < 1) {
        gGoodShadowMapSize = -1;
        gRefusedShadowMapSize = 0;
    } else if (size >= kShadowMapMinSize && size <= kShadowMapMaxSize && (size & (size - 1)) == 0) {
        // The test above clears the lowest set bit, which leaves nothing only for a power of two:
        // 512 & 511 is 0, but 768 & 767 is 512.
        gGoodShadowMapSize = size;
        gRefusedShadowMapSize = 0;
    } else if (size != gRefusedShadowMapSize) {
        // Stored before reporting, because this function runs for each light rendered and would
        // otherwise repeat the line every time.
        gRefusedShadowMapSize = size;
        if (gGoodShadowMapSize > 0) {
            KQChannelLine(0, "shadowMapSize ", size, " is no power of two from ", kShadowMapMinSize, " to ",
                          kShadowMapMaxSize, ": the shadow maps keep size ", gGoodShadowMapSize);
        } else {
            KQChannelLine(0, "shadowMapSize ", size, " is no power of two from ", kShadowMapMinSize, " to ",
                          kShadowMapMaxSize, ": the shadow maps keep their own sizes");
        }
    }
    return gGoodShadowMapSize;
}

KQLightShadowMapXbox::KQLightShadowMapXbox(const KQLight& light, float nearDistance, std::int32_t width,
                                           std::int32_t height, const KQComPtr<IKQSurface>& spotTexture)
    : KQLight(light),
      mNearDistance(nearDistance),
      mWidth(width),
      mHeight(height),
      mSpotTexture(spotTexture),
      mMapSurface(KQTargetSurface::Create()) {
    // The surface made above has no texture yet; FillShaderShadow points it at the map of the
    // frame. The accumulator is set once here, since UpdateCamera changes only view, projection
    // and viewport.
    mCamera.SetAccumulator(&ShadowPassAccumulator());
    UpdateCamera();
}

void KQLightShadowMapXbox::UpdateCamera() {
    const KQVector3& position = GetPosition();
    const KQVector3& direction = GetDirection();
    const float cone = GetConeAngle();
    // Exact comparison is intended: the cached values are copies of the inputs, so an unchanged
    // light compares equal and skips the rebuild.
    if (position == mCachedPosition && direction == mCachedDirection && cone == mCachedConeAngle &&
        mNearDistance == mCachedNear && mWidth == mCachedWidth && mHeight == mCachedHeight) {
        return;
    }
    mCachedPosition = position;
    mCachedDirection = direction;
    mCachedConeAngle = cone;
    mCachedNear = mNearDistance;
    mCachedWidth = mWidth;
    mCachedHeight = mHeight;

    // An up vector parallel to the view direction gives no usable camera basis. For a unit
    // direction within about 8 degrees of vertical (cosine 0.99 or more, up or down) the x axis
    // takes the place of z.
    const KQVector3 up = std::fabs(direction.Dot(KQVector3(0.0f, 0.0f, 1.0f))) >= 0.99f ? KQVector3(1.0f, 0.0f, 0.0f)
                                                                                      : KQVector3(0.0f, 0.0f, 1.0f);
    mCamera.SetView(position, direction, up);
    // A map without height has no aspect; it is never rendered (no target of that size).
    const float aspect = mHeight != 0 ? static_cast<float>(mWidth) / static_cast<float>(mHeight) : 1.0f;
    // The cone angle is measured from the axis to the edge, so the field of view is twice that: 30
    // degrees give 60, about 1.047 radians. The far plane lies where the light's attenuation ends,
    // so casters beyond its reach are clipped.
    mCamera.SetPerspectiveFov(cone * kPi / 180.0f * 2.0f, aspect, mNearDistance, GetAttenuationEnd());
    // A one-texel border around the picture.
    mCamera.SetViewport(KQViewportRect{1, 1, mWidth - 2, mHeight - 2});
    // The camera's matrices come first, because the light's own UpdateMatrices multiplies its
    // view-projection matrix.
    mCamera.UpdateMatrices();
    UpdateMatrices();
}

void KQLightShadowMapXbox::UpdateMatrices() {
    const KQMatrix& viewProjection = mCamera.GetViewProjectionMatrix();
    // mBiasMatrix is filled by RenderShadowMap from the map size in use, so the texel matrix fits
    // the map from the first render on. The texture matrix depends on the camera alone.
    mTexelMatrix = viewProjection * mBiasMatrix;
    mTextureMatrix = viewProjection * kScaleBias;
}

KQMatrix KQLightShadowMapXbox::GetSampleMatrix() const {
    // The light's camera draws into the map inside a one-texel border.
    const float sx = mWidth > 2 ? static_cast<float>(mWidth - 2) / static_cast<float>(mWidth) : 1.0f;
    // With 512 texels the scale is 510 / 512, so clip -1 maps to 1/512 and clip 1 to 511/512,
    // exactly one texel inside each edge. At 2 texels or fewer there is no inner picture, and the
    // scale stays 1.
    const float sy = mHeight > 2 ? static_cast<float>(mHeight - 2) / static_cast<float>(mHeight) : 1.0f;
    const KQMatrix toMap(0.5f * sx, 0.0f, 0.0f, 0.0f,  //
                         0.0f, 0.5f * sy, 0.0f, 0.0f,  //
                         0.0f, 0.0f, 1.0f, 0.0f,       //
                         0.5f, 0.5f, 0.0f, 1.0f);
    // Computed on each call from the present camera, unlike the stored texel and texture matrices.
    return mCamera.GetViewProjectionMatrix() * toMap;
}

void KQLightShadowMapXbox::FillShaderShadow(KQShaderLight& out) const {
    // On this return nothing in the output is written, so shadowReady keeps the value the caller
    // gave it.
    if (!mShadowMap || !mMapSurface.Get() || !IsRenderedThisFrame()) return;
    // The pool can hand out a different target each frame, so the one long-lived surface is
    // pointed at the present map before it is passed on.
    mMapSurface->Retarget(mShadowMap);
    out.shadowReady = true;
    out.shadowMapProjection = GetSampleMatrix();
    out.lightTextureProjection = mTextureMatrix;
    out.shadowDepthTexture = KQComPtr<IKQSurface>(mMapSurface.Get());
    out.projectedTexture = mSpotTexture.Get() ? mSpotTexture
                                              : (KQRenderer::Get() ? KQRenderer::Get()->GetDefaultSurface() : KQComPtr<IKQSurface>());
    out.squaredDistance = mRenderDistanceSquared;
}

// Gives every reader of the pooled map its validity test: a light skipped this frame still holds
// the old pointer, but its frame number no longer matches.
bool KQLightShadowMapXbox::IsRenderedThisFrame() const { return mLastFrame >= 0 && mLastFrame == CurrentFrame(); }

std::size_t KQLightShadowMapXbox::RenderShadowMap(KQCamera* sceneCamera, Room* room, const KQOffscreenMemoryLock& lock,
                                                  std::size_t offset) {
    KQRenderer* renderer = KQRenderer::Get();
    plat::GfxDevice* device = renderer ? renderer->GetDevice() : nullptr;
    if (!device || !room) return offset;
    // A light listed twice, or chosen again in the same frame, keeps its first map and takes no
    // more of the budget.
    if (IsRenderedThisFrame()) return offset;

    const KQShadowMapSettings& s = gShadowMapSettings;
    const std::int32_t overrideSize = KQGetShadowMapSizeOverride();
    const bool sizeOverride = overrideSize >= 1;
    const bool nearOverride = s.shadowMapNear > 0.0f;
    // The override makes the map square and is written into the light itself, so the getters, the
    // sampling matrix and the debug picture all see the size really drawn.
    if (sizeOverride) mWidth = mHeight = overrideSize;
    if (nearOverride) mNearDistance = s.shadowMapNear;
    // Size and near distance shape the projection. Without an override the camera is used as the
    // last UpdateCamera left it.
    if (sizeOverride || nearOverride) UpdateCamera();

    // A map the device cannot hold (no size, or larger than any texture) is never drawn.
    if (mWidth <= 0 || mHeight <= 0 || mWidth > kShadowMapMaxSize || mHeight > kShadowMapMaxSize) return offset;
    // Widened before multiplying. A 1024 x 1024 map takes 2,097,152 bytes at two bytes a texel.
    const std::size_t bytes =
        static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * kBytesPerTexel;
    // The comparison comes first because the sizes are unsigned: subtracting an offset beyond the
    // lock's end would wrap to a huge remainder and let any map through.
    const std::size_t left = offset < lock.GetSize() ? lock.GetSize() - offset : 0;
    if (left < bytes) {
        KQDebugPrintf("Ran out of offscreen memory for shadow map spot light of size %d x %d. Aborting the render\n",
                      mWidth, mHeight);
        return offset;
    }
    plat::GfxFramePool* pool = renderer->GetFramePool();
    plat::GfxTexture* map = pool ? pool->AcquireDepthTarget(renderer->GetFrameCount(), static_cast<std::uint32_t>(mWidth),
                                                            static_cast<std::uint32_t>(mHeight))
                                 : nullptr;
    if (!map) return offset;

    // The target belongs to the frame pool; it is kept as a plain pointer and not released here.
    mShadowMap = map;
    // Stamped once a target is held and before drawing. The earlier returns leave the old number,
    // so a light that ran out of budget is not sampled this frame.
    mLastFrame = CurrentFrame();
    mRenderDistanceSquared = sceneCamera ? (GetPosition() - sceneCamera->GetPosition()).LengthSquared() : 0.0f;
    mBiasMatrix = TexelBias(mWidth, mHeight);
    // Repeated after the bias is set, since UpdateCamera may have multiplied with the bias of an
    // earlier size.
    UpdateMatrices();
    mCamera.SetViewport(KQViewportRect{1, 1, mWidth - 2, mHeight - 2});

    static KQPerfLabel label("RenderShadowMaps_Draw");
    KQPerfScope scope(label);
    // Remembered so that the caller's target can be bound again after the draw.
    plat::GfxTexture* oldTarget = device->GetRenderTarget();
    KQ_FAIL_ASSERT(device->SetRenderTarget(map));
    // The whole map, border included, starts at the far plane.
    KQ_FAIL_ASSERT(device->SetViewport(plat::GfxViewport{0, 0, static_cast<std::uint32_t>(mWidth),
                                                         static_cast<std::uint32_t>(mHeight), 0.0f, 1.0f}));
    // Must come before the viewport is narrowed to the camera's: the border texels then stay at
    // depth 1, and a lookup at the map's edge finds no caster.
    KQ_FAIL_ASSERT(device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0, 1.0f, 0));
    {
        // Colour is masked because only depth is wanted. The offset pair pushes stored depths away
        // from the light, by a constant and by slope, so that a lit surface does not shadow
        // itself.
        KQSavedRenderState colorWrite(plat::kRS_ColorWriteEnable, 0);
        KQSavedRenderState solidOffset(plat::kRS_SolidOffsetEnable, 1);
        KQSavedRenderState zOffset(plat::kRS_PolygonOffsetZOffset, FloatBits(s.shadowMapZOffset));
        KQSavedRenderState slopeScale(plat::kRS_PolygonOffsetZSlopeScale, FloatBits(s.shadowMapZSlopeScale));
        // Switches which winding is dropped, and so whether front or back faces write the depths.
        KQSavedRenderState cull(plat::kRS_CullMode, s.shadowMapCullFront ? plat::kCullCW : plat::kCullCCW);
        SetViewportFrom(renderer, mCamera);
        KQCoreShader::BeginShadowCasterRender();
        // The light's camera is passed as the viewer, so the room is drawn from the light; the
        // part mask selects the casters. The begin and end calls must enclose this draw as a pair.
        room->Draw(&mCamera, kShadowPassParts);
        KQCoreShader::EndShadowCasterRender();
    }
    // Bound back after the block, when the saved render states have gone out of scope.
    KQ_FAIL_ASSERT(device->SetRenderTarget(oldTarget));
    return offset + bytes;
}

void KQLightShadowMapXbox::RenderShadowMaps(KQLightShadowMapXbox* const* lights, std::uint32_t count,
                                            KQCamera* sceneCamera, Room* room) {
    static KQPerfLabel label("RenderShadowMaps");
    KQPerfScope scope(label);
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !sceneCamera || count == 0) return;
    // Held until the function returns, so the maps are drawn under one lock and share its size as
    // their budget.
    KQOffscreenMemoryLock lock;
    if (lock.GetSize() == 0) {
        KQDebugPrint("Failed to acquire offscreen memory lock for shadow map spot lights.\n");
        return;
    }
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Order is priority. With 3 MiB, a first 1024 map takes 2 MiB, a second finds 1 MiB left
        // and is refused, and a 512 map after it still fits because a refusal leaves the offset
        // unchanged.
        if (lights[i]) offset = lights[i]->RenderShadowMap(sceneCamera, room, lock, offset);
    }
    // Needed even when no map was drawn to completion, because each render sets the viewport to
    // its own map.
    SetViewportFrom(renderer, *sceneCamera);

    if (gShadowMapSettings.shadowMapDrawCam) {
        const KQDebugCamera debugCamera = sceneCamera->GetDebugCamera();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!lights[i]) continue;
            KQVector3 corners[8];
            // Lights whose map was not rendered are outlined too; the corners come from the
            // camera, not from the map.
            lights[i]->GetCamera().GetFrustumCorners(corners);
            renderer->DebugDrawBoxCorners(debugCamera, corners, kFrustumColor, KQTransform());
        }
    }
    if (gShadowMapSettings.shadowMapDrawTex) DrawMaps(lights, count, *sceneCamera);
}

void KQLightShadowMapXbox::DrawMaps(KQLightShadowMapXbox* const* lights, std::uint32_t count,
                                    const KQCamera& sceneCamera) {
    KQRenderer* renderer = KQRenderer::Get();
    plat::GfxDevice* device = renderer ? renderer->GetDevice() : nullptr;
    if (!device) return;
    const KQDebugCamera debugCamera = sceneCamera.GetDebugCamera();
    // The screen quads are drawn by the fixed stages, not by the programs of the last draw.
    KQSetVertexShaderProgram(nullptr, nullptr, 0);
    KQSetPixelShaderDefinition(nullptr);
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQLightShadowMapXbox* light = lights[i];
        // A skipped light leaves its place empty, as x depends on the index. The width test also
        // protects the division below.
        if (!light || !light->IsRenderedThisFrame() || !light->mShadowMap || light->mWidth <= 0) continue;
        // The map's texels seen as a colour picture (depth as grey) for the one draw.
        plat::GfxTexture* view = device->CreateDepthColorView(light->mShadowMap);
        if (!view) continue;
        KQComPtr<KQTargetSurface> surface = KQTargetSurface::Create(view);
        if (surface.Get()) {
            // A 512 x 256 map is drawn 128 x 64; at index 2 it starts at x = 256.
            const float height = 128.0f * static_cast<float>(light->mHeight) / static_cast<float>(light->mWidth);
            renderer->DrawScreenQuad(debugCamera, surface.Get(), static_cast<float>(i) * 128.0f, 0.0f, 128.0f, height,
                                     kMapTint);
            surface->Retarget(nullptr);
        }
        // The view is detached from the surface and from texture stage 0 before it is destroyed,
        // so neither refers to a dead texture.
        device->SetTexture(0, nullptr);
        device->DestroyTexture(view);
    }
}
