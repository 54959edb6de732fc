/*
 * Keeps a ring of item texts and shows up to three neighbours in fixed button rows, the middle one
 * being the selection. mCurrent is the item of the top row, so the selection is the item after it.
 * A navigate message moves mCurrent at once and raises mTurnRequested; Animate then starts, steps
 * and ends the slide, and EndTurn may chain another turn over a disabled item. Finish has to bind
 * the rows first, and mUsable guards the paths that touch them.
 */
#include "ui/widgets/BarrelList.h"

#include <cmath>

#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "render/font/KQFont.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/KQButton.h"

namespace {

constexpr float kPi = 3.14159265358979f;

std::int16_t Short(std::int32_t v) { return static_cast<std::int16_t>(v); }

void PlaceY(KQComponent* c, std::int32_t y) {
    if (!c) return;
    c->SetRelativePosition(c->GetX(), Short(y));
    c->UpdatePosition();
}

}  // namespace

std::uint32_t BarrelList::Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    if (!clock) return 0;
    // Before the game clock first runs (the front end reached before the shell phase) a
    // turn would never end: the real clock serves.
    return clock->IsClockPaused() ? clock->GetRealTicks() : clock->GetCurrentTicks();
}

void BarrelList::Finish() {
    KQContainer::Finish();
    mUsable = false;
    mItemTexts.SetCapacity(0);
    mItemEnabled.SetCapacity(0);
    // Raised to three, then capped at the child count, so a result below three means too few
    // children: a value of 2 with five children becomes 3.
    std::uint32_t value = mValue;
    if (value < kRows) value = kRows;
    if (value > GetChildCount()) value = GetChildCount();
    for (std::uint32_t r = 0; r < kRows; ++r) mRows[r] = dynamic_cast<KQButton*>(GetChild(r));
    // Three button rows or the list is nothing.
    if (value < kRows || !mRows[0] || !mRows[1] || !mRows[2]) {
        for (KQButton*& row : mRows) row = nullptr;
        return;
    }
    mUsable = true;
    mValue = value;
    mArrowUp = FindChild("PREV");
    mArrowDown = FindChild("NEXT");
    KQComponent* arrows[2] = {mArrowUp, mArrowDown};
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (!arrows[i]) continue;
        mArrowBaseY[i] = arrows[i]->GetY();
        arrows[i]->SetChildOffset(arrows[i]->GetChildOffsetX(), Short(mArrowBaseY[i]));
    }
    mOverlay = FindChild("STATIC");
    // The items must be read before Reset: the first three buttons serve both as item sources and
    // as rows, and RefreshRows overwrites their labels.
    LoadItems();
    DimOuterRows();
    Reset();
    for (std::uint32_t r = 0; r < kRows; ++r) mRowBaseY[r] = mRows[r]->GetY();
}

// A child that is no button still gets an empty item, so item numbers stay equal to child numbers,
// as ProcessMessage and SetItemEnabledByName need.
void BarrelList::LoadItems() {
    for (std::uint32_t i = 0; i < mValue; ++i) {
        const auto* button = dynamic_cast<const KQButton*>(GetChild(i));
        KQAppend(mItemTexts, button ? button->GetLabel() : KQUnicodeString());
        KQAppend(mItemEnabled, true);
    }
    // Finish raises a shorter list to three, so an empty third label is read as a list of two.
    if (mItemTexts.Size() > 2 && mItemTexts[2].Length() == 0) {
        mItemTexts.SetSize(2);
        mItemEnabled.SetSize(2);
    }
}

void BarrelList::DimOuterRows() {
    mRows[0]->SetAlphaOverride(kOuterAlpha);
    mRows[2]->SetAlphaOverride(kOuterAlpha);
    for (std::uint32_t i = kRows; i < mValue; ++i)
        if (KQComponent* child = GetChild(i)) child->Show(false);
}

void BarrelList::Reset() {
    if (!mUsable) return;
    // The top row gets item 0, so with two or more items the middle row, the selection, holds item
    // 1.
    mCurrent = 0;
    SetCurrentComponentAll(mRows[1]);
    mArrows = GetCount() > 3 && mArrowUp && mArrowDown;
    if (mArrowUp) mArrowUp->Show(mArrows);
    if (mArrowDown) mArrowDown->Show(mArrows);
    RefreshRows();
}

std::int32_t BarrelList::GetNextIndex() const {
    const std::int32_t count = GetCount();
    return count > 0 ? (mCurrent + 1) % count : 0;
}

bool BarrelList::IsItemEnabled(std::int32_t item) const {
    return item >= 0 && item < mItemEnabled.Size() && mItemEnabled[static_cast<std::uint16_t>(item)];
}

bool BarrelList::AllItemsDisabled() const {
    for (std::int32_t i = 0; i < GetCount(); ++i)
        if (IsItemEnabled(i)) return false;
    return true;
}

