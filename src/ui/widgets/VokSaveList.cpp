/*
 * Shows a long list of saves through three boxes. The selected index and the cursor row together
 * fix the window: box 0 shows selected minus cursor. Key messages change the two, then Refresh
 * clamps them and fills the boxes before RefreshArrows tests for entries beyond the window; both
 * read the focus afresh on each call. Finish has to run first, since it looks up the boxes and
 * arrows that the drawing uses. When the list is empty or the first entry is left upwards, LeaveUp
 * passes the focus on.
 */
#include "ui/widgets/VokSaveList.h"

#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/IKQUISounds.h"
#include "ui/KQStrMgr.h"
#include "ui/component/KQRootContainer.h"
#include "ui/text/KQTextComponent.h"

namespace {

// With asContainer the call is qualified, so it runs the container's own handler and skips an
// override in the receiver's class; the receiver must then really be a KQContainer, as the
// static_cast checks nothing.
void SendUIMessage(KQComponent* to, std::uint8_t sender, std::int32_t subType, std::int32_t value, bool asContainer) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
    msg->SetSenderPlayerNdx(sender);
    msg->AddPayload(static_cast<int>(subType));
    msg->AddPayload(static_cast<int>(value));
    if (asContainer) static_cast<KQContainer*>(to)->KQContainer::ProcessMessage(msg);
    else to->ProcessMessage(msg);
    msg->Release();
}

}  // namespace

void VokSaveList::Finish() {
    KQContainer::Finish();
    const char* boxes[kRows] = {"SAVED_BOX0", "SAVED_BOX1", "SAVED_BOX2"};
    // A missing child, or one of another class, leaves null here; the drawing code tests each box
    // before use.
    for (std::uint32_t i = 0; i < kRows; ++i) mBoxes[i] = dynamic_cast<KQContainer*>(FindChild(boxes[i]));
    mArrowUp = FindChild("PREV");
    mArrowDown = FindChild("NEXT");
}

// The row is not checked here, so callers keep it below kRows. Null when the box, the child or the
// text class is missing.
KQTextComponent* VokSaveList::BoxText(std::uint32_t row, const char* name) const {
    return mBoxes[row] ? dynamic_cast<KQTextComponent*>(mBoxes[row]->FindChild(name)) : nullptr;
}

bool VokSaveList::SetEntries(const KQArray<KQString>& entries, const KQArray<KQUnicodeString>& names,
                             const KQArray<KQUnicodeString>& locations, const KQArray<std::uint32_t>& extras) {
    const std::uint32_t n = entries.Size();
    // The four arrays are parallel, so one index has to mean the same save in each. With 5
    // entries, 5 names and 5 locations, 0 or 5 extras pass and 4 are refused before any member is
    // touched.
    if (names.Size() != n || locations.Size() != n || (extras.Size() != 0 && extras.Size() != n)) {
        KQChannelLine(0, "VokSaveList::SetEntries - ", n, " entries with ", names.Size(), " names, ", locations.Size(),
                      " locations and ", extras.Size(), " extras; refused");
        return false;
    }
    mEntries = entries;
    mNames = names;
    mLocations = locations;
    mExtras = extras;
    Refresh();
    RefreshArrows();
    return true;
}

void VokSaveList::Refresh() {
    const bool focused = HasFocus(0);
    const std::uint32_t n = mEntries.Size();
    // The clamps run in this order because each uses the one before. With 5 entries, selected 7
    // and cursor 2 become selected 4 and cursor 2, so the boxes show entries 2, 3 and 4. An empty
    // list ends with both at 0.
    if (mSelected >= n) mSelected = n > 0 ? n - 1 : 0;
    const std::uint32_t visible = n < kRows ? n : kRows;
    if (mCursor >= visible) mCursor = visible > 0 ? visible - 1 : 0;
    // A cursor beyond the selection would put the window's start before entry 0.
    if (mCursor > mSelected) mCursor = mSelected;
    const std::uint32_t first = GetFirst();
    const KQStrMgr* strings = KQStrMgr::Instance();
    for (std::uint32_t i = 0; i < kRows; ++i) {
        KQTextComponent* name = BoxText(i, "NAME_TEXT");
        KQTextComponent* location = BoxText(i, "LOC_TEXT");
        // Rows below the count, and rows past the names an owner left short, are empty.
        const bool filled = i < visible && first + i < mNames.Size();
        if (name) {
            name->SetText(filled ? mNames[first + i] : (strings ? strings->GetString(kEmptyRowString) : KQUnicodeString()));
            name->SetAlignment(filled ? 1 : 3, true);
        }
        if (location) location->SetText(filled && first + i < mLocations.Size() ? mLocations[first + i] : KQUnicodeString());
        // Every box gets the frame colour first; the cursor's box is recoloured after the loop, so
        // no earlier cursor row stays lit.
        if (mBoxes[i]) mBoxes[i]->SetIndexedValue(0, kFrameColor);
    }
    // With no entries visible is 0, so the cursor at 0 fails the test and no box is lit.
    if (mCursor < visible && focused && mBoxes[mCursor]) mBoxes[mCursor]->SetIndexedValue(0, kCursorColor);
}

