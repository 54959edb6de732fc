/*
 * Turns a choice in a barrel list into a move to another screen. Finish looks the list up once,
 * Show gives it the focus and starts the menu music, and ProcessMessage maps the selected item's
 * name to the screen that replaces this one.
 */
#include "screens/SPSinglePlayer.h"

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "ui/widgets/BarrelList.h"

void SPSinglePlayer::Finish() {
    VokSceneContainer::Finish();
    mMainBox = dynamic_cast<BarrelList*>(FindChild("MAIN_BOX"));
    if (!mMainBox) return;
    mMainBox->SelectItemByComponent(mMainBox->FindChild("QUICK_MISSION"));
    mMainBox->SetItemEnabledByName("TRAINING", false);
}

void SPSinglePlayer::Show(bool visible) {
    // A repeated call with the same state does nothing, so the menu stream is not started again
    // for a screen already shown.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    if (!visible) {
        screens::HideLegend();
        return;
    }
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    if (mMainBox) {
        SetCurrentComponentAll(mMainBox);
        if (KQComponent* current = mMainBox->GetCurrentComponent(0)) mMainBox->SetCurrentComponentAll(current);
    }
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(true);
    SetButtonLegend();
}

void SPSinglePlayer::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    const char* next = nullptr;
    if (name == "CAMPAIGN") next = "NEW_CAMPAIGN";
    else if (name == "QUICK_MISSION") next = "QUICK_MISSION";
    else if (name == "PROFILE") next = "SELECT_PROFILE";
    else if (name == "TRAINING") return;
    else if (name == "OK") {
        OnBack();
        return;
    } else {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    // Only the three names that set next get here: TRAINING and OK have returned, and an unknown
    // name has gone to the base class.
    CloseSelf();
    OpenScreen(next, true);
}

void SPSinglePlayer::OnBack() {
    CloseSelf();
    OpenScreen("MAIN", true);
}

void SPSinglePlayer::SetButtonLegend() {
    screens::ShowLegend(true, true, false, false, true);
}
