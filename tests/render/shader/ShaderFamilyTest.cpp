// The shader family on the recording backend: the shader table, the choice of a mesh's
// shader, the batch shaders' stage bindings and programs, and what the concrete classes
// write per draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/KQSceneShaderSettings.h"
#include "render/shader/KQShaderTable.h"
#include "render/shader/ShaderTestSupport.h"
#include "render/shader/family/KQFoliageParams.h"
#include "render/shader/family/KQShaderFamily.h"
#include "render/shader/optimised/KQOptimizedShaders.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;
using tavrin::test::RecordingShaderMesh;
using tavrin::test::ShaderDraw;
using tavrin::test::ShaderTest;

// Centre and radius of the sphere handed to Draw: the unit sphere at the origin.
const float kBounds[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// One texel is enough, because the tests compare which texture is bound and do not look at its
// contents.
KQComPtr<IKQSurface> Texture(const char* name) {
    auto surface = KQGeneratedSurface::Create(name, 1, 1);
    return KQComPtr<IKQSurface>(surface.Get());
}

// The second scale and offset are twice the first, so swapped components show up in a register.
// Stage(s, 3, 0.125) is expected back as (3, 6, 0.125, 0.25).
KQTextureStage Stage(const KQComPtr<IKQSurface>& surface, float scale = 1.0f, float offset = 0.0f) {
    return KQTextureStage(surface, 0, scale, scale * 2.0f, offset, offset * 2.0f, 1);
}

// ---- The choice of a mesh's shader (no device needed).

struct ChoiceCase {
    const char* what;
    std::uint32_t kind, lighting;
    void (*setup)(KQShaderMaterial&);
    std::uint32_t expected;
};

void Plain(KQShaderMaterial&) {}
// Leaves the specular colour at its default, which the expected index 1 shows to count as specular
// once the power is above 0.
void WithSpecularPowerOnly(KQShaderMaterial& m) { m.specularPower = 8.0f; }
void WithZeroPowerAndColour(KQShaderMaterial& m) {
    m.specularPower = 0.0f;
    m.specularColor = KQColor(1.0f, 0.5f, 0.5f, 1.0f);
}
void WithBlackOpaqueSpecular(KQShaderMaterial& m) {
    m.specularPower = 8.0f;
    m.specularColor = KQColor(0.0f, 0.0f, 0.0f, 1.0f);
}
// Differs from the black opaque case only in alpha. The choice therefore looks at the fourth
// component too and does not treat every black as no specular.
void WithBlackTranslucentSpecular(KQShaderMaterial& m) {
    m.specularPower = 8.0f;
    m.specularColor = KQColor(0.0f, 0.0f, 0.0f, 0.5f);
}
// Created on first use and kept until the program ends. The two stages have to refer to the same
// surface for the opacity map to count as the base map.
KQComPtr<IKQSurface>& SharedBase() {
    static KQComPtr<IKQSurface> surface = Texture("base");
    return surface;
}
void WithOpacitySameAsBase(KQShaderMaterial& m) {
    m.baseStage = Stage(SharedBase());
    m.opacityStage = Stage(SharedBase());
}
// The same surface at scale 2 instead of 1 samples other texels, so it counts as a separate
// opacity map and needs the opacity leaf.
void WithOpacityOtherScale(KQShaderMaterial& m) {
    m.baseStage = Stage(SharedBase());
    m.opacityStage = Stage(SharedBase(), 2.0f);
}
void WithOpacityMap(KQShaderMaterial& m) { m.opacityStage = Stage(Texture("opacity")); }
// Type and level are both needed: with the type alone, as in WithEnvironmentLevelZero, the choice
// falls back to the plain leaf.
void WithEnvironment(KQShaderMaterial& m) {
    m.environmentType = 1;
    m.environmentLevel = 0.5f;
}
void WithEnvironmentAndDetail(KQShaderMaterial& m) {
    WithEnvironment(m);
    m.detailStage = Stage(Texture("detail"));
}
void WithEnvironmentAndShininess(KQShaderMaterial& m) {
    WithEnvironment(m);
    m.specularMaskStage = Stage(Texture("shine"));
}
void WithEnvironmentLevelZero(KQShaderMaterial& m) { m.environmentType = 1; }
void WithShininess(KQShaderMaterial& m) { m.specularMaskStage = Stage(Texture("shine")); }
void WithBump(KQShaderMaterial& m) { m.bumpStage = Stage(Texture("bump")); }
void WithOneMixDetail(KQShaderMaterial& m) { m.detailStage = Stage(Texture("detail")); }
void WithSecondShininess(KQShaderMaterial& m) { m.specularMaskStage2 = Stage(Texture("shine2")); }
void WithSecondOpacity(KQShaderMaterial& m) { m.opacityStage2 = Stage(Texture("opacity2")); }

TEST(ChooseShaderIndexTest, PicksTheLeafOrThePlainShaderOfTheKind) {
    // The leaves of the standard kind stand in threes by lighting: dynamic, static, dark-mapped.
    // They start at 12 for plain, 15 for opacity and 18 for environment. A static mesh with an
    // opacity map is thus 15 + 1 = 16. Trees and skinned meshes have no dark-mapped leaf and use
    // the dynamic one. A material that no leaf covers gets the kind's own index, which is the
    // multi-pass shader.
    const ChoiceCase cases[] = {
        {"standard, dynamic", 1, 2, Plain, 12},
        {"standard, static", 1, 3, Plain, 13},
        {"standard, dark-mapped", 1, 1, Plain, 14},
        {"standard, unknown lighting counts as dynamic", 1, 9, Plain, 12},
        {"specular power alone", 1, 2, WithSpecularPowerOnly, 1},
        {"power 0 with a coloured specular is no specular", 1, 2, WithZeroPowerAndColour, 12},
        {"black opaque specular colour is no specular", 1, 2, WithBlackOpaqueSpecular, 12},
        {"black specular with alpha 0.5 is specular", 1, 2, WithBlackTranslucentSpecular, 1},
        {"opacity map equal to the base", 1, 2, WithOpacitySameAsBase, 12},
        {"opacity map of the base with another scale", 1, 3, WithOpacityOtherScale, 16},
        {"separate opacity map, dark-mapped", 1, 1, WithOpacityMap, 17},
        {"environment map", 1, 2, WithEnvironment, 18},
        {"environment map, static", 1, 3, WithEnvironment, 19},
        {"environment map, dark-mapped", 1, 1, WithEnvironment, 20},
        {"environment with a shininess map", 1, 2, WithEnvironmentAndShininess, 18},
        {"environment and detail: multi-pass", 1, 2, WithEnvironmentAndDetail, 1},
        {"environment level 0 is no environment", 1, 2, WithEnvironmentLevelZero, 12},
        {"shininess without environment", 1, 2, WithShininess, 1},
        {"bump map", 1, 2, WithBump, 1},
        {"tree trunk, dynamic", 4, 2, Plain, 23},
        {"tree trunk, static", 4, 3, Plain, 24},
        {"tree trunk, dark-mapped gets the dynamic leaf", 4, 1, Plain, 23},
        {"tree trunk with a separate opacity map", 4, 2, WithOpacityMap, 4},
        {"tree branch, static", 5, 3, Plain, 22},
        {"tree branch, dark-mapped", 5, 1, Plain, 21},
        {"skinned, static", 3, 3, Plain, 26},
        {"skinned, dark-mapped", 3, 1, Plain, 25},
        {"skinned with a bump map", 3, 2, WithBump, 3},
        {"mix, dynamic", 2, 2, Plain, 27},
        {"mix, static", 2, 3, Plain, 28},
        {"mix, dark-mapped", 2, 1, Plain, 29},
        {"mix with one detail map", 2, 2, WithOneMixDetail, 2},
        {"mix with a second shininess map", 2, 2, WithSecondShininess, 2},
        {"mix with a second opacity map", 2, 2, WithSecondOpacity, 2},
        {"XYZCT", 0, 2, Plain, 0},
        {"kind 7 is drawn by the standard shader's entry", 7, 2, Plain, 7},
        {"kind 11", 11, 3, Plain, 11},
        {"kind 20 is taken as it is", 20, 2, WithBump, 20},
        {"kind 29", 29, 1, WithSpecularPowerOnly, 29},
        {"kind 30 is drawn as kind 1", 30, 3, Plain, 13},
        {"the largest kind is drawn as kind 1", 0xFFFFFFFFu, 2, WithBump, 1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A null device will do, because the mesh is only asked about its material and lighting
        // and is not drawn.
        plat::RecordingGfxDevice* none = nullptr;
        RecordingShaderMesh mesh(none);
        mesh.shaderType = c.kind;
        mesh.lightingType = c.lighting;
        c.setup(mesh.material);
        EXPECT_EQ(ChooseShaderIndex(mesh), c.expected);
    }
}

TEST(ShaderTableTest, EachEntryCarriesItsIndexAndKindsSixToElevenRepeatTheFirstSix) {
    for (std::uint32_t i = 0; i < kShaderTableSize; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(gShaderTable[i], nullptr);
        // Kinds 6 to 11 report the id of the shader they repeat, so entry 8 gives 8 % 6 = 2. From
        // 12 on, the id is the table index.
        EXPECT_EQ(gShaderTable[i]->GetShaderId(), i < 12 ? i % 6 : i);
        if (i >= 6 && i < 12) {
            // The same object and not merely one with the same id, as the pointers are compared.
            EXPECT_EQ(gShaderTable[i], gShaderTable[i - 6]);
        }
    }
    // The leaves derive from the shader of their layout.
    EXPECT_NE(dynamic_cast<KQShaderTreeBranch*>(gShaderTable[22]), nullptr);
    // Trunk and branch shaders are told apart in both directions: entry 23 has to be a trunk and
    // must not pass for a branch.
    EXPECT_EQ(dynamic_cast<KQShaderTreeBranch*>(gShaderTable[23]), nullptr);
    EXPECT_NE(dynamic_cast<KQShaderTreeTrunk*>(gShaderTable[23]), nullptr);
    EXPECT_NE(dynamic_cast<KQShaderSkinnedMesh*>(gShaderTable[26]), nullptr);
    EXPECT_NE(dynamic_cast<KQShaderMix*>(gShaderTable[29]), nullptr);
    EXPECT_NE(dynamic_cast<KQShaderStandard*>(gShaderTable[20]), nullptr);
    ASSERT_NE(gProjectionShader, nullptr);
    // This shader stands outside the table, so it carries the id that stands for no entry.
    EXPECT_EQ(gProjectionShader->GetShaderId(), KQBaseShader::kNoShader);
}

// ---- Drawing, on the recording device.

class ShaderFamilyTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        // The environment stage is a global that outlives the fixture. It is saved before being
        // replaced and put back in TearDown.
        previousEnvironment = gEnvironmentStage;
        gEnvironmentStage = Stage(env);
        // Tests switch single layers off without restoring them, so the whole array is set here
        // and again in TearDown.
        for (bool& layer : gShaderLayers) layer = true;
    }
    void TearDown() override {
        gEnvironmentStage = previousEnvironment;
        for (bool& layer : gShaderLayers) layer = true;
        ShaderTest::TearDown();
    }
    plat::GfxTexture* Tex(const KQComPtr<IKQSurface>& surface) { return renderer->GetSurfaceTexture(surface.Get()); }
    // Every device stage holds the sentinel texture.
    void FillStages() {
        // Gives each stage a known texture that no material uses. After a draw, a stage still
        // holding it was left alone, while a null one was unbound on purpose.
        for (std::uint32_t stage = 0; stage < 4; ++stage) device->SetTexture(stage, Tex(sentinel));
    }
    void FillMaterial(RecordingShaderMesh& mesh) {
        KQShaderMaterial& m = mesh.material;
        m.baseStage = Stage(base);
        m.baseStage2 = Stage(base2);
        // The odd scale and offset keep this map from counting as the base map and make its
        // transform easy to recognise in the registers.
        m.opacityStage = Stage(opacity, 3.0f, 0.125f);
        m.mixStage = Stage(mix);
        m.environmentType = 1;
        m.environmentLevel = 0.75f;
        // The dark map belongs to the mesh and not to the material, so it has to be set
        // separately.
        mesh.darkMap = Stage(dark);
    }
    std::vector<float> VertexRegister(std::int32_t reg) {
        float value[4];
        device->GetVertexShaderConstant(reg, value);
        return {value[0], value[1], value[2], value[3]};
    }
    // Counts the calls that begin at this register. A write of several registers counts for its
    // first one only. The cast is needed because the register numbers go down to negative values.
    std::size_t ConstantWritesTo(std::int32_t reg) {
        std::size_t count = 0;
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op == plat::GfxOp::SetVertexShaderConstant && static_cast<std::int32_t>(call.a) == reg) ++count;
        }
        return count;
    }

    // Created with the fixture object, before SetUp runs, which already needs the environment
    // surface.
    KQComPtr<IKQSurface> base = Texture("base"), base2 = Texture("base2"), detail = Texture("detail"),
                         opacity = Texture("opacity"), mix = Texture("mix"), shine = Texture("shine"),
                         dark = Texture("dark"), env = Texture("env"), sentinel = Texture("sentinel");
    // Holds the global environment stage for the length of one test.
    KQTextureStage previousEnvironment;
};

