// The core shader on the recording backend: which lights go into which of the four lists,
// and the passes each list gives, with their programs, blend, alpha and depth states.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "render/KQSceneShaderSettings.h"
#include "render/KQSolidSurface.h"
#include "render/shader/family/KQShaderFamily.h"
#include "render/shader/ShaderTestSupport.h"
#include "render/texture/KQTextureSurface.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::RecordingShaderMesh;
using tavrin::test::ShaderDraw;
using tavrin::test::ShaderTest;
using tavrin::test::TestShader;

// Draws go to a recording device and a recording mesh, which keeps one ShaderDraw per draw with
// the programs and states of that moment. A test fills the light lists of the shared
// KQShaderLightSet, sets the global shader settings, then calls ChooseLights, a single pass
// function or the whole Draw, and compares what was recorded. Settings, fog, shader layers and the
// render mode are global, so they must be set before the draw, and several tests put them back
// themselves. This sphere of radius 1 at the origin is the bounds for tests where distance does
// not matter.
const float kBounds[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The red value serves as a tag: the pass tests read it back from the light constants to tell
// which light landed in which slot.
KQShaderLight PointLight(float red) {
    KQShaderLight light;
    light.type = KQShaderLight::kPoint;
    light.color = KQColor(red, 0.5f, 0.25f, 1.0f);
    light.attenuationEnd = 10.0f;
    return light;
}

// A small texture surface for stages that need one (its pixels never matter here).
KQComPtr<IKQSurface> Texture() {
    auto surface = KQGeneratedSurface::Create("test", 1, 1);
    return KQComPtr<IKQSurface>(surface.Get());
}

class CoreShaderTest : public ShaderTest {
protected:
    // The lists as text: "S" the sun, "R" the room light, "N" the node light, "2" a second
    // room light.
    std::string Names(const std::vector<KQShaderLight*>& list) {
        std::string text;
        // Lights are told apart by address, so order and repeats survive: a light listed twice
        // gives its letter twice, as in "RRNN".
        for (KQShaderLight* light : list) {
            if (light == &KQShaderLightSet::Get().GetSun()) text += 'S';
            else if (light == &room) text += 'R';
            else if (light == &room2) text += '2';
            else if (light == &node) text += 'N';
        }
        return text;
    }
    // Runs the choice of lights without drawing. The bars stay when a list is empty: "S||R2|" is
    // the sun in vertex diffuse, both room lights in pixel diffuse and nothing in the two specular
    // lists.
    std::string Lists(const KQShaderMesh& mesh, float pixelSize) {
        KQLightLists lists;
        KQCoreShader::ChooseLights(mesh, lists, pixelSize);
        return Names(lists.vertexDiffuse) + "|" + Names(lists.vertexSpecular) + "|" + Names(lists.pixelDiffuse) +
               "|" + Names(lists.pixelSpecular);
    }

    // The light set holds pointers to these members. GoogleTest makes a new fixture for each test,
    // so shadow flags set in one test do not reach the next.
    KQShaderLight room = PointLight(0.25f);
    KQShaderLight room2 = PointLight(0.75f);
    KQShaderLight node = PointLight(0.5f);
};

TEST_F(CoreShaderTest, LightChoiceFillsTheFourListsByMeshMaterialAndSize) {
    KQShaderLightSet& set = KQShaderLightSet::Get();
    set.GetList(KQShaderLightSet::kRoomLights).push_back(&room);
    set.GetList(KQShaderLightSet::kNodeLights).push_back(&node);
    struct Case {
        const char* what;
        // In the rows below 1 is dark-mapped, 2 dynamic and 3 static.
        std::uint32_t lighting;
        bool bump, tangents, bumpTest;
        float power, pixelSize;
        // Both flags are needed to move a light to the pixel lists; with roomReady false it is
        // treated as a plain light.
        bool roomShadowMapped, roomReady;
        const char* lists;  // vertex diffuse | vertex specular | pixel diffuse | pixel specular
    };
    // A specular power of 10 without per-pixel lighting lists the point lights twice in vertex
    // diffuse and puts the sun in vertex specular. In the shadow-mapped row the room light has
    // gone to the pixel lists, so only the node light is doubled: "SNN|S|R|R". The size 7 rows
    // show that the threshold itself already counts as too small: just the sun's vertex diffuse is
    // left, even with bump map and specular.
    const Case cases[] = {
        {"dynamic, plain", 2, false, false, false, 0.0f, 100.0f, false, false, "SRN|||"},
        {"static: no sun diffuse", 3, false, false, false, 0.0f, 100.0f, false, false, "RN|||"},
        {"dark-mapped specular: lights listed twice", 1, false, false, false, 10.0f, 100.0f, false, false, "RRNN|S||"},
        {"bump-mapped specular", 2, true, true, false, 10.0f, 100.0f, false, false, "||SRN|SRN"},
        {"at the threshold everything is off", 2, true, true, false, 10.0f, 7.0f, false, false, "S|||"},
        {"bump without tangents", 2, true, false, false, 0.0f, 100.0f, false, false, "SRN|||"},
        {"bump test without a bump map", 2, false, true, true, 0.0f, 100.0f, false, false, "||SRN|"},
        {"power at specMinExp is not specular", 2, false, false, false, 1.0f, 100.0f, false, false, "SRN|||"},
        {"shadow-mapped room light", 2, false, false, false, 10.0f, 100.0f, true, true, "SNN|S|R|R"},
        {"shadow map not ready", 2, false, false, false, 0.0f, 100.0f, true, false, "SRN|||"},
        {"shadow-mapped light too small", 2, false, false, false, 0.0f, 7.0f, true, true, "S|||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingShaderMesh mesh(device);
        mesh.lightingType = c.lighting;
        mesh.tangents = c.tangents;
        if (c.bump) mesh.material.bumpStage.SetSurface(Texture());
        mesh.material.specularPower = c.power;
        // The setting is global and the room light is shared by the rows, so both are written on
        // each turn, not just when true; otherwise a row would inherit the state of the one
        // before.
        gCoreShaderSettings.bumpTest = c.bumpTest;
        // The list holds the address of room, so these changes are seen without filling the list
        // again.
        room.shadowMapped = c.roomShadowMapped;
        room.shadowReady = c.roomReady;
        EXPECT_EQ(Lists(mesh, c.pixelSize), c.lists);
    }
}

TEST_F(CoreShaderTest, TwoShadowMappedLightsLeaveNoRoomForVertexDiffuse) {
    KQShaderLightSet& set = KQShaderLightSet::Get();
    room.shadowMapped = room.shadowReady = true;
    room2.shadowMapped = room2.shadowReady = true;
    // The lists are assigned whole, which also fixes the order that the text shows.
    set.GetList(KQShaderLightSet::kRoomLights) = {&room, &room2};
    set.GetList(KQShaderLightSet::kNodeLights) = {&node};
    RecordingShaderMesh mesh(device);
    // The node light is in none of the lists: two shadow-mapped lights push the remaining point
    // lights out, while the sun keeps its place.
    EXPECT_EQ(Lists(mesh, 100.0f), "S||R2|");
}

TEST_F(CoreShaderTest, FivePointLightsTakeThreeVertexPassesAndOnlyTheFirstCarriesSunAmbientAndStream) {
    KQShaderLight lights[5] = {PointLight(0.1f), PointLight(0.2f), PointLight(0.3f), PointLight(0.4f), PointLight(0.5f)};
    KQShaderLight& sun = KQShaderLightSet::Get().GetSun();
    sun.color = KQColor(0.9f, 0.8f, 0.7f, 1.0f);
    // The sun leads the list, but it travels in the directional constants and takes none of the
    // point light slots.
    std::vector<KQShaderLight*> list = {&sun};
    for (KQShaderLight& light : lights) list.push_back(&light);
    // DrawVertexLighting is called directly here, so the test itself brings the lights into object
    // space first.
    for (KQShaderLight* light : list) light->TransformToObject(KQTransform());
    RecordingShaderMesh mesh(device);
    mesh.material.emissiveColor = KQColor(0.25f, 0.0f, 0.0f, 0.0f);
    TestShader shader;
    // Fog is switched on in the device to show that the passes turn it off for the draw and
    // restore it after.
    device->SetRenderState(plat::kRS_FogEnable, 1);
    shader.DrawVertexLighting(mesh, list.data(), static_cast<std::uint32_t>(list.size()));

    // Five point lights at two a pass make 2 + 2 + 1, hence three draws, the last with the
    // one-light program.
    ASSERT_EQ(mesh.draws.size(), 3u);
    const char* programs[3] = {"vsVertexLight2", "vsVertexLight2", "vsVertexLight1"};
    // The first slot of the passes holds lights 0, 2 and 4 of the array.
    const float firstLights[3] = {0.1f, 0.3f, 0.5f};
    for (std::size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const ShaderDraw& d = mesh.draws[p];
        EXPECT_EQ(d.vertexProgram, programs[p]);
        EXPECT_EQ(d.pixelProgram, "psVertexLight");
        EXPECT_FLOAT_EQ(d.light0[0], firstLights[p]);
        EXPECT_EQ(d.fog, 0u) << "fog is off during the draw";
        EXPECT_EQ(d.lightingStream, p == 0);
        // Later passes are added to the first, so the weight, the sun and the ambient must be 0 in
        // them, or they would be counted three times.
        EXPECT_FLOAT_EQ(d.weight[0], p == 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(d.directional[0], p == 0 ? 0.9f : 0.0f);
        // Ambient white (no room) plus the emissive red on the first pass only.
        EXPECT_FLOAT_EQ(d.ambient[0], p == 0 ? 1.25f : 0.0f);
        // kCmpNever + 2 is the equal test: a later pass touches just the pixels whose depth the
        // first pass laid down. It therefore needs neither a depth write nor an alpha test of its
        // own.
        if (p > 0) {
            EXPECT_EQ(d.blendEnable, 1u);
            EXPECT_EQ(d.source, plat::kBlendOne);
            EXPECT_EQ(d.destination, plat::kBlendOne);
            EXPECT_EQ(d.zFunc, plat::kCmpNever + 2);
            EXPECT_EQ(d.zWrite, 0u);
            EXPECT_EQ(d.alphaTest, 0u);
        }
    }
    // The second slot of pass 1 is light 3 (red 0.4). Pass 2 has a single light and does not write
    // that slot, so the constant still reads 0.4.
    EXPECT_FLOAT_EQ(mesh.draws[1].light1[0], 0.4f);
    EXPECT_FLOAT_EQ(mesh.draws[2].light1[0], 0.4f) << "an unused slot keeps what the last pass set";
    EXPECT_EQ(device->GetRenderState(plat::kRS_FogEnable), 1u) << "fog is put back";
}

TEST_F(CoreShaderTest, AMaterialThatAlwaysPassesDepthKeepsItsDepthInLaterPasses) {
    KQShaderLight lights[3] = {PointLight(0.1f), PointLight(0.2f), PointLight(0.3f)};
    KQShaderLight* list[3] = {&lights[0], &lights[1], &lights[2]};
    RecordingShaderMesh mesh(device);
    // Comparison 7 is the always test. The state is applied by hand because DrawVertexLighting
    // runs here without the rest of Draw.
    mesh.material.depth.comparison = 7;
    ApplyDepthState(mesh.material.depth);
    TestShader().DrawVertexLighting(mesh, list, 3);
    ASSERT_EQ(mesh.draws.size(), 2u);
    // Three lights make two passes, and the second would normally switch to the equal test; with
    // this material it stays at always.
    EXPECT_EQ(mesh.draws[1].zFunc, plat::kCmpAlways);
}

TEST_F(CoreShaderTest, AnOpaqueBumpMappedSpecularMeshDrawsEveryPassInOrder) {
    KQShaderLightSet::Get().GetList(KQShaderLightSet::kNodeLights).push_back(&node);
    // Forces the generic path of separate passes, which is the one listed below.
    gCoreShaderSettings.useMultipassPipeline = true;
    SetFogEnable(true);
    SetFogRange(10.0f, 20.0f);
    KQShaderCamera camera;
    // At distance 100 the sphere lies far behind the fog end of 20, so the fog pass has to come.
    camera.position = KQVector3(0.0f, 0.0f, 100.0f);
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), camera);
    RecordingShaderMesh mesh(device);
    mesh.tangents = true;
    mesh.material.bumpStage.SetSurface(Texture());
    mesh.material.baseStage.SetSurface(Texture());
    mesh.material.specularPower = 10.0f;
    TestShader shader;
    shader.Draw(mesh, kBounds, 100.0f);
    SetFogEnable(false);

    struct Expected {
        const char* vs;
        const char* ps;
        std::uint32_t blend, source, destination;
        bool tangents;
    };
    using namespace plat;
    // The order carries the result. Bump map and tangents send all lights to the pixel lists, so
    // the first pass has no point light and lays down ambient and depth. The bump passes add
    // diffuse light, then the primary pass multiplies the sum by the base texture (source x
    // destination + 0). Specular is added after that so the base does not tint it. Fog comes last
    // to cover everything, with frame x alpha + fog x (1 - alpha).
    const Expected expected[] = {
        {"vsVertexLight0", "psVertexLight", 0, kBlendSrcAlpha, kBlendInvSrcAlpha, false},
        {"vsBumpDirectional", "psBumpDirectional", 1, kBlendOne, kBlendOne, true},
        {"vsBumpPoint", "psBumpPoint", 1, kBlendOne, kBlendOne, true},
        {"vsShadowCaster", "psDefault", 1, kBlendDestColor, kBlendZero, false},
        {"vsSpecDirectional", "psSpecPowerTex", 1, kBlendOne, kBlendOne, true},
        {"vsSpecPoint", "psSpecPoint", 1, kBlendOne, kBlendOne, true},
        {"vsFog", "psFog", 1, kBlendInvSrcAlpha, kBlendSrcAlpha, false},
    };
    // An assert, since the loop indexes both arrays up to the expected size.
    ASSERT_EQ(mesh.draws.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ShaderDraw& d = mesh.draws[i];
        EXPECT_EQ(d.vertexProgram, expected[i].vs);
        EXPECT_EQ(d.pixelProgram, expected[i].ps);
        EXPECT_EQ(d.blendEnable, expected[i].blend);
        EXPECT_EQ(d.source, expected[i].source);
        EXPECT_EQ(d.destination, expected[i].destination);
        EXPECT_EQ(d.tangents, expected[i].tangents);
        // The first pass is left out because it is the one that writes the depth the others
        // compare with.
        if (i > 0) {
            EXPECT_EQ(d.zFunc, kCmpNever + 2) << "later passes test for equal depth";
        }
    }
}

// White light times a white base is already full white, and added specular cannot raise it
// further, so the first pass alone gives the final picture. Each later row breaks one condition of
// that shortcut and must bring the other passes back.
TEST_F(CoreShaderTest, AMeshLitToOpaqueWhiteSkipsThePassesThatCannotChangeIt) {
    room.shadowMapped = room.shadowReady = true;
    KQShaderLightSet::Get().GetList(KQShaderLightSet::kRoomLights).push_back(&room);
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), KQShaderCamera());
    const std::uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // One channel a single step below 0xFF, here green and in the next texel alpha, is enough to
    // lose the shortcut.
    const std::uint8_t grey[4] = {0xFF, 0xFE, 0xFF, 0xFF};
    const std::uint8_t clear[4] = {0xFF, 0xFF, 0xFF, 0xFE};
    // The first lighting pass with the shadow-mapped light's lighting; the primary pass; the
    // sun's specular pass with the light's. An alpha-tested first pass lights the light in a
    // pass of its own (the one pass writes alpha 1).
    const std::vector<std::string> all = {"vsVertexLightShadowMap", "vsShadowCaster", "vsVertexSpecularShadowMap"};
    const std::vector<std::string> alphaTested = {"vsVertexLight0", "vsShadowMapPlain", "vsShadowCaster",
                                                  "vsVertexSpecularShadowMap"};
    const std::vector<std::string> firstOnly = {"vsVertexLightShadowMap"};
    struct Case {
        const char* what;
        const std::uint8_t* texel;
        bool whiteColours;
        std::uint32_t alphaTest, depthComparison, address;
        // The rows refer to the vectors above instead of copying them, so those must live as long
        // as the table.
        const std::vector<std::string>& passes;
    } cases[] = {
        {"white lighting under a white base", white, true, kAlphaTest_Off, kCompare_LessEqual, kAddress_Wrap, firstOnly},
        {"always passing depth", white, true, kAlphaTest_Off, kCompare_Always, kAddress_Clamp, firstOnly},
        {"an opaque base short of white", grey, true, kAlphaTest_Off, kCompare_LessEqual, kAddress_Wrap, all},
        {"a base short of opaque", clear, true, kAlphaTest_Off, kCompare_LessEqual, kAddress_Wrap, all},
        {"lighting colours short of white", white, false, kAlphaTest_Off, kCompare_LessEqual, kAddress_Wrap, all},
        {"an alpha-tested first pass", white, true, kAlphaTest_On, kCompare_LessEqual, kAddress_Wrap, alphaTested},
        {"a first pass of less depth only", white, true, kAlphaTest_Off, kCompare_Less, kAddress_Wrap, all},
        {"a base sampling its black border", white, true, kAlphaTest_Off, kCompare_LessEqual, kAddress_Border, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingShaderMesh mesh(device);
        mesh.whiteLightingColours = c.whiteColours;
        mesh.material.blend.mode = 1;
        // With this power the sun has a specular pass, so there is one to leave out.
        mesh.material.specularPower = 8.0f;
        mesh.material.alphaTest.mode = c.alphaTest;
        mesh.material.depth.comparison = c.depthComparison;
        // A solid surface and not Texture(), because here the texel value decides the outcome.
        mesh.material.baseStage.SetSurface(KQSolidSurface::Create(2, 2, c.texel));
        mesh.material.baseStage.SetAddressMode(c.address);
        KQShaderStandard().Draw(mesh, kBounds, 100.0f);
        std::vector<std::string> programs;
        for (const ShaderDraw& d : mesh.draws) programs.push_back(d.vertexProgram);
        // Comparing the whole list checks order and number as well, so one extra pass also fails.
        EXPECT_EQ(programs, c.passes);
    }
}

