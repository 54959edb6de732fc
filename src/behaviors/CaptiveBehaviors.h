// CaptiveBehavior and HostageBehavior: a soldier held by the enemy (a captive, who stays put
// until freed) and one who follows his rescuer out (a hostage); the mission scripts put them at
// the head of his script and take them off again.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "unitai/ITouchRescue.h"

class CaptiveBehavior final : public PooledBehavior<CaptiveBehavior, kCaptiveBehaviorType, 103, 1>, public ITouchRescue {
public:
    static constexpr const char* kName = "CaptiveBehavior";
    // The soldier that holds the captive; -1 for none.
    std::int32_t GetCapturerID() const { return mCapturerID; }
    // The first soldier of the other side who touched the captive; -1 while none has.
    std::int32_t GetRescuerID() const { return mRescuerID; }
    void OnTouchedBy(HumanAI& held, const HumanAI& toucher) override;
    void Reset() override;

private:
    std::int32_t mCapturerID = -1;
    std::int32_t mRescuerID = -1;
};

class HostageBehavior final : public PooledBehavior<HostageBehavior, kHostageBehaviorType, 102, 1>, public ITouchRescue {
public:
    static constexpr const char* kName = "HostageBehavior";
    // The soldier whom the hostage follows; -1 for none. The first to touch him becomes it.
    std::int32_t GetLeaderID() const { return mLeaderID; }
    void OnTouchedBy(HumanAI& held, const HumanAI& toucher) override;
    void Reset() override;

private:
    std::int32_t mLeaderID = -1;
};
