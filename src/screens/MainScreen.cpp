/*
 * Builds the top menu and turns its selections into other screens, and also runs work that has to
 * wait until the menu is on screen. Its message handlers are registered in Initialize and last for
 * the screen's life, so they can run while it is hidden; mostly they set flags or test visibility
 * before opening a dialog. UpdateRenderNode then acts on the flags: it validates content packages
 * step by step and shows pending notices. The dialogs share a few button names, so mDialogMode
 * records which question is open and ProcessMessage reads it when the answer arrives. Show clears
 * that mode and rebuilds the menu from the current online state.
 */
#include "screens/MainScreen.h"

#include <cstdio>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"

namespace {

// Read when Finish sets the version text, so changing the console variable later does not alter a
// text already set.
bool gShowVersion = true;
KQConsoleVariable gShowVersionVariable("version", &gShowVersion, "bool", 0);

// Must name the same messages as RegisterHandlers: UnregisterHandlers walks this list and then
// asserts that no registration is left.
constexpr std::uint16_t kLifeMessages[] = {kMsgID_XboxConnectionStatus, kMsgID_OnlineSearchResultsAvailable,
                                           kMsgID_LogonComplete,        kMsgID_XboxLogoffComplete,
                                           kMsgID_CannotJoinOnlineGame, kMsgID_GameStateChanged};

constexpr std::uint8_t kModeClient = 3;
constexpr std::uint8_t kPhasePreShell = 2;
constexpr std::uint8_t kPhaseShell = 3;

VokStateMgr* State() { return dynamic_cast<VokStateMgr*>(IVokStateMgr::Get()); }
IKQXboxOnlineMgr* Online() { return IKQXboxOnlineMgr::Get(); }
// A pending logoff already counts as offline, so the menu offers sign-in again and entry 3 does
// not open the online features.
bool IsOnline() {
    const IKQXboxOnlineMgr* online = Online();
    return online && online->IsOnline() && !online->IsLogoffPending();
}
bool HasProfile() {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data && data->GetSinglePlayerDossier();
}

}  // namespace

MainScreen::~MainScreen() = default;

KQUnicodeString MainScreen::VersionText(std::uint32_t version) {
    char text[64];
    std::snprintf(text, sizeof text, "v2.%u.%u.%u %s", version >> 24, (version >> 16) & 0xFFu, version & 0xFFu, "DEBUG");
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

void MainScreen::Initialize() {
    RegisterHandlers();
    VokSceneContainer::Initialize();
}

void MainScreen::RegisterHandlers() {
    using screens::RegisterHandler;
    constexpr std::int32_t life = screens::kHandlersForLife;
    RegisterHandler(this, kMsgID_XboxConnectionStatus, &MainScreen::HandleXboxConnectionStatus, life);
    RegisterHandler(this, kMsgID_OnlineSearchResultsAvailable, &MainScreen::HandleOnlineSearchResults, life);
    RegisterHandler(this, kMsgID_LogonComplete, &MainScreen::HandleLogonComplete, life);
    RegisterHandler(this, kMsgID_XboxLogoffComplete, &MainScreen::HandleLogoffComplete, life);
    RegisterHandler(this, kMsgID_CannotJoinOnlineGame, &MainScreen::HandleCannotJoinOnlineGame, life);
    RegisterHandler(this, kMsgID_GameStateChanged, &MainScreen::HandleGameStateChanged, life);
}

void MainScreen::UnregisterHandlers() {
    for (std::uint16_t id : kLifeMessages) screens::UnregisterHandler(this, id);
    const IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    KQASSERT(!mgr || !mgr->IsProcessorRegistered(this));
}

void MainScreen::Finish() {
    VokSceneContainer::Finish();
    mMainBox = dynamic_cast<BarrelList*>(FindChild("MAIN_BOX"));
    auto* version = dynamic_cast<KQTextComponent*>(FindChild("VERSION"));
    if (version && gShowVersion) {
        const IVokRulesMgr* rules = IVokRulesMgr::Get();
        version->SetText(VersionText(rules ? rules->GetVersion() : 0));
    }
}

// Rewrites every entry's text and enabled state, then restores the selection. Because of the
// Reset, a caller that wants to keep the player's place must store it in mRememberedItem first.
void MainScreen::BuildMenu() {
    if (!mMainBox) return;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        if (i == kOnlineEntry) continue;
        mMainBox->SetItemText(static_cast<std::int32_t>(i), screens::Text(kEntryIDs[i]));
        mMainBox->SetItemEnabled(static_cast<std::int32_t>(i), true);
    }
    // The online entry has three states: signed in, signing in (disabled, so that a second sign-in
    // can't be started), and offline.
    const IKQXboxOnlineMgr* online = Online();
    std::uint32_t label = kOnlineSignedIn;
    bool enabled = true;
    if (!IsOnline()) {
        const bool logon = online && online->IsLogonInProgress();
        label = logon ? kOnlineSigningIn : kOnlineSignIn;
        enabled = !logon;
    }
    mMainBox->SetItemText(kOnlineEntry, screens::Text(label));
    mMainBox->SetItemEnabled(kOnlineEntry, enabled);
    mMainBox->Reset();
    mMainBox->SetReportItem(false);
    // The remembered entry may be out of range or disabled by now, as the online one is during a
    // sign-in. Entry 1, which leads to SINGLE_PLAYER, is taken instead.
    if (mRememberedItem < 0 || mRememberedItem >= mMainBox->GetCount() || !mMainBox->IsItemEnabled(mRememberedItem))
        mRememberedItem = 1;
    mMainBox->SelectItem(mRememberedItem);
}

