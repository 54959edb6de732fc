// SimVehicleSeat: one seat of a vehicle: where its helper point puts the rider in the model,
// whether a rider holds it (his game-object id, as the saved form keeps it, and the soldier
// once found), the seat type that decides his motions, and the node that owns the point.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class KQNode;
class VokSimController;

struct SimVehicleSeat {
    // Seat types: "driver" 0 … "turretgun" 11; 12 is none.
    static constexpr std::int32_t kNumSeatMotionTypes = 12;
    static constexpr std::int32_t kNoSeatType = 12;
    static constexpr std::int32_t kDriverSeat = 0;
    static constexpr std::int32_t kFrontDriverSeat = 1;
    static constexpr std::int32_t kFrontPassengerSeat = 2;
    static constexpr std::int32_t kPassengerSeat = 3;
    static constexpr std::int32_t kTruckBedSeat = 4;
    static constexpr std::int32_t kCarrierSeat = 5;
    static constexpr std::int32_t kTurretGunSeat = 11;

    // The type a helper point's name gives: the first of "driver", "passenger", "truckbed",
    // "wz551", "standinggun1", "standinggun2", "sittinggun1", "sittinggun2", "turretgun"
    // that the name contains; none (12) when it holds none of them.
    static std::int32_t TypeOfHelperName(const char* name);
    static bool IsValidType(std::int32_t type) { return type >= 0 && type < kNumSeatMotionTypes; }
    // Types 0 and 1 may drive.
    static bool IsDriverType(std::int32_t type) { return type == kDriverSeat || type == kFrontDriverSeat; }

    bool mOccupied = false;
    std::uint32_t mRiderID = 0;
    std::int32_t mType = kNoSeatType;
    KQString mHelperName;
    // The helper point in the model's frame: its place, its rotation, and the x axis it turns.
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQQuat mRotation;
    KQVector3 mDirection{0.0f, 0.0f, 0.0f};
    // The rider once found by his id (null until then, and for a free seat), and the model
    // node that owns the helper point, looked up when he sits down.
    VokSimController* mHuman = nullptr;
    KQNode* mNode = nullptr;
};
