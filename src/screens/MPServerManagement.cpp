/*
 * Lists the players of a running multiplayer game and turns the host's button presses into
 * requests to the rules manager. Showing the screen registers the message handlers and takes a
 * snapshot of the players in mPlayers; BuildRows then projects that snapshot onto mRows, checking
 * each entry against the network manager again. Systems that join or leave edit the snapshot, an
 * assignment redraws the rows, and a timer redraws them along with the legend. Requests do not
 * alter the display themselves: the screen draws whatever the local game description and player
 * records hold at the next rebuild. The mode must be set before Show, because the snapshot depends
 * on it.
 */
#include "screens/MPServerManagement.h"

#include <cstdio>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/MPGameLobby.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokNetworkMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Compared with GetLobbyConfig, so they have to equal the lobby values the game description uses.
// Any other lobby gets the treatment of neither.
constexpr std::int32_t kSolo = 3, kTeam = 4;
// Colour ids for SetColorID and SetIndexedValue, not RGB values.
constexpr std::int32_t kBlueColor = 33, kGoldColor = 35, kOtherColor = 107;
constexpr std::uint32_t kClearedText = 0xE0004F;
constexpr const char* kWho = "MPServerManagement";

KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

// Lets callers pass layout components straight through, since a lookup by name in Finish can leave
// any of them null.
void ShowIf(KQComponent* component, bool on) {
    if (component) component->Show(on);
}

// Squad 0 gives 33 and squad 1 gives 35. Every other value, including that of a player without a
// squad, gives 107.
std::int32_t SquadColor(std::int32_t squad) {
    return squad == 0 ? kBlueColor : squad == 1 ? kGoldColor : kOtherColor;
}

// The controller in whose name requests go to the host; 0 stands in when there is no state
// manager.
std::uint8_t HostController() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetFirstActivePlayerNdx() : 0;
}

}  // namespace

// Covers destruction while the screen is still shown, when Show(false) has not yet taken the
// handlers away from this object.
MPServerManagement::~MPServerManagement() { UnregisterShownHandlers(); }

// Without a clock each reading is 0, so the difference tested in UpdateRenderNode stays 0 and no
// timed refresh happens.
std::uint32_t MPServerManagement::NowMs() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetRealTicks() : 0;
}

// The result may be null, and each caller has to choose its own fallback: a team lobby in
// BuildPlayerList, unlocked in TeamsLocked, a maximum of 0 in BuildRows.
const VokGameInfo* MPServerManagement::Local() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetGameDescription() : nullptr;
}

// A missing description counts as unlocked, which also withholds the move of players in mode 1.
bool MPServerManagement::TeamsLocked() const {
    const VokGameInfo* local = Local();
    return local && local->IsFlagSet(kGameInfoFlag_TeamsLocked);
}

bool MPServerManagement::InAction() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InActionPhase();
}

// Resolves the layout's components once and keeps the pointers. All of them may be null
// afterwards, so later code tests each before use.
void MPServerManagement::Finish() {
    VokSceneContainer::Finish();
    auto* list = dynamic_cast<KQContainer*>(FindChild("PLAYER_LIST"));
    // A layout without PLAYER_LIST is searched from the screen itself, so the same names work at
    // either level.
    KQContainer* rows = list ? list : this;
    ShowIf(list, true);
    // Row n is made of the children that follow each row-0 component by n places.
    auto nth = [&](const char* first, std::int32_t n) -> KQComponent* {
        // If PLAYER0 is child 5, row 3's name is child 8. The layout therefore has to keep the
        // sixteen components of one kind next to each other and in row order. The test for a
        // negative index must come before n is added, or a missing name would resolve to some
        // unrelated child.
        const std::int32_t at = rows->FindChildIndex(first);
        return at < 0 ? nullptr : rows->GetChild(static_cast<std::uint32_t>(at + n));
    };
    for (std::int32_t n = 0; n < kRows; ++n) {
        ManagementRow& row = mRows[n];
        row.mName = dynamic_cast<KQTextComponent*>(nth("PLAYER0", n));
        row.mGuestIcon = nth("GUEST_ICON0", n);
        row.mGuestName = dynamic_cast<KQTextComponent*>(nth("GUEST0", n));
        row.mObserve = nth("OBSERVE0", n);
        row.mHost = nth("HOST0", n);
        row.mRowBack = nth("ROW0", n);
        // Kept so that Highlight can give the row its own background back after it was selected.
        row.mRowColour = screens::RowBackground(static_cast<std::uint32_t>(n));
        if (row.mRowBack && n % 2) row.mRowBack->SetIndexedValue(0, static_cast<std::uint32_t>(screens::kRowColorOdd));
    }
    mPlayersInGame = dynamic_cast<KQTextComponent*>(rows->FindChild("PLAYERS_IN_GAME"));
    mNumberBlue = dynamic_cast<KQTextComponent*>(rows->FindChild("NUMBER_BLUE"));
    mNumberGold = dynamic_cast<KQTextComponent*>(rows->FindChild("NUMBER_GOLD"));
    mObserversIcon = rows->FindChild("NUMBER_OBSERVERS_ICON");
}

