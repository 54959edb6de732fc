/*
 * Runs the in-game action menu: it pauses the game and takes over the controls when shown, lists
 * the actions that fit the current game, and carries out the chosen one. ReadSituation gathers the
 * state, BuildItems turns it into ids, and BuildList puts them in the list widget; ProcessMessage
 * maps a selected row back to its id for ChooseItem. Quitting and ending go through a yes/no
 * dialog, with mDialogMode remembering the question until Answer. The flags mOpeningScreen and
 * mResumeOnClose tell the hiding half of Show what to leave alone, so they must be set before the
 * menu closes.
 */
#include "screens/ActionMenu.h"

#include <cstring>

#include "core/debug/KQDebugger.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/mission/MissionFile.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "hud/IVokDisplayMgr.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/root/IVokManagementScreen.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "render/font/KQFontMgr.h"
#include "screens/SaveLoadScreen.h"
#include "screens/VokScreenDialogs.h"
#include "sim/IVokScriptMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokEndOfGame.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"

namespace {

constexpr std::uint32_t kOpenSound = 9;
constexpr std::int32_t kNameColor = 107;
constexpr std::int32_t kBlueColor = 33;
constexpr std::int32_t kOtherSquadColor = 35;
constexpr std::uint32_t kSignInFeature = 3;
constexpr std::uint32_t kSignInParam = 1;
constexpr const char* kVehiclePrefix = "sp_vehicle_";

IVokStateMgr* State() { return IVokStateMgr::Get(); }
// Without a network manager the game counts as local.
bool IsSplitScreen() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    return !network || network->IsGameLocal();
}
bool IsLiveNetwork() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    return network && network->IsOnlineGame();
}
bool IsChildOfRootVisible(const char* name) {
    const VokRootContainer* root = VokRootContainer::Get();
    const KQComponent* child = root ? root->FindChild(name) : nullptr;
    return child && child->IsVisible();
}
// Rereads the saved games before looking, so a save made since the last menu is found. Only saves
// of the current mode count: a campaign save does not enable loading in a quick mission.
bool SaveOfCurrentKindExists() {
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data) return false;
    data->RefreshSavedGames();
    const std::int32_t kind = data->InCampaignMode() ? kSavedGameType_Campaign : kSavedGameType_QuickMission;
    for (std::uint32_t i = 0; i < data->GetNumSavedGames(); ++i) {
        const KQXSavedGame* save = data->GetSavedGame(i);
        if (save && save->GetType() == kind) return true;
    }
    return false;
}

}  // namespace

// Takes the handlers out before the object goes, so that no message is sent to a deleted menu.
ActionMenu::~ActionMenu() { ActionMenu::UnregisterHandlers(); }

// Tests only the part after the last slash or backslash, and the case has to match:
// "maps/sp_vehicle_01" passes, "sp_vehicle_maps/one" does not. A null name gives false.
bool ActionMenu::IsVehicleMissionName(const char* fileName) {
    if (!fileName) return false;
    const char* base = fileName;
    for (const char* c = fileName; *c; ++c)
        if (*c == '/' || *c == '\\') base = c + 1;
    return std::strncmp(base, kVehiclePrefix, std::strlen(kVehiclePrefix)) == 0;
}

// Works from the situation alone and reads no game state itself. The order of the calls is the
// order of the rows. A single player gets save, load and end mission; a network host gets kick,
// manage and end mission; a split-screen host only end mission; a client none of these.
std::uint32_t ActionMenu::BuildItems(const Situation& s, Item (&items)[kMaxItems]) {
    std::uint32_t n = 0;
    auto add = [&](std::uint32_t id, bool enabled) {
        // Items past the capacity of the array are dropped without notice, so a new item may need
        // a larger kMaxItems.
        if (n < kMaxItems) items[n++] = Item{id, enabled};
    };
    add(kResume, true);
    if (!s.guest) add(s.signedIn ? kOnlineFeatures : kSignIn, true);
    add(kQuit, true);
    add(kConsole, true);
    // A vehicle mission rules out the camera item in single player, the first-person-only flag in
    // multiplayer. The next line also drops it when more than one player is active here.
    const bool camera = s.singlePlayer ? !s.vehicleMission : !s.firstPersonOnly;
    if (s.activePlayers <= 1 && camera) add(s.defaultCameraView ? kCameraToDefault : kCameraToOther, true);
    if (s.singlePlayer) {
        // Save and load stay in the list when they can't be used and are only disabled, so the
        // rows below them don't move.
        add(kSave, !s.gameEnded);
        add(kLoad, s.saveOfKindExists);
        add(kEndMission, true);
    } else if (s.host) {
        if (!s.splitScreen) {
            add(kKickPlayers, true);
            add(kManagePlayers, true);
        }
        add(kEndMission, true);
    }
    return n;
}