// What a device stage holds at the draw: 'k' kept (the sentinel), 'B' base 1, '2' base 2,
// 'D' detail 1, 'O' opacity 1, 'M' mix map, 'E' the environment, 'S' shininess 1, 'K' dark map.
struct LeafCase {
    std::uint32_t index;
    const char* programs;      // the vertex programs' names without the light count
    const char* pixelOptional;  // with the optional map (detail, or shininess)
    const char* pixelPlain;     // without it
    // Four letters, one for each device stage from 0 to 3, read with the key above. For example,
    // "KBDk" means dark map, base, detail, and stage 3 untouched.
    const char* stagesOptional;
    const char* stagesPlain;
    // Decides which stage of the material the test fills to switch the optional map on: shininess
    // for the environment leaves, detail for the rest.
    bool optionalIsShininess;
};

TEST_F(ShaderFamilyTest, EachLeafBindsItsStagesAndPicksItsProgramsByLightCount) {
    // In the dark-mapped rows the dark map takes stage 0 and moves the other maps up by one. The
    // mix rows have the same entries in both columns, because a detail map changes nothing for
    // those leaves.
    const LeafCase cases[] = {
        {12, "vsBatchStdDynamic", "psBatchBaseDetail", "psBatchBase", "BDkk", "Bkkk", false},
        {13, "vsBatchStdStatic", "psBatchBaseDetail", "psBatchBase", "BDkk", "Bkkk", false},
        {14, "vsBatchStdDark", "psBatchDarkBaseDetail", "psBatchDarkBase", "KBDk", "KBkk", false},
        {15, "vsBatchAltAlphaDynamic", "psBatchBaseOpacityDetail", "psBatchBaseOpacity", "BODk", "BOkk", false},
        {16, "vsBatchAltAlphaStatic", "psBatchBaseOpacityDetail", "psBatchBaseOpacity", "BODk", "BOkk", false},
        {17, "vsBatchAltAlphaDark", "psBatchDarkBaseOpacityDetail", "psBatchDarkBaseOpacity", "KBOD", "KBOk", false},
        {18, "vsBatchVertexEnvDynamic", "psBatchBaseEnvShininess", "psBatchBaseEnv", "BESk", "BEkk", true},
        {19, "vsBatchVertexEnvStatic", "psBatchBaseEnvShininess", "psBatchBaseEnv", "BESk", "BEkk", true},
        {20, "vsBatchVertexEnvDark", "psBatchDarkBaseEnvShininess", "psBatchDarkBaseEnv", "KBES", "KBEk", true},
        {21, "vsBatchBranchDynamic", "psBatchBaseDetail", "psBatchBase", "BDkk", "Bkkk", false},
        {22, "vsBatchBranchStatic", "psBatchBaseDetail", "psBatchBase", "BDkk", "Bkkk", false},
        {23, "vsBatchTrunkDynamic", "psBatchBaseDetail", "psBatchBase", "BDkk", "Bkkk", false},
        {24, "vsBatchTrunkStatic", "psBatchBaseDetail", "psBatchBase", "BDkk", "Bkkk", false},
        {25, "vsBatchSkinDynamic", "psBatchBaseDetail", "psBatchBase", "BDkk", "Bkkk", false},
        {26, "vsBatchSkinStatic", "psBatchBaseDetail", "psBatchBase", "BDkk", "Bkkk", false},
        {27, "vsBatchMix2Dynamic", "psBatchMix", "psBatchMix", "B2Mk", "B2Mk", false},
        {28, "vsBatchMix2Static", "psBatchMix", "psBatchMix", "B2Mk", "B2Mk", false},
        {29, "vsBatchMix2Dark", "psBatchDarkMix", "psBatchDarkMix", "KB2M", "KB2M", false},
    };
    // One more light than the programs can take, so that the limit of two is reached and passed.
    KQShaderLight lights[3];
    for (KQShaderLight& light : lights) {
        light.type = KQShaderLight::kPoint;
        light.attenuationEnd = 10.0f;
    }
    // Turns a letter into the texture it stands for. Anything not listed, 'k' included, means the
    // sentinel.
    auto texture = [&](char code) -> plat::GfxTexture* {
        switch (code) {
            case 'B': return Tex(base);
            case '2': return Tex(base2);
            case 'D': return Tex(detail);
            case 'O': return Tex(opacity);
            case 'M': return Tex(mix);
            case 'E': return Tex(env);
            case 'S': return Tex(shine);
            case 'K': return Tex(dark);
            default: return Tex(sentinel);
        }
    };
    auto& nodeLights = KQShaderLightSet::Get().GetList(KQShaderLightSet::kNodeLights);
    for (const LeafCase& c : cases) {
        for (bool optional : {false, true}) {
            for (std::uint32_t count = 0; count <= 3; ++count) {
                SCOPED_TRACE(std::to_string(c.index) + (optional ? " with its optional map, " : ", ") +
                             std::to_string(count) + " lights");
                // The list is shared and the draw reads it, so it is rebuilt for each combination.
                nodeLights.clear();
                for (std::uint32_t i = 0; i < count; ++i) nodeLights.push_back(&lights[i]);
                RecordingShaderMesh mesh(device);
                FillMaterial(mesh);
                // The conditional picks one of two material stages, and the assignment then goes
                // to the one picked.
                if (optional) (c.optionalIsShininess ? mesh.material.specularMaskStage : mesh.material.detailStage) =
                                  Stage(c.optionalIsShininess ? shine : detail);
                // Repeated before each draw, since the previous one left its own textures bound
                // and a stage that should be kept could not be told from a stale one.
                FillStages();
                // Goes straight to the table entry and past ChooseShaderIndex, so the leaf under
                // test is drawn even for a material that would normally be sent to another shader.
                gShaderTable[c.index]->Draw(mesh, kBounds, 100.0f);
                ASSERT_EQ(mesh.draws.size(), 1u);
                const ShaderDraw& d = mesh.draws[0];
                // The light count is part of the program's name and stops at 2: leaf 12 with three
                // lights uses "vsBatchStdDynamic2".
                EXPECT_EQ(d.vertexProgram, std::string(c.programs) + std::to_string(std::min(count, 2u)));
                EXPECT_EQ(d.pixelProgram, optional ? c.pixelOptional : c.pixelPlain);
                EXPECT_TRUE(d.lightingStream);
                EXPECT_FALSE(d.tangents);
                const char* stages = optional ? c.stagesOptional : c.stagesPlain;
                for (std::uint32_t stage = 0; stage < 4; ++stage)
                    EXPECT_EQ(d.stages[stage], texture(stages[stage])) << "stage " << stage << " should be "
                                                                       << stages[stage];
            }
        }
    }
    // The list holds addresses of the local lights, so it is emptied before they go out of scope.
    nodeLights.clear();
}

