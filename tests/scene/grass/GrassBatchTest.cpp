// Grass on the recording backend: quads leave in batches of at most 100 through the
// renderer's dynamic vertex buffer, five dwords a vertex; a node draws its near cells
// alpha-tested and then every visible cell blended, fading the upper half of a far cell's
// quads.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/KQXMLFile.h"
#include "platform/gfx/GfxShaderTypes.h"
#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQCamera.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/grass/KQGrassBatch.h"
#include "scene/grass/KQNearFieldNode.h"

namespace {

using plat::GfxOp;

std::uint32_t Dword(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    std::uint32_t word;
    std::memcpy(&word, &bytes[index * 4], 4);
    return word;
}

float FloatAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    float value;
    std::memcpy(&value, &bytes[index * 4], 4);
    return value;
}

class GrassBatchTest : public tavrin::test::ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        KQShaderManager* manager = KQShaderManager::Get();
        manager->AddVertexShader(device->CreateProgram(plat::GfxProgramKind::Vertex, "vsGrass", "v", 1, nullptr),
                                 nullptr, 0, "vsGrass");
        manager->AddPixelShader(device->CreateProgram(plat::GfxProgramKind::Pixel, "psGrass", "p", 1, nullptr),
                                "psGrass");
        device->Forget();
    }
};

TEST_F(GrassBatchTest, QuadsLeaveInBatchesOfAtMostAHundredWithFiveDwordsAVertex) {
    {
        KQGrassBatcher batcher(device, renderer->GetDynamicVertexBuffer());
        batcher.BeginBatch();
        for (std::uint32_t q = 0; q < 250; ++q) {
            const float f = static_cast<float>(q);
            const KQVector3 corners[4] = {KQVector3(f, 0.0f, 1.0f), KQVector3(f, 1.0f, 2.0f), KQVector3(f, 2.0f, 3.0f),
                                          KQVector3(f, 3.0f, 4.0f)};
            batcher.AddQuad(corners, 0x12345u + q, q == 249 ? 0x17Fu : 255u);  // alpha keeps its low 8 bits
        }
        batcher.EndBatch();
        batcher.BeginBatch();
        batcher.EndBatch();  // an empty batch draws nothing
        EXPECT_EQ(batcher.GetBatchCount(), 3u);
        EXPECT_EQ(batcher.GetQuadCount(), 250u);
    }
    const auto& draws = device->GetDynamicDraws();
    ASSERT_EQ(draws.size(), 3u);
    const std::uint32_t counts[3] = {100, 100, 50};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[i].primitiveType, plat::kPrimQuadList);
        EXPECT_EQ(draws[i].primitiveCount, counts[i]);
        EXPECT_EQ(draws[i].stride, 20u);
        EXPECT_EQ(draws[i].bytes.size(), counts[i] * 4 * 20);
    }
    // Quad 0 and quad 249 (the last of the third batch), corner by corner.
    const std::uint32_t cornerWords[4] = {0x001FF800u, 0x001FFBFFu, 0x000003FFu, 0x00000000u};
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(FloatAt(draws[0].bytes, k * 5 + 0), 0.0f);
        EXPECT_FLOAT_EQ(FloatAt(draws[0].bytes, k * 5 + 1), static_cast<float>(k));
        EXPECT_FLOAT_EQ(FloatAt(draws[0].bytes, k * 5 + 2), static_cast<float>(k + 1));
        EXPECT_EQ(Dword(draws[0].bytes, k * 5 + 3), 0x12345u);
        EXPECT_EQ(Dword(draws[0].bytes, k * 5 + 4), (255u << 23) | cornerWords[k]);
        const std::size_t last = 49 * 20 + k * 5;
        EXPECT_FLOAT_EQ(FloatAt(draws[2].bytes, last), 249.0f);
        EXPECT_EQ(Dword(draws[2].bytes, last + 3), 0x12345u + 249);
        EXPECT_EQ(Dword(draws[2].bytes, last + 4), (0x7Fu << 23) | cornerWords[k]);
    }
    // The device reads the last word as u, v and alpha x 2 / 511.
    float uva[4];
    const std::uint32_t word = (200u << 23) | cornerWords[1];
    ASSERT_TRUE(plat::GfxUnpackVertexElement(plat::kVdtNormPacked3, reinterpret_cast<const std::uint8_t*>(&word), uva));
    EXPECT_FLOAT_EQ(uva[0], 1.0f);
    EXPECT_FLOAT_EQ(uva[1], 1.0f);
    EXPECT_NEAR(uva[2], 400.0f / 511.0f, 1e-6f);
}

