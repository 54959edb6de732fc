/*
 * Draws meshes pass by pass and decals straight from memory. Each mesh pass binds its textures,
 * picks a pixel and a vertex program and ends in DrawGeometry; the skinned and tree shaders reuse
 * the standard primary pass and replace only the object constants and the program lookup. The
 * global layer switches decide which passes draw, and a pass with no earlier layer beneath it has
 * to set blend and depth itself. The foliage globals are read while the object constants are
 * loaded, so they must be stored before that.
 */
#include "render/shader/family/KQShaderFamily.h"

#include <algorithm>
#include <bit>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "platform/gfx/GfxDevice.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQSavedRenderState.h"
#include "render/KQSceneShaderSettings.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/family/KQFamilyPrograms.h"
#include "render/shader/family/KQFoliageParams.h"
#include "render/shader/family/KQShaderDecal.h"

namespace {

using namespace KQShaderRegister;

bool HasTexture(const KQTextureStage& stage) { return stage.GetSurface().Get() != nullptr; }

// The pass draws first in the frame buffer: it sets the material's blend and writes depth.
void ApplyFirstPassState(const KQShaderMaterial& material) {
    ApplyBlendState(material.blend);
    ApplyDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_On);
}

// Format 2 uses row 0 and every other format row 1; the caller then indexes the row by pass, with
// kMixPrimary or kMixEnvironment for example.
const KQVertexProgram* MixPrograms(const KQShaderMesh& mesh) {
    return kMixVertexPrograms[mesh.GetVertexFormat() == 2 ? 0 : 1];
}

}  // namespace

// Initialised dynamically, so a static initialiser in another translation unit may run earlier and
// still see null.
KQShaderProjection* gProjectionShader = new KQShaderProjection();

bool gMixOpt = true;
namespace {
// gMixOpt is constant-initialised, so it already holds true when this object is constructed with
// its address.
KQConsoleVariable gMixOptVariable("mixOpt", &gMixOpt, "bool", 0);
}  // namespace

// ---- XYZCT

void KQShaderXYZCT::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    // This one draw is the whole mesh, so blend, alpha test and depth all come from the material
    // here and not from ApplyFirstPassState.
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    ApplyBlendState(material.blend);
    ApplyAlphaTestState(material.alphaTest);
    ApplyDepthState(material.depth);
    KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
    KQ_FAIL_ASSERT(SetBuiltInPixelProgram(HasTexture(material.baseStage) ? KQPixelProgramId::Textured
                                                                          : KQPixelProgramId::Untextured));
    KQ_FAIL_ASSERT(SetBuiltInVertexProgram(kXYZCTVertexProgram));
    mesh.DrawGeometry(false, false);
}

// Empty because RenderBatch has already drawn everything; a pass here would draw the mesh a second
// time.
void KQShaderXYZCT::DrawPrimaryPass(KQShaderMesh&) {}

// ---- Standard

void KQShaderStandard::DrawPrimaryPass(KQShaderMesh& mesh) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const bool hasDetail = HasTexture(material.detailStage);
    const bool base = gShaderLayers[1], detail = gShaderLayers[2];
    if (!base && !detail) return;
    KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
    if (hasDetail) KQSetTextureStage(kDetailCoordinates, 1, material.detailStage);
    // With both layers on, a material without a detail texture falls through to the base-only
    // branch, so the two-texture program never runs with stage 1 unset.
    if (base && detail && hasDetail) {
        KQ_FAIL_ASSERT(SetBuiltInPixelProgram(KQPixelProgramId::TwoTexture));
    } else if (base) {
        KQ_FAIL_ASSERT(SetBuiltInPixelProgram(KQPixelProgramId::Default));
    } else if (hasDetail) {
        // The detail layer alone, in place of the base.
        KQSetTextureStage(kStage0Coordinates, 0, material.detailStage);
        KQ_FAIL_ASSERT(SetBuiltInPixelProgram(KQPixelProgramId::Default));
    }
    // A virtual call: the skinned and tree shaders look up index 3 in their own tables, so entry 3
    // there has to suit this pass.
    SelectVertexProgram(3);
    // With layer 0 on, blend and depth stay as they were before the call; with it off nothing has
    // been laid down yet and this pass must set both.
    if (!gShaderLayers[0]) ApplyFirstPassState(material);
    mesh.DrawGeometry(false, false);
}

// Layer 0 has to be on, because with it off this pass lays down the first colour and depth, even
// where its texel is white.
bool KQShaderStandard::PrimaryPassIsOpaqueWhite(const KQShaderMesh& mesh) const {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    return gShaderLayers[0] && gShaderLayers[1] && !HasTexture(material.detailStage) &&
           KQStageSamplesOpaque(material.baseStage, true);
}

// ---- Texture mix

