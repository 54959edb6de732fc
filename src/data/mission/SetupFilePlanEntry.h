// SetupFilePlanEntry: a named, ordered list of orders (steps) that a fire team, a vehicle
// or a waypoint of a mission setup holds by the plan's editor id. A plan owns its steps:
// copies clone every step, so two plans never share one. Steps are kinds of Step, each
// with its own editor id from the setup's id space.
#pragma once

#include <cstdint>

#include "core/containers/KQList.h"
#include "data/mission/SetupObjectEntry.h"

class SetupFilePlanEntry : public SetupEntryOf<SetupFilePlanEntry> {
public:
    // One order of a plan. A caller that needs a kind's members casts by GetType.
    struct Step {
        Step() = default;
        virtual ~Step() = default;
        virtual std::int32_t GetType() const = 0;
        // A new step of the same kind with every member copied (null when out of memory).
        virtual Step* Clone() const = 0;

        std::int32_t mVeskId = 0;

    protected:
        Step(const Step&) = default;
        Step& operator=(const Step&) = default;
    };

    SetupFilePlanEntry() = default;
    ~SetupFilePlanEntry() override { DeleteSteps(); }
    SetupFilePlanEntry(const SetupFilePlanEntry& other);
    SetupFilePlanEntry& operator=(const SetupFilePlanEntry& other);

    // Deletes every step and leaves the list empty.
    void DeleteSteps();
    // Takes ownership of the step and appends it (null is ignored).
    void AddStep(Step* step);
    std::int32_t GetNumSteps() const { return mSteps.GetCount(); }

    KQList<Step*> mSteps;  // in execution order
    bool mParent = false;  // held by a team, vehicle or waypoint
};
