/*
 * Draws a mesh in a single lit and textured pass. Every RenderBatch goes to a shared helper that
 * sets the material states, binds the textures from stage 0 upwards and picks the pixel program,
 * then ends in FinishBatch, which sets ambient and lights, picks the vertex program by light count
 * and draws. RenderBatchAfterNewTransform runs FinishBatch alone and relies on the states,
 * textures, pixel program and environment constants that an earlier RenderBatch left on the
 * device. Anything that depends on the object transform therefore belongs in FinishBatch, and both
 * methods of a class must name the same program table.
 */
#include "render/shader/optimised/KQOptimizedShaders.h"

#include "core/debug/KQAssert.h"
#include "render/KQDeviceCheck.h"
#include "render/KQSceneShaderSettings.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/family/KQFamilyPrograms.h"

namespace {

using namespace KQShaderRegister;

// The helpers use one answer both to bind a stage and to choose the pixel program, so a program
// that samples an optional texture runs only when that texture is bound.
bool HasTexture(const KQTextureStage& stage) { return stage.GetSurface().Get() != nullptr; }

void PixelProgram(const KQPixelProgram& program) { KQ_FAIL_ASSERT(SetBuiltInPixelProgram(program)); }

// Sets all three states on each full batch, since there is no earlier pass to inherit them from.
// They do not depend on the transform, so the short redraw path leaves them out.
void BeginBatch(const KQShaderMaterial& material) {
    ApplyBlendState(material.blend);
    ApplyAlphaTestState(material.alphaTest);
    ApplyDepthState(material.depth);
}

// Ambient (the room's, or white) plus the emissive colour, the sun and up to two lights,
// the program for that many lights, and the one draw with the lighting stream. Without a
// table no vertex program is set.
void FinishBatch(KQShaderMesh& mesh, const KQShaderMaterial& material, const KQVertexProgram* table) {
    const KQColor& emissive = material.emissiveColor;
    const KQColor ambient = GetAmbientColor();
    // Emissive light is added to the ambient colour, not drawn separately: ambient red 0.4 with
    // emissive red 0.25 gives 0.65. No clamp is applied here, and alpha is the ambient's alone.
    SetAmbientConstant(KQColor(ambient.r + emissive.r, ambient.g + emissive.g, ambient.b + emissive.b, ambient.a));
    // The returned count is used directly as the index into the table row, so each row needs an
    // entry for zero lights as well as for every count that can come back. With no lights table[0]
    // is used, with two table[2].
    const std::uint32_t lights = SetBatchLightConstants(true);
    if (table) KQ_FAIL_ASSERT(SetBuiltInVertexProgram(table[lights]));
    mesh.DrawGeometry(false, true);
}

// Shared by the standard, tree and skinned shaders, which differ here only in the vertex program
// table they pass. The detail texture is optional and takes stage 1.
void DrawBaseDetail(KQShaderMesh& mesh, KQBatchTable table) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const bool hasDetail = HasTexture(material.detailStage);
    BeginBatch(material);
    KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
    if (hasDetail) KQSetTextureStage(kDetailCoordinates, 1, material.detailStage);
    PixelProgram(hasDetail ? kBatchPixelBaseDetail : kBatchPixelBase);
    FinishBatch(mesh, material, kBatchVertexPrograms[table]);
}

// The dark map takes stage 0 and moves base and detail up by one, to stages 1 and 2. The pixel
// programs for this layout are separate from those of DrawBaseDetail, so stage numbers and program
// must be changed together.
void DrawDarkBaseDetail(KQShaderMesh& mesh, KQBatchTable table) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const bool hasDetail = HasTexture(material.detailStage);
    BeginBatch(material);
    KQSetTextureStage(kDarkMapCoordinates, 0, mesh.GetDarkMapStage());
    KQSetTextureStage(kStage0Coordinates, 1, material.baseStage);
    if (hasDetail) KQSetTextureStage(kDetailCoordinates, 2, material.detailStage);
    PixelProgram(hasDetail ? kBatchPixelDarkBaseDetail : kBatchPixelDarkBase);
    FinishBatch(mesh, material, kBatchVertexPrograms[table]);
}

