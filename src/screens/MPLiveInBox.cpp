/*
 * Shows a player's Live mailbox as a window of four rows over a longer list and lets messages be
 * opened, declined, deleted or reported. Entering from the features menu starts the mailbox and
 * waits behind a search box until it is ready and a minimum time has passed; Update then loads the
 * summaries. Three layers hold the list: the summaries, an order of indices into them, and the
 * indices the rows show. Moves and removals change the lower two layers and Refresh paints them,
 * while a reload replaces all three. A chosen message travels to the next screen as its id, sent
 * before that screen opens.
 */
#include "screens/MPLiveInBox.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxMessageMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/LiveMessageText.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/component/KQContainer.h"

namespace {

// The directions MoveSelection accepts, taken from payload 1 of a navigation request. It returns
// false for other values, and ProcessMessage then passes the request on to the base class.
constexpr std::int32_t kUp = 2;
constexpr std::int32_t kDown = 3;

// The shell runs with the game clock paused: its waits count real time then.
std::uint32_t Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    if (!clock) return 0;
    return clock->IsClockPaused() ? clock->GetRealTicks() : clock->GetCurrentTicks();
}

// Null while there is no online manager, so the callers test the result before they use it.
IKQXboxMessageMgr* Messages() {
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    return online ? online->Messages() : nullptr;
}

// These kinds leave the list through an answer to the friend, invitation or team service; the
// others go through DeleteMessage. OnDelete picks its dialog by the same test.
bool MustBeAnswered(std::uint8_t kind) {
    return kind == KQXboxMessage::kFriendRequest || kind == KQXboxMessage::kGameInvite ||
           kind == KQXboxMessage::kTeamRecruit;
}

// Y takes a message off the list only where that can be done: declined when it must be
// answered, deleted when its kind may be (a Live message may be neither).
bool CanRemove(const KQXboxMessage& message) { return MustBeAnswered(message.GetType()) || message.IsDeletable(); }

void SetColour(KQComponent* component, std::int32_t colour) { screens::SetRowColor(component, colour); }

}  // namespace

// --- The rows

void MPLiveInBox::InboxRow::Clear() {
    // Dropping the highlight also gives the row box its own base colour back, so a cleared row
    // does not stay lit.
    SetHighlight(false);
    if (mUnreadIcon) mUnreadIcon->Show(false);
    mHeader.Clear();
    mFilled = false;
}

void MPLiveInBox::InboxRow::Set(const KQXboxMessage& message) {
    mHeader.SetReceived(message);
    if (mUnreadIcon) mUnreadIcon->Show(message.IsUnread());
    mFilled = true;
}

// Sets colours outright instead of toggling them, so repeated calls with the same value do no
// harm. Refresh relies on that: it clears the rows first and lights one at the end.
void MPLiveInBox::InboxRow::SetHighlight(bool on) {
    SetColour(mRowBox, on ? screens::kRowColorHighlight : mBaseColour);
    SetColour(mUnreadIcon, on ? kUnreadHighlightColor : kUnreadNormalColor);
    mHeader.SetHighlight(on);
}

// --- The screen

MPLiveInBox::~MPLiveInBox() {
    screens::UnregisterHandler(this, kMsgID_LiveMailboxReady);
    screens::UnregisterHandler(this, kMsgID_LiveMailboxUpdated);
}

