/*
 * Maps an order number to its message and payload kind, and checks messages that claim to carry an
 * order. A constant table indexed by order number backs the two lookups and the id test, so they
 * agree on which orders exist. The sender check resolves the giving soldier from payload 0 and
 * then compares the sender with that soldier's owner. Nothing here keeps state between calls.
 */
#include "simulation/orders/SimSquadOrders.h"

#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/KQSystemID.h"
#include "simulation/shots/SimCombatChecks.h"

namespace {

struct OrderRow {
    std::uint16_t mMessage;
    SimSquadOrders::Payload mPayload;
};

using P = SimSquadOrders::Payload;
// Row n belongs to order n, so the rows must keep the sequence of the enum. Orders 10 and 11 share
// one message; an extra bool payload tells the sides apart.
constexpr OrderRow kOrders[SimSquadOrders::kOrderCount] = {
    {0, P::kNone},
    {kMsgID_OrderAdvance, P::kLookDirection},
    {kMsgID_OrderAttackVehicle, P::kTarget},
    {kMsgID_OrderProtectFriendly, P::kTarget},
    {kMsgID_OrderEscortHuman, P::kTarget},
    {kMsgID_OrderPlantDemoCharge, P::kPoint},
    {kMsgID_OrderLaze, P::kPoint},
    {kMsgID_OrderUseObject, P::kTarget},
    {kMsgID_OrderSendMedic, P::kTarget},
    {kMsgID_OrderRegroup, P::kNone},
    {kMsgID_OrderFlank, P::kLookDirection},
    {kMsgID_OrderFlank, P::kLookDirection},
    {kMsgID_OrderSquadSuppress, P::kLookDirection},
    {kMsgID_OrderHoldPos, P::kFlag},
    {kMsgID_SetHoldFireOrder, P::kFlag},
};

}  // namespace

std::uint16_t SimSquadOrders::GetMessageID(std::uint32_t order) {
    return order < kOrderCount ? kOrders[order].mMessage : 0;
}

SimSquadOrders::Payload SimSquadOrders::GetPayload(std::uint32_t order) {
    return order < kOrderCount ? kOrders[order].mPayload : Payload::kNone;
}

bool SimSquadOrders::IsOrderMessage(std::uint16_t id) {
    // Row 0 holds message 0, so without this test id 0 would match it and pass as an order.
    if (id == 0) return false;
    for (const OrderRow& row : kOrders)
        if (row.mMessage == id) return true;
    return false;
}

bool SimSquadOrders::MayGiveOrder(const KQGameMessage* msg, const char* processor) {
    // Has to precede the read of payload 0 below, which relies on a u32 being there.
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, processor)) return false;
    const std::uint32_t soldierID = msg->GetPayloadUInt(0);
    const VokSimController* soldier = sim_combat::FindController(soldierID);
    if (!soldier || !KQSystemID::IsValidID(soldier->GetOwner())) {
        KQChannelWarning(0, processor ? processor : "?", " - order of unknown soldier ", soldierID, " ignored");
        return false;
    }
    return KQMaySend(msg, sim_combat::OwnerOfObject(*soldier), processor);
}
