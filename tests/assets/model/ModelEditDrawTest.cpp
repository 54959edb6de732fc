/*
 * Draws small models through a camera and judges the result by the calls the recording device has
 * kept. The fixture sets up a camera with an accumulator, and the tests detach that accumulator
 * when blended meshes should be drawn at once. Calls pile up on the device, so a test calls Forget
 * before a draw it wants to count alone. The size limit gPixelSizeNoDrawModel is a global shared
 * by all tests, which is why TearDown sets it again.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "QobWriter.h"
#include "assets/model/ModelTestSupport.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQAccumulator.h"
#include "scene/camera/KQCamera.h"

namespace {

class ModelEditDrawTest : public tavrin::test::ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        // The camera stands at x = -10 and looks along +x with z up, so a model at the origin is
        // in view.
        camera.LookAt(KQVector3(-10.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        camera.SetAccumulator(&accumulator);
    }
    void TearDown() override {
        // Reset here and not at the end of a test, because TearDown also runs after a failed
        // ASSERT has left the test early.
        gPixelSizeNoDrawModel = 2.0f;
        ShaderTest::TearDown();
    }
    // The model of the fixture: an opaque box and a blended one.
    KQModelEdit* Load() {
        qob::Model fixture = tavrin::test::BoxModel("drawn.qob", 8.3f);
        qob::Material blended = fixture.materials[0];
        // The copy would otherwise carry the same id as the opaque material.
        blended.id = qob::GuidOf("drawn#blended");
        blended.blended = true;
        fixture.materials.push_back(blended);
        // The last argument picks material 1, the blended one. The sizes are half extents, so this
        // box spans z from 1.5 to 2.5 and stays clear of the first, which ends at z = 1.
        qob::AddBox(fixture, 0, 0, 2, 0.5f, 0.5f, 0.5f, 1);
        // The model comes with one reference, which the calling test gives back with ReleaseModel.
        auto* model = dynamic_cast<KQModelEdit*>(renderer->GetModelManager().CreateModelEdit("drawn.qob", 0));
        std::istringstream in(qob::WriteQOB(fixture));
        EXPECT_TRUE(loader.ReadQOB(in, model, 0, "drawn.qob"));
        return model;
    }
    std::size_t Draws() const {
        std::size_t count = 0;
        for (const plat::GfxCall& call : device->GetCalls()) count += call.op == plat::GfxOp::DrawStreamsUP;
        return count;
    }

    KQCamera camera;
    KQAccumulator accumulator;
    KQQOBLoader loader;
};

TEST_F(ModelEditDrawTest, OpaqueMeshesDrawAtOnceBlendedOnesWait) {
    KQModelEdit* model = Load();
    device->Forget();
    model->Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    // A mesh may be drawn in several passes, so the count is kept for comparison and not tested
    // against a fixed number.
    const std::size_t opaque = Draws();
    EXPECT_GT(opaque, 0u) << "the opaque box";
    EXPECT_EQ(accumulator.Size(), 1u) << "the blended box waits";
    // Drops the waiting entry. With the accumulator then detached the blended box has nowhere to
    // wait, and the second draw must make more calls than the first.
    accumulator.Clear();
    camera.SetAccumulator(nullptr);
    device->Forget();
    model->Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_GT(Draws(), opaque) << "without an accumulator both at once";
    renderer->GetModelManager().ReleaseModel(model);
}

TEST_F(ModelEditDrawTest, AModelAtTheSmallestSizeIsNotDrawn) {
    KQModelEdit* model = Load();
    camera.SetAccumulator(nullptr);
    // The limit is taken from the same camera and sphere that Draw works with, so the test does
    // not depend on the screen size or the field of view.
    const float size = camera.ComputePixelSize(KQWorldSphere(model->GetBoundingSphere(), KQTransform()));
    ASSERT_GT(size, 1.0f);
    gPixelSizeNoDrawModel = size;
    device->Forget();
    model->Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_EQ(Draws(), 0u) << "exactly at the size: not drawn";
    gPixelSizeNoDrawModel = size - 0.01f;
    device->Forget();
    model->Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_GT(Draws(), 0u) << "a little larger: drawn";
    // Behind the camera: culled by the frustum.
    device->Forget();
    KQTransform behind;
    // x = -30 lies 20 units behind the camera. Draw takes the transform and its matrix separately,
    // and both must describe the same place.
    behind.SetTranslation(KQVector3(-30.0f, 0.0f, 0.0f));
    model->Draw(&camera, &camera, behind, behind.GetMatrix(), 0, nullptr);
    EXPECT_EQ(Draws(), 0u);
    renderer->GetModelManager().ReleaseModel(model);
}

TEST_F(ModelEditDrawTest, ASkinnedModelDrawsThroughTheSkinnedShaderWithItsPalette) {
    qob::Model fixture = tavrin::test::BoxModel("skinned.qob", 8.3f);
    // Bone 1 and not bone 0, so that a wrong offset into the palette shows.
    qob::BindToBone(fixture.meshes[0], 1);
    auto* model = dynamic_cast<KQModelEdit*>(renderer->GetModelManager().CreateModelEdit("skinned.qob", 1));
    std::istringstream in(qob::WriteQOB(fixture));
    ASSERT_TRUE(loader.ReadQOB(in, model, 1, "skinned.qob"));
    KQMatrix bones[2];
    bones[1] = KQMatrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.5f, 1.0f);
    // At once, and from the camera's accumulator after another draw has changed the
    // palette: the waiting entry brings its own.
    for (const bool accumulated : {false, true}) {
        SCOPED_TRACE(accumulated ? "accumulated" : "at once");
        camera.SetAccumulator(accumulated ? &accumulator : nullptr);
        device->Forget();
        KQSetSkinPalette(bones, 2);
        if (accumulated) camera.BeginAccumulating();
        model->Draw(&camera, &camera, KQTransform(), KQMatrix(), 2, bones);
        // Emptied before EndAccumulating, so a waiting mesh that relied on the current palette
        // would find none.
        KQSetSkinPalette(nullptr, 0);
        if (accumulated) camera.EndAccumulating();
        std::vector<std::string> programs;
        // The calls are in order, so the program set last before a draw is the one that draw used.
        std::uint32_t program = 0;
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op == plat::GfxOp::SetVertexProgram) program = call.a;
            if (call.op == plat::GfxOp::DrawStreamsUP) programs.push_back(device->GetProgramName(program));
        }
        // With no draws the loop below would pass without checking anything.
        ASSERT_FALSE(programs.empty());
        // Every pass of the mesh (vertex light, specular, shadow caster) skins its vertices.
        for (const std::string& name : programs) EXPECT_NE(name.find("Skin"), std::string::npos) << name;
        // The vertex stream is the stored format, its bone indices and weights read where
        // format 10 keeps them.
        const plat::GfxVertexAttributeFormat& format = device->GetAttributeFormat();
        EXPECT_EQ(format.input[6].offset, 28u);
        EXPECT_EQ(format.input[7].offset, 36u);
        // Bone 1's rows, with its translation in the last column.
        float row[4];
        // A bone fills three registers, so bone 1 starts at kBones + 3. The matrix above has its
        // translation (0, 2, 0.5) in the fourth row; the registers hold it turned, so the y shift
        // of 2 ends the second one, kBones + 4.
        device->GetVertexShaderConstant(KQShaderRegister::kBones + 3, row);
        EXPECT_EQ(std::vector<float>(row, row + 4), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
        device->GetVertexShaderConstant(KQShaderRegister::kBones + 4, row);
        EXPECT_EQ(std::vector<float>(row, row + 4), (std::vector<float>{0.0f, 1.0f, 0.0f, 2.0f}));
    }
    renderer->GetModelManager().ReleaseModel(model);
}

}  // namespace
