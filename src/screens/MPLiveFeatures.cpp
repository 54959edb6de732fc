/*
 * Shows the Live features menu for one controlling player and carries out the choice made in it.
 * Show settles who that player is, where the menu was opened from and the player's team state;
 * BuildList turns this into rows, and ProcessMessage leads a picked row to another screen, the
 * downloader or the sign-out question. When opened from a pop-up menu, the controlling-player
 * message must arrive before Show. mReturning marks a trip to a sub-screen, so that the next Show
 * keeps the player, the owner and the selected row.
 */
#include "screens/MPLiveFeatures.h"

#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"

namespace {

constexpr std::int32_t kPlayerNameColor = 107;
constexpr std::int32_t kSquadZeroColor = 33;
constexpr std::int32_t kOtherSquadColor = 35;
constexpr std::uint32_t kBackSound = 4;
constexpr std::uint32_t kPlayersPages = 0;
constexpr std::uint32_t kFriendsPages = 1;

// A missing root container counts as not online.
bool IsLive() {
    const VokRootContainer* root = VokRootContainer::Get();
    return root && root->GetNetworkKind() == VokRootContainer::kNetworkKind_Online;
}

// Counts over the four local player slots; AskSignOut uses it to see whether others on this
// console are affected.
std::int32_t ActivePlayers(const IVokStateMgr& state) {
    std::int32_t count = 0;
    for (std::uint32_t i = 0; i < 4; ++i) count += state.IsPlayerActive(i) ? 1 : 0;
    return count;
}

}  // namespace

// The handler registration holds this object's pointer, so it has to end before the object does.
// The qualified name states that this class's own version runs, as virtual calls in a destructor
// go no further down.
MPLiveFeatures::~MPLiveFeatures() { MPLiveFeatures::UnregisterHandlers(); }

void MPLiveFeatures::Initialize() {
    // Registered here and not in Show, because the message naming the player comes while the menu
    // is still hidden.
    RegisterHandlers();
    VokSceneContainer::Initialize();
}

void MPLiveFeatures::RegisterHandlers() {
    screens::RegisterHandler(this, kMsgID_ControllingPlayer, &MPLiveFeatures::HandleControllingPlayer,
                             screens::kHandlersForLife);
}

void MPLiveFeatures::UnregisterHandlers() { screens::UnregisterHandler(this, kMsgID_ControllingPlayer); }

void MPLiveFeatures::HandleControllingPlayer(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQUChar)) return;
    const std::uint8_t controller = msg->GetPayloadUChar(0);
    // An index of 4 or more means that nobody controls the menu; Show then turns back to the
    // owner.
    mActiveController = controller < 4 ? controller : kNoControllingPlayer;
}

void MPLiveFeatures::Finish() {
    VokSceneContainer::Finish();
    mFeatureList = dynamic_cast<BarrelList*>(FindChild("FEATURE_LIST"));
    mPlayerName = dynamic_cast<KQTextComponent*>(FindChild("PLAYER_NAME"));
}

bool MPLiveFeatures::InLiveGame() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InMultiplayerMode() && IsLive();
}

// Builds the texts and mFeatureIDs side by side, so that row n of the barrel stands for
// mFeatureIDs[n]. Hidden features leave no gap: if ids 0 and 2 are listed and 1 is not, row 1
// holds id 2.
void MPLiveFeatures::BuildList() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const bool hasTeam = mTeamState == 1;
    KQArray16<KQUnicodeString> texts;
    mFeatureCount = 0;
    std::int32_t selected = 0;
    for (std::int32_t id = 0; id < kMaxFeatures; ++id) {
        bool listed = true;
        // Recent players need a running online game. Teams need the main menu and a team state
        // other than 2, and the ids above kTeams need the main menu alone. The remaining ids are
        // listed in each case.
        if (id == kRecentPlayers) listed = state && state->InMultiplayerMode() && IsLive();
        else if (id == kTeams) listed = mFromMainMenu && mTeamState != 2;
        else if (id > kTeams) listed = mFromMainMenu;
        if (!listed) continue;
        // Finds the new row of the feature chosen before, since rows move when features come or
        // go. If it is no longer listed, or is -1 on a fresh opening, row 0 stays selected.
        if (id == mSelectedFeature) selected = mFeatureCount;
        KQAppend(texts, screens::Text(id == kTeams && !hasTeam ? kCreateTeamText : kFeatureText[id]));
        mFeatureIDs[mFeatureCount++] = id;
    }
    if (mFeatureList) {
        mFeatureList->SetItemTexts(texts);
        mFeatureList->SetReportItem(false);
        mFeatureList->SelectItem(selected);
    }
    mSelectedFeature = mFeatureIDs[selected];
}

