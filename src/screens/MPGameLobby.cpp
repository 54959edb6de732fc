/*
 * Runs a multiplayer lobby screen that lists players by squad, shows summary lines and button
 * labels, and turns button presses into requests. Show registers the handlers for the host's
 * messages and draws once; after that a timer in UpdateRenderNode and the roster messages both
 * lead to Refresh. Refresh rebuilds the rows first, because the squad and ready counts gathered
 * there feed the info lines. Ready, team and observer changes are not applied here: they are sent
 * to the host, and the rows are read from the network manager's player records. Components are
 * looked up once in Finish, and a failed lookup leaves a null that the drawing code skips.
 */
#include "screens/MPGameLobby.h"

#include <cstdio>
#include <string>

#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

// The A button has two labels because it launches the game on the server but toggles the ready
// state on a client.
constexpr std::uint32_t kLegendAServer = 0xE00439;
constexpr std::uint32_t kLegendAClient = 0xE00428;
constexpr std::uint32_t kLegendY = 0xE00429;
constexpr std::uint32_t kLegendXTeam = 0xE0042D;
constexpr std::uint32_t kLegendXOther = 0xE0042E;
constexpr std::uint32_t kCountdownText = 0xE0004F;
// Compared with GetLobbyConfig. The lobby kind decides which states X steps through and which
// squads get rows.
constexpr std::int32_t kCoop = 2, kSolo = 3, kTeam = 4, kCampaign = 5;
// OnBack places this value in bits 16 to 23 of the game state word.
constexpr std::uint8_t kSinglePlayerMode = 1;
constexpr std::uint32_t kBackSound = 4;

KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

// Takes null so that callers can pass the result of a failed lookup without a check.
void ShowIf(KQComponent* component, bool on) {
    if (component) component->Show(on);
}

// A text is laid out again only when it changes: the rows are refreshed every two seconds
// and mostly stay as they were.
void SetText(KQTextComponent* text, const KQUnicodeString& value) {
    if (text && !(text->GetText() == value)) text->SetText(value);
}

// Whether the component shows exactly these characters, each widened as the text's Set widens it.
bool Shows(const KQTextComponent& text, const char* chars) {
    const KQUnicodeString& shown = text.GetText();
    const std::uint16_t length = shown.Length();
    // Testing chars[i] for the terminator first stops the loop before it can read past a narrow
    // text that is shorter than the shown one. The cast through unsigned char avoids sign
    // extension: byte 0xE9 must compare as 0x00E9, not 0xFFE9.
    for (std::uint16_t i = 0; i < length; ++i)
        if (!chars[i] || shown.CStr()[i] != static_cast<char16_t>(static_cast<unsigned char>(chars[i]))) return false;
    // A match also needs the narrow text to end here; with "AB" shown, "ABC" passes the loop but
    // fails this test.
    return !chars[length];
}

// The same for a narrow text, widened only when it changes.
void SetText(KQTextComponent* text, const char* chars) {
    if (text && !Shows(*text, chars)) text->SetText(Wide(chars));
}

using screens::SendToHost;

// The legend's X label follows the lobby kind: squads in a team lobby, play or observe else.
std::uint32_t LegendXText(std::int32_t lobby) { return lobby == kTeam ? kLegendXTeam : kLegendXOther; }

}  // namespace

// Removes the handlers so that no message is delivered to a destroyed screen, even if it is
// destroyed while still visible.
MPGameLobby::~MPGameLobby() { UnregisterHandlers(); }

// Observing takes priority over the squad. In co-op and campaign lobbies the squad is ignored, so
// a player on squad 0 there counts as playing, not as blue.
std::int32_t MPGameLobby::CurrentXState(const VokPlayerInfo& player, std::int32_t lobby) {
    if (player.StartedAsObserver()) return kStateObserve;
    if (lobby == kCoop || lobby == kCampaign) return kStatePlay;
    switch (player.GetSquad()) {
        case 0: return kStateBlue;
        case 1: return kStateGold;
        default: return kStatePlay;
    }
}

