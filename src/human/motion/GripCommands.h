// GripCommands: the grip commands that motion tags carry for the hand updater ("lefton
// [GrabPoint]", "leftoff", "righton", "rightoff"): which hand controls the weapon, which hand
// holds it, and the weapon helper point each hand takes.
#pragma once

#include <cstdint>

struct GripCommands {
    // Bits of the grip flags word.
    static constexpr std::uint32_t kOnShoulder = 1u << 20;
    static constexpr std::uint32_t kInLeftHand = 1u << 21;
    static constexpr std::uint32_t kInRightHand = 1u << 22;
    static constexpr std::uint32_t kLeftAttached = 1u << 23;
    static constexpr std::uint32_t kRightAttached = 1u << 24;
    static constexpr std::int32_t kNumGripPoints = 4;
    static constexpr std::int32_t kDefaultLeftGrip = 0;
    static constexpr std::int32_t kDefaultRightGrip = 1;

    // The weapon helper point of a grip index: 0 "LeftHandPoint", 1 "RightHandPoint",
    // 2 "GrabPoint", 3 "ArmPitPoint"; "" outside them.
    static const char* GetGripPointName(std::int32_t index);

    // Carries out the commands of one tag. A '[' within two characters of the token (or
    // right after it) names the helper point up to the next ']'; without that bracket the
    // hand takes its default point; a '[' without its ']' writes a line to the artists' log
    // and takes the default; a name in brackets that matches none leaves the index.
    void ApplyTag(const char* tag);

    std::uint32_t flags = 0;
    std::int32_t leftGrip = kDefaultLeftGrip;
    std::int32_t rightGrip = kDefaultRightGrip;
};