// Focus has two levels: the list becomes current in the screen, then the list's own current item
// becomes current in the list. It runs after BuildMenu, which picks that item.
void MainScreen::FocusMainBox() {
    if (!mMainBox) return;
    SetCurrentComponentAll(mMainBox);
    if (KQComponent* current = mMainBox->GetCurrentComponent(0)) mMainBox->SetCurrentComponentAll(current);
}

void MainScreen::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    if (mMainBox) mMainBox->Show(true);
    SetButtonLegend();
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        // Stores the player's place before leaving, so the next showing returns to the same entry.
        if (mMainBox) mRememberedItem = mMainBox->GetNextIndex();
        if (root) root->SetMessageBoxesEnabled(false);
        screens::HideLegend();
        return;
    }
    if (root) root->SetMessageBoxesEnabled(true);
    SelectMainMovie();
    BuildMenu();
    mDialogMode.Clear();
    // Turns "left a client game" into a notice that UpdateRenderNode opens later, and drops the
    // first flag so that one departure gives one notice.
    if (mLeftClient) mDisconnectNoticeDue = true;
    mLeftClient = false;
    // Undoes the narrowing done by ActivatePlayer, so any controller can work the menu again.
    if (VokStateMgr* state = State()) state->ActivateAllControllers();
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    FocusMainBox();
    if (const IKQXboxOnlineMgr* online = Online(); online && online->IsAutoJoinGame()) StartJoin();
    if (IVokDataMgr* data = IVokDataMgr::Get(); data && data->DidDossierLoadFail()) {
        // Cleared before the dialog opens, so one failed load is reported once and not at each
        // return to the menu.
        data->ClearDossierLoadFailed();
        screens::OpenDialog(*this, "DIALOG_INFO", 0xE00387, screens::DialogButton::Ok);
    }
}

// Keeps the render node through ordinary hiding and showing; the base may release it only while
// the root is releasing the shell.
void MainScreen::ReleaseRenderNode() {
    const VokRootContainer* root = VokRootContainer::Get();
    if (root && root->IsShellReleasing()) VokSceneContainer::ReleaseRenderNode();
}

void MainScreen::SetButtonLegend() {
    screens::ShowLegend(true, false, false, false, false);
}

void MainScreen::OnBack() {
    if (mMainBox) mMainBox->Show(true);
    SetButtonLegend();
    mDialogMode.Clear();
}

