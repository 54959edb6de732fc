/*
 * Builds the frames of several panels out of textured quads. Load checks the panel's record
 * against its class and divides the texture rectangles by the texture size; where a panel needs
 * sizes in pixels, they are saved before that division. UpdateGeometry then places corners, edges
 * and fills from the panel's position, size and mValue, mostly through QuadWriter, which also sets
 * how many faces are drawn. The saved sizes are shared by all panels of a class, so the last one
 * loaded decides them. The command box differs: it turns one square about the screen centre and
 * rebuilds it only after its state bit is cleared.
 */
#include "ui/widgets/VokBoxes.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/widgets/VokShellWidgets.h"

namespace {

// The colour of a value the record does not have, see ValueColor.
const KQColor kTransparentBlack(0.0f, 0.0f, 0.0f, 0.0f);

// These four have one signature so that VokBox can pass them as function pointers. A mirrored
// piece keeps its place on screen; only the ends of its texture range are swapped.
KQScreenRectF AsIs(const KQTextureRect& r) { return KQScreenRectF{r.left, r.top, r.right, r.bottom}; }
// Mirrored left-right, top-bottom, and both.
KQScreenRectF MirrorX(const KQTextureRect& r) { return KQScreenRectF{r.right, r.top, r.left, r.bottom}; }
KQScreenRectF MirrorY(const KQTextureRect& r) { return KQScreenRectF{r.left, r.bottom, r.right, r.top}; }
KQScreenRectF MirrorXY(const KQTextureRect& r) { return KQScreenRectF{r.right, r.bottom, r.left, r.top}; }

// Fills a panel's quads one after another from vertex 0, at logical pixels.
class QuadWriter {
public:
    explicit QuadWriter(KQComponent& panel) : mPanel(panel) {}
    void Put(float x0, float y0, float x1, float y1, const KQScreenRectF& uv, const KQColor& color) {
        const float fx = KQComponent::GetUIFactorX(), fy = KQComponent::GetUIFactorY();
        // Four vertices to a quad, so the third quad starts at vertex 8.
        mPanel.SetQuadRectAndColor(KQScreenRectF{x0 * fx, y0 * fy, x1 * fx, y1 * fy}, uv, mQuads * 4u, color);
        ++mQuads;
    }
    // The quads written are the ones drawn.
    void Finish() {
        // Two triangles to a quad. The number of quads changes with the style and the rectangles
        // at hand, so without this call quads from an earlier, longer build could stay visible.
        if (KQScreenSpaceModel* model = mPanel.GetRenderNode()) model->SetActiveFaceCount(mQuads * 2u);
    }
    std::uint32_t Count() const { return mQuads; }

private:
    KQComponent& mPanel;
    std::uint32_t mQuads = 0;
};

// The class-wide sizes of VokBox2's corner and VokPDAShellBG's rectangles 0, 2, 4 and 5.
struct PanelSizes {
    // In texture pixels. The entries of shell go by rectangle number, so 1 and 3 stay zero.
    float box2Corner[2] = {0.0f, 0.0f};
    float shell[6][2] = {};
};

PanelSizes& Sizes() {
    static PanelSizes sizes;
    return sizes;
}

KQColor ScaledAlpha(KQColor color, float alpha) {
    if (alpha < 1.0f) color.a *= alpha;
    return color;
}

}  // namespace

// --- VokFramedPanel

float VokFramedPanel::TextureWidth() const {
    const KQUITexture* t = KQUITextureTable::Get().GetEntry(mTextureIndex);
    // Zero stands for no texture. CheckPanel refuses it, which keeps NormaliseRects from dividing
    // by it.
    return t ? t->mWidth : 0.0f;
}

float VokFramedPanel::TextureHeight() const {
    const KQUITexture* t = KQUITextureTable::Get().GetEntry(mTextureIndex);
    return t ? t->mHeight : 0.0f;
}

KQColor VokFramedPanel::ValueColor(std::uint16_t i) const {
    return i < mValues.Size() ? KQColorTableMgr::ColorOrWhite(mValues[i]) : kTransparentBlack;
}