void MPServerManagement::RegisterShownHandlers() {
    // What the host's rules manager announces; on the host these are its own messages.
    for (std::uint16_t id : {kMsgID_MPTeamAssignment, kMsgID_PlayerReadyAssign, kMsgID_ObserverModeAssignment})
        screens::RegisterHandler(this, id, &MPServerManagement::HandleAssignment, screens::kHandlersWhileShown,
                                 KQSenderRights::Host());
    screens::RegisterHandler(this, kMsgID_AddLogicalSystem, &MPServerManagement::HandleAddLogicalSystem,
                             screens::kHandlersWhileShown, KQSenderRights::Host());
    screens::RegisterHandler(this, kMsgID_RemoveLogicalSystem, &MPServerManagement::HandleRemoveLogicalSystem,
                             screens::kHandlersWhileShown, KQSenderRights::Host());
}

void MPServerManagement::UnregisterShownHandlers() {
    // Has to name the same ids as RegisterShownHandlers. An id added there and not here would keep
    // reaching this object after the screen is hidden.
    for (std::uint16_t id : {kMsgID_MPTeamAssignment, kMsgID_PlayerReadyAssign, kMsgID_ObserverModeAssignment,
                             kMsgID_AddLogicalSystem, kMsgID_RemoveLogicalSystem})
        screens::UnregisterHandler(this, id);
}

void MPServerManagement::UnregisterHandlers() {
    VokSceneContainer::UnregisterHandlers();
    UnregisterShownHandlers();
}

