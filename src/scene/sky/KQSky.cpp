/*
 * Sets up the sky from its model and the scene environment, draws it around the camera and fades a
 * lens flare by how much of the sun can be seen. Load and SetRoot both end in Setup, and until
 * that has found the sky-box model the drawing methods return early. In a frame, Draw, or
 * DrawMeasures followed by DrawBehindScene, moves the root to the camera, tests the sun fan
 * against the view and counts its pixels against the clouds. DrawAfterScene must follow, because
 * it relies on that position and frustum result, adds the count against the scene and smooths the
 * ratios into the flare's strength. The fans it draws are static data of the cloud dome, not
 * members of a sky.
 */
#include "scene/sky/KQSky.h"

#include <cmath>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQQuat.h"
#include "core/math/KQRandom.h"
#include "platform/gfx/GfxDevice.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderPrograms.h"
#include "scene/camera/KQCamera.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/model/KQShaderJoin.h"
#include "scene/node/KQNode.h"
#include "scene/objects/KQMemoryStats.h"
#include "scene/sky/KQCloudDome.h"

// Both flags add a visible fan outside the Begin and End of a query, so switching them on leaves
// the pixel counts as they were.
bool gDrawSunCloudOcclusion = false;
bool gDrawSunSceneOcclusion = false;

namespace {

KQConsoleVariable gDrawSunCloudOcclusionVariable("drawSunCloudOcclusion", &gDrawSunCloudOcclusion, "bool", 0);
KQConsoleVariable gDrawSunSceneOcclusionVariable("drawSunSceneOcclusion", &gDrawSunSceneOcclusion, "bool", 0);

constexpr std::uint32_t kSkyMemoryBlock = 6;
// Position, colour and one coordinate pair, 12 + 4 + 8 bytes: this has to match the layout of
// KQSkyVertex, which DrawSprite hands to the device directly.
constexpr std::uint32_t kSpriteFormat = plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1;

// The part of a path after its last backslash.
KQString FilePart(const KQString& path) {
    // Only backslashes separate: "sky\day\sun.dds" gives "sun.dds", while a path with forward
    // slashes comes back whole.
    const char* text = path.CStr();
    const char* slash = std::strrchr(text, '\\');
    return KQString(slash ? slash + 1 : text);
}

KQComPtr<IKQSurface> SkySurface(const KQString& name) {
    // Without a renderer the answer is an empty pointer, so callers can get a stage with no
    // surface.
    if (!KQRenderer::Get()) return KQComPtr<IKQSurface>();
    return KQRenderer::Get()->GetSurface(FilePart(name).CStr(), kSkyMemoryBlock);
}

// The clouds' attribute format: position, colour and both coordinate sets of the dome's
// 32-byte vertices.
const KQVertexAttributeFormat& DomeFormat() {
    // Built once, on the first call, and kept at one address because the draws pass it by pointer.
    // The byte offsets 0, 12, 16 and 24 follow the member order of KQCloudDomeVertex and must
    // change with it.
    static const KQVertexAttributeFormat format = [] {
        KQVertexAttributeFormat f{};
        f.input[0] = plat::GfxVertexAttribute{0, 0, plat::kVdtFloat3};
        f.input[5] = plat::GfxVertexAttribute{0, 12, plat::kVdtColor};
        f.input[9] = plat::GfxVertexAttribute{0, 16, plat::kVdtFloat2};
        f.input[10] = plat::GfxVertexAttribute{0, 24, plat::kVdtFloat2};
        return f;
    }();
    return format;
}

// The depth record of the scene measurement: tested, less-or-equal, not written.
const KQDepthState kMeasureDepth{kDepth_On, kCompare_LessEqual, kDepthWrite_Off, 0, 0};

// Moves a fifth of the way to the new ratio on each call: from 0.5 towards 1.0 gives 0.6, then
// 0.68. The cap is needed because a ratio can pass 1 when its two counts do not match: 1.0 with a
// ratio of 1.5 would give 1.1. No lower limit is needed, since the ratios come from unsigned
// counts.
float Smooth(float previous, float ratio) {
    const float value = 0.8f * previous + 0.2f * ratio;
    return value > 1.0f ? 1.0f : value;
}

}  // namespace