void KQShaderMix::DrawPrimaryPass(KQShaderMesh& mesh) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    // The mix program blends two textures, so the detail draw needs both of them; one alone is
    // ignored.
    const bool pair = HasTexture(material.detailStage) && HasTexture(material.detailStage2);
    const KQVertexProgram& program = MixPrograms(mesh)[kMixPrimary];
    if (gShaderLayers[1]) {
        KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
        KQSetTextureStage(kDetailCoordinates, 1, material.baseStage2);
        KQSetTextureStage(kStage2Coordinates, 2, material.mixStage);
        KQ_FAIL_ASSERT(SetBuiltInPixelProgram(kTextureMixPixelProgram));
        KQ_FAIL_ASSERT(SetBuiltInVertexProgram(program));
        if (!gShaderLayers[0]) ApplyFirstPassState(material);
        mesh.DrawGeometry(false, false);
    }
    if (gShaderLayers[2] && pair) {
        KQSetTextureStage(kStage0Coordinates, 0, material.detailStage);
        KQSetTextureStage(kDetailCoordinates, 1, material.detailStage2);
        KQSetTextureStage(kStage2Coordinates, 2, material.mixStage);
        KQ_FAIL_ASSERT(SetBuiltInPixelProgram(kTextureMixPixelProgram));
        KQ_FAIL_ASSERT(SetBuiltInVertexProgram(program));
        // The detail draw counts as the first pass only if neither layer 0 nor the base draw above
        // has written the frame buffer.
        if (!gShaderLayers[0] && !gShaderLayers[1]) {
            ApplyFirstPassState(material);
        } else if (!gShaderLayers[0]) {
            // The result is source times destination plus nothing: a stored 0.5 under a detail
            // texel of 0.8 becomes 0.4.
            ApplyBlendState(kBlend_On, kBlendFactor_DestColor, kBlendFactor_Zero);  // multiplies the first layer
        }
        mesh.DrawGeometry(false, false);
    }
}

// Only environment type 1 with a map present draws here; types 0, 2 and 3 return before any state
// is touched. The envTest setting hands the whole pass to the base class, ahead of the layer
// check.
void KQShaderMix::DrawEnvironmentPass(KQShaderMesh& mesh) {
    if (gCoreShaderSettings.envTest) {
        KQCoreShader::DrawEnvironmentPass(mesh);
        return;
    }
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    if (!gShaderLayers[4]) return;
    switch (material.environmentType) {
        case 0:
        case 2:
        case 3: return;
        case 1:
            if (!GetEnvironmentMap()) return;
            // The map goes to stage 3 because the shininess variant below fills stages 0 to 2 with
            // the two masks and the mix map.
            ApplyTextureStage(3, gEnvironmentStage);
            break;
        default: KQASSERT(0); break;
    }
    const KQVertexProgram* programs = MixPrograms(mesh);
    if (gShaderLayers[5] && HasTexture(material.specularMaskStage)) {
        KQSetTextureStage(kStage0Coordinates, 0, material.specularMaskStage);
        KQSetTextureStage(kDetailCoordinates, 1, material.specularMaskStage2);
        KQSetTextureStage(kStage2Coordinates, 2, material.mixStage);
        KQ_FAIL_ASSERT(SetBuiltInVertexProgram(programs[kMixEnvironmentShininess]));
        KQ_FAIL_ASSERT(SetBuiltInPixelProgram(kMixEnvironmentShininessPixelProgram));
    } else {
        KQ_FAIL_ASSERT(SetBuiltInVertexProgram(programs[kMixEnvironment]));
        KQ_FAIL_ASSERT(SetBuiltInPixelProgram(kMixEnvironmentPixelProgram));
    }
    KQSetVertexMatrix(kEnvironmentMatrix, KQMatrix());
    const float level = material.environmentLevel;
    KQSetPixelConstant(KQPixelRegister::kEnvironmentLevel, level, level, level, level);
    // Layers 0 to 2 are the ones drawn earlier; only with all three off does this pass have to set
    // up blend and depth.
    if (!gShaderLayers[0] && !gShaderLayers[1] && !gShaderLayers[2]) ApplyFirstPassState(material);
    mesh.DrawGeometry(false, false);
}

// ---- Skinned mesh

void KQShaderSkinnedMesh::SetupObjectConstants(KQShaderMesh&) { SetBonePaletteConstants(); }

// An index past the table asserts and returns, which leaves the previously set program current.
void KQShaderSkinnedMesh::SelectVertexProgram(std::uint32_t index) {
    if (index >= std::size(kSkinnedMeshVertexPrograms)) {
        KQASSERT(false && "vertex program index out of range");
        return;
    }
    KQ_FAIL_ASSERT(SetBuiltInVertexProgram(kSkinnedMeshVertexPrograms[index]));
}

// ---- Trees