TEST(GrassNormal, EachComponentKeepsItsOwnSignedField) {
    const struct {
        KQVector3 normal;
        std::uint32_t word;
    } cases[] = {
        {KQVector3(0.0f, 0.0f, 1.0f), 511u << 22},
        {KQVector3(1.0f, 0.0f, 0.0f), 1023u},
        {KQVector3(-1.0f, 0.0f, 0.0f), 0x401u},  // -1023 in eleven bits, y untouched
        {KQVector3(0.0f, -1.0f, 0.0f), 0x401u << 11},
        {KQVector3(0.0f, 0.0f, -1.0f), 0x201u << 22},
        {KQVector3(2.0f, -3.0f, 0.0f), 1023u | 0x401u << 11},  // held to -1..1, no field spills
    };
    for (const auto& c : cases) EXPECT_EQ(KQPackNormal(c.normal), c.word) << c.normal;
    for (const KQVector3& n : {KQVector3(-0.6f, 0.8f, 0.0f), KQVector3(0.48f, -0.6f, -0.64f)}) {
        const std::uint32_t word = KQPackNormal(n);
        float out[4];
        ASSERT_TRUE(plat::GfxUnpackVertexElement(plat::kVdtNormPacked3, reinterpret_cast<const std::uint8_t*>(&word), out));
        EXPECT_NEAR(out[0], n.x, 2e-3f);
        EXPECT_NEAR(out[1], n.y, 2e-3f);
        EXPECT_NEAR(out[2], n.z, 3e-3f);
    }
}

