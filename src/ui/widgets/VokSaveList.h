// VokSaveList: a three-row window onto the list of saved games: three boxes show the names
// and locations of consecutive entries, one carries the cursor, up and down move the
// selection through the whole list and scroll the window; a press reports the list to its
// parent and moving up from the first entry hands the focus to the component above.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "ui/component/KQContainer.h"

class KQTextComponent;

class VokSaveList : public KQContainer {
public:
    static constexpr std::uint8_t kUIClassID = 18;
    static constexpr std::uint32_t kRows = 3;
    static constexpr std::uint32_t kEmptyRowString = 0xE00086;
    static constexpr std::uint32_t kFrameColor = 5;
    static constexpr std::uint32_t kCursorColor = 48;
    static constexpr std::int32_t kUIMessage_LeftList = 6;  // sub-type told to the top input screen

    VokSaveList() { Show(true); }

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    // Focused with no entries: the focus goes back up; then the boxes and arrows redraw.
    void OnFocusChanged(bool focused, std::uint32_t controller) override;
    // The container's Finish, then the boxes SAVED_BOX0..2 and the arrows PREV and NEXT.
    void Finish() override;
    // A press reports the list to the parent (193); up and down move the selection.
    void ProcessMessage(KQGameMessage* msg) override;

    // The owner's entries, names, locations and extras, one element each per saved game
    // (the extras may be left empty); arrays of unequal length are refused (false, with a
    // log line) and the list keeps what it had. Then Refresh and RefreshArrows.
    bool SetEntries(const KQArray<KQString>& entries, const KQArray<KQUnicodeString>& names,
                    const KQArray<KQUnicodeString>& locations, const KQArray<std::uint32_t>& extras);
    // Keeps selected and cursor inside the list and fills the three boxes.
    void Refresh();
    // The arrows enabled while focused and entries lie beyond the window; UI sound 11 once.
    void RefreshArrows();
    // Removes entry i; the selection stays on the same save when another is removed, the
    // cursor stays at most the selection and the window inside the list.
    void RemoveEntry(std::uint32_t index);
    // The focus to the component linked above; the sender is the controller that moved.
    void LeaveUp(std::uint8_t controller = 0);

    std::uint32_t GetEntryCount() const { return mEntries.Size(); }
    std::uint32_t GetSelected() const { return mSelected; }
    std::uint32_t GetCursor() const { return mCursor; }
    void SetSelection(std::uint32_t selected, std::uint32_t cursor) { mSelected = selected, mCursor = cursor; }
    // The entry box 0 shows.
    std::uint32_t GetFirst() const { return mSelected >= mCursor ? mSelected - mCursor : 0; }
    const KQArray<KQString>& GetEntries() const { return mEntries; }
    const KQArray<std::uint32_t>& GetExtras() const { return mExtras; }
    KQContainer* GetBox(std::uint32_t row) const { return row < kRows ? mBoxes[row] : nullptr; }

private:
    KQTextComponent* BoxText(std::uint32_t row, const char* name) const;

    KQArray<KQString> mEntries;
    KQArray<KQUnicodeString> mNames;
    KQArray<KQUnicodeString> mLocations;
    KQArray<std::uint32_t> mExtras;
    std::uint32_t mSelected = 0;
    std::uint32_t mCursor = 0;
    KQContainer* mBoxes[kRows] = {};
    KQComponent* mArrowUp = nullptr;
    KQComponent* mArrowDown = nullptr;
};