// Steps through blue, gold, play, observe and then corrects the result for the lobby kind. In a
// team lobby gold would lead to play, which becomes observe, and observe wraps round to blue. In a
// solo lobby observe would wrap to blue, which becomes play. Random teams are tested first, so
// they leave only play and observe whatever the lobby kind.
std::int32_t MPGameLobby::NextXState(std::int32_t current, std::int32_t lobby, bool randomTeams) {
    std::int32_t next = (current + 1) % 4;
    if (randomTeams) next = current == kStateObserve ? kStatePlay : kStateObserve;
    else if (lobby == kTeam && current == kStatePlay) next = kStateBlue;
    else if (lobby == kTeam && next == kStatePlay) next = kStateObserve;
    else if (lobby == kSolo && next == kStateBlue) next = kStatePlay;
    else if (lobby == kCoop || lobby == kCampaign) next = current == kStateObserve ? kStateBlue : kStateObserve;
    return next;
}

// Locked teams withdraw X altogether, even where observers are allowed. Otherwise a team lobby
// offers it without observers too, since squads can still be changed.
bool MPGameLobby::OffersX(bool observersAllowed, bool teamsLocked, std::int32_t lobby) {
    return !teamsLocked && (observersAllowed || lobby == kTeam);
}

KQUnicodeString MPGameLobby::SetupTimeText(float seconds) {
    // Adding a half before the cast rounds to the nearest second: 89.6 becomes 90 and is shown as
    // "01:30s".
    const auto s = static_cast<std::int32_t>(seconds + 0.5f);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02ds", (s / 60) % 60, s % 60);
    return Wide(text);
}

void MPGameLobby::Finish() {
    VokSceneContainer::Finish();
    mCountdown = FindChild("LAUNCH_COUNT_DOWN");
    // The cast gives null if the child is missing or is not a container, and then no rows or info
    // lines are looked up.
    mMainArea = dynamic_cast<KQContainer*>(FindChild("MAIN_AREA"));
    if (mMainArea) {
        mTitles2 = mMainArea->FindChild("TITLES2");
        // Row n is made of the children that follow each row-0 component by n places.
        auto nth = [&](const char* first, std::int32_t n) -> KQComponent* {
            // This relies on the scene keeping the ten children of one kind next to each other and
            // in row order. If HOST0 sits at index 40, row 3 uses child 43, whatever that child is
            // called. A negative index means the first child was not found.
            const std::int32_t at = mMainArea->FindChildIndex(first);
            return at < 0 ? nullptr : mMainArea->GetChild(static_cast<std::uint32_t>(at + n));
        };
        for (std::int32_t n = 0; n < kRows; ++n) {
            LobbyRow& row = mRows[n];
            row.mPlayer = dynamic_cast<KQTextComponent*>(nth("PLAYER0", n));
            row.mGuestIcon = nth("GUEST_ICON0", n);
            row.mGuest = dynamic_cast<KQTextComponent*>(nth("GUEST0", n));
            row.mReady = nth("READY0", n);
            row.mObserve = nth("OBSERVE0", n);
            row.mHost = nth("HOST0", n);
            row.mRow = nth("ROW0", n);
            row.mLocalPlayer = nth("LOCAL_PLAYER0", n);
            // Rank groups are found by their full names, such as "RANK3", so unlike the components
            // above they may sit anywhere among the children.
            row.mRank = mMainArea->FindChild(("RANK" + std::to_string(n)).c_str());
            if (auto* rank = dynamic_cast<KQContainer*>(row.mRank))
                for (std::int32_t k = 0; k < kRankBoxes; ++k)
                    row.mRankBoxes[k] = rank->FindChild(("RANK_BOX" + std::to_string(k)).c_str());
            // Only rows 1, 3, 5, 7 and 9 are recoloured, which gives the list alternating stripes.
            if (row.mRow && n % 2) row.mRow->SetIndexedValue(0, static_cast<std::uint32_t>(screens::kRowColorOdd));
        }
        for (std::int32_t i = 0; i < kInfoLines; ++i) mInfo[i] = dynamic_cast<KQTextComponent*>(nth("INFO0", i));
    }
    RegisterHandlers();
}

void MPGameLobby::RegisterHandlers() {
    // Registered from Finish rather than Show, so the countdown handler does not depend on the
    // lobby being visible. Only the host may send this message.
    screens::RegisterHandler(this, kMsgID_LaunchCountdown, &MPGameLobby::HandleLaunchCountdown, screens::kHandlersForLife,
                             KQSenderRights::Host());
}

void MPGameLobby::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_LaunchCountdown);
    UnregisterShownHandlers();
}

