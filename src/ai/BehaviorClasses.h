// BehaviorClasses: the table of the pooled behaviour classes that the behaviours' layer hands
// the AI manager: per class its name, type, stream class id, initial pool blocks, pool
// initialiser and stream creator. The manager builds the pools and registers the creators
// from it; a read script makes only the classes it names, and the AI levels below the
// behaviours take a behaviour of a type from it.
#pragma once

#include <cstdint>

#include "frame/classes/IKQClassUtils.h"

class Behavior;

// A pool's teardown: reports growth, destroys the pool.
using BehaviorPoolTearDown = void (*)();
// A pool's initialiser: builds the pool, records the class's name under its type with the
// AI manager, answers the teardown.
using BehaviorPoolInit = BehaviorPoolTearDown (*)();

struct BehaviorClass {
    const char* mName;
    std::int32_t mType;
    std::uint16_t mClassID;
    std::uint32_t mInitialBlocks;
    // Where the class comes in the class registry's registration (0-57).
    std::uint32_t mRegistrationOrder;
    BehaviorPoolInit mInitPool;
    KQClassCreator mCreator;
};

inline constexpr std::uint32_t kNumBehaviorClasses = 58;

class BehaviorClassTable {
public:
    // The rows, in the order the pools are initialised; the table is not copied. Null
    // removes it.
    static void Install(const BehaviorClass* rows, std::uint32_t count);
    static std::uint32_t GetCount();
    // The row at that initialisation index, or null.
    static const BehaviorClass* GetRow(std::uint32_t index);
    // The row at that registration index, or null.
    static const BehaviorClass* GetRowInRegistrationOrder(std::uint32_t index);
    // The row of that stream class id, or null when no behaviour class has it.
    static const BehaviorClass* FindByClassID(std::uint16_t classID);
    // The row of that behaviour type, or null.
    static const BehaviorClass* FindByType(std::int32_t type);
    // A behaviour of that type from its class's pool (counted in use, reset); null without
    // the table, the pools or a class of that type.
    static Behavior* AllocateByType(std::int32_t type);
};
