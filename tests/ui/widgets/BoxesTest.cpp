// The framed panels: their pieces read back from the models as logical-pixel rectangles and
// texture rectangles, over a 64 x 64 texture and a colour table whose entry i has red i / 255.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/AssertRecorder.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/widgets/KQUIClassFactory.h"
#include "ui/widgets/VokBoxes.h"
#include "ui/widgets/WidgetGeometry.h"

using tavrin::test::PixelRect;
using tavrin::test::QuadPixels;
using tavrin::test::QuadTexture;

namespace {

// Builds panel records, reloads them as live panels and checks the quads their models end up with.
// Describe fills in a record's rectangles and colour ids, and Loaded gives the reloaded panel the
// value that picks its form. QuadPixels, QuadTexture and ColorIdOf then read single quads by
// index, so the tests also fix the order in which a panel lays out its quads. SetUp must come
// first, since the panels refer to its texture and colour table by index.
class Boxes : public ::testing::Test {
protected:
    void SetUp() override {
        KQFrameworkComponentFactory::Install();
        // Clearing first keeps the index returned below independent of textures left by other
        // tests.
        KQUITextureTable::Get().Clear();
        texture = KQUITextureTable::Get().FindOrAdd("frame", 64, 64);
        auto* table = new KQColorTable();
        // Forty entries cover the ids read back here, the highest being 26. Putting the entry
        // number into red lets a vertex colour be turned back into its id.
        for (int i = 0; i < 40; ++i) table->AddColor(i / 255.0f, 0.0f, 0.0f, 1.0f);
        KQColorTableMgr::Create()->AddTable(table);
    }
    // The factory, the texture table and the colour tables are global, so they are undone here for
    // the next test.
    void TearDown() override {
        KQColorTableMgr::Destroy();
        KQUITextureTable::Get().Clear();
        KQFrameworkComponentFactory::Uninstall();
    }
    // A panel record at (100, 100) 200 x 100 with the rectangles in texels and the colour ids.
    template <typename T>
    void Describe(T& panel, const std::vector<KQTextureRect>& rects, const std::vector<std::uint32_t>& colors) {
        panel.SetStateBits(kState_HasRenderNode, true);
        panel.SetTextureIndex(texture);
        panel.SetRelativePosition(100, 100);
        panel.SetSize(200, 100);
        // The array takes exactly the given number of rectangles, even more than a class accepts;
        // the limits test depends on this.
        panel.GetTextureRects().SetSize(static_cast<std::uint16_t>(rects.size()));
        for (std::size_t i = 0; i < rects.size(); ++i) panel.GetTextureRects()[static_cast<std::uint16_t>(i)] = rects[i];
        // Ids fill the indexed values from 0 up; those beyond the list stay as the record had
        // them.
        for (std::size_t i = 0; i < colors.size(); ++i) panel.SetIndexedValue(static_cast<std::uint16_t>(i), colors[i]);
    }
    template <typename T>
    std::unique_ptr<T> Loaded(const T& record, std::uint32_t value) {
        // The record is only read, so one record can be loaded several times under different
        // values.
        auto panel = tavrin::test::Reloaded(record);
        panel->SetValue(value);
        panel->UpdatePosition();
        // Finish comes last, when the value that picks the form and the position are both in
        // place.
        panel->Finish();
        return panel;
    }
    static PixelRect Uv(const KQTextureRect& texels) {
        // Texels become fractions of the texture's side, 8 giving 0.125. Dividing by a power of
        // two adds no rounding, which suits the exact comparisons.
        return PixelRect{texels.left / 64, texels.top / 64, texels.right / 64, texels.bottom / 64};
    }
    // Swapping two sides describes a mirrored piece: left is then greater than right, and the
    // comparison tells it from the unmirrored one.
    static PixelRect MirrorX(PixelRect r) { return PixelRect{r.right, r.top, r.left, r.bottom}; }
    static PixelRect MirrorY(PixelRect r) { return PixelRect{r.left, r.bottom, r.right, r.top}; }
    static int ColorIdOf(const KQScreenSpaceModel& model, std::uint32_t quad) {
        // A quad has four vertices, so quad 7 starts at vertex 28. Only that first vertex is read,
        // and rounding absorbs the float error of i / 255.
        return static_cast<int>(std::lround(model.GetVertexColor(quad * 4).r * 255.0f));
    }
    std::int32_t texture = -1;
};

// Rectangles of the nine-piece box: normal and alternate corner, vertical and horizontal edge, centre.
const std::vector<KQTextureRect> kBoxRects{{0, 0, 8, 8}, {8, 0, 16, 8}, {16, 0, 18, 8}, {0, 8, 8, 10}, {20, 20, 30, 30}};

TEST_F(Boxes, ABoxsValueChoosesWhichCornersAreTheAlternateOnes) {
    VokBox record;
    Describe(record, kBoxRects, {3});
    const PixelRect normal = Uv(kBoxRects[0]), alternate = Uv(kBoxRects[1]);
    struct Case {
        std::uint32_t value;
        PixelRect corners[4];
    };
    // The corners run upper left, upper right, lower left, lower right, one piece mirrored into
    // the other three places. Value 2 puts the alternate piece in the upper left, 3 in the upper
    // right and 4 in all four.
    const Case cases[] = {
        {0, {normal, MirrorX(normal), MirrorY(normal), MirrorX(MirrorY(normal))}},
        {2, {alternate, MirrorX(normal), MirrorY(normal), MirrorX(MirrorY(normal))}},
        {3, {normal, MirrorX(alternate), MirrorY(normal), MirrorX(MirrorY(normal))}},
        {4, {alternate, MirrorX(alternate), MirrorY(alternate), MirrorX(MirrorY(alternate))}},
    };
    for (const Case& c : cases) {
        auto box = Loaded(record, c.value);
        ASSERT_NE(box->GetRenderNode(), nullptr);
        for (std::uint32_t q = 0; q < 4; ++q) EXPECT_EQ(QuadTexture(*box->GetRenderNode(), q), c.corners[q]) << c.value << " " << q;
    }
    auto box = Loaded(record, 0);
    const KQScreenSpaceModel& model = *box->GetRenderNode();
    // The panel spans 100 to 300 by 100 to 200 and its corners are 8 x 8, so the last corner
    // starts at 292, 192 and the edges run between 108 and those lines.
    EXPECT_EQ(QuadPixels(model, 0), (PixelRect{100, 100, 108, 108}));
    EXPECT_EQ(QuadPixels(model, 3), (PixelRect{292, 192, 300, 200}));
    EXPECT_EQ(QuadPixels(model, 4), (PixelRect{108, 100, 292, 108}));
    EXPECT_EQ(QuadPixels(model, 7), (PixelRect{292, 108, 300, 192}));
    EXPECT_EQ(ColorIdOf(model, 7), 3);
    // The centre: inset two pixels, its texture's own colours whatever the frame's.
    EXPECT_EQ(QuadPixels(model, 8), (PixelRect{102, 102, 298, 198}));
    EXPECT_EQ(QuadTexture(model, 8), Uv(kBoxRects[4]));
    // Vertex 32 is the first of quad 8. A sum of 4 stands for four channels at 1, that is opaque
    // white.
    const KQColor centre = model.GetVertexColor(32);
    EXPECT_EQ(centre.r + centre.g + centre.b + centre.a, 4.0f);
}

// Keeps payload 0 of each selection in order, so a test can check both who was reported and how
// often.
class Parent : public KQContainer {
public:
    void ProcessMessage(KQGameMessage* msg) override {
        if (msg && msg->GetMessageID() == kMsgID_ComponentSelected) selected.push_back(msg->GetPayload(0));
    }
    std::vector<const KQObject*> selected;
};

TEST_F(Boxes, InButtonModeABoxReportsAPressAsItsSelection) {
    Parent parent;
    auto* box = new VokBox2();
    parent.AddChild(box);
    // The same press is sent with the mode off and then on. The single entry expected below shows
    // that the first press was not reported.
    for (bool mode : {false, true}) {
        box->SetButtonMode(mode);
        KQGameMessage* press = KQGameMessage::Create(kMsgID_ComponentPressed);
        press->SetSenderPlayerNdx(0);
        box->ProcessMessage(press);
        press->Release();
    }
    EXPECT_EQ(parent.selected, std::vector<const KQObject*>{box});
}

// The second box's pieces: corner, fill, tab, and the tab's distance in pixels.
const std::vector<KQTextureRect> kBox2Rects{{0, 0, 6, 6}, {10, 10, 12, 12}, {20, 0, 40, 12}, {20, 0, 0, 0}};

TEST_F(Boxes, ASecondBoxsTabLeavesOutTheCornerOnItsSideAndRaisesTheEdgeBesideIt) {
    VokBox2 record;
    Describe(record, kBox2Rects, {5, 6, 7});
    auto box = Loaded(record, 1);
    const KQScreenSpaceModel& model = *box->GetRenderNode();
    // cw = ch = 6, tw = 20, th = 12, the tab at x = 120.
    ASSERT_EQ(model.GetActiveFaceCount(), 22u);
    std::vector<PixelRect> quads;
    for (std::uint32_t q = 0; q < 11; ++q) quads.push_back(QuadPixels(model, q));
    // The fill is inset by 3, half the corner. Beside the raised edge it ends at 191 = 200 - (12 -
    // 3); quad 1 carries it on to 197 on the tab's left, reaching 4 pixels into the tab.
    EXPECT_EQ(quads[0], (PixelRect{103, 103, 297, 191}));
    EXPECT_EQ(quads[1], (PixelRect{103, 191, 124, 197}));
    EXPECT_EQ(quads[5], (PixelRect{100, 194, 106, 200})) << "the lower-left corner";
    EXPECT_EQ(quads[6], (PixelRect{120, 188, 140, 200})) << "the tab";
    EXPECT_EQ(quads[7], (PixelRect{106, 194, 120, 200}));
    EXPECT_EQ(quads[8], (PixelRect{140, 185, 300, 191})) << "th - 3 above the bottom, to the box's right side";
    // The bottom edge fills the gap between the corner's right side, 100 + 6, and the tab at 100 +
    // 20.
    EXPECT_EQ(quads[10], (PixelRect{294, 106, 300, 188}));
    // The raised edge is one corner height tall, 185 to 191, and runs on to the right side at 300
    // where a corner would otherwise sit.
    for (const PixelRect& q : quads) EXPECT_FALSE(q == (PixelRect{294, 194, 300, 200})) << "no lower-right corner";
    EXPECT_EQ(ColorIdOf(model, 2), 5);

    // Style 0 is nine quads; the frame's colour follows the focus.
    auto plain = Loaded(record, 0);
    EXPECT_EQ(plain->GetRenderNode()->GetActiveFaceCount(), 18u);
    // Id 5 was read above from a box whose focus had not changed. Gaining focus selects the second
    // id, 6, and losing it the third, 7, not the first again.
    plain->OnFocusChanged(true, 0);
    plain->UpdateGeometry();
    EXPECT_EQ(ColorIdOf(*plain->GetRenderNode(), 2), 6);
    plain->OnFocusChanged(false, 0);
    plain->UpdateGeometry();
    EXPECT_EQ(ColorIdOf(*plain->GetRenderNode(), 2), 7);
}

TEST_F(Boxes, AHiddenSecondBoxDrawsNoFrameWhileItsChildrenDraw) {
    VokBox2 record;
    Describe(record, kBox2Rects, {5});
    auto* child = new KQComponent();
    child->SetRelativePosition(10, 10);
    child->SetSize(20, 20);
    child->SetStateBits(kState_HasRenderNode, true);
    record.AddChild(child);
    auto box = Loaded(record, VokBox2::kHidden);
    // The reload creates its own child, so the checks go through the box and not through `child`,
    // which belongs to the record.
    ASSERT_EQ(box->GetChildCount(), 1u);
    box->Update();
    // The frame's vertices are where the model made them: none was placed.
    for (std::uint32_t v = 0; v < 44; ++v) EXPECT_EQ(box->GetRenderNode()->GetVertexPosition(v).x, 0.0f) << v;
    ASSERT_NE(box->GetChild(0)->GetRenderNode(), nullptr);
    // The child's offset is added to the box's position: 100 + 10 = 110, and 20 more gives 130.
    EXPECT_EQ(QuadPixels(*box->GetChild(0)->GetRenderNode(), 0), (PixelRect{110, 110, 130, 130}));
}

TEST_F(Boxes, EverySecondBoxUsesTheCornerSizeOfTheLastOneLoaded) {
    VokBox2 small, large;
    Describe(small, kBox2Rects, {5});
    std::vector<KQTextureRect> bigCorner = kBox2Rects;
    bigCorner[0] = KQTextureRect{0, 0, 10, 9};
    Describe(large, bigCorner, {5});
    auto first = Loaded(small, 0);
    auto second = Loaded(large, 0);
    // The first box was laid out before the second was loaded. Laying it out again picks up the 10
    // x 9 corner in place of its own 6 x 6, so the order of the two loads matters here.
    first->UpdateGeometry();
    EXPECT_EQ(QuadPixels(*first->GetRenderNode(), 1), (PixelRect{100, 100, 110, 109}));
    EXPECT_EQ(QuadPixels(*second->GetRenderNode(), 1), (PixelRect{100, 100, 110, 109}));
}

TEST_F(Boxes, ARecordPastItsClassLimitsKeepsItsChildrenButDrawsNoFrame) {
    // The recorder has to exist before the load, as the assertion is expected to fire there.
    tavrin::test::AssertRecorder asserts;
    VokBox2 record;
    std::vector<KQTextureRect> five = kBox2Rects;
    // The class takes the four rectangles of the other tests; this fifth one goes past the limit.
    five.push_back(KQTextureRect{});
    Describe(record, five, {5});
    record.AddChild(new KQComponent());
    auto box = Loaded(record, 0);
    EXPECT_TRUE(asserts.Fired("mVector4.Size() <= kVectorNum"));
    EXPECT_EQ(box->GetRenderNode(), nullptr);
    EXPECT_EQ(box->GetChildCount(), 1u);
}

// The shell panel's nine rectangles: corners, the top piece, the fill, the notch pieces.
const std::vector<KQTextureRect> kShellRects{{0, 0, 12, 14}, {12, 0, 24, 14}, {24, 0, 32, 6},  {32, 0, 34, 2}, {34, 0, 40, 10},
                                             {40, 0, 56, 10}, {0, 20, 2, 28}, {2, 20, 19, 38}, {20, 20, 30, 30}};

TEST_F(Boxes, TheShellPanelsHeaderBandAndItsPlainForm) {
    VokPDAShellBG record;
    Describe(record, kShellRects, {1, 2, 3, 4});
    struct Case {
        std::uint32_t value;
        std::uint32_t quads;
        float band;
    };
    // A band of 0 marks the plain form, which has no header band to check, so the loop skips the
    // rest for it.
    for (const Case c : {Case{0, 31, 38}, Case{1, 31, 68}, Case{2, 18, 0}}) {
        auto panel = Loaded(record, c.value);
        const KQScreenSpaceModel& model = *panel->GetRenderNode();
        EXPECT_EQ(model.GetActiveFaceCount(), c.quads * 2) << c.value;
        if (c.band == 0) continue;
        // d = h5 - h2 = 4; the band from Y + d + h0 = 118 down c.band pixels, the header's colour.
        EXPECT_EQ(QuadPixels(model, 6), (PixelRect{100, 118, 300, 118 + c.band})) << c.value;
        EXPECT_EQ(ColorIdOf(model, 6), 3);
    }
    auto plain = Loaded(record, 2);
    // The plain panel's third quad takes the fourth colour, its upper corners rectangle 0.
    EXPECT_EQ(ColorIdOf(*plain->GetRenderNode(), 2), 4);
    EXPECT_EQ(QuadTexture(*plain->GetRenderNode(), 3), Uv(kShellRects[0]));
    // The 12 x 14 corner is lowered by the same d of 4 and so covers 104 to 118.
    EXPECT_EQ(QuadPixels(*plain->GetRenderNode(), 3), (PixelRect{100, 104, 112, 118}));
}

TEST_F(Boxes, TheCommandBoxsRingTurnsEachSegmentAnEighthAboutTheScreenCentre) {
    VokCommandBox record;
    Describe(record, {{0, 0, 32, 32}}, {2});
    auto box = Loaded(record, 0);
    const KQScreenSpaceModel& model = *box->GetRenderNode();
    // Averages a segment's four corners and takes the result relative to 320, 240. Y grows
    // downwards, so a negative y lies above the centre.
    const auto centre = [&](std::uint32_t segment) {
        KQVector2 sum(0, 0);
        for (std::uint32_t v = 0; v < 4; ++v) sum = sum + tavrin::test::VertexPixel(model, segment * 4 + v);
        return KQVector2(sum.x / 4 - 320, sum.y / 4 - 240);
    };
    // Two segments make a quarter turn: 0 lies to the right, 2 above, 4 to the left and 6 below.
    // The panel's own position of 100, 100 does not shift the ring.
    EXPECT_GT(centre(0).x, 70);
    EXPECT_NEAR(centre(0).y, 0, 1);
    EXPECT_LT(centre(2).y, -70);
    EXPECT_NEAR(centre(2).x, 0, 1);
    EXPECT_LT(centre(4).x, -70);
    EXPECT_GT(centre(6).y, 70);
    EXPECT_NEAR(centre(6).x, 0, 1);

    // Marks show only once a selection asks for the ring again.
    box->SetMarked(1, true);
    box->SetAlpha(0.5f);
    box->Update();
    // Segment 1 is already marked and the box updated, yet it still has the plain id 2.
    EXPECT_EQ(ColorIdOf(model, 1), 2);
    box->SetSelected(3);
    box->Update();
    // After the selection, the mark on segment 1 and the selected segment 3 have ids of their own,
    // while segment 0 keeps the plain one. `model` refers to the box's own node, so it shows each
    // update.
    EXPECT_EQ(ColorIdOf(model, 1), 12);
    EXPECT_EQ(ColorIdOf(model, 3), 26);
    EXPECT_EQ(ColorIdOf(model, 0), 2);
    EXPECT_FLOAT_EQ(model.GetVertexColor(0).a, 0.5f);
}

}  // namespace
