/*
 * Runs converted models from their file records to the calls they leave on a recording device.
 * Small builders write mesh and lighting records as bytes, and the readers must turn down those
 * that reach outside their data block. The drawing tests give each mesh its own vertex count, so
 * the recorded calls tell which meshes were drawn and in what order. Opaque meshes go out at once,
 * while blended ones are held in the camera's accumulator until EndAccumulating. Later tests look
 * at what may be reused between neighbouring draws, and the last at reference counts and lookups
 * by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "render/KQLightSet.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/resources/KQMaterialManager.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQCamera.h"
#include "scene/effect/AnimatedTextureEffect.h"
#include "scene/light/KQLight.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedModel.h"
#include "scene/model/KQMeshShaderDraw.h"
#include "scene/model/KQShaderJoin.h"

namespace {

// Copies the bytes in the machine's own order and works at any alignment. It does not check the
// range: four bytes from at on must lie within the vector.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void PutFloat(std::vector<std::uint8_t>& bytes, std::size_t at, float value) { std::memcpy(&bytes[at], &value, 4); }

// A file mesh record: material m, indices from first, vertices of format 0 at vertexOffset.
std::vector<std::uint8_t> MeshRecordBytes(std::uint32_t material, std::uint32_t first, std::uint32_t indexCount,
                                          std::uint32_t vertexOffset, std::uint32_t vertexCount, float radius) {
    // Whatever is not written below stays 0, including the tangent words at 24 and 28, which the
    // record test fills in itself.
    std::vector<std::uint8_t> bytes(kMeshRecordFileSize, 0);
    PutWord(bytes, 0, material);
    PutWord(bytes, 4, first);
    PutWord(bytes, 8, indexCount);
    PutWord(bytes, 12, 1);
    PutWord(bytes, 16, vertexOffset);
    // The vertex format; tests that need another one overwrite this word afterwards.
    PutWord(bytes, 36, 0);
    PutWord(bytes, 40, vertexCount);
    PutFloat(bytes, 56, radius);
    PutWord(bytes, 68, 3);
    return bytes;
}

std::vector<std::uint8_t> LightingRecordBytes(std::uint32_t format, std::uint32_t offset, std::int32_t stage) {
    std::vector<std::uint8_t> bytes(kLightingRecordFileSize, 0);
    PutWord(bytes, 0, format);
    PutWord(bytes, 4, format == 2 ? 0u : 1u);
    PutWord(bytes, 8, offset);
    // A stage of -1 is stored as 0xFFFFFFFF, the record's way of saying there is no dark map.
    PutWord(bytes, 16, static_cast<std::uint32_t>(stage));
    return bytes;
}

// One memory block's worth of converted data: an opaque and a blended material, 1 KB of
// vertex data and twelve indices.
struct Block {
    Block(KQRenderer& renderer) {
        opaque = renderer.GetMaterialManager().CreateMaterial<KQMaterial>(0);
        blended = renderer.GetMaterialManager().CreateMaterial<KQMaterial>(0);
        // Blending is what makes a mesh of this material wait in the accumulator.
        blended->SetBlendState(KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha});
        materials[0] = opaque.Get();
        materials[1] = blended.Get();
        // The indices run 0, 1, 2, 3, 0, 1 and so on. None is above 3, so any mesh of four or more
        // vertices passes the index check.
        for (std::uint16_t i = 0; i < 12; ++i) indices[i] = static_cast<std::uint16_t>(i % 4);
        // The data points into this very object, so a Block must not be copied or moved and has to
        // outlive the records read from it.
        data.indexData = indices;
        data.indexCount = 12;
        data.vertexData = vertices.data();
        data.vertexDataSize = static_cast<std::uint32_t>(vertices.size());
        data.materials = materials;
        data.materialCount = 2;
        data.stages = stages;
        data.stageCount = 1;
    }
    // The vertex count doubles as a label: each mesh draws the same first three indices, and the
    // tests recognise it in the recorded calls by the count alone. A record that fails to load is
    // reported here and not at the draw.
    KQMeshRecord Mesh(std::uint32_t material, std::uint32_t vertexCount, float radius = 1.0f) {
        KQMeshRecord record;
        EXPECT_TRUE(KQReadMeshRecord(MeshRecordBytes(material, 0, 3, 0, vertexCount, radius).data(),
                                     kMeshRecordFileSize, data, record));
        return record;
    }

    KQComPtr<KQMaterial> opaque, blended;
    KQMaterial* materials[2] = {};
    std::uint16_t indices[12] = {};
    std::vector<std::uint8_t> vertices = std::vector<std::uint8_t>(1024, 0);
    KQTextureStage stages[1];
    KQConvertedData data;
};

TEST(ConvertedRecordTest, RecordsThatReachPastTheirBlockFailTheLoad) {
    KQMaterial* materials[1] = {nullptr};
    std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // Four vertices of 28 bytes, then four tangent entries of 8 bytes: 112 + 32 = 144 bytes.
    std::vector<std::uint8_t> vertices(4 * 28 + 4 * 8, 0);
    KQTextureStage stages[2];
    KQConvertedData block{indices, 6, vertices.data(), static_cast<std::uint32_t>(vertices.size()), materials, 1,
                          stages, 2};
    struct Case {
        const char* what;
        std::uint32_t material, first, count, offset, vertexCount;
        bool ok;
    };
    // Each bad case breaks one limit. Indices 3 to 8 are asked of 6; vertices from byte 60 would
    // end at 60 + 4 * 28 = 172 of 144; the index list uses vertex 3, which a count of 3 does not
    // have. The two huge values check that the range test holds at the top of 32 bits.
    const Case cases[] = {
        {"good", 0, 0, 6, 0, 4, true},
        {"material past the array", 1, 0, 6, 0, 4, false},
        {"indices past the data", 0, 3, 6, 0, 4, false},
        {"huge index count", 0, 0, 0xFFFFFFFFu, 0, 4, false},
        {"vertices past the data", 0, 0, 6, 60, 4, false},
        {"offset past the data", 0, 0, 6, 0xFFFFFF00u, 1, false},
        {"index past the vertex count", 0, 0, 6, 0, 3, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = MeshRecordBytes(c.material, c.first, c.count, c.offset, c.vertexCount, 1.0f);
        // Replaces the builder's format 0 by format 2, the 28-byte vertex the block was sized for.
        PutWord(bytes, 36, 2);
        KQMeshRecord record;
        EXPECT_EQ(KQReadMeshRecord(bytes.data(), bytes.size(), block, record), c.ok) << c.what;
    }
    std::vector<std::uint8_t> bytes = MeshRecordBytes(0, 0, 6, 0, 4, 1.0f);
    PutWord(bytes, 36, 7);
    KQMeshRecord record;
    EXPECT_FALSE(KQReadMeshRecord(bytes.data(), bytes.size(), block, record)) << "not a stored vertex format";
    PutWord(bytes, 36, 2);
    // Turns tangents on at byte 112, just behind the vertices. They end exactly at the end of the
    // block, which is still accepted.
    PutWord(bytes, 24, 1);
    PutWord(bytes, 28, 4 * 28);
    ASSERT_TRUE(KQReadMeshRecord(bytes.data(), bytes.size(), block, record));
    EXPECT_TRUE(KQConvertedMesh(&record, nullptr).HasTangents());
    // The record points into the block's memory and holds no copy, so the block must stay alive as
    // long as the record is used.
    EXPECT_EQ(record.tangents.data, vertices.data() + 4 * 28);

    KQStaticLighting lighting;
    // The mesh record is passed along with the block; the stage number is turned into a pointer
    // into the block's stage array.
    EXPECT_TRUE(KQReadLightingRecord(LightingRecordBytes(3, 0, 1).data(), kLightingRecordFileSize, record, block, lighting));
    EXPECT_EQ(lighting.stage, &stages[1]);
    EXPECT_TRUE(KQReadLightingRecord(LightingRecordBytes(1, 0, -1).data(), kLightingRecordFileSize, record, block, lighting));
    EXPECT_EQ(lighting.stage, nullptr) << "no dark map is no stage, never -1";
    // A lighting record without a dark map and no lighting record at all are different cases: the
    // first gives a null stage, the second falls back to a default stage and light format 2.
    const KQConvertedMesh unlit(&record, &lighting);
    EXPECT_EQ(unlit.GetLightingStage(), nullptr);
    EXPECT_EQ(unlit.GetLightingType(), KQShaderMesh::kDynamic) << "no dark-map shader without a dark map";
    EXPECT_NE(KQConvertedMesh(&record, nullptr).GetLightingStage(), nullptr) << "no record: the default stage";
    EXPECT_EQ(KQConvertedMesh(&record, nullptr).GetLightFormat(), 2u);
    // In turn: stage 2 of an array of two, a negative stage other than -1, an offset that leaves 8
    // bytes for four vertices, and an unknown format.
    for (const auto& bad : {LightingRecordBytes(1, 0, 2), LightingRecordBytes(1, 0, -7),
                            LightingRecordBytes(1, static_cast<std::uint32_t>(vertices.size()) - 8, -1),
                            LightingRecordBytes(5, 0, -1)}) {
        EXPECT_FALSE(KQReadLightingRecord(bad.data(), bad.size(), record, block, lighting));
    }
}

// Gives each test a camera with an accumulator, so blended meshes are deferred unless a test takes
// the accumulator away.
class ConvertedModelTest : public tavrin::test::ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        // The camera sits at x = -10 and looks along +x. A larger x is therefore farther away, and
        // anything well below -10 is behind it; the tests place their models by this.
        camera.LookAt(KQVector3(-10.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        camera.SetAccumulator(&accumulator);
    }
    // The vertex counts of the mesh draws since the last Forget, in order.
    std::vector<std::uint32_t> DrawnVertexCounts() const {
        std::vector<std::uint32_t> counts;
        for (const plat::GfxCall& call : device->GetCalls()) {
            // Field c of this call is the vertex count. A mesh whose shader needs several passes
            // appears once for each pass.
            if (call.op == plat::GfxOp::DrawStreamsUP) counts.push_back(call.c);
        }
        return counts;
    }
    static KQTransform At(float x, float y, float z) {
        KQTransform transform;
        transform.SetTranslation(KQVector3(x, y, z));
        return transform;
    }

    KQCamera camera;
    KQAccumulator accumulator;
};

// Two models share the opaque mesh of 5 vertices but have different blended ones, 6 for the near
// model and 7 for the far one.
TEST_F(ConvertedModelTest, OpaqueMeshesDrawAtOnceAndBlendedOnesWaitForTheEndFarthestFirst) {
    Block block(*renderer);
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    shape.GetMeshes().Add(block.Mesh(0, 5));
    shape.GetMeshes().Add(block.Mesh(1, 6));
    // A copy of the template, so replacing its second mesh leaves the near model's alone.
    KQModelTemplate other = shape;
    other.GetMeshes()[1] = block.Mesh(1, 7);

    KQConvertedModel nearModel(0), farModel(0);
    nearModel.SetTemplate(&shape);
    farModel.SetTemplate(&other);
    camera.BeginAccumulating();
    device->Forget();
    // The near model is drawn first on purpose: flushed in the order they were added, the blended
    // meshes would come out as 6, 7.
    nearModel.Draw(&camera, &camera, At(0, 0, 0), At(0, 0, 0).GetMatrix(), 0, nullptr);
    farModel.Draw(&camera, &camera, At(5, 0, 0), At(5, 0, 0).GetMatrix(), 0, nullptr);
    std::vector<std::uint32_t> drawn = DrawnVertexCounts();
    ASSERT_FALSE(drawn.empty());
    for (std::uint32_t count : drawn) EXPECT_EQ(count, 5u) << "only the opaque meshes so far";
    // One blended mesh from each model.
    EXPECT_EQ(accumulator.Size(), 2u);

    device->Forget();
    camera.EndAccumulating();
    drawn = DrawnVertexCounts();
    ASSERT_FALSE(drawn.empty());
    // The far model stands 15 units from the camera and the near one 10.
    EXPECT_EQ(drawn.front(), 7u) << "the farther blended mesh first";
    EXPECT_EQ(drawn.back(), 6u);
    EXPECT_EQ(accumulator.Size(), 0u);

    // Without an accumulator blended meshes draw at once too.
    camera.SetAccumulator(nullptr);
    device->Forget();
    nearModel.Draw(&camera, &camera, At(0, 0, 0), At(0, 0, 0).GetMatrix(), 0, nullptr);
    drawn = DrawnVertexCounts();
    // Searched for and not compared as a whole, since the opaque mesh is in the list as well.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 6u), drawn.end());
}

TEST_F(ConvertedModelTest, TheLowDetailListDrawsWhileTheModelIsAtMostItsThreshold) {
    Block block(*renderer);
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    shape.GetMeshes().Add(block.Mesh(0, 5));
    shape.GetLODMeshes().Add(block.Mesh(0, 4));
    KQConvertedModel model(0);
    model.SetTemplate(&shape);
    model.GetStaticLighting().Add(KQStaticLighting{});  // no low-detail lighting: drawn without

    // The same sphere and camera that the model's own test uses, so a threshold equal to this
    // value hits the limit exactly.
    const float pixels = camera.ComputePixelSize(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    ASSERT_GT(pixels, 4.0f);
    struct Case {
        float threshold;
        std::uint32_t vertices;
    };
    // A threshold equal to the model's size still picks the low-detail list of 4 vertices; one
    // percent lower and the main list of 5 is drawn.
    for (const Case& c : {Case{pixels, 4}, Case{pixels * 2.0f, 4}, Case{pixels * 0.99f, 5}}) {
        shape.SetLODPixelSize(c.threshold);
        device->Forget();
        model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
        const std::vector<std::uint32_t> drawn = DrawnVertexCounts();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front(), c.vertices) << c.threshold << " against " << pixels;
    }
    // No cull camera: no size, the main list.
    device->Forget();
    model.Draw(nullptr, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_EQ(DrawnVertexCounts().front(), 5u);
}

// The size limit is a global, so it is saved first and restored at the end.
TEST_F(ConvertedModelTest, ModelsAndMeshesOffScreenOrTooSmallAreNotDrawn) {
    Block block(*renderer);
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    shape.GetMeshes().Add(block.Mesh(0, 5));
    KQConvertedModel model(0);
    model.SetTemplate(&shape);

    device->Forget();
    // Twenty units behind the camera, far more than the sphere's radius of 1.
    model.Draw(&camera, &camera, At(-30, 0, 0), At(-30, 0, 0).GetMatrix(), 0, nullptr);
    EXPECT_TRUE(DrawnVertexCounts().empty()) << "behind the camera";

    const float pixels = camera.ComputePixelSize(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    const float saved = gPixelSizeNoDrawModel;
    gPixelSizeNoDrawModel = pixels;
    device->Forget();
    model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_FALSE(DrawnVertexCounts().empty()) << "exactly the limit is drawn";
    // One percent above the model's size is enough to drop it; the limit itself was still drawn.
    gPixelSizeNoDrawModel = pixels * 1.01f;
    device->Forget();
    model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_TRUE(DrawnVertexCounts().empty());
    // The limit is still too high for this model, so it can only appear because the test is
    // skipped.
    model.SetSkipModelCull(true);
    device->Forget();
    model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_FALSE(DrawnVertexCounts().empty()) << "the whole-model tests are skipped";
    gPixelSizeNoDrawModel = saved;
}

// Meshes with the same sphere as the one tested before may reuse its result; a different sphere
// needs its own tests.
TEST_F(ConvertedModelTest, AMeshTakesTheTestsOfTheSphereBeforeItOnlyWhenItsSphereIsTheSame) {
    Block block(*renderer);
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    // The model's sphere, one far behind the camera, the model's again, and a smaller one.
    shape.GetMeshes().Add(block.Mesh(0, 4));
    KQMeshRecord behind = block.Mesh(0, 5);
    // Its sphere lies 30 units behind the camera.
    behind.sphere = KQBoundingSphere(KQVector3(-40, 0, 0), 1.0f);
    shape.GetMeshes().Add(behind);
    // Back to the model's sphere straight after a culled mesh: if the result of that mesh were
    // carried over, this one would vanish too.
    shape.GetMeshes().Add(block.Mesh(0, 6));
    shape.GetMeshes().Add(block.Mesh(0, 7, 0.5f));
    KQConvertedModel model(0);
    model.SetTemplate(&shape);

    device->Forget();
    model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_EQ(DrawnVertexCounts(), (std::vector<std::uint32_t>{4, 6, 7})) << "the mesh behind alone is culled";

    // Between the two limits the meshes of the model's sphere still go; the smaller one
    // is under the mesh limit.
    const float pixels = camera.ComputePixelSize(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    const float saved = gPixelSizeNoDrawMesh;
    // The smaller mesh has half the radius and so about half the size on screen. A limit of 0.75
    // lies between it and the meshes with the full sphere.
    gPixelSizeNoDrawMesh = pixels * 0.75f;
    device->Forget();
    model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_EQ(DrawnVertexCounts(), (std::vector<std::uint32_t>{4, 6}));
    // Now above the full sphere as well, so every mesh falls under the mesh limit although the
    // model itself is let through.
    gPixelSizeNoDrawMesh = pixels * 1.01f;
    device->Forget();
    model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    EXPECT_TRUE(DrawnVertexCounts().empty()) << "the model passes its own limit, its meshes not theirs";
    gPixelSizeNoDrawMesh = saved;
}

TEST_F(ConvertedModelTest, OpaqueMeshesOfOneMaterialInARowSendTheirSetUpOnce) {
    Block block(*renderer);
    KQComPtr<KQMaterial> other = renderer->GetMaterialManager().CreateMaterial<KQMaterial>(0);
    // A local array takes the place of the block's two materials and must live as long as meshes
    // are read from it.
    KQMaterial* materials[3] = {block.opaque.Get(), block.blended.Get(), other.Get()};
    block.data.materials = materials;
    block.data.materialCount = 3;
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    // A run of two, one mesh of another material, and another run of two. The second run has to
    // send its set-up again, because only the draw immediately before counts.
    for (std::uint32_t material : {0u, 0u, 2u, 0u, 0u}) shape.GetMeshes().Add(block.Mesh(material, 5));
    // For each mesh draw, whether render states went to the device since the draw before.
    const auto setUps = [this] {
        std::vector<bool> sent;
        bool states = false;
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op == plat::GfxOp::SetRenderState) states = true;
            if (call.op != plat::GfxOp::DrawStreamsUP) continue;
            sent.push_back(states);
            states = false;
        }
        return sent;
    };

    KQConvertedModel first(0), second(0);
    first.SetTemplate(&shape);
    second.SetTemplate(&shape);
    device->Forget();
    first.Draw(&camera, &camera, At(0, 0, 0), At(0, 0, 0).GetMatrix(), 0, nullptr);
    second.Draw(&camera, &camera, At(0, 1, 0), At(0, 1, 0).GetMatrix(), 0, nullptr);
    // Another material sends it again, and so does the next model (its own transform).
    EXPECT_EQ(setUps(), (std::vector<bool>{true, false, true, true, false, true, false, true, true, false}));

    // Outside a model's draw every mesh draw sends its set-up.
    KQConvertedMesh mesh(&shape.GetMeshes()[0], nullptr);
    device->Forget();
    KQDrawMeshWithShaders(mesh, KQBoundingSphere(KQVector3(0, 0, 0), 1.0f), 100.0f);
    KQDrawMeshWithShaders(mesh, KQBoundingSphere(KQVector3(0, 0, 0), 1.0f), 100.0f);
    EXPECT_EQ(setUps(), (std::vector<bool>{true, true}));

    // Inside a run only the draw straight after a set-up finds it in place: a draw of
    // another way between two of one set-up leaves nothing for the second.
    device->Forget();
    {
        // Marks a run for as long as it lives, which lets the second draw below find the set-up of
        // the first still in place.
        const KQShaderBatchRun run;
        KQDrawMeshWithShaders(mesh, KQBoundingSphere(KQVector3(0, 0, 0), 1.0f), 100.0f);
        KQDrawMeshWithShaders(mesh, KQBoundingSphere(KQVector3(0, 0, 0), 1.0f), 100.0f);
        KQCoreShader::SetShaderRenderMode(KQCoreShader::kShadowCaster);
        KQDrawMeshWithShaders(mesh, KQBoundingSphere(KQVector3(0, 0, 0), 1.0f), 100.0f);
        // Back to normal before the fourth draw, so its set-up equals that of the first two and
        // only the shadow draw in between can be the reason it is sent again. The mode is global
        // and must not stay changed for later tests either.
        KQCoreShader::SetShaderRenderMode(KQCoreShader::kNormal);
        KQDrawMeshWithShaders(mesh, KQBoundingSphere(KQVector3(0, 0, 0), 1.0f), 100.0f);
    }
    EXPECT_EQ(setUps(), (std::vector<bool>{true, false, true, true}));
}

// The model keeps the shader it chose for a mesh, so a change of the material between draws must
// make it choose again.
TEST_F(ConvertedModelTest, AnOpaqueMeshChoosesItsShaderAgainOnceItsMaterialHasChanged) {
    Block block(*renderer);
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    shape.GetMeshes().Add(block.Mesh(0, 5));
    KQConvertedModel model(0);
    model.SetTemplate(&shape);
    // The mesh draws of one draw of the model (its shader's passes).
    const auto draws = [&] {
        // The number of mesh draws stands for the shader: another shader with a different number
        // of passes gives a different count.
        device->Forget();
        model.Draw(&camera, &camera, At(0, 0, 0), At(0, 0, 0).GetMatrix(), 0, nullptr);
        return DrawnVertexCounts().size();
    };
    const std::size_t plain = draws();
    ASSERT_GT(plain, 0u);
    EXPECT_EQ(draws(), plain) << "the same material, the same shader";
    // A specular exponent (under the white specular colour) leaves the one-pass shader.
    block.opaque->SetSpecularExponent(8.0f);
    const std::size_t specular = draws();
    EXPECT_NE(specular, plain) << "the model before chose for the material as it was";
    EXPECT_EQ(draws(), specular);
    // Undoing the change must bring back the first choice, not leave the specular one in place.
    block.opaque->SetSpecularExponent(0.0f);
    EXPECT_EQ(draws(), plain);
}

// KQShaderCameraOf may return a kept result, while KQMakeShaderCamera works it out on the spot;
// the two must agree after whatever changes the view.
TEST_F(ConvertedModelTest, TheKeptShaderCameraFollowsEveryChangeOfTheView) {
    const auto same = [](const KQShaderCamera& a, const KQShaderCamera& b) {
        // Bit-exact on purpose: both sides come from the same calculation, so no tolerance is
        // needed. Field by field, so padding in the struct plays no part.
        return std::memcmp(a.viewProjection.m, b.viewProjection.m, sizeof a.viewProjection.m) == 0 &&
               std::memcmp(&a.position, &b.position, sizeof a.position) == 0 && a.viewportX == b.viewportX &&
               a.viewportY == b.viewportY && a.viewportWidth == b.viewportWidth && a.viewportHeight == b.viewportHeight;
    };
    KQCamera other;
    EXPECT_TRUE(same(KQShaderCameraOf(camera), KQMakeShaderCamera(camera)));
    // Asking for a second camera and then the first again makes sure a result kept for one is not
    // handed out for the other.
    EXPECT_TRUE(same(KQShaderCameraOf(other), KQMakeShaderCamera(other))) << "another camera";
    EXPECT_TRUE(same(KQShaderCameraOf(camera), KQMakeShaderCamera(camera))) << "and back";
    const std::function<void()> changes[] = {
        [&] { camera.SetPosition(KQVector3(-8, 1, 0)); },
        [&] { camera.UpdateMatrices(); },
        [&] { camera.SetViewport(KQViewportRect{4, 8, 320, 200}); },
        [&] { camera.LookAt(KQVector3(-6, 0, 2), KQVector3(0, 0, 0), KQVector3(0, 0, 1)); },
        [&] { camera.TransformBy(At(1, 2, 3).GetMatrix()); },
    };
    // The changes add up on one camera, and each is checked at once. A missed one therefore shows
    // here and is not hidden by the next.
    for (const auto& change : changes) {
        change();
        EXPECT_TRUE(same(KQShaderCameraOf(camera), KQMakeShaderCamera(camera)));
    }
}

// A deferred drawable that sets a render state straight on the device.
class DirectDrawable final : public IKQAccumulatedDrawable {
public:
    void DrawAccumulated(KQCamera*, const KQAccumulatedObject&) override {
        // Turns off the blending the deferred meshes rely on, so a flush that trusted the state it
        // had set earlier would draw the next mesh unblended.
        KQGetRenderDevice()->SetRenderState(plat::kRS_AlphaBlendEnable, 0);
    }
};

TEST_F(ConvertedModelTest, DeferredMeshesInARowSendOnlyWhatTheDrawBeforeDidNotLeave) {
    Block block(*renderer);
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    shape.GetMeshes().Add(block.Mesh(1, 5));
    KQConvertedModel models[3] = {KQConvertedModel(0), KQConvertedModel(0), KQConvertedModel(0)};
    camera.BeginAccumulating();
    // The meshes lie at x = 0, 2 and 4, and the direct drawable is added at x = 3. Farthest first,
    // the flush runs 4, 3, 2, 0, which puts the interruption between the first two mesh draws.
    for (int i = 0; i < 3; ++i) {
        models[i].SetTemplate(&shape);
        const float x = 2.0f * static_cast<float>(i);
        models[i].Draw(&camera, &camera, At(x, 0, 0), At(x, 0, 0).GetMatrix(), 0, nullptr);
    }
    // Drawn between the farthest mesh and the middle one.
    DirectDrawable direct;
    KQAccumulatedObject entry;
    entry.object = &direct;
    entry.sphere = KQBoundingSphere(KQVector3(3, 0, 0), 1.0f);
    accumulator.Add(entry);
    // Leaves out the calls made while the models were deferring, so the counts below belong to the
    // flush alone.
    device->Forget();
    camera.EndAccumulating();

    // For each mesh draw: render states and constants sent since the draw before.
    struct Sent {
        int states = 0, constants = 0;
    };
    std::vector<Sent> draws;
    Sent since;
    for (const plat::GfxCall& call : device->GetCalls()) {
        // States set by the direct drawable count towards the next mesh draw. That is why the
        // second draw must show more than one state and not just more than none.
        if (call.op == plat::GfxOp::SetRenderState) ++since.states;
        if (call.op == plat::GfxOp::SetVertexShaderConstant) ++since.constants;
        if (call.op != plat::GfxOp::DrawStreamsUP) continue;
        draws.push_back(since);
        since = Sent();
    }
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_GT(draws[0].states, 0);
    EXPECT_GT(draws[1].states, 1) << "after a draw the flush does not follow, the whole set-up";
    EXPECT_EQ(draws[2].states, 0) << "the same material straight after: no state again";
    // State can be shared between the last two meshes, but they stand at x = 2 and x = 0, so the
    // transform has to be sent again.
    EXPECT_GT(draws[2].constants, 0) << "its own transform";
    // The drawable left this at 0; the mesh after it must have turned it on again.
    EXPECT_EQ(device->GetRenderState(plat::kRS_AlphaBlendEnable), 1u);
}

// Lights are noted with a mesh when it is deferred, not looked up when it is flushed.
TEST_F(ConvertedModelTest, ADeferredMeshAfterOneWithItsOwnLightDrawsWithoutThatLight) {
    Block block(*renderer);
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    shape.GetMeshes().Add(block.Mesh(1, 5));
    KQConvertedModel models[4] = {KQConvertedModel(0), KQConvertedModel(0), KQConvertedModel(0), KQConvertedModel(0)};
    // Stands at (3, 0, 1), about 1.41 from the middle of the copy at x = 2, well within its reach
    // of 2.5.
    KQLight lamp(kLightPoint, KQVector3(3, 0, 1), KQVector3(0, 0, -1), KQColor(0.1f, 0.3f, 0.9f, 1.0f), 0.0f, 2.5f,
                 45.0f);
    KQLightSet& lights = renderer->GetLightSet();
    // Drawn farthest first: the copy at x = 6 and the one at 4 without lights, the one at 2
    // with the lamp in the renderer's lights while it is deferred, the one at 0 without.
    camera.BeginAccumulating();
    for (int i = 0; i < 4; ++i) {
        models[i].SetTemplate(&shape);
        const float x = 2.0f * static_cast<float>(i);
        // The lamp is in the set only while the copy at x = 2 is drawn and is taken out before the
        // flush. If that mesh is lit in the end, the lamp must have come from its deferred entry.
        if (i == 1) lights.AddNodeLight(&lamp);
        models[i].Draw(&camera, &camera, At(x, 0, 0), At(x, 0, 0).GetMatrix(), 0, nullptr);
        if (i == 1) lights.RemoveNodeLight(&lamp);
    }
    device->Forget();
    camera.EndAccumulating();

    // For each mesh draw: the vertex program in use and whether the first point light's
    // registers were sent for it.
    struct Drawn {
        std::uint32_t program = 0;
        bool pointLight = false;
    };
    std::vector<Drawn> draws;
    Drawn now;
    for (const plat::GfxCall& call : device->GetCalls()) {
        // The program stays in use until another is set, so it carries over from draw to draw. The
        // light flag is cleared after each one, as it asks what was sent for that draw.
        if (call.op == plat::GfxOp::SetVertexProgram) now.program = call.a;
        if (call.op == plat::GfxOp::SetVertexShaderConstant && static_cast<std::int32_t>(call.a) == KQShaderRegister::kLight0)
            now.pointLight = true;
        if (call.op != plat::GfxOp::DrawStreamsUP) continue;
        draws.push_back(now);
        now.pointLight = false;
    }
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_FALSE(draws[0].pointLight);
    EXPECT_FALSE(draws[1].pointLight);
    EXPECT_EQ(draws[1].program, draws[0].program) << "two unlit meshes in a row share the program";
    EXPECT_TRUE(draws[2].pointLight) << "the lamp it was deferred with";
    EXPECT_NE(draws[2].program, draws[0].program) << "the program for one light";
    EXPECT_FALSE(draws[3].pointLight);
    // The last mesh must drop the lit program again; keeping it would light the mesh with
    // registers left by the one before.
    EXPECT_EQ(draws[3].program, draws[0].program) << "after the lit mesh, the lamp is gone again";
}

// A deferred draw that changes a material while the flush goes on.
class MaterialChanger final : public IKQAccumulatedDrawable {
public:
    // Runs in the middle of a flush, which is when a material already set up for the run can go
    // stale.
    void DrawAccumulated(KQCamera*, const KQAccumulatedObject&) override { material->SetEmissiveColor(colour); }
    KQMaterial* material = nullptr;
    KQColor colour;
};

TEST_F(ConvertedModelTest, DeferredMeshesReadTheirMaterialAgainAfterAnInterruptionOrAFlush) {
    Block block(*renderer);
    KQModelTemplate shape;
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.0f));
    shape.GetMeshes().Add(block.Mesh(1, 5));
    KQConvertedModel models[3] = {KQConvertedModel(0), KQConvertedModel(0), KQConvertedModel(0)};
    for (KQConvertedModel& model : models) model.SetTemplate(&shape);
    // A frame's three placed copies, their blended meshes deferred and flushed, with an extra
    // deferred entry when given.
    const auto flush = [&](const KQAccumulatedObject* extra) {
        // Copies at x = 0, 2 and 4 with one blended material, so the flush ends with the one at x
        // = 0.
        camera.BeginAccumulating();
        for (int i = 0; i < 3; ++i) {
            const float x = 2.0f * static_cast<float>(i);
            models[i].Draw(&camera, &camera, At(x, 0, 0), At(x, 0, 0).GetMatrix(), 0, nullptr);
        }
        if (extra) accumulator.Add(*extra);
        camera.EndAccumulating();
    };
    // The red of the ambient register: the ambient colour plus the material's emissive one.
    const auto ambientRed = [&] {
        float value[4];
        // Read from the device after the flush, so it shows what the last, nearest mesh was drawn
        // with.
        device->GetVertexShaderConstant(KQShaderRegister::kAmbient, value);
        return value[0];
    };
    block.blended->SetEmissiveColor(KQColor(0.0f, 0.0f, 0.0f, 1.0f));
    flush(nullptr);
    // Taken with a black emissive colour, this is the ambient part alone. The later checks add to
    // it, so they do not depend on what the ambient colour is.
    const float before = ambientRed();
    block.blended->SetEmissiveColor(KQColor(0.25f, 0.0f, 0.0f, 1.0f));
    flush(nullptr);
    EXPECT_FLOAT_EQ(ambientRed(), before + 0.25f) << "the next flush reads the changed material";

    // Changed by a draw between the farthest mesh and the middle one: the nearer meshes see it.
    MaterialChanger changer;
    changer.material = block.blended.Get();
    changer.colour = KQColor(0.5f, 0.0f, 0.0f, 1.0f);
    KQAccumulatedObject entry;
    entry.object = &changer;
    entry.sphere = KQBoundingSphere(KQVector3(3, 0, 0), 1.0f);
    // The entry at x = 3 comes after the mesh at x = 4, which still has 0.25. The two nearer ones
    // must have 0.5, and since the colour is replaced, not added to, the result is before + 0.5.
    flush(&entry);
    EXPECT_FLOAT_EQ(ambientRed(), before + 0.5f) << "a draw that interrupts the run may change a material";
}

// Counts the releases, so that a second one for the same model would be seen.
class CountingBlock final : public IKQModelBlock {
public:
    void ReleaseBlockReference() override { ++releases; }
    int releases = 0;
};

// The count goes 1, 2, 1, 0, and the block is told once, on the step to 0. A further release
// changes neither the count nor the block.
TEST(ConvertedModelCountTest, TheLastUserGivesTheBlockItsReferenceBack) {
    KQModelTemplate shape;
    KQHelperPoint muzzle;
    muzzle.name = "muzzle";
    shape.GetHelperPoints().Add(muzzle);
    CountingBlock block;
    KQConvertedModelRefCounted model(0);
    model.SetTemplate(&shape);
    model.SetOwnerBlock(&block);
    model.IncRefCount();
    model.IncRefCount();
    model.DecRefCount();
    EXPECT_EQ(block.releases, 0);
    model.DecRefCount();
    EXPECT_EQ(block.releases, 1);
    model.DecRefCount();
    EXPECT_EQ(model.GetRefCount(), 0) << "a release at 0 stays at 0";
    EXPECT_EQ(block.releases, 1);
    model.SetOwnerBlock(nullptr);

    // Starts at a value no lookup here returns, so each check proves that the index was written.
    std::uint16_t index = 9;
    // Looks for a point whose whole name occurs in the given text: "gun_muzzle_01" contains
    // "muzzle", "muzz" does not.
    EXPECT_TRUE(model.FindHelperPointInName("gun_muzzle_01", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(model.FindHelperPointInName("muzz", index));
    // A failed lookup still writes the index, and it is one past the last point, so the return
    // value must be checked before the index is used.
    EXPECT_EQ(index, 1) << "the number of points when none matches";
    // The plain lookup compares whole names and is case-sensitive.
    EXPECT_FALSE(model.FindHelperPoint(KQString("Muzzle"), index));
    EXPECT_TRUE(model.FindHelperPoint(KQString("muzzle"), index));

    // The animated texture of a mesh is that of stage 0 of its material.
    KQMaterial plain(0), animated(0);
    AnimatedTextureEffect* effect =
        AnimatedTextureEffect::Create(&animated.GetStage(0), 0.5f, 0.0f, 0.0f, 0.0f, 0, nullptr, 1);
    KQMeshRecord first, second;
    first.material = &plain;
    second.material = &animated;
    // Added after SetTemplate, yet the model finds them below: it reads the template through its
    // pointer and keeps no list of its own.
    shape.GetMeshes().Add(first);
    shape.GetMeshes().Add(second);
    EXPECT_EQ(model.GetMeshAnimatedTexture(0), nullptr);
    EXPECT_EQ(model.GetMeshAnimatedTexture(1), static_cast<IAnimatedTextureEffect*>(effect));
    // An index past the two meshes gives null.
    EXPECT_EQ(model.GetMeshAnimatedTexture(2), nullptr);
}

}  // namespace