void BarrelList::ShowRow(KQButton* row, std::int32_t item) {
    if (item < 0 || item >= GetCount()) {
        ClearRow(row);
        return;
    }
    row->SetLabel(mItemTexts[static_cast<std::uint16_t>(item)]);
    row->SetStateBits(kState_Enabled, IsItemEnabled(item));
}

void BarrelList::ClearRow(KQButton* row) {
    row->SetLabel(KQUnicodeString());
    row->SetStateBits(kState_Enabled, false);
}

// With five items and mCurrent 4 the rows show items 4, 0 and 1. Two items keep their order, 0
// above 1, and leave one outer row empty: the bottom one at mCurrent 0, the top one at 1.
std::int32_t BarrelList::RowItem(std::uint32_t row) const {
    const std::int32_t count = GetCount();
    if (count <= 0) return -1;
    if (row == 1) return (mCurrent + 1) % count;
    if (count == 1) return -1;
    if (count == 2) {
        if (row == 0) return mCurrent == 0 ? 0 : -1;
        return mCurrent == 0 ? -1 : 1;
    }
    return row == 0 ? mCurrent % count : (mCurrent + 2) % count;
}

void BarrelList::RefreshRows() {
    if (!mUsable) return;
    for (std::uint32_t r = 0; r < kRows; ++r) ShowRow(mRows[r], RowItem(r));
    mRows[1]->SetStateBits(kState_Highlighted, true);
}

void BarrelList::SelectItem(std::int32_t item) {
    const std::int32_t count = GetCount();
    if (count <= 0 || item < 0 || item >= count) return;
    // The inverse of GetNextIndex: of five items, item 0 gives mCurrent 4 and item 3 gives 2. No
    // turn is started.
    mCurrent = item == 0 ? count - 1 : item - 1;
    RefreshRows();
}

void BarrelList::SelectItemByComponent(const KQComponent* child) { SelectItem(IndexOfChild(child)); }

void BarrelList::SetItemEnabled(std::int32_t item, bool enabled) {
    if (item < 0 || item >= mItemEnabled.Size()) return;
    mItemEnabled[static_cast<std::uint16_t>(item)] = enabled;
    RefreshRows();
}

void BarrelList::SetItemEnabledByName(const char* childName, bool enabled) {
    SetItemEnabled(FindChildIndex(childName), enabled);
}

void BarrelList::SetItemText(std::int32_t item, const KQUnicodeString& text) {
    if (item < 0 || item >= mItemTexts.Size()) return;
    mItemTexts[static_cast<std::uint16_t>(item)] = text;
    RefreshRows();
}

void BarrelList::SetItemTexts(const KQArray16<KQUnicodeString>& texts) {
    mItemTexts.SetSize(0);
    mItemEnabled.SetSize(0);
    for (std::uint16_t i = 0; i < texts.Size(); ++i) {
        KQAppend(mItemTexts, texts[i]);
        KQAppend(mItemEnabled, true);
    }
    Reset();
}

// Moves the index now and leaves the picture to the next Animate. Back from mCurrent 0 of five
// gives 4, which brings item 0 to the middle.
void BarrelList::ScrollStep() {
    const std::int32_t count = GetCount();
    if (count <= 0) return;
    if (mDirection == kDirectionBack) {
        if (--mCurrent < 0) mCurrent = count - 1;
    } else {
        if (++mCurrent >= count) mCurrent = 0;
    }
    mTurnRequested = true;
}

void BarrelList::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (!mUsable) {
        KQContainer::ProcessMessage(msg);
        return;
    }
    if (msg->GetMessageID() == kMsgID_ComponentSelected) {
        // With mReportItem the parent hears of the child that carries the item's number, not of
        // the row that was pressed. A null child sends nothing.
        KQComponent* child = mReportItem ? GetChild(static_cast<std::uint32_t>(GetNextIndex())) : mRows[1];
        if (IsTurning() && !IsItemEnabled(GetNextIndex())) return;
        if (!child || !mParent) return;
        const bool second = msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1);
        KQGameMessage* out = KQGameMessage::Create(kMsgID_ComponentSelected);
        out->SetSenderPlayerNdx(msg->GetSenderPlayerNdx());
        out->AddPayload(static_cast<KQObject*>(child));
        out->AddPayload(second);
        mParent->ProcessMessage(out);
        out->Release();
        return;
    }
    if (msg->GetMessageID() == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt) &&
        msg->GetPayloadInt(0) == kUIMessage_Navigate) {
        if (!msg->GetPayloadChecked(1, kClassID_KQInt)) return;
        std::int32_t direction = msg->GetPayloadInt(1);
        // A press during a turn is dropped, not queued. An empty list counts as all disabled and
        // is refused here too.
        if (AllItemsDisabled() || IsTurning() || GetCount() < 2) return;
        if (direction != kDirectionBack && direction != kDirectionForward) return;
        // With two items either key turns toward the filled outer row: the top one at mCurrent 0,
        // where the step wraps to 1, else the bottom one.
        if (GetCount() == 2) direction = mCurrent == 0 ? kDirectionBack : kDirectionForward;
        mDirection = direction;
        mExtraTurns = 0;
        ScrollStep();
        return;
    }
    KQContainer::ProcessMessage(msg);
}

