/*
 * Each call goes straight to the soldier held by reference; nothing is kept here, so every answer
 * is the soldier's own at that moment.
 */
#include "human/soldier/SimHumanRidingOwner.h"

#include "human/soldier/SimHuman.h"

bool SimHumanRidingOwner::IsRidingDriver() const { return mSoldier.IsDriver(); }

std::int32_t SimHumanRidingOwner::GetRidingSeatType() const { return mSoldier.GetRiddenSeatType(); }

bool SimHumanRidingOwner::IsInVehicleWeaponSeat() const { return mSoldier.IsOnVehicleGunSeat(); }

void SimHumanRidingOwner::SetRidingDismounting(bool on) { mSoldier.SetDismounting(on); }

void SimHumanRidingOwner::ExitRidingVehicle() { mSoldier.ExitVehicle(); }
