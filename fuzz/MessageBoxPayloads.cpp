// The root container's message box fed with kMsgID_DisplayMessageBox messages whose payloads
// come from arbitrary bytes, as any console of a game may send them: the first byte turns
// the training flag on or off, the rest is a stream of messages with up to seven typed
// payloads each. Nothing may crash or read past the payloads, and the boxes stay within
// their texts' room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "MessageDecoder.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokActionBox.h"
#include "presentation/shell/VokDialog.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

template <typename T>
T* Child(KQComponent* parent, const char* name) {
    auto* child = new T();
    child->SetName(KQString(name));
    parent->AddChild(child);
    return child;
}

struct World {
    VokRulesStandIn rules;
    VokStateStandIn state;
    VokRootContainer* root = nullptr;
    VokActionBox* box = nullptr;
    VokDialog* training = nullptr;

    World() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::Create();
        IVokRulesMgr::Set(&rules);
        KQGameMessageMgr::Create()->Initialize();
        IVokStateMgr::Set(&state);
        state.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
        root = VokRootContainer::Create();
        box = Child<VokActionBox>(root, "ACTION_INFO");
        box->GetTextureRects().SetSize(5);
        box->SetIndexedValue(0, 84);
        Child<KQTextComponent>(box, "TEXT");
        training = Child<VokDialog>(root, "ACTION_TRAINING");
        for (const char* name : {"TEXT1", "TEXT2", "TEXT3", "TEXT4"}) Child<KQTextComponent>(training, name);
        Child<KQContainer>(root, "ACTION_MENU");
        for (std::uint16_t i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->SetStateBits(kState_Visible, false);
        root->UpdatePosition();
        root->Finish();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    if (size < 1) return 0;
    world.state.mTraining = (data[0] & 1) != 0;
    static constexpr std::uint16_t kIDs[] = {kMsgID_DisplayMessageBox};
    tavrin::fuzz::MessageDecoder decoder(data + 1, size - 1, kIDs, 1);
    for (int count = 0; count < 16 && decoder.More(); ++count) {
        KQGameMessage* msg = decoder.Message();
        msg->SetSender(2);
        msg->SetIncoming();
        world.root->HandleDisplayMessageBox(msg);
        msg->Release();
    }
    if (world.box->GetText().Length() > VokRootContainer::kMaxBoxText) std::abort();
    world.root->CloseAllOpenScreens();
    return 0;
}
