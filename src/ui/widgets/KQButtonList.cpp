#include "ui/widgets/KQButtonList.h"

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/component/KQUIArrays.h"
#include "ui/component/KQUIRecord.h"
#include "ui/widgets/KQButton.h"

namespace {
constexpr std::uint32_t kNoItem = 0xFFFFFFFFu;
}

std::int32_t KQButtonList::FirstRowIndex() const {
    if (!mFirstRowName.IsEmpty())
        if (const std::int32_t named = FindChildIndex(mFirstRowName.CStr()); named >= 0) return named;
    const std::int32_t previous = FindChildIndex("PREV");
    return previous >= 0 ? previous + 1 : 0;
}

KQButton* KQButtonList::GetRow(std::uint32_t row) const { return RowAt(FirstRowIndex(), row); }

KQButton* KQButtonList::RowAt(std::int32_t firstRow, std::uint32_t row) const {
    return row < GetChildCount() ? dynamic_cast<KQButton*>(GetChild(static_cast<std::uint32_t>(firstRow) + row)) : nullptr;
}

void KQButtonList::Finish() {
    KQContainer::Finish();
    mPrevious = FindChild("PREV");
    mNext = FindChild("NEXT");
    const std::int32_t firstRow = FirstRowIndex();
    for (std::uint32_t row = 0; row < mRowCount; ++row)
        if (const KQButton* button = RowAt(firstRow, row)) AddItem(button->GetLabel());
}

void KQButtonList::AddItem(const KQUnicodeString& text) { KQAppend(mItems, text); }

void KQButtonList::SetItem(std::uint32_t index, const KQUnicodeString& text) {
    if (index < mItems.Size()) mItems[static_cast<std::uint16_t>(index)] = text;
}

std::int32_t KQButtonList::GetFocusedRow(std::uint32_t controller) const {
    const KQComponent* current = GetCurrentComponent(controller);
    return current ? IndexOfChild(current) - FirstRowIndex() : 0;
}

void KQButtonList::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected) {
        KQContainer::ProcessMessage(msg);
        return;
    }
    const KQObject* from = msg->GetPayloadChecked(0, KQComponent::kTypeID) ? msg->GetPayload(0) : nullptr;
    if (from && from == mPrevious) {
        if (mCursorRow > 0) --mCursorRow;
        else if (mFirstItem > 0) --mFirstItem;
    } else if (from && from == mNext) {
        if (mRowCount > 0 && ++mCursorRow >= mRowCount) {
            mCursorRow = mRowCount - 1;
            ++mFirstItem;
        }
    } else {
        if (mParent) mParent->ProcessMessage(msg);
        return;
    }
    Refresh();
    UpdateArrows();
}

void KQButtonList::Refresh() {
    const std::uint32_t items = mItems.Size();
    const std::uint32_t shown = items < mRowCount ? items : mRowCount;
    // An owner that shrank the list without resetting it: the first item keeps the rows
    // inside the items.
    if (mFirstItem > items - shown) mFirstItem = items - shown;
    const std::int32_t firstRow = FirstRowIndex();
    for (std::uint32_t i = 0; i < mRowCount; ++i) {
        KQButton* row = RowAt(firstRow, i);
        if (!row) continue;
        const KQUnicodeString* item = i < shown ? &mItems[static_cast<std::uint16_t>(mFirstItem + i)] : nullptr;
        if (!item || item->Length() == 0) {
            row->SetLabel(KQUnicodeString());
            row->SetValue(kNoItem);
            row->SetStateBits(kState_Enabled, false);
            continue;
        }
        row->SetLabel(*item);
        row->SetStateBits(kState_Enabled, true);
        row->SetValue(i);
        if (i == mCursorRow) SetCurrentComponentAll(row);
    }
}

void KQButtonList::UpdateArrows() {
    const std::uint32_t items = mItems.Size();
    // NEXT only while an item lies past the cursor, PREV while one lies before it.
    if (mNext) {
        const bool more = mCursorRow + 1 < mRowCount ? mCursorRow + 1 < items : mFirstItem + mRowCount < items;
        mNext->SetStateBits(kState_Enabled, more);
    }
    if (mPrevious) mPrevious->SetStateBits(kState_Enabled, mFirstItem != 0 || mCursorRow != 0);
}

bool KQButtonList::Load(std::istream& in) {
    if (!KQContainer::Load(in)) return false;
    KQUIRecordReader fields(in);
    ListButtonListFields(fields);
    if (!fields.Ok()) return false;
    // Rows are children: a count past them names buttons that do not exist.
    const std::uint32_t rows = mRowCountField > 0 ? static_cast<std::uint32_t>(mRowCountField) : 0;
    mRowCount = rows < GetChildCount() ? rows : GetChildCount();
    return true;
}

void KQButtonList::Save(std::ostream& out) const {
    KQContainer::Save(out);
    KQUIRecordWriter fields(out);
    const_cast<KQButtonList*>(this)->ListButtonListFields(fields);
}