void ActionMenu::Finish() {
    KQContainer::Finish();
    // Clears the bit directly instead of calling Show(false), whose hiding half also deals with
    // controls and pause.
    SetStateBits(kState_Visible, false);
    // A child that is missing or of another type leaves the pointer null, which is why the members
    // set here are tested before each use.
    mList = dynamic_cast<BarrelList*>(FindChild("LIST"));
    if (mList) mList->SetReportItem(false);
    for (const char* icon : {"PAL_ICON0", "PAL_ICON1"})
        if (KQComponent* c = FindChild(icon)) c->Show(false);
    mPlayerName = dynamic_cast<KQTextComponent*>(FindChild("PLAYER_NAME"));
    mGuestIcon = FindChild("GUEST_ICON");
    if (auto* bg = dynamic_cast<KQContainer*>(FindChild("BG"))) mLiveIcon = bg->FindChild("LIVE_ICON");
}

void ActionMenu::UpdateRenderNode() {
    if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
    KQContainer::UpdateRenderNode();
}

void ActionMenu::RegisterHandlers() {
    screens::RegisterHandler(this, kMsgID_XboxLogoffComplete, &ActionMenu::HandleLogoffComplete, screens::kHandlersForLife);
    screens::RegisterHandler(this, kMsgID_ControllingPlayer, &ActionMenu::HandleControllingPlayer, screens::kHandlersForLife);
}

void ActionMenu::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_XboxLogoffComplete);
    screens::UnregisterHandler(this, kMsgID_ControllingPlayer);
}

void ActionMenu::HandleControllingPlayer(KQGameMessage* msg) {
    // The payload's type is checked before it is read; a message without the byte changes nothing.
    if (!msg->GetPayloadChecked(0, kClassID_KQUChar)) return;
    const std::uint8_t controller = msg->GetPayloadUChar(0);
    // Only the four local controllers can hold the menu.
    if (controller >= kMaxSplitScreenViews) {
        KQChannelLine(0, "ActionMenu: a controlling player out of range is ignored: ", static_cast<std::uint32_t>(controller));
        return;
    }
    // Later used as an index for the local player info and the camera mode, which is why the range
    // is checked first.
    mControllingPlayer = controller;
}

void ActionMenu::HandleLogoffComplete(KQGameMessage*) {
    if (!IsVisible()) return;
    // Forgets an open question, so a YES that still arrives finds no mode and does nothing.
    mDialogMode = kDialogNone;
    if (mList) mList->SelectItem(0);
}

// Values that depend on the controlling player keep their defaults in Situation while nobody holds
// the menu. The state manager itself must exist; the other managers may be missing.
ActionMenu::Situation ActionMenu::ReadSituation() const {
    Situation s;
    const IVokStateMgr* state = State();
    s.singlePlayer = state->InSinglePlayerMode();
    // A machine that reports both the server and the client mode does not count as host here.
    s.host = state->InMultiplayerServerMode() && !state->InMultiplayerClientMode();
    s.splitScreen = IsSplitScreen();
    s.activePlayers = 0;
    for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i) s.activePlayers += state->IsPlayerActive(i) ? 1 : 0;
    const VokGameInfo* game = state->GetGameDescription();
    s.firstPersonOnly = game && game->IsFlagSet(kGameInfoFlag_FirstPersonOnly);
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    s.vehicleMission = mission && IsVehicleMissionName(mission->GetFileName().CStr());
    if (VokStateMgr* full = VokStateMgr::Get(); full && mControllingPlayer != kNoController) {
        const VokPlayerInfo& player = full->GetLocalPlayerInfo(static_cast<std::uint32_t>(mControllingPlayer));
        s.signedIn = player.IsLoggedInToLive();
        s.guest = player.GetOnlineUserInfo().IsOnlineGuest();
    }
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    if (sim && mControllingPlayer != kNoController)
        s.defaultCameraView = sim->IsCameraModeZero(static_cast<std::uint32_t>(mControllingPlayer));
    const IVokScriptMgr* scripts = IVokScriptMgr::Get();
    s.gameEnded = scripts && scripts->IsGameEnded();
    // The test for single player comes first, so multiplayer games skip the refresh of the saved
    // games.
    s.saveOfKindExists = s.singlePlayer && SaveOfCurrentKindExists();
    return s;
}