// The environment is kept by pointer and read again at each Setup, so one passed in has to outlive
// the sky.
KQSky::KQSky(const SceneEnvFile* environment) : mEnvironment(environment ? environment : &SceneEnvFile::Get()) {
    const KQTextureStage plain(KQComPtr<IKQSurface>(), 3, 1.0f, 1.0f, 0.0f, 0.0f, 5);
    mSunStage = plain;
    mGlowStage = plain;
    mCloudStage = plain;
    mCloudMaskStage = plain;
    mFlareStage = plain;
}

KQSky::~KQSky() {
    // The lightning goes first because its billboards hang on the root that is deleted next. The
    // sky-box node belongs to the root's tree and needs no delete of its own.
    ReleaseLightning();
    delete mRootNode;
}

bool KQSky::Load(const char* fileName, const KQVector3& sunDirection) {
    const KQString name = FilePart(KQString(fileName ? fileName : ""));
    KQNode* root = sNodeLoader && !name.IsEmpty() ? sNodeLoader(name.CStr()) : nullptr;
    // No loader, an empty name and a failed load all end here. The previous sky is dropped rather
    // than kept, and with both node pointers null the drawing methods do nothing.
    if (!root) {
        ReleaseLightning();
        delete mRootNode;
        mRootNode = nullptr;
        mSkyBoxNode = nullptr;
        KQChannelText(2, "ARTIST_OUT: ", "KQSky: Couldn't load file [", name.CStr(), "]", "\n");
        return false;
    }
    return SetRoot(root, sunDirection);
}

bool KQSky::SetRoot(KQNode* root, const KQVector3& sunDirection) {
    ReleaseLightning();
    // Passing the current root again sets it up afresh without deleting it. The sky keeps
    // ownership of the new root even when Setup answers false.
    if (root != mRootNode) delete mRootNode;
    mRootNode = root;
    mSkyBoxNode = nullptr;
    return Setup(sunDirection);
}

float KQSky::ScrollRate(float period) {
    const float magnitude = std::fabs(period);
    // Written as a negated comparison so that a NaN period also gives 0. Zero is caught here too,
    // before the division. The sign survives: 4 gives 0.25 repeats per second and -4 gives -0.25,
    // scrolling the other way.
    if (!(magnitude >= 0.5f) || magnitude > 1800.0f) return 0.0f;
    return 1.0f / period;
}

std::uint32_t KQSky::ClampMode(bool clampU, bool clampV) {
    if (clampU && clampV) return 3;
    if (clampU) return 2;
    if (clampV) return 1;
    return 0;
}

// Turns in two steps, first about the up axis to the right heading, then tilting towards the
// direction. The sprite's y axis thus stays horizontal, where a single shortest arc could roll the
// picture. For the direction (0.6, 0, 0.8) the heading is (-1, 0, 0), so q1 is the half turn, and
// q2 tilts that heading to (-0.6, 0, -0.8).
KQMatrix33 KQSky::FacingRotation(const KQVector3& direction, bool randomTwist) {
    const KQVector3 up(0.0f, 0.0f, 1.0f);
    KQVector3 horizontal(1.0f, 0.0f, 0.0f);
    // A direction almost straight up has no usable horizontal part to normalise, so the heading
    // stays on the x axis.
    if (!(direction.Dot(up) > 1.0f - 0.0001f)) {
        horizontal = KQVector3(-direction.x, -direction.y, 0.0f);
        horizontal.Normalize();
    }
    KQQuat q1;
    if (horizontal.x < -1.0f + 0.0001f) {
        // Opposite vectors have no single shortest arc: turn half about the up axis.
        q1 = KQQuat(up, 3.14159265f);
    } else {
        q1.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), horizontal);
    }
    KQQuat q2;
    q2.FromTwoVectors(horizontal, -direction);
    KQQuat twist;
    // The random generator is asked only when a twist is wanted, so calls without one do not
    // advance its sequence.
    if (randomTwist && gEffectsRandom.Bool(__FILE__, __LINE__)) twist = KQQuat(KQVector3(1.0f, 0.0f, 0.0f), 3.14159265f);
    // The product applies from right to left: the twist about the sprite's own x axis, then the
    // heading, then the tilt.
    return KQMatrix33(q2 * q1 * twist);
}

