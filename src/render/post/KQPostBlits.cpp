/*
 * Draws the screen passes as single quads built on the CPU and sent straight from the stack. The
 * blit functions work out coordinates per corner and stage, bind the textures, and end in one
 * shared draw that places the corners and flips render-target sources. Target, viewport and
 * programs must be set before a blit, since a blit sets only textures, stage states and the vertex
 * format. The remap pass chains two such draws, the first building a lookup table that the second
 * reads. Nothing here puts device state back.
 */
#include "render/post/KQPostBlits.h"

#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/shader/KQShaderDevice.h"
#include "render/shader/KQShaderManager.h"

namespace {

// Position (x, y, z), diffuse, four coordinate sets.
constexpr std::uint32_t kPostProcessFvf = 0x442;

struct QuadVertex {
    float x, y, z;
    std::uint32_t diffuse;
    float uv[4][2];
};
// Three position floats, one packed colour and eight coordinate floats: 12 + 4 + 32 = 48 bytes.
// The same size is the stream's stride, so padding or a new field would shift what the device
// reads.
static_assert(sizeof(QuadVertex) == 48, "the quad vertex matches its attribute format");

const KQVertexAttributeFormat& PostProcessFormat() {
    // Built on the first call and kept for the life of the program, so the address handed out by
    // KQSelectPostProcessFormat stays valid.
    static const KQVertexAttributeFormat format = [] {
        KQVertexAttributeFormat built;
        KQBuildAttributeFormatFromFVF(&built, kPostProcessFvf);
        return built;
    }();
    return format;
}

// Corners top left, top right, bottom right, bottom left in the console's clip form.
constexpr float kCornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
// Y points up here while coordinates run top-down, hence the factor -0.5 where the corners are
// used: y = 1 gives v = 0 and y = -1 gives v = 1.
constexpr float kCornerY[4] = {1.0f, 1.0f, -1.0f, -1.0f};

// Draws the quad over rect; uv[c][s] is stage s's coordinate at corner c, top-down.
void DrawQuad(const KQBlitSource* textures, std::uint32_t count, const KQVector2 uv[4][4],
              const KQPostViewport& rect) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    QuadVertex vertices[4] = {};
    for (std::uint32_t c = 0; c < 4; ++c) {
        const float u = kCornerX[c] * 0.5f + 0.5f, v = kCornerY[c] * -0.5f + 0.5f;
        // The vertex program puts pixel centres at whole numbers: the quad's edges lie
        // half a pixel outside the first and last centres.
        vertices[c].x = static_cast<float>(rect.x) + u * static_cast<float>(rect.width) - 0.5f;
        // A rectangle at 0 with height 480 spans -0.5 to 479.5.
        vertices[c].y = static_cast<float>(rect.y) + v * static_cast<float>(rect.height) - 0.5f;
        vertices[c].z = 0.0f;
        vertices[c].diffuse = 0xFFFFFFFFu;
        // Stages from count upwards keep the zeros of the initialiser.
        for (std::uint32_t s = 0; s < count; ++s) {
            vertices[c].uv[s][0] = uv[c][s].x;
            // The flip happens only here, so callers always give top-down coordinates: v = 0.25 on
            // a render target is read at 0.75.
            vertices[c].uv[s][1] = textures[s].renderTarget ? 1.0f - uv[c][s].y : uv[c][s].y;
        }
    }
    KQSelectPostProcessFormat();
    const plat::GfxStreamUP stream{vertices, sizeof(QuadVertex), sizeof vertices};
    KQ_FAIL_ASSERT(device->DrawStreamsUP(plat::kPrimQuadList, 1, 4, &stream, 1, nullptr));
}

void BindStages(const KQBlitSource* textures, std::uint32_t count) {
    plat::GfxDevice* device = KQGetRenderDevice();
    // The empty source sets the sampling states and unbinds the stages; the real textures follow.
    // In the other order this call would replace them with null.
    KQSetPointClampStages(KQBlitSource(), count);
    for (std::uint32_t s = 0; s < count; ++s) KQ_FAIL_ASSERT(device->SetTexture(s, textures[s].texture));
}