// The opacity map has the fixed stage 1 and the optional detail texture comes last, so leaving
// detail out does not shift the other stages.
void DrawBaseOpacity(KQShaderMesh& mesh, KQBatchTable table) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const bool hasDetail = HasTexture(material.detailStage);
    BeginBatch(material);
    KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
    KQSetTextureStage(kStage2Coordinates, 1, material.opacityStage);
    if (hasDetail) KQSetTextureStage(kDetailCoordinates, 2, material.detailStage);
    PixelProgram(hasDetail ? kBatchPixelBaseOpacityDetail : kBatchPixelBaseOpacity);
    FinishBatch(mesh, material, kBatchVertexPrograms[table]);
}

// The fullest of the opacity layouts: dark map, base, opacity and, if present, detail in stages 0
// to 3.
void DrawDarkBaseOpacity(KQShaderMesh& mesh, KQBatchTable table) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const bool hasDetail = HasTexture(material.detailStage);
    BeginBatch(material);
    KQSetTextureStage(kDarkMapCoordinates, 0, mesh.GetDarkMapStage());
    KQSetTextureStage(kStage0Coordinates, 1, material.baseStage);
    KQSetTextureStage(kStage2Coordinates, 2, material.opacityStage);
    if (hasDetail) KQSetTextureStage(kDetailCoordinates, 3, material.detailStage);
    PixelProgram(hasDetail ? kBatchPixelDarkBaseOpacityDetail : kBatchPixelDarkBaseOpacity);
    FinishBatch(mesh, material, kBatchVertexPrograms[table]);
}

// The environment matrix and level of the vertex-environment leaves.
void SetEnvironmentConstants(const KQShaderMaterial& material) {
    // Neither constant is set again by FinishBatch, so a redraw under a new transform uses the
    // values loaded here.
    KQSetVertexMatrix(kEnvironmentMatrix, KQMatrix());
    const float level = material.environmentLevel;
    KQSetPixelConstant(KQPixelRegister::kEnvironmentLevel, level, level, level, level);
}

// Base in stage 0, environment map in stage 1 and the optional specular mask in stage 2. The
// material's detail texture is not looked at, so it does not show in this layout.
void DrawBaseEnvironment(KQShaderMesh& mesh, KQBatchTable table) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const bool hasShininess = HasTexture(material.specularMaskStage);
    BeginBatch(material);
    KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
    KQSetTextureStage(-1, 1, gEnvironmentStage);
    if (hasShininess) KQSetTextureStage(-1, 2, material.specularMaskStage);
    PixelProgram(hasShininess ? kBatchPixelBaseEnvShininess : kBatchPixelBaseEnv);
    // Has to come before FinishBatch, because that call issues the draw; constants set after it
    // would miss this mesh.
    SetEnvironmentConstants(material);
    FinishBatch(mesh, material, kBatchVertexPrograms[table]);
}

// The same layout as DrawBaseEnvironment, moved up one stage by the dark map: base 1, environment
// 2, specular mask 3.
void DrawDarkBaseEnvironment(KQShaderMesh& mesh, KQBatchTable table) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    const bool hasShininess = HasTexture(material.specularMaskStage);
    BeginBatch(material);
    KQSetTextureStage(kDarkMapCoordinates, 0, mesh.GetDarkMapStage());
    KQSetTextureStage(kStage0Coordinates, 1, material.baseStage);
    KQSetTextureStage(-1, 2, gEnvironmentStage);
    if (hasShininess) KQSetTextureStage(-1, 3, material.specularMaskStage);
    PixelProgram(hasShininess ? kBatchPixelDarkBaseEnvShininess : kBatchPixelDarkBaseEnv);
    SetEnvironmentConstants(material);
    FinishBatch(mesh, material, kBatchVertexPrograms[table]);
}

