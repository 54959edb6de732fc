// The UI component: its stream record, the state-bit rules, its quad (colour, texture
// coordinates, scale and snapping), hit testing and navigation from itself.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/object/KQPrimitives.h"
#include "core/streams/KQStreamIO.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQContainer.h"
#include "ui/component/KQUITextureTable.h"

namespace {

// A component with its render node, at (100, 50), 40 x 20.
struct Quad {
    Quad() {
        // The scale is static and shared by all components, so each Quad sets it again. At 640 x
        // 480 one UI unit is one pixel.
        KQComponent::SetUICoordinateScale(640.0f, 480.0f);
        // The tests read vertices straight from the render node, so the component has to be marked
        // as having one before it is laid out.
        component.SetStateBits(kState_HasRenderNode, true);
        component.SetRelativePosition(100, 50);
        component.SetSize(40, 20);
        component.UpdatePosition();
    }
    // Vertex 0 is the top left corner and vertex 3 the bottom right one.
    KQVector3 Vertex(std::uint32_t i) const { return component.GetRenderNode()->GetVertexPosition(i); }
    KQColor Color(std::uint32_t i) const { return component.GetRenderNode()->GetVertexColor(i); }
    KQComponent component;
};

TEST(Component, TheRecordRoundTripsInOrderAndWidth) {
    KQComponent out;
    out.SetName("BUTTON_OK");
    // A new component already has state bits set, so all are cleared first. Otherwise the state
    // read back would not be exactly 0x80000009.
    out.SetStateBits(0xFFFFFFFFu, false);
    out.SetStateBits(0x80000009u, true);
    out.SetStateIndex(3);
    // The slide direction sits from bit 8 up: 0x213 >> 8 is 2, which is what GetSlideDirection
    // must return after loading.
    out.SetFlags(0x213);
    out.SetValue(77);
    // A negative x shows that the 16-bit field is read back with its sign.
    out.SetRelativePosition(-5, 400);
    out.SetSize(120, 30);
    out.SetColorID(2 << 20 | 4);
    // Links 0 and 3 are set and 1 is left alone, so the loaded copy must keep each in its place
    // and still give -1 for the one not set.
    out.SetNavLink(0, 1);
    out.SetNavLink(3, 7);
    out.SetTextureIndex(9);
    KQTextureRect rect{1.0f, 2.0f, 3.0f, 4.0f};
    out.GetTextureRects().SetSize(1);
    out.GetTextureRects()[0] = rect;
    // Setting index 1 makes the list two long, so two values of four bytes are written.
    out.SetIndexedValue(1, 0xABCDu);
    std::stringstream stream;
    out.Save(stream);
    // 3 words, the name (4 + 9), the value, four i16, the colour, four links, the texture
    // index, one rectangle and two values with their counts.
    EXPECT_EQ(stream.str().size(), 12u + 13u + 4u + 8u + 4u + 4u + 1u + 2u + 16u + 2u + 8u);
    KQComponent in;
    ASSERT_TRUE(in.Load(stream));
    EXPECT_EQ(in.GetName(), "BUTTON_OK");
    EXPECT_EQ(in.GetState(), 0x80000009u);
    EXPECT_EQ(in.GetStateIndex(), 3u);
    EXPECT_EQ(in.GetFlags(), 0x213u);
    EXPECT_EQ(in.GetSlideDirection(), 2u);
    EXPECT_EQ(in.GetValue(), 77u);
    EXPECT_EQ(in.GetX(), -5);
    EXPECT_EQ(in.GetY(), 400);
    EXPECT_EQ(in.GetWidth(), 120);
    EXPECT_EQ(in.GetHeight(), 30);
    EXPECT_EQ(in.GetColorID(), 2 << 20 | 4);
    EXPECT_EQ(in.GetNavLink(0), 1);
    EXPECT_EQ(in.GetNavLink(1), -1);
    EXPECT_EQ(in.GetNavLink(3), 7);
    EXPECT_EQ(in.GetTextureIndex(), 9);
    ASSERT_EQ(in.GetTextureRects().Size(), 1);
    EXPECT_EQ(in.GetTextureRects()[0].bottom, 4.0f);
    EXPECT_EQ(in.GetIndexedValue(1), 0xABCDu);
    EXPECT_EQ(in.GetScaleX(), 1.0f) << "scale is not in the record";
    EXPECT_EQ(in.GetQuadCount(), 1);
}

TEST(Component, ClearingEnabledAloneAlsoClearsTheHighlight) {
    KQComponent c;
    EXPECT_EQ(c.GetState(), 0x2013u);
    c.SetStateBits(kState_Highlighted, true);
    // Clearing with a mask of exactly the enabled bit takes the highlight with it, which is why
    // the next check finds it gone.
    c.SetStateBits(kState_Enabled, false);
    EXPECT_FALSE(c.HasStateBits(kState_Highlighted));
    c.SetStateBits(kState_Highlighted, true);
    c.SetStateBits(kState_Enabled, true);
    EXPECT_TRUE(c.HasStateBits(kState_Highlighted)) << "setting enabled leaves the highlight";
    // Here the mask holds a second bit, so the rule does not apply and the highlight stays
    // although the component is disabled.
    c.SetStateBits(kState_Enabled | kState_Selectable, false);
    EXPECT_TRUE(c.HasStateBits(kState_Highlighted)) << "only the mask 0x2 alone clears it";
    EXPECT_TRUE(c.HasAlignment(0)) << "an empty mask is always held";
    // Alignments 1 and 3 exclude each other, so 3 replaces 1 even though the number 3 contains
    // that bit. 8 is independent and is held beside 3.
    c.SetAlignment(1, true);
    c.SetAlignment(3, true);
    c.SetAlignment(8, true);
    EXPECT_TRUE(c.HasAlignment(3));
    EXPECT_FALSE(c.HasAlignment(1));
    EXPECT_TRUE(c.HasAlignment(8));
}

TEST(Component, NoColourAndATransparentBlackColourBothLeaveWhite) {
    KQColorTableMgr* colors = KQColorTableMgr::Create();
    auto* table = new KQColorTable();
    table->AddColor(0.0f, 0.0f, 0.0f, 0.0f);
    table->AddColor(1.0f, 0.0f, 0.0f, 0.5f);
    colors->AddTable(table);
    // -1 means no colour, and 0 is table 0, entry 0, the transparent black one. Neither may tint
    // the quad, or it would vanish.
    for (std::int32_t id : {-1, 0}) {
        Quad q;
        q.component.SetColorID(id);
        q.component.Finish();
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(q.Color(i), KQColor(1.0f, 1.0f, 1.0f, 1.0f)) << id;
    }
    Quad red;
    // Entry 1 is a real colour, and its alpha of 0.5 has to reach the vertices too.
    red.component.SetColorID(1);
    red.component.Finish();
    EXPECT_EQ(red.Color(3), KQColor(1.0f, 0.0f, 0.0f, 0.5f));
    // The corners keep their own colours once set.
    red.component.SetCornerColors(0, KQColor(0.0f, 1.0f, 0.0f, 1.0f), KQColor(0.0f, 0.0f, 1.0f, 1.0f),
                                  KQColor(1.0f, 1.0f, 0.0f, 1.0f), KQColor(0.0f, 1.0f, 1.0f, 1.0f));
    // Rebuilding the geometry must not paint the colour of id 1 over the corners: vertex 1 still
    // shows the second colour given.
    red.component.UpdateGeometry();
    EXPECT_EQ(red.Color(1), KQColor(0.0f, 0.0f, 1.0f, 1.0f));
    KQColorTableMgr::Destroy();
}

TEST(Component, TheQuadSitsOnItsPixelsAndScaleSnapsEveryVertex) {
    Quad q;
    q.component.Finish();
    const KQScreenSpaceModel* model = q.component.GetRenderNode();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetNumberOfVertices(), 4u);
    EXPECT_EQ(model->GetFaceCount(), 2u);
    EXPECT_EQ(model->GetBlendState().mode, std::uint32_t{kBlend_On});
    EXPECT_EQ(model->GetDepthState().enable, std::uint32_t{kDepth_Off});
    const float fx = 1.0f / 640.0f, fy = 1.0f / 480.0f;
    // Every vertex is shifted left and up by 0.53125 of a pixel and then divided by the screen
    // size, so x = 100 becomes 99.46875 / 640.
    EXPECT_FLOAT_EQ(q.Vertex(0).x, 100 * fx - 0.53125f * fx);
    // The right edge is 100 + 40 = 140 and the bottom edge 50 + 20 = 70, both with the same shift.
    EXPECT_FLOAT_EQ(q.Vertex(3).x, 140 * fx - 0.53125f * fx);
    EXPECT_FLOAT_EQ(q.Vertex(3).y, 70 * fy - 0.53125f * fy);
    EXPECT_FLOAT_EQ(q.Vertex(0).z, 0.01f);
    // Scale (1, 1) leaves the vertices exactly where they are.
    const KQVector3 before = q.Vertex(1);
    // Compared exactly and not within a tolerance: at scale (1, 1) nothing may be moved or
    // rounded.
    q.component.ApplyScale();
    EXPECT_EQ(q.Vertex(1).x, before.x);
    // Any other scale moves them about the pivot and onto whole pixels.
    q.component.SetScale(1.5f, 1.0f, 0.5f, 0.5f);
    // The geometry is rebuilt from position and size first, and the scale is then applied to those
    // vertices.
    q.component.UpdateGeometry();
    q.component.ApplyScale();
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Undoes the shift and the division to get back to pixels, where each coordinate must be
        // whole up to float error.
        const float px = (q.Vertex(i).x + 0.53125f * fx) / fx, py = (q.Vertex(i).y + 0.53125f * fy) / fy;
        EXPECT_NEAR(px, std::round(px), 1e-3) << i;
        EXPECT_NEAR(py, std::round(py), 1e-3) << i;
    }
    // The pivot 0.5 is x = 320, so 100 goes to 320 + 1.5 * (100 - 320) = -10. The tolerance of
    // about one pixel leaves room for the snapping.
    EXPECT_NEAR((q.Vertex(0).x + 0.53125f * fx) / fx, 1.5f * 100 + 0.5f * -320, 1.01f);
}