// Makes this controller's player the only active one. The order matters: all players are
// deactivated, this one is activated, and only then are controllers matched to the active players.
// The dossier is applied before the voice setting is read, so the value stored locally and sent to
// the players' channel is the one from the profile. An index outside the controller range changes
// nothing.
void MainScreen::ActivatePlayer(std::uint32_t controller) {
    VokStateMgr* state = State();
    if (!state || controller >= kMaxControllers) return;
    state->DeactivateAllPlayers();
    state->ActivatePlayer(controller);
    state->ActivateControllersOfActivePlayers();
    VokPlayerOptions& options = state->GetPlayerOptions(controller);
    if (IVokDataMgr* data = IVokDataMgr::Get()) options.ApplyDossier(data->GetSinglePlayerDossier());
    const bool speakers = options.mVoiceOverSpeakers != 0;
    state->GetLocalPlayerInfo(controller).SetVoiceThroughSpeakers(speakers);
    std::uint8_t player = 255;
    state->GetPlayerID(player, controller);
    KQSendMessage(kMsgID_NotifyServerUsingVoiceOverSpeakers, KQMessageRoute::SendAll(kSystemChannel_Players),
                  [&](KQGameMessage* out) {
                      out->AddPayload(player);
                      out->AddPayload(speakers);
                  });
}

void MainScreen::OnEntry(std::uint32_t entry, std::uint32_t controller) {
    switch (entry) {
        case 0:
            CloseSelf();
            OpenScreen("OPTIONS", true);
            return;
        case 1:
        case 2:
            // Both game entries need a profile. Without one the player is asked first, no player
            // is activated and the menu stays open; YES then leads to SELECT_PROFILE.
            if (!HasProfile()) {
                mDialogMode.Set(kModeProfile);
                screens::OpenDialog(*this, "DIALOG_YESNO", kProfileQuestion, screens::DialogButton::Yes);
                return;
            }
            ActivatePlayer(controller);
            if (entry == 1) SelectSinglePlayerMovie();
            else SelectMultiplayerMovie();
            CloseSelf();
            OpenScreen(entry == 1 ? "SINGLE_PLAYER" : "MULTI_PLAYER", true);
            return;
        case 3:
            ActivatePlayer(controller);
            if (IsOnline()) {
                CloseSelf();
                OpenScreen("LIVE_FEATURES", true);
                return;
            }
            // The feature must be stored before UIX_BKGRND opens, because that screen reads it in
            // its Show. The 3 is MPUIXBackDrop::kLogonFeature.
            if (IKQXboxOnlineMgr* online = Online())
                online->SetUIXFeatureToStart(3, static_cast<std::uint8_t>(controller), 1);
            CloseSelf();
            OpenScreen("UIX_BKGRND", true);
            return;
        case 4:
            ActivatePlayer(controller);
            CloseSelf();
            OpenScreen("SELECT_PROFILE", true);
            return;
        default: return;
    }
}

// Call only with at least one failed package recorded. The list is emptied afterwards, so the same
// paths are not removed twice.
void MainScreen::RemoveInvalidContent() {
    KQASSERT(mInvalidContent.Size() > 0);
    if (KQModSystem* mods = KQModSystem::Get())
        for (std::uint32_t i = 0; i < mInvalidContent.Size(); ++i) mods->RemoveContentPackage(mInvalidContent[i]);
    mInvalidContent.RemoveAll();
}