void BarrelList::UpdateRenderNode() {
    KQContainer::UpdateRenderNode();
    Animate(Now());
}

void BarrelList::Animate(std::uint32_t now) {
    if (!mUsable) return;
    if (mBob && mArrows) {
        // The wave runs from -3 to 3 and peaks twice per period: 375 ms gives 3, 750 ms about -3.
        // The arrows take it with opposite signs.
        float h = std::sqrt(std::fabs(std::sin(2.0f * kPi * static_cast<float>(now % kBobPeriodMs) / kBobPeriodMs))) * 6.0f -
                  3.0f;
        h = h < -6.0f ? -6.0f : h > 6.0f ? 6.0f : h;
        PlaceY(mArrowUp, mArrowBaseY[0] + static_cast<std::int32_t>(h));
        PlaceY(mArrowDown, mArrowBaseY[1] - static_cast<std::int32_t>(h));
    }
    if (mOverlayOn && mOverlay) {
        mOverlay->Show(true);
        if (now > mNextFlickerTime) {
            mNextFlickerTime = now + kFlickerMs;
            mOverlay->SetValue((mOverlay->GetValue() + 1) % 3);
        }
        PlaceOverlay();
    }
    if (mTurnRequested) {
        // This call just sets the turn up; the rows first move on the next call. Bobbing must stop
        // because it and StepTurn both place the arrows.
        mTurnRequested = false;
        mTurning = true;
        mBob = false;
        mSecondHalf = false;
        mTurnEndTime = now + kTurnMs;
        mSmallFontHeight = mLargeFontHeight = 0;
        mRows[1]->SetShadowOffset(0);
        mRows[1]->SetStateColorID(kButton_Highlighted, kTurnColor);
        if (mOverlay) mOverlay->Show(false);
        mOverlayOn = false;
        const bool forward = mDirection != kDirectionBack;
        mLeavingRow = forward ? mRows[0] : mRows[2];
        mEnteringRow = forward ? mRows[2] : mRows[0];
        mFade = kOuterAlpha;
    } else if (mTurning && now > mTurnEndTime) {
        EndTurn();
    } else if (mTurning) {
        StepTurn(now);
    }
}

void BarrelList::PlaceOverlay() {
    KQButton* middle = mRows[1];
    if (!middle->GetFont() || !middle->ComputeTextPosition()) return;
    // Taking off the list's own position and child offset makes the text position relative to the
    // list. The overlay sticks out 26 on each side: a label 100 wide gets 152.
    const std::int32_t x = middle->GetTextX() - 26 - mAbsoluteX - mChildOffsetX;
    const std::int32_t y = middle->GetTextY() - 1 - mAbsoluteY - mChildOffsetY;
    mOverlay->SetRelativePosition(Short(x), Short(y));
    mOverlay->SetSize(Short(middle->GetLabelWidth() + 52), Short(middle->GetFont()->GetHeight() + 10));
    mOverlay->UpdatePosition();
}

void BarrelList::EndTurn() {
    // The item now in the middle is disabled and fewer extra turns than items were taken. The
    // limit stops an endless run if all items become disabled during a turn.
    const bool another = mStepThroughDisabled && !IsItemEnabled(GetNextIndex()) && mExtraTurns < GetCount();
    mTurning = false;
    mBob = true;
    mOverlayOn = !another;
    KQComponent* arrows[2] = {mArrowUp, mArrowDown};
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (!arrows[i]) continue;
        arrows[i]->SetChildOffset(arrows[i]->GetChildOffsetX(), Short(mArrowBaseY[i]));
        PlaceY(arrows[i], mArrowBaseY[i]);
    }
    if (mLeavingRow) mLeavingRow->SetAlphaOverride(kOuterAlpha);
    for (std::uint32_t r = 0; r < kRows; ++r) PlaceY(mRows[r], mRowBaseY[r]);
    mFrontRow = nullptr;
    mRows[1]->SetFontScale(1.0f, 1.0f);
    mRows[0]->SetFontScale(1.0f, 1.0f);
    RefreshRows();
    mRows[1]->SetShadowOffset(3);
    mRows[1]->SetStateColorID(kButton_Highlighted, kRestColor);
    if (another) {
        // Must follow RefreshRows, or the rows would show the next step's items before their
        // slide. With item 2 of four disabled, forward from 1 passes 2 and rests on 3.
        ++mExtraTurns;
        ScrollStep();
    }
}

