// CaptiveBehavior and HostageBehavior: a prisoner nobody shoots at who does not fight, waits
// for a soldier of the rescuing side to touch him, then follows his rescuer single file and
// copies his stance. A hostage stands guarded with his hands up first and is walked out to an
// extraction zone; a captive has no guards and no extraction. The mission scripts put them at
// the head of the prisoner's script and take them off again; neither ends by itself.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "unitai/ITouchRescue.h"

class HumanAI;

namespace prisoner {

// The formation slot a prisoner takes behind his leader.
inline constexpr std::uint32_t kFollowSlot = 4;
// Another side's soldier this near (squared, in plan) guards a hostage.
inline constexpr float kGuardRangeSquared = 100.0f;

}  // namespace prisoner

class CaptiveBehavior final : public PooledBehavior<CaptiveBehavior, kCaptiveBehaviorType, 103, 1>, public ITouchRescue {
public:
    static constexpr const char* kName = "CaptiveBehavior";
    enum CaptiveState : std::int32_t { kStart = 0, kWaiting = 1, kFollowing = 2 };

    // The soldier the captive follows; -1 for none.
    std::int32_t GetLeaderID() const { return mLeaderID; }
    // The escort's side asks who took the captive along: his leader.
    std::int32_t GetCapturerID() const { return mLeaderID; }
    std::int32_t GetCaptiveState() const { return mState; }
    float GetWaitTime() const { return mWaitTime; }
    // The announcement of a captive taken along: 19 in a search-and-rescue game, else 18.
    static std::int32_t AnnouncementCode();

    // Another soldier touched the captive.
    void OnBumped(HumanAI& captive, HumanAI& other);
    void OnTouchedBy(HumanAI& held, const HumanAI& toucher) override;
    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The state (i32, 0-2, else the read fails), the leader's id (u32), the wait time (float).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mState = kStart;
    std::int32_t mLeaderID = -1;
    // A soldier who touched him while he follows another, by id (not streamed).
    std::int32_t mBumperID = -1;
    float mWaitTime = -1000.0f;
};

class HostageBehavior final : public PooledBehavior<HostageBehavior, kHostageBehaviorType, 102, 1>, public ITouchRescue {
public:
    static constexpr const char* kName = "HostageBehavior";
    enum HostageState : std::int32_t { kStart = 0, kGuarded = 1, kFree = 2, kFollowing = 3, kExtracting = 4 };

    // The soldier whom the hostage follows; -1 for none.
    std::int32_t GetLeaderID() const { return mLeaderID; }
    std::int32_t GetHostageState() const { return mState; }
    // A live soldier of another side stands within 10 m of him (in plan).
    static bool IsGuarded(const HumanAI& hostage);

    // Another soldier touched the hostage.
    void OnBumped(HumanAI& hostage, HumanAI& other);
    void OnTouchedBy(HumanAI& held, const HumanAI& toucher) override;
    void Reset() override;
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The state (i32, 0-4, else the read fails) and the leader's id (u32).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mState = kStart;
    // The soldier who last touched him, by id (not streamed).
    std::int32_t mDesiredLeaderID = -1;
    std::int32_t mLeaderID = -1;
};