void SetPrograms(const char* pixelProgram) {
    KQShaderManager* manager = KQShaderManager::Get();
    if (!manager) return;
    KQ_FAIL_ASSERT(manager->SetVertexShader("vsPassThruAll", nullptr));
    KQ_FAIL_ASSERT(manager->SetPixelShader(pixelProgram));
}

void SetPixelConstant(std::uint32_t reg, float x, float y, float z, float w) {
    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        // One register takes four floats; the final 1 counts registers, not floats.
        const float values[4] = {x, y, z, w};
        KQ_FAIL_ASSERT(device->SetPixelShaderConstant(reg, values, 1));
    }
}

}  // namespace

void KQSelectPostProcessFormat() { KQ_FAIL_ASSERT(KQSelectVertexAttributeFormat(&PostProcessFormat())); }

void KQSetPostTarget(plat::GfxTexture* target, const KQPostViewport& rect) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    // The rectangle is in pixels of the new target, so the target is set before the viewport.
    KQ_FAIL_ASSERT(device->SetRenderTarget(target));
    plat::GfxViewport viewport;
    viewport.x = rect.x;
    viewport.y = rect.y;
    viewport.width = rect.width;
    viewport.height = rect.height;
    KQ_FAIL_ASSERT(device->SetViewport(viewport));
}

void KQSetPointClampStages(const KQBlitSource& texture, std::uint32_t count) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    for (std::uint32_t i = 0; i < count && i < plat::kGfxStageCount; ++i) {
        // Offsets push coordinates below 0 or above 1 at the edges of the quad; clamping repeats
        // the edge texel there instead of bringing in the opposite side.
        device->SetTextureStageState(i, plat::kTSS_AddressU, plat::kTexAddressClamp);
        device->SetTextureStageState(i, plat::kTSS_AddressV, plat::kTexAddressClamp);
        device->SetTextureStageState(i, plat::kTSS_AddressW, plat::kTexAddressClamp);
        device->SetTextureStageState(i, plat::kTSS_MinFilter, plat::kTexFilterPoint);
        device->SetTextureStageState(i, plat::kTSS_MagFilter, plat::kTexFilterPoint);
        device->SetTextureStageState(i, plat::kTSS_MipFilter, plat::kTexFilterNone);
        KQ_FAIL_ASSERT(device->SetTexture(i, texture.texture));
    }
}

void KQBlitTextures(const KQBlitSource* textures, std::uint32_t count, const KQVector2* offsets,
                    const KQPostViewport& rect) {
    // The coordinate array below has four stages, so the count is checked before anything is
    // indexed or bound.
    if (count == 0 || count > plat::kGfxStageCount || !textures) return;
    BindStages(textures, count);
    KQVector2 uv[4][4];
    for (std::uint32_t s = 0; s < count; ++s) {
        KQVector2 offset(0.0f, 0.0f);
        // Texel offsets become normalised ones through the texture's own size: 2 texels on a width
        // of 256 give 0.0078125. A stage without a texture has no size to divide by and stays
        // unshifted.
        if (offsets && textures[s].texture) {
            offset.x = offsets[s].x / static_cast<float>(textures[s].texture->GetWidth());
            offset.y = offsets[s].y / static_cast<float>(textures[s].texture->GetHeight());
        }
        for (std::uint32_t c = 0; c < 4; ++c) {
            uv[c][s] = KQVector2(kCornerX[c] * 0.5f + 0.5f + offset.x, kCornerY[c] * -0.5f + 0.5f + offset.y);
        }
    }
    DrawQuad(textures, count, uv, rect);
}

void KQBlitTexture(const KQBlitSource& texture, std::uint32_t count, const KQVector2* offsets,
                   const KQPostViewport& rect) {
    // Four copies cover the largest count KQBlitTextures accepts.
    const KQBlitSource textures[4] = {texture, texture, texture, texture};
    KQBlitTextures(textures, count, offsets, rect);
}