void KQSky::SetupSprite(const KQString& name, float halfSize, KQSkyVertex quad[4], KQComPtr<IKQSurface>& surface,
                        KQTextureStage& stage, bool& enabled) {
    // An empty name only switches the sprite off; its quad, surface and stage keep their earlier
    // contents, so users must check the flag first.
    enabled = !name.IsEmpty();
    if (!enabled) return;
    const float s = halfSize;
    // The corners run round the quad from low y and low z, the order DrawSprite's two triangles
    // expect. The v coordinate is 0 at the top (+z) and 1 at the bottom.
    quad[0] = KQSkyVertex{KQVector3(0.0f, -s, -s), 0xFFFFFFFFu, KQVector2(0.0f, 1.0f)};
    quad[1] = KQSkyVertex{KQVector3(0.0f, -s, s), 0xFFFFFFFFu, KQVector2(0.0f, 0.0f)};
    quad[2] = KQSkyVertex{KQVector3(0.0f, s, s), 0xFFFFFFFFu, KQVector2(1.0f, 0.0f)};
    quad[3] = KQSkyVertex{KQVector3(0.0f, s, -s), 0xFFFFFFFFu, KQVector2(1.0f, 1.0f)};
    surface = SkySurface(name);
    // Clamping keeps filtering from pulling in texels of the opposite edge, which would show as a
    // line along the sprite's border.
    stage.Set(surface, kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Trilinear);
}

void KQSky::SetupCloudStage(const KQString& name, bool isMask) {
    const SceneEnvFile& env = *mEnvironment;
    KQComPtr<IKQSurface>& surface = isMask ? mCloudMaskSurface : mCloudSurface;
    KQTextureStage& stage = isMask ? mCloudMaskStage : mCloudStage;
    KQVector2& scroll = isMask ? mCloudMaskScroll : mCloudScroll;
    const std::uint32_t mode = isMask ? ClampMode(env.GetCloudMaskClampU(), env.GetCloudMaskClampV())
                                      : ClampMode(env.GetCloudClampU(), env.GetCloudClampV());
    const float tileU = isMask ? env.GetCloudMaskTileU() : env.GetCloudTileU();
    const float tileV = isMask ? env.GetCloudMaskTileV() : env.GetCloudTileV();
    const float offsetU = isMask ? env.GetCloudMaskOffsetU() : env.GetCloudOffsetU();
    const float offsetV = isMask ? env.GetCloudMaskOffsetV() : env.GetCloudOffsetV();
    // Setup calls this for the cloud texture only when it has a name, so the empty case is reached
    // for the mask alone.
    if (name.IsEmpty()) {
        // Clouds without a mask of their own: the standard mask, never scrolling.
        scroll = KQVector2(0.0f, 0.0f);
        surface = SkySurface(KQString("cloud_mask.dds"));
    } else {
        scroll = isMask ? KQVector2(ScrollRate(env.GetCloudMaskScrollU()), ScrollRate(env.GetCloudMaskScrollV()))
                        : KQVector2(ScrollRate(env.GetCloudScrollU()), ScrollRate(env.GetCloudScrollV()));
        surface = SkySurface(name);
    }
    // A scrolling stage gets an animated-texture effect, which the effects move with the
    // game clock; a still one has none.
    KQAnimatedTextureParams params;
    params.frameCount = 0;
    params.scrollU = scroll.x;
    params.scrollV = scroll.y;
    params.extraRate = 0.0f;
    params.framePeriod = 0.0f;
    params.frameNames = nullptr;
    params.createMode = 3;
    // Scrolling on one axis is enough: a U period of 10 with a V period of 0 gives the rates (0.1,
    // 0) and an animated stage.
    const bool animated = scroll.x != 0.0f || scroll.y != 0.0f;
    // Setup can run more than once, so an effect left from an earlier scrolling texture is removed
    // from a stage that now stands still.
    if (!animated) stage.SetAnimation(nullptr);
    stage.Set(surface, mode, tileU, tileV, offsetU, offsetV, kFilter_Trilinear, animated ? 1 : 0, params);
}