// A 4 x 4 grid of flat ground with plane 0 (billboards) at density 4 in every cell; the
// camera stands south of it looking north.
class GrassNodeDrawTest : public GrassBatchTest {
protected:
    void SetUp() override {
        GrassBatchTest::SetUp();
        std::istringstream in(
            "<NearField><Width value=\"4\"/><Height value=\"4\"/><Plane index=\"0\"><Width value=\"0.5\"/>"
            "<Height value=\"0.6\"/><AlphaReference value=\"150\"/></Plane><Plane index=\"1\"><Type value=\"disabled\"/>"
            "</Plane><Plane index=\"2\"><Type value=\"disabled\"/></Plane></NearField>");
        ASSERT_TRUE(document.Parse(in));
        node = std::make_unique<KQNearFieldNode>(document.GetRootTag("NearField"));
        for (std::uint32_t y = 0; y <= 4; ++y) {
            for (std::uint32_t x = 0; x <= 4; ++x) {
                node->SetHeight(x, y, 0.0f);
                node->SetDensity(x, y, 0, 4);
            }
        }
        camera.SetView(KQVector3(2.0f, -3.0f, 2.0f), KQVector3(0.0f, 1.0f, -0.4f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
    }
    // The cells with the given flag after the last draw.
    std::uint32_t Cells(bool nearOnly) const {
        std::uint32_t count = 0;
        for (std::uint32_t y = 0; y < 4; ++y) {
            for (std::uint32_t x = 0; x < 4; ++x) {
                const KQNearFieldDensity word = node->GetDensityWord(x, y);
                count += (nearOnly ? word.IsNear() : word.IsVisible()) ? 1 : 0;
            }
        }
        return count;
    }

    KQXMLFile document;
    std::unique_ptr<KQNearFieldNode> node;
    KQCamera camera;
};

TEST_F(GrassNodeDrawTest, NearCellsDrawAlphaTestedThenEveryVisibleCellBlended) {
    node->SetWashPosition(KQVector3(1.5f, 2.5f, 0.0f), 77);
    node->Draw(&camera);
    ASSERT_GT(Cells(false), 0u);
    // Everything is near (grassdistalpha 10) and at level 0: four quads a cell a pass.
    EXPECT_EQ(Cells(true), Cells(false));
    const std::uint32_t quads = 4 * (Cells(true) + Cells(false));
    EXPECT_EQ(node->GetLastQuadCount(), quads);

    // Follow the states each dynamic draw saw.
    std::uint32_t blend = 0, zWrite = 0, alphaRef = 0, drawn = 0;
    std::vector<std::vector<std::uint32_t>> passes;
    for (const plat::GfxCall& call : device->GetCalls()) {
        if (call.op == GfxOp::SetRenderState) {
            if (call.a == plat::kRS_AlphaBlendEnable) blend = call.b;
            if (call.a == plat::kRS_ZWriteEnable) zWrite = call.b;
            if (call.a == plat::kRS_AlphaRef) alphaRef = call.b;
        }
        if (call.op == GfxOp::DrawDynamicVertices) {
            passes.push_back({blend, zWrite, alphaRef});
            drawn += call.b;
            EXPECT_LE(call.b, KQGrassBatcher::kQuadsPerBatch);
        }
    }
    EXPECT_EQ(drawn, quads);
    ASSERT_EQ(passes.size(), 2u) << "one batch each pass for " << quads << " quads";
    EXPECT_EQ(passes[0], (std::vector<std::uint32_t>{0, 1, 150}));
    EXPECT_EQ(passes[1], (std::vector<std::uint32_t>{1, 0, static_cast<std::uint32_t>(gGrassAlpha2)}));
    EXPECT_EQ(device->GetRenderState(plat::kRS_CullMode), plat::kCullCCW) << "the cull mode is put back";
    // The camera looks north from the south: the alpha-tested pass writes the nearest (most
    // southern) quads first, the blended pass the farthest first.
    const auto y = [](const plat::GfxDynamicDraw& draw, std::size_t quad) {
        float value = 0.0f;
        std::memcpy(&value, draw.bytes.data() + quad * 4 * draw.stride + 4, sizeof value);
        return value;
    };
    const std::vector<plat::GfxDynamicDraw>& draws = device->GetDynamicDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_LT(y(draws[0], 0), y(draws[0], quads / 2 - 1));
    EXPECT_GT(y(draws[1], 0), y(draws[1], quads / 2 - 1));

    // The wash lasts one draw.
    float wash[4];
    device->GetVertexShaderConstant(20, wash);
    EXPECT_FLOAT_EQ(wash[0], 1.5f);
    EXPECT_FLOAT_EQ(wash[1], 2.5f);
    EXPECT_FLOAT_EQ(wash[2], 0.7f);
    node->Draw(&camera);
    device->GetVertexShaderConstant(20, wash);
    EXPECT_FLOAT_EQ(wash[0], 1000000.0f);
    EXPECT_FLOAT_EQ(wash[2], 0.7f) << "the strength stays; the far position keeps it harmless";
}

TEST_F(GrassNodeDrawTest, ANodeWithEveryPlaneDisabledClassifiesButWritesNothing) {
    node->GetPlane(0).mType = KQNearFieldPlane::kDisabled;
    node->Draw(&camera);
    EXPECT_GT(Cells(false), 0u);
    EXPECT_EQ(node->GetLastQuadCount(), 0u);
    EXPECT_EQ(device->CountCalls(GfxOp::DrawDynamicVertices), 0u);
}

TEST_F(GrassNodeDrawTest, AFarCellDrawsHalfItsQuadsAndFadesTheUpperHalfInTheBlendedPass) {
    // Only cell (1, 3), density 8: from 14 units away it is at level 1 (4 quads) and not near.
    for (std::uint32_t y = 0; y <= 4; ++y) {
        for (std::uint32_t x = 0; x <= 4; ++x) node->SetDensity(x, y, 0, 0);
    }
    node->SetDensity(1, 3, 0, 8);
    camera.SetView(KQVector3(1.5f, 3.5f - 14.0f, 0.3f), KQVector3(0.0f, 1.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();
    node->Draw(&camera);
    const KQNearFieldDensity cell = node->GetDensityWord(1, 3);
    ASSERT_TRUE(cell.IsVisible());
    ASSERT_FALSE(cell.IsNear());
    ASSERT_EQ(cell.GetLevelOfDetail(), 1u);
    const std::uint32_t fade = cell.GetFade();
    EXPECT_NEAR(static_cast<double>(fade), 255.0 - 4.0 / 10.0 * 255.0, 1.0);

    const auto& draws = device->GetDynamicDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].primitiveCount, 4u);
    for (std::uint32_t g = 0; g < 4; ++g) {
        const std::uint32_t alpha = Dword(draws[0].bytes, g * 20 + 4) >> 23;
        EXPECT_EQ(alpha, g > 2 ? fade : 255u) << "quad " << g;
        // Every corner stands on the flat ground, the top ones 0.6 above it.
        EXPECT_FLOAT_EQ(FloatAt(draws[0].bytes, g * 20 + 2), 0.0f);
        EXPECT_FLOAT_EQ(FloatAt(draws[0].bytes, g * 20 + 12), 0.6f);
    }
}

TEST_F(GrassNodeDrawTest, BladesWhoseFadedAlphaCannotPassTheAlphaTestAreNotWritten) {
    // Only cell (1, 3), density 8, seen from the south at the blades' mid height. The
    // alpha-tested pass (reference 150) fades over half the fade distance of 20, so from 9
    // units no blade of it reaches its reference; the blended pass (reference 32) fades
    // over the whole 20: at 9 units the cell's fade (25) leaves the three faded blades
    // below it, and at 19.8 units, still inside the draw distance, every blade is.
    for (std::uint32_t y = 0; y <= 4; ++y) {
        for (std::uint32_t x = 0; x <= 4; ++x) node->SetDensity(x, y, 0, 0);
    }
    node->SetDensity(1, 3, 0, 8);
    struct Case {
        float distance;
        std::uint32_t alphaTested;
        std::uint32_t blended;
    };
    for (const Case& c : {Case{3.0f, 8, 8}, Case{9.0f, 0, 5}, Case{14.0f, 0, 4}, Case{19.8f, 0, 0}}) {
        device->Forget();
        camera.SetView(KQVector3(1.5f, 3.5f - c.distance, 0.3f), KQVector3(0.0f, 1.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        node->Draw(&camera);
        ASSERT_TRUE(node->GetDensityWord(1, 3).IsVisible()) << c.distance;
        EXPECT_EQ(node->GetDensityWord(1, 3).IsNear(), c.distance < 10.0f) << c.distance;
        std::uint32_t blend = 0;
        std::uint32_t quads[2] = {0, 0};
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op == GfxOp::SetRenderState && call.a == plat::kRS_AlphaBlendEnable) blend = call.b;
            if (call.op == GfxOp::DrawDynamicVertices) quads[blend ? 1 : 0] += call.b;
        }
        EXPECT_EQ(quads[0], c.alphaTested) << c.distance;
        EXPECT_EQ(quads[1], c.blended) << c.distance;
        EXPECT_EQ(node->GetLastQuadCount(), c.alphaTested + c.blended) << c.distance;
    }
}

}  // namespace

namespace {

TEST_F(GrassNodeDrawTest, TheDebugViewOutlinesTheGridAndDrawsADensityBarPerCell) {
    node->SetDensity(2, 2, 0, 0);  // a bare cell has no bar
    gGrassDrawBox = true;
    node->Draw(&camera);
    gGrassDrawBox = false;
    std::size_t lines = 0;
    for (const plat::GfxCall& call : device->GetCalls()) {
        if (call.op == GfxOp::DrawPrimitiveUP && call.a == plat::kPrimLineList) ++lines;
    }
    // The box (one line list), the two axis lines and 15 bars; a line behind the eye may
    // be left out, so at least the bars in view and the box are there.
    EXPECT_GE(lines, 10u);
    EXPECT_LE(lines, 1u + 2u + 15u);
    device->Forget();
    node->Draw(&camera);
    EXPECT_EQ(device->CountCalls(GfxOp::DrawPrimitiveUP), 0u) << "off again";
}

}  // namespace
