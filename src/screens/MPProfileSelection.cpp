/*
 * Runs one small state machine per controller, from absent through waiting and choosing to chosen,
 * and draws each pane from its state. Showing the screen reads the saved profiles and then scans
 * the controllers; pad messages repeat the scan, while presses and Back move the sender's pane.
 * After a change RefreshPanes redraws all panes, loads the profiles of the chosen ones and dresses
 * their preview soldiers. A press that leaves every joined pane chosen leads to Proceed, which
 * activates those players and branches on the network kind. The pane index doubles as controller,
 * local player and dossier slot number throughout.
 */
#include "screens/MPProfileSelection.h"

#include <string>

#include "core/debug/KQAssert.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterModelSetFile.h"
#include "effects/ui/UICamera.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "hud/IVokUIDataMgr.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/IVokOnlineGameInfoMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "render/font/KQFontMgr.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/text/KQTextComponent.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/BarrelList.h"

namespace {

constexpr const char* kWaitingLabels[] = {"PLAYER ONE", "PLAYER TWO", "PLAYER THREE", "PLAYER FOUR"};
// Despite the name, the bit is set for a pane that is choosing as well as for one that has chosen.
constexpr std::uint32_t kPaneChosenBit = kState_Default;

VokStateMgr* State() { return dynamic_cast<VokStateMgr*>(IVokStateMgr::Get()); }

// Gives the value the multiplayer menu stored: 0 split screen, 1 system link, 2 online. A missing
// root container counts as split screen.
std::int32_t NetworkKind() {
    const VokRootContainer* root = VokRootContainer::Get();
    return root ? root->GetNetworkKind() : 0;
}

// The pane's fonts by id; one the font resource does not hold keeps the layout's font.
void SetText(KQTextComponent* text, std::int32_t font, const KQUnicodeString& value) {
    // A layout without this text is tolerated, so callers pass pane members without checking them.
    if (!text) return;
    if (const KQFontMgr* fonts = KQFontMgr::Get(); fonts && fonts->GetFont(static_cast<std::uint32_t>(font)))
        text->SetFont(font);
    text->SetText(value);
    text->Show(true);
}

UICamera* Camera() {
    IVokUIDataMgr* ui = IVokUIDataMgr::Get();
    return ui ? ui->GetUICamera() : nullptr;
}

KQUnicodeString Wide(const char* text) {
    KQUnicodeString wide;
    wide.Set(text);
    return wide;
}

}  // namespace

MPProfileSelection::~MPProfileSelection() {
    // The soldiers outlive the screens: only the actor data is the screen's own.
    for (std::uint32_t i = 0; i < kPanes; ++i) {
        if (!mPreviewActors[i]) continue;
        // The data manager takes back what it created; the plain delete serves only a shutdown in
        // which the manager is already gone.
        if (IVokDataMgr* data = IVokDataMgr::Get()) data->DestroyActorData(mPreviewActors[i]);
        else delete mPreviewActors[i];
        mPreviewActors[i] = nullptr;
    }
}

// Waiting panes hold nobody up, since only choosing and chosen ones count as joined. States {3, 3,
// 1, 0} give chosen 2 and joined 2, so any kind may proceed; {3, 1, 0, 0} gives 1 and 1, which is
// enough for kinds 1 and 2 but not for split screen; {3, 2, 0, 0} is never ready.
bool MPProfileSelection::IsReadyToProceed(const std::int32_t states[kPanes], std::int32_t networkKind) {
    std::uint32_t chosen = 0;
    std::uint32_t joined = 0;
    for (std::uint32_t i = 0; i < kPanes; ++i) {
        if (states[i] == kChosen) ++chosen;
        if (states[i] == kChoosing || states[i] == kChosen) ++joined;
    }
    return joined > 0 && chosen == joined && (networkKind != 0 || joined > 1);
}