bool KQSky::Setup(const KQVector3& sunDirection) {
    const SceneEnvFile& env = *mEnvironment;
    ReleaseLightning();
    // Cleared before the first check, so a set-up that fails leaves no sky-box node and the
    // drawing methods skip their work.
    mSkyBoxNode = nullptr;
    if (!KQVERIFY(mRootNode)) return false;
    IKQNode* found = mRootNode->FindNodeContaining(KQString("<skybox>"));
    KQNode* node = found ? found->GetNode() : nullptr;
    if (!KQVERIFY_TEXT(node != nullptr, "mSkyBoxNode")) return false;
    // The model-carrying node at or below it, following first children.
    while (node && !node->GetModel()) {
        // Only the first child is followed at each level. A model that hangs under a second child
        // is not found, and a missing child ends the search with null.
        node = node->GetNumberOfChildren() > 0 && node->GetChild(0) ? node->GetChild(0)->GetNode() : nullptr;
    }
    if (!KQVERIFY_TEXT(node != nullptr, "modelNode")) return false;
    mSkyBoxNode = node;

    mSunTransform = KQTransform();
    mSunTransform.SetRotation(FacingRotation(sunDirection, false));
    // The sprite stands one unit from the root's origin, where the camera is, so its half size is
    // the tangent of half its visual angle: 0.1 covers about 11 degrees before any scaling by the
    // root.
    mSunTransform.SetTranslation(sunDirection);
    mSunTransform.SetScale(1.0f);

    const float s = env.GetSunScale();
    SetupSprite(env.GetSkyboxSunFileName(), s, mSunQuad, mSunSurface, mSunStage, mSunEnabled);
    SetupSprite(env.GetSkyboxGlowFileName(), s, mGlowQuad, mGlowSurface, mGlowStage, mGlowEnabled);
    // The source colour is multiplied by itself and added to the picture: 0.5 adds 0.25 and black
    // adds nothing, so the sprites need no alpha channel.
    mSpriteBlend = KQBlendState{kBlend_On, kBlendFactor_SrcColor, kBlendFactor_One};
    mSpriteAlphaTest = KQAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    mSpriteDepth = KQDepthState{kDepth_Off, kCompare_LessEqual, kDepthWrite_Off, 0, 0};
    SetupSprite(env.GetLensFlareFileName(), 4.0f * s, mFlareQuad, mFlareSurface, mFlareStage, mFlareEnabled);

    // A huge count stands in until the whole sun has been measured. A sun that is first seen cut
    // by the screen's edge then gives a ratio near zero, and no flare flashes up.
    mFullSunPixels = 0x7FFFFFFFu;
    mCloudVisibility = 0.0f;
    mSceneVisibility = 0.0f;
    mSunFanVisible = false;
    mSunFanFrustumState = kCull_Outside;
    mLensFlareStrength = 0.0f;

    const float h = env.GetCloudHeight() * 4.0f - 1.0f;
    const float r = env.GetSunTriangleFanRadius() * 0.1f;
    // The dome is lifted by h, so the viewer sits at -h in the dome's own space and the ray starts
    // there. A cloud height of 0.3 gives h = 0.2 and the origin (0, 0, -0.2). Change the lift and
    // this origin together, or the fan leaves the line of sight to the sun.
    KQCloudDome::BuildSunFan(KQVector3(0.0f, 0.0f, -h), sunDirection, r);
    mCloudTransform = KQTransform();
    mCloudTransform.SetTranslation(KQVector3(0.0f, 0.0f, h));
    mCloudColor = KQColor(1.0f, 1.0f, 1.0f, 1.0f);

    mCloudsEnabled = !env.GetCloudTextureFileName().IsEmpty();
    // SetupCloudStage is skipped for a sky without clouds, so rates from an earlier set-up are
    // cleared here.
    mCloudScroll = KQVector2(0.0f, 0.0f);
    if (mCloudsEnabled) SetupCloudStage(env.GetCloudTextureFileName(), false);
    // The mask is set up even without clouds, because DrawClouds binds both stages before it draws
    // the measuring fan.
    SetupCloudStage(env.GetCloudMaskTextureFileName(), true);
    mCloudBlend = KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    mCloudAlphaTest = KQAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    mCloudDepth = KQDepthState{kDepth_Off, kCompare_LessEqual, kDepthWrite_Off, 0, 0};
    SetupLightning();
    return true;
}