// Texture-mix programs by vertex format: 2 and 6 have tables; any other format keeps the
// program that was current.
const KQVertexProgram* MixTable(const KQShaderMesh& mesh, KQBatchTable format2, KQBatchTable format6) {
    // The format is a property of the mesh, not of the shader, so the table is chosen at each draw
    // and one mix shader can serve meshes of both formats.
    switch (mesh.GetVertexFormat()) {
        case 2: return kBatchVertexPrograms[format2];
        case 6: return kBatchVertexPrograms[format6];
        // The null is passed on to FinishBatch, which tests for it before indexing by the light
        // count.
        default: KQASSERT(0); return nullptr;
    }
}

// Both base textures and the mix map are bound without a test, so this path takes them as given.
// Detail textures are not drawn here, unlike in the multiplying second draw of
// KQShaderMix::DrawPrimaryPass.
void DrawMix(KQShaderMesh& mesh, KQBatchTable format2, KQBatchTable format6) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    BeginBatch(material);
    KQSetTextureStage(kStage0Coordinates, 0, material.baseStage);
    KQSetTextureStage(kDetailCoordinates, 1, material.baseStage2);
    KQSetTextureStage(kStage2Coordinates, 2, material.mixStage);
    PixelProgram(kBatchPixelMix);
    FinishBatch(mesh, material, MixTable(mesh, format2, format6));
}

// Takes no table arguments because the dark-mapped shader is its only user. With the dark map in
// stage 0 the mix map moves to stage 3, so all four stages are taken.
void DrawDarkMix(KQShaderMesh& mesh) {
    const KQShaderMaterial& material = mesh.GetShaderMaterial();
    BeginBatch(material);
    KQSetTextureStage(kDarkMapCoordinates, 0, mesh.GetDarkMapStage());
    KQSetTextureStage(kStage0Coordinates, 1, material.baseStage);
    KQSetTextureStage(kDetailCoordinates, 2, material.baseStage2);
    KQSetTextureStage(kStage2Coordinates, 3, material.mixStage);
    PixelProgram(kBatchPixelDarkMix);
    FinishBatch(mesh, material, MixTable(mesh, kBatchMix2Dark, kBatchMix6Dark));
}

}  // namespace

// The bounds and the pixel size are left unnamed in all these overrides, as a batch draw does not
// use them.
void KQOptimizedStandardDynamicVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseDetail(mesh, kBatchStandardDynamic);
}
void KQOptimizedStandardStaticVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseDetail(mesh, kBatchStandardStatic);
}
// Dark-mapped variants need a different helper and not just another table, because the extra
// texture shifts every stage.
void KQOptimizedStandardDarkmapped::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawDarkBaseDetail(mesh, kBatchStandardDark);
}
void KQOptimizedStandardAltAlphaDynamicVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseOpacity(mesh, kBatchAltAlphaDynamic);
}
void KQOptimizedStandardAltAlphaStaticVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseOpacity(mesh, kBatchAltAlphaStatic);
}
void KQOptimizedStandardAltAlphaDarkmapped::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawDarkBaseOpacity(mesh, kBatchAltAlphaDark);
}
// Gets its environment map from the global gEnvironmentStage, which has to be filled before the
// batch is drawn.
void KQOptimizedStandardVertexEnvDynamicVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseEnvironment(mesh, kBatchVertexEnvDynamic);
}
void KQOptimizedStandardVertexEnvStaticVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseEnvironment(mesh, kBatchVertexEnvStatic);
}
void KQOptimizedStandardVertexEnvDarkmapped::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawDarkBaseEnvironment(mesh, kBatchVertexEnvDark);
}
// The tree shaders add no textures of their own; sway, bounding sphere and density come from the
// SetupObjectConstants they inherit, which this call does not run.
void KQOptimizedTreeBranchDynamicVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseDetail(mesh, kBatchTreeBranchDynamic);
}
void KQOptimizedTreeBranchStaticVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseDetail(mesh, kBatchTreeBranchStatic);
}
void KQOptimizedTreeTrunkDynamicVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseDetail(mesh, kBatchTreeTrunkDynamic);
}
void KQOptimizedTreeTrunkStaticVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseDetail(mesh, kBatchTreeTrunkStatic);
}
// The bone palette is likewise not loaded here. It has to be in the vertex constants already, put
// there by the inherited SetupObjectConstants.
void KQOptimizedMeshDynamicVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseDetail(mesh, kBatchSkinnedDynamic);
}
void KQOptimizedMeshStaticVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawBaseDetail(mesh, kBatchSkinnedStatic);
}
// Passes one table for each supported format; MixTable picks between them by the mesh.
void KQOptimizedMixDynamicVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawMix(mesh, kBatchMix2Dynamic, kBatchMix6Dynamic);
}
void KQOptimizedMixStaticVertexLit::RenderBatch(KQShaderMesh& mesh, const float[4], float) {
    DrawMix(mesh, kBatchMix2Static, kBatchMix6Static);
}
void KQOptimizedMixDarkmapped::RenderBatch(KQShaderMesh& mesh, const float[4], float) { DrawDarkMix(mesh); }

