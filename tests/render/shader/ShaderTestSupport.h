// Shader tests on the recording backend: a started renderer whose shader manager holds
// every built-in program (the recording device takes any source), and a mesh that writes
// down the device state at each of its draws.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/RecordingRendererFixture.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderManager.h"
#include "render/shader/KQShaderPrograms.h"
#include "render/shader/KQShaderSystem.h"
#include "render/shader/family/KQFamilyPrograms.h"

namespace tavrin::test {

// The device state one DrawGeometry saw.
struct ShaderDraw {
    std::string vertexProgram;
    std::string pixelProgram;
    // These two are the arguments the shader passed to DrawGeometry; the other fields are read
    // back from the device.
    bool tangents = false;
    bool lightingStream = false;
    std::uint32_t blendEnable = 0, source = 0, destination = 0;
    std::uint32_t zFunc = 0, zWrite = 0, alphaTest = 0;
    std::uint32_t colorWrite = 0, fog = 0, specular = 0;
    float directional[4] = {};  // register -77 (directional colour)
    float light0[4] = {};       // register -74 (colour of light slot 0)
    float light1[4] = {};       // register -70 (colour of light slot 1)
    float ambient[4] = {};      // register -80
    float weight[4] = {};       // register -40
    // Textures bound to stages 0 to 3 at the draw, as plain pointers: the record does not keep
    // them alive.
    plat::GfxTexture* stages[4] = {};
};

// Stands in for real geometry: it answers the shader's questions from public fields, which a test
// sets before drawing, and each DrawGeometry call appends one record instead of drawing. A shader
// that draws in several passes therefore leaves one entry a pass, in order.
class RecordingShaderMesh final : public KQShaderMesh {
public:
    // Holds a reference to the caller's pointer, not a copy of it, so a mesh may be built before
    // the device exists. The pointer variable has to outlive the mesh and be set by the time of
    // the first draw.
    explicit RecordingShaderMesh(plat::RecordingGfxDevice*& device) : mDevice(device) {}

    const KQShaderMaterial& GetShaderMaterial() const override { return material; }
    std::uint32_t GetLightingType() const override { return lightingType; }
    bool HasTangentSpace() const override { return tangents; }
    const KQTextureStage& GetDarkMapStage() const override { return darkMap; }
    std::uint32_t GetShaderType() const override { return shaderType; }
    std::uint32_t GetVertexFormat() const override { return vertexFormat; }
    bool HasWhiteLightingColours() const override { return whiteLightingColours; }
    void GetBoundingSphere(float out[4]) const override {
        for (int i = 0; i < 4; ++i) out[i] = sphere[i];
    }
    void DrawGeometry(bool withTangents, bool lightingStream) override {
        ShaderDraw d;
        // The bound program is only a handle; its id leads to the name it was created with, which
        // a test can compare as text.
        d.vertexProgram = mDevice->GetProgramName(plat::RecordingGfxDevice::GetProgramId(mDevice->GetVertexProgram()));
        d.pixelProgram = mDevice->GetProgramName(plat::RecordingGfxDevice::GetProgramId(mDevice->GetPixelProgram()));
        d.tangents = withTangents;
        d.lightingStream = lightingStream;
        d.blendEnable = mDevice->GetRenderState(plat::kRS_AlphaBlendEnable);
        d.source = mDevice->GetRenderState(plat::kRS_SrcBlend);
        d.destination = mDevice->GetRenderState(plat::kRS_DestBlend);
        d.zFunc = mDevice->GetRenderState(plat::kRS_ZFunc);
        d.zWrite = mDevice->GetRenderState(plat::kRS_ZWriteEnable);
        d.alphaTest = mDevice->GetRenderState(plat::kRS_AlphaTestEnable);
        d.colorWrite = mDevice->GetRenderState(plat::kRS_ColorWriteEnable);
        d.fog = mDevice->GetRenderState(plat::kRS_FogEnable);
        d.specular = mDevice->GetRenderState(plat::kRS_SpecularEnable);
        // The constants are read from the device registers, so a record shows what was really
        // uploaded by the time of this draw, including values left over from an earlier pass.
        mDevice->GetVertexShaderConstant(-77, d.directional);
        mDevice->GetVertexShaderConstant(-74, d.light0);
        mDevice->GetVertexShaderConstant(-70, d.light1);
        mDevice->GetVertexShaderConstant(-80, d.ambient);
        mDevice->GetVertexShaderConstant(-40, d.weight);
        for (std::uint32_t stage = 0; stage < 4; ++stage) d.stages[stage] = mDevice->GetTexture(stage);
        // Stored by value, so state changes after this draw do not alter the record.
        draws.push_back(d);
    }

