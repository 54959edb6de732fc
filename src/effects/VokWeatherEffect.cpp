/*
 * Draws snow and rain as textured quads that are worked out anew at each draw from a kept list of
 * random numbers and the game time. Either kind's Draw stops when there is no camera or the camera
 * is under a roof, otherwise it copies the tuning values below and passes them to DrawParticles.
 * That sets the render state, then fills and sends batches; SetUpDraw has to run before the first
 * OpenBatch, because it fetches the device and buffer the batches use. Rain then adds splash
 * effects from a random stream of its own. The tuning values belong to the file, not to an effect,
 * so SetIntensity on one effect changes every effect of that kind.
 */
#include "effects/VokWeatherEffect.h"

#include <cmath>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandomStreams.h"
#include "effects/registry/EffectManager.h"
#include "frame/clock/KQClockMgr.h"
#include "render/KQColor.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/KQTextureStage.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderManager.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "world/scene/SimScene.h"

namespace {

// Until SetIntensity is called with a level from 0 to 2, the starting values here apply. Width is
// half a quad's width, so 0.04 gives flakes 0.08 wide.
float gSnowWidth = 0.04f;
float gSnowLength = 0.08f;
float gSnowRange = 4.0f;
float gSnowSpeed = 0.1f;
std::int32_t gSnowDrops = 2000;
float gRainWidth = 0.03f;
float gRainLength = 2.0f;
float gRainRange = 6.0f;
float gRainSpeed = 0.35f;
std::int32_t gRainDrops = 200;
std::int32_t gRainSplashes = 3;
// Each variable holds the address of its tuning value, and the draws read those values afresh, so
// a change shows at the next draw. The values above are constant-initialised and therefore set
// before these objects are constructed.
KQConsoleVariable gSnowWidthVariable("snowwidth", &gSnowWidth, "float", 0);
KQConsoleVariable gSnowLengthVariable("snowlength", &gSnowLength, "float", 0);
KQConsoleVariable gSnowRangeVariable("snowrange", &gSnowRange, "float", 0);
KQConsoleVariable gSnowSpeedVariable("snowspeed", &gSnowSpeed, "float", 0);
KQConsoleVariable gSnowDropsVariable("snowdrops", &gSnowDrops, "int", 0);
KQConsoleVariable gRainWidthVariable("rainwidth", &gRainWidth, "float", 0);
KQConsoleVariable gRainLengthVariable("rainlength", &gRainLength, "float", 0);
KQConsoleVariable gRainRangeVariable("rainrange", &gRainRange, "float", 0);
KQConsoleVariable gRainSpeedVariable("rainspeed", &gRainSpeed, "float", 0);
KQConsoleVariable gRainDropsVariable("raindrops", &gRainDrops, "int", 0);
KQConsoleVariable gRainSplashesVariable("rainsplashes", &gRainSplashes, "int", 0);

constexpr std::uint32_t kTextureKind = 6;
constexpr std::int32_t kRainSplashPreset = 22;
// The drift over one whole fall: at phase 0.5 a drop has moved 2.5 along x and y. With the jitter
// of 0.3 each component of a raindrop's wind lies between 3.5 and 6.5.
const KQVector3 kWind(5.0f, 5.0f, 0.0f);
constexpr float kRainWindJitter = 0.3f;

// The three floats fill bytes 0 to 11 and the two shorts bytes 12 to 15, which makes the 16 bytes
// of kVertexBytes. This layout, the Vertex in WriteQuad and that constant have to change together.
plat::GfxVertexAttributeFormat MakeFormat() {
    plat::GfxVertexAttributeFormat format;
    format.input[0] = plat::GfxVertexAttribute{0, 0, plat::kVdtFloat3};
    format.input[1] = plat::GfxVertexAttribute{0, 12, plat::kVdtShort2};
    return format;
}

// The sun's light and the ambient light of the scene's room 0, for the particles' colour.
bool RoomLights(const KQLight*& sun, const KQLight*& ambient) {
    Scene* scene = Scene::Get();
    KQASSERT_TEXT(scene != nullptr, "scene");
    Room* room = scene && scene->GetRoomCount() > 0 ? scene->GetRoom(0) : nullptr;
    // A missing scene has already been reported by the assertion before, so this one speaks only
    // of a scene without a room.
    KQASSERT_TEXT(room != nullptr || !scene, "room");
    // Both pointers are written on every path. Even when the result is true either may be null,
    // and the caller has to test each one.
    sun = room ? room->GetSunLight() : nullptr;
    ambient = room ? room->GetAmbientLight() : nullptr;
    return room != nullptr;
}

// The direction in the ground plane at length 1: (3, 4, 7) gives (0.6, 0.8, 0). A vector that is
// vertical or nearly so gives zero, so a dot product with it is 0 and no division by a tiny length
// takes place.
KQVector3 FlatUnit(const KQVector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-6f ? KQVector3(v.x / length, v.y / length, 0.0f) : KQVector3(0.0f, 0.0f, 0.0f);
}

// A quad's four vertices at the corners moved by the cell's offset, each with its texture word.
inline void WriteQuad(std::uint32_t* out, const KQVector3 corners[4], const KQVector3& cell) {
    struct Vertex {
        float x, y, z;
        std::uint32_t word;
    };
    // The copy below moves a whole Vertex while the output pointer advances by kDwordsPerVertex,
    // so the two sizes must agree or the vertices would overlap or leave gaps.
    static_assert(sizeof(Vertex) == VokWeatherEffect::kVertexBytes);
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Made whole and stored at once: the buffer sees one write a vertex.
        const Vertex v{corners[k].x + cell.x, corners[k].y + cell.y, corners[k].z + cell.z,
                       VokWeatherEffect::kCornerWords[k]};
        std::memcpy(out, &v, sizeof v);
        out += VokWeatherEffect::kDwordsPerVertex;
    }
}

