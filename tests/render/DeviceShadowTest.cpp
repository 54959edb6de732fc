// The device shadow: inside a run a value the run already sent is not sent again; outside a
// run, after a pause, after a failed send or after another way of setting it, it is.
#include <gtest/gtest.h>

#include "render/KQDeviceShadow.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "render/RecordingRendererFixture.h"
#include "render/shader/KQShaderConstants.h"

namespace {

using plat::GfxOp;

// Starts the renderer before each test, so a test begins with a live device and an empty call
// record.
class DeviceShadowTest : public tavrin::test::RecordingRendererTest {
protected:
    void SetUp() override {
        RecordingRendererTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // Calls of op since the last look.
    std::size_t Sent(GfxOp op) {
        // The device counts from the start of the test, so the part already seen is subtracted:
        // after 6 reported calls, a total of 9 gives 3.
        const std::size_t count = device->CountCalls(op) - mSeen[static_cast<std::size_t>(op)];
        mSeen[static_cast<std::size_t>(op)] += count;
        return count;
    }

private:
    // One slot for each operation, zero to match the record that Start empties. Emptying the
    // record later would make the unsigned subtraction in Sent wrap around.
    std::size_t mSeen[static_cast<std::size_t>(GfxOp::Count)] = {};
};

TEST_F(DeviceShadowTest, ARunSendsEachValueOnceUntilItChangesOrIsForgotten) {
    const KQBlendState on{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    ApplyBlendState(on);
    ApplyBlendState(on);
    // A blend state is three render states, so two sends make 6.
    EXPECT_EQ(Sent(GfxOp::SetRenderState), 6u) << "outside a run every send goes out";
    {
        const KQDeviceShadowRun run;
        ApplyBlendState(on);
        ApplyBlendState(on);
        EXPECT_EQ(Sent(GfxOp::SetRenderState), 3u) << "a run starts knowing nothing";
        ApplyBlendState(KQBlendState{kBlend_On, kBlendFactor_One, kBlendFactor_InvSrcAlpha});
        EXPECT_EQ(Sent(GfxOp::SetRenderState), 1u) << "only the changed factor";
        {
            const KQDeviceShadowPause pause;
            ApplyBlendState(on);
            ApplyBlendState(on);
            EXPECT_EQ(Sent(GfxOp::SetRenderState), 6u) << "paused: everything goes out";
        }
        ApplyBlendState(on);
        EXPECT_EQ(Sent(GfxOp::SetRenderState), 3u) << "what the pause sent is not known";

        // A refused call is still recorded: the first send makes 3 refused calls, and the second
        // must repeat all 3. Had the shadow remembered refused values, the count would stop at 3.
        device->SetResult(GfxOp::SetRenderState, plat::kGfxErrInvalidCall);
        ApplyAlphaTestState(KQAlphaTestState{});
        device->SetResult(GfxOp::SetRenderState, plat::kGfxOk);
        ApplyAlphaTestState(KQAlphaTestState{});
        EXPECT_EQ(Sent(GfxOp::SetRenderState), 6u) << "a refused value is sent again";

        KQSetVertexConstant(-80, 1.0f, 2.0f, 3.0f, 4.0f);
        KQSetVertexConstant(-80, 1.0f, 2.0f, 3.0f, 4.0f);
        KQSetVertexConstant(-80, 1.0f, 2.0f, 3.0f, -0.0f);
        EXPECT_EQ(Sent(GfxOp::SetVertexShaderConstant), 2u) << "registers compare by their bits";
        const KQMatrix matrix;
        KQSetVertexMatrix(-83, matrix);
        KQSetVertexMatrix(-83, matrix);
        // The matrix goes out as one call although it fills four registers, -83 to -80, and the
        // repeat is dropped.
        EXPECT_EQ(Sent(GfxOp::SetVertexShaderConstant), 1u);
        KQSetVertexConstant(-81, 9.0f, 9.0f, 9.0f, 9.0f);
        KQSetVertexMatrix(-83, matrix);
        // One call is the single register -81, the other the whole matrix, because that register
        // lies inside its span.
        EXPECT_EQ(Sent(GfxOp::SetVertexShaderConstant), 2u) << "a span partly known goes out whole";
        float value[4];
        device->GetVertexShaderConstant(-81, value);
        // Register -81 is the matrix's third, so its element 2 lies on the diagonal and is 1 again
        // instead of 9.
        EXPECT_EQ(value[2], 1.0f);

        const KQTextureStage empty;
        KQSetTextureStage(-1, 1, empty);
        KQSetTextureStage(-1, 1, empty);
        EXPECT_EQ(Sent(GfxOp::SetTexture), 1u);
        ApplyTextureStage(1, KQTextureStage(renderer->GetDefaultSurface(), 0, 1.0f, 1.0f, 0.0f, 0.0f, 0));
        ASSERT_NE(device->GetTexture(1), nullptr);
        // Called only to bring the count up to date; the check that follows looks at the bound
        // texture instead.
        Sent(GfxOp::SetTexture);
        // The shadow last sent an empty stage 1 itself. If ApplyTextureStage did not make it
        // forget that, this call would be dropped and the texture would stay bound.
        KQSetTextureStage(-1, 1, empty);
        EXPECT_EQ(device->GetTexture(1), nullptr) << "a stage given a texture another way is emptied again";
    }
    ApplyBlendState(on);
    EXPECT_EQ(Sent(GfxOp::SetRenderState), 3u) << "after the run every send goes out again";
}

}  // namespace