void KQShaderTreeTrunk::SetupObjectConstants(KQShaderMesh&) {
    // The wind's z is dropped. With an amount of 0.5 and a wind of (2, 4, 0), the last two
    // components are 1 and 2.
    const KQVector3 wind = GetFoliageWind(gFoliageWindSlot);
    KQSetVertexConstant(4, gFoliageSwayX, gFoliageSwayY, gFoliageSwayAmount * wind.x, gFoliageSwayAmount * wind.y);
}

void KQShaderTreeTrunk::SelectVertexProgram(std::uint32_t index) {
    if (index >= std::size(kTreeTrunkVertexPrograms)) {
        KQASSERT(false && "vertex program index out of range");
        return;
    }
    KQ_FAIL_ASSERT(SetBuiltInVertexProgram(kTreeTrunkVertexPrograms[index]));
}

// The trunk's constants go first, so register 4 means the same to both shaders and the branch adds
// only registers 5 and 6.
void KQShaderTreeBranch::SetupObjectConstants(KQShaderMesh& mesh) {
    KQShaderTreeTrunk::SetupObjectConstants(mesh);
    float sphere[4];
    mesh.GetBoundingSphere(sphere);
    KQSetVertexConstant(5, sphere[0], sphere[1], sphere[2], sphere[3]);
    KQSetVertexConstant(6, gFoliageDensity, gFoliageDensity, gFoliageDensity, gFoliageDensity);
}

// Indices 4 to 6 map to entries 0 to 2 of the branch table, so 5 picks entry 1. All others, index
// 3 of the primary pass included, use the trunk's table and its range check.
void KQShaderTreeBranch::SelectVertexProgram(std::uint32_t index) {
    if (index >= 4 && index <= 6) {
        KQ_FAIL_ASSERT(SetBuiltInVertexProgram(kTreeBranchVertexPrograms[index - 4]));
        return;
    }
    KQShaderTreeTrunk::SelectVertexProgram(index);
}

// ---- Projection

void KQShaderProjection::DrawPrimaryPass(KQShaderMesh&) {}

void KQShaderProjection::DrawDecal(const KQShaderDecal& decal) {
    // Whole triangles only: 7 vertices give 2 triangles and the last vertex is dropped. A null
    // vertex pointer counts as no triangles.
    const std::uint32_t triangles = decal.vertices ? decal.vertexCount / 3 : 0;
    if (triangles == 0) return;
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    // Blended over the surface it lies on: depth tested, not written, pulled towards the eye
    // so it wins against the surface; both windings, as the projector reverses them.
    ApplyBlendState(kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
    // Fragments with zero alpha are discarded before blending.
    ApplyAlphaTestState(kAlphaTest_On, kCompare_Greater, 0);
    ApplyDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_Off);
    // Named locals, so these four objects live until the function returns, past the last batch.
    KQSavedRenderState cull(plat::kRS_CullMode, plat::kCullNone);
    KQSavedRenderState offset(plat::kRS_SolidOffsetEnable, 1);
    // Render state values are 32-bit integers, so the float is passed by its bit pattern: -1.0f
    // goes in as 0xBF800000, not as a converted integer.
    KQSavedRenderState slope(plat::kRS_PolygonOffsetZSlopeScale, std::bit_cast<std::uint32_t>(-1.0f));
    KQSavedRenderState bias(plat::kRS_PolygonOffsetZOffset, std::bit_cast<std::uint32_t>(-2.0f));

    KQTextureStage stage;
    stage.SetSurface(KQComPtr<IKQSurface>(decal.texture));
    stage.SetAddressMode(kAddress_Clamp);
    KQSetTextureStage(kStage0Coordinates, 0, stage);
    SetDecalVertexProgram();
    SelectUnlitPixelShader(decal.texture);
    // The flags describe KQDecalVertex in member order: 12 bytes of position, 4 of colour, 8 of
    // texture coordinates. The struct and this line have to change together.
    KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1));

    // The decal's colour and alpha go into the vertices, a batch at a time.
    const std::uint32_t color = decal.color.ToARGB();
    constexpr std::uint32_t kBatchTriangles = 64;
    // 192 vertices of 24 bytes, 4608 bytes on the stack, whatever the size of the decal.
    KQDecalVertex batch[kBatchTriangles * 3];
    for (std::uint32_t first = 0; first < triangles; first += kBatchTriangles) {
        // The last batch takes the remainder: 150 triangles go out as 64, 64 and 22.
        const std::uint32_t count = std::min(kBatchTriangles, triangles - first);
        for (std::uint32_t i = 0; i < count * 3; ++i) {
            batch[i] = decal.vertices[first * 3 + i];
            // Overwrites the colour copied from the decal's vertex, so a vertex's own colour never
            // reaches the screen; the source array stays unchanged.
            batch[i].color = color;
        }
        KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimTriangleList, count, batch, sizeof(KQDecalVertex)));
    }
    // Leaves stage 0 empty, so a later draw that sets no texture does not pick up the decal's.
    device->SetTexture(0, nullptr);
}
