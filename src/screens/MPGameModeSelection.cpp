/*
 * Turns an entry of the mode list into a game type number and either passes it to the online
 * search or prepares a hosted game with it. Finish fills the list and Show gives it the focus. A
 * button press then stores the type in mChosenType, which the search branch and Host both read.
 * Host sends an edited copy of the game description before it closes this screen and opens the
 * next one.
 */
#include "screens/MPGameModeSelection.h"

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/BarrelList.h"

// Items and types run in different orders: item 1 gives 4 and item 2 gives 3. Item 0 and an index
// outside the list both fall to 2.
std::int32_t MPGameModeSelection::ItemToType(std::int32_t item) {
    switch (item) {
        case 1: return 4;
        case 2: return 3;
        case 3: return 5;
        default: return 2;
    }
}

// Inverse of ItemToType, so the two switches must change together. Type 2 and unknown types select
// item 0.
std::int32_t MPGameModeSelection::TypeToItem(std::int32_t type) {
    switch (type) {
        case 5: return 3;
        case 3: return 2;
        case 4: return 1;
        default: return 0;
    }
}

void MPGameModeSelection::Finish() {
    VokSceneContainer::Finish();
    mModeList = dynamic_cast<BarrelList*>(FindChild("MODE_LIST"));
    if (!mModeList) return;
    KQArray16<KQUnicodeString> texts;
    for (std::uint32_t i = 0; i < kItems; ++i) KQAppend(texts, screens::Text(kItemText[i]));
    mModeList->SetItemTexts(texts);
    for (std::uint32_t i = 0; i < kItems; ++i) mModeList->SetItemEnabled(static_cast<std::int32_t>(i), kItemActive[i]);
    mModeList->SetReportItem(false);
    // Selects the entry of the stored type, once the texts it refers to are in place.
    mModeList->SelectItem(TypeToItem(mChosenType));
}

void MPGameModeSelection::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
        if (mModeList) {
            mModeList->Show(true);
            SetCurrentComponentAll(mModeList);
        }
        screens::ShowLegend(true, true, false, false, true);
        ShowLiveIcon(root && root->GetNetworkKind() == 2);
    } else {
        screens::HideLegend();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

void MPGameModeSelection::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected || !mModeList ||
        !screens::StartsWith(screens::SelectedName(msg), "BTN_")) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const std::int32_t item = mModeList->GetNextIndex();
    // An entry shown disabled cannot be chosen.
    if (!mModeList->IsItemEnabled(item)) return;
    mChosenType = ItemToType(item);
    VokRootContainer* root = VokRootContainer::Get();
    // This path records the type on the root container and leaves without calling Host, so no
    // description is sent.
    if (root && root->CameFromLiveSelect()) {
        root->SetGameType(mChosenType);
        CloseSelf();
        OpenScreen("LIVE_SEARCH", true);
        return;
    }
    Host();
}

void MPGameModeSelection::Host() {
    // Type 5 skips the activation. For the others a failure returns before the semaphore is raised
    // and before the screen closes, so the player stays on the list.
    if (mChosenType != 5) {
        IVokDataMgr* data = IVokDataMgr::Get();
        // The data manager names the script and the lobby configuration when it fails.
        if (!data || !data->ActivateASS(mChosenType)) return;
    }
    IVokStateMgr* state = IVokStateMgr::Get();
    VokGameInfo* local = state ? state->GetGameDescription() : nullptr;
    // The semaphore is raised before the options request and lowered after it. No return may be
    // added between the two calls, or it would stay raised.
    VokRulesMgr::SendServerSemaphore(true);
    if (local) {
        // The edits go into a copy, which travels in the request. Release gives up this method's
        // own reference after the send.
        auto* info = new VokGameInfo;
        info->Copy(*local);
        if (auto* manager = dynamic_cast<VokStateMgr*>(state))
            info->SetGameName(manager->GetLocalPlayerInfo(manager->GetFirstActivePlayerNdx()).GetDisplayName());
        info->SetLobbyConfig(mChosenType);
        const VokRootContainer* root = VokRootContainer::Get();
        if (root && root->GetNetworkKind() == 0) info->SetMaxPlayers(kSplitScreenMaxPlayers);
        KQSendMessage(kMsgID_RequestServerOptionsUpdate, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                      [&](KQGameMessage* out) { out->AddPayload(static_cast<KQObject*>(info)); });
        info->Release();
    }
    VokRulesMgr::SendServerSemaphore(false);
    if (local) local->ClearChanges();
    CloseSelf();
    OpenScreen(mChosenType == 5 ? "MP_CAMPAIGN" : "SERVER_SCREEN", true);
}

void MPGameModeSelection::OnBack() {
    CloseSelf();
    const VokRootContainer* root = VokRootContainer::Get();
    // A missing root counts as kind 0 and leads to PROFILE_SELECTION. Kinds other than 0 and 1
    // lead to LIVE_SELECT.
    const std::int32_t kind = root ? root->GetNetworkKind() : 0;
    OpenScreen(kind == 1 ? "GAME_LIST" : kind == 0 ? "PROFILE_SELECTION" : "LIVE_SELECT", true);
}
