/*
 * Defines the constant records that tie each shader class and batch shader to its programs by
 * name, and lists those names for loading checks. A program is found by its position in a table,
 * so the order of the entries is part of the contract with the code that indexes them. The header
 * has to be included here: its extern declarations give these constants external linkage, which a
 * const at namespace scope would otherwise lack.
 */
#include "render/shader/family/KQFamilyPrograms.h"

#include <iterator>

// Entries are picked by program index, so a new one cannot go in the middle without shifting those
// after it. Indices 4 to 6 are the vertex-light programs for 0, 1 and 2 lights, 7 is fog and 21
// the last, vertex specular with a shadow map.
const KQVertexProgram kTreeTrunkVertexPrograms[22] = {
    KQVertexProgram("vsTrunkBumpDirectional"),
    KQVertexProgram("vsTrunkBumpPoint"),
    KQVertexProgram("vsTrunkBumpSpot"),
    KQVertexProgram("vsTrunkShadowCaster"),
    KQVertexProgram("vsTrunkVertexLight0"),
    KQVertexProgram("vsTrunkVertexLight1"),
    KQVertexProgram("vsTrunkVertexLight2"),
    KQVertexProgram("vsTrunkFog"),
    KQVertexProgram("vsTrunkEnvBase"),
    KQVertexProgram("vsTrunkEnvMask"),
    KQVertexProgram("vsTrunkEnvBump"),
    KQVertexProgram("vsTrunkSpecDirectional"),
    KQVertexProgram("vsTrunkVertexSpecular"),
    KQVertexProgram("vsTrunkShadowReceiver"),
    KQVertexProgram("vsTrunkShadowMapPlain"),
    KQVertexProgram("vsTrunkShadowMapSpecPlain"),
    KQVertexProgram("vsTrunkShadowMapBump"),
    KQVertexProgram("vsTrunkShadowMapSpecBump"),
    KQVertexProgram("vsTrunkSpecPoint"),
    KQVertexProgram("vsTrunkSpecSpot"),
    KQVertexProgram("vsTrunkVertexLightShadowMap"),
    KQVertexProgram("vsTrunkVertexSpecularShadowMap")};
// Holds just the vertex-light programs, so program index 4 is element 0 here and index 6 is
// element 2. An index outside 4 to 6 has no entry.
const KQVertexProgram kTreeBranchVertexPrograms[3] = {
    KQVertexProgram("vsBranchVertexLight0"), KQVertexProgram("vsBranchVertexLight1"),
    KQVertexProgram("vsBranchVertexLight2")};
// Runs in the same order as the tree trunk table, entry for entry, so one program index means the
// same job in both. Keep the two in step when either changes.
const KQVertexProgram kSkinnedMeshVertexPrograms[22] = {
    KQVertexProgram("vsSkinBumpDirectional"),
    KQVertexProgram("vsSkinBumpPoint"),
    KQVertexProgram("vsSkinBumpSpot"),
    KQVertexProgram("vsSkinShadowCaster"),
    KQVertexProgram("vsSkinVertexLight0"),
    KQVertexProgram("vsSkinVertexLight1"),
    KQVertexProgram("vsSkinVertexLight2"),
    KQVertexProgram("vsSkinFog"),
    KQVertexProgram("vsSkinEnvBase"),
    KQVertexProgram("vsSkinEnvMask"),
    KQVertexProgram("vsSkinEnvBump"),
    KQVertexProgram("vsSkinSpecDirectional"),
    KQVertexProgram("vsSkinVertexSpecular"),
    KQVertexProgram("vsSkinShadowReceiver"),
    KQVertexProgram("vsSkinShadowMapPlain"),
    KQVertexProgram("vsSkinShadowMapSpecPlain"),
    KQVertexProgram("vsSkinShadowMapBump"),
    KQVertexProgram("vsSkinShadowMapSpecBump"),
    KQVertexProgram("vsSkinSpecPoint"),
    KQVertexProgram("vsSkinSpecSpot"),
    KQVertexProgram("vsSkinVertexLightShadowMap"),
    KQVertexProgram("vsSkinVertexSpecularShadowMap")};
// A single program, so there is no index to choose by.
const KQVertexProgram kXYZCTVertexProgram("vsXYZCT");
// The row follows the vertex format and the column is a KQMixProgram value: format 2 with
// kMixPrimary gives [0][1], vsMix2Primary, and any other format with kMixEnvironmentShininess
// gives [1][2], vsMix6EnvShininess.
const KQVertexProgram kMixVertexPrograms[2][3] = {
    {KQVertexProgram("vsMix2Env"), KQVertexProgram("vsMix2Primary"), KQVertexProgram("vsMix2EnvShininess")},
    {KQVertexProgram("vsMix6Env"), KQVertexProgram("vsMix6Primary"), KQVertexProgram("vsMix6EnvShininess")}};

