/*
 * Turns presses and navigation messages into selection reports to the parent, and redraws four
 * small widgets from their own state. The two list widgets look up their children in Finish and
 * allow for missing ones; input then changes an index, and Refresh carries it over to the
 * children. The parent gets the component itself in the report and asks it for details such as the
 * row or direction, so those are stored before the report goes out. The two drawn boxes rebuild
 * their quads in UpdateGeometry.
 */
#include "ui/widgets/VokShellWidgets.h"

#include <cstdio>

#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/IKQUISounds.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQFramedBox.h"
#include "ui/text/KQTextComponent.h"

namespace {

void PlayMoveSound() {
    if (IKQUISounds* sounds = IKQUISounds::Get()) sounds->PlayUISound(IKQUISounds::kSound_PassCode);
}

// The payload types are tested before the values are read, and direction is written only when the
// result is true.
bool IsNavigation(const KQGameMessage* msg, std::int32_t& direction) {
    if (msg->GetMessageID() != kMsgID_UIMessage || !msg->GetPayloadChecked(0, kClassID_KQInt) ||
        msg->GetPayloadInt(0) != kUIMessage_Navigate || !msg->GetPayloadChecked(1, kClassID_KQInt))
        return false;
    direction = msg->GetPayloadInt(1);
    return true;
}

// A press without a bool in its second payload counts as a single click.
bool DoubleClickOf(const KQGameMessage* msg) { return msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1); }

// kMsgID_ComponentSelected for the component, to its parent.
void ReportSelected(KQComponent* component, std::uint8_t sender, bool doubleClick) {
    KQComponent* parent = component->GetParent();
    // Checked before the message is created, so there is nothing to release when nobody can be
    // told.
    if (!parent) return;
    KQGameMessage* selected = KQGameMessage::Create(kMsgID_ComponentSelected);
    selected->SetSenderPlayerNdx(sender);
    selected->AddPayload(static_cast<KQObject*>(component));
    selected->AddPayload(doubleClick);
    parent->ProcessMessage(selected);
    selected->Release();
}

// The child `offset` places after the named one, of the class asked for; null when absent.
template <typename T>
T* ChildAfter(const KQContainer& list, const char* name, std::int32_t offset) {
    // Rows are found by position, so the children of one kind must lie next to each other in row
    // order: with TITLES0 at index 4, row 2 is child 6. A child of another class there gives null.
    const std::int32_t first = list.FindChildIndex(name);
    if (first < 0) return nullptr;
    return dynamic_cast<T*>(list.GetChild(static_cast<std::uint32_t>(first + offset)));
}

}  // namespace

// --- RectBox

void RectBox::UpdateGeometry() {
    // There is nothing to colour without a render node, and geometry marked as custom is left as
    // its owner set it.
    if (!mRenderNode || HasStateBits(kState_CustomGeometry)) return;
    const std::uint32_t edge = GetIndexedValue(HasStateBits(kState_Highlighted) ? 2 : 0);
    KQSetFramedBoxQuads(*this, kFrame, KQColorTableMgr::ColorOrWhite(edge),
                        KQColorTableMgr::ColorOrWhite(GetIndexedValue(1)));
}

bool ProcessBoxButtonMessage(KQComponent& box, KQGameMessage* msg) {
    std::int32_t direction = 0;
    if (msg->GetMessageID() == kMsgID_ComponentPressed) {
        // A disabled box reports nothing but still counts the press as handled, so it does not go
        // on to the container.
        if (box.HasStateBits(kState_Enabled)) ReportSelected(&box, msg->GetSenderPlayerNdx(), DoubleClickOf(msg));
        return true;
    }
    if (IsNavigation(msg, direction)) {
        // The qualified call matters: a virtual one would come back through
        // RectBox::ProcessMessage to this function without end.
        box.KQComponent::ProcessMessage(msg);
        return true;
    }
    return false;
}

void RectBox::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (mButtonMode && ProcessBoxButtonMessage(*this, msg)) return;
    KQContainer::ProcessMessage(msg);
}

// --- OptionsList

std::int32_t OptionsList::GetRowCount() const {
    const std::uint32_t rows = GetValue();
    // Compared while still unsigned: a huge value such as 0xFFFFFFFF gives 10 rows, where casting
    // first would give -1.
    return rows > static_cast<std::uint32_t>(kMaxRows) ? kMaxRows : static_cast<std::int32_t>(rows);
}