void BarrelList::StepTurn(std::uint32_t now) {
    const std::int32_t r = static_cast<std::int32_t>(mTurnEndTime - now);
    float p = 1.0f - static_cast<float>(r) / static_cast<float>(kTurnMs);
    p = p < 0.0f ? 0.0f : p > 1.0f ? 1.0f : p;
    if (r < static_cast<std::int32_t>(kTurnMs / 2)) mSecondHalf = true;
    if (mArrows) {
        // Out and back: p 0.25 gives 10, p 0.5 gives 20, and p 0.75 gives 40 - 30 = 10.
        std::int32_t m = static_cast<std::int32_t>(40.0f * p);
        if (mSecondHalf) m = 40 - m;
        m = m < 0 ? 0 : m > kArrowSpread ? kArrowSpread : m;
        PlaceY(mArrowUp, mArrowBaseY[0] + m);
        PlaceY(mArrowDown, mArrowBaseY[1] - m);
    }
    mFade = (1.0f - p) * kOuterAlpha;
    if (mSecondHalf) {
        if (mEnteringRow) mEnteringRow->SetAlphaOverride(kOuterAlpha - mFade);
        mFade = 0.0f;
    }
    if (mLeavingRow) mLeavingRow->SetAlphaOverride(mFade);
    const bool forward = mDirection != kDirectionBack;
    std::int32_t delta = 0;
    if (forward) {
        // Both moving rows take the same offset. With rows at 100, 130 and 160 and p 0.5 it is
        // -15: the bottom row goes to 145, the middle one to 115.
        delta = static_cast<std::int32_t>(static_cast<float>(mRowBaseY[1] - mRowBaseY[2]) * p);
        mRows[2]->SetRelativePosition(mRows[2]->GetX(), Short(mRowBaseY[2] + delta));
        mFrontRow = mRows[0];
    } else {
        delta = static_cast<std::int32_t>(static_cast<float>(mRowBaseY[1] - mRowBaseY[0]) * p);
        mRows[0]->SetRelativePosition(mRows[0]->GetX(), Short(mRowBaseY[0] + delta));
        mFrontRow = mRows[2];
    }
    mRows[1]->SetRelativePosition(mRows[1]->GetX(), Short(mRowBaseY[1] + delta));
    if (mSecondHalf) {
        // The front row already shows what it will show once the turn is over.
        const std::uint32_t front = forward ? 0 : 2;
        ShowRow(mFrontRow, RowItem(front));
        mFrontRow->SetRelativePosition(mFrontRow->GetX(), Short(mRowBaseY[front]));
    }
    for (KQButton* row : mRows) row->UpdatePosition();
    const KQFont* smallFont = mRows[0]->GetFont();
    const KQFont* largeFont = mRows[1]->GetFont();
    if (!smallFont || !largeFont) return;
    // Heights are measured once per turn, at scale 1, so that the scales of earlier steps do not
    // enter the measure.
    if (mSmallFontHeight == 0 || mLargeFontHeight == 0) {
        mRows[0]->SetFontScale(1.0f, 1.0f);
        mRows[1]->SetFontScale(1.0f, 1.0f);
        mSmallFontHeight = smallFont->GetHeight();
        mLargeFontHeight = largeFont->GetHeight();
    }
    const float s = static_cast<float>(mSmallFontHeight), l = static_cast<float>(mLargeFontHeight);
    if (s <= 0.0f || l <= 0.0f) return;
    // The two sizes trade places: with heights 12 and 24 and p 0.5 the middle scale is 0.75 and
    // the outer 1.5, both 18 high.
    const float middle = (l - (l - s) * p) / l;
    const float outer = (s + (l - s) * p) / s;
    mRows[1]->SetFontScale(middle, middle);
    mRows[0]->SetFontScale(outer, outer);
}

void BarrelList::UpdateChildren() {
    if (!mUsable) {
        return;
    }
    // The middle row and the front row are held back here, to be updated after the other children
    // and in that order.
    for (std::uint8_t index : GetDrawingOrder()) {
        KQComponent* child = GetChild(index);
        if (!child || !child->IsVisible() || child == mRows[1] || child == mFrontRow) continue;
        child->Update();
    }
    if (mRows[1]->IsVisible()) mRows[1]->Update();
    if (mTurning) mRows[1]->SetFontScale(1.0f, 1.0f);
    if (mFrontRow && mFrontRow->IsVisible()) {
        // The front row takes no part in the size change, so the outer scale is undone before it
        // is updated. The next StepTurn sets it again.
        mRows[0]->SetFontScale(1.0f, 1.0f);
        mFrontRow->Update();
    }
}
