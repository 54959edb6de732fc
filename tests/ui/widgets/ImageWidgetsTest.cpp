// The image component, the lines widget and the map-shot slideshow: texture rectangles and
// quads read back from their models, the slideshow stepped by hand on its real-clock step.
#include <gtest/gtest.h>

#include "core/files/KQModSystem.h"
#include "support/TestDrives.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/widgets/KQImageComponent.h"
#include "ui/widgets/VokImageWidgets.h"
#include "ui/widgets/WidgetGeometry.h"

using tavrin::test::PixelRect;
using tavrin::test::QuadPixels;
using tavrin::test::QuadTexture;

namespace {

// The fixture gives the tests a 64 by 32 texture, so a rectangle of 32 by 16 texels covers half of
// it each way and reads back as 0.5, 0.5. The texture table is cleared before and after, which
// keeps one test's entries out of the next.
class ImageWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        KQUITextureTable::Get().Clear();
        texture = KQUITextureTable::Get().FindOrAdd("lines", 64, 32);
        auto* table = new KQColorTable();
        // Red carries the entry's index, so a vertex colour read back tells which entry was used:
        // index 3 gives 3 / 255.
        for (int i = 0; i < 8; ++i) table->AddColor(i / 255.0f, 0.0f, 0.0f, 1.0f);
        KQColorTableMgr::Create()->AddTable(table);
    }
    void TearDown() override {
        KQColorTableMgr::Destroy();
        KQUITextureTable::Get().Clear();
    }
    std::int32_t texture = -1;
};