TEST_F(ShaderFamilyTest, ALeafLoadsItsCoordinateTransformsAmbientAndEnvironmentRegisters) {
    RecordingShaderMesh mesh(device);
    FillMaterial(mesh);
    // Scale 4 and offset 0.25 differ from the opacity stage's 3 and 0.125, so a transform written
    // to the wrong register would be noticed.
    mesh.material.detailStage = Stage(detail, 4.0f, 0.25f);
    // Added to the white ambient: 1 + 0.25, 1 + 0.5 and 1 + 0. The sum is not clamped to 1, and
    // the emissive alpha of 0 does not reach the register.
    mesh.material.emissiveColor = KQColor(0.25f, 0.5f, 0.0f, 0.0f);
    gShaderTable[15]->Draw(mesh, kBounds, 100.0f);
    EXPECT_EQ(VertexRegister(-87), (std::vector<float>{4.0f, 8.0f, 0.25f, 0.5f})) << "the detail transform";
    EXPECT_EQ(VertexRegister(-85), (std::vector<float>{3.0f, 6.0f, 0.125f, 0.25f})) << "the opacity transform";
    // No room: white plus the emissive colour, alpha 1.
    EXPECT_EQ(VertexRegister(-80), (std::vector<float>{1.25f, 1.5f, 1.0f, 1.0f}));

    // Clears the recorded calls, so that the last check counts only what the environment leaf
    // writes. The material still has its detail map at that point.
    device->Forget();
    gShaderTable[18]->Draw(mesh, kBounds, 100.0f);
    float level[4];
    device->GetPixelShaderConstant(4, level);
    // The level is repeated in the four components of pixel constant 4.
    EXPECT_EQ(std::vector<float>(level, level + 4), (std::vector<float>{0.75f, 0.75f, 0.75f, 0.75f}));
    EXPECT_EQ(VertexRegister(KQShaderRegister::kEnvironmentMatrix), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(VertexRegister(KQShaderRegister::kEnvironmentMatrix + 3), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(ConstantWritesTo(-87), 0u) << "the environment leaf loads no detail transform";
}

TEST_F(ShaderFamilyTest, TextureMixLeavesChooseTheirTableByVertexFormat) {
    RecordingShaderMesh mesh(device);
    FillMaterial(mesh);
    // Format 6 switches the leaf from the "Mix2" programs to the "Mix6" ones. The material stays
    // the same.
    mesh.vertexFormat = 6;
    gShaderTable[28]->Draw(mesh, kBounds, 100.0f);
    gShaderTable[29]->Draw(mesh, kBounds, 100.0f);
    mesh.vertexFormat = 11;
    {
        AssertRecorder asserts;
        // Format 11 has no mix table. The leaf asserts and still draws, with its own pixel program
        // but the vertex program the previous draw left on the device.
        gShaderTable[27]->Draw(mesh, kBounds, 100.0f);
        EXPECT_TRUE(asserts.Fired("0"));
    }
    ASSERT_EQ(mesh.draws.size(), 3u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsBatchMix6Static0");
    EXPECT_EQ(mesh.draws[1].vertexProgram, "vsBatchMix6Dark0");
    EXPECT_EQ(mesh.draws[2].vertexProgram, "vsBatchMix6Dark0") << "an unknown format keeps the current program";
    EXPECT_EQ(mesh.draws[2].pixelProgram, "psBatchMix");
}

TEST_F(ShaderFamilyTest, ForcedMultipassSendsALeafThroughItsBasesPasses) {
    // Entry 12 would otherwise draw once. With the setting on it goes through the lighting pass
    // first and then the primary pass.
    gCoreShaderSettings.useMultipassPipeline = true;
    RecordingShaderMesh mesh(device);
    mesh.material.baseStage = Stage(base);
    gShaderTable[12]->Draw(mesh, kBounds, 100.0f);
    // An ASSERT, because the next lines read the first two draws. More passes may follow, so only
    // a minimum is required.
    ASSERT_GE(mesh.draws.size(), 2u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsVertexLight0");
    EXPECT_EQ(mesh.draws[1].pixelProgram, "psDefault") << "the standard primary pass";
}

TEST_F(ShaderFamilyTest, XYZCTDrawsOnePassTexturedOrUntextured) {
    RecordingShaderMesh mesh(device);
    mesh.shaderType = 0;
    FillStages();
    // Mode 0 means that blending is on, as the recorded blendEnable of 1 below shows.
    mesh.material.blend.mode = 0;
    // The first draw has no base map and so takes the untextured program. It has to unbind stage
    // 0, where FillStages left the sentinel.
    DrawMeshWithShader(mesh, kBounds, 100.0f);
    mesh.material.baseStage = Stage(base);
    gCoreShaderSettings.useMultipassPipeline = true;  // shader id 0 never goes multi-pass
    DrawMeshWithShader(mesh, kBounds, 100.0f);
    ASSERT_EQ(mesh.draws.size(), 2u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsXYZCT");
    EXPECT_EQ(mesh.draws[0].pixelProgram, "psUntextured");
    EXPECT_EQ(mesh.draws[0].stages[0], nullptr) << "stage 0 unbound";
    EXPECT_EQ(mesh.draws[0].blendEnable, 1u) << "the material's blend";
    EXPECT_FALSE(mesh.draws[0].lightingStream);
    EXPECT_EQ(mesh.draws[1].pixelProgram, "psTextured");
    EXPECT_EQ(mesh.draws[1].stages[0], Tex(base));
}

TEST_F(ShaderFamilyTest, StandardPrimaryPassFollowsDetailAndLayerSwitches) {
    struct Case {
        const char* what;
        bool lighting, baseLayer, detailLayer, hasDetail;
        const char* pixel;  // "" when nothing is drawn
        // What stages 0 and 1 hold at the draw. With the detail layer off, the detail map is still
        // bound to stage 1, but the program does not use it. With the detail layer alone, the map
        // takes stage 0 as well.
        char stage0, stage1;  // 'B' base, 'D' detail, 'k' kept
        bool setsBlend;
    };
    const Case cases[] = {
        {"no detail map", true, true, true, false, "psDefault", 'B', 'k', false},
        {"with detail map", true, true, true, true, "psTwoTexture", 'B', 'D', false},
        {"detail layer off", true, true, false, true, "psDefault", 'B', 'D', false},
        {"detail layer alone", true, false, true, true, "psDefault", 'D', 'D', false},
        {"base and detail layers off", true, false, false, true, "", 'k', 'k', false},
        {"lighting layer off: first pass", false, true, true, false, "psDefault", 'B', 'k', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gShaderLayers[0] = c.lighting;
        gShaderLayers[1] = c.baseLayer;
        gShaderLayers[2] = c.detailLayer;
        RecordingShaderMesh mesh(device);
        mesh.material.baseStage = Stage(base);
        // The material asks for blending while the device is set to none below. The recorded state
        // then tells whether the pass applied the material's blend or left the device as it was.
        mesh.material.blend.mode = 0;  // blended, so that its state shows
        if (c.hasDetail) mesh.material.detailStage = Stage(detail);
        FillStages();
        ApplyBlendState(kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
        // The trunk shader inherits the standard pass but has its own program table, so the vertex
        // program's name shows whose table was used.
        KQShaderTreeTrunk trunk;
        trunk.DrawPrimaryPass(mesh);
        // With both layers off there is no draw to examine, and reading the first one would go
        // past the end of an empty vector.
        if (!*c.pixel) {
            EXPECT_TRUE(mesh.draws.empty());
            continue;
        }
        ASSERT_EQ(mesh.draws.size(), 1u);
        const ShaderDraw& d = mesh.draws[0];
        EXPECT_EQ(d.pixelProgram, c.pixel);
        EXPECT_EQ(d.vertexProgram, "vsTrunkShadowCaster") << "program 3 of the shader's own table";
        EXPECT_EQ(d.stages[0], c.stage0 == 'B' ? Tex(base) : Tex(detail));
        EXPECT_EQ(d.stages[1], c.stage1 == 'D' ? Tex(detail) : Tex(sentinel));
        // With the lighting layer off, nothing has been drawn before this pass. It then has to set
        // up blend and depth itself, while otherwise it keeps what the earlier pass left.
        EXPECT_EQ(d.blendEnable, c.setsBlend ? 1u : 0u);
        if (c.setsBlend) {
            EXPECT_EQ(d.zWrite, 1u);
            EXPECT_EQ(d.zFunc, plat::kCmpNever + 3);
        }
    }
}

TEST_F(ShaderFamilyTest, MixPrimaryPassDrawsTheSecondLayerOnlyWithBothDetailMaps) {
    struct Case {
        const char* what;
        bool lighting, baseLayer, detail1, detail2;
        std::size_t draws;
        // Zero means that the source factor is not checked, as in the row where no second layer is
        // drawn.
        std::uint32_t secondSource;  // the second draw's source blend
    };
    // The second layer needs both detail maps. Its blend depends on what lies below it: source
    // alpha over a lit first layer, destination colour when lighting is off, and the material's
    // own factor when it is the first thing drawn.
    const Case cases[] = {
        {"one detail map: first layer only", true, true, true, false, 1, 0},
        {"both detail maps", true, true, true, true, 2, plat::kBlendSrcAlpha},
        {"lighting off: the second layer multiplies", false, true, true, true, 2, plat::kBlendDestColor},
        {"lighting and base off: the second layer is first", false, false, true, true, 1, plat::kBlendOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gShaderLayers[0] = c.lighting;
        gShaderLayers[1] = c.baseLayer;
        RecordingShaderMesh mesh(device);
        FillMaterial(mesh);
        // Source factor One differs from the two factors the second layer sets for itself, so the
        // last row can show that the material's blend was used.
        mesh.material.blend = KQBlendState{kBlend_On, kBlendFactor_One, kBlendFactor_One};
        if (c.detail1) mesh.material.detailStage = Stage(detail);
        // The base texture serves as the second detail map, since only its presence matters here.
        if (c.detail2) mesh.material.detailStage2 = Stage(base);
        mesh.vertexFormat = 6;
        ApplyBlendState(kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
        KQShaderMix().DrawPrimaryPass(mesh);
        ASSERT_EQ(mesh.draws.size(), c.draws);
        // The second layer when there are two draws or the base layer is off, otherwise the first
        // layer.
        const ShaderDraw& last = mesh.draws.back();
        EXPECT_EQ(last.vertexProgram, "vsMix6Primary");
        EXPECT_EQ(last.pixelProgram, "psTextureMix");
        EXPECT_EQ(last.stages[2], Tex(mix));
        if (c.detail2) {
            // The first detail map moves to stage 0 for the second layer, the place where a base
            // map would be.
            EXPECT_EQ(last.stages[0], Tex(detail));
            if (c.secondSource) {
                EXPECT_EQ(last.source, c.secondSource);
            }
        }
    }
}

TEST_F(ShaderFamilyTest, MixEnvironmentPassDependsOnTheTypeTheMapAndShininess) {
    RecordingShaderMesh mesh(device);
    FillMaterial(mesh);
    KQShaderMix shader;
    // These types draw nothing and raise no complaint, unlike type 7 at the end of the test.
    for (std::uint32_t type : {0u, 2u, 3u}) {
        mesh.material.environmentType = type;
        shader.DrawEnvironmentPass(mesh);
    }
    mesh.material.environmentType = 1;
    // The fixture fills gEnvironmentStage, but this pass uses the map given to SetEnvironmentMap,
    // and none has been given yet.
    shader.DrawEnvironmentPass(mesh);  // no environment map set
    EXPECT_TRUE(mesh.draws.empty());

    KQCoreShader::SetEnvironmentMap(env.Get());
    shader.DrawEnvironmentPass(mesh);
    mesh.material.specularMaskStage = Stage(shine);
    mesh.vertexFormat = 6;
    // The shininess map adds its own program and takes stage 0. The format changes from the "Mix2"
    // to the "Mix6" programs at the same time.
    shader.DrawEnvironmentPass(mesh);
    gShaderLayers[5] = false;
    shader.DrawEnvironmentPass(mesh);
    // Reset before the ASSERT below, which could leave the test early and let the map pass on to
    // other tests.
    KQCoreShader::SetEnvironmentMap(nullptr);
    ASSERT_EQ(mesh.draws.size(), 3u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsMix2Env");
    EXPECT_EQ(mesh.draws[0].pixelProgram, "psMixEnv");
    EXPECT_EQ(mesh.draws[0].stages[3], Tex(env));
    EXPECT_EQ(mesh.draws[0].blendEnable, 0u) << "all layers on: the pass sets no blend itself";
    EXPECT_EQ(mesh.draws[1].vertexProgram, "vsMix6EnvShininess");
    EXPECT_EQ(mesh.draws[1].pixelProgram, "psMixEnvShininess");
    EXPECT_EQ(mesh.draws[1].stages[0], Tex(shine));
    // The shininess map is still set. Switching off layer 5 alone brings back the program without
    // it.
    EXPECT_EQ(mesh.draws[2].pixelProgram, "psMixEnv") << "shininess layer off";
    float level[4];
    device->GetPixelShaderConstant(4, level);
    EXPECT_FLOAT_EQ(level[0], 0.75f);

    AssertRecorder asserts;
    mesh.material.environmentType = 7;
    shader.DrawEnvironmentPass(mesh);
    EXPECT_TRUE(asserts.Fired("0"));
}

TEST_F(ShaderFamilyTest, TreeShadersWriteSwaySphereAndDensityAndBoundTheWindSlot) {
    ResetFoliageWind();
    // Slot 42 gets the only wind set here, so the expected values can only come from reading the
    // chosen slot.
    gWindStrength[42] = 2.0f;
    gWindDirection[42] = KQVector3(1.0f, 0.5f, 0.0f);
    gFoliageWindSlot = 42;
    gFoliageSwayX = 0.1f;
    gFoliageSwayY = 0.2f;
    gFoliageSwayAmount = 0.5f;
    gFoliageDensity = 0.25f;
    RecordingShaderMesh mesh(device);
    mesh.sphere[0] = 1.0f;
    mesh.sphere[1] = 2.0f;
    mesh.sphere[2] = 3.0f;
    mesh.sphere[3] = 4.0f;

    gShaderTable[23]->Draw(mesh, kBounds, 100.0f);  // a trunk leaf: register 4 only
    // Two sway values, then the wind: direction times strength times sway amount, that is 1 * 2 *
    // 0.5 = 1 and 0.5 * 2 * 0.5 = 0.5.
    EXPECT_EQ(VertexRegister(4), (std::vector<float>{0.1f, 0.2f, 1.0f, 0.5f}));
    EXPECT_EQ(ConstantWritesTo(5), 0u);
    EXPECT_EQ(ConstantWritesTo(6), 0u);

    device->Forget();
    // A branch leaf also writes the mesh's sphere to register 5 and the density, repeated four
    // times, to register 6. The trunk leaf above wrote neither.
    gShaderTable[21]->Draw(mesh, kBounds, 100.0f);
    EXPECT_EQ(ConstantWritesTo(4), 1u);
    EXPECT_EQ(VertexRegister(5), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(VertexRegister(6), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));

    // One slot beyond the end, one below zero and the largest int. A test of the upper bound alone
    // would let -1 read before the table.
    for (std::int32_t slot : {100, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(slot);
        gFoliageWindSlot = slot;
        gShaderTable[5]->Draw(mesh, kBounds, 100.0f);
        // The sway is still written. Only the wind half of the register falls to zero.
        EXPECT_EQ(VertexRegister(4), (std::vector<float>{0.1f, 0.2f, 0.0f, 0.0f})) << "no wind outside the table";
    }
    // The foliage values are globals, so they go back to neutral settings for the tests that
    // follow.
    gFoliageWindSlot = 0;
    gFoliageDensity = 1.0f;
    gFoliageSwayX = gFoliageSwayY = gFoliageSwayAmount = 0.0f;
    ResetFoliageWind();
}

TEST_F(ShaderFamilyTest, ProgramTablesOfTheTreeAndSkinnedShaders) {
    // Gives the name of the vertex program now set on the device, so that a selection can be
    // checked without drawing anything.
    auto current = [&] {
        return std::string(device->GetProgramName(plat::RecordingGfxDevice::GetProgramId(device->GetVertexProgram())));
    };
    KQShaderTreeBranch branch;
    KQShaderTreeTrunk trunk;
    KQShaderSkinnedMesh skinned;
    branch.SelectVertexProgram(5);
    EXPECT_EQ(current(), "vsBranchVertexLight1");
    branch.SelectVertexProgram(3);
    // The branch table has the trunk's shadow caster at index 3, not a program of its own.
    EXPECT_EQ(current(), "vsTrunkShadowCaster");
    trunk.SelectVertexProgram(19);
    EXPECT_EQ(current(), "vsTrunkSpecSpot");
    trunk.SelectVertexProgram(21);
    EXPECT_EQ(current(), "vsTrunkVertexSpecularShadowMap");
    skinned.SelectVertexProgram(20);
    EXPECT_EQ(current(), "vsSkinVertexLightShadowMap");
    EXPECT_FALSE(branch.LightsShadowMapInPass()) << "a branch's lighting has no shadow-mapped form";
    EXPECT_TRUE(skinned.LightsShadowMapInPass());
    // Sets a known program first, so that the selection refused below can be seen to change
    // nothing.
    skinned.SelectVertexProgram(0);
    EXPECT_EQ(current(), "vsSkinBumpDirectional");
    AssertRecorder asserts;
    // Index 21 was valid for the trunk above, and 22 is the first one refused.
    skinned.SelectVertexProgram(22);
    EXPECT_EQ(current(), "vsSkinBumpDirectional") << "an index past the table sets nothing";
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(ShaderFamilyTest, SkinnedShadersLoadTheBonePaletteEveryDraw) {
    KQMatrix bones[2];
    // Bone 1 is a plain shift by (5, 6, 7), held in the last row of the matrix. Bone 0 stays at
    // its default.
    bones[1] = KQMatrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 5.0f, 6.0f, 7.0f, 1.0f);
    KQSetSkinPalette(bones, 2);
    RecordingShaderMesh mesh(device);
    mesh.shaderType = KQShaderMesh::kKindSkinned;
    DrawMeshWithShader(mesh, kBounds, 100.0f);
    ASSERT_EQ(mesh.draws.size(), 1u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsBatchSkinDynamic0");
    EXPECT_EQ(VertexRegister(4), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    // A bone takes three registers from 4 on, so bone 1 fills 7 to 9. Each holds one column and
    // ends in one part of the shift: 5 in register 7, 6 in 8 and 7 in 9.
    EXPECT_EQ(VertexRegister(7), (std::vector<float>{1.0f, 0.0f, 0.0f, 5.0f})) << "bone 1, first column";
    EXPECT_EQ(VertexRegister(9), (std::vector<float>{0.0f, 0.0f, 1.0f, 7.0f}));
    // The palette was set from a local array, so it is released before the array goes out of
    // scope.
    KQSetSkinPalette(nullptr, 0);
}

TEST_F(ShaderFamilyTest, AShaderKindPastTheTableIsReportedAndDrawnAsStandard) {
    // Has to exist before the draw in order to catch the message the draw writes.
    ChannelCapture channel(0);
    RecordingShaderMesh mesh(device);
    mesh.shaderType = 1000;
    DrawMeshWithShader(mesh, kBounds, 100.0f);
    ASSERT_EQ(mesh.draws.size(), 1u);
    // Kind 1000 is taken as kind 1, and the usual choice then finds leaf 12, the dynamic one, with
    // no lights.
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsBatchStdDynamic0");
    EXPECT_NE(channel.Text().find("shader kind 1000"), std::string::npos) << channel.Text();
}

TEST_F(ShaderFamilyTest, TheProjectionShaderDrawsNothing) {
    RecordingShaderMesh mesh(device);
    gProjectionShader->DrawPrimaryPass(mesh);
    EXPECT_TRUE(mesh.draws.empty());
    // Stricter than having no draws: the pass must not touch the device at all, not even to set a
    // texture or a program.
    EXPECT_TRUE(device->GetCalls().empty());
}

}  // namespace