void MPProfileSelection::Finish() {
    VokSceneContainer::Finish();
    for (std::uint32_t i = 0; i < kPanes; ++i) {
        Pane& pane = mPane[i];
        // Panes are found by the names PANE0 to PANE3. One the layout lacks, or that is no
        // container, keeps its null members and is skipped by the code that draws.
        pane.mPane = dynamic_cast<KQContainer*>(FindChild(("PANE" + std::to_string(i)).c_str()));
        if (!pane.mPane) continue;
        pane.mMessage = dynamic_cast<KQTextComponent*>(pane.mPane->FindChild("USER_MSG"));
        pane.mLabel = dynamic_cast<KQTextComponent*>(pane.mPane->FindChild("PLAYER_LABEL"));
        pane.mList = dynamic_cast<BarrelList*>(pane.mPane->FindChild("PROFILE_LIST"));
        pane.mJoin = pane.mPane->FindChild("BTN_JOIN");
    }
}

bool MPProfileSelection::IsPlayerSignedIn(std::uint32_t controller) const {
    VokStateMgr* state = State();
    return state && state->GetLocalPlayerInfo(controller).IsLoggedInToLive();
}

void MPProfileSelection::GetConnectedControllers(bool present[kPanes]) const {
    // Cleared first, so that without an input manager every controller reads as absent.
    for (std::uint32_t i = 0; i < kPanes; ++i) present[i] = false;
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->GetConnectedControllers(present[0], present[1], present[2], present[3]);
}

// The order matters when showing: the profile names must be filled before ScanControllers, because
// the scan ends in RefreshPanes, which copies them into the lists. Hiding undoes the camera
// layout, the soldiers, the pane states and the handlers.
void MPProfileSelection::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    SetShowsSoldiers(visible);
    if (visible) {
        // Each pane's soldier stands in its own quarter of the screen.
        if (UICamera* camera = Camera()) {
            camera->SetLayout(UICamera::kLayout_FourView);
            camera->SetupCamera();
        }
        if (VokStateMgr* state = State()) state->ActivateAllControllers();
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        // Each controller's focus goes to its own pane, so four players can work the screen at
        // once.
        for (std::uint32_t i = 0; i < kPanes; ++i)
            if (mPane[i].mPane) SetCurrentComponent(mPane[i].mPane, i);
        FillProfileNames();
        ScanControllers();
        screens::ShowLegend(true, true, false, false, true);
        ShowLiveIcon(NetworkKind() == 2);
        screens::RegisterHandler(this, kMsgID_GamePadRemoved, &MPProfileSelection::HandleGamePad,
                                 screens::kHandlersWhileShown);
        screens::RegisterHandler(this, kMsgID_GamePadInserted, &MPProfileSelection::HandleGamePad,
                                 screens::kHandlersWhileShown);
    } else {
        if (UICamera* camera = Camera()) camera->SetLayout(UICamera::kLayout_Default);
        // Release is asked for here, unlike in RefreshPanes, so the soldiers let go of this
        // screen's characters before the screen goes away.
        for (std::uint32_t i = 0; i < kPanes; ++i) HidePreview(i, true);
        // Back to absent, because ScanControllers decides between waiting and choosing only for
        // absent panes; the next visit thus starts every player afresh.
        for (std::int32_t& state : mPaneStates) state = kAbsent;
        UnregisterHandlers();
        screens::HideLegend();
    }
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(visible);
}

// Also called directly from Show when the screen hides, not just by the container.
void MPProfileSelection::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_GamePadRemoved);
    screens::UnregisterHandler(this, kMsgID_GamePadInserted);
    VokSceneContainer::UnregisterHandlers();
}

void MPProfileSelection::HandleGamePad(KQGameMessage*) { ScanControllers(); }

// Builds two parallel arrays: the names the lists display and, at the same position, each save's
// index in the data manager. Saves of types 0, 1, 0 give indices {0, 2}, so list item 1 means
// saved game 2. Both arrays must be filtered and filled together.
void MPProfileSelection::FillProfileNames() {
    mProfileNames.SetSize(0);
    mProfileIndices.SetSize(0);
    IVokDataMgr* data = IVokDataMgr::Get();
    if (data) {
        data->RefreshSavedGames();
        const std::uint32_t count = data->GetNumSavedGames();
        for (std::uint32_t j = 0; j < count; ++j) {
            const KQXSavedGame* saved = data->GetSavedGame(j);
            if (!saved || saved->GetType() != 0) continue;
            KQAppend(mProfileNames, saved->GetNameCopy());
            KQAppend(mProfileIndices, static_cast<std::int32_t>(j));
        }
    }
    // The screen expects at least one save of type 0 to pick from.
    KQASSERT(mProfileNames.Size() > 0 && "mProfileNames.Size() > 0");
}

