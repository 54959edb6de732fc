// SimHumanRidingOwner: the soldier's side of the riding and dismount motion states: his
// driver flag, the seat he rides in, and his exit from the vehicle.
#pragma once

#include "human/motion/IHumanRidingOwner.h"

class SimHuman;

class SimHumanRidingOwner : public IHumanRidingOwner {
public:
    explicit SimHumanRidingOwner(SimHuman& soldier) : mSoldier(soldier) {}
    bool IsRidingDriver() const override;
    std::int32_t GetRidingSeatType() const override;
    bool IsInVehicleWeaponSeat() const override;
    void SetRidingDismounting(bool on) override;
    void ExitRidingVehicle() override;

private:
    SimHuman& mSoldier;
};
