/*
 * Draws a text box from a few texture pieces and, in message box mode, animates it through a timed
 * sequence. Load takes the piece sizes, Finish the base colour, size and text child. Each frame
 * UpdateRenderNode lets Animate change the colour, width, height and phase, and calls
 * UpdateGeometry when one of them changed. In the other mode the box keeps its look and Animate
 * just closes it once its display time is over. Both ways of closing clear the text and the
 * display time first.
 */
#include "presentation/shell/VokActionBox.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "presentation/hud/HUDBoxRects.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Shared by every action box: the box loaded last decides them.
float sCornerW = 0.0f, sCornerH = 0.0f, sEdgeW = 0.0f, sEdgeH = 0.0f, sTabW = 0.0f, sTabH = 0.0f;

float GameNow() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTime() : 0.0f; }

// Scales the alpha of a copy. Callers pass the unscaled entry colour each frame, so the factors do
// not multiply up over a fade.
KQColor WithAlpha(KQColor c, float factor) {
    c.a *= factor;
    return c;
}

// Swapping two opposite sides of a texture rectangle reverses the picture, so one corner piece
// serves for four corners.
KQScreenRectF Mirrored(KQScreenRectF r) { return {r.right, r.top, r.left, r.bottom}; }
KQScreenRectF Flipped(KQScreenRectF r) { return {r.left, r.bottom, r.right, r.top}; }

}  // namespace

// --- VokActionBox

VokActionBox::VokActionBox() { SetQuadCount(kQuads); }

bool VokActionBox::Load(std::istream& in) {
    // The base must load first, as it supplies the texture rectangles measured below.
    if (!KQContainer::Load(in)) return false;
    KQArray16<KQTextureRect>& rects = GetTextureRects();
    if (rects.Size() >= kVectorNum) {
        // Sizes are taken before CheckAndNormaliseBoxRects rescales the rectangles: from then on
        // they serve as texture coordinates and no longer give sizes in screen units.
        sCornerW = rects[0].right - rects[0].left, sCornerH = rects[0].bottom - rects[0].top;
        sEdgeW = rects[1].right - rects[1].left, sEdgeH = rects[1].bottom - rects[1].top;
        sTabW = rects[3].right - rects[3].left, sTabH = rects[3].bottom - rects[3].top;
        mRect4Width = rects[4].right - rects[4].left, mRect4Height = rects[4].bottom - rects[4].top;
    }
    // A failed check does not fail the load; the result is kept in mDrawable.
    mDrawable = CheckAndNormaliseBoxRects(*this, kColorNum, kVectorNum, kVectorNum);
    return true;
}

KQColor VokActionBox::EntryColor() const { return KQColorTableMgr::ColorOrWhite(GetIndexedValue(0)); }

void VokActionBox::Finish() {
    KQContainer::Finish();
    mBoxColor = EntryColor();
    mBoxWidth = GetWidth();
    mBoxHeight = GetHeight();
    mText = dynamic_cast<KQTextComponent*>(FindChild("TEXT"));
}

// The meaning depends on the mode. At game time 100, a call with 3 stores the duration 3 for a
// message box and the deadline 103 for another box. The mode therefore has to be set first, and a
// message box needs its duration before phase 4 starts.
void VokActionBox::SetDisplayTime(float seconds) { mDisplayTime = mMessageBoxMode ? seconds : GameNow() + seconds; }

void VokActionBox::SetText(const KQUnicodeString& text) {
    if (mText) mText->SetText(text);
}

KQUnicodeString VokActionBox::GetText() const { return mText ? mText->GetText() : KQUnicodeString(); }

void VokActionBox::Show(bool visible) {
    // Every call starts the sequence over at its small size, with the text hidden until phase 4
    // shows it.
    if (mMessageBoxMode) {
        mBoxColor = EntryColor();
        mPhase = 0;
        mPhaseEnd = GameNow() + kPhaseSeconds[0];
        mBoxWidth = kStartWidth;
        mBoxHeight = kStartHeight;
        if (mText) mText->Show(false);
        if (!visible) mPhaseEnd = 0.0f;
    }
    KQContainer::Show(visible);
}