// Brings the pane states in line with the plugged-in pads. An unplugged pad drops its pane to
// absent from any state, while a pane already in use keeps its state when some other pad comes or
// goes.
void MPProfileSelection::ScanControllers() {
    bool present[kPanes];
    GetConnectedControllers(present);
    for (std::uint32_t i = 0; i < kPanes; ++i) {
        mSignedIn[i] = 0;
        if (!present[i]) {
            mPaneStates[i] = kAbsent;
        } else if (mPaneStates[i] == kAbsent) {
            // A signed-in player skips the join press and starts at the profile list; the mark
            // records that choosing is this pane's starting point, which the Back handling needs.
            if (IsPlayerSignedIn(i)) {
                mPaneStates[i] = kChoosing;
                mSignedIn[i] = kSignedInMark;
            } else {
                mPaneStates[i] = kWaiting;
            }
        }
    }
    RefreshPanes();
}

// Redraws every pane from mPaneStates, so a state change takes effect on screen only after this
// call. It is more than drawing: a chosen pane also has its profile loaded again and its soldier
// dressed.
void MPProfileSelection::RefreshPanes() {
    for (std::uint32_t i = 0; i < kPanes; ++i) {
        Pane& pane = mPane[i];
        if (!pane.mPane) continue;
        SetCurrentComponent(pane.mPane, i);
        const std::int32_t state = mPaneStates[i];
        // Everything is hidden first and each state shows what it needs, as SetText makes its
        // component visible again.
        if (pane.mMessage) pane.mMessage->Show(false);
        if (pane.mLabel) pane.mLabel->Show(false);
        if (pane.mList) pane.mList->Show(false);
        switch (state) {
            case kAbsent: SetText(pane.mMessage, 3, screens::Text(kNoControllerText)); break;
            case kWaiting:
                SetText(pane.mMessage, 2, screens::Text(kPressAText));
                SetText(pane.mLabel, 3, Wide(kWaitingLabels[i]));
                break;
            case kChoosing:
                SetText(pane.mLabel, 3, Wide(("P" + std::to_string(i + 1) + " PROFILE").c_str()));
                if (pane.mList) {
                    pane.mList->SetItemTexts(mProfileNames);
                    pane.mList->SetReportItem(false);
                    // Starts on the second profile when there are several, and on item 0 when
                    // there is one or none.
                    pane.mList->SelectItem(mProfileNames.Size() > 1 ? 1 : 0);
                    pane.mList->Show(true);
                    pane.mPane->SetCurrentComponent(pane.mList, i);
                }
                break;
            case kChosen: {
                SetText(pane.mMessage, 4, screens::Text(kReadyText));
                // Must come before the name is read below and before ShowPreview, since both take
                // their data from the dossier loaded here.
                ApplyChoice(i);
                KQUnicodeString name;
                if (IVokDataMgr* data = IVokDataMgr::Get()) data->GetDossierName(name, static_cast<std::uint8_t>(i));
                SetText(pane.mLabel, 2, name);
                break;
            }
            default: break;
        }
        // A press on a pane without its list reaches the pane's join button.
        if (state != kChoosing && pane.mJoin) pane.mPane->SetCurrentComponent(pane.mJoin, i);
        pane.mPane->SetStateBits(kPaneChosenBit, state == kChoosing || state == kChosen);
        if (state == kChosen) ShowPreview(i);
        else HidePreview(i, false);
    }
}

// Dresses the pane's soldier from the dossier in that slot, so ApplyChoice must have run. Without
// a data manager or a model set it returns early and leaves the soldier as it was.
void MPProfileSelection::ShowPreview(std::uint32_t pane) {
    IVokDataMgr* data = IVokDataMgr::Get();
    const CharacterModelSetFile* set = data ? data->GetCMSFile(0) : nullptr;
    if (!set) return;
    // The chosen profile's body in character model set 0 (a set of fewer bodies keeps its first),
    // in fresh actor data; the soldier rebuilds only when the character file changed.
    if (mPreviewActors[pane]) data->DestroyActorData(mPreviewActors[pane]);
    mPreviewActors[pane] = data->CreateActorData();
    if (!mPreviewActors[pane]) return;
    const std::uint32_t body = data->GetDossierSetting(static_cast<std::uint8_t>(pane));
    // A set of 3 bodies with a stored setting of 5 falls back to body 0.
    set->GenerateActorData(body < set->GetNumOfBodyModels() ? body : 0, *mPreviewActors[pane]);
    // The soldier is handed the address of this member, not of a local, and HidePreview later
    // compares that address to tell whose character the soldier wears.
    UICharacter& character = mPreviewCharacters[pane];
    character.fileName = mPreviewActors[pane]->GetCharacterFileName();
    character.name = mPreviewActors[pane]->GetModelName();
    UIHuman* human = GetUISoldier(pane);
    if (!human) return;
    // One that does not load is logged by the soldier and simply not drawn.
    human->SetCharacter(&character);
    human->SetAnimate(true);
    human->SetVisible(true);
}

