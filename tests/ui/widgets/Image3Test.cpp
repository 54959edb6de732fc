// The three-part image: which rectangles are sources and which places, the pieces built in
// the order 0, 2, 1, 3, 4, the scale step only past six rectangles, and the vertical mirror.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/AssertRecorder.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/widgets/KQImageComponent.h"
#include "ui/widgets/VokImage3.h"
#include "ui/widgets/WidgetGeometry.h"

using tavrin::test::PixelRect;
using tavrin::test::QuadPixels;
using tavrin::test::QuadTexture;

namespace {

// Builds images from made-up rectangles and reads the finished model back as pixels, texture
// coordinates and vertex colours. Make fills a record, passes it through Reloaded and finishes the
// result, and each test checks the quads against numbers worked out from the piece index k. The
// texture index is shared state: Make reads it when called, so a test can switch to another
// texture between images. The colour and texture tables are global and are set up and emptied
// around each test.
class Image3 : public ::testing::Test {
protected:
    void SetUp() override {
        KQUITextureTable::Get().Clear();
        texture = KQUITextureTable::Get().FindOrAdd("bar", 100, 50);
        auto* table = new KQColorTable();
        // Colour i has red i / 255, so a vertex's red times 255 gives back the index it was
        // coloured with.
        for (int i = 0; i < 10; ++i) table->AddColor(i / 255.0f, 0.0f, 0.0f, 1.0f);
        KQColorTableMgr::Create()->AddTable(table);
    }
    void TearDown() override {
        KQColorTableMgr::Destroy();
        KQUITextureTable::Get().Clear();
    }
    // Pieces k = 0..pieces-1: source (10k, 0, 10k + 10, 50), place (20k, 5, 20, 10).
    std::unique_ptr<VokImage3> Make(std::uint16_t rects, std::uint32_t flags = 0, std::vector<std::uint32_t> colors = {}) {
        VokImage3 record;
        record.SetStateBits(kState_HasRenderNode, true);
        record.SetTextureIndex(texture);
        record.SetRelativePosition(200, 100);
        record.SetFlags(flags);
        record.GetTextureRects().SetSize(rects);
        // The first half of the list holds the sources, the second half the places in the same
        // order: with 8 rectangles, source 1 belongs to place 4 + 1 = 5.
        const std::uint16_t half = rects / 2;
        for (std::uint16_t k = 0; k < half; ++k) {
            // A source is left, top, right, bottom in texels, while a place is left, top, width,
            // height relative to the image. The source spans 10 to 40 of the 50 texel rows.
            record.GetTextureRects()[k] = KQTextureRect{10.0f * k, 10, 10.0f * k + 10, 40};
            if (half + k < rects) record.GetTextureRects()[static_cast<std::uint16_t>(half + k)] = KQTextureRect{20.0f * k, 5, 20, 10};
        }
        for (std::size_t i = 0; i < colors.size(); ++i) record.SetIndexedValue(static_cast<std::uint16_t>(i), colors[i]);
        auto image = tavrin::test::Reloaded(record);
        image->UpdatePosition();
        image->Finish();
        return image;
    }
    std::int32_t texture = -1;
};

TEST_F(Image3, TheRectanglesSplitIntoSourcesAndPlacesOfThreeToFivePieces) {
    struct Case {
        std::uint16_t rects;
        std::uint32_t pieces;
        bool scaled;
    };
    for (const Case c : {Case{6, 3, false}, Case{8, 4, true}, Case{10, 5, true}}) {
        auto image = Make(c.rects);
        KQScreenSpaceModel* model = image->GetRenderNode();
        ASSERT_NE(model, nullptr);
        // Two triangles a piece.
        EXPECT_EQ(model->GetActiveFaceCount(), c.pieces * 2) << c.rects;
        // Quads hold pieces 0, 2, 1, 3, 4 in that order.
        const std::uint32_t order[5] = {0, 2, 1, 3, 4};
        for (std::uint32_t q = 0; q < c.pieces; ++q) {
            // Quad 1 holds piece 2: it covers x 240 to 260 and takes u from 0.2 to 0.3 of the 100
            // texel width. For every piece v runs from 10 / 50 = 0.2 to 40 / 50 = 0.8.
            const float k = static_cast<float>(order[q]);
            EXPECT_EQ(QuadPixels(*model, q), (PixelRect{200 + 20 * k, 105, 220 + 20 * k, 115})) << c.rects << " " << q;
            EXPECT_EQ(QuadTexture(*model, q), (PixelRect{k / 10, 0.2f, (k + 1) / 10, 0.8f})) << c.rects << " " << q;
        }
        // A scaled parent scales the image only past six rectangles.
        image->SetScale(2.0f, 1.0f, 0.0f, 0.0f);
        // The model takes up the new scale in this call.
        image->UpdateRenderNode();
        // Vertex 1 lies on the right edge of the first quad, at 200 + 20 = 220. The scale applies
        // to the position as well as the width, so with 8 or 10 rectangles it moves to 440; with 6
        // it stays.
        const float right = tavrin::test::VertexPixel(*model, 1).x;
        EXPECT_NEAR(right, c.scaled ? 440.0f : 220.0f, 1.1f) << c.rects;
    }
}

TEST_F(Image3, TooFewRectanglesOrNoTextureDrawNothing) {
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(Make(4)->GetRenderNode(), nullptr);
    EXPECT_TRUE(asserts.Fired("mVector4.Size() >= 6"));
    // Later calls of Make use this entry, whose size is 0 by 0, so six rectangles are enough but
    // the size check stops the build.
    texture = KQUITextureTable::Get().FindOrAdd("none", 0, 0);
    EXPECT_EQ(Make(6)->GetRenderNode(), nullptr);
    EXPECT_TRUE(asserts.Fired("GetTextureSizeX() != 0"));
}

TEST_F(Image3, TheVerticalMirrorSwapsTopAndBottomOfTheSources) {
    // The old bottom, 40, becomes the top as 40 - 1 = 39, and the old top, 10, becomes the bottom
    // unchanged. Left and right keep their places.
    auto image = Make(6, KQImageComponent::kFlag_MirrorVertical);
    // (l, 10, r, 40) becomes (l, 39, r, 10) in texels.
    EXPECT_EQ(QuadTexture(*image->GetRenderNode(), 0), (PixelRect{0, 39 / 50.0f, 0.1f, 0.2f}));
}

TEST_F(Image3, ThePiecesTakeTheColourOfTheFirstValueOrWhite) {
    const auto colorOf = [](const VokImage3& image, std::uint32_t vertex) { return image.GetRenderNode()->GetVertexColor(vertex); };
    auto coloured = Make(6, 0, {7});
    // Each quad has four vertices, so 0, 4 and 8 are the first vertices of the three pieces: one
    // value colours them all.
    for (std::uint32_t v : {0u, 4u, 8u}) EXPECT_NEAR(colorOf(*coloured, v).r * 255, 7, 1e-3) << v;
    auto white = Make(6);
    // With no value set, red, green and alpha must each be 1 to add up to 3.
    EXPECT_EQ(colorOf(*white, 8).r + colorOf(*white, 8).g + colorOf(*white, 8).a, 3.0f);
}

}  // namespace
