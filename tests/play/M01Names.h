// The first sample mission and the names its play tests find in the trace: the player's
// soldier, the yard's sentry, and the motor pool's driver with his truck.
#pragma once

namespace tavrin::test::m01 {

inline constexpr const char* kMission = "m01_kessa_pumphouse";
inline constexpr const char* kPlayer = "_Ora Vane";
inline constexpr const char* kSentry = "Sentry";
inline constexpr const char* kDriver = "Kell";
inline constexpr const char* kTruck = "Pump Truck";

}  // namespace tavrin::test::m01