void MPGameLobby::UnregisterShownHandlers() {
    // These ids mirror the ones registered in Show; an id added there must be added here too, or
    // its handler outlives the hiding of the screen.
    for (std::uint16_t id : {kMsgID_SetSetupTimeRemaining, kMsgID_MPTeamAssignment, kMsgID_PlayerReadyAssign,
                             kMsgID_ObserverModeAssignment, kMsgID_ServerOptionsUpdate})
        screens::UnregisterHandler(this, id);
}

const VokGameInfo* MPGameLobby::Local() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetGameDescription() : nullptr;
}

bool MPGameLobby::IsSplitScreen() const {
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    // Without a network manager the game counts as split screen, so OnBack takes the local way out
    // instead of trying to leave a session.
    return !net || net->IsGameLocal();
}

bool MPGameLobby::IsServer() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InMultiplayerServerMode();
}

std::uint32_t MPGameLobby::NowMs() const {
    const KQClockMgr* clock = KQClockMgr::Get();
    // With no clock the time stays at 0, so the periodic refresh never comes due and only Show and
    // roster messages redraw the lobby.
    return clock ? clock->GetRealTicks() : 0;
}

void MPGameLobby::Show(bool visible) {
    // Repeated calls with the same value stop here; otherwise the handlers would be registered
    // again and the setup timer started again.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        const VokGameInfo* local = Local();
        // The setup timer is started only by the server, and only when the game description asks
        // for an automatic start. The cast is needed because StartSetupTimer is called on the
        // concrete state manager.
        if (auto* manager = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get());
            manager && manager->InMultiplayerServerMode() && local && local->IsFlagSet(kGameInfoFlag_AutoStart))
            manager->StartSetupTimer();
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        const IVokNetworkMgr* net = IVokNetworkMgr::Get();
        const bool live = net && net->IsOnlineGame();
        ShowIf(mTitles2, live);
        // What the host tells every console; nothing another client sends.
        screens::RegisterHandler(this, kMsgID_SetSetupTimeRemaining, &MPGameLobby::HandleSetupTimeRemaining,
                                 screens::kHandlersForLife, KQSenderRights::Host());
        // These four messages share one handler because each is only a signal to read the whole
        // roster again.
        for (std::uint16_t id : {kMsgID_MPTeamAssignment, kMsgID_PlayerReadyAssign, kMsgID_ObserverModeAssignment,
                                 kMsgID_ServerOptionsUpdate})
            screens::RegisterHandler(this, id, &MPGameLobby::HandleRosterChanged, screens::kHandlersWhileShown,
                                     KQSenderRights::Host());
        ShowLiveIcon(live);
        // Hidden on each opening, so a number left from an earlier countdown does not show until
        // the host sends a new one.
        ShowIf(mCountdown, false);
        // Without a game description X is not offered, because neither the flags nor the lobby
        // kind can be read.
        const bool x = local && OffersX(local->IsFlagSet(kGameInfoFlag_ObserversAllowed),
                                        local->IsFlagSet(kGameInfoFlag_TeamsLocked), local->GetLobbyConfig());
        screens::ShowLegend(true, true, true, x, true);
        if (root) {
            root->SetLegendTextID(VokRootContainer::kLegendA, IsServer() ? kLegendAServer : kLegendAClient);
            root->SetLegendTextID(VokRootContainer::kLegendY, kLegendY);
            root->SetCameFromLiveSelect(false);
        }
        // Stamped here so that the first timed refresh waits a full interval after the one on the
        // next line.
        mLastRefreshMs = NowMs();
        Refresh();
    } else {
        UnregisterShownHandlers();
        // The legend belongs to the root container and is shared between screens, so the lobby's
        // labels have to be taken back when it hides.
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

void MPGameLobby::UpdateRenderNode() {
    VokSceneContainer::UpdateRenderNode();
    // A hidden lobby does no refresh work; Show brings everything up to date when it opens again.
    if (!IsVisible()) return;
    const std::uint32_t now = NowMs();
    if (now > mLastRefreshMs + kRefreshMs) {
        Refresh();
        mLastRefreshMs = now;
    }
}

void MPGameLobby::HandleLaunchCountdown(KQGameMessage* msg) {
    // The payload's type is checked before it is read, and a message without a bool in first place
    // is dropped whole.
    if (!msg || !msg->GetPayloadChecked(0, kClassID_KQBool)) return;
    const bool counting = msg->GetPayloadBool(0);
    if (auto* text = dynamic_cast<KQTextComponent*>(mCountdown)) {
        // While counting, a message without a valid number still shows the component but leaves
        // its old text. When counting stops, the standard text is put back before the component is
        // hidden.
        if (counting && msg->GetPayloadChecked(1, kClassID_KQUShort))
            text->SetText(Wide(std::to_string(msg->GetPayloadUShort(1)).c_str()));
        else if (!counting)
            text->SetStringID(static_cast<std::int32_t>(kCountdownText));
    }
    ShowIf(mCountdown, counting);
}

void MPGameLobby::HandleSetupTimeRemaining(KQGameMessage* msg) {
    if (!msg || !msg->GetPayloadChecked(0, kClassID_KQFloat)) return;
    SetText(mInfo[3], SetupTimeText(msg->GetPayloadFloat(0)));
    // The line now shows a time that the stored numbers do not describe. Clearing the flag makes
    // the next RefreshInfoLines write its numbered lines even if those numbers have not changed.
    mInfoWritten = false;
}

void MPGameLobby::HandleRosterChanged(KQGameMessage*) {
    Refresh();
    // Restarts the interval, so a timed refresh does not follow straight after this one.
    mLastRefreshMs = NowMs();
}

// --- The rows

void MPGameLobby::Refresh() {
    // Must come first: it counts the ready, blue, gold and unassigned players, and
    // RefreshInfoLines prints from those counts.
    RefreshRows();
    RefreshInfoLines();
}

void MPGameLobby::RefreshRows() {
    // The counts are rebuilt from zero on every refresh, and stay at zero when there is no network
    // manager.
    mReadyCount = mBlueCount = mGoldCount = mUnassignedCount = 0;
    std::int32_t filled = 0;
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    if (net) {
        const VokGameInfo* local = Local();
        const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
        RowMarks marks;
        marks.live = net->IsOnlineGame();
        // In a local game, or without a system directory, the host and local player marks stay off
        // and the system ids are not looked up.
        marks.systemMarks = systems && !net->IsGameLocal();
        if (marks.systemMarks) {
            marks.hostSystem = systems->GetMasterSystemID(kSystemChannel_Sim);
            marks.localSystem = systems->GetLocalSystemID();
        }
        // Without a game description the lobby is treated as a team lobby, so all three groups are
        // listed. RefreshInfoLines falls back to the same kind.
        const std::int32_t lobby = local ? local->GetLobbyConfig() : kTeam;
        const std::int32_t highest = net->GetLastPlayerIndex();
        // Blue first (not in a solo lobby), then gold (only in a team lobby), then the rest.
        const std::int32_t squads[] = {0, 1, 2};
        for (std::int32_t squad : squads) {
            if ((squad == 0 && lobby == kSolo) || (squad == 1 && lobby != kTeam)) continue;
            // The last index is included, and slots may be empty, hence the null test below. The
            // row limit also ends the counting, so the totals cover only players who got a row.
            for (std::int32_t slot = 0; slot <= highest && filled < kRows; ++slot) {
                const VokPlayerInfo* player = net->GetPlayerInfoAt(slot);
                if (!player) continue;
                const std::int32_t own = player->GetSquad();
                // The third pass takes every squad value other than 0 and 1, so a player with
                // squad -1 or 2 lands among the unassigned.
                if (squad == 2 ? own == 0 || own == 1 : own != squad) continue;
                (squad == 0 ? mBlueCount : squad == 1 ? mGoldCount : mUnassignedCount)++;
                FillRow(mRows[filled++], *player, marks);
                if (player->IsReady()) ++mReadyCount;
            }
        }
    }
    // Each row is written once a refresh: the rows after the players are emptied.
    for (; filled < kRows; ++filled) {
        LobbyRow& row = mRows[filled];
        SetText(row.mPlayer, KQUnicodeString());
        SetText(row.mGuest, KQUnicodeString());
        // Clears what an earlier, longer roster left behind. The row's background is left alone,
        // so the empty stripes stay visible.
        for (KQComponent* c : {row.mGuestIcon, row.mReady, row.mObserve, row.mHost, row.mLocalPlayer}) ShowIf(c, false);
        for (KQComponent* box : row.mRankBoxes) ShowIf(box, false);
    }
}

// Expects a row that may hold another player's data, so it sets each mark on or off explicitly and
// does not rely on a cleared row.
void MPGameLobby::FillRow(LobbyRow& row, const VokPlayerInfo& player, const RowMarks& marks) {
    const std::int32_t squad = player.GetSquad();
    const std::int32_t color = squad == 0 ? kBlueColor : squad == 1 ? kGoldColor : kOtherColor;
    ShowIf(row.mHost, marks.systemMarks && player.GetSystemID() == marks.hostSystem);
    ShowIf(row.mLocalPlayer, marks.systemMarks && player.GetSystemID() == marks.localSystem);
    const char* name = player.GetDisplayName().CStr();
    SetText(row.mPlayer, name);
    // The name goes into both text components, and the guest flag below decides which of the two
    // is visible.
    SetText(row.mGuest, name);
    const bool guest = player.GetOnlineUserInfo().IsOnlineGuest();
    ShowIf(row.mPlayer, !guest);
    ShowIf(row.mGuest, guest);
    ShowIf(row.mGuestIcon, guest);
    ShowIf(row.mReady, player.IsReady());
    ShowIf(row.mObserve, player.StartedAsObserver());
    ShowIf(row.mRank, marks.live);
    // Outside an online game the rank is 0, so no box passes the test below. With rank 3, boxes 0,
    // 1 and 2 are shown.
    const std::int32_t rank = marks.live ? player.GetOnlineUserInfo().GetRank() : 0;
    for (std::int32_t k = 0; k < kRankBoxes; ++k)
        if (KQComponent* box = row.mRankBoxes[k]) {
            box->Show(k < rank);
            if (marks.live) box->SetIndexedValue(0, static_cast<std::uint32_t>(color));
        }
    for (KQComponent* c : {row.mHost, row.mGuestIcon, row.mReady, row.mObserve, row.mLocalPlayer})
        if (c) c->SetIndexedValue(0, static_cast<std::uint32_t>(color));
    for (KQTextComponent* text : {row.mPlayer, row.mGuest})
        if (text) text->SetColorID(color);
}

void MPGameLobby::RefreshInfoLines() {
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    const VokGameInfo* local = Local();
    const std::int32_t players = net ? net->GetPlayerCount() : 0;
    const bool autoStart = local && local->IsFlagSet(kGameInfoFlag_AutoStart);
    // Without automatic start the time is 0, which the fourth line shows as "00:00s".
    const float setupSeconds = autoStart ? local->GetAutoStartTime() : 0.0f;
    // The four numbered lines are written again only when their numbers change.
    const InfoNumbers numbers = {mReadyCount, players, local ? local->GetMaxPlayers() : 0, mBlueCount, mGoldCount,
                                 setupSeconds};
    // The flag covers the first call, when nothing has been written yet, and the case where
    // HandleSetupTimeRemaining has replaced the fourth line.
    if (!mInfoWritten || !(numbers == mInfoNumbers)) {
        // Large enough for extreme values: two 32-bit numbers of 11 characters, the slash and "
        // Players" come to 31, plus the terminator.
        char text[48];
        std::snprintf(text, sizeof text, "%d/%d Ready", numbers.ready, numbers.players);
        SetText(mInfo[0], text);
        std::snprintf(text, sizeof text, "%d/%d Players", numbers.players, numbers.maxPlayers);
        SetText(mInfo[1], text);
        std::snprintf(text, sizeof text, "%d/%d", numbers.blue, numbers.gold);
        SetText(mInfo[2], text);
        SetText(mInfo[3], SetupTimeText(numbers.setupSeconds));
        mInfoNumbers = numbers;
        mInfoWritten = true;
    }
    SetText(mInfo[4], "Scores to Live");
    // The text itself never changes; showing or hiding the line tells whether scores are uploaded.
    ShowIf(mInfo[4], local && local->UploadScoresToLive());
    // Set on each refresh and not just in Show, so the label follows a lobby kind that changes
    // while the screen is open.
    if (VokRootContainer* root = VokRootContainer::Get())
        root->SetLegendTextID(VokRootContainer::kLegendX, LegendXText(local ? local->GetLobbyConfig() : kTeam));
}

// --- Buttons

void MPGameLobby::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_Accept: {
            const std::uint8_t controller = msg->GetSenderPlayerNdx();
            // On the server A asks the state manager to launch and sends no ready request. On a
            // client the controller index is range-checked before it is used to look up a player.
            if (IsServer()) {
                if (auto* manager = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get())) manager->SetLaunchGame(true);
            } else if (controller < kMaxControllers) {
                SendReady(controller);
            }
            return;
        }
        case kMsgID_XBtnNew: {
            const std::uint8_t controller = msg->GetSenderPlayerNdx();
            const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
            if (controller < kMaxControllers && systems) ExecuteXBtnAction(systems->GetLocalPlayerID(controller).GetByte());
            return;
        }
        // Other messages go to the base class, which this override would otherwise cut off from
        // them.
        default: VokSceneContainer::ProcessMessage(msg); return;
    }
}