void MPLiveFeatures::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        // On a real exit the player is forgotten, so the next pop-up menu has to name one again.
        // On a trip to a sub-screen the player is kept.
        if (!mReturning) mActiveController = kNoControllingPlayer;
        screens::HideLegend();
        if (root) {
            root->ResetLegendTexts();
            root->SetMessageBoxesEnabled(false);
        }
        return;
    }
    ShowLiveIcon(true);
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Skipped on return from a sub-screen, whose name would otherwise replace the first owner;
    // OnBack could then lead to the sub-screen instead of the menu that opened this one.
    if (!mReturning) {
        const KQComponent* owner = GetOwner();
        mOwnerName = owner ? owner->GetName() : KQString();
        // Any owner other than the two pop-up menus counts as the main menu, no owner included.
        // There the first active player takes control and no message is needed.
        mFromMainMenu = !(mOwnerName == "ACTION_MENU" || mOwnerName == "SHELL_MENU_NEW");
        if (mFromMainMenu && state) mActiveController = state->GetFirstActivePlayerNdx();
        mSelectedFeature = -1;
    }
    // The pop-up menus name the controlling player before they open this menu; without one
    // there is no player whose menu this is.
    if (mActiveController < 0 || mActiveController > 3) {
        KQChannelLine(0, "MPLiveFeatures: shown without a controlling player");
        mReturning = false;
        OnBack();
        return;
    }
    auto* full = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get());
    const auto controller = static_cast<std::uint32_t>(mActiveController);
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    IKQXboxOnlineTeams* teams = online ? online->Teams() : nullptr;
    // Team state: 0 for no team, 1 for a member, 2 for a voice-banned player. The ban is tested
    // first and outweighs membership, which takes the teams row away in BuildList.
    if (full && full->GetLocalPlayerInfo(controller).IsVoiceBanned()) mTeamState = 2;
    else mTeamState = teams && teams->IsATeamMember(controller) ? 1 : 0;
    BuildList();
    if (mFeatureList) {
        mFeatureList->Show(true);
        SetCurrentComponentAll(mFeatureList);
        if (KQComponent* current = mFeatureList->GetCurrentComponent(0)) mFeatureList->SetCurrentComponentAll(current);
    }
    SetButtonLegend();
    if (mPlayerName && full) {
        const VokPlayerInfo& player = full->GetLocalPlayerInfo(controller);
        mPlayerName->SetText(player.GetOnlineUserInfo().GetGamertag());
        mPlayerName->Show(true);
        mPlayerName->SetColorID(kPlayerNameColor);
        // The plain name colour set above holds outside online play; online, the squad's colour
        // replaces it.
        if (IsLive()) mPlayerName->SetColorID(player.GetSquad() == 0 ? kSquadZeroColor : kOtherSquadColor);
    }
    // Cleared once the saved state has been used, so that the next hiding counts as a real exit
    // unless a sub-screen is opened again.
    mReturning = false;
    if (root) root->SetMessageBoxesEnabled(true);
}