// Both directions are paired: what showing registers or enables, hiding takes back. mMode is read
// here for the title and in BuildPlayerList for the choice of players, so a later SetMode does not
// redo either until the next Show.
void MPServerManagement::Show(bool visible) {
    // A repeated call with the same value must end here, or the handlers would be registered twice
    // and the selection lost.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        auto* state = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get());
        const VokGameInfo* local = Local();
        // Only the machine in server mode holds the automatic start back while the host is
        // managing players.
        if (state && state->InMultiplayerServerMode() && local && local->IsFlagSet(kGameInfoFlag_AutoStart))
            state->PauseSetupTimer();
        RegisterShownHandlers();
        const IVokNetworkMgr* net = IVokNetworkMgr::Get();
        ShowLiveIcon(net && net->IsOnlineGame());
        // No selection yet: BuildRows picks row 0 if the mode allows a choice and somebody is
        // listed.
        mSelectedRow = -1;
        // Has to come before Refresh, which draws from mPlayers and does not fill it.
        BuildPlayerList();
        Refresh();
        SetTitleTextID(mMode == kServerMode ? kTitleServer : kTitlePlayers);
    } else {
        UnregisterShownHandlers();
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

void MPServerManagement::UpdateRenderNode() {
    // The redraw comes once more than 2000 ms have passed since the last one. Unsigned subtraction
    // keeps this right across the wrap: last 0xFFFFFF00 and now 0x00000700 differ by 0x800, which
    // is 2048, so the rows are rebuilt.
    VokSceneContainer::UpdateRenderNode();
    if (!IsVisible()) return;
    // Ticks wrap: the difference decides.
    if (NowMs() - mLastRefresh > kRefreshMs) Refresh();
}

// --- The listed players

void MPServerManagement::BuildPlayerList() {
    // Clears the list before looking for the network manager, so without one the list is empty
    // rather than stale.
    for (ManagedPlayer& player : mPlayers) player = ManagedPlayer{};
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    const VokGameInfo* local = Local();
    if (!net) return;
    // Without a description a team lobby is assumed, which runs all three passes below.
    const std::int32_t lobby = local ? local->GetLobbyConfig() : kTeam;
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const KQSystemIDValue own = systems ? systems->GetLocalSystemID() : 0;
    const std::int32_t highest = net->GetLastPlayerIndex();
    std::int32_t filled = 0;
    for (std::int32_t squad : {0, 1, 2}) {
        // A team lobby runs all three passes, a solo lobby only the last, and any other lobby
        // passes 0 and 2.
        if ((squad == 0 && lobby == kSolo) || (squad == 1 && lobby != kTeam)) continue;
        // The last index is itself a slot, hence the inclusive test. The bound on filled keeps the
        // writes inside the sixteen entries.
        for (std::int32_t slot = 0; slot <= highest && filled < kRows; ++slot) {
            const VokPlayerInfo* player = net->GetPlayerInfoAt(slot);
            if (!player) continue;
            // The last pass takes every player of no squad (none, or not yet assigned).
            const std::int32_t mine = player->GetSquad();
            // On pass 2 this skips squads 0 and 1, on the other passes everyone outside the squad.
            // With all three passes running, no player can be listed twice.
            if (squad == 2 ? mine == 0 || mine == 1 : mine != squad) continue;
            // The host's own players cannot be kicked: mode 0 leaves them out.
            if (mMode == kServerMode && KQPlayerID(player->GetPlayerID()).mSystemID == own) continue;
            // Slot and id are stored together, because a slot number alone cannot tell whether
            // somebody else has since moved into it.
            mPlayers[filled++] = ManagedPlayer{slot, player->GetPlayerID(), true};
        }
    }
}

// Searches the slots one by one and returns -1 for the undefined id, for an id no slot holds, or
// without a network manager.
std::int32_t MPServerManagement::SlotOf(std::uint8_t playerID) const {
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    if (!net || playerID == kPlayerID_Undefined) return -1;
    for (std::int32_t slot = 0; slot <= net->GetLastPlayerIndex(); ++slot) {
        const VokPlayerInfo* player = net->GetPlayerInfoAt(slot);
        if (player && player->GetPlayerID() == playerID) return slot;
    }
    return -1;
}

// Used entries are kept packed from index 0, so the first free one is the end of the list. A new
// player thus goes last whatever his squad; squad order returns with the next BuildPlayerList. A
// full list ignores the call.
void MPServerManagement::AddPlayer(std::uint8_t playerID) {
    for (ManagedPlayer& player : mPlayers) {
        if (player.mInUse) continue;
        player = ManagedPlayer{SlotOf(playerID), playerID, true};
        return;
    }
}

// Closes the gap so that the used entries stay packed and in order. An id that is not listed
// changes nothing.
void MPServerManagement::RemovePlayer(std::uint8_t playerID) {
    for (std::int32_t i = 0; i < kRows; ++i) {
        if (!mPlayers[i].mInUse || mPlayers[i].mPlayerID != playerID) continue;
        // Removing entry 2 of five moves entries 3 and 4 down to 2 and 3. The last k is 14, so k +
        // 1 stays inside the array, and entry 15 is then cleared because nothing moves into it.
        for (std::int32_t k = i; k + 1 < kRows; ++k) mPlayers[k] = mPlayers[k + 1];
        mPlayers[kRows - 1] = ManagedPlayer{};
        return;
    }
}

// The same players remain listed, so redrawing the rows is enough. Stamping the time puts the next
// timed refresh off by a full interval.
void MPServerManagement::HandleAssignment(KQGameMessage*) {
    BuildRows();
    mLastRefresh = NowMs();
}

// Takes a system id in payload 0 and a channel in payload 1. A message of another shape is dropped
// before anything is read from it.
void MPServerManagement::HandleAddLogicalSystem(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQUChar) && !msg->GetPayloadChecked(0, kClassID_KQChar)) return;
    if (!msg->GetPayloadChecked(1, kClassID_KQUChar)) return;
    // The system id may arrive as signed or unsigned char. Both become the same byte, so a signed
    // -1 is handled as 255.
    const auto system = static_cast<std::uint8_t>(msg->GetPayloadChecked(0, kClassID_KQUChar) ? msg->GetPayloadUChar(0)
                                                                                              : msg->GetPayloadChar(0));
    // An id that cannot be stored must not reach KQPlayerID::Make, and systems of other channels
    // bring no players.
    if (msg->GetPayloadUChar(1) == kSystemChannel_Players && KQPlayerIDSet::IsStorableID(system)) {
        const IVokNetworkMgr* net = IVokNetworkMgr::Get();
        // A system may bring several players, and the message names only the system, so the player
        // id of each controller 0 to 3 is formed and tried.
        for (std::uint32_t controller = 0; controller < 4; ++controller) {
            const std::uint8_t id = KQPlayerID::Make(system, controller).GetByte();
            // Controllers without a player record or a slot are passed over.
            if (net && net->GetPlayerInfo(KQPlayerID(id)) && SlotOf(id) >= 0) AddPlayer(id);
        }
    }
    Refresh();
}

