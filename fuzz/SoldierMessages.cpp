// The messages that change a soldier, decoded from arbitrary bytes and sent to two real
// soldiers (ids 5 and 6) on a two-system game: the damage result (834, through the simulation
// manager), inventory changes (127, 128), the cache, refill and kit name, the whole kit
// (631), manning a gun, another soldier acting on it, healing, state updates and the zoom
// and night-vision commands (238-247). The first byte says which system this console is,
// who sent the messages and whether the game is multiplayer. Nothing may crash, hang or grow
// without bound; a soldier's wound count, stance and field of view stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "SoldierWorld.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokObjectMgr.h"

namespace {

const std::uint16_t kSoldierMessages[] = {
    kMsgID_HumanDamaged,       kMsgID_AddInventoryItem, kMsgID_RemoveInventoryItem, kMsgID_ManStationaryGun,
    kMsgID_ControllerManipulated, kMsgID_HumanHealed,    kMsgID_DropWeaponCache,     kMsgID_ReplenishInventory,
    kMsgID_SetKitFilename,     kMsgID_UpdateSimHuman,   kMsgID_EntireKitSent,       kMsgID_UnManStationaryGun,
    kMsgID_WeaponZoomIn,       kMsgID_WeaponZoomOut,    kMsgID_AnalogZoomIn,        kMsgID_AnalogZoomOut,
    kMsgID_ToggleNightVision,
};
constexpr std::size_t kNumMessages = sizeof(kSoldierMessages) / sizeof(kSoldierMessages[0]);

using World = tavrin::fuzz::SoldierWorld;

using Bytes = tavrin::fuzz::ByteReader;

// A message to soldier 5 or 6 (or, rarely, another id), then up to six typed payloads in
// the kinds the soldier's handlers read.
KQGameMessage* Decode(Bytes& in) {
    KQGameMessage* msg = KQGameMessage::Create(kSoldierMessages[in.Byte() % kNumMessages]);
    const std::uint8_t target = in.Byte();
    msg->AddPayload(static_cast<unsigned int>(target < 250 ? 5 + (target & 1) : target));
    const int payloads = in.Byte() % 7;
    for (int i = 0; i < payloads && in.More(); ++i) {
        switch (in.Byte() % 9) {
            case 0: msg->AddPayload(in.Byte() != 0); break;
            case 1: msg->AddPayload(static_cast<char>(in.Byte())); break;
            case 2: msg->AddPayload(static_cast<unsigned char>(in.Byte())); break;
            case 3: msg->AddPayload(in.Value<unsigned short>()); break;
            case 4: msg->AddPayload(in.Value<unsigned int>()); break;
            case 5: msg->AddPayload(in.Value<float>()); break;
            case 6: msg->AddPayload(KQVector3(in.Value<float>(), in.Value<float>(), in.Value<float>())); break;
            case 7: {
                char text[300] = {};
                const std::size_t length = in.Value<unsigned short>() % sizeof(text);
                for (std::size_t k = 0; k < length && in.More(); ++k) text[k] = static_cast<char>(in.Byte() | 1);
                msg->AddPayload(static_cast<const char*>(text));
                break;
            }
            default: msg->AddPayloadULong(in.Value<std::uint32_t>()); break;
        }
    }
    return msg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    if (size < 1) return 0;
    world.Be(0);
    world.state.SetGameState(kGameStatePhase_Action, (data[0] & 8) ? kGameStateMode_MultiplayerServer
                                                                 : kGameStateMode_SinglePlayer);
    if (SimHuman* soldier = world.MakeSoldier(5, 0)) soldier->SetControlFlags(SimHuman::kControl_AI | SimHuman::kControl_SquadMember);
    if (SimHuman* soldier = world.MakeSoldier(6, 1)) soldier->SetControlFlags(SimHuman::kControl_Avatar | SimHuman::kControl_SquadMember);
    // Bit 0: this console is the client; bits 1-2: the sender (0 host, 1 client, else this console).
    world.Be(data[0] & 1);
    const int sender = (data[0] >> 1) & 3;
    Bytes in(data + 1, size - 1);
    for (int count = 0; count < 32 && in.More(); ++count) {
        KQGameMessage* msg = Decode(in);
        tavrin::fuzz::DeliverNow(msg, world.systems.GetLocalSystemID(), sender < 2 ? sender : -1);
        world.messages->Update();
    }
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    for (std::uint32_t id : {5u, 6u}) {
        const auto* soldier = dynamic_cast<const SimHuman*>(objects ? objects->GetGameObject(id) : nullptr);
        if (!soldier) continue;
        if (soldier->GetStance() < 0 || soldier->GetStance() > 3) std::abort();
        if (soldier->GetCurrentState().GetHitCount() > 15) std::abort();
        if (soldier->GetPendingSlot() > 5) std::abort();
        // The zoom keeps the view between nothing and the default field of view.
        const float view = soldier->GetCurrentState().GetTargetFieldOfView();
        if (!(view > 0.0f && view <= 1.5708f)) std::abort();
    }
    world.sim->Update();
    return 0;
}
