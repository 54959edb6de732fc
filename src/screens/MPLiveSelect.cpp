/*
 * Offers three ways into online play and turns the chosen list position into a search mode kept by
 * the root container. Finish fills the list, Show gives it the focus, and ProcessMessage stores
 * the mode before it opens the next screen. The order of the texts and the numbers in ModeOfItem
 * form one contract and have to change together.
 */
#include "screens/MPLiveSelect.h"

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/BarrelList.h"

std::int32_t MPLiveSelect::ModeOfItem(std::int32_t item) {
    switch (item) {
        case 0: return 1;
        case 1: return 4;
        default: return 0;
    }
}

void MPLiveSelect::Finish() {
    VokSceneContainer::Finish();
    mSelectList = dynamic_cast<BarrelList*>(FindChild("SELECT_LIST"));
    if (!mSelectList) return;
    KQArray16<KQUnicodeString> texts;
    // Position decides meaning here: optimatch is item 0 (mode 1), host item 1 (mode 4), quick
    // match item 2 (mode 0).
    for (std::uint32_t id : {kOptimatchText, kHostText, kQuickMatchText}) KQAppend(texts, screens::Text(id));
    mSelectList->SetItemTexts(texts);
    mSelectList->SetReportItem(true);
    mSelectList->SelectItem(1);
}

void MPLiveSelect::Show(bool visible) {
    // A repeated call with the same state stops here, so the menu stream and legend are not set up
    // twice.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        ShowLiveIcon(true);
        // The list keeps the item chosen last.
        if (mSelectList) {
            mSelectList->Show(true);
            SetCurrentComponentAll(mSelectList);
            if (KQComponent* current = mSelectList->GetCurrentComponent(0)) mSelectList->SetCurrentComponentAll(current);
        }
        // Cleared on entry and set again when a choice is made, so leaving by OnBack keeps it
        // false.
        if (root) root->SetCameFromLiveSelect(false);
        screens::ShowLegend(true, true, false, false, true);
    } else {
        screens::HideLegend();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

void MPLiveSelect::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected || !mSelectList ||
        !screens::StartsWith(screens::SelectedName(msg), "BTN_")) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    if (VokRootContainer* root = VokRootContainer::Get()) {
        root->SetLiveSearchMode(ModeOfItem(mSelectList->GetNextIndex()));
        root->SetCameFromLiveSelect(true);
    }
    CloseSelf();
    OpenScreen("MODE_SELECTION", true);
}

void MPLiveSelect::OnBack() {
    CloseSelf();
    OpenScreen("PROFILE_SELECTION", true);
}
