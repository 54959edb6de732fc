/*
 * Shows the squad's orders and health by passing values to child components found by name, and
 * draws a bar of three quads behind them. Finish binds the children, and the setters do nothing
 * for one that is absent. The bar's width is not stored: GetMiddleWidth works it out from
 * mBlinkStart, where 0 means no animation, and from the order icon's value, which gives the
 * direction.
 */
#include "presentation/hud/SquadOrdersBox.h"

#include "frame/clock/KQClockMgr.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/text/KQTextComponent.h"

namespace {

std::uint32_t Ticks() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTicks() : 0u;
}

}  // namespace

void SquadOrdersBox::Finish() {
    mTitle = dynamic_cast<KQTextComponent*>(FindChild("ORDER"));
    mFade = FindChild("FADE");
    mOrderIcon = FindChild("ORDER_ICON");
    mFireIcon = FindChild("FIRE_ICON");
    const char* const members[3] = {"HEALTH0", "HEALTH1", "HEALTH2"};
    for (std::uint32_t j = 0; j < 3; ++j) mHealth[j] = FindChild(members[j]);
}

bool SquadOrdersBox::Load(std::istream& in) {
    if (!KQContainer::Load(in)) return false;
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(GetTextureIndex());
    KQArray16<KQTextureRect>& rects = GetTextureRects();
    // The bar divides its rectangles by the texture's size: without one it draws nothing.
    mDrawable = texture && texture->mWidth != 0 && texture->mHeight != 0 && rects.Size() >= 3;
    if (!mDrawable) return true;
    const float w = texture->mWidth, h = texture->mHeight;
    for (KQTextureRect& r : rects) {
        // Texels become fractions of the texture in place, so a left of 32 in a width of 128 is
        // kept as 0.25.
        r.left /= w, r.right /= w;
        r.top /= h, r.bottom /= h;
    }
    return true;
}

void SquadOrdersBox::SetTitle(const KQUnicodeString& text) {
    if (mTitle) mTitle->SetText(text);
    if (mFade) mFade->Show(!text.IsEmpty());
}

void SquadOrdersBox::SetPlatoonState(std::int32_t state) {
    if (!mOrderIcon || static_cast<std::int32_t>(mOrderIcon->GetValue()) == state) return;
    // A running animation keeps its start time, and swapping one shown state for another starts
    // none.
    if (mBlinkStart == 0 && (!mOrderIcon->IsVisible() || state == 0)) {
        mBlinkStart = Ticks();
        // A clock at its first tick still marks an animation.
        if (mBlinkStart == 0) mBlinkStart = 1;
    }
    mOrderIcon->SetValue(static_cast<std::uint32_t>(state));
    if (state == 0) mOrderIcon->Show(false);
}

void SquadOrdersBox::SetHoldFire(bool on) {
    if (mFireIcon) mFireIcon->SetValue(on ? 1u : 0u);
}

void SquadOrdersBox::SetMemberStatus(std::int32_t j, std::int32_t status) {
    if (j < 0 || j > 2 || !mHealth[j]) return;
    mHealth[j]->SetValue(static_cast<std::uint32_t>(status));
}

void SquadOrdersBox::Reset() {
    // With no start time and a value of 0 the bar is narrow at once, without the narrowing
    // animation.
    mBlinkStart = 0;
    if (mOrderIcon) {
        mOrderIcon->SetValue(0);
        mOrderIcon->Show(false);
    }
    if (mFireIcon) mFireIcon->SetValue(0);
}

std::int32_t SquadOrdersBox::GetMiddleWidth() const {
    const bool shown = mOrderIcon && static_cast<std::int32_t>(mOrderIcon->GetValue()) > 0;
    if (mBlinkStart == 0) return shown ? kWide : kNarrow;
    // At 166 ms t is about 0.498 and grown is 17, so a widening bar measures 50 and a narrowing
    // one 52.
    const float t = static_cast<float>(Ticks() - mBlinkStart) / static_cast<float>(kBlinkMs);
    const auto grown = static_cast<std::int32_t>(static_cast<float>(kWide - kNarrow) * t);
    return shown ? kNarrow + grown : kWide - grown;
}

void SquadOrdersBox::Draw() {
    if (mBlinkStart != 0 && Ticks() - mBlinkStart > kBlinkMs) {
        mBlinkStart = 0;
        // SetPlatoonState leaves a first state's icon hidden; it appears here, once the bar has
        // its full width.
        if (mOrderIcon && static_cast<std::int32_t>(mOrderIcon->GetValue()) > 0) mOrderIcon->Show(true);
    }
    Update();
}

void SquadOrdersBox::UpdateGeometry() {
    if (!mRenderNode || !mDrawable) return;
    const KQColor colour = KQColorTableMgr::ColorOrWhite(GetIndexedValue(0));
    const float fx = GetUIFactorX(), fy = GetUIFactorY();
    const float x = mAbsoluteX, y = mAbsoluteY, h = mHeight;
    const float m = static_cast<float>(GetMiddleWidth());
    // Neighbouring pieces share an edge, so the bar has no gaps. With x = 100 and a middle of 33
    // the edges are 100, 102, 135 and 145, before the interface factors.
    const float edges[4] = {x, x + kLeftPiece, x + kLeftPiece + m, x + kLeftPiece + m + kRightPiece};
    KQArray16<KQTextureRect>& rects = GetTextureRects();
    for (std::uint16_t q = 0; q < 3; ++q) {
        const KQTextureRect& r = rects[q];
        SetQuadRectAndColor(KQScreenRectF{edges[q] * fx, y * fy, edges[q + 1] * fx, (y + h) * fy},
                            KQScreenRectF{r.left, r.top, r.right, r.bottom}, q * 4u, colour);
    }
}
