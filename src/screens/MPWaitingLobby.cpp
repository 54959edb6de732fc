/*
 * Fills a fixed table of sixteen rows and two info lines from the network manager's players and
 * the local game description. Finish looks up the components once and keeps the pointers; any of
 * them may be null, so each use is guarded. Show(true) fills everything and then registers
 * handlers that refill it: roster messages rebuild all the rows, and host game info rewrites the
 * info lines. Show(false) takes back the legend texts, the handlers and the message boxes. Nothing
 * is cached between refreshes except what the components display.
 */
#include "screens/MPWaitingLobby.h"

#include <cstdio>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/MPGameLobby.h"
#include "screens/ScreenTrace.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Consecutive string IDs are expected from here, one for each lobby configuration: configuration 4
// reads 0xE00161.
constexpr std::uint32_t kLobbyKindText = 0xE0015D;  // + the lobby configuration
constexpr std::uint32_t kMissionText = 0xE001EC;
constexpr std::uint32_t kElapsedText = 0xE00497;
constexpr std::uint32_t kLegendY = 0xE00429;
constexpr std::uint32_t kLegendX = 0xE0042E;

KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

void ShowIf(KQComponent* component, bool on) {
    if (component) component->Show(on);
}

const VokGameInfo* Local() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetGameDescription() : nullptr;
}

}  // namespace

MPWaitingLobby::~MPWaitingLobby() { UnregisterShownHandlers(); }

// Negative input counts as 0. Hours appear only from 3600 seconds: 125 gives "02:05", 3725 gives
// "01:02:05". Hours are not wrapped, and the largest 32-bit value still fits the buffer.
KQUnicodeString MPWaitingLobby::ElapsedText(std::int32_t s) {
    if (s < 0) s = 0;
    char text[24];
    if (s < 3600) std::snprintf(text, sizeof text, "%02d:%02d", (s / 60) % 60, s % 60);
    else std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
    return Wide(text);
}

// The order of the tests is the priority. A player on a waiting system is joining even if also an
// observer or marked dead, and an observer is never reported as out. A dead player counts as out
// only when the respawn type is 0; with respawn on, the status stays playing.
std::uint32_t MPWaitingLobby::StatusOf(const VokPlayerInfo& player) {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const KQSystemIDValue system = KQPlayerID(player.GetPlayerID()).mSystemID;
    // The consoles that joined during the round are the slaves of the waiting channel; its
    // master (the host) is in every channel's set of all systems and is playing.
    if (systems && KQSystemID::SetIncludesID(systems->GetSystemIDSet(kSystemChannel_Waiting, kSystemScope_Slaves), system))
        return kStatusJoining;
    if (player.StartedAsObserver()) return kStatusObserving;
    const VokGameInfo* local = Local();
    if (local && local->IsPlayerDead(KQPlayerID(player.GetPlayerID())))
        return local->GetRespawnType() != 0 ? kStatusPlaying : kStatusOut;
    return kStatusPlaying;
}

void MPWaitingLobby::Finish() {
    VokSceneContainer::Finish();
    mMainArea = dynamic_cast<KQContainer*>(FindChild("MAIN_AREA"));
    if (!mMainArea) return;
    // Finds the nth component of a kind by position, not by name: it takes the index of the "0"
    // child and adds n. The sixteen children of one kind must therefore stand next to each other
    // in MAIN_AREA, in row order. Inserting another child between HOST0 and HOST1 would shift
    // every later host mark by one. A missing first child gives null for the whole column.
    auto nth = [&](const char* first, std::int32_t n) -> KQComponent* {
        const std::int32_t at = mMainArea->FindChildIndex(first);
        return at < 0 ? nullptr : mMainArea->GetChild(static_cast<std::uint32_t>(at + n));
    };
    for (std::int32_t n = 0; n < kRows; ++n) {
        WaitingLobbyRow& row = mRows[n];
        row.mHost = nth("HOST0", n);
        row.mLocal = nth("LOCAL0", n);
        row.mPlayer = dynamic_cast<KQTextComponent*>(nth("PLAYER0", n));
        row.mGuestIcon = nth("GUEST_ICON0", n);
        row.mGuest = dynamic_cast<KQTextComponent*>(nth("GUEST0", n));
        row.mStatus = dynamic_cast<KQTextComponent*>(nth("STATUS0", n));
        row.mObserve = nth("OBSERVE0", n);
        // Rows 1, 3, 5 and so on get the odd colour; even rows keep the one they came with.
        if (KQComponent* background = nth("ROW0", n); background && n % 2)
            background->SetIndexedValue(0, static_cast<std::uint32_t>(screens::kRowColorOdd));
    }
    mInfo[0] = dynamic_cast<KQTextComponent*>(mMainArea->FindChild("INFO0"));
    mInfo[1] = dynamic_cast<KQTextComponent*>(mMainArea->FindChild("INFO1"));
}