// From the smaller to the larger of a and b at the unit draw u, as the generator's range
// draw places it.
inline float Span(float a, float b, float u) {
    // The order of the bounds does not matter: Span(-4, 4, 0.25) and Span(4, -4, 0.25) both give
    // -2. A negative range from the console therefore still works.
    if (a > b) {
        const float t = a;
        a = b;
        b = t;
    }
    return a + u * (b - a);
}

}  // namespace

const plat::GfxVertexAttributeFormat& VokWeatherEffect::GetVertexFormat() {
    static const plat::GfxVertexAttributeFormat format = MakeFormat();
    return format;
}

// Without a renderer the texture stays empty, and SetUpDraw then puts the renderer's default
// surface in its place.
VokWeatherEffect::VokWeatherEffect(const char* textureFile) {
    if (KQRenderer* renderer = KQRenderer::Get()) mTexture = renderer->GetSurface(textureFile, kTextureKind);
}

void VokWeatherEffect::OpenBatch() {
    KQASSERT_TEXT(!mOpen, "mPush == 0");
    if (mOpen) CloseBatch();
    mQuadsInBatch = 0;
    mOpen = true;
    // Room for a full batch is locked at once, 1920 dwords or 7680 bytes. Without a buffer mPush
    // is null: the quads are still counted, but nothing is written or drawn.
    mPush = mBuffer ? reinterpret_cast<std::uint32_t*>(mBuffer->Lock(kDwordsPerPush * 4, &mPushOffset)) : nullptr;
}

// Does nothing when no batch is open. With 45 quads written, the clearing starts at dword 720 and
// covers the other 75 quads; their four corners coincide, so they cover no pixels. Without it the
// draw, which takes all 120, would show whatever the locked memory held.
void VokWeatherEffect::CloseBatch() {
    if (!mOpen) return;
    mOpen = false;
    if (mPush) {
        // A batch is always sent whole: the rest are empty quads.
        std::memset(mPush + mQuadsInBatch * 4 * kDwordsPerVertex, 0,
                    static_cast<std::size_t>(kQuadsPerBatch - mQuadsInBatch) * 4 * kVertexBytes);
        // The lock is given back before the draw that reads the same memory at mPushOffset.
        mBuffer->Unlock();
        KQ_FAIL_ASSERT(mDevice->DrawDynamicVertices(plat::kPrimQuadList, kQuadsPerBatch, mBuffer, mPushOffset,
                                                    kVertexBytes));
    }
    ++mBatches;
    mPush = nullptr;
}