void OptionsList::Finish() {
    KQContainer::Finish();
    mLeftArrow = FindChild("LEFT");
    mRightArrow = FindChild("RIGHT");
    // All ten slots are written, not just the rows in use, so unused ones are null and inactive
    // for the code that indexes up to kMaxRows.
    for (std::int32_t i = 0; i < kMaxRows; ++i) {
        const bool row = i < GetRowCount();
        mTitles[i] = row ? ChildAfter<KQTextComponent>(*this, "TITLES0", i) : nullptr;
        mOptionTexts[i] = row ? ChildAfter<KQTextComponent>(*this, "OPT_TEXT0", i) : nullptr;
        mBackgrounds[i] = row ? ChildAfter<KQComponent>(*this, "BG0", i) : nullptr;
        mTitleBackgrounds[i] = row ? ChildAfter<KQComponent>(*this, "TITLE_BG0", i) : nullptr;
        mActive[i] = row;
    }
    // Comes last because it draws from the pointers and active flags just set.
    Refresh();
}

void OptionsList::Refresh() {
    const std::int32_t rows = GetRowCount();
    for (std::int32_t i = 0; i < rows; ++i) {
        const bool selected = i == mSelection;
        // Inactive wins over selected, so a disabled row keeps its own colour even with the
        // selection on it.
        const std::int32_t color = mActive[i] ? (selected ? kSelectedColor : kRowColor) : kInactiveColor;
        if (mTitles[i]) mTitles[i]->SetColorID(color);
        if (mOptionTexts[i]) mOptionTexts[i]->SetColorID(color);
        if (selected && mBackgrounds[i]) {
            for (KQComponent* arrow : {mLeftArrow, mRightArrow}) {
                if (!arrow) continue;
                // Both arrows are centred by the left one's height, so they share one y even if
                // their heights differ. A background at y 100 with height 30 and a left arrow of
                // height 20 give 100 + (30 - 20) / 2 = 105.
                const std::int32_t leftHeight = mLeftArrow ? mLeftArrow->GetHeight() : arrow->GetHeight();
                const std::int32_t y = mBackgrounds[i]->GetY() + (mBackgrounds[i]->GetHeight() - leftHeight) / 2;
                arrow->SetRelativePosition(arrow->GetX(), static_cast<std::int16_t>(y));
                arrow->UpdatePosition();
            }
        }
        if (mTitleBackgrounds[i]) mTitleBackgrounds[i]->Show(selected);
        if (mBackgrounds[i]) static_cast<KQComponent*>(mBackgrounds[i])->SetColorID(kBackgroundColor);
    }
    // The range tests come before mActive is indexed, since SetSelection stores a row unchecked
    // and -1 stands for no selection.
    const bool shown = mSelection >= 0 && mSelection < rows && mArrows && mActive[mSelection];
    if (mLeftArrow) mLeftArrow->Show(shown);
    if (mRightArrow) mRightArrow->Show(shown);
}

void OptionsList::SetItemActive(std::int32_t row, bool active) {
    // The limit is the array size, not the current row count, so a flag can be stored for a row
    // not in use.
    if (row < 0 || row >= kMaxRows) return;
    mActive[row] = active;
    Refresh();
}

std::int32_t OptionsList::FindItem(const KQUnicodeString& title) const {
    // The loop runs on after a match, so of equal titles the last row wins; -1 means none.
    std::int32_t found = -1;
    for (std::int32_t i = 0; i < GetRowCount(); ++i)
        if (mTitles[i] && mTitles[i]->GetText() == title) found = i;
    return found;
}

void OptionsList::SetItemActive(const KQUnicodeString& title, bool active) {
    const std::int32_t row = FindItem(title);
    if (row < 0) {
        KQChannelLine(0, "OptionsList::SetItemActive - component not found");
        return;
    }
    SetItemActive(row, active);
}

bool OptionsList::IsItemActive(const KQUnicodeString& title) const {
    const std::int32_t row = FindItem(title);
    // An unknown title reads as inactive, without the log line that the setter writes.
    return row >= 0 && mActive[row];
}

bool OptionsList::IsItemVisible(const KQUnicodeString& title) const {
    const std::int32_t row = FindItem(title);
    return row >= 0 && mOptionTexts[row] && mOptionTexts[row]->IsVisible();
}