std::uint32_t KQSky::GetMemoryUsage() const {
    std::uint32_t total = static_cast<std::uint32_t>(sizeof(KQSky));
    if (mSkyBoxNode) {
        KQMemoryStats stats[6] = {};
        mSkyBoxNode->AddMemoryUsage(stats);
        for (const KQMemoryStats& bucket : stats) {
            // Each bucket is added up as a row of 32-bit words, which holds only while
            // KQMemoryStats consists of 32-bit counters; a wider or floating-point member would
            // spoil the total.
            const auto* words = reinterpret_cast<const std::uint32_t*>(&bucket);
            for (std::size_t i = 0; i < sizeof(KQMemoryStats) / 4; ++i) total += words[i];
        }
    }
    return total;
}

// Applies the dome's lift first and the root's world transform after it. The result is right for a
// frame only once CentreOn has run.
KQTransform KQSky::CloudFrame() const {
    KQTransform frame = mCloudTransform;
    if (mRootNode) frame.Combine(mRootNode->GetWorldTransform());
    return frame;
}

void KQSky::CentreOn(KQCamera* camera) {
    // The sky is always centred on the viewer.
    mRootNode->GetLocalTransform().SetTranslation(camera->GetPosition());
    // The world transforms have to be refreshed at once, since CloudFrame and DrawSprite read the
    // root's world transform in the same pass.
    mRootNode->UpdateAndPropagate();
}

void KQSky::Draw(KQCamera* camera) {
    if (!camera || !mRootNode || !mSkyBoxNode) return;
    KQSavedRenderState fog(plat::kRS_FogEnable, 0);
    // Culling is off because the dome is looked at from below, while its triangles are wound for a
    // view from above.
    KQSavedRenderState cull(plat::kRS_CullMode, plat::kCullNone);
    CentreOn(camera);
    mSkyBoxNode->Draw(camera);
    // The sun goes before the clouds so that they blend over it; with depth writes off, only the
    // drawing order decides what covers what.
    if (mSunEnabled) DrawSprite(camera, mSunQuad, mSunStage, 0, true);
    DrawClouds(camera, kCloudColour | kCloudMeasures);
    DrawLightning(camera);
}

void KQSky::DrawMeasures(KQCamera* camera) {
    if (!camera || !mRootNode || !mSkyBoxNode) return;
    KQSavedRenderState fog(plat::kRS_FogEnable, 0);
    KQSavedRenderState cull(plat::kRS_CullMode, plat::kCullNone);
    // This centring also serves DrawBehindScene and DrawAfterScene, which do not move the root
    // themselves.
    CentreOn(camera);
    DrawClouds(camera, kCloudMeasures);
}

void KQSky::DrawBehindScene(KQCamera* camera) {
    if (!camera || !mRootNode || !mSkyBoxNode) return;
    plat::GfxDevice* device = KQGetRenderDevice();
    const KQViewportRect& view = camera->GetViewport();
    // A depth range from 1 to 1 gives each sky pixel the depth 1.0, so a less-or-equal test passes
    // only where the buffer still holds 1.0.
    plat::GfxViewport viewport{static_cast<std::uint32_t>(view.x), static_cast<std::uint32_t>(view.y),
                               static_cast<std::uint32_t>(view.width), static_cast<std::uint32_t>(view.height), 1.0f,
                               1.0f};
    // Every sky pixel lies on the far plane and is drawn only where the scene left the
    // cleared depth: what the scene covers later would paint over it anyway.
    if (device) KQ_FAIL_ASSERT(device->SetViewport(viewport));
    {
        // Has to stay in force over all the draws below, because DrawSprite and DrawClouds apply
        // their own records, which have depth testing off.
        KQForcedDepthState depth(KQDepthState{kDepth_On, kCompare_LessEqual, kDepthWrite_Off, 0, 0});
        KQSavedRenderState fog(plat::kRS_FogEnable, 0);
        KQSavedRenderState cull(plat::kRS_CullMode, plat::kCullNone);
        mSkyBoxNode->Draw(camera);
        if (mSunEnabled) DrawSprite(camera, mSunQuad, mSunStage, 0, true);
        // The measuring part is left out because DrawMeasures has already issued those queries,
        // before the scene could hide part of the fan.
        DrawClouds(camera, kCloudColour);
        DrawLightning(camera);
    }
    // Brings back the full 0 to 1 depth range; otherwise whatever is drawn next would land on the
    // far plane as well.
    viewport.minZ = 0.0f;
    if (device) KQ_FAIL_ASSERT(device->SetViewport(viewport));
}