// The counterpart of HandleAddLogicalSystem, with the same payload. It does not ask the network
// manager about the players, whose records may be gone by now; RemovePlayer ignores ids that are
// not listed.
void MPServerManagement::HandleRemoveLogicalSystem(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQUChar) && !msg->GetPayloadChecked(0, kClassID_KQChar)) return;
    if (!msg->GetPayloadChecked(1, kClassID_KQUChar)) return;
    const auto system = static_cast<std::uint8_t>(msg->GetPayloadChecked(0, kClassID_KQUChar) ? msg->GetPayloadUChar(0)
                                                                                              : msg->GetPayloadChar(0));
    if (msg->GetPayloadUChar(1) == kSystemChannel_Players && KQPlayerIDSet::IsStorableID(system))
        for (std::uint32_t controller = 0; controller < 4; ++controller)
            RemovePlayer(KQPlayerID::Make(system, controller).GetByte());
    Refresh();
}

// --- The rows

void MPServerManagement::Refresh() {
    // The legend comes last, since OffersA reads the number of players that BuildRows has just
    // counted.
    BuildRows();
    mLastRefresh = NowMs();
    SetLegend();
}

void MPServerManagement::BuildRows() {
    // Redraws everything from the list: clear all rows, fill from the top, settle the selection,
    // then write the counts.
    const bool choosing = TeamsLocked() && !InAction();
    // While mode 1 offers no move there is no selection either, which also leaves the navigation
    // messages to the base class.
    if (mMode == kPlayersMode && !choosing) mSelectedRow = -1;
    for (ManagementRow& row : mRows) {
        if (row.mName) row.mName->SetStringID(static_cast<std::int32_t>(kClearedText));
        if (row.mGuestName) row.mGuestName->SetStringID(static_cast<std::int32_t>(kClearedText));
        for (KQComponent* c : {row.mGuestIcon, row.mObserve, row.mHost}) ShowIf(c, false);
        row.mPlayerSlot = -1;
    }
    // Runs after the slots were set to -1, so Highlight finds no player and gives each row its
    // plain colours.
    for (std::int32_t i = 0; i < kRows; ++i) Highlight(i, false);
    mNumPlayersShown = 0;
    std::int32_t blue = 0, gold = 0, observers = 0;
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    for (const ManagedPlayer& listed : mPlayers) {
        if (!listed.mInUse || !net || mNumPlayersShown >= kRows) continue;
        const VokPlayerInfo* player = net->GetPlayerInfoAt(listed.mSlot);
        // A slot taken over by another player since the list was made holds no one listed.
        if (!player || player->GetPlayerID() != listed.mPlayerID) continue;
        // Rows are handed out only to entries that passed the checks, so a departed player leaves
        // no gap. A row's index can therefore differ from the entry's index in mPlayers.
        ManagementRow& row = mRows[mNumPlayersShown++];
        FillRow(row, *player);
        row.mPlayerSlot = listed.mSlot;
        // Observing is tested first: an observer who still carries squad 0 counts as an observer
        // and not as blue.
        if (player->StartedAsObserver()) ++observers;
        else if (player->GetSquad() == 0) ++blue;
        else if (player->GetSquad() == 1) ++gold;
    }
    if (mMode == kPlayersMode && choosing) {
        if (mSelectedRow == -1 && mNumPlayersShown > 0) mSelectedRow = 0;
    } else if (mMode == kServerMode && mSelectedRow == -1 && mNumPlayersShown > 0) {
        mSelectedRow = 0;
    }
    // With row 4 selected and three players left, the selection moves to row 2. With nobody left
    // it becomes -1, which turns the highlight off.
    if (mSelectedRow >= mNumPlayersShown) mSelectedRow = mNumPlayersShown - 1;
    // Comes after FillRow because both set the text colour and the highlight has to win.
    if (mSelectedRow >= 0) Highlight(mSelectedRow, true);

    const VokGameInfo* local = Local();
    const bool team = local && local->GetLobbyConfig() == kTeam;
    char text[16];
    if (mPlayersInGame) {
        std::snprintf(text, sizeof text, "%d", mNumPlayersShown);
        KQUnicodeString line = Wide(text);
        line += screens::Text(kOfText);
        std::snprintf(text, sizeof text, "%d", local ? local->GetMaxPlayers() : 0);
        line += Wide(text);
        mPlayersInGame->SetText(line);
    }
    // This field serves two purposes: the blue count in a team lobby, and otherwise the number of
    // observers, with the observers icon shown and the gold count hidden.
    if (mNumberBlue) {
        std::snprintf(text, sizeof text, "%d", team ? blue : observers);
        mNumberBlue->SetText(Wide(text));
        mNumberBlue->SetColorID(team ? kBlueColor : kOtherColor);
    }
    if (mNumberGold) {
        std::snprintf(text, sizeof text, "%d", gold);
        mNumberGold->SetText(Wide(text));
        mNumberGold->SetColorID(kGoldColor);
    }
    ShowIf(mNumberGold, team);
    ShowIf(mObserversIcon, !team);
}