// The three conditions are all tested before the result is formed, so each failure is reported. On
// failure the panel loses its render node bit, but the Load methods still return true: it remains
// a working container without a frame.
bool VokFramedPanel::CheckPanel(std::uint16_t maxColors, std::uint16_t maxRects) {
    const bool colorsFit = mValues.Size() <= maxColors, rectsFit = mTextureRects.Size() <= maxRects;
    KQASSERT_TEXT(colorsFit, "mColorIDs.Size() <= kColorNum");
    KQASSERT_TEXT(rectsFit, "mVector4.Size() <= kVectorNum");
    const float w = TextureWidth(), h = TextureHeight();
    KQASSERT_TEXT(w != 0.0f, "GetTextureSizeX() != 0");
    if (colorsFit && rectsFit && w != 0.0f && h != 0.0f) return true;
    KQChannelLine(0, mName.CStr(), ": the panel's record does not fit its class; its frame is not drawn");
    SetStateBits(kState_HasRenderNode, false);
    return false;
}

// Divides in place, last included, so it may run only once for each load: with a texture 256 wide,
// a left of 64 becomes 0.25, and a second pass would make it about 0.001. Rectangles outside the
// range keep their pixel values.
void VokFramedPanel::NormaliseRects(std::uint16_t first, std::uint16_t last) {
    const float w = TextureWidth(), h = TextureHeight();
    for (std::uint16_t i = first; i <= last && i < mTextureRects.Size(); ++i) {
        KQTextureRect& r = mTextureRects[i];
        r = KQTextureRect{r.left / w, r.top / h, r.right / w, r.bottom / h};
    }
}

// --- VokBox

void VokBox::UpdateGeometry() {
    if (!mRenderNode || mValues.Size() == 0) return;
    // Upper-left, upper-right and lower corners: rectangle 0 the normal corner, 1 the alternate.
    static constexpr std::uint16_t kCorners[5][3] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    // A value above 4 falls back to the normal corners.
    const std::uint16_t* corners = kCorners[mValue <= 4 ? mValue : 0];
    const std::uint16_t rects = mTextureRects.Size();
    const float X = mAbsoluteX, Y = mAbsoluteY, W = mWidth, H = mHeight;
    // The rectangles are fractions by now, so the width is multiplied back into pixels. Both kinds
    // of corner are drawn at the size of rectangle 0.
    const float cw = rects > 0 ? (mTextureRects[0].right - mTextureRects[0].left) * TextureWidth() : 0.0f;
    const float ch = rects > 0 ? (mTextureRects[0].bottom - mTextureRects[0].top) * TextureHeight() : 0.0f;
    const KQColor c0 = ValueColor(0);
    QuadWriter quads(*this);
    // Leaves out a piece whose rectangle the record lacks, so a short record gives a partial
    // frame.
    const auto piece = [&](float x0, float y0, float x1, float y1, std::uint16_t rect,
                           KQScreenRectF (*mirror)(const KQTextureRect&), const KQColor& color) {
        if (rect < rects) quads.Put(x0, y0, x1, y1, mirror(mTextureRects[rect]), color);
    };
    piece(X, Y, X + cw, Y + ch, corners[0], AsIs, c0);
    piece(X + W - cw, Y, X + W, Y + ch, corners[1], MirrorX, c0);
    piece(X, Y + H - ch, X + cw, Y + H, corners[2], MirrorY, c0);
    piece(X + W - cw, Y + H - ch, X + W, Y + H, corners[2], MirrorXY, c0);
    // The edges fill what the corners leave. With X = 100, W = 200 and a corner 16 wide, the top
    // edge runs from 116 to 284. Rectangle 3 serves top and bottom, rectangle 2 both sides.
    piece(X + cw, Y, X + W - cw, Y + ch, 3, AsIs, c0);
    piece(X + cw, Y + H - ch, X + W - cw, Y + H, 3, MirrorY, c0);
    piece(X, Y + ch, X + cw, Y + H - ch, 2, AsIs, c0);
    piece(X + W - cw, Y + ch, X + W, Y + H - ch, 2, MirrorX, c0);
    piece(X + 2, Y + 2, X + W - 2, Y + H - 2, 4, AsIs, kTransparentBlack);
    quads.Finish();
}

void VokBox::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // In button mode the shared button code sees the message first; the container gets it only if
    // that code did not use it.
    if (mButtonMode && ProcessBoxButtonMessage(*this, msg)) return;
    KQContainer::ProcessMessage(msg);
}

bool VokBox::Load(std::istream& in) {
    if (!KQContainer::Load(in)) return false;
    // Without a render node there is no frame to check or to scale.
    if (!HasStateBits(kState_HasRenderNode)) return true;
    // The limits of 0xFFFF let any count through, so only the texture size can fail here.
    // Rectangles 0 to 4 are the ones UpdateGeometry uses.
    if (CheckPanel(0xFFFF, 0xFFFF)) NormaliseRects(0, 4);
    return true;
}

