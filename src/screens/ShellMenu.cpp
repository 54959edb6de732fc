/*
 * Runs a pop-up menu whose one list box is refilled in place. Each list goes through SetItems,
 * which keeps the string ids beside the shown texts, so a press is resolved from a list index to
 * an id and acted on in SelectItem. Questions go through Ask, which records them in mDialogMode
 * and opens the shared yes/no box; the YES or NO comes back through ProcessMessage, and Answer
 * carries out the recorded mode. While a controlling player is set, messages from other players
 * are dropped. The handlers stay registered while the menu is hidden.
 */
#include "screens/ShellMenu.h"

#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/AfterAction.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/BarrelList.h"

namespace {

constexpr std::uint32_t kShowSound = 2;
// These must be the same ids RegisterHandlers uses, because UnregisterHandlers walks this table;
// an id left out would stay registered after the menu is destroyed.
constexpr std::uint16_t kHandled[] = {kMsgID_XboxLogoffComplete, kMsgID_LockTeamsAssign, kMsgID_ServerLockAssign,
                                      kMsgID_ControllingPlayer};

const VokGameInfo* Local() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetGameDescription() : nullptr;
}

// Without a state manager or a game description the flag reads as clear, so the lock requests then
// ask to lock.
bool LocalFlag(std::uint32_t flag) {
    const VokGameInfo* local = Local();
    return local && local->IsFlagSet(flag);
}

bool IsHost() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InMultiplayerServerMode();
}

void HideIf(KQComponent* component) {
    if (component) component->Show(false);
}

}  // namespace

// The handlers were registered with this object's pointer, so they have to go before it does. The
// qualified name states which version runs, as a destructor reaches no derived override.
ShellMenu::~ShellMenu() { ShellMenu::UnregisterHandlers(); }

void ShellMenu::Initialize() {
    RegisterHandlers();
    KQContainer::Initialize();
}

bool ShellMenu::Load(std::istream& in) {
    const bool loaded = KQContainer::Load(in);
    // The menu starts hidden whatever was loaded; this also resets the controlling player to -1.
    Show(false);
    return loaded;
}

void ShellMenu::Finish() {
    KQContainer::Finish();
    // Null when the child is absent or of another type, so each later use of mMainBox tests it
    // first.
    mMainBox = dynamic_cast<BarrelList*>(FindChild("MAIN_BOX"));
    if (mMainBox) mMainBox->SetReportItem(false);
    HideIf(FindChild("PAL_ICON0"));
    HideIf(FindChild("PAL_ICON1"));
}

void ShellMenu::RegisterHandlers() {
    screens::RegisterHandler(this, kMsgID_XboxLogoffComplete, &ShellMenu::HandleLogoffComplete, screens::kHandlersForLife);
    // The two assignments are taken from the host; the other two handlers use the default rights,
    // this console's own messages.
    screens::RegisterHandler(this, kMsgID_LockTeamsAssign, &ShellMenu::HandleLockTeamsAssign, screens::kHandlersForLife,
                             KQSenderRights::Host());
    screens::RegisterHandler(this, kMsgID_ServerLockAssign, &ShellMenu::HandleServerLockAssign, screens::kHandlersForLife,
                             KQSenderRights::Host());
    screens::RegisterHandler(this, kMsgID_ControllingPlayer, &ShellMenu::HandleControllingPlayer, screens::kHandlersForLife);
}

void ShellMenu::UnregisterHandlers() {
    for (std::uint16_t id : kHandled) screens::UnregisterHandler(this, id);
}

void ShellMenu::HandleLogoffComplete(KQGameMessage*) {
    // A hidden menu can skip this, because Show(true) hides both icons itself.
    if (!IsVisible()) return;
    HideIf(FindChild("PAL_ICON0"));
    HideIf(FindChild("PAL_ICON1"));
}

void ShellMenu::HandleLockTeamsAssign(KQGameMessage*) {
    // Show(true) reaches UpdateLockTeams through BuildMainList, so a hidden menu misses nothing.
    if (IsVisible()) UpdateLockTeams();
}

void ShellMenu::HandleServerLockAssign(KQGameMessage*) {}