void KQBlurBlit(const KQBlitSource& texture, float a, const KQPostViewport& rect) {
    // The samples lie on the diagonals around the pixel: a = 1 reads one texel away on both axes
    // in each of the four directions.
    const KQVector2 offsets[4] = {{a, a}, {-a, -a}, {-a, a}, {a, -a}};
    KQBlitTexture(texture, 4, offsets, rect);
}

void KQBlitTexturesWithCoords(const KQBlitSource* textures, std::uint32_t count, const KQVector2* coords,
                              const KQPostViewport& rect) {
    // coords must hold count * 4 entries; corner 1 of stage 2, for example, is coords[9].
    if (count == 0 || count > plat::kGfxStageCount || !textures || !coords) return;
    BindStages(textures, count);
    KQVector2 uv[4][4];
    for (std::uint32_t s = 0; s < count; ++s) {
        for (std::uint32_t c = 0; c < 4; ++c) uv[c][s] = coords[s * 4 + c];
    }
    DrawQuad(textures, count, uv, rect);
}

void KQRemapPass(plat::GfxTexture* dstTarget, const KQPostViewport& dst, const KQBlitSource& src,
                 plat::GfxTexture* remapTexture, plat::GfxTexture* scratch, const KQRemapRows& rows) {
    if (!remapTexture || !scratch) return;
    const KQBlitSource remap{remapTexture, false};
    // Besides setting the sampling states, this drops the scratch surface that an earlier call
    // left in stages 1 and 2, before scratch becomes the render target again.
    KQSetPointClampStages(remap, 4);
    const float h = static_cast<float>(remapTexture->GetHeight());
    // The centres of the two rows; the columns run from bias to bias + scale.
    const float r1 = (static_cast<float>(rows.row1) + 0.5f) / h;
    // Sampling at the centre keeps neighbouring rows out: row 3 of 16 is read at 3.5 / 16 =
    // 0.21875.
    const float r2 = (static_cast<float>(rows.row2) + 0.5f) / h;
    // Scale 0.5 with bias 0.25 covers the columns from 0.25 to 0.75.
    const float u0 = rows.bias, u1 = rows.scale + rows.bias;

    const KQPostViewport table{0, 0, scratch->GetWidth(), scratch->GetHeight()};
    KQSetPostTarget(scratch, table);
    SetPrograms("psColorRemapSetup");
    SetPixelConstant(0, 0.0f, 0.0f, 0.0f, rows.blend);
    // Stages 0 and 1 run along the rows from left to right, stages 2 and 3 from top to
    // bottom, so the table holds both rows indexed by either axis.
    const KQVector2 coords[16] = {
        {u0, r1}, {u1, r1}, {u1, r1}, {u0, r1},  // stage 0
        {u0, r2}, {u1, r2}, {u1, r2}, {u0, r2},  // stage 1
        {u0, r1}, {u0, r1}, {u1, r1}, {u1, r1},  // stage 2
        {u0, r2}, {u0, r2}, {u1, r2}, {u1, r2},  // stage 3
    };
    const KQBlitSource sources[4] = {remap, remap, remap, remap};
    KQBlitTexturesWithCoords(sources, 4, coords, table);

    // The target moves off scratch before scratch is bound as a texture below, so the table is not
    // read while it is being drawn into.
    KQSetPostTarget(dstTarget, dst);
    SetPrograms("psColorRemap");
    // Register 0 held the row blend for the table draw, so it has to be written again for this
    // one.
    SetPixelConstant(0, 0.0f, 0.0f, 0.0f, rows.desat);
    plat::GfxDevice* device = KQGetRenderDevice();
    KQ_FAIL_ASSERT(device->SetTexture(1, scratch));
    KQ_FAIL_ASSERT(device->SetTexture(2, scratch));
    // Stage 0 samples the source; stages 1 and 2 keep their point, clamped states and
    // are read through the table lookups of the pixel program.
    KQBlitTexture(src, 1, nullptr, dst);
}

void KQPostPassPrograms(const char* pixelProgram) { SetPrograms(pixelProgram); }
void KQPostPixelConstant(std::uint32_t reg, float x, float y, float z, float w) { SetPixelConstant(reg, x, y, z, w); }