    KQShaderMaterial material;
    std::uint32_t lightingType = KQShaderMesh::kDynamic;
    bool tangents = false;
    KQTextureStage darkMap;
    std::uint32_t shaderType = KQShaderMesh::kKindStandard;
    std::uint32_t vertexFormat = 2;
    bool whiteLightingColours = false;
    float sphere[4] = {};
    std::vector<ShaderDraw> draws;

private:
    plat::RecordingGfxDevice*& mDevice;
};

// A concrete shader whose primary pass draws the base texture with the default programs.
class TestShader final : public KQCoreShader {
public:
    explicit TestShader(std::uint32_t id = 1) { mShaderId = id; }
    // The stage and both programs are set before DrawGeometry, because the mesh issues its draw,
    // or reads the state, inside that call; anything set later would miss it.
    void DrawPrimaryPass(KQShaderMesh& mesh) override {
        KQSetTextureStage(KQShaderRegister::kStage0Coordinates, 0, mesh.GetShaderMaterial().baseStage);
        SetBuiltInPixelProgram(KQPixelProgramId::Default);
        SelectVertexProgram(3);
        mesh.DrawGeometry(false, false);
    }
};

class ShaderTest : public RecordingRendererTest {
protected:
    // The order matters: the renderer has to be running before there is a manager to fill, and the
    // shared settings are reset after that. A failed ASSERT leaves SetUp early, and gtest then
    // skips the test body.
    void SetUp() override {
        RecordingRendererTest::SetUp();
        ASSERT_TRUE(Start());
        KQShaderManager* manager = KQShaderManager::Get();
        ASSERT_NE(manager, nullptr);
        // Walks the ids from 0 up to Count, so an id added to the enum is registered here without
        // a change, under the name KQGetProgramName gives it.
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(KQVertexProgramId::Count); ++i) {
            const char* name = KQGetProgramName(static_cast<KQVertexProgramId>(i));
            manager->AddVertexShader(device->CreateProgram(plat::GfxProgramKind::Vertex, name, "v", 1, nullptr),
                                     nullptr, 0, name);
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(KQPixelProgramId::Count); ++i) {
            const char* name = KQGetProgramName(static_cast<KQPixelProgramId>(i));
            manager->AddPixelShader(device->CreateProgram(plat::GfxProgramKind::Pixel, name, "p", 1, nullptr), name);
        }
        // The family programs have no enum to walk here; they are registered from their lists of
        // names.
        for (const char* name : KQFamilyVertexProgramNames())
            manager->AddVertexShader(device->CreateProgram(plat::GfxProgramKind::Vertex, name, "v", 1, nullptr),
                                     nullptr, 0, name);
        for (const char* name : KQFamilyPixelProgramNames())
            manager->AddPixelShader(device->CreateProgram(plat::GfxProgramKind::Pixel, name, "p", 1, nullptr), name);
        // The settings, light set, render mode and environment map are shared by the whole
        // process, so values left by an earlier test are overwritten here.
        gCoreShaderSettings = KQCoreShaderSettings();
        KQShaderLightSet::Get().ClearLists();
        KQShaderLightSet::Get().GetSun() = KQShaderLight();
        // The line above replaces the whole sun, its type included, so the type has to be set
        // after it.
        KQShaderLightSet::Get().GetSun().type = KQShaderLight::kDirectional;
        KQCoreShader::SetShaderRenderMode(KQCoreShader::kNormal);
        KQCoreShader::SetEnvironmentMap(nullptr);
        KQSetObjectTransform(KQMatrix(), KQTransform(), KQShaderCamera());
        // Comes last, since creating the programs above already used the same device.
        device->Forget();
    }
    // The light lists and settings outlive the fixture, so they are put back while the renderer is
    // still up, before the base class takes it down.
    void TearDown() override {
        KQShaderLightSet::Get().ClearLists();
        gCoreShaderSettings = KQCoreShaderSettings();
        RecordingRendererTest::TearDown();
    }
};

}  // namespace tavrin::test