// Finds the rows by position: if ROW0 is child 5 of MAIN_AREA, row 2 is child 7. The four row
// boxes must therefore be neighbours in the layout, in order, and so must the four MESSAGE boxes.
void MPLiveInBox::Finish() {
    VokSceneContainer::Finish();
    auto* area = dynamic_cast<KQContainer*>(FindChild("MAIN_AREA"));
    // Without the area the row pointers and arrows stay null; Clear, Set and Refresh test the icon
    // and arrow pointers before showing them.
    if (!area) return;
    const std::int32_t firstRow = area->FindChildIndex("ROW0");
    const std::int32_t firstMessage = area->FindChildIndex("MESSAGE0");
    for (std::int32_t n = 0; n < kRows; ++n) {
        InboxRow& row = mRows[n];
        row.mBaseColour = screens::RowBackground(static_cast<std::uint32_t>(n));
        row.mRowBox = firstRow >= 0 ? area->GetChild(static_cast<std::uint32_t>(firstRow + n)) : nullptr;
        KQComponent* message = firstMessage >= 0 ? area->GetChild(static_cast<std::uint32_t>(firstMessage + n)) : nullptr;
        auto* messageBox = dynamic_cast<KQContainer*>(message);
        row.mUnreadIcon = messageBox ? messageBox->FindChild("UNREAD_ICON") : nullptr;
        // Rows 1 and 3 are painted here. Rows 0 and 2 keep the layout's colour until SetHighlight
        // first paints them.
        if (n % 2) SetColour(row.mRowBox, row.mBaseColour);
        row.mHeader.Finish(message);
    }
    mPrevArrow = area->FindChild("PREV");
    mNextArrow = area->FindChild("NEXT");
}

// The pointer leads into mMessages and holds only until LoadMessages clears that array. The bounds
// test also turns the -1 of an empty selection into null.
const KQXboxMessage* MPLiveInBox::Selected() const {
    if (mSelectedMessage < 0 || static_cast<std::uint32_t>(mSelectedMessage) >= mMessages.Size()) return nullptr;
    return &mMessages[static_cast<std::uint32_t>(mSelectedMessage)];
}

// Resets the painted rows and the indices behind them together; with the indices left in place,
// the next Refresh would paint the old messages again.
void MPLiveInBox::ClearRows() {
    for (InboxRow& row : mRows) row.Clear();
    for (std::int32_t& message : mRowMessages) message = -1;
    mSelectedRow = mSelectedMessage = -1;
}

// The box's OK arrives in ProcessMessage under the name "OK" and runs OnBack, so an empty mailbox
// leads back to the features menu.
void MPLiveInBox::ShowEmptyBox() {
    if (VokDialog* box = screens::OpenDialog(*this, "DIALOG_INFO", kEmptyText, screens::DialogButton::Ok))
        box->SetBackToOwner(true);
}

// Fetches the summaries anew and starts the window at the top. Earlier indices mean nothing
// afterwards, so rows, order and selection are all reset before the fetch.
void MPLiveInBox::LoadMessages() {
    ClearRows();
    mOrder.RemoveAll();
    IKQXboxMessageMgr* messages = Messages();
    mMessages.Clear();
    // A missing manager, a failed fetch and an empty mailbox end alike: no messages are kept and
    // the empty box opens.
    if (!messages || !messages->GetMessageSummaries(mPort, mMessages) || mMessages.Size() == 0) {
        mMessages.Clear();
        ShowEmptyBox();
        return;
    }
    if (!mOrder.SetSize(mMessages.Size())) return;
    // The order starts as 0, 1, 2 and so on. A removal later takes an entry out of mOrder and
    // leaves mMessages alone, so the remaining indices stay valid.
    for (std::uint32_t i = 0; i < mMessages.Size(); ++i) mOrder[i] = static_cast<std::int32_t>(i);
    for (std::int32_t i = 0; i < kRows && static_cast<std::uint32_t>(i) < mOrder.Size(); ++i)
        mRowMessages[i] = mOrder[static_cast<std::uint32_t>(i)];
    if (mRowMessages[0] != -1) {
        mSelectedRow = 0;
        mSelectedMessage = mRowMessages[0];
        ScrollTo(mSelectedMessage);
    }
    UpdateLegend();
}

