// CaptiveBehavior and HostageBehavior: a soldier held by the enemy (a captive, who stays put
// until freed) and one who follows his rescuer out (a hostage); the mission scripts put them at
// the head of his script and take them off again.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"

class CaptiveBehavior : public PooledBehavior<CaptiveBehavior> {
public:
    static constexpr const char* kPoolName = "CaptiveBehavior";
    static constexpr std::int32_t kType = kType_Captive;
    std::int32_t GetType() const override { return kType; }
    // The soldier that holds the captive; -1 for none.
    std::int32_t GetCapturerID() const { return mCapturerID; }

private:
    std::int32_t mCapturerID = -1;
};

class HostageBehavior : public PooledBehavior<HostageBehavior> {
public:
    static constexpr const char* kPoolName = "HostageBehavior";
    static constexpr std::int32_t kType = kType_Hostage;
    std::int32_t GetType() const override { return kType; }
    // The soldier whom the hostage follows; -1 for none.
    std::int32_t GetLeaderID() const { return mLeaderID; }

private:
    std::int32_t mLeaderID = -1;
};
