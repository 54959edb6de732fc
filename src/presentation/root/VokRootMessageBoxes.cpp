// The root container's transient boxes: the timed message boxes (the action box and the
// training box), the cable-loss dialog and the dialogs of a removed game pad.
#include <cstdio>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "main/IVokGameMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokActionBox.h"
#include "presentation/shell/VokDialog.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

// A word's position here is also its offset into the string ids of the button texts, so the order
// has to match the string table: RELOAD, at index 1, gives 0xE00322 + 1 = 0xE00323 in
// configuration 0.
constexpr const char* kTokens[] = {"FIRE",         "RELOAD",    "ROF_CHANGE", "ACTION",     "MOVE_F_B",    "SIDESTRAFE",
                                   "TURN",         "LOOK_U_D",  "NIGHT_VISION", "PEEK_LEFT", "PEEK_RIGHT", "STANCE_UP",
                                   "STANCE_DOWN",  "ZOOM",      "SWITCH_ITEM", "COMMAND"};
// SplitTrainingText steps from one configuration's ids to the next by a literal 16, so a change to
// the token list touches this count, that step and the string ids together.
constexpr std::int32_t kTokenCount = 16;

// Callers use the result without a null test, so the state manager has to exist before the
// handlers below run.
IVokStateMgr* State() { return IVokStateMgr::Get(); }
float GameNow() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTime() : 0.0f; }

// Having no network manager counts as offline.
bool IsOffline() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    return !network || network->IsGameLocal();
}
// Decides whether a removed pad may hold the whole game. It must give the same answer when the
// dialog opens and when it ends, or the pause and the resume no longer pair up.
bool PausesGame() { return State()->InSinglePlayerMode() || IsOffline(); }

KQUnicodeString StringOf(std::uint32_t id) {
    const KQStrMgr* strings = KQStrMgr::Instance();
    return strings ? strings->GetString(id) : KQUnicodeString();
}

KQUnicodeString Widen(const char* text) {
    KQUnicodeString wide;
    // The step through unsigned char keeps bytes above 127 positive: where char is signed, 0xE9
    // would otherwise widen to 0xFFE9 instead of 0x00E9. Each byte becomes one character; no
    // multi-byte encoding is decoded.
    for (const char* c = text; *c; ++c) wide += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return wide;
}

// The token's index when the word is one, else -1.
std::int32_t TokenOf(const KQUnicodeString& word) {
    // The comparison is exact, so "FIRE," with its comma attached is not a token and stays in the
    // text as an ordinary word.
    for (std::int32_t i = 0; i < kTokenCount; ++i)
        if (word == Widen(kTokens[i])) return i;
    return -1;
}

KQUnicodeString CutTo(const KQUnicodeString& text, std::uint32_t room) {
    return text.Length() <= room ? text : text.Left(room);
}

// The dialog's texts: the pad's line (string 0xE0031D and the controller's digit) and two
// empty lines.
void SetPadText(VokDialog* dialog, std::uint32_t controller) {
    KQUnicodeString text = StringOf(VokRootContainer::kPadTextID);
    // Controllers count from 0 but the player reads them from 1: controller 2 appends '3'.
    text += static_cast<char16_t>(u'1' + controller);
    dialog->SetText(text, KQUnicodeString(), KQUnicodeString());
}

void SingleAccept(std::uint32_t controller) {
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetAcceptOnlyControls(static_cast<std::uint8_t>(controller));
}

}  // namespace