// The pixel programs do not depend on the vertex format, so one record each serves both rows of
// the mix table.
const KQPixelProgram kTextureMixPixelProgram("psTextureMix");
const KQPixelProgram kMixEnvironmentPixelProgram("psMixEnv");
const KQPixelProgram kMixEnvironmentShininessPixelProgram("psMixEnvShininess");

// The row is a KQBatchTable value and the column the number of point or spot lights, 0 to 2.
// kBatchTreeTrunkStatic is 12, so two lights give [12][2], vsBatchTrunkStatic2. Rows must stay in
// the enum's order: swapping two would still compile but would draw with the wrong programs. A new
// table needs an enumerator and a row at the same position.
const KQVertexProgram kBatchVertexPrograms[kBatchTableCount][3] = {
    {KQVertexProgram("vsBatchStdDynamic0"), KQVertexProgram("vsBatchStdDynamic1"), KQVertexProgram("vsBatchStdDynamic2")},
    {KQVertexProgram("vsBatchStdStatic0"), KQVertexProgram("vsBatchStdStatic1"), KQVertexProgram("vsBatchStdStatic2")},
    {KQVertexProgram("vsBatchStdDark0"), KQVertexProgram("vsBatchStdDark1"), KQVertexProgram("vsBatchStdDark2")},
    {KQVertexProgram("vsBatchAltAlphaDynamic0"), KQVertexProgram("vsBatchAltAlphaDynamic1"), KQVertexProgram("vsBatchAltAlphaDynamic2")},
    {KQVertexProgram("vsBatchAltAlphaStatic0"), KQVertexProgram("vsBatchAltAlphaStatic1"), KQVertexProgram("vsBatchAltAlphaStatic2")},
    {KQVertexProgram("vsBatchAltAlphaDark0"), KQVertexProgram("vsBatchAltAlphaDark1"), KQVertexProgram("vsBatchAltAlphaDark2")},
    {KQVertexProgram("vsBatchVertexEnvDynamic0"), KQVertexProgram("vsBatchVertexEnvDynamic1"), KQVertexProgram("vsBatchVertexEnvDynamic2")},
    {KQVertexProgram("vsBatchVertexEnvStatic0"), KQVertexProgram("vsBatchVertexEnvStatic1"), KQVertexProgram("vsBatchVertexEnvStatic2")},
    {KQVertexProgram("vsBatchVertexEnvDark0"), KQVertexProgram("vsBatchVertexEnvDark1"), KQVertexProgram("vsBatchVertexEnvDark2")},
    {KQVertexProgram("vsBatchBranchDynamic0"), KQVertexProgram("vsBatchBranchDynamic1"), KQVertexProgram("vsBatchBranchDynamic2")},
    {KQVertexProgram("vsBatchBranchStatic0"), KQVertexProgram("vsBatchBranchStatic1"), KQVertexProgram("vsBatchBranchStatic2")},
    {KQVertexProgram("vsBatchTrunkDynamic0"), KQVertexProgram("vsBatchTrunkDynamic1"), KQVertexProgram("vsBatchTrunkDynamic2")},
    {KQVertexProgram("vsBatchTrunkStatic0"), KQVertexProgram("vsBatchTrunkStatic1"), KQVertexProgram("vsBatchTrunkStatic2")},
    {KQVertexProgram("vsBatchSkinDynamic0"), KQVertexProgram("vsBatchSkinDynamic1"), KQVertexProgram("vsBatchSkinDynamic2")},
    {KQVertexProgram("vsBatchSkinStatic0"), KQVertexProgram("vsBatchSkinStatic1"), KQVertexProgram("vsBatchSkinStatic2")},
    {KQVertexProgram("vsBatchMix2Dynamic0"), KQVertexProgram("vsBatchMix2Dynamic1"), KQVertexProgram("vsBatchMix2Dynamic2")},
    {KQVertexProgram("vsBatchMix2Static0"), KQVertexProgram("vsBatchMix2Static1"), KQVertexProgram("vsBatchMix2Static2")},
    {KQVertexProgram("vsBatchMix2Dark0"), KQVertexProgram("vsBatchMix2Dark1"), KQVertexProgram("vsBatchMix2Dark2")},
    {KQVertexProgram("vsBatchMix6Dynamic0"), KQVertexProgram("vsBatchMix6Dynamic1"), KQVertexProgram("vsBatchMix6Dynamic2")},
    {KQVertexProgram("vsBatchMix6Static0"), KQVertexProgram("vsBatchMix6Static1"), KQVertexProgram("vsBatchMix6Static2")},
    {KQVertexProgram("vsBatchMix6Dark0"), KQVertexProgram("vsBatchMix6Dark1"), KQVertexProgram("vsBatchMix6Dark2")}};

