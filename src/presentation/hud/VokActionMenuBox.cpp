/*
 * Builds the quads of a four-item cross menu, where an item is the upper and lower half of one
 * wedge. Load checks the texture rectangles, and the setters record which items are highlighted or
 * disabled. UpdateGeometry lays out the wedge at the box's right edge, turns it about the centre
 * for the other items and asks ItemColor for the colours.
 */
#include "presentation/hud/VokActionMenuBox.h"

#include <cmath>

#include "presentation/hud/HUDBoxRects.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"

VokActionMenuBox::VokActionMenuBox() { SetQuadCount(kQuads); }

bool VokActionMenuBox::Load(std::istream& in) {
    if (!KQContainer::Load(in)) return false;
    // A failed check does not fail the load: IsDrawable turns false and UpdateGeometry leaves the
    // rectangles alone.
    mDrawable = CheckAndNormaliseBoxRects(*this, kColorNum, kVectorNum, kVectorNum);
    return true;
}

void VokActionMenuBox::SetHighlight(std::int32_t item) {
    // UpdateGeometry returns early while this bit is set, so it is cleared for the new colours to
    // be written.
    SetStateBits(kState_CustomGeometry, false);
    mHighlighted = item;
}

void VokActionMenuBox::SetAllItemsDisabled(bool on) {
    for (bool& d : mDisabled) d = on;
}

KQColor VokActionMenuBox::ItemColor(std::uint32_t item) const {
    // Tested first, so a disabled item keeps this colour even when highlighted.
    if (IsItemDisabled(item)) return KQColorTableMgr::ColorOrWhite(kDisabledColorID);
    if (static_cast<std::int32_t>(item) == mHighlighted) return KQColorTableMgr::ColorOrWhite(kHighlightColorID);
    return KQColorTableMgr::ColorOrWhite(GetIndexedValue(0));
}

void VokActionMenuBox::UpdateGeometry() {
    if (!mRenderNode || !IsDrawable() || HasStateBits(kState_CustomGeometry)) return;
    KQArray16<KQTextureRect>& rects = GetTextureRects();
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(GetTextureIndex());
    const float tw = texture && texture->mWidth ? texture->mWidth : 1.0f;
    const float th = texture && texture->mHeight ? texture->mHeight : 1.0f;
    const float cx = mAbsoluteX + mWidth * 0.5f, cy = mAbsoluteY + mHeight * 0.5f;
    const float w0 = (rects[0].right - rects[0].left) * tw, h0 = (rects[0].bottom - rects[0].top) * th;
    const float left = mAbsoluteX + mWidth - w0, right = static_cast<float>(mAbsoluteX + mWidth);
    const KQScreenRectF pieces[2] = {{left, cy - h0, right, cy}, {left, cy, right, cy + h0}};
    const float fx = GetUIFactorX(), fy = GetUIFactorY(), ox = GetUIOffsetX(), oy = GetUIOffsetY();
    for (std::uint32_t half = 0; half < 2; ++half) {
        const KQTextureRect& r = rects[static_cast<std::uint16_t>(half)];
        const KQScreenRectF tex{r.left, r.top, r.right, r.bottom};
        const KQScreenRectF& p = pieces[half];
        for (std::uint32_t k = 0; k < 4; ++k) {
            // Upper halves take vertices 0 to 15, lower halves 16 to 31: item 2's lower half
            // starts at 16 + 8 = 24.
            const std::uint32_t first = half * 16 + 4 * k;
            SetQuadRectAndColor(KQScreenRectF{p.left * fx, p.top * fy, p.right * fx, p.bottom * fy}, tex, first, ItemColor(k));
            // Screen y grows downward, so -90 degrees takes a point 40 right of the centre to 40
            // above it: item 1 is the top.
            const float angle = static_cast<float>(k) * -90.0f * 0.0174532924f;
            const float cosA = std::cos(angle), sinA = std::sin(angle);
            const float xs[4] = {p.left, p.right, p.left, p.right};
            const float ys[4] = {p.top, p.top, p.bottom, p.bottom};
            for (std::uint32_t v = 0; v < 4; ++v) {
                const float dx = xs[v] - cx, dy = ys[v] - cy;
                const float rx = std::floor(cx + dx * cosA - dy * sinA + 0.5f);
                const float ry = std::floor(cy + dx * sinA + dy * cosA + 0.5f);
                mRenderNode->SetVertexPosition(first + v, KQVector3(rx * fx - ox, ry * fy - oy, kDepth));
            }
        }
    }
}
