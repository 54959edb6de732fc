// The equipment screen's kit messages with arbitrary values in their own payload kinds: the
// item of a slot (127: soldier id, slot, class, data id, count signed or unsigned, primary)
// and the whole kit (631: soldier id, slot byte) to two real soldiers (ids 5 and 6) on a
// two-system game, from the host, the client or this console. Nothing may crash, hang or
// grow without bound; each carried item is of a known class with a count within its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "SoldierWorld.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/inventory/Inventory.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IInventoryItem.h"

namespace {

using World = tavrin::fuzz::SoldierWorld;

using Bytes = tavrin::fuzz::ByteReader;

// The soldier a kit message names: 5 or 6 mostly, now and then any id.
unsigned int Soldier(Bytes& in) {
    const std::uint8_t pick = in.Byte();
    return pick < 240 ? 5u + (pick & 1u) : in.Value<unsigned int>();
}

// One kit message; the classes 34, 35 and 49 come up often, others now and then.
KQGameMessage* Decode(Bytes& in, unsigned int& target) {
    const bool whole = (in.Byte() & 7) == 0;
    target = Soldier(in);
    KQGameMessage* msg = KQGameMessage::Create(whole ? kMsgID_EntireKitSent : kMsgID_AddInventoryItem);
    msg->AddPayload(target);
    if (whole) {
        const std::uint8_t slot = in.Byte();
        if (in.Byte() & 1) msg->AddPayload(static_cast<char>(slot));
        else msg->AddPayload(static_cast<unsigned char>(slot));
        return msg;
    }
    msg->AddPayload(static_cast<char>(in.Byte()));
    static const unsigned short kClasses[] = {34, 35, 49};
    const std::uint8_t kind = in.Byte();
    msg->AddPayload(kind < 200 ? kClasses[kind % 3] : in.Value<unsigned short>());
    msg->AddPayload(in.Value<unsigned short>());
    if (in.Byte() & 1) msg->AddPayload(in.Value<int>());
    else msg->AddPayload(in.Value<unsigned int>());
    msg->AddPayload(in.Byte() != 0);
    return msg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    if (size < 1) return 0;
    world.Be(0);
    world.state.SetGameState(kGameStatePhase_Action, (data[0] & 8) ? kGameStateMode_MultiplayerServer : kGameStateMode_SinglePlayer);
    world.MakeSoldier(5, 0);
    world.MakeSoldier(6, 1);
    // Bit 0: this console is the client; bits 1-2: the sender (0 host, 1 client, else this console).
    world.Be(data[0] & 1);
    const int sender = (data[0] >> 1) & 3;
    Bytes in(data + 1, size - 1);
    for (int count = 0; count < 64 && in.More(); ++count) {
        unsigned int target = 0;
        KQGameMessage* msg = Decode(in, target);
        tavrin::fuzz::DeliverNow(msg, world.systems.GetLocalSystemID(), sender < 2 ? sender : -1);
        world.messages->Update();
    }
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    for (std::uint32_t id : {5u, 6u}) {
        auto* soldier = dynamic_cast<SimHuman*>(objects ? objects->GetGameObject(id) : nullptr);
        if (!soldier) continue;
        for (Inventory* inventory : {soldier->GetInventory(), soldier->GetDroppedInventory()}) {
            for (std::uint32_t slot = 0; slot < Inventory::kNumSlots; ++slot) {
                const auto* item = dynamic_cast<const IInventoryItem*>(inventory->GetItem(static_cast<std::int32_t>(slot)));
                if (!item) continue;
                const std::uint16_t kind = item->GetTypeID();
                if (kind != Inventory::kClassID_Firearm && kind != Inventory::kClassID_ThrownItem && kind != Inventory::kClassID_HandHeldItem)
                    std::abort();
                if (item->GetCount() > SimHuman::kMaxFirearmCount) std::abort();
            }
        }
        if (soldier->GetPendingSlot() > 5) std::abort();
    }
    world.sim->Update();
    return 0;
}