// Fills texts, ids and enabled flags in step, so a row number in the widget is also the index into
// mItemIDs and mItemEnabled. ProcessMessage depends on this. An item's id is also the id of its
// text.
void ActionMenu::BuildList() {
    Item items[kMaxItems];
    const std::uint32_t count = BuildItems(ReadSituation(), items);
    mItemIDs.SetSize(0);
    mItemEnabled.SetSize(0);
    KQArray16<KQUnicodeString> texts;
    for (std::uint32_t i = 0; i < count; ++i) {
        KQAppend(texts, screens::Text(items[i].id));
        KQAppend(mItemIDs, items[i].id);
        KQAppend(mItemEnabled, items[i].enabled);
    }
    if (!mList) return;
    mList->SetItemTexts(texts);
    for (std::uint16_t i = 0; i < mItemEnabled.Size(); ++i) mList->SetItemEnabled(i, mItemEnabled[i]);
    mList->SelectItem(0);
}

void ActionMenu::ShowPlayerLine() {
    bool signedIn = false;
    bool guest = false;
    VokStateMgr* full = VokStateMgr::Get();
    if (full && mControllingPlayer != kNoController) {
        const VokPlayerInfo& player = full->GetLocalPlayerInfo(static_cast<std::uint32_t>(mControllingPlayer));
        signedIn = player.IsLoggedInToLive();
        guest = player.GetOnlineUserInfo().IsOnlineGuest();
        if (signedIn) {
            // Outside an online game the name has one fixed colour; online it shows the squad,
            // with squad 0 in one colour and any other squad in the second.
            const std::int32_t colour = !IsLiveNetwork() ? kNameColor : (player.GetSquad() == 0 ? kBlueColor : kOtherSquadColor);
            if (mPlayerName) {
                mPlayerName->SetText(player.GetOnlineUserInfo().GetGamertag());
                mPlayerName->SetColorID(colour);
            }
            if (mGuestIcon) mGuestIcon->SetIndexedValue(0, static_cast<std::uint32_t>(colour));
        }
    }
    // Without a signed-in player the name is hidden, not emptied, so the old text stays in the
    // component until the next sign-in.
    if (mPlayerName) mPlayerName->Show(signedIn);
    if (mGuestIcon) mGuestIcon->Show(guest);
    if (mLiveIcon) mLiveIcon->Show(signedIn);
    for (const char* icon : {"PAL_ICON0", "PAL_ICON1"})
        if (KQComponent* c = FindChild(icon)) c->Show(false);
}

void ActionMenu::Show(bool visible) {
    // Read before the base class changes it: the code below has to tell a real opening or closing
    // from a repeated call, so that a second Show(true) does not pause again.
    const bool wasVisible = IsVisible();
    KQContainer::Show(visible);
    IVokInputMgr* input = IVokInputMgr::Get();
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        if (IsChildOfRootVisible("CONSOLE")) CloseScreen("CONSOLE");
        mResumeOnClose = true;
        // Skipped when the menu comes back from a screen it opened itself, since closing for that
        // screen left the front-end controls on.
        if (!mOpeningScreen && input) {
            input->ResetAllAvatarActions();
            input->SetFrontEndControls(true, kInputAllPlayers);
        }
        // Single player and split screen stop; a system-link or online game runs on.
        if (!wasVisible && root) root->PauseIfOffline();
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kOpenSound);
        if (mList) mList->Show(true);
        SetCurrentComponentAll(mList);
        BuildList();
        ShowPlayerLine();
        mOpeningScreen = false;
        return;
    }
    // While the equipment screen is up, neither the controls nor the pause are touched.
    if (!IsChildOfRootVisible("EQUIP_SETUP")) {
        if (wasVisible && !mOpeningScreen && input) {
            const IVokDisplayMgr* display = IVokDisplayMgr::Find();
            // In letterbox mode the player gets only the quit controls, not the full game
            // controls.
            if (display && display->IsLetterBoxMode()) input->SetQuitOnlyControls();
            else input->SetGameControls(kInputAllPlayers);
        }
        // ChooseItem clears the flag before the save and load screen, and the pause then outlasts
        // the menu.
        if (mResumeOnClose && wasVisible) {
            if (VokStateMgr* full = VokStateMgr::Get()) full->ActivateControllersOfActivePlayers();
            if (root) root->Resume();
        }
    }
    mResumeOnClose = false;
    // When another screen takes over, the player is kept so that the menu still belongs to them on
    // return; otherwise the next player can claim it.
    if (!mOpeningScreen) mControllingPlayer = kNoController;
}

void ActionMenu::ProcessMessage(KQGameMessage* msg) {
    // With no controlling player set, messages from every player get through.
    if (!msg) return;
    // The menu is its controlling player's alone.
    if (mControllingPlayer != kNoController && msg->GetSenderPlayerNdx() != mControllingPlayer) return;
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        KQContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (screens::StartsWith(name, "LIST_BTN")) {
        if (!mList) return;
        // The row comes from the list's own index; the button name only shows that the selection
        // was made in the list.
        const std::int32_t index = mList->GetNextIndex();
        if (index < 0 || index >= static_cast<std::int32_t>(mItemIDs.Size())) return;
        const auto at = static_cast<std::uint16_t>(index);
        // A disabled row can still be selected, so it is refused here.
        if (!mItemEnabled[at]) return;
        ChooseItem(mItemIDs[at], msg);
    } else if (name == "YES") {
        Answer();
    }
}

