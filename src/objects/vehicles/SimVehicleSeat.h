// SimVehicleSeat: one seat of a vehicle as its saved form keeps it: whether a rider holds
// it, the rider's game-object id, the seat type (which motions the rider uses) and the
// model's helper point the seat sits at.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

struct SimVehicleSeat {
    // Seat types: "driver" 0 … "turretgun" 11; 12 is none.
    static constexpr std::int32_t kNumSeatMotionTypes = 12;
    static constexpr std::int32_t kNoSeatType = 12;

    bool mOccupied = false;
    std::uint32_t mRiderID = 0;
    std::int32_t mType = kNoSeatType;
    KQString mHelperName;
};
