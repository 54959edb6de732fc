// PlanStepBehaviors: the pooled behaviours that mission plans, squad orders and explosions
// configure when they make them: what each holds of its step (delays, files, targets, routes,
// zones, covers). Their running bodies come with the behaviours themselves; until then each
// keeps what it was given, and a reset clears it for the pool.
#pragma once

#include <cstdint>
#include <utility>

#include "ai/VehicleAIBase.h"
#include "behaviors/DestroyTargetBehavior.h"
#include "behaviors/PooledBehavior.h"
#include "behaviors/TeamFileSteps.h"
#include "behaviors/TeamFollowBehaviors.h"
#include "behaviors/VehicleDestroyTargetBehavior.h"
#include "behaviors/VehicleLocationBehavior.h"
#include "behaviors/VehicleRestartPlan.h"
#include "behaviors/VehicleStepBehaviors.h"
#include "behaviors/ZoneBehaviors.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class DelayBehavior final : public PooledBehavior<DelayBehavior, kDelayBehaviorType, 87, 1> {
public:
    static constexpr const char* kName = "DelayBehavior";
    static constexpr float kDefaultDelay = 20.0f;

    void SetDelay(float seconds) { mDelay = seconds; }
    float GetDelay() const { return mDelay; }
    // Game-clock seconds the wait began; below 0 before the first run.
    float GetStartTime() const { return mStartTime; }
    void Reset() override {
        mDelay = kDefaultDelay;
        mStartTime = -1.0f;
        Behavior::Reset();
    }
    // The first run starts the wait (it never ends there, whatever the delay); done once
    // more than the delay has passed since. The same for every kind of AI.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override { Wait(completed, addElement); }
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override { Wait(completed, addElement); }
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override { Wait(completed, addElement); }

protected:
    // The delay and the start time, floats.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void Wait(bool& completed, Behavior*& addElement);

    float mDelay = kDefaultDelay;
    float mStartTime = -1.0f;
};