// Base programs come with and without detail, since ChooseShaderIndex lets a plain standard mesh
// have a detail texture; the Dark names are the dark-mapped counterparts.
const KQPixelProgram kBatchPixelBase("psBatchBase");
const KQPixelProgram kBatchPixelBaseDetail("psBatchBaseDetail");
const KQPixelProgram kBatchPixelDarkBase("psBatchDarkBase");
const KQPixelProgram kBatchPixelDarkBaseDetail("psBatchDarkBaseDetail");
// For a separate opacity map, again with and without detail, as that choice does not test for a
// detail texture either.
const KQPixelProgram kBatchPixelBaseOpacity("psBatchBaseOpacity");
const KQPixelProgram kBatchPixelBaseOpacityDetail("psBatchBaseOpacityDetail");
const KQPixelProgram kBatchPixelDarkBaseOpacity("psBatchDarkBaseOpacity");
const KQPixelProgram kBatchPixelDarkBaseOpacityDetail("psBatchDarkBaseOpacityDetail");
// No detail variants here, because the environment choice in ChooseShaderIndex turns detail
// textures away. It does let a specular mask through, hence the shininess variants.
const KQPixelProgram kBatchPixelBaseEnv("psBatchBaseEnv");
const KQPixelProgram kBatchPixelBaseEnvShininess("psBatchBaseEnvShininess");
const KQPixelProgram kBatchPixelDarkBaseEnv("psBatchDarkBaseEnv");
const KQPixelProgram kBatchPixelDarkBaseEnvShininess("psBatchDarkBaseEnvShininess");
// One program per lighting style is enough: a mix mesh with a detail, mask or separate opacity
// texture on either layer never gets a batch shader.
const KQPixelProgram kBatchPixelMix("psBatchMix");
const KQPixelProgram kBatchPixelDarkMix("psBatchDarkMix");

// Walks whole tables, so an entry added to one of them is listed without a change here, while a
// new table needs its own loop. The result has 22 + 3 + 22 + 1 + 6 + 63 = 117 names, which point
// at the records' own text and are not copies.
std::vector<const char*> KQFamilyVertexProgramNames() {
    std::vector<const char*> names;
    for (const KQVertexProgram& p : kTreeTrunkVertexPrograms) names.push_back(p.name);
    for (const KQVertexProgram& p : kTreeBranchVertexPrograms) names.push_back(p.name);
    for (const KQVertexProgram& p : kSkinnedMeshVertexPrograms) names.push_back(p.name);
    names.push_back(kXYZCTVertexProgram.name);
    for (const auto& table : kMixVertexPrograms) {
        for (const KQVertexProgram& p : table) names.push_back(p.name);
    }
    for (const auto& table : kBatchVertexPrograms) {
        for (const KQVertexProgram& p : table) names.push_back(p.name);
    }
    return names;
}

std::vector<const char*> KQFamilyPixelProgramNames() {
    // The pixel programs are separate objects, not a table, so this list of 17 is kept by hand: a
    // program left out still works for drawing but escapes any check that relies on these names.
    const KQPixelProgram* const programs[] = {&kTextureMixPixelProgram, &kMixEnvironmentPixelProgram,
                                              &kMixEnvironmentShininessPixelProgram, &kBatchPixelBase, &kBatchPixelBaseDetail, &kBatchPixelDarkBase, &kBatchPixelDarkBaseDetail, &kBatchPixelBaseOpacity, &kBatchPixelBaseOpacityDetail, &kBatchPixelDarkBaseOpacity, &kBatchPixelDarkBaseOpacityDetail, &kBatchPixelBaseEnv, &kBatchPixelBaseEnvShininess, &kBatchPixelDarkBaseEnv, &kBatchPixelDarkBaseEnvShininess, &kBatchPixelMix, &kBatchPixelDarkMix};
    std::vector<const char*> names;
    for (const KQPixelProgram* p : programs) names.push_back(p->name);
    return names;
}
