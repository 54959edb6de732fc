// The first sample mission and the names its play tests find in the trace: the player's
// soldier and the yard's sentry.
#pragma once

namespace tavrin::test::m01 {

inline constexpr const char* kMission = "m01_kessa_pumphouse";
inline constexpr const char* kPlayer = "_Ora Vane";
inline constexpr const char* kSentry = "Sentry";

}  // namespace tavrin::test::m01