// Repaints the four rows from mRowMessages. A caller that needs fresh summaries sets mReload
// first; without it the stored ones are painted again, which is all a move or a removal needs.
void MPLiveInBox::Refresh() {
    for (InboxRow& row : mRows) row.Clear();
    if (mReload) {
        LoadMessages();
        mReload = false;
    }
    for (std::int32_t i = 0; i < kRows; ++i) {
        const std::int32_t message = mRowMessages[i];
        if (message >= 0 && static_cast<std::uint32_t>(message) < mMessages.Size())
            mRows[i].Set(mMessages[static_cast<std::uint32_t>(message)]);
    }
    // If a message is in the top row but nothing is selected, the top row becomes the selection,
    // so the buttons have something to act on.
    if (mSelectedRow == -1 && mRowMessages[0] != -1) {
        mSelectedRow = 0;
        mSelectedMessage = mRowMessages[0];
    }
    if (mSelectedRow != -1) mRows[mSelectedRow].SetHighlight(true);
    if (mPrevArrow) mPrevArrow->Show(HasPrevious());
    if (mNextArrow) mNextArrow->Show(HasNext());
    // Y follows the selected message's kind.
    UpdateLegend();
}

// There is more above when the top row does not show the first entry of the order.
bool MPLiveInBox::HasPrevious() const { return mOrder.Size() > 0 && mRowMessages[0] != mOrder[0]; }

// Looks for the lowest filled row, since a short list leaves rows empty. With six messages and
// rows showing 2, 3, 4 and 5, that row holds the order's last entry and the result is false.
bool MPLiveInBox::HasNext() const {
    if (mOrder.Size() == 0) return false;
    for (std::int32_t i = kRows - 1; i >= 0; --i)
        if (mRowMessages[i] != -1) return mRowMessages[i] != mOrder[mOrder.Size() - 1];
    return false;
}

// Gives the position of a message index in mOrder, or -1. The entries are distinct, numbered by
// LoadMessages and only ever removed, so a search for the first and one for the last find the same
// place.
std::int32_t MPLiveInBox::FindInOrder(std::int32_t message, bool last) const {
    std::int32_t found = -1;
    for (std::uint32_t i = 0; i < mOrder.Size(); ++i) {
        if (mOrder[i] != message) continue;
        found = static_cast<std::int32_t>(i);
        if (!last) break;
    }
    return found;
}

// Picks the next message but leaves the window where it is; ProcessMessage then calls ScrollTo.
// With rows 0, 1, 2, 3 of six messages and row 3 selected, Down keeps row 3 and selects message 4,
// and ScrollTo turns the rows into 1, 2, 3, 4. A move at either end still returns true, so the
// press is consumed.
bool MPLiveInBox::MoveSelection(std::int32_t direction) {
    if (mSelectedRow == -1 || (direction != kUp && direction != kDown)) return false;
    const std::int32_t oldRow = mSelectedRow;
    mSelectedMessage = -1;
    if (direction == kUp) {
        if (--mSelectedRow < 0) {
            mSelectedRow = 0;
            const std::int32_t at = FindInOrder(mRowMessages[0], false);
            if (at > 0) mSelectedMessage = mOrder[static_cast<std::uint32_t>(at - 1)];
        } else {
            mSelectedMessage = mRowMessages[mSelectedRow];
        }
    } else {
        if (++mSelectedRow >= kRows) {
            mSelectedRow = kRows - 1;
            const std::int32_t at = FindInOrder(mRowMessages[kRows - 1], true);
            if (at >= 0 && static_cast<std::uint32_t>(at + 1) < mOrder.Size())
                mSelectedMessage = mOrder[static_cast<std::uint32_t>(at + 1)];
        } else {
            mSelectedMessage = mRowMessages[mSelectedRow];
        }
    }
    // A short list has empty rows below it. With two messages, Down from row 1 reaches the empty
    // row 2, goes back to row 1, and the next statement selects message 1 again.
    if (mRowMessages[mSelectedRow] == -1) mSelectedRow = oldRow;
    if (mSelectedMessage == -1) mSelectedMessage = mRowMessages[mSelectedRow];
    return true;
}