void VokWeatherEffect::SetUpDraw(KQCamera& camera) {
    KQShaderManager* shaders = KQShaderManager::Get();
    mDevice = KQGetRenderDevice();
    KQRenderer* renderer = KQRenderer::Get();
    // Cleared first, so that the early return leaves no buffer and the batches that follow write
    // nothing.
    mBuffer = nullptr;
    if (!mDevice || !shaders) return;
    KQ_FAIL_ASSERT(shaders->SetVertexShader("vsRain", &GetVertexFormat()));
    KQ_FAIL_ASSERT(shaders->SetPixelShader("psRain"));
    KQSetVertexMatrix(0, camera.GetViewProjectionMatrix());
    // Particles are hidden by nearer scene geometry but write no depth. They are blended in no
    // sorted order, and with depth writes a near one would cut out those behind it that are drawn
    // later.
    ApplyDepthState(kDepth_On, kCompare_Less, kDepthWrite_Off);
    ApplyBlendState(kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
    ApplyAlphaTestState(kAlphaTest_On, kCompare_GreaterEqual, 16);
    // The particles are lit by the sun as far as the view faces it, else by the ambient.
    const KQLight* sun = nullptr;
    const KQLight* ambient = nullptr;
    KQColor colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (RoomLights(sun, ambient)) {
        // A light the room lacks counts as black. Without a room the colour stays white.
        const KQColor sunColour = sun ? sun->GetColor() : KQColor(0.0f, 0.0f, 0.0f, 1.0f);
        const KQColor ambientColour = ambient ? ambient->GetColor() : KQColor(0.0f, 0.0f, 0.0f, 1.0f);
        float facing = sun ? FlatUnit(sun->GetDirection()).Dot(FlatUnit(camera.GetForward())) : 0.0f;
        // Looking away from the sun's direction gives a negative product, which would subtract
        // sunlight. With facing at 0.25 the colour is a quarter sun and three quarters ambient.
        if (facing < 0.0f) facing = 0.0f;
        colour = KQColor(sunColour.r * facing + ambientColour.r * (1.0f - facing),
                         sunColour.g * facing + ambientColour.g * (1.0f - facing),
                         sunColour.b * facing + ambientColour.b * (1.0f - facing), 1.0f);
    }
    KQSetPixelConstant(0, colour.r, colour.g, colour.b, 1.0f);
    const KQComPtr<IKQSurface> texture = mTexture.Get() || !renderer ? mTexture : renderer->GetDefaultSurface();
    ApplyTextureStage(0, KQTextureStage(texture, kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Trilinear));
    if (renderer) mBuffer = renderer->GetDynamicVertexBuffer();
}

// The test reaches kFallTop, 10 units, above the point, the height at which the particles start.
// Without a collision scene the answer is false and the weather falls.
bool VokWeatherEffect::IsUnderRoof(const KQVector3& point) {
    const SimScene* scene = SimScene::Get();
    return scene && scene->IsUnderRoof(point, kFallTop);
}

const float* VokWeatherEffect::Draws(std::uint32_t count) {
    if (mDraws.Size() < count) {
        // The generator's sequence from seed 0 never changes: it is drawn once, as far as the
        // tuning reaches, and read again by every draw after.
        const std::uint32_t have = mDraws.Size();
        // Seeded only while the list is empty. Growing it carries on the same sequence, so drops
        // already shown keep their places: from 600 flakes to 2000 the first 1800 numbers stay and
        // 4200 are added. The returned pointer holds only until the list next grows.
        if (have == 0) mRandom.Seed(0);
        if (!mDraws.Resize(count)) return nullptr;
        for (std::uint32_t i = have; i < count; ++i) mDraws[i] = mRandom.UnitFloat();
    }
    return mDraws.Ptr();
}

void VokWeatherEffect::DrawParticles(KQCamera& camera, const Tuning& tuning, float now) {
    // Only the fraction of the elapsed cycles matters: at time 25 and speed 0.1 there are 2.5
    // cycles, so frac is 0.5. At that speed one fall takes 10 seconds.
    const float a = now * tuning.speed;
    const float frac = a - std::floor(a);
    const float range = tuning.range;
    const KQVector3& eye = camera.GetPosition();
    // The origin snaps down to a multiple of the range, so the pattern stays put in the world
    // while the camera moves within a cell: x = -1 with range 4 gives -4. Crossing into the next
    // cell shifts the block by one period of the pattern. A range of 0 or less skips the division.
    const KQVector3 origin(range > 0.0f ? std::floor(eye.x / range) * range : eye.x,
                           range > 0.0f ? std::floor(eye.y / range) * range : eye.y, 0.0f);
    KQVector3 cells[9];
    for (std::int32_t i = 0; i < 9; ++i) {
        // The index runs over a three by three grid centred on the origin's cell: i = 5 gives the
        // offset (1, 0) in cells.
        cells[i] = origin + KQVector3(static_cast<float>(i % 3 - 1) * range, static_cast<float>(i / 3 - 1) * range, 0.0f);
    }
    // Each drop takes three draws (phase, y, x), a raindrop two more (its wind's jitter).
    const std::uint32_t perDrop = tuning.rain ? 5u : 3u;
    const std::uint32_t drops = tuning.count > 0 ? static_cast<std::uint32_t>(tuning.count) : 0u;
    const float* draw = drops > 0 ? Draws(drops * perDrop) : nullptr;
    KQASSERT_TEXT(draw != nullptr || drops == 0, "the weather's draws");
    const std::uint32_t drawn = draw ? drops : 0u;

    KQSavedRenderState cull(plat::kRS_CullMode, plat::kCullNone);
    KQSavedRenderState fog(plat::kRS_FogEnable, 0);
    SetUpDraw(camera);
    const KQVector3 side = camera.GetRight() * tuning.width;
    // Negative, since the fall runs downwards. The top of a quad is earlier in the fall than its
    // bottom, so the wind has carried it less far: at length 2 the factor is -0.08 and the top
    // lags 0.4 along x and y in a wind of 5. That slants the quad along its path.
    const float leanFactor = tuning.length / (kFallBottom - kFallTop);
    OpenBatch();
    for (std::uint32_t i = 0; i < drawn; ++i, draw += perDrop) {
        // Each drop has its own start in the cycle. A draw of 0.75 with frac 0.5 gives 1.25, which
        // wraps to 0.25 and a height of 10 - 25 * 0.25 = 3.75 above the eye.
        float phase = draw[0] + frac;
        if (phase > 1.0f) phase -= 1.0f;
        const float height = kFallTop + (kFallBottom - kFallTop) * phase;
        const float y = Span(-range, range, draw[1]);
        const float x = Span(-range, range, draw[2]);
        KQVector3 bottom(x, y, eye.z + height);
        KQVector3 top = bottom + KQVector3(0.0f, 0.0f, tuning.length);
        KQVector3 wind = kWind;
        if (tuning.rain) {
            // The jitter comes from the kept numbers, so a raindrop has the same wind at every
            // draw and does not shake.
            const float jy = Span(-kRainWindJitter * std::fabs(wind.y), kRainWindJitter * std::fabs(wind.y), draw[3]);
            const float jx = Span(-kRainWindJitter * std::fabs(wind.x), kRainWindJitter * std::fabs(wind.x), draw[4]);
            wind += KQVector3(jx, jy, 0.0f);
        }
        bottom += wind * phase;
        top += wind * (leanFactor + phase);
        // Bottom left, bottom right, top right, top left: the order has to match kCornerWords, or
        // the texture would be twisted over the quad.
        const KQVector3 corners[4] = {bottom - side, bottom + side, top + side, top - side};
        for (const KQVector3& c : cells) {
            // Tested before a quad is added, so a batch that has just become full stays open until
            // another quad needs room. 200 raindrops make 1800 quads and exactly 15 batches, the
            // last one sent by the CloseBatch after the loop.
            if (mQuadsInBatch == kQuadsPerBatch) {
                CloseBatch();
                OpenBatch();
            }
            if (mPush) WriteQuad(mPush + mQuadsInBatch * 4 * kDwordsPerVertex, corners, c);
            ++mQuadsInBatch;
        }
        mQuads += 9;
    }
    CloseBatch();
    mAnimationTime = a;
    // Both pointers serve one draw only; SetUpDraw fetches them again for the next.
    mDevice = nullptr;
    mBuffer = nullptr;
}

// ---- snow

VokSnowEffect::VokSnowEffect() : VokWeatherEffect("snow.dds") {}

VokWeatherEffect::Tuning VokSnowEffect::CurrentTuning() {
    return Tuning{gSnowWidth, gSnowLength, gSnowRange, gSnowSpeed, gSnowDrops, false};
}

void VokSnowEffect::SetIntensity(std::int32_t level) {
    mIntensity = level;
    // Only the number of flakes depends on the level. Each is drawn in nine cells, so level 2
    // makes 13500 quads in 113 batches.
    switch (level) {
        case 0: gSnowDrops = 200; break;
        case 1: gSnowDrops = 600; break;
        case 2: gSnowDrops = 1500; break;
        default: KQASSERT_TEXT(false, "false"); break;
    }
}

void VokSnowEffect::Draw(const KQVector3&, KQCamera* camera, std::int32_t) {
    if (camera && !IsUnderRoof(camera->GetPosition())) DrawParticles(*camera, CurrentTuning(), KQClockMgr::GameTime());
}

// ---- rain

VokRainEffect::VokRainEffect() : VokWeatherEffect("rain.dds") {
    mSplashRandom.Seed(KQRandomStreams::OwnerSeed(KQRandomStreams::GetRunSeed(), "effects", "rain splashes"));
}

VokWeatherEffect::Tuning VokRainEffect::CurrentTuning() {
    return Tuning{gRainWidth, gRainLength, gRainRange, gRainSpeed, gRainDrops, true};
}

void VokRainEffect::SetIntensity(std::int32_t level) {
    mIntensity = level;
    static constexpr float kSpeeds[3] = {0.5f, 0.6f, 0.8f};
    static constexpr float kLengths[3] = {1.0f, 2.0f, 3.0f};
    static constexpr std::int32_t kDrops[3] = {100, 300, 600};
    // Checked before the tables are indexed. Another level leaves speed, length and drops as they
    // were.
    if (level < 0 || level > 2) {
        KQASSERT_TEXT(false, "false");
        return;
    }
    gRainSpeed = kSpeeds[level];
    gRainLength = kLengths[level];
    gRainDrops = kDrops[level];
}

void VokRainEffect::Draw(const KQVector3&, KQCamera* camera, std::int32_t) {
    if (!camera || IsUnderRoof(camera->GetPosition())) return;
    DrawParticles(*camera, CurrentTuning(), KQClockMgr::GameTime());
    AddSplashes(*camera);
}

void VokRainEffect::AddSplashes(KQCamera& camera) {
    const std::int32_t drops = gRainDrops > 0 ? gRainDrops : 0;
    const std::int32_t per100 = gRainSplashes > 0 ? gRainSplashes : 0;
    // The splashes tried at each draw, as a percentage of the drops: 200 drops at 3 give 6, and 33
    // drops give none, since the division rounds down. The product is taken in 64 bits because
    // both values can be set large from the console.
    const std::int64_t n = static_cast<std::int64_t>(drops) * per100 / 100;
    if (n <= 0) return;
    const SimScene* scene = SimScene::Get();
    IVokEffectsMgr* effects = IVokEffectsMgr::Get();
    const float range = gRainRange;
    // The points are spread over a square around a spot one range in front of the camera, and the
    // search for ground starts 10 above that spot.
    const KQVector3 ahead = camera.GetPosition() + camera.GetForward() * range;
    for (std::int64_t i = 0; i < n; ++i) {
        const float y = mSplashRandom.FloatRange(-range, range);
        const float x = mSplashRandom.FloatRange(-range, range);
        const KQVector3 point = KQVector3(x, y, 10.0f) + ahead;
        float ground = 0.0f;
        // Skipped only after both numbers are drawn, so the splash stream advances by two for each
        // try, whether or not ground is found.
        if (!scene || !effects || !scene->FindHeight(point, &ground, true)) continue;
        effects->CreateComboEffect(kRainSplashPreset, KQVector3(point.x, point.y, ground), KQVector3(0.0f, 0.0f, 1.0f),
                                   nullptr, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        ++mSplashes;
    }
}