// --- VokBox2

float VokBox2::GetCornerWidth() { return Sizes().box2Corner[0]; }
float VokBox2::GetCornerHeight() { return Sizes().box2Corner[1]; }

// Entry 0 is the colour being drawn, 1 the focused and 2 the unfocused one. With only two entries
// there is nothing to go back to, and the focused colour stays after the focus is lost.
void VokBox2::OnFocusChanged(bool focused, std::uint32_t controller) {
    KQContainer::OnFocusChanged(focused, controller);
    if (mValues.Size() < 2) return;
    if (focused) mValues[0] = mValues[1];
    else if (mValues.Size() > 2) mValues[0] = mValues[2];
}

void VokBox2::UpdateRenderNode() {
    if (mValue == kHidden) return;
    KQContainer::UpdateRenderNode();
}

void VokBox2::UpdateGeometry() {
    if (mValue == kHidden || !mRenderNode || mValues.Size() == 0 || mTextureRects.Size() < 2) return;
    const std::uint32_t style = mValue <= 2 ? mValue : 0;
    // The tab needs rectangles 2 and 3; a record without them is drawn as the plain box.
    const bool tab = style != 0 && mTextureRects.Size() >= 4;
    const float X = mAbsoluteX, Y = mAbsoluteY, W = mWidth, H = mHeight;
    const float texW = TextureWidth(), texH = TextureHeight();
    if (texW == 0.0f || texH == 0.0f) return;
    const float cw = GetCornerWidth(), ch = GetCornerHeight();
    const KQColor c0 = ValueColor(0);
    // The fill keeps its texture's own colours and takes only the opacity of the frame.
    const KQColor fill(1.0f, 1.0f, 1.0f, c0.a);
    const KQTextureRect& corner = mTextureRects[0];
    // The corner's last texel column, stretched along the horizontal edges, and below it the last
    // texel row for the sides. The edges so continue the corner without rectangles of their own.
    const KQScreenRectF column{corner.right - 1.0f / texW, corner.top, corner.right, corner.bottom};
    const KQScreenRectF columnFlipped{corner.right - 1.0f / texW, corner.bottom, corner.right, corner.top};
    const KQScreenRectF row{corner.left, corner.bottom - 1.0f / texH, corner.right, corner.bottom};
    const KQScreenRectF rowFlipped{corner.right, corner.bottom - 1.0f / texH, corner.left, corner.bottom};
    float tw = 0.0f, th = 0.0f, tx = 0.0f;
    if (tab) {
        const KQTextureRect& t = mTextureRects[2];
        tw = (t.right - t.left) * texW;
        th = (t.bottom - t.top) * texH;
        // Rectangle 3 is no picture: its left is the tab's distance from the side in pixels, which
        // is why Load does not normalise it.
        const float d = mTextureRects[3].left;
        // With X = 100, W = 300, a distance of 20 and a tab 40 wide, style 1 puts the tab at 120
        // and style 2 at 340, each 20 pixels from its side.
        tx = style == 1 ? X + d : X + W - (d + tw);
    }
    QuadWriter quads(*this);
    const KQScreenRectF fillUV = AsIs(mTextureRects[1]);
    if (!tab) {
        quads.Put(X + 3, Y + 3, X + W - 3, Y + H - 3, fillUV, fill);
    } else {
        // With a tab the box is not a rectangle: the bottom edge is raised by th - 3 on one side
        // of the tab. The main fill stops at the raised edge, and a second one covers the deeper
        // part, on the left in style 1 and on the right in style 2.
        quads.Put(X + 3, Y + 3, X + W - 3, Y + H - th + 3, fillUV, fill);
        if (style == 1) quads.Put(X + 3, Y + H - th + 3, tx + 4, Y + H - 3, fillUV, fill);
        else quads.Put(tx + tw - 4, Y + H - th + 3, X + W - 3, Y + H - 3, fillUV, fill);
    }
    quads.Put(X, Y, X + cw, Y + ch, AsIs(corner), c0);
    quads.Put(X + W - cw, Y, X + W, Y + ch, MirrorX(corner), c0);
    quads.Put(X + cw, Y, X + W - cw, Y + ch, column, c0);
    // Only the deeper side has a lower corner; on the other, the raised edge runs right to the
    // side of the box.
    if (!tab || style == 1) quads.Put(X, Y + H - ch, X + cw, Y + H, MirrorY(corner), c0);
    if (!tab || style == 2) quads.Put(X + W - cw, Y + H - ch, X + W, Y + H, MirrorXY(corner), c0);
    if (!tab) {
        quads.Put(X + cw, Y + H - ch, X + W - cw, Y + H, columnFlipped, c0);
    } else {
        const KQTextureRect& t = mTextureRects[2];
        quads.Put(tx, Y + H - th, tx + tw, Y + H, style == 1 ? AsIs(t) : MirrorX(t), c0);
        if (style == 1) {
            quads.Put(X + cw, Y + H - ch, tx, Y + H, column, c0);
            // With Y = 0, H = 100, th = 30 and ch = 8 this edge lies from 65 to 73, and 73 is also
            // where the main fill ends.
            quads.Put(tx + tw, Y + H - ch - th + 3, X + W, Y + H - th + 3, column, c0);
        } else {
            quads.Put(X, Y + H - ch - th + 3, tx, Y + H - th + 3, column, c0);
            quads.Put(tx + tw, Y + H - ch, X + W - cw, Y + H, column, c0);
        }
    }
    // The side under the raised edge is shorter: it ends th above the bottom, not ch.
    quads.Put(X, Y + ch, X + cw, tab && style == 2 ? Y + H - th : Y + H - ch, row, c0);
    quads.Put(X + W - cw, Y + ch, X + W, tab && style == 1 ? Y + H - th : Y + H - ch, rowFlipped, c0);
    quads.Finish();
}