// Shared by hiding and destruction. The list must name the same messages that Show registers, or a
// handler would outlive the showing.
void MPWaitingLobby::UnregisterShownHandlers() {
    for (std::uint16_t id : {kMsgID_MPTeamAssignment, kMsgID_ObserverModeAssignment, kMsgID_HostGameInfo})
        screens::UnregisterHandler(this, id);
}

void MPWaitingLobby::Show(bool visible) {
    // A repeated call with the same state stops here, so the handlers are not registered twice and
    // the legend is not reset twice.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        const IVokNetworkMgr* net = IVokNetworkMgr::Get();
        ShowLiveIcon(net && net->IsOnlineGame());
        RefreshInfoLines();
        RefreshRows();
        screens::ShowLegend(false, true, true, true, true);
        if (root) {
            root->SetLegendTextID(VokRootContainer::kLegendY, kLegendY);
            root->SetLegendTextID(VokRootContainer::kLegendX, kLegendX);
        }
        // What the host tells every console; nothing another client sends.
        for (std::uint16_t id : {kMsgID_MPTeamAssignment, kMsgID_ObserverModeAssignment})
            screens::RegisterHandler(this, id, &MPWaitingLobby::HandleRosterChanged, screens::kHandlersWhileShown,
                                     KQSenderRights::Host());
        screens::RegisterHandler(this, kMsgID_HostGameInfo, &MPWaitingLobby::HandleHostGameInfo,
                                 screens::kHandlersWhileShown, KQSenderRights::Host());
    } else {
        // The Y and X captions were replaced on show; they are put back here so that the next
        // screen does not inherit them.
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
        UnregisterShownHandlers();
    }
    // Runs for both directions: message boxes are on while the lobby is shown and off once it
    // hides.
    if (root) root->SetMessageBoxesEnabled(visible);
}

void MPWaitingLobby::HandleRosterChanged(KQGameMessage*) { RefreshRows(); }

void MPWaitingLobby::HandleHostGameInfo(KQGameMessage*) { RefreshInfoLines(); }

// In this class it runs on show and on each host game info message, so the elapsed time steps
// forward with those messages instead of ticking each second. Without a game description both
// lines keep their last text.
void MPWaitingLobby::RefreshInfoLines() {
    const VokGameInfo* local = Local();
    if (!local) return;
    if (mInfo[0]) {
        KQUnicodeString text = screens::Text(kLobbyKindText + static_cast<std::uint32_t>(local->GetLobbyConfig()));
        text += u": ";
        text += screens::Text(kMissionText);
        mInfo[0]->SetText(text);
    }
    if (mInfo[1]) {
        KQUnicodeString text = ElapsedText(static_cast<std::int32_t>(local->GetElapsedTime()));
        text += screens::Text(kElapsedText);
        mInfo[1]->SetText(text);
    }
}

