// The ground vehicle's damage hooks: hits on its chassis, wheels, engines, gas tanks and
// treads reach it here. Until its damage model is in, they change nothing.
#include "objects/vehicles/SimGroundVehicle.h"

KQVector3 SimGroundVehicle::GetExplosionDamageLocation(std::uint32_t) const { return GetTorsoPosition(); }

void SimGroundVehicle::ApplyExplosion(VokSimController*, const ExplosionData*, std::uint32_t, bool, bool, bool, bool,
                                      const KQPlane*, float, const KQVector3&, const KQVector3&, bool) {}

void SimGroundVehicle::ApplyVehicleDamage(std::uint32_t, std::uint16_t, const KQVector3&, const KQVector3&) {}
