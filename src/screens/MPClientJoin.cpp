/*
 * Offers a waiting client a short list of screens and opens the one chosen. Finish fills the list
 * from the tables in the header, where one index ties together an item's text, its enabled state
 * and its target screen. ProcessMessage turns a button selection into that index, and OnBack
 * leaves the joined game by changing the game state, resetting and reopening the game list.
 */
#include "screens/MPClientJoin.h"

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/BarrelList.h"

namespace {

constexpr std::uint8_t kSinglePlayerMode = 1;
constexpr std::uint8_t kGameListScreen = 26;

}  // namespace

void MPClientJoin::Finish() {
    VokSceneContainer::Finish();
    mOptionsList = dynamic_cast<BarrelList*>(FindChild("OPS_LIST"));
    if (!mOptionsList) return;
    KQArray16<KQUnicodeString> texts;
    // Text ids are consecutive: item 2 gets 0xE00493 + 2 = 0xE00495. A reordered item needs its
    // text id, flag and screen moved together.
    for (std::int32_t i = 0; i < kItems; ++i) KQAppend(texts, screens::Text(kFirstItemText + static_cast<std::uint32_t>(i)));
    mOptionsList->SetItemTexts(texts);
    for (std::int32_t i = 0; i < kItems; ++i) mOptionsList->SetItemEnabled(i, kItemEnabled[i]);
    mOptionsList->SetReportItem(false);
    // The starting item must be an enabled one; index 2 is the waiting lobby.
    mOptionsList->SelectItem(2);
}

void MPClientJoin::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        screens::ShowLegend(true, true, false, false, true);
        const IVokNetworkMgr* net = IVokNetworkMgr::Get();
        ShowLiveIcon(net && net->IsOnlineGame());
        if (mOptionsList) SetCurrentComponentAll(mOptionsList);
        if (root) root->SetCameFromLiveSelect(false);
    } else {
        screens::HideLegend();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

void MPClientJoin::ProcessMessage(KQGameMessage* msg) {
    if (!msg || msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    if (!mOptionsList || !screens::StartsWith(screens::SelectedName(msg), "BTN_")) return;
    mChosenOption = mOptionsList->GetNextIndex();
    // The range test comes first because the index is used on kItemScreens below. A disabled item,
    // such as index 0, leaves the screen open.
    if (mChosenOption < 0 || mChosenOption >= kItems || !mOptionsList->IsItemEnabled(mChosenOption)) return;
    CloseSelf();
    OpenScreen(kItemScreens[mChosenOption], true);
}

void MPClientJoin::OnBack() {
    CloseAllScreens();
    if (const IVokStateMgr* state = IVokStateMgr::Get()) {
        // Replaces the two middle bytes, mode and screen, and keeps the outer ones: 0xAABBCCDD
        // becomes 0xAA011ADD, as 26 is 0x1A.
        std::uint32_t word = state->GetGameState();
        word = (word & 0xFF0000FFu) | static_cast<std::uint32_t>(kSinglePlayerMode) << 16 |
               static_cast<std::uint32_t>(kGameListScreen) << 8;
        KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* out) { out->AddPayloadULong(word); });
    }
    KQSendMessage(kMsgID_Reset, KQMessageRoute::SendLocal());
    OpenScreen("GAME_LIST", true);
}