// Moves the window by a single entry, so the message must be in it already or be the direct
// neighbour of its top or bottom row. A larger jump runs into the assertion and leaves the rows as
// they are.
void MPLiveInBox::ScrollTo(std::int32_t message) {
    for (std::int32_t shown : mRowMessages)
        if (shown == message) return;
    const std::int32_t at = FindInOrder(message, false);
    const bool aboveWindow = at >= 0 && static_cast<std::uint32_t>(at + 1) < mOrder.Size() &&
                             mOrder[static_cast<std::uint32_t>(at + 1)] == mRowMessages[0];
    const bool belowWindow = at > 0 && mOrder[static_cast<std::uint32_t>(at - 1)] == mRowMessages[kRows - 1];
    if (aboveWindow) {
        // Copies from the bottom up, so that a row is read before it is overwritten. The branch
        // for the other direction copies from the top down for the same reason.
        for (std::int32_t i = kRows - 1; i > 0; --i) mRowMessages[i] = mRowMessages[i - 1];
        mRowMessages[0] = message;
    } else if (belowWindow) {
        for (std::int32_t i = 0; i < kRows - 1; ++i) mRowMessages[i] = mRowMessages[i + 1];
        mRowMessages[kRows - 1] = message;
    } else {
        KQASSERT_TEXT(false, "false");
    }
}

// Takes the selected entry out of the order and refills the rows from there down. With rows 1, 2,
// 3, 4 of six messages and message 2 selected, position 2 goes, the order becomes 0, 1, 3, 4, 5
// and the rows 1, 3, 4, 5. The selection stays on its row, which now shows message 3.
void MPLiveInBox::RemoveSelectedMessage() {
    if (mSelectedRow < 0) return;
    const std::int32_t at = FindInOrder(mRowMessages[mSelectedRow], true);
    if (at >= 0) mOrder.RemoveAt(static_cast<std::uint32_t>(at));
    for (std::int32_t k = 0; mSelectedRow + k < kRows; ++k) {
        const std::int64_t entry = static_cast<std::int64_t>(at) + k;
        mRowMessages[mSelectedRow + k] =
            at >= 0 && entry < static_cast<std::int64_t>(mOrder.Size()) ? mOrder[static_cast<std::uint32_t>(entry)] : -1;
    }
    // The removed entry was the last of the list, so the row above takes the selection. From row 0
    // this gives -1, which the next step handles.
    if (mRowMessages[mSelectedRow] == -1) --mSelectedRow;
    // The last entry of the window went while earlier ones lie above it: the window moves up
    // to the last four, so none is left out of reach.
    if (mSelectedRow == -1 && mOrder.Size() > 0) {
        // Take five messages with rows 1 to 4 showing, removed from the bottom up. After message 1
        // goes the rows are empty while message 0 remains; shown is 1, row 0 gets message 0 and is
        // selected.
        const std::uint32_t shown = mOrder.Size() < kRows ? mOrder.Size() : kRows;
        for (std::int32_t i = 0; i < kRows; ++i)
            mRowMessages[i] = static_cast<std::uint32_t>(i) < shown ? mOrder[mOrder.Size() - shown + static_cast<std::uint32_t>(i)] : -1;
        mSelectedRow = static_cast<std::int32_t>(shown) - 1;
    }
    mSelectedMessage = mSelectedRow >= 0 ? mRowMessages[mSelectedRow] : -1;
    // Refresh runs without mReload here, so the list is not fetched again, and mOrder is what
    // leaves the removed message out.
    if (mOrder.Size() > 0) {
        Refresh();
    } else {
        ClearRows();
        ShowEmptyBox();
    }
    UpdateLegend();
}

void MPLiveInBox::UpdateLegend() {
    VokRootContainer* root = VokRootContainer::Get();
    if (root) {
        root->SetLegendTextID(VokRootContainer::kLegendA, kOpenLabel);
        root->SetLegendTextID(VokRootContainer::kLegendX, kFeedbackLabel);
    }
    // Without a selection only B keeps its use. Y also depends on the kind of the selected
    // message, so this must run after each change of selection.
    const bool selected = mSelectedRow != -1;
    const KQXboxMessage* message = Selected();
    screens::ShowLegend(selected, true, selected && message && CanRemove(*message), selected, true);
}

// Clearing the flag makes HandleMailboxUpdated ignore later notices and lets the next ready notice
// pass its assertion.
void MPLiveInBox::CloseMailbox() {
    if (IKQXboxMessageMgr* messages = Messages()) messages->ShutdownMailbox();
    mMailboxIsReady = false;
}