void VokRootContainer::SplitTrainingText(const KQUnicodeString& text, std::int32_t configuration,
                                         KQUnicodeString lines[4]) {
    for (std::int32_t i = 0; i < 4; ++i) lines[i] = KQUnicodeString();
    std::int32_t line = -1;
    std::uint32_t start = 0;
    const std::uint32_t length = text.Length();
    // The bound includes length so that an empty text, or the empty word after a trailing space,
    // still makes one pass and leaves through the break below.
    while (start <= length) {
        std::uint32_t end = start;
        while (end < length && text[end] != u' ') ++end;
        KQUnicodeString word = text.Mid(start, end - start);
        const bool last = end >= length;
        // The last word is copied as it stands, without a token lookup; a token is replaced only
        // when a space follows it.
        if (!last) {
            const std::int32_t token = TokenOf(word);
            if (token >= 0) {
                // A token past the fourth stays on the last line.
                if (line < 3) ++line;
                else KQASSERT_TEXT(false, "lineNdx < 4");
                // Each configuration owns a block of 16 ids. Configuration 2 with MOVE_F_B, index
                // 4, gives 0xE00322 + 32 + 4 = 0xE00346. Outside 0 to 3 the token's own word stays
                // in the line.
                if (configuration >= 0 && configuration <= 3)
                    word = StringOf(kTrainingTokenTextID + 16 * static_cast<std::uint32_t>(configuration) +
                                    static_cast<std::uint32_t>(token));
                else KQASSERT_TEXT(false, "0");
            }
        }
        // A text that does not begin with a token starts on the first line.
        if (line < 0) line = 0;
        lines[line] += word;
        if (last) break;
        lines[line] += u' ';
        start = end + 1;
    }
}

void VokRootContainer::ShowMessageBoxLine(const char* verb, const KQUnicodeString& text) const {
    KQString narrow;
    // The channel line takes 8-bit text, so every character from 128 up is written as '?'.
    for (std::uint32_t i = 0; i < text.Length(); ++i) narrow += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    KQChannelLine(0, "VokRootContainer::HandleDisplayMessageBox() ", verb, narrow.CStr(), " ", GameNow());
}

// Payload 0 is a string id, or kNoStringID to use the text in payload 1; payload 2 is the time in
// seconds. A time above zero opens the box or refreshes the one already showing, while zero or
// less closes it.
void VokRootContainer::HandleDisplayMessageBox(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokRootContainer::HandleDisplayMessageBox";
    // From any console: the count and the classes first. The id is any integer class, the
    // text 8-bit or wide, the time a float.
    std::int64_t id = 0;
    const bool textNarrow = msg->GetPayloadChecked(1, kClassID_KQStr) != nullptr;
    const bool textWide = msg->GetPayloadChecked(1, kClassID_KQUIStr) != nullptr;
    // The id is read as 64 bits and checked against the 32-bit range before the cast below, so a
    // negative or oversized value is rejected and cannot wrap round to some other valid string id.
    if (!VokRulesMgr::PayloadInteger(msg, 0, id) || msg->GetPayloadCount() < 3 || (!textNarrow && !textWide) ||
        !msg->GetPayloadChecked(2, kClassID_KQFloat) || id < 0 || id > 0xFFFFFFFFll) {
        KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQStr, kClassID_KQFloat}, kWho);
        return;
    }
    const std::uint32_t stringID = static_cast<std::uint32_t>(id);
    KQUnicodeString text;
    if (stringID != kNoStringID) text = StringOf(stringID);
    else if (textNarrow) text = Widen(msg->GetPayloadString(1));
    else if (const char16_t* wide = msg->GetPayloadUIStr(1)) text = KQUnicodeString(wide);
    // Cut after the lookup, so the limit holds for string table texts as well as for texts carried
    // by the message.
    text = CutTo(text, kMaxBoxText);
    const float time = msg->GetPayloadFloat(2);

    // Only texts from the string table go to the training box; a literal text uses the action box
    // even in training mode.
    if (stringID != kNoStringID && State()->IsTrainingMode()) {
        auto* box = dynamic_cast<VokDialog*>(FindChild("ACTION_TRAINING"));
        if (!box) return;
        KQUnicodeString lines[4];
        SplitTrainingText(text, State()->GetControlLayout(State()->GetFirstActivePlayerNdx()), lines);
        // The dialog counts in milliseconds: 2.5 seconds becomes 2500, and a negative time becomes
        // 0 before the cast to unsigned.
        box->SetAutoClose(static_cast<std::uint32_t>(time > 0.0f ? time * 1000.0f : 0.0f));
        if (time > 0.0f) {
            box->SetText4(lines[0], lines[1], lines[2], lines[3]);
            const IVokDisplayMgr* display = IVokDisplayMgr::Find();
            const std::int32_t width = display ? display->GetScreenWidth() : 640;
            // Centres the box horizontally and keeps its height on the screen: a box 400 wide on a
            // 640 screen goes to x = 120.
            box->SetRelativePosition(static_cast<std::int16_t>((width - box->GetWidth()) / 2), box->GetY());
            box->UpdatePosition();
            // A box already showing has taken its new text and time above, so it is not opened a
            // second time.
            if (!box->IsVisible()) {
                OpenScreen("ACTION_TRAINING", false);
                ShowMessageBoxLine("Open: ", text);
            }
        } else if (box->IsVisible()) {
            box->CloseSelf();
            ShowMessageBoxLine("Close: ", text);
        }
        return;
    }
    auto* box = dynamic_cast<VokActionBox*>(FindChild("ACTION_INFO"));
    if (!box) return;
    box->SetDisplayTime(time);
    if (time > 0.0f) {
        box->SetText(text);
        if (!box->IsVisible()) {
            const KQComponent* menu = FindChild("ACTION_MENU");
            // In multiplayer an open action menu is closed along with the other open screens
            // before the box appears.
            if (State()->InMultiplayerMode() && menu && menu->IsVisible()) CloseAllOpenScreens();
            OpenScreen("ACTION_INFO", false);
            ShowMessageBoxLine("Open: ", text);
        } else {
            box->UpdateGeometry();
        }
    } else if (box->IsVisible()) {
        box->CloseSelf();
        ShowMessageBoxLine("Close: ", text);
    }
}