// Draws one player into a row that BuildRows has cleared. It does not set mPlayerSlot; the caller
// does that afterwards.
void MPServerManagement::FillRow(ManagementRow& row, const VokPlayerInfo& player) {
    const std::int32_t color = SquadColor(player.GetSquad());
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    // A missing network manager is treated like a local game, and neither marks a host.
    const bool split = !net || net->IsGameLocal();
    // The host is recognised as the system that is master of the Sim channel, so the mark covers
    // each of that system's players.
    ShowIf(row.mHost, !split && systems && player.GetSystemID() == systems->GetMasterSystemID(kSystemChannel_Sim));
    // The name goes into both text fields, and the guest state decides which of the two is
    // visible.
    const KQUnicodeString name = Wide(player.GetDisplayName().CStr());
    if (row.mName) row.mName->SetText(name);
    if (row.mGuestName) row.mGuestName->SetText(name);
    const bool guest = player.GetOnlineUserInfo().IsOnlineGuest();
    ShowIf(row.mName, !guest);
    ShowIf(row.mGuestName, guest);
    ShowIf(row.mGuestIcon, guest);
    ShowIf(row.mObserve, player.StartedAsObserver());
    for (KQTextComponent* text : {row.mName, row.mGuestName})
        if (text) text->SetColorID(color);
    for (KQComponent* c : {row.mHost, row.mGuestIcon, row.mObserve})
        if (c) c->SetIndexedValue(0, static_cast<std::uint32_t>(color));
}

// Accepts any index, so callers need not check a selection of -1 first.
void MPServerManagement::Highlight(std::int32_t index, bool on) {
    if (index < 0 || index >= kRows) return;
    ManagementRow& row = mRows[index];
    if (row.mRowBack) row.mRowBack->SetIndexedValue(0, static_cast<std::uint32_t>(on ? screens::kRowColorHighlight : row.mRowColour));
    std::int32_t text = on ? screens::kRowTextHighlight : screens::kRowTextNormal;
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    // A squad colour beats both the normal and the highlighted text colour, so on a selected row
    // of squad 0 or 1 the background alone marks the selection.
    if (const VokPlayerInfo* player = net && row.mPlayerSlot >= 0 ? net->GetPlayerInfoAt(row.mPlayerSlot) : nullptr) {
        if (player->GetSquad() == 0 || player->GetSquad() == 1) text = SquadColor(player->GetSquad());
    }
    for (KQTextComponent* t : {row.mName, row.mGuestName})
        if (t) t->SetColorID(text);
}