void ShellMenu::HandleControllingPlayer(KQGameMessage* msg) {
    // The payload's type is checked before it is read; a message without an unsigned char in first
    // place changes nothing.
    if (!msg->GetPayloadChecked(0, kClassID_KQUChar)) return;
    const std::uint8_t controller = msg->GetPayloadUChar(0);
    // An index out of range leaves the previous controlling player in force.
    if (controller >= kMaxSplitScreenViews) {
        KQChannelLine(0, "ShellMenu: controlling player ", static_cast<std::uint32_t>(controller), " out of range, ignored");
        return;
    }
    mControllingPlayer = controller;
}

void ShellMenu::Show(bool visible) {
    // Only hiding resets the player. A controlling player announced before the menu opens must
    // survive Show(true), or the menu would open to everyone.
    if (!visible) mControllingPlayer = -1;
    KQContainer::Show(visible);
    if (!visible) return;
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kShowSound);
    // A question left over from an earlier showing is dropped, so a YES does nothing until Ask
    // sets a new mode.
    mDialogMode = kNoQuestion;
    if (mMainBox) {
        mMainBox->Show(true);
        SetCurrentComponentAll(mMainBox);
    }
    HideIf(FindChild("PAL_ICON0"));
    HideIf(FindChild("PAL_ICON1"));
    BuildMainList();
}

// --- The lists

void ShellMenu::SetItems(const std::uint32_t* ids, std::int32_t count, std::int32_t level, std::int32_t selected) {
    KQArray16<KQUnicodeString> texts;
    mItemCount = 0;
    // The texts and mItemIDs grow together, so row i of the box and mItemIDs[i] are the same item.
    // Ids beyond kMaxItems are dropped from both.
    for (std::int32_t i = 0; i < count && mItemCount < kMaxItems; ++i) {
        KQAppend(texts, screens::Text(ids[i]));
        mItemIDs[mItemCount++] = ids[i];
    }
    if (mMainBox) {
        mMainBox->SetItemTexts(texts);
        // A selection past the end falls back to the first row: 3 in a list of three items selects
        // 0.
        mMainBox->SelectItem(selected < mItemCount ? selected : 0);
    }
    mListLevel = level;
}

// Fills at most the three slots of ids: quit, the server item for a host, then the online or
// offline item. A signed-in host gets quit, server, online; a signed-out client gets quit,
// offline.
void ShellMenu::BuildMainList() {
    std::uint32_t ids[3];
    std::int32_t count = 0;
    ids[count++] = kQuitItem;
    if (IsHost()) ids[count++] = kServerItem;
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    // A sign-off still in progress already counts as offline, so the list need not wait for it to
    // complete.
    ids[count++] = online && online->IsOnline() && !online->IsLogoffPending() ? kOnlineItem : kOfflineItem;
    SetItems(ids, count, kMainList, 0);
    UpdateLockTeams();
}

// The fourth item offers the opposite of the present flag: a player who appears online gets
// kAppearOfflineItem. The selected row is passed in so that a rebuild after the toggle keeps the
// highlight in place.
void ShellMenu::BuildOnlineList(std::int32_t selected) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const bool appearOnline = state && state->GetPlayerOnlineFlag(state->GetFirstActivePlayerNdx()) != 0;
    const std::uint32_t ids[] = {kOnlineItems[0], kOnlineItems[1], kOnlineItems[2],
                                 appearOnline ? kAppearOfflineItem : kAppearOnlineItem, kOnlineBackItem};
    SetItems(ids, 5, kOnlineList, selected);
}

// The lock item names the change on offer, so a locked server shows kServerUnlockItem. The flag is
// read when the list is built.
void ShellMenu::BuildServerList() {
    const std::uint32_t ids[] = {kServerItems[0], kServerItems[1],
                                 LocalFlag(kGameInfoFlag_ServerLocked) ? kServerUnlockItem : kServerLockItem,
                                 kServerBackItem};
    SetItems(ids, 4, kServerList, 0);
}