TEST_F(ImageWidgets, TilingChoosesTheAddressingCode) {
    struct Case {
        bool across, down;
        std::uint32_t code;
    };
    // Not tiling across adds 2 to the code and not tiling down adds 1, so the two flags stay
    // independent: false, false gives 2 + 1 = 3.
    for (const Case c : {Case{true, true, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{false, false, 3}}) {
        KQImageComponent image;
        image.SetTiling(c.across, c.down);
        EXPECT_EQ(image.GetAddressMode(), c.code) << c.across << c.down;
    }
}

TEST_F(ImageWidgets, AnImageFramedByItsValueFallsBackToTheFirstRectangleOutsideTheList) {
    KQImageComponent source;
    source.SetStateBits(kState_HasRenderNode, true);
    source.SetTextureIndex(texture);
    source.SetSize(40, 20);
    source.GetTextureRects().SetSize(2);
    source.GetTextureRects()[0] = KQTextureRect{0, 0, 32, 16};
    source.GetTextureRects()[1] = KQTextureRect{32, 16, 64, 32};
    source.SetFrameFromValue(true);
    // The copy gets its state only through the saved record, so everything the test relies on is
    // set on the source before this call.
    auto image = tavrin::test::Reloaded(source);
    image->UpdatePosition();
    image->Finish();
    ASSERT_NE(image->GetRenderNode(), nullptr);
    struct Case {
        std::uint32_t value;
        PixelRect uv;
    };
    // Value 1 picks {32, 16, 64, 32}, which over 64 by 32 is 0.5, 0.5 to 1, 1. Value 7 has no
    // entry in a list of two and takes entry 0.
    for (const Case c : {Case{1, {0.5f, 0.5f, 1.0f, 1.0f}}, Case{0, {0.0f, 0.0f, 0.5f, 0.5f}}, Case{7, {0.0f, 0.0f, 0.5f, 0.5f}}}) {
        image->SetValue(c.value);
        image->UpdateGeometry();
        EXPECT_EQ(QuadTexture(*image->GetRenderNode(), 0), c.uv) << c.value;
    }
    // The frame changes only the texture coordinates. The drawn size stays the 40 by 20 of
    // SetSize, though each source rectangle is 32 by 16.
    EXPECT_EQ(QuadPixels(*image->GetRenderNode(), 0), (PixelRect{0, 0, 40, 20}));
}

TEST_F(ImageWidgets, TheMirrorFlagTurnsTheImageAboutItsCentre) {
    KQImageComponent image;
    image.SetStateBits(kState_HasRenderNode, true);
    image.SetSize(40, 20);
    image.SetRelativePosition(100, 100);
    image.SetFlags(KQImageComponent::kFlag_MirrorHorizontal);
    image.UpdatePosition();
    image.Finish();
    ASSERT_NE(image.GetRenderNode(), nullptr);
    // The left edge lies on the right: vertex 0 (left, top) moved to x = 140.
    EXPECT_NEAR(tavrin::test::VertexPixel(*image.GetRenderNode(), 0).x, 140.0f, 0.01f);
    // The image spans x = 100 to 140 about a centre of 120, so the right edge lands at 2 * 120 -
    // 140 = 100.
    EXPECT_NEAR(tavrin::test::VertexPixel(*image.GetRenderNode(), 1).x, 100.0f, 0.01f);
}

TEST_F(ImageWidgets, LinesDrawEachRectangleAfterTheFirstWithTheSourceOfTheFirst) {
    VokUILines source;
    source.SetStateBits(kState_HasRenderNode, true);
    source.SetTextureIndex(texture);
    source.SetRelativePosition(10, 20);
    source.SetIndexedValue(0, 3);
    source.GetTextureRects().SetSize(3);
    // Entry 0 holds corners in texels: 16 / 64 and 8 / 32 give 0.25, and 32 / 64 and 16 / 32 give
    // 0.5. Both quads are expected to carry these coordinates.
    source.GetTextureRects()[0] = KQTextureRect{16, 8, 32, 16};
    // From entry 1 on, the four numbers are read as x, y, width and height relative to the
    // component, not as corners. With the position (10, 20), {5, 30, 2, 50} becomes (15, 50)-(17,
    // 100).
    source.GetTextureRects()[1] = KQTextureRect{0, 0, 100, 2};
    source.GetTextureRects()[2] = KQTextureRect{5, 30, 2, 50};
    auto lines = tavrin::test::Reloaded(source);
    lines->UpdatePosition();
    lines->Finish();
    KQScreenSpaceModel* model = lines->GetRenderNode();
    ASSERT_NE(model, nullptr);
    // Entry 0 is not drawn, so three entries make two quads of four vertices.
    EXPECT_EQ(model->GetNumberOfVertices(), 8u);
    EXPECT_EQ(QuadPixels(*model, 0), (PixelRect{10, 20, 110, 22}));
    EXPECT_EQ(QuadPixels(*model, 1), (PixelRect{15, 50, 17, 100}));
    for (std::uint32_t q = 0; q < 2; ++q) EXPECT_EQ(QuadTexture(*model, q), (PixelRect{0.25f, 0.25f, 0.5f, 0.5f}));
    // Vertex 4 is the first of the second quad. Its red shows that indexed value 0, set to 3
    // above, is the colour id.
    EXPECT_NEAR(model->GetVertexColor(4).r, 3 / 255.0f, 1e-4f);
    EXPECT_EQ(model->GetBlendState().mode, kBlend_On);

    // The source alone: no render node at all.
    source.GetTextureRects().SetSize(1);
    auto alone = tavrin::test::Reloaded(source);
    alone->Finish();
    EXPECT_EQ(alone->GetRenderNode(), nullptr);

    // A texture of no size leaves the lines undrawn rather than divided by zero.
    source.GetTextureRects().SetSize(3);
    source.SetTextureIndex(KQUITextureTable::Get().FindOrAdd("empty", 0, 0));
    auto sizeless = tavrin::test::Reloaded(source);
    sizeless->Finish();
    EXPECT_EQ(sizeless->GetRenderNode(), nullptr);
}

// Adds to the image fixture a content file the slideshow can find, and a slideshow reloaded from
// its record and finished, with no image chosen yet.
class MapShots : public ImageWidgets {
protected:
    void SetUp() override {
        ImageWidgets::SetUp();
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "maps/shots.kqb", "atlas"));
        mods.AddDiscMod();
        // One shot's size in the atlas, as the texture coordinates checked below show: 173 / 512
        // by 113 / 256.
        source.SetSize(173, 113);
        shots = tavrin::test::Reloaded(source);
        shots->Finish();
    }
    KQModSystem mods;
    VokMapShots source;
    std::unique_ptr<VokMapShots> shots;
};