// Under a new object transform the lights, the program and the draw go again.
void KQOptimizedStandardDynamicVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    // Valid only after a RenderBatch by this same shader with the same material: after another
    // shader's batch, the wrong textures and pixel program would still be bound. The material is
    // passed again because FinishBatch reads its emissive colour.
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchStandardDynamic]);
}
void KQOptimizedStandardStaticVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchStandardStatic]);
}
// The dark map stays bound from the full batch, so only the lights and the vertex program are
// renewed.
void KQOptimizedStandardDarkmapped::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchStandardDark]);
}
void KQOptimizedStandardAltAlphaDynamicVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchAltAlphaDynamic]);
}
void KQOptimizedStandardAltAlphaStaticVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchAltAlphaStatic]);
}
void KQOptimizedStandardAltAlphaDarkmapped::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchAltAlphaDark]);
}
// The specular mask choice is not made again either; the pixel program picked in
// DrawBaseEnvironment stays in force.
void KQOptimizedStandardVertexEnvDynamicVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchVertexEnvDynamic]);
}
void KQOptimizedStandardVertexEnvStaticVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchVertexEnvStatic]);
}
void KQOptimizedStandardVertexEnvDarkmapped::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchVertexEnvDark]);
}
// FinishBatch leaves the sway, sphere and density registers to SetupObjectConstants, so an object
// with other foliage values needs that call before this one.
void KQOptimizedTreeBranchDynamicVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchTreeBranchDynamic]);
}
void KQOptimizedTreeBranchStaticVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchTreeBranchStatic]);
}
void KQOptimizedTreeTrunkDynamicVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchTreeTrunkDynamic]);
}
void KQOptimizedTreeTrunkStaticVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchTreeTrunkStatic]);
}
// A mesh with another pose needs its bone palette loaded before this call, since only lights,
// program and draw are repeated.
void KQOptimizedMeshDynamicVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchSkinnedDynamic]);
}
void KQOptimizedMeshStaticVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), kBatchVertexPrograms[kBatchSkinnedStatic]);
}
// The format is looked up again, so the row always fits the mesh passed in, even if it is not the
// mesh of the full batch.
void KQOptimizedMixDynamicVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), MixTable(mesh, kBatchMix2Dynamic, kBatchMix6Dynamic));
}
void KQOptimizedMixStaticVertexLit::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), MixTable(mesh, kBatchMix2Static, kBatchMix6Static));
}
// Names the same two tables as DrawDarkMix; changing one place alone would switch vertex programs
// between the first draw and its repeats.
void KQOptimizedMixDarkmapped::RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float[4], float) {
    FinishBatch(mesh, mesh.GetShaderMaterial(), MixTable(mesh, kBatchMix2Dark, kBatchMix6Dark));
}
