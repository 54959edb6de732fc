// The line model: sizing of its vertices and line table, and its draw as one line list on
// the recording backend.
#include <gtest/gtest.h>

#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQCamera.h"
#include "scene/lines/KQLineModel.h"
#include "support/AssertRecorder.h"

namespace {

using plat::GfxOp;

// Vertices and lines are sized independently. Resizing the vertices replaces them, while the line
// table survives because it holds indices and not pointers.
TEST(LineModel, TablesAreSizedAndKeepVertexIndices) {
    KQLineModel lines;
    EXPECT_EQ(lines.GetType(), kObjectType_LineModel);
    lines.SetNumberOfLines(1);
    EXPECT_EQ(lines.GetNumberOfLines(), 1u);
    EXPECT_EQ(lines.GetLineTable().Size(), 1u);
    EXPECT_EQ(lines.GetLineTable().Capacity(), 2u) << "the table's least storage";

    lines.SetNumberOfVertices(4);
    lines.SetLine(0, 1, 3);
    lines.SetVertexPosition(3, KQVector3(1.0f, 2.0f, 3.0f));
    lines.SetNumberOfVertices(6);  // made anew: the table still names vertices by index
    EXPECT_EQ(lines.GetLineTable().Get(0).end, 3u);
    EXPECT_EQ(lines.GetVertices()[3].position, KQVector3(0.0f, 0.0f, 0.0f)) << "contents are lost";
    EXPECT_EQ(lines.GetVertices()[5].index, 5u);
    lines.SetNumberOfVertices(2);
    EXPECT_EQ(lines.GetNumberOfVertices(), 2u);
    // Fresh vertices start out white.
    EXPECT_EQ(lines.GetColor(1), KQColor(1.0f, 1.0f, 1.0f, 1.0f));

    lines.SetNumberOfLines(0);
    EXPECT_EQ(lines.GetNumberOfLines(), 0u) << "a smaller count keeps the table";
    EXPECT_EQ(lines.GetLineTable().Size(), 1u);

    tavrin::test::AssertRecorder asserts;
    lines.SetLine(4, 0, 1);
    lines.SetLine(0, 0, 9);
    lines.SetTexCoord(0, 0.5f, 0.5f, 2);
    EXPECT_EQ(asserts.Count(), 3u);
    // The highest set that exists is accepted, so the count stays at 3.
    lines.SetTexCoord(1, 0.25f, 0.75f, 1);
    EXPECT_EQ(lines.GetVertices()[1].uv[1].y, 0.75f);
    EXPECT_EQ(asserts.Count(), 3u);
}

class LineModelDrawTest : public tavrin::test::ShaderTest {};

TEST_F(LineModelDrawTest, EveryPairOfVerticesIsALine) {
    KQCamera camera;
    KQLineModel lines;
    // No line table is filled here: the draw pairs neighbouring vertices, 0 with 1 and 2 with 3.
    // Five vertices give 5 / 2 = 2 lines.
    lines.SetNumberOfVertices(5);
    for (std::uint32_t i = 0; i < 5; ++i) lines.SetVertexPosition(i, KQVector3(static_cast<float>(i), 0.0f, 1.0f));
    lines.SetColor(0, KQColor(1.0f, 0.0f, 0.0f, 1.0f));
    lines.Draw(&camera);
    ASSERT_EQ(device->CountCalls(GfxOp::DrawPrimitiveUP), 1u);
    for (const plat::GfxCall& call : device->GetCalls()) {
        if (call.op != GfxOp::DrawPrimitiveUP) continue;
        EXPECT_EQ(call.a, plat::kPrimLineList);
        EXPECT_EQ(call.b, 2u) << "the fifth vertex has no partner";
    }
    EXPECT_EQ(device->GetProgramName(plat::RecordingGfxDevice::GetProgramId(device->GetPixelProgram())),
              std::string("psUntextured"));

    // Drops the recorded calls, so the count below covers the second draw alone.
    device->Forget();
    lines.SetNumberOfVertices(1);
    lines.Draw(&camera);
    EXPECT_EQ(device->CountCalls(GfxOp::DrawPrimitiveUP), 0u) << "no whole line, nothing sent";
}

}  // namespace