// Without release the soldier just goes invisible and the actor data stays for the next preview.
// With release the soldier lets go first, and only then are the actor data and the character
// cleared.
void MPProfileSelection::HidePreview(std::uint32_t pane, bool release) {
    // The soldiers are every screen's: one another screen dressed is hidden here, not emptied.
    if (UIHuman* human = GetUISoldier(pane)) {
        human->SetVisible(false);
        if (release && human->GetCharacter() == &mPreviewCharacters[pane]) human->Release();
    }
    if (!release) return;
    if (mPreviewActors[pane]) {
        if (IVokDataMgr* data = IVokDataMgr::Get()) data->DestroyActorData(mPreviewActors[pane]);
        else delete mPreviewActors[pane];
        mPreviewActors[pane] = nullptr;
    }
    mPreviewCharacters[pane] = UICharacter();
}

// Turns the highlighted list item into a saved game, loads it into the pane's dossier slot and
// names the local player after it. It reads the list's current position, so the list must not be
// refilled between the choice and this call.
void MPProfileSelection::ApplyChoice(std::uint32_t pane) {
    BarrelList* list = mPane[pane].mList;
    if (!list) return;
    const std::int32_t item = list->GetNextIndex();
    // Covers an empty profile list and a list without a selection; the dossier slot then keeps
    // what it held.
    if (item < 0 || item >= mProfileIndices.Size()) return;
    const auto index = static_cast<std::uint32_t>(mProfileIndices[static_cast<std::uint16_t>(item)]);
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data) return;
    data->LoadDossier(static_cast<std::uint8_t>(pane), index);
    if (VokStateMgr* state = State()) {
        KQUnicodeString name;
        data->GetDossierName(name, static_cast<std::uint8_t>(pane));
        // A dossier without a name falls back to the name shown in the list.
        if (name.IsEmpty()) name = mProfileNames[static_cast<std::uint16_t>(item)];
        state->GetLocalPlayerInfo(pane).SetName(name.CStr());
    }
}

// Handles presses and Back for the sender's own pane and passes other messages to the container.
void MPProfileSelection::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    const std::uint32_t id = msg->GetMessageID();
    if (id != kMsgID_ComponentSelected && id != kMsgID_Back) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const std::uint32_t sender = msg->GetSenderPlayerNdx();
    // Only a local controller has a pane.
    if (sender >= kPanes) {
        // A press from a sender without a pane still reaches the container, while its Back is
        // swallowed, so it cannot close the screen.
        if (id == kMsgID_ComponentSelected) VokSceneContainer::ProcessMessage(msg);
        return;
    }
    if (id == kMsgID_ComponentSelected) {
        const KQString name = screens::SelectedName(msg);
        const bool ownPane = mPane[sender].mPane && name == mPane[sender].mPane->GetName();
        // Accepts a press reported under the sender's own pane name or under a button name; other
        // components belong to the container.
        if (!ownPane && !screens::StartsWith(name, "BTN_")) {
            VokSceneContainer::ProcessMessage(msg);
            return;
        }
        // One step per press: the first takes a waiting pane to choosing and the next takes it to
        // chosen. The else keeps a single press from doing both.
        if (mPaneStates[sender] == kWaiting) mPaneStates[sender] = kChoosing;
        else if (mPaneStates[sender] == kChoosing) mPaneStates[sender] = kChosen;
        RefreshPanes();
        // Checked after the refresh, so the last player's profile is already loaded and drawn when
        // the screen moves on.
        if (IsReadyToProceed(mPaneStates, NetworkKind())) Proceed();
        return;
    }
    // Back: leave when every controller is where it started, else step this one back.
    bool atStart = true;
    bool anyJoined = false;
    for (std::uint32_t i = 0; i < kPanes; ++i) {
        const std::int32_t state = mPaneStates[i];
        // The starting point differs by player: choosing for one the scan found signed in, waiting
        // for the rest. With states {2, 1, 0, 0} Back leaves the screen if pane 0 carries the
        // mark, but otherwise steps pane 0 back to waiting when its own player pressed it.
        const bool start = state == kAbsent || (state == kWaiting && !mSignedIn[i]) ||
                           (state == kChoosing && mSignedIn[i]);
        if (!start) atStart = false;
        if (state == kChoosing || state == kChosen) anyJoined = true;
    }
    if (atStart) {
        OnBack();
        return;
    }
    if (!anyJoined) return;
    // A marked pane does not fall below choosing, as it never had a join press to take back. A
    // chosen pane returns to its list, and one that is waiting stays as it is.
    if (mPaneStates[sender] == kChoosing && !mSignedIn[sender]) mPaneStates[sender] = kWaiting;
    else if (mPaneStates[sender] == kChosen) mPaneStates[sender] = kChoosing;
    RefreshPanes();
}

