// CaptiveBehavior and HostageBehavior: a soldier held by the enemy (a captive, who stays put
// until freed) and one who follows his rescuer out (a hostage); the mission scripts put them at
// the head of his script and take them off again.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"

class CaptiveBehavior final : public PooledBehavior<CaptiveBehavior, kCaptiveBehaviorType, 103, 1> {
public:
    static constexpr const char* kName = "CaptiveBehavior";
    // The soldier that holds the captive; -1 for none.
    std::int32_t GetCapturerID() const { return mCapturerID; }

private:
    std::int32_t mCapturerID = -1;
};

class HostageBehavior final : public PooledBehavior<HostageBehavior, kHostageBehaviorType, 102, 1> {
public:
    static constexpr const char* kName = "HostageBehavior";
    // The soldier whom the hostage follows; -1 for none.
    std::int32_t GetLeaderID() const { return mLeaderID; }

private:
    std::int32_t mLeaderID = -1;
};
