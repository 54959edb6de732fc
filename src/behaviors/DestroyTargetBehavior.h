// DestroyTargetBehavior: a plan's destroy-target step for a fire team: every living member is
// given the soldier's destroy behaviour on one target, and the step ends once no member has
// one at the head of his script. No engagement starts while it leads the team's script.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class DestroyTargetBehavior final : public PooledBehavior<DestroyTargetBehavior, kDestroyTargetBehaviorType, 135, 1> {
public:
    static constexpr const char* kName = "DestroyTargetBehavior";

    // The object by its game-object id (-1: the location alone), and where it is.
    void SetTargetID(std::int32_t gameObjectID) { mTargetID = gameObjectID; }
    std::int32_t GetTargetID() const { return mTargetID; }
    void SetTargetLocation(const KQVector3& point) { mTargetLocation = point; }
    const KQVector3& GetTargetLocation() const { return mTargetLocation; }
    bool AreMembersTold() const { return mMembersTold; }

    void Reset() override;
    // The first run that finds a living member hands the behaviours out; the first run after
    // that in which no member has one at his head is done.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The target id (u32), location (three floats), members told (byte).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mTargetID = -1;
    KQVector3 mTargetLocation{0.0f, 0.0f, 0.0f};
    bool mMembersTold = false;
};