void MPServerManagement::SetLegend() {
    VokRootContainer* root = VokRootContainer::Get();
    if (root) root->ResetLegendTexts();
    const VokGameInfo* local = Local();
    bool a = false;
    if (mMode == kServerMode) {
        const bool locked = local && local->IsFlagSet(kGameInfoFlag_ServerLocked);
        if (root) {
            // The text names what the press will do, not the present state: a locked server offers
            // to unlock. OnXButton derives its request from the same flag.
            root->SetLegendTextID(VokRootContainer::kLegendX, locked ? kLegendUnlockServer : kLegendLockServer);
            root->SetLegendTextID(VokRootContainer::kLegendA, kLegendKick);
        }
        // Someone to kick: a listed player, who sits at another console.
        a = OffersA();
    } else if (mMode == kPlayersMode) {
        if (root) {
            root->SetLegendTextID(VokRootContainer::kLegendX, TeamsLocked() ? kLegendUnlockTeams : kLegendLockTeams);
            root->SetLegendTextID(VokRootContainer::kLegendA, kLegendMove);
        }
        a = OffersA();
    }
    // The first argument is A and the fourth is X. X is offered in both modes, A only while
    // OffersA agrees.
    screens::ShowLegend(a, true, false, true, false);
}

// --- Buttons

void MPServerManagement::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // Without a selected row, navigation is left to the base class.
    if (msg->GetMessageID() == kMsgID_UIMessage && IsNavigationRequest(msg) && mSelectedRow >= 0 &&
        msg->GetPayloadChecked(1, kClassID_KQInt)) {
        const std::int32_t direction = msg->GetPayloadInt(1);
        std::int32_t next = mSelectedRow;
        // Direction 2 steps back and 3 steps forward, stopping at both ends. With three players
        // and row 2 selected, direction 3 stays on row 2.
        if (direction == 2) next = mSelectedRow > 0 ? mSelectedRow - 1 : 0;
        else if (direction == 3) next = mSelectedRow + 1 < mNumPlayersShown ? mSelectedRow + 1 : mSelectedRow;
        if (direction == 2 || direction == 3) {
            // The old row is switched off before the new one is switched on. In the other order a
            // step that stays on its row would end without a highlight.
            Highlight(mSelectedRow, false);
            mSelectedRow = next;
            Highlight(mSelectedRow, true);
            return;
        }
    }
    // The answer to the question OnAccept opened comes back as the selection of a component named
    // YES.
    if (msg->GetMessageID() == kMsgID_ComponentSelected && screens::SelectedName(msg) == "YES") {
        KickSelectedPlayer();
        return;
    }
    VokSceneContainer::ProcessMessage(msg);
}

// Shared by the legend and OnAccept, so the button does exactly what the label promises. Mode 1
// does not look at the rows here; OnAccept checks the selected one itself.
bool MPServerManagement::OffersA() const {
    if (mMode == kServerMode) return mNumPlayersShown > 0;
    return mMode == kPlayersMode && TeamsLocked() && !InAction();
}

void MPServerManagement::OnAccept() {
    // What the legend's A offers; the legend itself may be another's in the action.
    if (!OffersA()) return;
    if (mMode == kServerMode) {
        // Nothing is sent yet. The dialog is opened with No as its button, and the kick waits for
        // YES in ProcessMessage.
        screens::OpenDialog(*this, "DIALOG_YESNO", kKickQuestion, screens::DialogButton::No);
    } else if (mMode == kPlayersMode) {
        // A row without a player moves no one.
        if (mSelectedRow < 0 || mRows[mSelectedRow].mPlayerSlot < 0) return;
        const IVokNetworkMgr* net = IVokNetworkMgr::Get();
        const VokPlayerInfo* player = net ? net->GetPlayerInfoAt(mRows[mSelectedRow].mPlayerSlot) : nullptr;
        if (player) ChooseTeam(player->GetPlayerID());
    }
}

// For a single request. ChooseTeam takes the semaphore itself, since its move may need two
// requests inside one bracket.
template <typename Fill>
void MPServerManagement::SendBracketed(std::uint16_t id, Fill&& fill) {
    VokRulesMgr::SendServerSemaphore(true);
    screens::SendToHost(id, HostController(), fill);
    VokRulesMgr::SendServerSemaphore(false);
}