void MPProfileSelection::OnBack() {
    // Going back to the menu abandons a pending join, so its target is dropped before the screen
    // closes.
    if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) online->ClearJoinTarget();
    CloseSelf();
    OpenScreen("MULTI_PLAYER", true);
}

// Commits the choice. Players are cleared, the chosen ones activated, their controllers matched to
// them and their profiles applied, in that order; then the network kind selects the session type
// and the next screen or game state.
void MPProfileSelection::Proceed() {
    if (VokStateMgr* state = State()) {
        state->DeactivateAllPlayers();
        for (std::uint32_t i = 0; i < kPanes; ++i)
            if (mPaneStates[i] == kChosen) state->ActivatePlayer(i);
        state->ActivateControllersOfActivePlayers();
        // Activation gives a slot the default name: the chosen profiles are applied again.
        for (std::uint32_t i = 0; i < kPanes; ++i)
            if (mPaneStates[i] == kChosen) ApplyChoice(i);
    }
    IVokNetworkMgr* net = IVokNetworkMgr::Get();
    const IVokStateMgr* state = IVokStateMgr::Get();
    // The game state is a packed word; the branches below replace some of its bytes and keep the
    // others.
    const std::uint32_t word = state ? state->GetGameState() : 0;
    switch (NetworkKind()) {
        case 0:
            if (net) net->SetLocalGame();
            CloseSelf();
            OpenScreen("MODE_SELECTION", true);
            break;
        case 1: {
            if (net) net->SetSystemLinkGame();
            // Only bits 8 to 15 change, to 26, which is 0x1A: 0x01020304 becomes 0x01021A04.
            const std::uint32_t next = (word & 0xFFFF00FFu) | 26u << 8;
            KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                          [&](KQGameMessage* out) { out->AddPayloadULong(next); });
            CloseSelf();
            OpenScreen("GAME_LIST", true);
            break;
        }
        case 2: {
            IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
            // Without a join to follow, the player goes on to the online menu. Otherwise the code
            // below bypasses that menu: it selects host 0 and asks for the client state directly,
            // opening no screen itself.
            if (!online || !online->IsAutoJoinGame()) {
                if (net) net->SetOnlineGame();
                CloseSelf();
                OpenScreen("LIVE_SELECT", true);
                break;
            }
            online->ClearJoinTarget();
            if (net) net->SetOnlineGame();
            if (IVokOnlineGameInfoMgr* sessions = IVokOnlineGameInfoMgr::Get()) sessions->SelectHost(0);
            // Two bytes are replaced here, the mode in bits 16 to 23 and 25 (0x19) in bits 8 to
            // 15; the top and bottom bytes survive.
            const std::uint32_t next = (word & 0xFF0000FFu) | static_cast<std::uint32_t>(kGameStateMode_MultiplayerClient) << 16 | 25u << 8;
            KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                          [&](KQGameMessage* out) { out->AddPayloadULong(next); });
            break;
        }
        default: break;
    }
}
