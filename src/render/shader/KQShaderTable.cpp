/*
 * Picks a shader object for a mesh and draws through it. ChooseShaderIndex starts from the mesh's
 * kind and, when the material is plain enough, swaps it for the index of a batch shader that suits
 * the lighting; otherwise the kind itself is the index. The indices are written as literals, so
 * they and the order of gShaderTable must change together.
 */
#include "render/shader/KQShaderTable.h"

#include "core/debug/KQDebugger.h"
#include "render/shader/family/KQShaderFamily.h"
#include "render/shader/optimised/KQOptimizedShaders.h"

namespace {

// The static shaders, constructed in this order and destroyed in reverse.
KQShaderXYZCT gXYZCT;
KQShaderStandard gStandard;
KQShaderMix gMix;
KQShaderSkinnedMesh gSkinnedMesh;
KQShaderTreeTrunk gTreeTrunk;
KQShaderTreeBranch gTreeBranch;
KQOptimizedStandardDynamicVertexLit gStandardDynamic;
KQOptimizedStandardStaticVertexLit gStandardStatic;
KQOptimizedStandardDarkmapped gStandardDark;
KQOptimizedStandardAltAlphaDynamicVertexLit gAltAlphaDynamic;
KQOptimizedStandardAltAlphaStaticVertexLit gAltAlphaStatic;
KQOptimizedStandardAltAlphaDarkmapped gAltAlphaDark;
KQOptimizedStandardVertexEnvDynamicVertexLit gVertexEnvDynamic;
KQOptimizedStandardVertexEnvStaticVertexLit gVertexEnvStatic;
KQOptimizedStandardVertexEnvDarkmapped gVertexEnvDark;
KQOptimizedTreeTrunkDynamicVertexLit gTrunkDynamic;
KQOptimizedTreeTrunkStaticVertexLit gTrunkStatic;
KQOptimizedTreeBranchDynamicVertexLit gBranchDynamic;
KQOptimizedTreeBranchStaticVertexLit gBranchStatic;
KQOptimizedMeshDynamicVertexLit gMeshDynamic;
KQOptimizedMeshStaticVertexLit gMeshStatic;
KQOptimizedMixDynamicVertexLit gMixDynamic;
KQOptimizedMixStaticVertexLit gMixStatic;
KQOptimizedMixDarkmapped gMixDark;

// A stage counts as textured when it holds a surface, whatever its other settings.
bool HasTexture(const KQTextureStage& stage) { return stage.GetSurface().Get() != nullptr; }

// Dark-mapped, static, else dynamic.
std::uint32_t ByLighting(std::uint32_t lighting, std::uint32_t dynamic, std::uint32_t isStatic, std::uint32_t dark) {
    // Any value other than the two tested falls to the dynamic index.
    if (lighting == KQShaderMesh::kDarkMapped) return dark;
    if (lighting == KQShaderMesh::kStatic) return isStatic;
    return dynamic;
}

}  // namespace

// Thirty slots share 24 objects, as slots 6 to 11 repeat the first six. Tree branch takes 21 and
// 22, before tree trunk at 23 and 24, the reverse of their order as kinds.
KQCoreShader* const gShaderTable[kShaderTableSize] = {
    &gXYZCT, &gStandard, &gMix, &gSkinnedMesh, &gTreeTrunk, &gTreeBranch,
    &gXYZCT, &gStandard, &gMix, &gSkinnedMesh, &gTreeTrunk, &gTreeBranch,
    &gStandardDynamic, &gStandardStatic, &gStandardDark,
    &gAltAlphaDynamic, &gAltAlphaStatic, &gAltAlphaDark,
    &gVertexEnvDynamic, &gVertexEnvStatic, &gVertexEnvDark,
    &gBranchDynamic, &gBranchStatic,
    &gTrunkDynamic, &gTrunkStatic,
    &gMeshDynamic, &gMeshStatic,
    &gMixDynamic, &gMixStatic, &gMixDark};