void MPGameLobby::SendReady(std::uint8_t controller) {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    if (!systems) return;
    const KQPlayerID id = systems->GetLocalPlayerID(controller);
    const VokPlayerInfo* player = net ? net->GetPlayerInfo(id) : nullptr;
    // A player who cannot be found counts as not ready, so the request then asks for ready.
    const bool ready = player && player->IsReady();
    SendToHost(kMsgID_PlayerReadyRequest, controller, [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned char>(id.GetByte()));
        // Sends the wanted state, the opposite of the current one, rather than a bare toggle.
        out->AddPayload(!ready);
    });
}

// The screen name only prefixes the log lines; the request itself depends on the player, the lobby
// kind and the flags.
void MPGameLobby::RequestNextXState(const char* screen, std::uint8_t playerID) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* local = state ? state->GetGameDescription() : nullptr;
    if (!local) return;
    const std::string who = std::string(screen) + "::ExecuteXBtnAction - ";
    // Tested at the press as well, because Show decided whether to offer X when the lobby opened
    // and the flag may have changed since.
    if (local->IsFlagSet(kGameInfoFlag_TeamsLocked)) {
        KQChannelLine(0, (who + "Lock teams is on. No action allowed").c_str());
        return;
    }
    const IVokNetworkMgr* net = IVokNetworkMgr::Get();
    const VokPlayerInfo* player = net ? net->GetPlayerInfo(KQPlayerID(playerID)) : nullptr;
    if (!player) {
        KQChannelLine(0, (who + "playerInfo != NULL").c_str());
        return;
    }
    const std::int32_t lobby = local->GetLobbyConfig();
    const std::int32_t current = CurrentXState(*player, lobby);
    const std::int32_t next = NextXState(current, lobby, local->IsFlagSet(kGameInfoFlag_RandomTeams));
    // The controller index is unpacked from the player id and names the sender of the requests,
    // while the payload carries the whole id.
    const std::uint8_t controller = KQPlayerID(playerID).mControllerIdx;
    auto observe = [&](bool on) {
        SendToHost(kMsgID_RequestObserverMode, controller, [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned char>(playerID));
            out->AddPayload(on);
        });
    };
    // Observer mode is switched off before a squad is requested, and switched on only when
    // observing is the new state. From observe to blue the host gets observer off and then team 0;
    // from gold to observe it gets a single message, observer on.
    if (current == kStateObserve && next != kStateObserve) observe(false);
    if (next != kStateObserve && next != current)
        SendToHost(kMsgID_RequestTeamAssignment, controller, [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned char>(playerID));
            out->AddPayload(static_cast<int>(next));
        });
    if (next == kStateObserve && current != kStateObserve) observe(true);
    // Indexed by the state value, so the order must match the states that NextXState steps
    // through.
    static constexpr const char* kNames[] = {"blue squad", "gold squad", "play", "observe"};
    KQChannelLine(0, (who + "player: " + std::to_string(controller) + " requested to " + kNames[next]).c_str());
}

void MPGameLobby::OnBack() {
    // For a game that is not local, this only leaves the session and returns; neither this screen
    // nor the profile screen is touched here.
    if (!IsSplitScreen()) {
        if (IVokNetworkMgr* net = IVokNetworkMgr::Get()) net->LeaveSession();
        return;
    }
    if (IVokStateMgr* state = IVokStateMgr::Get()) {
        const std::uint32_t word = state->GetGameState();
        // Replaces only bits 16 to 23 with the single player mode and keeps the rest: 0x12345678
        // becomes 0x12015678.
        const std::uint32_t single = (word & 0xFF00FFFFu) | static_cast<std::uint32_t>(kSinglePlayerMode) << 16;
        KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* out) { out->AddPayloadULong(single); });
    }
    // Sent after the mode change, so the two messages go out in that order.
    KQSendMessage(kMsgID_Reset, KQMessageRoute::SendLocal());
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kBackSound);
    CloseSelf();
    OpenScreen("PROFILE_SELECTION", true);
}

void MPGameLobby::OnDelete() {
    // Only the server may go back to the server screen; on a client the button does nothing.
    if (!IsServer()) return;
    CloseSelf();
    OpenScreen("SERVER_SCREEN", true);
}