// --- The cable

void VokRootContainer::HandleXboxConnectionStatus(KQGameMessage* msg) {
    if (!msg->HasPayloads({kClassID_KQBool, kClassID_KQBool})) {
        KQHasPayloads(msg, {kClassID_KQBool, kClassID_KQBool}, "VokRootContainer::HandleXboxConnectionStatus");
        return;
    }
    auto* dialog = dynamic_cast<VokDialog*>(FindChild("DIALOG_INFO_NO_OK"));
    if (!dialog) {
        KQChannelLine(0, "VokRootContainer::HandleXboxConnectionStatus - No dialog available");
        return;
    }
    const bool up = msg->GetPayloadBool(0);
    const bool wasUp = msg->GetPayloadBool(1);
    // This branch leaves the pending loss set. CheckConnectionLoss asks for the link's state
    // itself when the time is up, so a cable that is back by then does not end the session.
    if (up && dialog->IsVisible()) {
        // Down after down matches no branch, so repeated reports neither reopen the dialog nor
        // restart the countdown.
        CloseScreen("DIALOG_INFO_NO_OK");
    } else if (!up && wasUp) {
        dialog->SetText(StringOf(kCableTextID), KQUnicodeString(), KQUnicodeString());
        dialog->SetAutoClose(kCableDialogMs);
        OpenScreen("DIALOG_INFO_NO_OK", false);
        mConnectionLossPending = true;
        mConnectionLossTime = KQClockMgr::Get() ? KQClockMgr::Get()->GetRealTime() : 0.0f;
    } else if (up) {
        mConnectionLossPending = false;
        mConnectionLossTime = 0.0f;
    }
}