// Works from the selected row at the moment YES arrives and checks that its slot is still active,
// because the game goes on while the question is open.
void MPServerManagement::KickSelectedPlayer() {
    if (mSelectedRow < 0 || mSelectedRow >= kRows) return;
    const std::int32_t slot = mRows[mSelectedRow].mPlayerSlot;
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    // A player who has left since the rows were built is not kicked.
    const VokPlayerInfo* player = net && slot >= 0 && net->IsPlayerActiveAt(slot) ? net->GetPlayerInfoAt(slot) : nullptr;
    if (!player) {
        KQChannelLine(0, kWho, "::KickSelectedPlayer - the player has left, no kick");
        return;
    }
    const std::uint8_t id = player->GetPlayerID();
    SendBracketed(kMsgID_RequestKickPlayer, [&](KQGameMessage* out) { out->AddPayload(static_cast<unsigned char>(id)); });
}

// Asks for the opposite of the present lock. Without a description the lock counts as off, so the
// request is to lock.
void MPServerManagement::OnXButton() {
    const VokGameInfo* local = Local();
    if (mMode == kServerMode) {
        const bool lock = !(local && local->IsFlagSet(kGameInfoFlag_ServerLocked));
        SendBracketed(kMsgID_ServerLockRequest, [&](KQGameMessage* out) { out->AddPayload(lock); });
    } else if (mMode == kPlayersMode) {
        const bool lock = !TeamsLocked();
        SendBracketed(kMsgID_LockTeamsRequest, [&](KQGameMessage* out) { out->AddPayload(lock); });
    }
    // The request changes no flag here, so this may still draw the old label. The timed refresh
    // picks up the new one once the description has changed.
    Refresh();
}

// The lock is tested here too, because the method is public and can be called without passing
// through OnAccept.
void MPServerManagement::ChooseTeam(std::uint8_t playerID) {
    if (!TeamsLocked()) {
        KQChannelLine(0, kWho, "::ChooseTeam - Lock teams is off. No action allowed");
        return;
    }
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    const VokPlayerInfo* player = net ? net->GetPlayerInfo(KQPlayerID(playerID)) : nullptr;
    if (!player) {
        KQChannelLine(0, kWho, "::ChooseTeam - no player ", static_cast<std::uint32_t>(playerID), ", no action");
        return;
    }
    const VokGameInfo* local = Local();
    const std::int32_t lobby = local ? local->GetLobbyConfig() : kTeam;
    // MPGameLobby supplies both the present state and the one that follows it, so moves made here
    // keep to the lobby's rotation.
    const std::int32_t current = MPGameLobby::CurrentXState(*player, lobby);
    const std::int32_t next =
        MPGameLobby::NextXState(current, lobby, local && local->IsFlagSet(kGameInfoFlag_RandomTeams));
    const std::uint8_t controller = HostController();
    // Taken once around the whole move, so that leaving observation and joining a squad belong to
    // the same bracket.
    VokRulesMgr::SendServerSemaphore(true);
    const auto observe = [&](bool on) {
        screens::SendToHost(kMsgID_RequestObserverMode, controller, [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned char>(playerID));
            out->AddPayload(on);
        });
    };
    // From observing to blue, observation is ended first and the team assigned second. From gold
    // to observing, only the last request below is sent.
    if (current == MPGameLobby::kStateObserve && next != MPGameLobby::kStateObserve) observe(false);
    // If the rotation leads back to the present state, no request goes out at all.
    if (next != MPGameLobby::kStateObserve && next != current)
        screens::SendToHost(kMsgID_RequestTeamAssignment, controller, [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned char>(playerID));
            out->AddPayload(static_cast<int>(next));
        });
    if (next == MPGameLobby::kStateObserve && current != MPGameLobby::kStateObserve) observe(true);
    VokRulesMgr::SendServerSemaphore(false);
    // Indexed by the state from NextXState, so the order of the names must follow the MPGameLobby
    // states 0 to 3.
    static constexpr const char* kNames[] = {"blue squad", "gold squad", "play", "observe"};
    KQChannelLine(0, kWho, "::ChooseTeam - player: ", static_cast<std::uint32_t>(KQPlayerID(playerID).mControllerIdx),
                  " has been assigned to ", kNames[next]);
}
