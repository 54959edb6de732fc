// The debug displays the simulation's console switches turn on, drawn: the frame's shapes
// go through each view's camera on the recording device after the scene, in their colours,
// and are gone the next frame; the soldier counts go out as debug lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/math/KQMatrix.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "simulation/SetupFixture.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/console/SimConsoleFlags.h"

namespace simulation_test {
namespace {

class DebugDisplaysTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        saved_ = SimConsole();
        SimConsole() = SimConsoleFlags();
        plat::SetGfxSystemOverride(&system_);
        renderer_ = KQDirect3DRenderer::Create();
        ASSERT_NE(renderer_, nullptr);
        ASSERT_TRUE(renderer_->Initialize(0, 8, "white.kqb"));
        device_ = system_.GetLastDevice();
        ASSERT_NE(device_, nullptr);
        tap_.Listen({kMsgID_SetDebugData});
    }
    void TearDown() override {
        SimDebugShapes::Get().Clear();
        SimConsole() = saved_;
        SetupTest::TearDown();
        delete renderer_;
        plat::SetGfxSystemOverride(nullptr);
    }
    // A frame: the step, the render update and the views' after-draw; the flat colours of
    // the debug draws of the after-draw, in order.
    std::vector<std::uint32_t> DrawFrame() {
        Frame();
        sim_->CameraDraw();
        device_->Forget();
        sim_->CameraPostDraw();
        std::vector<std::uint32_t> colours;
        std::uint32_t colour = 0;
        for (const plat::GfxCall& call : device_->GetCalls()) {
            if (call.op == plat::GfxOp::SetRenderState && call.a == plat::kRS_TextureFactor) colour = call.b;
            if (call.op == plat::GfxOp::DrawPrimitiveUP) colours.push_back(colour);
        }
        return colours;
    }
    std::vector<std::string> DebugLines() const {
        std::vector<std::string> lines;
        for (const KQGameMessage* msg : tap_.Of(kMsgID_SetDebugData))
            lines.push_back(std::string(msg->GetPayloadString(1)) + " " + msg->GetPayloadString(2));
        return lines;
    }

    SimConsoleFlags saved_;
    plat::RecordingGfxSystem system_;
    KQDirect3DRenderer* renderer_ = nullptr;
    plat::RecordingGfxDevice* device_ = nullptr;
};

TEST_F(DebugDisplaysTest, TheFramesShapesDrawThroughTheViewInTheirColoursAndThenGo) {
    ASSERT_NE(sim_->GetSimCamera(0), nullptr);
    EXPECT_TRUE(DrawFrame().empty()) << "nothing switched on";

    // A fake grenade in flight shows as its sphere while "ShowFakeGrenades" is on.
    sim_->CreateFakeProjectile(KQVector3(5.0f, 0.0f, 1.0f), KQVector3(0.0f, 0.0f, 0.0f), 7);
    SimConsole().mShowFakeGrenades = true;
    const std::vector<std::uint32_t> grenade = DrawFrame();
    ASSERT_FALSE(grenade.empty());
    for (std::uint32_t colour : grenade) EXPECT_EQ(colour, 0xFF0000FFu);
    SimConsole().mShowFakeGrenades = false;
    EXPECT_TRUE(DrawFrame().empty()) << "switched off, the shapes of the last frame are gone";

    // Shapes the objects add while they update: a sphere, a box, a cross of lines and a
    // cylinder laid along a segment.
    struct Case {
        const char* name;
        void (*add)();
        std::uint32_t colour;
    };
    const Case cases[] = {
        {"sphere", [] { SimDebugShapes::Get().AddSphere(KQVector3(3.0f, 0.0f, 1.0f), 1.0f, 0xFF00FF00u); }, 0xFF00FF00u},
        {"box",
         [] { SimDebugShapes::Get().AddBox(KQVector3(2.0f, -1.0f, -100.0f), KQVector3(3.0f, 1.0f, 100.0f), 0xFFFFFFFFu); },
         0xFFFFFFFFu},
        {"cross", [] { SimDebugShapes::Get().AddCross(KQVector3(4.0f, 0.0f, 1.0f), 6.0f, 0xFFFF0000u); }, 0xFFFF0000u},
        {"cylinder round a line of fire",
         [] {
             SimDebugShapes::Get().AddCylinderBetween(KQVector3(2.0f, -1.0f, 1.0f), KQVector3(6.0f, 1.0f, 1.5f), 0.2f,
                                                      0xFF00FF00u);
         },
         0xFF00FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame();
        c.add();
        sim_->CameraDraw();
        device_->Forget();
        sim_->CameraPostDraw();
        std::uint32_t draws = 0, colour = 0;
        bool right = true;
        for (const plat::GfxCall& call : device_->GetCalls()) {
            if (call.op == plat::GfxOp::SetRenderState && call.a == plat::kRS_TextureFactor) colour = call.b;
            if (call.op != plat::GfxOp::DrawPrimitiveUP) continue;
            ++draws;
            right = right && colour == c.colour;
        }
        EXPECT_GT(draws, 0u);
        EXPECT_TRUE(right);
        EXPECT_EQ(SimDebugShapes::Get().GetCount(), 0u);
    }

    // The pool drops what does not fit rather than grow.
    for (std::uint32_t i = 0; i < SimDebugShapes::kMaxShapes + 5; ++i)
        SimDebugShapes::Get().AddLine(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), 0xFFFFFFFFu);
    EXPECT_EQ(SimDebugShapes::Get().GetCount(), SimDebugShapes::kMaxShapes);
}