void KQSky::DrawSprite(KQCamera* camera, const KQSkyVertex quad[4], const KQTextureStage& stage, std::uint32_t color,
                       bool useQuadColor) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    KQTransform frame = mSunTransform;
    frame.Combine(mRootNode->GetWorldTransform());
    ApplyBlendState(mSpriteBlend);
    ApplyAlphaTestState(mSpriteAlphaTest);
    ApplyDepthState(mSpriteDepth);
    // The object transform is the identity because the corners are moved to world space below;
    // passing the frame here would apply it twice.
    KQSetObjectTransform(KQMatrix(), KQTransform(), KQMakeShaderCamera(*camera));
    KQSetTextureStage(KQShaderRegister::kStage0Coordinates, 0, stage);
    SetSkyVertexProgram();
    SelectUnlitPixelShader(stage.GetSurface().Get());
    // Two triangles of the quad (0, 1, 2) and (0, 2, 3), already in world space.
    KQSkyVertex out[6];
    const int corners[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        out[i] = quad[corners[i]];
        out[i].position = frame.TransformPoint(quad[corners[i]].position);
        // The flare is dimmed through this colour, while the sun keeps the white of its quad.
        if (!useQuadColor) out[i].color = color;
    }
    KQ_FAIL_ASSERT(device->SetVertexShader(kSpriteFormat));
    KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimTriangleList, 2, out, sizeof(KQSkyVertex)));
    device->SetTexture(0, nullptr);
}

void KQSky::BindCloudStages(bool textured) {
    if (!textured) {
        KQTextureStage none;
        KQSetTextureStage(-1, 0, none);
        KQSetTextureStage(-1, 1, none);
        return;
    }
    KQSetTextureStage(KQShaderRegister::kStage0Coordinates, 0, mCloudStage);
    KQSetTextureStage(KQShaderRegister::kDetailCoordinates, 1, mCloudMaskStage);
}

// Takes either fan, both in the dome's space, and leaves transform, shader and blending to the
// caller. Vertex 7 repeats rim vertex 1, so the last triangle (0, 6, 7) closes the ring.
void KQSky::DrawFan(const KQCloudDomeVertex* fan) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    // The fan as six triangles around its centre.
    static const std::uint16_t kFanIndices[KQCloudDome::kFanTriangleCount * 3] = {0, 1, 2, 0, 2, 3, 0, 3, 4,
                                                                                  0, 4, 5, 0, 5, 6, 0, 6, 7};
    KQ_FAIL_ASSERT(KQSelectVertexAttributeFormat(&DomeFormat()));
    const plat::GfxStreamUP stream{fan, sizeof(KQCloudDomeVertex), sizeof(KQCloudDomeVertex) * KQCloudDome::kFanVertexCount};
    KQ_FAIL_ASSERT(device->DrawStreamsUP(plat::kPrimTriangleList, KQCloudDome::kFanTriangleCount,
                                         KQCloudDome::kFanVertexCount, &stream, 1, kFanIndices));
}