void ActionMenu::Ask(std::int32_t mode, std::uint32_t textID) {
    // The dialog answers only YES, so the question has to be stored for Answer to know what was
    // confirmed.
    mDialogMode = mode;
    screens::OpenDialog(*this, "DIALOG_YESNO", textID, screens::DialogButton::No);
}

// Items that open another screen set mOpeningScreen before CloseSelf, because hiding the menu
// reads it to decide whether to give back the game controls and forget the player.
void ActionMenu::ChooseItem(std::uint32_t id, const KQGameMessage* msg) {
    const IVokStateMgr* state = State();
    switch (id) {
        case kResume: CloseSelf(); break;
        case kQuit:
            // The server mode is tested first, so a machine that is both server and client gets
            // the host's text.
            Ask(kDialogQuit, state->InMultiplayerServerMode()   ? kQuitHostText
                             : state->InMultiplayerClientMode() ? kQuitClientText
                                                                : kQuitText);
            break;
        case kConsole:
            CloseAllScreens();
            // Set after the closing, because hiding this menu can switch the game controls back on
            // and would override the console's.
            if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetConsoleControls();
            OpenScreen("CONSOLE", true);
            break;
        case kEndMission: Ask(kDialogEnd, state->InMultiplayerServerMode() ? kEndHostText : kEndText); break;
        case kSignIn:
            mOpeningScreen = true;
            if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get())
                online->SetUIXFeatureToStart(kSignInFeature, msg->GetSenderPlayerNdx(), kSignInParam);
            CloseSelf();
            OpenScreen("UIX_BKGRND", true);
            break;
        case kOnlineFeatures:
            mOpeningScreen = true;
            CloseSelf();
            OpenScreen("LIVE_FEATURES", true);
            break;
        case kSave:
        case kLoad: {
            const VokRootContainer* root = VokRootContainer::Get();
            // The screen learns its mode before it opens; if it is missing or of another type,
            // this step is skipped.
            if (auto* screen = root ? dynamic_cast<SaveLoadScreen*>(root->FindChild("SAVE_LOAD")) : nullptr)
                screen->SetLoadMode(id == kLoad);
            // The game stays suspended while the save and load screen is up.
            mResumeOnClose = false;
            mOpeningScreen = true;
            CloseSelf();
            OpenScreen("SAVE_LOAD", true);
            break;
        }
        case kKickPlayers:
        case kManagePlayers:
            mOpeningScreen = true;
            if (VokRootContainer* root = VokRootContainer::Get())
                if (auto* screen = dynamic_cast<IVokManagementScreen*>(root->FindChild("MANAGE_SERVER")))
                    screen->SetMode(id == kManagePlayers ? 1 : 0);
            CloseSelf();
            OpenScreen("MANAGE_SERVER", true);
            break;
        case kCameraToOther:
        case kCameraToDefault:
            // Sent before CloseSelf, since hiding the menu resets mControllingPlayer and the
            // message would then go out in the name of player 0.
            KQSendMessage(kMsgID_ToggleCameraView, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                out->SetSenderPlayerNdx(static_cast<std::uint8_t>(mControllingPlayer == kNoController ? 0 : mControllingPlayer));
                out->AddPayload(true);
            });
            CloseSelf();
            break;
        default: break;
    }
}

// Carries out the question kept in mDialogMode. The mode is cleared first, so a second YES, or one
// without a question, does nothing.
void ActionMenu::Answer() {
    const std::int32_t mode = mDialogMode;
    mDialogMode = kDialogNone;
    const IVokStateMgr* state = State();
    if (mode == kDialogQuit) {
        // Read before the screens close and the session is left, so the choice below rests on the
        // mode the player was in when answering.
        const bool multiplayer = state->InMultiplayerMode();
        CloseAllScreens();
        // A multiplayer game leaves its session and sends no main menu message from here; any
        // other game sends that message. In multiplayer without a network manager neither happens.
        if (IVokNetworkMgr* network = IVokNetworkMgr::Get(); multiplayer && network) network->LeaveSession();
        else if (!multiplayer) KQSendMessage(kMsgID_MainMenu, KQMessageRoute::SendLocal());
    } else if (mode == kDialogEnd) {
        CloseAllScreens();
        // The scores go out before the game is ended on the next line.
        if (VokRulesMgr* rules = VokRulesMgr::Get()) rules->SendScoresNow();
        VokEndGameForReview(0, -1, KQString(), false);
    }
}