std::uint32_t ChooseShaderIndex(const KQShaderMesh& mesh) {
    std::uint32_t kind = mesh.GetShaderType();
    if (kind >= kShaderTableSize) {
        // Model data out of range: draw it as a standard mesh. Said when the kind differs
        // from the last one reported, not for every draw of every frame.
        static std::uint32_t reported = 0;
        // Zero is a valid kind, so the first bad one is always reported. Kinds 40, 40, 41, 40 give
        // three lines.
        if (kind != reported) {
            reported = kind;
            KQChannelPrintf(0, "ChooseShaderIndex - shader kind %u is not in the shader table; drawn as kind 1\n",
                            kind);
        }
        kind = KQShaderMesh::kKindStandard;
    }
    // A mesh that already names a batch shader keeps it, with no look at its material.
    if (kind >= 12) return kind;

    const std::uint32_t light = mesh.GetLightingType();
    const KQShaderMaterial& m = mesh.GetShaderMaterial();
    const KQColor& specular = m.specularColor;
    // The colour test is exact: black with alpha 1 counts as no specular, black with any other
    // alpha does not.
    const bool noSpecular = m.specularPower == 0.0f ||
                            (specular.r == 0.0f && specular.g == 0.0f && specular.b == 0.0f && specular.a == 1.0f);
    // An opacity stage with the same binding as the base counts as no separate opacity map.
    const bool plainOpacity = !HasTexture(m.opacityStage) || m.opacityStage.IsSameBinding(m.baseStage);
    const bool noEnvironment = m.environmentType == 0 || m.environmentLevel == 0.0f;
    const bool noShininess = !HasTexture(m.specularMaskStage);
    const bool noBump = !HasTexture(m.bumpStage);
    // The tests every tree and skinned leaf shares with the standard one.
    const bool simple = noSpecular && noShininess && plainOpacity && noBump && noEnvironment;

    switch (kind) {
        case KQShaderMesh::kKindStandard:
            if (simple) return ByLighting(light, 12, 13, 14);
            // With simple already ruled out, these four tests can pass only if plainOpacity
            // failed, so this is the case of a separate opacity map.
            if (noSpecular && noShininess && noBump && noEnvironment) return ByLighting(light, 15, 16, 17);
            // A specular mask is allowed here but a detail texture is not, while the two choices
            // above ignore detail.
            if (noSpecular && !HasTexture(m.detailStage) && plainOpacity && noBump && m.environmentType != 0 &&
                m.environmentLevel != 0.0f)
                return ByLighting(light, 18, 19, 20);
            break;
        case KQShaderMesh::kKindTreeTrunk:
            // Trees and skinned meshes have no dark-mapped batch shader, so dark-mapped lighting
            // takes the dynamic index, here 23.
            if (simple) return light == KQShaderMesh::kStatic ? 24 : 23;
            break;
        case KQShaderMesh::kKindTreeBranch:
            if (simple) return light == KQShaderMesh::kStatic ? 22 : 21;
            break;
        case KQShaderMesh::kKindSkinned:
            if (simple) return light == KQShaderMesh::kStatic ? 26 : 25;
            break;
        case KQShaderMesh::kKindMix: {
            const bool plainOpacity2 = !HasTexture(m.opacityStage2) || m.opacityStage2.IsSameBinding(m.baseStage2);
            // Both layers must be plain, and neither may have a detail texture. A static mix that
            // passes gives 28; one with a detail texture stays at its own kind.
            if (!HasTexture(m.detailStage) && !HasTexture(m.detailStage2) && !HasTexture(m.specularMaskStage2) &&
                plainOpacity2 && simple)
                return ByLighting(light, 27, 28, 29);
            break;
        }
        default: break;
    }
    return kind;
}

// The choice is made afresh on each draw, so a change of material or lighting shows at the next
// one.
void DrawMeshWithShader(KQShaderMesh& mesh, const float bounds[4], float pixelSize) {
    ChooseShader(mesh).Draw(mesh, bounds, pixelSize);
}