void ShellMenu::UpdateLockTeams() {
    // The lock and the assignment are the management screen's; here they stay disabled.
    KQComponent* lock = FindChild("LOCK_TEAMS");
    if (!lock) return;
    lock->SetStateBits(kState_Enabled, false);
    if (KQComponent* assign = FindChild("ASSIGN_PLAYERS")) assign->SetStateBits(kState_Enabled, false);
}

// --- Input

void ShellMenu::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // The menu is its controlling player's alone; a message of no player is no one's.
    if (mControllingPlayer != -1 && msg->GetSenderPlayerNdx() != mControllingPlayer) return;
    const std::uint16_t id = msg->GetMessageID();
    // Back goes up one level: from the online or server list to the main list, and from the main
    // list out of the menu.
    if (id == kMsgID_Back) {
        if (mListLevel != kMainList) BuildMainList();
        else CloseSelf();
        return;
    }
    if (id != kMsgID_ComponentSelected) {
        KQContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    // The button's name only tells that the list was pressed; which item it was comes from the
    // box's index.
    if (screens::StartsWith(name, "BTN_")) {
        const std::int32_t item = mMainBox ? mMainBox->GetNextIndex() : -1;
        // The upper bound matters because slots past mItemCount can still hold ids of an earlier,
        // longer list.
        if (item >= 0 && item < mItemCount) SelectItem(mItemIDs[item], msg->GetSenderPlayerNdx());
    } else if (name == "YES") {
        Answer();
    } else if (name == "NO") {
        if (auto* root = VokRootContainer::Get()) root->BringToFront(this);
        mDialogMode = kNoQuestion;
    } else if (name == "LOGOUT") {
        Ask(kSignOut, kSignOutText);
    } else if (name == "LOCK_TEAMS") {
        LockTeams();
    } else if (name == "LOCK_SERVER") {
        LockServer();
    }
    // "ASSIGN_PLAYERS", the kick rows and anything else: nothing.
}

void ShellMenu::SelectItem(std::uint32_t id, std::uint8_t player) {
    switch (id) {
        case kQuitItem: AskQuit(); return;
        case kServerItem: BuildServerList(); return;
        case kOnlineItem: BuildOnlineList(); return;
        case kAppearOfflineItem:
        case kAppearOnlineItem: {
            IVokStateMgr* state = IVokStateMgr::Get();
            // A sender index beyond the split-screen views is taken as player 0.
            const std::uint32_t controller = player < kMaxSplitScreenViews ? player : 0;
            if (state) state->TogglePlayerOnlineFlag(controller);
            // The position is looked up before the rebuild replaces the id. Pressed at index 3,
            // the toggle comes back highlighted at index 3 with the opposite item.
            std::int32_t at = 0;
            for (std::int32_t i = 0; i < mItemCount; ++i)
                if (mItemIDs[i] == id) at = i;
            BuildOnlineList(at);
            return;
        }
        default: return;
    }
}

void ShellMenu::Ask(std::int32_t mode, std::uint32_t textID) {
    mDialogMode = mode;
    VokRootContainer* root = VokRootContainer::Get();
    auto* dialog = root ? dynamic_cast<VokDialog*>(root->FindChild("DIALOG_YESNO")) : nullptr;
    if (!dialog) {
        KQChannelLine(0, "ShellMenu: no DIALOG_YESNO for the question");
        return;
    }
    dialog->SetText(screens::Text(textID), KQUnicodeString(), KQUnicodeString());
    // The box opens on No, so confirming without moving the focus declines.
    dialog->SelectNoButton();
    OpenScreen("DIALOG_YESNO", true);
}

