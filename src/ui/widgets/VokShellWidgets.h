// The shell screens' small widgets: RectBox, a framed rectangle that can act as one button;
// OptionsList, option rows with left and right arrows; VokRectFade, a coloured band fading
// out at both ends; VokInfoList, a paged display of entries browsed with PREV and NEXT.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "ui/component/KQContainer.h"

class KQTextComponent;

// The button mode of the framed boxes (RectBox, VokBox, VokBox2): a press while enabled is
// reported to the parent as the box's selection (193) and navigation goes from the box
// itself. True when the message was one of these; the box handles any other as a container.
bool ProcessBoxButtonMessage(KQComponent& box, KQGameMessage* msg);

class RectBox : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 28;
    static constexpr std::int32_t kFrame = 3;  // pixels of each edge

    RectBox() { SetQuadCount(5); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Four edges in values entry 2 (highlighted) or entry 0, the inside in entry 1.
    void UpdateGeometry() override;
    // In button mode a press is reported as the box's selection (193) and navigation goes
    // from the box itself; otherwise a container's.
    void ProcessMessage(KQGameMessage* msg) override;
    void SetButtonMode(bool on) { mButtonMode = on; }
    bool IsButtonMode() const { return mButtonMode; }

private:
    bool mButtonMode = false;
};

class OptionsList : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 26;
    static constexpr std::int32_t kMaxRows = 10;
    static constexpr std::int32_t kSelectedColor = 4;
    static constexpr std::int32_t kInactiveColor = 50;
    static constexpr std::int32_t kRowColor = 107;
    static constexpr std::int32_t kBackgroundColor = 5;

    OptionsList() { Show(true); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The container's Finish, then LEFT and RIGHT and each row's title, option text,
    // background and title background (the i-th child after TITLES0, OPT_TEXT0, BG0 and
    // TITLE_BG0); every row active.
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;

    // The rows: the general value, at most 10.
    std::int32_t GetRowCount() const;
    void SetItemActive(std::int32_t row, bool active);
    // The row whose title is the text (the last such); logged when there is none.
    void SetItemActive(const KQUnicodeString& title, bool active);
    bool IsItemActive(const KQUnicodeString& title) const;
    bool IsItemVisible(const KQUnicodeString& title) const;
    std::int32_t FindItem(const KQUnicodeString& title) const;
    // True when the selection changed.
    bool SelectPrevious();
    bool SelectNext();
    // The rows' colours, the arrows on the selected row and the title backgrounds.
    void Refresh();

    std::int32_t GetSelection() const { return mSelection; }
    void SetSelection(std::int32_t row) { mSelection = row; }
    std::int32_t GetLastDirection() const { return mLastDirection; }
    // The last change was to the right (the raising one).
    bool IsDirectionUp() const { return mLastDirection == 1; }
    // A row's option text, null outside the rows.
    KQTextComponent* GetOptionText(std::int32_t row) const {
        return row >= 0 && row < kMaxRows ? mOptionTexts[row] : nullptr;
    }
    bool IsPressed() const { return mPressed; }
    void SetWrap(bool on) { mWrap = on; }
    void SetArrows(bool on) { mArrows = on; }

private:
    void TellParent(std::uint8_t sender);

    std::int32_t mSelection = 0;
    std::int32_t mLastDirection = 1;
    bool mWrap = true;
    bool mArrows = true;
    KQComponent* mLeftArrow = nullptr;
    KQComponent* mRightArrow = nullptr;
    bool mPressed = false;
    KQTextComponent* mTitles[kMaxRows] = {};
    KQTextComponent* mOptionTexts[kMaxRows] = {};
    KQComponent* mBackgrounds[kMaxRows] = {};
    KQComponent* mTitleBackgrounds[kMaxRows] = {};
    bool mActive[kMaxRows] = {};
};

class VokRectFade : public KQComponent {
public:
    static constexpr std::uint8_t kUIClassID = 24;

    VokRectFade() { SetQuadCount(2); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Two halves: transparent at the outer ends, the component's colour in the middle.
    void UpdateGeometry() override;
};

class VokInfoList : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 23;

    VokInfoList() { Show(true); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The container's Finish, then PIC, PREV, NEXT, the four texts and COUNT_TEXT.
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    // Shows the current entry (the page kept inside the entries) and the counter.
    void Refresh();
    // "COUNT_TEXT": page + 1 " of " entries, three digits each.
    void UpdateCounter();
    void StepForward();
    void StepBack();

    // The owning screen fills the entries; their number is the pictures'.
    KQArray16<KQString>& Pictures() { return mPictures; }
    KQArray16<KQUnicodeString>& RightTexts1() { return mRightTexts1; }
    KQArray16<KQUnicodeString>& RightTexts2() { return mRightTexts2; }
    KQArray16<KQUnicodeString>& SubTexts1() { return mSubTexts1; }
    KQArray16<KQUnicodeString>& SubTexts2() { return mSubTexts2; }
    KQArray16<std::uint32_t>& Values() { return mValues; }
    std::uint32_t GetPage() const { return mPage; }
    void SetPage(std::uint32_t page) { mPage = page; }

    // The counter's text for a page of so many entries.
    static KQUnicodeString CounterText(std::uint32_t page, std::uint32_t entries);

private:
    KQArray16<KQString> mPictures;
    KQArray16<KQUnicodeString> mRightTexts1;
    KQArray16<KQUnicodeString> mRightTexts2;
    KQArray16<KQUnicodeString> mSubTexts1;
    KQArray16<KQUnicodeString> mSubTexts2;
    KQArray16<std::uint32_t> mValues;
    std::uint32_t mPage = 0;
    KQComponent* mPicture = nullptr;
    KQComponent* mPrevious = nullptr;
    KQComponent* mNext = nullptr;
    KQTextComponent* mTexts[4] = {};
    KQTextComponent* mCounter = nullptr;
};