bool OptionsList::SelectPrevious() {
    // A negative selection means none, and stepping does not create one.
    if (mSelection < 0) return false;
    const std::int32_t before = mSelection;
    // With 4 rows, stepping up from 0 gives 3 when wrapping; otherwise it stays 0 and the result
    // is false, which ProcessMessage takes as having reached the edge.
    if (--mSelection < 0) mSelection = mWrap ? GetRowCount() - 1 : 0;
    // With no rows the wrap gives 0 - 1 = -1, which would read as no selection; it is brought back
    // to 0.
    if (mSelection < 0) mSelection = 0;
    Refresh();
    return mSelection != before;
}

bool OptionsList::SelectNext() {
    if (mSelection < 0) return false;
    const std::int32_t before = mSelection;
    const std::int32_t rows = GetRowCount();
    // With 4 rows, stepping down from 3 gives 0 when wrapping and otherwise stays 3. With one row
    // a wrap lands on the same row, so the result is false.
    if (++mSelection >= rows) mSelection = mWrap ? 0 : rows - 1;
    if (mSelection < 0) mSelection = 0;
    Refresh();
    return mSelection != before;
}

void OptionsList::TellParent(std::uint8_t sender) { ReportSelected(this, sender, false); }

void OptionsList::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    std::int32_t direction = 0;
    if (msg->GetMessageID() == kMsgID_ComponentPressed) {
        if (!mParent) return;
        // Set just for the duration of the report: while the parent handles it, IsPressed tells a
        // press from a left or right move, which sends the same message.
        mPressed = true;
        TellParent(msg->GetSenderPlayerNdx());
        mPressed = false;
        return;
    }
    if (IsNavigation(msg, direction)) {
        // Left and right do not move the selection; they are reported so that the parent can
        // change the row's option.
        bool tell = direction == 0 || direction == 1;
        if (direction == 2 || direction == 3) {
            const bool changed = direction == 2 ? SelectPrevious() : SelectNext();
            // Up and down are reported only when a list that does not wrap could not move, which
            // lets the parent take the selection elsewhere.
            tell = !changed && !mWrap;
        }
        if (tell) {
            // Stored before the report, because the parent reads it through GetLastDirection or
            // IsDirectionUp while handling the message.
            mLastDirection = direction;
            TellParent(msg->GetSenderPlayerNdx());
        }
        PlayMoveSound();
        return;
    }
    KQContainer::ProcessMessage(msg);
}

// --- VokRectFade

void VokRectFade::UpdateGeometry() {
    if (!mRenderNode || HasStateBits(kState_CustomGeometry)) return;
    const KQColor c = GetQuadColor();
    // Same colour with zero alpha, so the band fades without shifting towards another hue.
    const KQColor c0(c.r, c.g, c.b, 0.0f);
    const float fx = GetUIFactorX(), fy = GetUIFactorY();
    // The division rounds down and the right quad runs to the full width, so no column is lost: a
    // width of 101 splits into 50 and 51.
    const std::int32_t x = mAbsoluteX, y = mAbsoluteY, half = mWidth / 2;
    const KQScreenRectF left{x * fx, y * fy, (x + half) * fx, (y + mHeight) * fy};
    const KQScreenRectF right{(x + half) * fx, y * fy, (x + mWidth) * fx, (y + mHeight) * fy};
    SetQuadRect(left, 0, c);
    SetQuadRect(right, 4, c);
    // Vertices of a quad: top left, top right, bottom left, bottom right.
    const KQColor colors[8] = {c0, c, c0, c, c, c0, c, c0};
    // Set after the rectangles, which are given one plain colour. Vertices 0 and 2 (left edge of
    // the left quad) and 5 and 7 (right edge of the right quad) are the clear ones.
    for (std::uint32_t i = 0; i < 8; ++i) mRenderNode->SetVertexColor(i, colors[i]);
}

// --- VokInfoList

void VokInfoList::Finish() {
    KQContainer::Finish();
    mPicture = FindChild("PIC");
    mPrevious = FindChild("PREV");
    mNext = FindChild("NEXT");
    // The order must match the arrays in Refresh, which pairs the two by index.
    const char* texts[4] = {"RIGHT_TEXT1", "RIGHT_TEXT2", "SUB_TEXT1", "SUB_TEXT2"};
    for (std::uint32_t i = 0; i < 4; ++i) mTexts[i] = dynamic_cast<KQTextComponent*>(FindChild(texts[i]));
    mCounter = dynamic_cast<KQTextComponent*>(FindChild("COUNT_TEXT"));
}

