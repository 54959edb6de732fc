// AIParams: the soldier AI's tuning values that its awareness reads, at their built-in
// defaults: how long a contact counts, how near a heard enemy counts as seen, reaction delays.
#pragma once

#include <cstdint>

namespace AIParams {

// Seconds after its last update that a contact is still reacted to.
inline constexpr float kContactExpirationTime = 30.0f;
// Metres within which a heard enemy is taken as seen, by alert level 0-4.
inline constexpr float kSoundAsVisualRange[5] = {5.0f, 7.5f, 10.0f, 10.0f, 1.0f};
// Seconds an awareness entry must age before a soldier outside the player's squad reacts,
// drawn between these bounds for alert levels 0-4.
inline constexpr float kReactionMin[5] = {1.0f, 0.75f, 0.25f, 0.1f, 1.0f};
inline constexpr float kReactionMax[5] = {2.5f, 1.25f, 0.75f, 0.25f, 2.5f};
// The reaction delay of the player's squad.
inline constexpr float kFriendlyReactionTime = 0.0f;
// Metres from its target within which a charging platoon engages, unless the order says.
inline constexpr float kPlatoonChargeEngageRange = 15.0f;
// Metres within which a fallen friend in sight alarms a soldier.
inline constexpr float kDeadFriendCheckRange = 5.0f;

}  // namespace AIParams
