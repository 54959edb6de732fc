// The quads of the screen passes: one quad over a rectangle of the current render target
// with up to four texture stages, their coordinates from offsets or given corners, the
// four-tap blur, and the colour-remap pass. Pixel centres meet texel centres (GL's
// convention: no half-texel shift). Textures drawn into as render targets hold their top
// row last; a source marked renderTarget is read the right way up.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "platform/gfx/GfxDevice.h"
#include "render/post/KQPostProcessingManager.h"

struct KQBlitSource {
    plat::GfxTexture* texture = nullptr;
    bool renderTarget = false;
};

// The attribute format of every quad here: position, diffuse, four coordinate sets.
void KQSelectPostProcessFormat();
// Sets render target (null: the back buffer) and the viewport to the rectangle.
void KQSetPostTarget(plat::GfxTexture* target, const KQPostViewport& rect);
// Stages 0 .. count-1: clamped in U, V and W, point filtering, no mip levels, the texture.
void KQSetPointClampStages(const KQBlitSource& texture, std::uint32_t count);
// One quad over rect with count (1 to 4) textures, each shifted by its texel offset (none
// when offsets is null); nothing for another count.
void KQBlitTextures(const KQBlitSource* textures, std::uint32_t count, const KQVector2* offsets,
                    const KQPostViewport& rect);
void KQBlitTexture(const KQBlitSource& texture, std::uint32_t count, const KQVector2* offsets,
                   const KQPostViewport& rect);
// Four samples of the texture a texels apart on both axes, one per stage.
void KQBlurBlit(const KQBlitSource& texture, float a, const KQPostViewport& rect);
// Like KQBlitTextures, the coordinate of stage s at corner c (top left, top right, bottom
// right, bottom left) being coords[s * 4 + c], normalised.
void KQBlitTexturesWithCoords(const KQBlitSource* textures, std::uint32_t count, const KQVector2* coords,
                              const KQPostViewport& rect);

// One colour-remap pass: builds in scratch (a square render target) a table from rows row1
// and row2 of the remap texture, mixed by blend, its columns covering the row from bias to
// bias + scale (normalised), then recolours src into the rectangle dst of the current
// render target through the table, desaturated first by desat.
struct KQRemapRows {
    std::int32_t row1 = 0;
    std::int32_t row2 = 0;
    float blend = 0.0f;
    float scale = 1.0f;
    float bias = 0.0f;
    float desat = 0.0f;
};
void KQRemapPass(plat::GfxTexture* dstTarget, const KQPostViewport& dst, const KQBlitSource& src,
                 plat::GfxTexture* remapTexture, plat::GfxTexture* scratch, const KQRemapRows& rows);

// "vsPassThruAll" and the named pixel program; a pixel constant register.
void KQPostPassPrograms(const char* pixelProgram);
void KQPostPixelConstant(std::uint32_t reg, float x, float y, float z, float w);