TEST(Component, TexturesAreHeldUpToIndex127) {
    KQUITextureTable& textures = KQUITextureTable::Get();
    // The table is shared by the whole process. Only when it starts empty does "texN" get index N.
    textures.Clear();
    for (int i = 0; i < 130; ++i) textures.FindOrAdd(KQString(("tex" + std::to_string(i)).c_str()), 64, 32);
    Quad q;
    q.component.SetTexture("TEX127", false);
    EXPECT_EQ(q.component.GetTextureIndex(), 127) << "names are lower-cased";
    q.component.SetTexture("tex128", false);
    // Index 128 is past the limit, so the component ends with no texture and does not keep the 127
    // it had. The record has a single byte for this index, and -1 stands for none.
    EXPECT_EQ(q.component.GetTextureIndex(), -1);
    q.component.SetTexture("tex5", false);
    q.component.GetTextureRects().SetSize(1);
    // Given in texels as left, top, right, bottom and divided by the texture size of 64 x 32: left
    // 16 / 64 = 0.25, bottom 32 / 32 = 1.
    q.component.GetTextureRects()[0] = KQTextureRect{16.0f, 8.0f, 48.0f, 32.0f};
    q.component.Finish();
    const KQScreenSpaceModel* model = q.component.GetRenderNode();
    EXPECT_FLOAT_EQ(model->GetVertexTexCoord(0, 0).x, 0.25f);
    EXPECT_FLOAT_EQ(model->GetVertexTexCoord(3, 0).y, 1.0f);
    textures.Clear();
}