void KQSky::DrawClouds(KQCamera* camera, std::uint32_t parts) {
    plat::GfxDevice* device = KQGetRenderDevice();
    const KQTransform frame = CloudFrame();
    // The frustum test comes before the device check, so DrawAfterScene finds a current state even
    // when nothing can be drawn.
    if (parts & kCloudMeasures) {
        KQBoundingSphere sphere = KQCloudDome::GetSunFanSphere();
        sphere = KQBoundingSphere(frame.TransformPoint(sphere.GetCenter()), sphere.GetRadius() * frame.GetScale());
        mSunFanFrustumState = camera->TestSphere(sphere);
        mSunFanVisible = mSunFanFrustumState != kCull_Outside;
    }
    if (!device) return;

    ApplyBlendState(mCloudBlend);
    ApplyAlphaTestState(mCloudAlphaTest);
    ApplyDepthState(mCloudDepth);
    BindCloudStages(true);
    KQSetObjectTransform(frame.GetMatrix(), frame, KQMakeShaderCamera(*camera));
    SetBuiltInVertexProgram(KQVertexProgramId::ShadowCaster);
    SelectTwoTexturePixelShader(mCloudStage.GetSurface().Get(), mCloudMaskStage.GetSurface().Get());

    if (mCloudsEnabled && (parts & kCloudColour)) {
        // The dome's vertices carry the cloud colour (opaque white) already.
        KQ_FAIL_ASSERT(KQSelectVertexAttributeFormat(&DomeFormat()));
        const plat::GfxStreamUP stream{KQCloudDome::GetVertices(), sizeof(KQCloudDomeVertex),
                                       sizeof(KQCloudDomeVertex) * KQCloudDome::kVertexCount};
        KQ_FAIL_ASSERT(device->DrawStreamsUP(plat::kPrimTriangleList, KQCloudDome::kTriangleCount,
                                             KQCloudDome::kVertexCount, &stream, 1, KQCloudDome::GetIndices()));
    }
    if (mSunEnabled && gDrawSunCloudOcclusion && (parts & kCloudColour)) {
        SelectUnlitPixelShader(nullptr);
        DrawFan(KQCloudDome::GetSunFan());
        // The cloud shader is selected again because the coverage count below tests the alpha it
        // produces.
        SelectTwoTexturePixelShader(mCloudStage.GetSurface().Get(), mCloudMaskStage.GetSurface().Get());
    }
    if (mSunEnabled && mSunFanVisible && (parts & kCloudMeasures)) {
        // Nothing reaches the colour buffer: zero times the source plus the destination.
        ApplyBlendState(kBlend_On, kBlendFactor_Zero, kBlendFactor_One);
        // Counts the fan's pixels without an alpha test. This is the divisor for both ratios in
        // DrawAfterScene.
        mCloudQuery.Begin();
        DrawFan(KQCloudDome::GetSunFan());
        mCloudQuery.End();
        if (mCloudsEnabled) {
            // Only where the cloud's alpha is below half does the sun shine through.
            ApplyAlphaTestState(kAlphaTest_On, kCompare_Less, 0x80);
            // Draws the same fan again and counts only the pixels that pass the alpha test: 300 of
            // 400 means that three quarters of the sun is clear of cloud.
            mCoverageQuery.Begin();
            DrawFan(KQCloudDome::GetSunFan());
            mCoverageQuery.End();
        }
        ApplyBlendState(mCloudBlend);
        ApplyAlphaTestState(mCloudAlphaTest);
    }
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
}

void KQSky::MeasureScene(KQCamera* camera) {
    plat::GfxDevice* device = KQGetRenderDevice();
    const KQTransform frame = CloudFrame();
    const KQCloudDomeVertex* fan = KQCloudDome::GetSunFan();
    KQCloudDomeVertex* projected = KQCloudDome::GetProjectedFan();
    // Each fan vertex moves along its line of sight to just inside the far plane, so the
    // depth test against the drawn scene tells whether the sun shows there.
    const float far = camera->GetFarPlane() * 0.999f;
    // Seven vertices are projected, the centre and six rim points; the eighth is copied afterwards
    // so that the ring closes exactly.
    for (std::uint32_t i = 0; i < 7; ++i) {
        const KQVector3 world = frame.TransformPoint(fan[i].position);
        const KQVector3 view = camera->WorldToCamera(world);
        // A vertex at or behind the eye has no line of sight: no measurement this frame.
        if (!(view.z > 1e-6f)) return;
        projected[i] = fan[i];
        // Scaling by far / z keeps the point on its line of sight: with far at 999, (0.5, 0.2, 2)
        // becomes (249.75, 99.9, 999). The result goes back to dome space because the fan is drawn
        // with the cloud frame as its object transform.
        projected[i].position = frame.InverseTransformPoint(camera->CameraToWorld(view * (far / view.z)));
    }
    projected[7] = projected[1];
    if (!device) return;

    ApplyBlendState(mCloudBlend);
    ApplyAlphaTestState(mCloudAlphaTest);
    ApplyDepthState(kMeasureDepth);
    // Only the fan's shape and depth matter in this count, so both texture stages are emptied.
    BindCloudStages(false);
    KQSetObjectTransform(frame.GetMatrix(), frame, KQMakeShaderCamera(*camera));
    SetBuiltInVertexProgram(KQVertexProgramId::ShadowCaster);
    SelectUnlitPixelShader(nullptr);
    if (gDrawSunSceneOcclusion) DrawFan(projected);
    ApplyBlendState(kBlend_On, kBlendFactor_Zero, kBlendFactor_One);
    mSceneQuery.Begin();
    DrawFan(projected);
    mSceneQuery.End();
    ApplyBlendState(mCloudBlend);
}