void VokRootContainer::CheckConnectionLoss() {
    if (!mConnectionLossPending) return;
    const float now = KQClockMgr::Get() ? KQClockMgr::Get()->GetRealTime() : 0.0f;
    // Exactly four seconds still waits: a loss at 10.0 is acted on only once the clock has passed
    // 14.0.
    if (now - mConnectionLossTime <= kConnectionLossSeconds) return;
    // Cleared before the checks below, so each loss is judged once, whatever they decide.
    mConnectionLossPending = false;
    mConnectionLossTime = 0.0f;
    IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network || network->IsEthernetLinkActive() || !State()->InMultiplayerMode()) return;
    // The main screen's notice is its own class's, which the layout's plain screen lacks.
    KQChannelLine(0, "VokRootContainer: the network cable stayed out; leaving the game");
    network->EndSession();
}

// --- Game pads

void VokRootContainer::OnGamePadRemoved(KQGameMessage* msg) {
    std::int64_t which = 0;
    if (!VokRulesMgr::PayloadInteger(msg, 0, which)) {
        KQHasPayloads(msg, {kClassID_KQUChar}, "VokRootContainer::OnGamePadRemoved");
        return;
    }
    const KQComponent* main = FindChild("MAIN");
    // While the main screen is up a removal is dropped, not remembered: no pending flag is set.
    if (main && main->IsVisible()) return;
    if (which < 0 || which >= static_cast<std::int64_t>(kMaxControllers)) {
        KQASSERT_TEXT(false, "which >= 0 && which < kMaxSplitScreenViews");
        return;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(which);
    if (!State()->IsPlayerActive(n)) return;
    // Set before the dialog is tried, because HandleGamePadRemoved returns early behind the
    // loading screen; the flag keeps the removal for a later attempt.
    mPadRemovedPending[n] = true;
    HandleGamePadRemoved(n);
}

void VokRootContainer::HandleGamePadRemoved(std::uint32_t n) {
    if (n >= kMaxControllers || !State()->IsPlayerActive(n)) {
        KQASSERT_TEXT(false, "IVokStateMgr::Get()->IsPlayerActive(which)");
        return;
    }
    const KQComponent* loading = FindChild("LOADING");
    if (loading && loading->IsVisible()) return;
    // Outside the Action phase there is no game to hold, so the dialog without an OK button is
    // used, and putting the pad back ends it.
    if (!State()->InActionPhase()) {
        OpenPadDialog(n, false);
        return;
    }
    IVokInputMgr* input = IVokInputMgr::Get();
    if (PausesGame()) {
        // Already paused for another pad: one pause, one dialog at a time.
        const KQComponent* open = FindChild("DIALOG_INFO_ALT_TWO");
        if (!open || !open->IsVisible()) {
            KQSendMessage(kMsgID_AboutToPauseAction, KQMessageRoute::SendScope0(kSystemChannel_Sim));
            // The test keeps an already suspended game from being suspended twice.
            if (IVokGameMgr* game = IVokGameMgr::Get(); game && !game->IsSuspended()) game->Suspend();
        }
        if (input) input->ResetAllAvatarActions();
    } else if (input) {
        // The game goes on for the others here, so only the actions of the player who lost the pad
        // are reset.
        input->ResetAvatarActions(static_cast<std::uint8_t>(n));
    }
    OpenPadDialog(n, true);
}

void VokRootContainer::OpenPadDialog(std::uint32_t n, bool paused) {
    const char* name = paused ? "DIALOG_INFO_ALT_TWO" : "DIALOG_INFO_NO_OK_ALT";
    auto* dialog = dynamic_cast<VokDialog*>(FindChild(name));
    if (!dialog) {
        KQChannelLine(0, "VokRootContainer::HandleGamePadRemoved - No dialog available");
        return;
    }
    // One dialog at a time: the next pad's shows when this one is done.
    if (dialog->IsVisible()) return;
    SetPadText(dialog, n);
    if (paused) {
        dialog->SelectOkButton();
        dialog->SetKeepOpen(true);
    }
    // Opened with the root as its owner: the OK button's selection comes back here.
    OpenScreen(name, true);
    // Only the pad that went answers the dialog; in a game that goes on (a network game) the
    // others keep playing.
    if (!paused || PausesGame()) State()->ActivateControllerOfPlayer(n);
    SingleAccept(n);
}

// Takes the lowest pending controller and leaves its flag set. True means a pending pad was found,
// not that a dialog is showing: behind the loading screen HandleGamePadRemoved opens none.
bool VokRootContainer::HandleNextPendingPad() {
    for (std::uint32_t i = 0; i < kMaxControllers; ++i) {
        if (!mPadRemovedPending[i]) continue;
        // The dialog on screen is this pad's; the next one takes its place.
        if (auto* dialog = dynamic_cast<VokDialog*>(FindChild("DIALOG_INFO_ALT_TWO")); dialog && dialog->IsVisible()) {
            SetPadText(dialog, i);
            if (PausesGame()) State()->ActivateControllerOfPlayer(i);
            SingleAccept(i);
            return true;
        }
        HandleGamePadRemoved(i);
        return true;
    }
    return false;
}

void VokRootContainer::OnGamePadInserted(KQGameMessage* msg) {
    std::int64_t slot = 0;
    if (!VokRulesMgr::PayloadInteger(msg, 0, slot)) {
        KQHasPayloads(msg, {kClassID_KQUChar}, "VokRootContainer::OnGamePadInserted");
        return;
    }
    if (slot < 0 || slot >= static_cast<std::int64_t>(kMaxControllers)) {
        KQASSERT_TEXT(false, "slot >= 0 && slot < 4");
        return;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(slot);
    // A pad that was never recorded as removed, such as one plugged in for an inactive player,
    // changes nothing.
    if (!mPadRemovedPending[n]) return;
    mPadRemovedPending[n] = false;
    // During the Action phase the return of the pad only clears its flag; the paused dialog stays
    // up.
    if (State()->InActionPhase()) return;
    // The dialog may belong to another pad. If pads 0 and 1 are both out and 1 returns, the dialog
    // for 0 is closed here and HandleNextPendingPad opens it again.
    EndPadDialog(n);
    HandleNextPendingPad();
}

void VokRootContainer::EndPadDialog(std::uint32_t n) {
    if (State()->InActionPhase()) {
        // The dialog stays locked against its own close: it is closed here, once.
        const KQComponent* dialog = FindChild("DIALOG_INFO_ALT_TWO");
        if (dialog && dialog->IsVisible()) CloseScreen("DIALOG_INFO_ALT_TWO");
        // Undoes HandleGamePadRemoved in the same order, the message first and then the game
        // manager.
        if (PausesGame()) {
            KQSendMessage(kMsgID_AboutToResumeAction, KQMessageRoute::SendScope0(kSystemChannel_Sim));
            if (IVokGameMgr* game = IVokGameMgr::Get(); game && game->IsSuspended()) game->Unsuspend();
        }
        RestoreInput(n);
    } else {
        const KQComponent* dialog = FindChild("DIALOG_INFO_NO_OK_ALT");
        if (dialog && dialog->IsVisible()) CloseScreen("DIALOG_INFO_NO_OK_ALT");
        if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetFrontEndControls(true, kInputAllPlayers);
    }
    // Gives the controllers of all active players back after OpenPadDialog or HandleNextPendingPad
    // may have left just one of them active.
    State()->ActivateControllersOfActivePlayers();
}

void VokRootContainer::RestoreInput(std::uint32_t n) {
    IVokInputMgr* input = IVokInputMgr::Get();
    if (!input) return;
    const KQComponent* menu = FindChild("ACTION_MENU");
    const KQComponent* scoreboard = FindChild("SCOREBOARD");
    // The order of the tests sets the priority: an open action menu wins over the scoreboard, and
    // game controls return, for this player alone, only when neither shows.
    if (!State()->InActionPhase() || (menu && menu->IsVisible())) {
        input->SetFrontEndControls(true, kInputAllPlayers);
    } else if (scoreboard && scoreboard->IsVisible()) {
        input->SetScoreboardControls();
    } else {
        input->SetGameControls(static_cast<std::uint8_t>(n));
    }
}
