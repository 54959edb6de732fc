/*
 * Offers split screen, system link or online play and records the pick as a number in the root
 * container, where the profile screen reads it back. Show fills the list through BuildMenu and
 * then gives it the focus, and a selected item comes back to ProcessMessage by its name. A logon
 * or logoff message that arrives while the menu is up runs BuildMenu again, so the online entry
 * follows the logon state.
 */
#include "screens/MPMultiPlayer.h"

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/widgets/BarrelList.h"

// Hiding already drops both handlers; dropping them here too covers a menu destroyed while still
// shown, which would otherwise leave handlers pointing at a dead object.
MPMultiPlayer::~MPMultiPlayer() {
    screens::UnregisterHandler(this, kMsgID_LogonComplete);
    screens::UnregisterHandler(this, kMsgID_XboxLogoffComplete);
}

void MPMultiPlayer::Finish() {
    VokSceneContainer::Finish();
    mMainBox = dynamic_cast<BarrelList*>(FindChild("MAIN_BOX"));
}

void MPMultiPlayer::BuildMenu() {
    if (!mMainBox) return;
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    // Without an online manager this is false, so the third entry stays enabled with its normal
    // text.
    const bool logon = online && online->IsLogonInProgress();
    mMainBox->SetItemText(0, screens::Text(kSplitScreenText));
    mMainBox->SetItemText(1, screens::Text(kLinkPlayText));
    mMainBox->SetItemText(2, screens::Text(logon ? kSigningInText : kLiveText));
    mMainBox->SetItemEnabled(0, true);
    mMainBox->SetItemEnabled(1, true);
    mMainBox->SetItemEnabled(2, !logon);
    mMainBox->Reset();
    mMainBox->SetReportItem(true);
}

void MPMultiPlayer::Show(bool visible) {
    // A repeated call with the same value stops here, so the handlers are not registered twice.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    if (visible) {
        screens::RegisterHandler(this, kMsgID_LogonComplete, &MPMultiPlayer::HandleLogonComplete,
                                 screens::kHandlersWhileShown);
        screens::RegisterHandler(this, kMsgID_XboxLogoffComplete, &MPMultiPlayer::HandleLogoffComplete,
                                 screens::kHandlersWhileShown);
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        BuildMenu();
        if (mMainBox) {
            // The list takes the focus first, then its own current item, which exists only after
            // BuildMenu has run.
            SetCurrentComponentAll(mMainBox);
            if (KQComponent* current = mMainBox->GetCurrentComponent(0)) mMainBox->SetCurrentComponentAll(current);
        }
        SetButtonLegend();
    } else {
        screens::HideLegend();
        screens::UnregisterHandler(this, kMsgID_LogonComplete);
        screens::UnregisterHandler(this, kMsgID_XboxLogoffComplete);
    }
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(visible);
}

void MPMultiPlayer::HandleLogonComplete(KQGameMessage*) {
    // BuildMenu resets the list, so the highlighted index is read before it and put back after; a
    // player resting on item 2 stays there when the logon ends.
    const std::int32_t selected = mMainBox ? mMainBox->GetNextIndex() : 1;
    BuildMenu();
    if (mMainBox) mMainBox->SelectItem(selected);
}

void MPMultiPlayer::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    VokRootContainer* root = VokRootContainer::Get();
    if (name == "LIVE") {
        if (auto* state = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get())) state->ActivateAllControllers();
        if (root) root->SetNetworkKind(2);
        if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get())
            online->SetUIXFeatureToStart(3, msg->GetSenderPlayerNdx(), 4);
        CloseSelf();
        OpenScreen("UIX_BKGRND", true);
    } else if (name == "LINK_PLAY" || name == "SPLIT_SCREEN") {
        // The kinds are 0 for split screen, 1 for system link and 2 for online; the kind must be
        // stored before the next screen opens, since that screen branches on it.
        if (root) root->SetNetworkKind(name == "LINK_PLAY" ? 1 : 0);
        CloseSelf();
        OpenScreen("PROFILE_SELECTION", true);
    } else {
        VokSceneContainer::ProcessMessage(msg);
    }
}

void MPMultiPlayer::OnBack() {
    CloseSelf();
    OpenScreen("MAIN", true);
}

void MPMultiPlayer::SetButtonLegend() {
    screens::ShowLegend(true, true, false, false, true);
}