void MainScreen::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // The payload's class is checked before it is read as an integer. The base handles the
    // navigation first, and the menu's legend is set again afterwards.
    if (msg->GetMessageID() == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt) &&
        msg->GetPayloadInt(0) == kUIMessage_Navigate) {
        VokSceneContainer::ProcessMessage(msg);
        SetButtonLegend();
        return;
    }
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const std::uint32_t controller = msg->GetSenderPlayerNdx();
    // From here on the message is a selection, and the component's name decides what it means.
    // Names not known here go to the base class.
    const KQString name = screens::SelectedName(msg);
    if (name == "YES") {
        // YES acts only on the profile question; the mode tells it apart from other dialogs with
        // the same button.
        if (mDialogMode.Is(kModeProfile)) {
            ActivatePlayer(controller);
            CloseSelf();
            OpenScreen("SELECT_PROFILE", true);
        }
        // The join question (mode 8) has no action for YES: the dialog only closes.
    } else if (name == "NO") {
    } else if (screens::StartsWith(name, "BTN_")) {
        // The name only shows that a menu button was pressed; which entry it was comes from the
        // list's index. A negative index becomes a huge unsigned number and ends in OnEntry's
        // default case.
        if (mMainBox) OnEntry(static_cast<std::uint32_t>(mMainBox->GetNextIndex()), controller);
    } else if (name == "DLG_BTN_LEFT" || name == "DLG_BTN_RIGHT") {
        const bool left = name == "DLG_BTN_LEFT";
        // With damaged content both buttons remove the failed packages, and the left one also
        // launches the downloader. With new content the right button just declines.
        if (mDialogMode.Is(kModeDamagedContent)) {
            RemoveInvalidContent();
            if (left && Online()) Online()->LaunchDownloader(static_cast<std::uint8_t>(controller));
        } else if (mDialogMode.Is(kModeNewContent)) {
            if (left && Online()) Online()->LaunchDownloader(static_cast<std::uint8_t>(controller));
        } else {
            KQASSERT(false);
            KQChannelLine(0, "Unknown dialog mode!");
            return;
        }
        if (!left) mDialogMode.Clear();
    } else if (name == "QUIT") {
        KQSendMessage(kMsgID_Quit, KQMessageRoute::SendLocal(), [](KQGameMessage* out) { out->AddPayload(true); });
    } else if (name == "CANCEL") {
        KQChannelLine(0, "Got here!");
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

// Maps a refusal reason to a text ID; reasons without a case of their own share the default text.
// Reason 15 is picked out by ShowServerDeniedReason before this is called.
std::uint32_t MainScreen::GetDeniedText(std::int32_t reason) {
    switch (reason) {
        case 0: return 0xE00221;
        case 2:
        case 3: return 0xE00256;
        case 4: return 0xE001BC;
        case 6: return 0xE00363;
        case 8: return 0xE00257;
        case 12: return 0xE001BE;
        case 14: return 0xE00362;
        case 16: return 0xE002C6;
        default: return 0xE00220;
    }
}

void MainScreen::ShowServerDeniedReason(std::int32_t reason) {
    screens::OpenDialog(*this, "DIALOG_INFO", reason == 15 ? kDisconnectText : GetDeniedText(reason),
                        screens::DialogButton::Ok);
    // This dialog already explains why the player is back at the menu, so the general disconnect
    // notice is dropped.
    mDisconnectNoticeDue = false;
}

// Does two separate jobs on a state change: it notes when this console stops being a client, and
// it starts content validation when the shell phase follows directly on the pre-shell phase. Other
// phase changes return early, so validation does not restart after each game.
void MainScreen::HandleGameStateChanged(KQGameMessage*) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state) return;
    // Only the change away from client mode counts; moving from client to client leaves the flag
    // alone. The flag is picked up at the next Show.
    if (state->GetPreviousGameStateMode() == kModeClient && state->GetCurrentGameStateMode() != kModeClient)
        mLeftClient = true;
    if (state->GetPreviousGameStatePhase() != kPhasePreShell || state->GetGameStatePhase() != kPhaseShell) return;
    const KQModSystem* mods = KQModSystem::Get();
    // With no packages there is nothing to check, so the state goes straight to done and no
    // progress dialog appears.
    if (!mods || !mods->HasContentPackages()) {
        mValidationState = kValidationDone;
        return;
    }
    KQChannelLine(0, "Content validation - begin");
    if (VokDialog* dialog = screens::FindDialog(*this, "DIALOG_INFO_NO_OK"))
        dialog->SetText(screens::Text(kValidatingText), KQUnicodeString(), KQUnicodeString());
    const KQString own = GetName();
    KQSendMessage(kMsgID_OpenScreen, KQMessageRoute::PostLocal(), [&](KQGameMessage* out) {
        out->AddPayload(own.CStr());
        out->AddPayload("DIALOG_INFO_NO_OK");
        out->AddPayload(true);
    });
    // From now on each UpdateRenderNode of the visible screen runs one validation step.
    mValidationState = kValidationRunning;
}