// Moves the box on to the given time. False means it has just closed itself, and the caller must
// then not draw it.
bool VokActionBox::Animate(float now) {
    if (!mMessageBoxMode) {
        // A display time of zero means no deadline, so the box stays until something else closes
        // it.
        if (mDisplayTime > 0.0f && now > mDisplayTime) {
            mDisplayTime = 0.0f;
            SetText(KQUnicodeString());
            CloseSelf();
            return false;
        }
        return true;
    }
    // A negative phase means that no sequence is running.
    if (mPhase < 0) return true;
    if (now >= mPhaseEnd) {
        // Phase 5, the fade-out, is the last; stopping here also keeps mPhase a valid index into
        // kPhaseSeconds.
        if (mPhase >= 5) {
            mDisplayTime = 0.0f;
            SetText(KQUnicodeString());
            CloseSelf();
            return false;
        }
        ++mPhase;
        // Counted from now and not from the old end, and one phase per call: a long frame
        // stretches the sequence but does not jump over a phase.
        mPhaseEnd = now + kPhaseSeconds[mPhase];
        // The last step of phase 2 may have come short of the full width, so the width is set
        // exactly here.
        if (mPhase == 3) mBoxWidth = GetWidth();
        if (mPhase == 4) {
            // The text stays for the phase's own time plus the display time.
            mPhaseEnd += mDisplayTime;
            if (mText) {
                mText->Show(true);
                mText->SetTextColor(mText->GetHighlightColor());
            }
        }
    }
    const float d = kPhaseSeconds[mPhase];
    // The finished share of the phase: with a length of 0.5 and 0.1 left it is 0.8. A phase
    // without length counts as complete, which avoids the division by zero. Phase 4's added
    // display time can make the value negative, but that phase does not use it.
    const float done = d > 0.0f ? (d - (mPhaseEnd - now)) / d : 1.0f;
    switch (mPhase) {
        case 0: mBoxColor = WithAlpha(EntryColor(), done); break;
        case 2: mBoxWidth = static_cast<std::int16_t>(static_cast<std::int32_t>((GetWidth() - kStartWidth) * done) + kStartWidth); break;
        case 3:
            if (mText)
                mBoxHeight = static_cast<std::int16_t>(static_cast<std::int32_t>(mText->GetTextHeight() * done + 36.0f));
            break;
        case 5: {
            // Runs from 1 down to 0, and box and text share it so that they fade together.
            const float f = d > 0.0f ? (mPhaseEnd - now) / d : 0.0f;
            mBoxColor = WithAlpha(EntryColor(), f);
            if (mText) mText->SetTextColor(WithAlpha(mText->GetHighlightColor(), f));
            break;
        }
        default: break;
    }
    return true;
}

void VokActionBox::UpdateRenderNode() {
    // The state before the step, to see below whether it changed anything.
    const std::int32_t phase = mPhase;
    const std::int16_t width = mBoxWidth, height = mBoxHeight;
    const KQColor color = mBoxColor;
    if (!Animate(GameNow())) return;
    // The quads follow the sequence only when it moved them.
    if (mMessageBoxMode && (phase != mPhase || width != mBoxWidth || height != mBoxHeight || !(color == mBoxColor)))
        UpdateGeometry();
    KQComponent::UpdateRenderNode();
}