void VokBox2::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (mButtonMode && ProcessBoxButtonMessage(*this, msg)) return;
    KQContainer::ProcessMessage(msg);
}

bool VokBox2::Load(std::istream& in) {
    if (!KQContainer::Load(in)) return false;
    if (!CheckPanel(kColorNum, kVectorNum)) return true;
    if (mTextureRects.Size() > 0) {
        // Must come before NormaliseRects, after which the differences would be fractions instead
        // of pixels.
        Sizes().box2Corner[0] = mTextureRects[0].right - mTextureRects[0].left;
        Sizes().box2Corner[1] = mTextureRects[0].bottom - mTextureRects[0].top;
    }
    NormaliseRects(0, 2);
    return true;
}

// --- VokPDAShellBG

float VokPDAShellBG::GetSizeWidth(std::uint16_t rect) { return rect < 6 ? Sizes().shell[rect][0] : 0.0f; }
float VokPDAShellBG::GetSizeHeight(std::uint16_t rect) { return rect < 6 ? Sizes().shell[rect][1] : 0.0f; }

void VokPDAShellBG::UpdateGeometry() {
    if (!mRenderNode) return;
    const std::uint16_t rects = mTextureRects.Size();
    const bool plain = mValue == 2;
    const float X = mAbsoluteX, Y = mAbsoluteY, W = mWidth, H = mHeight;
    const float w0 = GetSizeWidth(0), h0 = GetSizeHeight(0), h2 = GetSizeHeight(2);
    const float w4 = GetSizeWidth(4), h5 = GetSizeHeight(5);
    // How far rectangle 5 stands above the top edge. The body starts this much below Y, so the
    // raised pieces begin at Y and end level with the edge, at Y + d + h2 = Y + h5.
    const float d = h5 - h2;
    const float B = static_cast<float>(BandHeight(mValue));
    // The lower end of the band under the top corners. The 18 pixels below it hold the stepped
    // border between band and body.
    const float yb = Y + d + h0 + B;
    // Left end of the 28 pixel middle piece of the top edge: for X = 0 and a width of 640 it is
    // 306, and the piece ends at 334.
    const float xc = X + static_cast<float>(mWidth / 2) - 14.0f;
    const float tw = TextureWidth(), th = TextureHeight();
    if (tw == 0.0f || th == 0.0f) return;
    // A single texel, so a piece stretched from it has one even colour.
    const KQScreenRectF white{10.0f / tw, 30.0f / th, 11.0f / tw, 31.0f / th};
    const KQColor c0 = ValueColor(0), c2 = ValueColor(2), c3 = ValueColor(3);
    // These return an empty rectangle for a missing index because put's arguments are worked out
    // before put can leave the piece out.
    const auto R = [&](std::uint16_t i) { return i < rects ? AsIs(mTextureRects[i]) : KQScreenRectF{}; };
    const auto Rx = [&](std::uint16_t i) { return i < rects ? MirrorX(mTextureRects[i]) : KQScreenRectF{}; };
    const auto Ry = [&](std::uint16_t i) { return i < rects ? MirrorY(mTextureRects[i]) : KQScreenRectF{}; };
    const auto Rxy = [&](std::uint16_t i) { return i < rects ? MirrorXY(mTextureRects[i]) : KQScreenRectF{}; };
    QuadWriter quads(*this);
    // A piece whose rectangle the record lacks is left out.
    const auto put = [&](std::uint16_t rect, float x0, float y0, float x1, float y1, const KQScreenRectF& uv,
                         const KQColor& color) {
        if (rect < rects) quads.Put(x0, y0, x1, y1, uv, color);
    };
    // Without the band the body reaches up to the corners; with it, the body starts below the
    // border.
    put(3, X, plain ? Y + d + h0 : yb + 18, X + W, Y + H - h0, R(3), c0);
    quads.Put(X, Y + H - h0 - 46, X + W, Y + H - 9, white, c3);
    put(3, X + w0, Y + d + h2, X + W - w0, Y + d + 2 * h2, R(3), plain ? c3 : c2);
    if (!plain) {
        // The border steps at 43 and 60 pixels from each side: the outer parts have their edge 8
        // high at the top, the middle has its edge from 10 to 18, and rectangle 7 joins the two.
        put(7, X + 43, yb, X + 60, yb + 18, R(7), c0);
        put(7, X + W - 60, yb, X + W - 43, yb + 18, Rx(7), c0);
        put(3, X + 60, yb, X + W - 60, yb + 10, R(3), c2);
        quads.Put(X, Y + d + h0, X + W, yb, white, c2);
        put(6, X, yb, X + 43, yb + 8, R(6), c0);
        put(6, X + W - 43, yb, X + W, yb + 8, R(6), c0);
        put(3, X, yb + 8, X + 43, yb + 18, R(3), c3);
        put(3, X + W - 43, yb + 8, X + W, yb + 18, R(3), c3);
        put(6, X + 60, yb + 10, X + W - 60, yb + 18, R(6), c0);
        // Tested here because rectangle 8 is read directly, not through the helpers. One texel is
        // cut from its left and top, which suits the 9 pixel squares; the pieces further down use
        // it whole at 10 pixels.
        if (rects > 8) {
            const KQTextureRect& r8 = mTextureRects[8];
            quads.Put(X + w0 - 9, Y + d + h0 - 9, X + w0, Y + d + h0,
                      KQScreenRectF{r8.left + 1.0f / tw, r8.bottom, r8.right, r8.top + 1.0f / th}, c2);
            quads.Put(X + W - w0, Y + d + h0 - 9, X + W - w0 + 9, Y + d + h0,
                      KQScreenRectF{r8.right, r8.bottom, r8.left + 1.0f / tw, r8.top + 1.0f / th}, c2);
        }
        put(8, X + 50, yb, X + 60, yb + 10, R(8), c2);
        put(8, X + W - 60, yb, X + W - 50, yb + 10, Rx(8), c2);
    }
    // Only the upper corners change with the band. The lower ones use rectangle 0 in both cases,
    // and all four are placed with its size.
    const std::uint16_t upper = plain ? 0 : 1;
    put(upper, X, Y + d, X + w0, Y + d + h0, R(upper), c0);
    put(upper, X + W - w0, Y + d, X + W, Y + d + h0, Rx(upper), c0);
    put(0, X, Y + H - h0, X + w0, Y + H, Ry(0), c0);
    put(0, X + W - w0, Y + H - h0, X + W, Y + H, Rxy(0), c0);
    put(3, X + w0, Y + H - h0, X + W - w0, Y + H - h2, R(3), c3);
    put(2, X + w0, Y + H - h2, X + W - w0, Y + H, Ry(2), c0);
    put(2, xc, Y + d, xc + 28, Y + d + h2, R(2), c0);
    // From the middle outwards the top edge has the same widths on both sides: w4, 16, w4, then
    // rectangle 2 up to the corner. With xc = 306 and w4 = 20 the left pieces start at 286, 270
    // and 250, and the right ones end at 354, 370 and 390.
    put(4, xc - w4, Y, xc, Y + d + h2, Rx(4), c0);
    put(5, xc - w4 - 16, Y, xc - w4, Y + d + h2, R(5), c0);
    put(4, xc - 2 * w4 - 16, Y, xc - w4 - 16, Y + d + h2, R(4), c0);
    put(2, X + w0, Y + d, xc - 2 * w4 - 16, Y + d + h2, R(2), c0);
    put(4, xc + 28, Y, xc + 28 + w4, Y + d + h2, R(4), c0);
    put(5, xc + 28 + w4, Y, xc + 44 + w4, Y + d + h2, R(5), c0);
    put(4, xc + 44 + w4, Y, xc + 44 + 2 * w4, Y + d + h2, Rx(4), c0);
    put(2, xc + 44 + 2 * w4, Y + d, X + W - w0, Y + d + h2, R(2), c0);
    quads.Finish();
}