void MPLiveFeatures::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // The menu is its controlling player's alone.
    if (mActiveController != kNoControllingPlayer && msg->GetSenderPlayerNdx() != mActiveController) return;
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    // The answer to the question from AskSignOut comes back as a selection too, so it is caught
    // before the test for list rows.
    if (name == "YES") {
        SignOut();
        return;
    }
    if (!screens::StartsWith(name, "BTN_") || !mFeatureList) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    // The button's name tells only that a row was picked; which feature it means comes from the
    // barrel's position.
    mSelectedFeature = GetFeatureAt(mFeatureList->GetNextIndex());
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    const auto controller = static_cast<std::uint8_t>(mActiveController < 0 ? 0 : mActiveController);
    switch (mSelectedFeature) {
        case kFriends:
        case kRecentPlayers:
            // Set before CloseSelf, because the hiding code reads it to decide whether the
            // controlling player is kept.
            mReturning = true;
            if (online) online->SetUIXFeatureToStart(mSelectedFeature == kFriends ? kFriendsPages : kPlayersPages, controller, 0);
            CloseSelf();
            OpenScreen("UIX_BKGRND", true);
            return;
        case kTeams:
        case kLeaderboards:
        case kInbox:
        case kCompetitions: {
            mReturning = true;
            const char* next = mSelectedFeature == kTeams ? (mTeamState == 1 ? "TEAM_LIST" : "CREATE_TEAM")
                               : mSelectedFeature == kLeaderboards ? "LEADERBOARD_FILTER"
                               : mSelectedFeature == kInbox        ? "LIVE_INBOX"
                                                                   : "COMPETITION_LIST";
            CloseSelf();
            OpenScreen(next, true);
            return;
        }
        case kContentDownload:
            // The menu is not closed here, so mReturning is left alone.
            if (online) online->LaunchDownloader(controller);
            return;
        case kSignOut: AskSignOut(); return;
        default: return;
    }
}

void MPLiveFeatures::AskSignOut() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    std::uint32_t text = kSignOutText;
    // The first match wins, from the widest effect to the narrowest: a host with two local players
    // gets the host text, not the one about several players. The network kind is tested too, so a
    // game that is not online falls through to the last two texts.
    if (state && state->InMultiplayerServerMode() && IsLive()) text = kHostSignOutText;
    else if (state && state->InMultiplayerClientMode() && IsLive()) text = kClientSignOutText;
    else if (state && ActivePlayers(*state) > 1) text = kPlayersSignOutText;
    screens::OpenDialog(*this, "DIALOG_YESNO", text, screens::DialogButton::No, kFeatureText[kSignOut], kNoText);
}

void MPLiveFeatures::SignOut() {
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    if (InLiveGame()) {
        // The game ends before the logoff: the other players are told while the session
        // still carries the messages.
        CloseSelf();
        KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::SendLocal());
        if (IVokNetworkMgr* network = IVokNetworkMgr::Get()) network->EndSession();
        if (online) online->LogOff();
        return;
    }
    // Outside an online game there is no session to end, so the logoff is followed by the normal
    // way back to the owner.
    if (online) online->LogOff();
    OnBack();
}

void MPLiveFeatures::OnBack() {
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kBackSound);
    // Cleared before CloseSelf so that the hiding forgets the player, and the next Show reads
    // owner and selection afresh.
    mReturning = false;
    CloseSelf();
    // The name was stored at the first opening and still holds after trips to sub-screens. An
    // empty one means no owner, and then no screen is opened.
    if (!mOwnerName.IsEmpty()) OpenScreen(mOwnerName.CStr(), true);
}

void MPLiveFeatures::OnXButton() {
    if (mActiveController == kNoControllingPlayer) return;
    if (auto* state = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get()))
        state->TogglePlayerOnlineFlag(static_cast<std::uint32_t>(mActiveController));
    // The label depends on the flag just toggled, so the legend has to be set again.
    SetButtonLegend();
}

void MPLiveFeatures::SetButtonLegend() {
    screens::ShowLegend(true, true, false, true, mFromMainMenu);
    VokRootContainer* root = VokRootContainer::Get();
    const auto* state = dynamic_cast<const VokStateMgr*>(IVokStateMgr::Get());
    // Without a controlling player there is no flag to read, and the X button keeps the text it
    // has.
    if (!root || !state || mActiveController == kNoControllingPlayer) return;
    const bool appearOnline = state->GetPlayerOnlineFlag(static_cast<std::uint32_t>(mActiveController)) != 0;
    root->SetLegendTextID(VokRootContainer::kLegendX, appearOnline ? kAppearOnlineLabel : kAppearOfflineLabel);
}
