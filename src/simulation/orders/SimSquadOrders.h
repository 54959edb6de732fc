// SimSquadOrders: the squad orders a player gives the AI squad: their numbers, the game
// message of each, and the sender rule every order message has (only the system that owns
// the giving soldier may send it).
#pragma once

#include <cstdint>

class KQGameMessage;

class SimSquadOrders {
public:
    // Order types. Each order is one message whose payload 0 is the giving soldier's
    // game-object id (u32); what follows is given beside each.
    enum Order : std::uint32_t {
        kOrder_None = 0,
        kOrder_Advance = 1,           // the soldier's look direction
        kOrder_AttackVehicle = 2,     // target id
        kOrder_ProtectFriendly = 3,   // target id
        kOrder_EscortHuman = 4,       // target id
        kOrder_PlantDemoCharge = 5,   // order point
        kOrder_Laze = 6,              // order point
        kOrder_UseObject = 7,         // target id
        kOrder_SendMedic = 8,         // target id
        kOrder_Regroup = 9,           // nothing
        kOrder_FlankRight = 10,       // look direction, false
        kOrder_FlankLeft = 11,        // look direction, true
        kOrder_SquadSuppress = 12,    // look direction
        kOrder_HoldPosition = 13,     // the flag
        kOrder_HoldFire = 14,         // the flag
        kOrderCount = 15,
    };

    // What the order's payloads after the soldier's id are.
    enum class Payload : std::uint8_t { kNone, kLookDirection, kTarget, kPoint, kFlag };

    // The message of an order; 0 for kOrder_None and any number outside the table.
    static std::uint16_t GetMessageID(std::uint32_t order);
    static Payload GetPayload(std::uint32_t order);
    // The id is one of the order messages.
    static bool IsOrderMessage(std::uint16_t id);

    // The check the order messages' processors make first: payload 0 is a u32 naming a
    // simulated object, and a message from another console comes from the system that owns
    // it. Otherwise one line on channel 0 and false.
    static bool MayGiveOrder(const KQGameMessage* msg, const char* processor);
};