// A view draws only the shapes its volume may show: of small spheres five metres before the
// camera, behind it (as a prone soldier's ground probes under and behind his camera) and far
// to its side, only the one before it is drawn.
TEST_F(DebugDisplaysTest, AViewDrawsOnlyTheShapesItMaySee) {
    const SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);
    Frame();
    sim_->CameraDraw();
    const KQDebugCamera view = camera->GetDebugCamera();
    const KQMatrix toWorld = Inverse(view.view);
    const KQMatrix toClip = view.view * view.projection;
    KQVector3 front = KQVector3(0.0f, 0.0f, 5.0f) * toWorld, back = KQVector3(0.0f, 0.0f, -5.0f) * toWorld;
    const KQVector3 side = KQVector3(50.0f, 0.0f, 5.0f) * toWorld;
    if ((KQVector4(front.x, front.y, front.z, 1.0f) * toClip).w < 0.0f) std::swap(front, back);
    ASSERT_GT((KQVector4(front.x, front.y, front.z, 1.0f) * toClip).w, 0.0f);
    struct Case {
        const char* name;
        KQVector3 centre;
        float radius;
        bool drawn;
    };
    for (const Case& c : {Case{"before", front, 0.05f, true}, Case{"behind", back, 0.05f, false},
                          Case{"far to the side", side, 0.05f, false}}) {
        SCOPED_TRACE(c.name);
        Frame();
        SimDebugShapes::Get().AddSphere(c.centre, c.radius, 0xFFFF0000u);
        sim_->CameraDraw();
        device_->Forget();
        sim_->CameraPostDraw();
        std::uint32_t draws = 0;
        for (const plat::GfxCall& call : device_->GetCalls()) draws += call.op == plat::GfxOp::DrawPrimitiveUP;
        EXPECT_EQ(draws > 0, c.drawn);
    }
}

TEST_F(DebugDisplaysTest, ShowHumanCountsSendsTheActiveAndTheVisibleSoldiersEachFrame) {
    Make(5, 26, "Pike");
    DrawFrame();
    EXPECT_TRUE(DebugLines().empty());
    SimConsole().mShowHumanCounts = true;
    DrawFrame();
    const std::vector<std::string> lines = DebugLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Active Humans   1   1 (0)");
    EXPECT_EQ(lines[1].rfind("Visible Humans ", 0), 0u) << lines[1];
}

}  // namespace
}  // namespace simulation_test