KQUnicodeString VokInfoList::CounterText(std::uint32_t page, std::uint32_t entries) {
    char text[32];
    // The page counts from 0 and the text from 1: page 0 of 12 gives "001 of 012". An empty list
    // gets its own text, as page + 1 would claim a first entry.
    if (entries == 0) std::snprintf(text, sizeof text, "000 of 000");
    else std::snprintf(text, sizeof text, "%03u of %03u", page + 1, entries);
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

void VokInfoList::UpdateCounter() {
    if (mCounter) mCounter->SetText(CounterText(mPage, mPictures.Size()));
}

void VokInfoList::Refresh() {
    const std::uint16_t entries = mPictures.Size();
    const KQArray16<KQUnicodeString>* arrays[4] = {&mRightTexts1, &mRightTexts2, &mSubTexts1, &mSubTexts2};
    if (entries > 0) {
        // The owner can shorten the arrays or set any page, so it is limited here: page 9 with 4
        // entries becomes 3.
        if (mPage >= entries) mPage = entries - 1u;
        const std::uint16_t page = static_cast<std::uint16_t>(mPage);
        if (mPicture) {
            const KQString& name = mPictures[page];
            // An entry without a picture name loads nothing and hides the picture, so the previous
            // entry's image does not stay on show.
            if (!name.IsEmpty()) mPicture->SetTexture(name.CStr(), true);
            mPicture->Show(!name.IsEmpty());
        }
        // The pictures alone set the number of entries; a text array that is shorter gives an
        // empty text for the pages it lacks.
        for (std::uint32_t i = 0; i < 4; ++i)
            if (mTexts[i]) mTexts[i]->SetText(page < arrays[i]->Size() ? (*arrays[i])[page] : KQUnicodeString());
    } else {
        for (KQTextComponent* text : mTexts)
            if (text) text->SetText(KQUnicodeString());
        mPage = 0;
        if (mPicture) mPicture->Show(false);
    }
    // Last, because the page may have been corrected above.
    UpdateCounter();
}

// Changes the page and counter but not the picture or texts; the caller runs Refresh for those.
// With 4 entries page 3 goes to 0, and an empty list stays at 0.
void VokInfoList::StepForward() {
    const std::uint32_t entries = mPictures.Size();
    mPage = mPage + 1 >= entries ? 0 : mPage + 1;
    PlayMoveSound();
    UpdateCounter();
}

void VokInfoList::StepBack() {
    const std::uint32_t entries = mPictures.Size();
    // With 4 entries page 0 goes to 3. The test for entries keeps an empty list at 0, where 0 - 1
    // would wrap to a huge page.
    mPage = mPage == 0 ? (entries > 0 ? entries - 1 : 0) : mPage - 1;
    PlayMoveSound();
    UpdateCounter();
}

void VokInfoList::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    std::int32_t direction = 0;
    switch (msg->GetMessageID()) {
        case kMsgID_ComponentPressed:
            if (mParent) ReportSelected(this, msg->GetSenderPlayerNdx(), DoubleClickOf(msg));
            return;
        case kMsgID_ComponentSelected: {
            const KQObject* from = msg->GetPayloadChecked(0, KQComponent::kTypeID) ? msg->GetPayload(0) : nullptr;
            // The null test on the sender is needed because a missing arrow is null as well and
            // would otherwise match.
            if (from && (from == mPrevious || from == mNext)) {
                if (from == mPrevious) StepForward();
                else StepBack();
                Refresh();
                return;
            }
            KQContainer::ProcessMessage(msg);
            return;
        }
        default: break;
    }
    if (IsNavigation(msg, direction)) {
        if (direction == 2 || direction == 3) {
            const std::uint32_t before = mPage;
            if (direction == 2) StepForward();
            else StepBack();
            // With a single entry the step wraps to the same page, so there is nothing to load
            // again; the sound and counter were already done by the step.
            if (mPage != before) Refresh();
        }
        return;
    }
    KQContainer::ProcessMessage(msg);
}