// Makes one ValidateAndLoadMod call per update, so the screen keeps drawing between packages. True
// means come back next time; false with an ID means a package failed, which is recorded while the
// state stays running; false without an ID means the end. For good, bad, good the results are
// true, false with an ID, true, false without one.
void MainScreen::ValidateContentStep() {
    if (mValidationState != kValidationRunning) return;
    KQModSystem* mods = KQModSystem::Get();
    if (!mods) {
        mValidationState = kValidationDone;
        return;
    }
    // Preset on each call, since this value is what separates a failed package from the end of the
    // list.
    std::uint32_t failed = kNoPackageId;
    KQString path;
    if (mods->ValidateAndLoadMod(&failed, &path)) return;
    if (failed != kNoPackageId) {
        KQChannelLine(0, "Content validation - error found");
        mInvalidContent.Add(path);
        mFailedPackageId = failed;
        return;
    }
    CloseScreen("DIALOG_INFO_NO_OK");
    mValidationState = kValidationDone;
    KQChannelLine(0, "Content validation - done");
    // The packages are sorted before the active set is read, and the data manager is configured
    // with that set before its reset.
    mods->SortMods();
    std::uint8_t packages[kPackageSetBytes] = {};
    mods->GetActivePackageBits(packages);
    if (IVokDataMgr* data = IVokDataMgr::Get()) {
        data->ConfigureContent(packages);
        data->Reset();
    }
    if (mInvalidContent.Size() == 0) return;
    KQUnicodeString text;
    // With a single failure mFailedPackageId, which holds the latest one, is that package's ID.
    // With several it would name only the last, so a general text is used.
    if (mInvalidContent.Size() == 1) {
        KQChannelLine(0, "Content validation - one package corrupt");
        char digits[8];
        // The remainder keeps the number to two digits and within the buffer: 7 gives "07" and 123
        // gives "23".
        std::snprintf(digits, sizeof digits, "%02u", mFailedPackageId % 100u);
        KQUnicodeString id;
        id.Set(digits);
        const KQStrMgr* strings = KQStrMgr::Instance();
        text = strings ? strings->GetString(kOneCorruptText, id.CStr()) : id;
    } else {
        KQChannelLine(0, "Content validation - multiple packages corrupt");
        text = screens::Text(kManyCorruptText);
    }
    screens::OpenDialog(*this, "DIALOG_1_2_ALT", text, screens::DialogButton::Left, 0xE003C2, 0xE003C3);
    // The failed paths stay in mInvalidContent until the player answers; this mode tells
    // ProcessMessage to remove them then.
    mDialogMode.Set(kModeDamagedContent);
}

// Does its own work only while the screen is visible, so notices flagged while it was hidden wait
// for the next showing.
void MainScreen::UpdateRenderNode() {
    VokSceneContainer::UpdateRenderNode();
    if (!IsVisible()) return;
    ValidateContentStep();
    const VokRootContainer* root = VokRootContainer::Get();
    const bool onTop = root && root->FirstVisibleChild() == this;
    // DIALOG_INFO is looked up beside this screen, among the parent's children. While it is
    // visible both notices wait, so they don't replace a message the player is still reading.
    const auto* info = dynamic_cast<const KQContainer*>(GetParent());
    const KQComponent* infoDialog = info ? info->FindChild("DIALOG_INFO") : nullptr;
    const bool infoShown = infoDialog && infoDialog->IsVisible();
    if (mDisconnectNoticeDue && !infoShown) {
        screens::OpenDialog(*this, "DIALOG_INFO", kDisconnectText, screens::DialogButton::Ok);
        // The disconnect notice takes precedence and cancels a pending cable notice, so the player
        // gets one dialog for one lost connection.
        mDisconnectNoticeDue = mCableNoticeDue = false;
        KQSendMessage(kMsgID_IgnoreInput, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                      [](KQGameMessage* out) { out->AddPayload(false); });
    } else if (mCableNoticeDue && !infoShown) {
        screens::OpenDialog(*this, "DIALOG_INFO", kCableText, screens::DialogButton::Ok);
        mCableNoticeDue = false;
    }
    IKQXboxOnlineMgr* online = Online();
    // The content flag is cleared only when the question can be asked. If another screen is in
    // front, the flag stays set and is tested again on later updates.
    if (online && online->IsNewContentAvailable() && onTop) {
        online->ClearNewContentAvailable();
        screens::OpenDialog(*this, "DIALOG_1_2", 0xE003C1, screens::DialogButton::Left, 0xE0036A, 0xE00072);
        mDialogMode.Set(kModeNewContent);
    }
}

