// BarrelList: the turning selector of the shell screens: three button rows of which the middle
// one is the selected item, turned by up and down with a 200 ms slide and font change, bobbing
// PREV/NEXT arrows and a flickering STATIC overlay over the middle row; disabled items are passed.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "ui/component/KQContainer.h"

class KQButton;

class BarrelList : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 22;
    static constexpr std::uint32_t kRows = 3;
    static constexpr std::uint32_t kTurnMs = 200;
    static constexpr std::uint32_t kBobPeriodMs = 1500;
    static constexpr std::uint32_t kFlickerMs = 100;
    static constexpr float kOuterAlpha = 0.45f;
    static constexpr std::int32_t kArrowSpread = 20;
    static constexpr std::int32_t kDirectionBack = 2;
    static constexpr std::int32_t kDirectionForward = 3;
    // The middle row's highlighted-state colour at rest and during a turn.
    static constexpr std::int32_t kRestColor = 4;
    static constexpr std::int32_t kTurnColor = 106;

    BarrelList() = default;
    ~BarrelList() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The container's Finish, then the arrows, the overlay, the items from the rows' labels,
    // the dimmed outer rows and the reset. A value below 3 is taken as 3 when three children
    // exist; with fewer the list draws nothing and never turns.
    void Finish() override;
    void UpdateRenderNode() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void UpdateChildren() override;

    std::int32_t GetCount() const { return mItemTexts.Size(); }
    // An item's label (an empty text past the last item).
    KQUnicodeString GetItemText(std::int32_t item) const {
        return item >= 0 && item < GetCount() ? mItemTexts[static_cast<std::uint16_t>(item)] : KQUnicodeString();
    }
    std::int32_t GetNextIndex() const;
    std::int32_t GetCurrent() const { return mCurrent; }
    void SelectItem(std::int32_t item);
    void SelectItemByComponent(const KQComponent* child);
    void SetItemEnabled(std::int32_t item, bool enabled);
    void SetItemEnabledByName(const char* childName, bool enabled);
    bool IsItemEnabled(std::int32_t item) const;
    // A new label for an item (the screens fill their lists from string ids).
    void SetItemText(std::int32_t item, const KQUnicodeString& text);
    // A list whose items are not the layout's buttons: the texts, all items enabled, the
    // first selected.
    void SetItemTexts(const KQArray16<KQUnicodeString>& texts);
    void SetReportItem(bool on) { mReportItem = on; }
    void Reset();
    void RefreshRows();
    bool AllItemsDisabled() const;

    // One frame's animation at a game-clock time (UpdateRenderNode passes the clock's).
    void Animate(std::uint32_t now);
    bool IsTurning() const { return mTurning || mTurnRequested; }
    bool AreArrowsShown() const { return mArrows; }
    bool IsUsable() const { return mUsable; }
    KQButton* GetRow(std::uint32_t row) const { return row < kRows ? mRows[row] : nullptr; }
    KQComponent* GetOverlay() const { return mOverlay; }

private:
    void LoadItems();
    void DimOuterRows();
    void ScrollStep();
    void ShowRow(KQButton* row, std::int32_t item);
    void ClearRow(KQButton* row);
    void PlaceOverlay();
    void EndTurn();
    void StepTurn(std::uint32_t now);
    // The item a row shows at rest, -1 for an empty row.
    std::int32_t RowItem(std::uint32_t row) const;
    static std::uint32_t Now();

    KQArray16<KQUnicodeString> mItemTexts;
    KQArray16<bool> mItemEnabled;
    std::int32_t mCurrent = 0;
    KQButton* mRows[kRows] = {};
    KQComponent* mArrowUp = nullptr;
    KQComponent* mArrowDown = nullptr;
    KQComponent* mOverlay = nullptr;
    KQButton* mLeavingRow = nullptr;
    KQButton* mEnteringRow = nullptr;
    KQButton* mFrontRow = nullptr;
    std::int32_t mDirection = kDirectionForward;
    std::int32_t mRowBaseY[kRows] = {};
    std::int32_t mArrowBaseY[2] = {};
    float mFade = 1.0f;
    std::int32_t mSmallFontHeight = 0;
    std::int32_t mLargeFontHeight = 0;
    bool mArrows = true;
    bool mBob = true;
    bool mOverlayOn = true;
    bool mTurnRequested = false;
    bool mTurning = false;
    bool mSecondHalf = false;
    bool mStepThroughDisabled = true;
    bool mReportItem = true;
    bool mUsable = false;
    // Extra turns taken in a row over disabled items; a full round stops the stepping.
    std::int32_t mExtraTurns = 0;
    std::uint32_t mNextFlickerTime = 0;
    std::uint32_t mTurnEndTime = 0;
};