bool VokPDAShellBG::Load(std::istream& in) {
    if (!KQContainer::Load(in)) return false;
    if (!CheckPanel(kColorNum, kVectorNum)) return true;
    // The rectangles whose pixel sizes UpdateGeometry needs; they are saved before the normalising
    // below.
    for (std::uint16_t i : {0, 2, 4, 5}) {
        if (i >= mTextureRects.Size()) continue;
        Sizes().shell[i][0] = mTextureRects[i].right - mTextureRects[i].left;
        Sizes().shell[i][1] = mTextureRects[i].bottom - mTextureRects[i].top;
    }
    NormaliseRects(0, kVectorNum - 1);
    return true;
}

// --- VokCommandBox

void VokCommandBox::UpdateGeometry() {
    if (!mRenderNode || HasStateBits(kState_CustomGeometry) || mTextureRects.Size() == 0) return;
    // The bit marks the segments as built, so later calls return at once until SetSelected clears
    // it.
    SetStateBits(kState_CustomGeometry, true);
    const float fx = GetUIFactorX(), fy = GetUIFactorY(), ox = GetUIOffsetX(), oy = GetUIOffsetY();
    const KQScreenRectF piece{354.0f * fx, 199.0f * fy, 437.0f * fx, 282.0f * fy};
    const KQScreenRectF uv = AsIs(mTextureRects[0]);
    const float xs[4] = {354.0f, 437.0f, 354.0f, 437.0f}, ys[4] = {199.0f, 199.0f, 282.0f, 282.0f};
    for (std::uint16_t i = 0; i < kSegments; ++i) {
        // A mark wins over the selection, so a segment that is both shows the marked colour.
        KQColor color = mMarked[i] ? KQColorTableMgr::ColorOrWhite(kMarkedColor)
                        : static_cast<std::int32_t>(i) == mSelected ? KQColorTableMgr::ColorOrWhite(kSelectedColor)
                                                                    : ValueColor(0);
        color = ScaledAlpha(color, mAlpha);
        const std::uint32_t first = i * 4u;
        // Sets texture and colour for the segment; the unturned positions it is given are replaced
        // in the loop below.
        SetQuadRectAndColor(piece, uv, first, color);
        // Steps of 45 degrees, anticlockwise on screen from the piece on the right. In segment 2
        // the corner (354, 199), which is (34, -41) from the centre, moves to (279, 206).
        const float angle = static_cast<float>(i) * -0.78539816f;
        const float cosA = std::cos(angle), sinA = std::sin(angle);
        for (std::uint32_t v = 0; v < 4; ++v) {
            const float dx = xs[v] - 320.0f, dy = ys[v] - 240.0f;
            const float x = std::floor(320.0f + dx * cosA - dy * sinA + 0.5f);
            const float y = std::floor(240.0f + dx * sinA + dy * cosA + 0.5f);
            mRenderNode->SetVertexPosition(first + v, KQVector3(x * fx - ox, y * fy - oy, kDepth));
        }
    }
}

bool VokCommandBox::Load(std::istream& in) {
    if (!KQContainer::Load(in)) return false;
    if (CheckPanel(kColorNum, kVectorNum)) NormaliseRects(0, kVectorNum - 1);
    return true;
}

void VokCommandBox::SetSelected(std::int32_t segment) {
    // Makes the next UpdateGeometry colour the segments anew. A number that matches no segment
    // leaves none selected.
    SetStateBits(kState_CustomGeometry, false);
    mSelected = segment;
}

// Changes the flags only and leaves the built bit alone, so the colours follow at the next
// rebuild, for example after SetSelected.
void VokCommandBox::SetAllMarked(bool marked) {
    for (bool& m : mMarked) m = marked;
}