// The first state that fits decides the question. The session tests come before the shell test, so
// a host who is still in the shell phase is asked about leaving the session; whatever is neither a
// session nor the shell counts as after a mission.
void ShellMenu::AskQuit() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state) return;
    if (state->InMultiplayerServerMode()) {
        Ask(kHostLeaves, kHostLeavesText);
    } else if (state->InMultiplayerClientMode()) {
        Ask(kClientLeaves, kClientLeavesText);
    } else if (state->InShellPhase()) {
        const KQComponent* owner = GetOwner();
        // Opened over either of these two screens, the menu returns to MAIN without asking.
        if (owner && (owner->GetName() == "NEW_CAMPAIGN" || owner->GetName() == "QUICK_MISSION")) {
            CloseAllScreens();
            OpenScreen("MAIN", true);
            return;
        }
        Ask(kQuitFromShell, kQuitText);
    } else {
        VokRootContainer* root = VokRootContainer::Get();
        // The report only chooses the wording; the recorded mode is the same with or without it.
        const auto* report = root ? dynamic_cast<const AfterAction*>(root->FindChild("AFTER_ACTION")) : nullptr;
        Ask(kQuitAfterMission, report && report->IsCampaignWinShown() ? kCampaignWonQuitText : kQuitText);
    }
}

void ShellMenu::Answer() {
    const std::int32_t mode = mDialogMode;
    // The mode is used up before the action runs, so a second YES finds no question.
    mDialogMode = kNoQuestion;
    switch (mode) {
        case kQuitAfterMission: QuitToMain(); break;
        case kSignOut: SignOut(); break;
        case kQuitFromShell:
            CloseSelf();
            CloseAllScreens();
            // MAIN is opened last, because closing all screens afterwards would take it down too.
            OpenScreen("MAIN", true);
            break;
        case 4:
        case kHostLeaves:
        case kClientLeaves: LeaveSession(); break;
        default: break;
    }
}

void ShellMenu::LeaveSession() {
    CloseSelf();
    CloseAllScreens();
    // The screens close even when there is no network manager to leave through.
    if (IVokNetworkMgr* net = IVokNetworkMgr::Get()) net->LeaveSession();
}

void ShellMenu::QuitToMain() {
    KQSendMessage(kMsgID_ResetMission, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    if (const IVokStateMgr* state = IVokStateMgr::Get()) {
        // The phase is the top byte of the state word. The mask keeps the low 24 bits, so
        // 0x05000012 keeps 0x12 and gets the shell phase in place of 0x05.
        const std::uint32_t word = (state->GetGameState() & 0x00FFFFFFu) | static_cast<std::uint32_t>(kGameStatePhase_Shell) << 24;
        KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) { out->AddPayloadULong(word); });
    }
    CloseSelf();
    CloseAllScreens();
    OpenScreen("MAIN", true);
}

void ShellMenu::SignOut() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    // Worked out once, before the session is left or the sign-off starts, because the last step
    // needs the same answer after both.
    const bool leave = state && state->InMultiplayerMode() && net && net->IsOnlineGame();
    if (leave) LeaveSession();
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->LogOff();
    // When no session was left the menu stays open, and its list must change to match the
    // sign-off.
    if (!leave) BuildMainList();
}

void ShellMenu::LockTeams() {
    if (!IsHost()) return;
    // The request carries the opposite of the current flag; the flag itself is not changed here.
    const bool lock = !LocalFlag(kGameInfoFlag_TeamsLocked);
    // The semaphore is raised around the request and lowered after it. The host test returns
    // before this point, so no raise is left without its lowering.
    VokRulesMgr::SendServerSemaphore(true);
    // With no controlling player, -1 would turn into 255 as an unsigned byte, so controller 0 is
    // named as the sender.
    screens::SendToHost(kMsgID_LockTeamsRequest, static_cast<std::uint8_t>(mControllingPlayer < 0 ? 0 : mControllingPlayer),
                        [&](KQGameMessage* out) { out->AddPayload(lock); });
    VokRulesMgr::SendServerSemaphore(false);
}

void ShellMenu::LockServer() {
    // The rules manager takes it from the host only.
    if (!IsHost()) return;
    // Locking and unlocking arrive under the one name LOCK_SERVER, so the direction comes from the
    // flag: a locked server is asked to unlock.
    const bool lock = !LocalFlag(kGameInfoFlag_ServerLocked);
    VokRulesMgr::SendServerSemaphore(true);
    screens::SendToHost(kMsgID_ServerLockRequest, static_cast<std::uint8_t>(mControllingPlayer < 0 ? 0 : mControllingPlayer),
                        [&](KQGameMessage* out) { out->AddPayload(lock); });
    VokRulesMgr::SendServerSemaphore(false);
}