void VokSaveList::RefreshArrows() {
    const bool focused = HasFocus(0);
    const std::uint32_t n = mEntries.Size();
    const std::uint32_t first = GetFirst();
    bool played = false;
    // Both arrows ask for the sound, and the flag limits it to one per call; an unfocused list
    // stays silent.
    const auto sound = [&] {
        if (!focused || played) return;
        played = true;
        if (IKQUISounds* sounds = IKQUISounds::Get()) sounds->PlayUISound(IKQUISounds::kSound_PassCode);
    };
    if (mArrowDown) {
        sound();
        // With 5 entries the arrow is enabled at first 1 (1 + 3 < 5) and disabled at first 2,
        // where the last entry is in box 2.
        mArrowDown->SetStateBits(kState_Enabled, focused && first + kRows < n);
    }
    if (mArrowUp) {
        sound();
        mArrowUp->SetStateBits(kState_Enabled, focused && first > 0);
    }
}

void VokSaveList::RemoveEntry(std::uint32_t index) {
    const std::uint32_t before = mEntries.Size();
    if (index >= before) return;
    mEntries.RemoveAt(index);
    if (index < mNames.Size()) mNames.RemoveAt(index);
    if (index < mLocations.Size()) mLocations.RemoveAt(index);
    const std::uint32_t n = mEntries.Size();
    if (n == 0) {
        mSelected = mCursor = 0;
        // Nothing is left to select, so the focus moves up as if the user had left the list.
        LeaveUp();
        return;
    }
    // The selection keeps its save; removing the selected save selects the one after it
    // (the last when it was the last).
    if (index < mSelected) --mSelected;
    if (mSelected >= n) mSelected = n - 1;
    // The window keeps the cursor row when it can, never starts before the list and shows
    // no empty row while the list fills it.
    if (mCursor > mSelected) mCursor = mSelected;
    // The cursor was limited to the selection just above, so this unsigned subtraction cannot
    // wrap.
    std::uint32_t first = mSelected - mCursor;
    // Testing n against kRows first also keeps n - kRows from wrapping. Example: 5 entries,
    // selected 2, cursor 0, entry 4 removed: first is 2, 2 + 3 exceeds 4, so first becomes 1 and
    // the cursor 1, still on the same save.
    if (n < kRows) first = 0;
    else if (first + kRows > n) first = n - kRows;
    mCursor = mSelected - first;
    Refresh();
    RefreshArrows();
}

void VokSaveList::LeaveUp(std::uint8_t controller) {
    // A negative link means there is no neighbour above; the list then keeps the focus and sends
    // nothing.
    const std::int32_t link = GetNavLink(2);
    if (link < 0 || !mParent) return;
    auto* parent = dynamic_cast<KQContainer*>(mParent);
    KQComponent* target = parent ? parent->GetChild(static_cast<std::uint32_t>(link)) : nullptr;
    if (!target || target == this) return;
    // The focus moves before the redraw, because Refresh and RefreshArrows ask HasFocus(0) for the
    // cursor colour and the arrows.
    parent->SetCurrentComponentAll(target);
    Refresh();
    RefreshArrows();
    // Sent to the container's handler directly: this class's ProcessMessage would see an upward
    // move at selection 0 and call LeaveUp again.
    SendUIMessage(this, controller, kUIMessage_Navigate, 2, true);
    const KQRootContainer* root = KQRootContainer::Get();
    KQComponent* top = root ? root->GetTopInputScreen() : nullptr;
    // The top input screen is told separately, unless it is itself the component that got the
    // focus.
    if (top && top != target) SendUIMessage(top, controller, kUIMessage_LeftList, 0, false);
}

void VokSaveList::OnFocusChanged(bool focused, std::uint32_t controller) {
    // Controller numbers from 4 up are reported as 0. The focus is handed on before the redraw
    // below, which then draws the state that results.
    if (focused && mEntries.Size() == 0) LeaveUp(static_cast<std::uint8_t>(controller < 4 ? controller : 0));
    Refresh();
    RefreshArrows();
}

void VokSaveList::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() == kMsgID_ComponentPressed) {
        const bool doubleClick = msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1);
        // Tested before the message is created, so an early return leaves nothing to release.
        if (!mParent) return;
        KQGameMessage* selected = KQGameMessage::Create(kMsgID_ComponentSelected);
        selected->SetSenderPlayerNdx(msg->GetSenderPlayerNdx());
        selected->AddPayload(static_cast<KQObject*>(this));
        selected->AddPayload(doubleClick);
        mParent->ProcessMessage(selected);
        selected->Release();
        return;
    }
    if (msg->GetMessageID() == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt) &&
        msg->GetPayloadInt(0) == kUIMessage_Navigate && msg->GetPayloadChecked(1, kClassID_KQInt)) {
        const std::int32_t direction = msg->GetPayloadInt(1);
        const std::uint32_t old = mSelected;
        const std::uint32_t n = mEntries.Size();
        if (direction == 2) {
            // At the first entry an upward move leaves the list rather than wrapping; the sender
            // goes along so that the receivers know which controller moved.
            if (mSelected == 0) {
                LeaveUp(msg->GetSenderPlayerNdx());
                return;
            }
            --mSelected;
            // The cursor climbs to box 0 first; after that the selection alone moves, which
            // scrolls the window.
            if (mCursor != 0) --mCursor;
        } else if (direction == 3 && mSelected + 1 < n) {
            // With 5 entries, from selected 0 and cursor 0, two moves down give 2 and 2; the third
            // gives 3 and 2, so the window now starts at entry 1. At the last entry the condition
            // fails and nothing changes.
            ++mSelected;
            if (mCursor < kRows - 1) ++mCursor;
        }
        if (mSelected != old) {
            Refresh();
            RefreshArrows();
        }
        // Navigation ends here in other directions too, so the container does not act on it a
        // second time.
        return;
    }
    KQContainer::ProcessMessage(msg);
}