void MPWaitingLobby::RefreshRows() {
    // Every row is blanked first because only rows with a player are filled below; otherwise a
    // player who left would stay visible at the end of the list.
    for (WaitingLobbyRow& row : mRows) {
        for (KQComponent* c : {row.mHost, row.mLocal, row.mGuestIcon, row.mObserve}) ShowIf(c, false);
        for (KQTextComponent* text : {row.mPlayer, row.mGuest, row.mStatus})
            if (text) text->SetText(KQUnicodeString());
    }
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // Stays -1 without a network manager, so the slot loop never runs and net is not dereferenced.
    const std::int32_t highest = net ? net->GetLastPlayerIndex() : -1;
    std::int32_t filled = 0, local = -1;
    // Blue, gold, then the rest, whatever the lobby kind.
    for (std::int32_t squad = 0; squad < 3; ++squad)
        for (std::int32_t slot = 0; slot <= highest && filled < kRows; ++slot) {
            const VokPlayerInfo* player = net->GetPlayerInfoAt(slot);
            // Player slots can have gaps; an empty one is skipped without using up a row.
            if (!player) continue;
            const std::int32_t own = player->GetSquad();
            // Passes 0 and 1 take exactly that squad, and pass 2 takes every other value, so no
            // player is listed twice. Slots 0 to 3 with squads 1, 0, 5, 0 come out in the order 1,
            // 3, 0, 2.
            if (squad == 2 ? own == 0 || own == 1 : own != squad) continue;
            // Remembers the first row that belongs to this console, for the trace line only; it
            // stays -1 when there is none.
            if (local < 0 && systems && player->GetSystemID() == systems->GetLocalSystemID()) local = filled;
            FillRow(mRows[filled++], *player);
        }
    TraceScreenRows("WAITING_LOBBY", filled, local);
}

// Expects a row already blanked by RefreshRows, and sets text, visibility and colour for one
// player.
void MPWaitingLobby::FillRow(WaitingLobbyRow& row, const VokPlayerInfo& player) {
    KQUnicodeString name;
    name.Set(player.GetDisplayName().CStr());
    // The name goes into both text components, which stand in for each other: the guest flag below
    // shows one and hides the other.
    if (row.mPlayer) row.mPlayer->SetText(name);
    if (row.mGuest) row.mGuest->SetText(name);
    if (row.mStatus) row.mStatus->SetStringID(static_cast<std::int32_t>(StatusOf(player)));
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // The host is the master of the simulation channel. The mark belongs to a system, so several
    // players on one console all get it, as they do the local mark.
    ShowIf(row.mHost, systems && player.GetSystemID() == systems->GetMasterSystemID(kSystemChannel_Sim));
    ShowIf(row.mLocal, systems && player.GetSystemID() == systems->GetLocalSystemID());
    const bool guest = player.GetOnlineUserInfo().IsOnlineGuest();
    ShowIf(row.mGuestIcon, guest);
    ShowIf(row.mGuest, guest);
    ShowIf(row.mPlayer, !guest);
    ShowIf(row.mObserve, player.StartedAsObserver());
    const std::int32_t squad = player.GetSquad();
    // Squads other than 0 and 1 share one colour, matching the third pass in RefreshRows.
    const std::int32_t color = squad == 0   ? MPGameLobby::kBlueColor
                               : squad == 1 ? MPGameLobby::kGoldColor
                                            : MPGameLobby::kOtherColor;
    for (KQComponent* c : {row.mHost, row.mLocal, row.mGuestIcon, row.mObserve})
        if (c) c->SetIndexedValue(0, static_cast<std::uint32_t>(color));
    for (KQTextComponent* text : {row.mPlayer, row.mGuest, row.mStatus})
        if (text) text->SetColorID(color);
}

void MPWaitingLobby::ProcessMessage(KQGameMessage* msg) {
    if (msg && msg->GetMessageID() == kMsgID_XBtnNew) {
        const std::uint8_t controller = msg->GetSenderPlayerNdx();
        const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
        // The sender index is checked before it is used to look up a local player. X is consumed
        // even when no request is made, so the base class never sees it.
        if (controller < kMaxControllers && systems)
            MPGameLobby::RequestNextXState("MPWaitingLobby", systems->GetLocalPlayerID(controller).GetByte());
        return;
    }
    // A does nothing here: its legend button is hidden.
    if (msg && msg->GetMessageID() == kMsgID_Accept) return;
    VokSceneContainer::ProcessMessage(msg);
}

void MPWaitingLobby::OnBack() {
    CloseSelf();
    OpenScreen("CLIENT_JOIN", true);
}

void MPWaitingLobby::OnDelete() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Only the multiplayer server may go from here to the settings screen; for a client the button
    // does nothing.
    if (!state || !state->InMultiplayerServerMode()) return;
    CloseSelf();
    OpenScreen("SERVER_SCREEN", true);
}