// The mailbox handlers are registered only while the screen shows. Hiding leaves the mailbox
// itself open, so a return from the message or feedback screen can read it again.
void MPLiveInBox::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        VokSceneContainer::Show(false);
        screens::UnregisterHandler(this, kMsgID_LiveMailboxReady);
        screens::UnregisterHandler(this, kMsgID_LiveMailboxUpdated);
        screens::HideLegend();
        if (root) {
            root->ResetLegendTexts();
            root->SetMessageBoxesEnabled(false);
        }
        return;
    }
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    if (online && online->IsAutoJoinGame()) {
        // An accepted invitation waits to be joined: the main menu joins it.
        KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::SendLocal());
        CloseMailbox();
        OpenScreen("MAIN", true);
        return;
    }
    VokSceneContainer::Show(true);
    screens::RegisterHandler(this, kMsgID_LiveMailboxReady, &MPLiveInBox::HandleMailboxReady, screens::kHandlersWhileShown);
    screens::RegisterHandler(this, kMsgID_LiveMailboxUpdated, &MPLiveInBox::HandleMailboxUpdated,
                             screens::kHandlersWhileShown);
    ShowLiveIcon(true);
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    if (const IVokStateMgr* state = IVokStateMgr::Get())
        mPort = static_cast<std::uint8_t>(state->GetFirstActivePlayerNdx());
    const KQComponent* owner = GetOwner();
    // Coming from the features menu starts a new mailbox and a wait. Any other owner means the
    // mailbox is already open, so a reload is enough.
    if (owner && owner->GetName() == "LIVE_FEATURES") {
        mSelectedRow = mSelectedMessage = -1;
        // A mailbox that is ready at once reports so from inside the opening call.
        mMailboxIsReady = false;
        if (IKQXboxMessageMgr* messages = Messages()) messages->InitMailbox(mPort);
        if (VokDialog* box = screens::OpenDialog(*this, "DIALOG_SEARCH", kSearchingText, screens::DialogButton::None))
            box->SetBackToOwner(true);
        mWaiting = true;
        // Keeps the search box up for a minimum time, even when the mailbox is ready at once.
        mWaitUntil = Now() + screens::kSearchDialogMinMs;
        ClearRows();
    } else {
        mReload = true;
        Refresh();
    }
    UpdateLegend();
    if (root) root->SetMessageBoxesEnabled(true);
}

void MPLiveInBox::Update() {
    VokSceneContainer::Update();
    // The wait ends when the mailbox is ready and the time is up, in whichever order they come.
    // The signed difference survives a wrap of the tick counter: with an end of 0xFFFFFFF0 and a
    // time of 5 it is 21, so the time counts as reached.
    if (!mWaiting || !mMailboxIsReady || static_cast<std::int32_t>(Now() - mWaitUntil) < 0) return;
    CloseScreen("DIALOG_SEARCH");
    mReload = true;
    mWaiting = false;
    Refresh();
}

void MPLiveInBox::HandleMailboxReady(KQGameMessage*) {
    KQASSERT_TEXT(!mMailboxIsReady, "! mMailboxIsReady");
    mMailboxIsReady = true;
}

void MPLiveInBox::HandleMailboxUpdated(KQGameMessage*) {
    // During the wait a change notice can be dropped, because the load at its end fetches the list
    // anyway.
    if (!mMailboxIsReady || mWaiting) return;
    mReload = true;
    Refresh();
}

void MPLiveInBox::OnAccept() {
    const KQXboxMessage* message = Selected();
    if (!message || mWaiting) return;
    const std::uint32_t id = message->GetID();
    const std::uint8_t port = mPort;
    // The context has to go out before the screen opens: MPLiveMessageDisplay loads the summary
    // from this port and id in its handler, and its Show turns back when it has none.
    KQSendMessage(kMsgID_SetLiveMessageContext, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(port);
        out->AddPayload(id);
    });
    CloseSelf();
    OpenScreen("LIVE_MESSAGE", true);
}