// Expects a signed-in online manager. A target in another title can't be joined from here, so the
// player is told and the target is dropped without a search.
void MainScreen::StartJoin() {
    IKQXboxOnlineMgr* online = Online();
    KQASSERT(online && online->IsOnline());
    if (!online) return;
    if (!online->IsJoinTargetInThisTitle()) {
        screens::OpenDialog(*this, "DIALOG_INFO", 0xE00384, screens::DialogButton::Ok);
        online->ClearJoinTarget();
        return;
    }
    KQSendMessage(kMsgID_StartOnlineSearch, KQMessageRoute::SendLocal(), [](KQGameMessage* out) { out->AddPayload(3); });
    // This dialog covers the wait; the search result and cannot-join handlers both release it
    // before opening their own notice.
    screens::OpenDialog(*this, "DIALOG_CONNECT", 0xE002C5, screens::DialogButton::Cancel);
}

void MainScreen::JoinFoundGame() {
    screens::ReleaseDialog(*this, "DIALOG_CONNECT");
    CloseSelf();
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetNetworkKind(2);
    OpenScreen("PROFILE_SELECTION", true);
}

void MainScreen::HandleOnlineSearchResults(KQGameMessage*) {
    // The handler is registered for life, but MPUIXBackDrop answers the same message while it is
    // shown. The test keeps this screen from opening a second dialog behind it.
    if (!IsVisible()) return;
    // The session search of the online games is not built: no result is ever found.
    screens::ReleaseDialog(*this, "DIALOG_CONNECT");
    screens::OpenDialog(*this, "DIALOG_INFO", 0xE00383, screens::DialogButton::Ok);
    if (IKQXboxOnlineMgr* online = Online()) online->ClearJoinTarget();
}

void MainScreen::HandleCannotJoinOnlineGame(KQGameMessage*) {
    if (!IsVisible()) return;
    screens::ReleaseDialog(*this, "DIALOG_CONNECT");
    screens::OpenDialog(*this, "DIALOG_INFO", 0xE00383, screens::DialogButton::Ok);
    // The target is dropped along with the failed attempt, as it is after a search.
    if (IKQXboxOnlineMgr* online = Online()) online->ClearJoinTarget();
}

void MainScreen::HandleLogonComplete(KQGameMessage*) {
    // Saved first because BuildMenu resets the list and selects the remembered entry; the player's
    // place survives the change of the online label.
    if (mMainBox) mRememberedItem = mMainBox->GetNextIndex();
    BuildMenu();
}

void MainScreen::HandleLogoffComplete(KQGameMessage* msg) {
    HandleLogonComplete(msg);
    // The menu is rebuilt even while hidden, but the dialog is touched only when this screen is
    // the visible one.
    if (!IsVisible()) return;
    if (VokDialog* dialog = screens::FindDialog(*this, "DIALOG_INFO_NO_OK")) dialog->SetKeepOpen(false);
    CloseScreen("DIALOG_INFO_NO_OK");
}

void MainScreen::HandleXboxConnectionStatus(KQGameMessage*) {
    if (IsVisible()) KQChannelLine(0, "MainScreen::HandleXboxConnectionStatus - new link status");
}