TEST_F(CoreShaderTest, FogPassOnlyBeyondTheMinimumFactorAndWithFogOn) {
    gCoreShaderSettings.useMultipassPipeline = true;
    SetFogRange(10.0f, 20.0f);
    KQShaderCamera camera;
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), camera);
    struct Case {
        bool fogOn;
        float distance;  // of the sphere's near side plus the radius 1
        bool fogPass;
    } cases[] = {{true, 5.0f, false}, {true, 9.0f, false}, {true, 12.0f, true}, {false, 12.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        SetFogEnable(c.fogOn);
        RecordingShaderMesh mesh(device);
        const float bounds[4] = {c.distance, 0.0f, 0.0f, 1.0f};
        TestShader().Draw(mesh, bounds, 1.0f);
        // back() on an empty vector is undefined, so emptiness is checked first. When the fog pass
        // is there, it must be the last draw.
        EXPECT_EQ(!mesh.draws.empty() && mesh.draws.back().vertexProgram == "vsFog", c.fogPass);
    }
    // The fog switch is global and would otherwise stay as the last row left it.
    SetFogEnable(false);
}

TEST_F(CoreShaderTest, VertexSpecularNeedsADirectionalFirstLight) {
    RecordingShaderMesh mesh(device);
    mesh.material.specularPower = 10.0f;
    // The node light is a point light, so a list that starts with it draws nothing at all. The
    // same mesh is then used with the sun, and the count of 1 belongs to that second call alone.
    KQShaderLight* first[1] = {&node};
    TestShader shader;
    shader.DrawVertexSpecular(mesh, first, 1);
    EXPECT_TRUE(mesh.draws.empty());
    KQShaderLight* sun[1] = {&KQShaderLightSet::Get().GetSun()};
    shader.DrawVertexSpecular(mesh, sun, 1);
    ASSERT_EQ(mesh.draws.size(), 1u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsVertexSpecular");
    EXPECT_EQ(mesh.draws[0].pixelProgram, "psVertexSpecular");
}

TEST_F(CoreShaderTest, MeshesWithoutTangentsGetOnlyShadowMappedPixelLighting) {
    room.shadowMapped = room.shadowReady = true;
    // The node light stands first, so the test also shows that a light that is passed over does
    // not stop the loop from reaching the shadow-mapped one.
    KQShaderLight* lights[2] = {&node, &room};
    RecordingShaderMesh mesh(device);
    // A bump map alone is not enough: the bump programs read tangents, which this mesh lacks. The
    // shadow-mapped light has a plain program that does without them.
    mesh.material.bumpStage.SetSurface(Texture());
    TestShader().DrawPixelLighting(mesh, lights, 2);
    ASSERT_EQ(mesh.draws.size(), 1u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsShadowMapPlain");
    EXPECT_EQ(mesh.draws[0].pixelProgram, "psShadowMapPlain");
    EXPECT_EQ(device->GetRenderState(plat::kRS_ShadowFunc), plat::kCmpNever) << "the comparison is cleared after";
}

TEST_F(CoreShaderTest, EnvironmentTypeOneNeedsTheGlobalMap) {
    RecordingShaderMesh mesh(device);
    mesh.material.environmentType = 1;
    mesh.material.environmentLevel = 0.5f;
    TestShader shader;
    shader.DrawEnvironmentPass(mesh);
    // Type 1 reflects the global map, and none is set yet, so the pass is dropped without a draw.
    EXPECT_TRUE(mesh.draws.empty());
    KQComPtr<IKQSurface> map = Texture();
    KQCoreShader::SetEnvironmentMap(map.Get());
    shader.DrawEnvironmentPass(mesh);
    // Cleared before the asserts, because a failed assert leaves the test at once and the shared
    // pointer would outlive the local map.
    KQCoreShader::SetEnvironmentMap(nullptr);
    ASSERT_EQ(mesh.draws.size(), 1u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsEnvBase");
    float level[4];
    // Pixel constant 4 carries the environment level of the material in its first component.
    device->GetPixelShaderConstant(4, level);
    EXPECT_FLOAT_EQ(level[0], 0.5f);
}

TEST_F(CoreShaderTest, AlphaObjectsCompositeThroughTheScratchTargetAndSkipWhenItIsTaken) {
    gCoreShaderSettings.useMultipassPipeline = true;
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), KQShaderCamera());
    RecordingShaderMesh mesh(device);
    // Source alpha over inverse source alpha makes this a translucent object, which is drawn into
    // the scratch target first and then laid over the frame as one quad.
    mesh.material.blend = KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    TestShader shader;
    shader.Draw(mesh, kBounds, 1.0f);
    // Vertex lighting, then the primary pass for colour and again for alpha only.
    ASSERT_EQ(mesh.draws.size(), 3u);
    // Colour and alpha are written by separate draws. The lighting pass leaves alpha alone, and
    // the third draw writes alpha with blending off, so the scratch target holds the material's
    // own alpha for the composite.
    EXPECT_EQ(mesh.draws[0].colorWrite, plat::kColorWriteRed | plat::kColorWriteGreen | plat::kColorWriteBlue);
    EXPECT_EQ(mesh.draws[2].colorWrite, plat::kColorWriteAlpha);
    EXPECT_EQ(mesh.draws[2].blendEnable, 0u);
    // One call goes to the scratch target and one goes back.
    EXPECT_EQ(device->CountCalls(plat::GfxOp::SetRenderTarget), 2u);
    EXPECT_EQ(device->GetCurrentRenderTarget(), nullptr) << "the back buffer again";
    // The mesh records its own draws, so this count holds just the composite quad.
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 1u) << "one screen quad";
    EXPECT_STREQ(device->GetProgramName(plat::RecordingGfxDevice::GetProgramId(device->GetPixelProgram())),
                 "psCopyTex0");
    EXPECT_EQ(device->GetRenderState(plat::kRS_AlphaFunc), plat::kCmpNever + 6);

    ChannelCapture channel;
    // Holds the offscreen memory until the end of the test, so the Draw below cannot get its
    // scratch target.
    KQOffscreenMemoryLock held;
    // Makes sure that the memory is really held; otherwise the empty draw list below would prove
    // nothing.
    ASSERT_GT(held.GetSize(), 0u);
    mesh.draws.clear();
    shader.Draw(mesh, kBounds, 1.0f);
    // The object is left out altogether: it is not drawn straight to the back buffer instead.
    EXPECT_TRUE(mesh.draws.empty());
    EXPECT_NE(channel.Text().find("Failed to acquire offscreen memory lock for color remap.\n"), std::string::npos);
}