TEST(Component, APointOnTheRightOrBottomEdgeMisses) {
    Quad q;
    EXPECT_EQ(q.component.ComponentAt(100, 50), &q.component);
    // With 40 x 20 at (100, 50) the last pixel inside is (139, 69); 140 and 70 belong to the
    // neighbours, so touching components never both claim a point.
    EXPECT_EQ(q.component.ComponentAt(139, 69), &q.component);
    EXPECT_EQ(q.component.ComponentAt(140, 60), nullptr);
    EXPECT_EQ(q.component.ComponentAt(120, 70), nullptr);
    // A hidden component is not hit even well inside its rectangle.
    q.component.Show(false);
    EXPECT_EQ(q.component.ComponentAt(120, 60), nullptr);
}

// A container that keeps the UI messages it is handed.
class RecordingContainer : public KQContainer {
public:
    // Does not pass the message on to KQContainer, so focus does not move and a test sees just
    // what the child asked for.
    void ProcessMessage(KQGameMessage* msg) override {
        if (msg->GetMessageID() != kMsgID_UIMessage) return;
        std::vector<std::uint32_t> p;
        // Payloads 0 and 3, the message and the direction, are signed, while the target and the
        // current child in between are unsigned. Each is read as the type it was added with.
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i)
            p.push_back(i == 0 || i == 3 ? static_cast<std::uint32_t>(msg->GetPayloadInt(i)) : msg->GetPayloadUInt(i));
        seen.push_back(p);
        player = msg->GetSenderPlayerNdx();
    }
    std::vector<std::vector<std::uint32_t>> seen;
    std::uint8_t player = 0xFF;
};

TEST(Component, NavigationFromItselfAsksItsParentAlongItsLink) {
    RecordingContainer parent;
    auto* first = new KQComponent();
    first->SetName("FIRST");
    auto* second = new KQComponent();
    second->SetName("SECOND");
    // Link 1 of the second child leads to child 0. Its link 2 stays unset, so the loop covers both
    // a link that exists and one that does not.
    second->SetNavLink(1, 0);
    parent.AddChild(first);
    parent.AddChild(second);
    for (std::int32_t direction : {1, 2}) {
        KQGameMessage* msg = KQGameMessage::Create();
        msg->SetMessageID(kMsgID_UIMessage);
        msg->SetSenderPlayerNdx(2);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(direction);
        second->ProcessMessage(msg);
        msg->Release();
    }
    ASSERT_EQ(parent.seen.size(), 2u);
    // The request holds the message, the target, the asking child and the direction: from child 1
    // along direction 1 to child 0.
    EXPECT_EQ(parent.seen[0], (std::vector<std::uint32_t>{0, 0, 1, 1}));
    EXPECT_EQ(parent.seen[1], (std::vector<std::uint32_t>{0, 0xFFFFFFFFu, 1, 2})) << "link 255 is no target";
    // The sender's player index has to travel with the request, or the parent would move the focus
    // of the wrong controller.
    EXPECT_EQ(parent.player, 2);
    // The highlight message.
    KQGameMessage* highlight = KQGameMessage::Create();
    highlight->SetMessageID(kMsgID_ComponentHighlight);
    highlight->AddPayload(true);
    first->ProcessMessage(highlight);
    highlight->Release();
    EXPECT_TRUE(first->HasStateBits(kState_Highlighted));
}

}  // namespace