void VokActionBox::UpdateGeometry() {
    // Reset ahead of the early return, so a box that cannot be drawn reports no quads in use.
    mQuadsUsed = 0;
    if (!mRenderNode || !IsDrawable()) return;
    KQArray16<KQTextureRect>& rects = GetTextureRects();
    const auto uv = [&](std::uint16_t i) {
        const KQTextureRect& r = rects[i];
        return KQScreenRectF{r.left, r.top, r.right, r.bottom};
    };
    const float fx = GetUIFactorX(), fy = GetUIFactorY();
    std::uint32_t vertex = 0;
    // Takes box coordinates, scales them to the screen and appends one quad. The vertex counter
    // moves on by four, so the order of the calls is the order in the buffer.
    const auto quad = [&](float l, float t, float r, float b, const KQScreenRectF& tex, const KQColor& color) {
        SetQuadRectAndColor(KQScreenRectF{l * fx, t * fy, r * fx, b * fy}, tex, vertex, color);
        vertex += 4;
    };
    const bool tabbed = GetValue() == 1;
    const float x = mAbsoluteX, y = mAbsoluteY;
    // In the earlier phases of a message box the height belongs to the animation, so the text must
    // not set it yet.
    if (mText && (!mMessageBoxMode || mPhase == 4 || mPhase == 5))
        mBoxHeight = static_cast<std::int16_t>(mText->GetTextHeight() + 36);
    const float W = mBoxWidth, H = mBoxHeight;
    const float cw = sCornerW, ch = sCornerH, eh = sEdgeH, tw = sTabW;
    // The tabs rise above the body, which moves down by the difference: with piece 4 being 20 high
    // and the edge 6, the body starts 14 below y.
    const float s = tabbed ? mRect4Height - eh : 0.0f;
    const KQColor& c = mBoxColor;
    quad(x, y + s, x + cw, y + s + ch, uv(0), c);
    quad(x + W - cw, y + s, x + W, y + s + ch, Mirrored(uv(0)), c);
    quad(x, y + H - ch, x + cw, y + H, Flipped(uv(0)), c);
    quad(x + W - cw, y + H - ch, x + W, y + H, Mirrored(Flipped(uv(0))), c);
    if (!tabbed) {
        quad(x + cw, y + s + ch - eh, x + W - cw, y + H - ch + eh, uv(2), c);
        const KQUITexture* texture = KQUITextureTable::Get().GetEntry(GetTextureIndex());
        const float texel = texture && texture->mHeight ? 1.0f / texture->mHeight : 0.0f;
        KQScreenRectF row = uv(0);
        // One texel row from the bottom of the corner piece is stretched down the sides, so they
        // continue the corner without a seam. Mirrored gives the right side.
        row.top = row.bottom - texel;
        quad(x, y + s + ch, x + cw, y + H - ch, row, c);
        quad(x + W - cw, y + s + ch, x + W, y + H - ch, Mirrored(row), c);
    } else {
        // A tabbed box has sides one unit wide, drawn from the fill piece, and no filled middle.
        quad(x, y + s + ch, x + 1, y + H - ch, uv(2), c);
        quad(x + W - 1, y + s + ch, x + W, y + H - ch, uv(2), c);
    }
    quad(x + cw, y + H - eh, x + W - cw, y + H, Flipped(uv(1)), c);
    if (!tabbed) {
        quad(x + cw, y + s, x + W - cw, y + s + eh, uv(1), c);
    } else {
        // The gap between the two tab groups is 28 wide around the middle. With x = 100 and a
        // width of 201, the integer half is 100, so L = 186 and R = 214. Each group is 2 * tw + 16
        // wide, and plain edge fills the rest up to the corners.
        const float L = x + static_cast<float>(mBoxWidth / 2) - 14.0f, R = L + 28.0f, top = y, bottom = y + s + eh;
        quad(L, y + s, R, y + s + eh, uv(1), c);
        quad(L - tw, top, L, bottom, Mirrored(uv(3)), c);
        quad(L - tw - 16, top, L - tw, bottom, uv(4), c);
        quad(L - 2 * tw - 16, top, L - tw - 16, bottom, uv(3), c);
        quad(x + cw, y + s, L - 2 * tw - 16, y + s + eh, uv(1), c);
        quad(R, top, R + tw, bottom, uv(3), c);
        quad(R + tw, top, R + tw + 16, bottom, uv(4), c);
        quad(R + tw + 16, top, R + 2 * tw + 16, bottom, Mirrored(uv(3)), c);
        quad(R + 2 * tw + 16, y + s, x + W - cw, y + s + eh, uv(1), c);
    }
    // During phase 1 four mirrored copies of piece 4 form a 64 by 64 flash around the point (x +
    // 20, y + 18). They come last, after the box's own quads.
    if (!tabbed && mMessageBoxMode && mPhase == 1) {
        const KQColor flash = KQColorTableMgr::ColorOrWhite(kFlashColorID);
        quad(x - 12, y - 14, x + 20, y + 18, uv(4), flash);
        quad(x + 20, y - 14, x + 52, y + 18, Mirrored(uv(4)), flash);
        quad(x - 12, y + 18, x + 20, y + 50, Flipped(uv(4)), flash);
        quad(x + 20, y + 18, x + 52, y + 50, Mirrored(Flipped(uv(4))), flash);
    }
    // Four vertices and two triangles a quad: a plain box has 9 quads, so 36 vertices and 18
    // faces. The flash makes it 13 and a tabbed box has 16, which the kQuads reserved in the
    // constructor must cover.
    mQuadsUsed = vertex / 4;
    mRenderNode->SetActiveVertexCount(vertex);
    mRenderNode->SetActiveFaceCount(vertex / 2);
}
