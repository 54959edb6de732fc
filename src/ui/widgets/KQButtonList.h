// KQButtonList: a longer list of texts shown in a fixed number of button rows between a PREV
// and a NEXT button, which move a cursor through the list and scroll it an item at a time.
// A pressed row goes to the list's parent, which reads the item from the row's value.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "ui/component/KQContainer.h"

class KQButton;

class KQButtonList : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 4;

    KQButtonList() { Show(true); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // The container's Finish; finds PREV and NEXT and takes the rows' labels as the first
    // items.
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    // Fills the rows from the items (empty items and rows past them disabled, value -1).
    virtual void Refresh();
    virtual void UpdateArrows();
    virtual KQButtonList* AsButtonList() { return this; }
    bool Load(std::istream& in) override;
    void Save(std::ostream& out) const override;
    template <typename Fields>
    void ListButtonListFields(Fields& fields) {
        fields.I32("rows", mRowCountField);
    }

    void SetItem(std::uint32_t index, const KQUnicodeString& text);
    void AddItem(const KQUnicodeString& text);
    void ClearItems() { mItems.SetCapacity(0); }
    std::uint32_t GetItemCount() const { return mItems.Size(); }
    const KQUnicodeString* GetItem(std::uint32_t index) const {
        return index < mItems.Size() ? &mItems[static_cast<std::uint16_t>(index)] : nullptr;
    }
    // The focused row of the controller (0 when it has none).
    std::int32_t GetFocusedRow(std::uint32_t controller) const;
    std::uint32_t GetCursorRow() const { return mCursorRow; }
    std::uint32_t GetFirstItem() const { return mFirstItem; }
    std::uint32_t GetRowCount() const { return mRowCount; }
    void SetRowCount(std::uint32_t rows) {
        mRowCount = rows;
        mRowCountField = static_cast<std::int32_t>(rows);
    }
    void SetFirstRowName(const KQString& name) { mFirstRowName = name; }
    KQComponent* GetPrevious() const { return mPrevious; }
    KQComponent* GetNext() const { return mNext; }
    KQButton* GetRow(std::uint32_t row) const;

private:
    std::int32_t FirstRowIndex() const;
    KQButton* RowAt(std::int32_t firstRow, std::uint32_t row) const;

    std::uint32_t mCursorRow = 0;
    std::uint32_t mFirstItem = 0;
    std::uint32_t mRowCount = 0;
    std::int32_t mRowCountField = 0;
    KQComponent* mPrevious = nullptr;
    KQComponent* mNext = nullptr;
    KQString mFirstRowName;
    KQArray16<KQUnicodeString> mItems;
};