TEST_F(CoreShaderTest, ShadowCasterAndReceiverModesDrawEveryMeshTheirWay) {
    RecordingShaderMesh mesh(device);
    TestShader shader;
    // The mode is static and applies to any shader drawn until the matching End call. In it a mesh
    // gets one draw with the caster programs, whatever its lights.
    KQCoreShader::BeginShadowCasterRender();
    shader.Draw(mesh, kBounds, 100.0f);
    // The material's reference is 0, yet the device is expected to hold 128 after the draw: the
    // caster pass uses its own cut-off and takes from the material only that there is an alpha
    // test.
    mesh.material.alphaTest = KQAlphaTestState{kAlphaTest_On, kCompare_Greater, 0};
    mesh.material.baseStage.SetSurface(Texture());
    shader.Draw(mesh, kBounds, 100.0f);
    KQCoreShader::EndShadowCasterRender();
    ASSERT_EQ(mesh.draws.size(), 2u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsShadowCaster");
    EXPECT_EQ(mesh.draws[0].pixelProgram, "psShadowCaster");
    EXPECT_EQ(mesh.draws[0].alphaTest, 0u) << "no alpha test without the material's";
    EXPECT_EQ(mesh.draws[1].alphaTest, 1u);
    EXPECT_EQ(device->GetRenderState(plat::kRS_AlphaRef), 128u);

    mesh.draws.clear();
    KQMatrix projection;
    // Three different values, so that a wrong row or component shows in the constants read below.
    projection.SetTranslation(1.0f, 2.0f, 3.0f);
    KQCoreShader::BeginShadowReceiverRender(0.75f, projection);
    shader.Draw(mesh, kBounds, 100.0f);
    KQCoreShader::EndShadowReceiverRender();
    ASSERT_EQ(mesh.draws.size(), 1u);
    EXPECT_EQ(mesh.draws[0].vertexProgram, "vsShadowReceiver");
    EXPECT_EQ(mesh.draws[0].pixelProgram, "psShadowReceiver");
    // The destination is scaled by one minus the source colour, so a brighter source darkens the
    // frame more.
    EXPECT_EQ(mesh.draws[0].destination, plat::kBlendInvSrcColor);
    float offset[4], column0[4], darkness[4];
    device->GetVertexShaderConstant(-53, offset);
    device->GetVertexShaderConstant(-57, column0);
    device->GetPixelShaderConstant(7, darkness);
    EXPECT_FLOAT_EQ(offset[3], 0.6f);
    EXPECT_FLOAT_EQ(column0[3], 1.0f) << "the translation, transposed into the first register's w";
    EXPECT_FLOAT_EQ(darkness[0], 0.75f);
    // Checked after both End calls: a mode left behind would change the draws of all later tests.
    EXPECT_EQ(KQCoreShader::GetShaderRenderMode(), KQCoreShader::kNormal);
}

TEST_F(CoreShaderTest, TheGenericPathIsTakenWhenForcedOrALayerIsOffButNeverByShaderZero) {
    struct Case {
        std::uint32_t id;
        bool multipass, bumpTest, layerOff;
        // Each of the three reasons is tried alone with shader 1. Shader 0 is tried with all three
        // at once and still refuses.
        bool expected;
    } cases[] = {{1, false, false, false, false}, {1, true, false, false, true}, {1, false, true, false, true},
                 {1, false, false, true, true},   {0, true, true, true, false}};
    for (const Case& c : cases) {
        gCoreShaderSettings.useMultipassPipeline = c.multipass;
        gCoreShaderSettings.bumpTest = c.bumpTest;
        // One layer switched off is enough to force the generic path.
        gShaderLayers[3] = !c.layerOff;
        EXPECT_EQ(TestShader(c.id).UseMultipass(), c.expected) << c.id << c.multipass << c.bumpTest << c.layerOff;
    }
    // The layer flags are global; the last row left this one off.
    gShaderLayers[3] = true;
}

}  // namespace