TEST_F(MapShots, AFileTheContentSystemLacksLeavesTheSlideshowIdle) {
    ASSERT_NE(shots->GetSecondNode(), nullptr);
    shots->SetImage("missing.kqb");
    EXPECT_TRUE(shots->IsIdle());
    EXPECT_FALSE(shots->IsRunning());
    // Ten seconds exceed one shot's 4 + 1.5, so a slideshow that was running would have left shot
    // 0.
    shots->Advance(10.0f);
    EXPECT_EQ(shots->GetCurrentShot(), 0);
    EXPECT_FALSE(shots->IsDrawingFirst());
}

TEST_F(MapShots, EachShotShowsForFourSecondsAndFadesForOneAndAHalfSoFourTake22Seconds) {
    // The name is given without its folder and with a capital, yet it finds the maps/shots.kqb
    // written in SetUp.
    shots->SetImage("Shots.kqb");
    ASSERT_FALSE(shots->IsIdle());
    // A frame's interval at 60 frames a second; each phase ends on the frame that reaches it.
    const float step = 1.0f / 60.0f;
    float t = 0.0f;
    const auto runTo = [&](float until) {
        // The half step keeps rounding in the summed t from adding or losing a frame. Since t
        // carries over between calls, each target is a time since the start and not a further
        // duration.
        while (t + step / 2 < until) {
            shots->Advance(step);
            t += step;
        }
    };
    runTo(4.02f);
    EXPECT_EQ(shots->GetPhase(), VokMapShots::kPhase_Fading);
    EXPECT_FALSE(shots->IsDrawingSecond());
    runTo(4.8f);
    EXPECT_TRUE(shots->IsDrawingSecond());
    // At 4.8 s the fade is 0.8 s into its 1.5, about 0.53. The tolerance of 0.03 allows for 0.045
    // s, between two and three frames.
    EXPECT_NEAR(shots->GetFade(), 0.8f / 1.5f, 0.03f);
    // The first node fades out as the second fades in, each showing its own shot.
    EXPECT_NEAR(shots->GetRenderNode()->GetVertexColor(0).a, 1.0f - shots->GetFade(), 1e-5f);
    EXPECT_NEAR(shots->GetSecondNode()->GetVertexColor(0).a, shots->GetFade(), 1e-5f);
    // Shot 1 begins at texel 174, one past the right edge of shot 0 at 173, and is 173 wide: 174 +
    // 173 = 347.
    EXPECT_EQ(QuadTexture(*shots->GetSecondNode(), 0), (PixelRect{174 / 512.0f, 0, 347 / 512.0f, 113 / 256.0f}));
    runTo(5.56f);
    EXPECT_EQ(shots->GetCurrentShot(), 1);
    EXPECT_EQ(shots->GetNextShot(), 2);
    EXPECT_FALSE(shots->IsDrawingSecond());
    // Shot 3 starts about 3 * 5.5 = 16.5 s in and stays the current one while it fades, until
    // about 22 s.
    runTo(21.8f);
    EXPECT_EQ(shots->GetCurrentShot(), 3);
    // Eight phases can each end up to a frame late, 8 / 60 = 0.13 s together, so 0.2 s past the 22
    // is enough for the wrap to shot 0.
    runTo(22.2f);
    EXPECT_EQ(shots->GetCurrentShot(), 0);
    EXPECT_EQ(QuadTexture(*shots->GetRenderNode(), 0), (PixelRect{0, 0, 173 / 512.0f, 113 / 256.0f}));

    shots->Clear();
    EXPECT_TRUE(shots->IsIdle());
    EXPECT_TRUE(shots->GetImageName().IsEmpty());
}

}  // namespace