void KQSky::DrawAfterScene(KQCamera* camera) {
    // Reset before the early returns, so that the getter reports 0 for each pass that draws no
    // flare.
    mLensFlareStrength = 0.0f;
    if (!camera || !mRootNode || !mSkyBoxNode || !mSunEnabled) return;
    KQSavedRenderState fog(plat::kRS_FogEnable, 0);
    KQSavedRenderState cull(plat::kRS_CullMode, plat::kCullNone);
    if (mSunFanVisible) MeasureScene(camera);

    std::uint32_t cloudPixels = 0, coveragePixels = 0, scenePixels = 0;
    const bool cloudReady = mCloudQuery.GetResult(cloudPixels);
    const bool coverageReady = mCoverageQuery.GetResult(coveragePixels);
    const bool sceneReady = mSceneQuery.GetResult(scenePixels);

    bool smooth = true;
    switch (mSunFanFrustumState) {
        case kCull_Outside:
            // With the sun off screen there is nothing to measure, so both values fade by a fifth
            // per pass. Without clouds, a full flare falls below the 0.01 limit after 21 passes.
            mCloudVisibility *= 0.8f;
            mSceneVisibility *= 0.8f;
            smooth = false;
            break;
        case kCull_Inside:
            // The whole fan is in view, so its count is kept as the size of the full sun for later
            // passes in which the edge cuts it.
            if (cloudReady) mFullSunPixels = cloudPixels;
            break;
        case kCull_Crossing:
            // The fan may be cut by the screen's edge: measure against the whole sun.
            cloudPixels = mFullSunPixels;
            break;
        default: smooth = false; break;
    }
    // When a result is not ready the previous value stays, so a late query does not make the flare
    // flicker. A divisor of zero counts as a hidden sun.
    if (smooth && cloudReady && coverageReady) {
        const float ratio = cloudPixels ? static_cast<float>(coveragePixels) / static_cast<float>(cloudPixels) : 0.0f;
        mCloudVisibility = Smooth(mCloudVisibility, ratio);
    }
    if (smooth && cloudReady && sceneReady) {
        const float ratio = cloudPixels ? static_cast<float>(scenePixels) / static_cast<float>(cloudPixels) : 0.0f;
        mSceneVisibility = Smooth(mSceneVisibility, ratio);
    }

    float lensFlareStrength = mSceneVisibility;
    // The two fractions multiply: 0.5 clear of the scene and 0.8 clear of cloud give 0.4. Without
    // clouds no coverage query is issued, so that factor is left out.
    if (mCloudsEnabled) lensFlareStrength *= mCloudVisibility;
    KQASSERT((lensFlareStrength >= 0.0f) && (lensFlareStrength <= 1.0f));
    // Below one per cent the flare is not worth a draw; the negated comparison also turns away
    // NaN.
    if (!mFlareEnabled || !(lensFlareStrength >= 0.01f)) return;
    mLensFlareStrength = lensFlareStrength;
    // The strength goes into the colour channels, not alpha, because the sprite blend works on the
    // source colour alone.
    const std::uint32_t k = KQColor(lensFlareStrength, lensFlareStrength, lensFlareStrength, 1.0f).ToARGB();
    DrawSprite(camera, mFlareQuad, mFlareStage, k, false);
}