// Reports the sender through the feedback screen; the chosen message is named by port and id, just
// as in OnAccept.
void MPLiveInBox::OnXButton() {
    const KQXboxMessage* message = Selected();
    if (!message || mWaiting) return;
    const std::uint32_t id = message->GetID();
    const std::uint8_t port = mPort;
    KQSendMessage(kMsgID_SetLiveMessageContext, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(port);
        out->AddPayload(id);
    });
    CloseSelf();
    OpenScreen("LIVE_FEEDBACK", true);
}

void MPLiveInBox::OnBack() {
    // Ends a running wait, so that Update does not later close the search box and load from a
    // mailbox that has been shut down.
    mWaiting = false;
    KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::SendLocal());
    CloseMailbox();
    OpenScreen("LIVE_FEATURES", true);
}

void MPLiveInBox::OnDelete() {
    const KQXboxMessage* message = Selected();
    if (!message || mWaiting || !CanRemove(*message)) return;
    // Declining asks through the two-button box, whose consent comes back as "DLG_BTN_RIGHT"; a
    // plain deletion comes back as "YES". ProcessMessage does the work in both cases, so nothing
    // has been removed yet when this returns.
    if (MustBeAnswered(message->GetType())) {
        const KQUnicodeString sender = LiveMessageText::Printable(message->GetSenderName(), LiveMessageText::kMaxNameLength);
        VokDialog* box = screens::FindDialog(*this, "DIALOG_1_2_2TEXT");
        if (!box) return;
        box->SetText4(screens::Text(kDeclineText, sender.CStr()), screens::Text(kDeleteText), KQUnicodeString(),
                      KQUnicodeString());
        box->SetButtonLabels(kLeftButtonLabel, kRightButtonLabel);
        box->SetBackToOwner(false);
        OpenScreen("DIALOG_1_2_2TEXT", true);
        return;
    }
    if (VokDialog* box = screens::OpenDialog(*this, "DIALOG_YESNO", kDeleteText, screens::DialogButton::No))
        box->SetBackToOwner(true);
}

// On failure the message stays in the list and stays selected, so the player can try again.
void MPLiveInBox::Answered(bool success) {
    if (success) RemoveSelectedMessage();
}

void MPLiveInBox::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() == kMsgID_UIMessage && IsNavigationRequest(msg) && msg->GetPayloadChecked(1, kClassID_KQInt)) {
        if (MoveSelection(msg->GetPayloadInt(1))) {
            ScrollTo(mSelectedMessage);
            Refresh();
            return;
        }
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (name == "OK") {
        OnBack();
        return;
    }
    // The selected message is looked up again when the dialog answers, since the list may have
    // been reloaded while the box was open.
    const KQXboxMessage* message = Selected();
    IKQXboxMessageMgr* messages = Messages();
    if (name == "YES") {
        if (message && messages) Answered(messages->DeleteMessage(mPort, message->GetID(), 0));
        return;
    }
    if (name == "DLG_BTN_RIGHT") {
        if (!message) return;
        IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
        switch (message->GetType()) {
            case KQXboxMessage::kFriendRequest:
                // The answer 0 declines, the same value MPLiveMessageDisplay passes for its
                // decline operations.
                Answered(online && online->AnswerFriendRequest(mPort, message->GetSenderXUID(), 0));
                return;
            case KQXboxMessage::kGameInvite:
                // The invitation leaves the list whatever the answer's result.
                if (messages) messages->AnswerGameInvite(mPort, message->GetID(), 0);
                Answered(true);
                return;
            case KQXboxMessage::kTeamRecruit: {
                IKQXboxOnlineTeams* teams = online ? online->Teams() : nullptr;
                Answered(teams && message->HasTeamXUID() && teams->AnswerRecruit(mPort, message->GetTeamXUID(), 0));
                return;
            }
            default: return;
        }
    }
    // The player refused: the name is consumed here and the list stays as it is.
    if (name == "NO" || name == "DLG_BTN_LEFT") return;
    VokSceneContainer::ProcessMessage(msg);
}
