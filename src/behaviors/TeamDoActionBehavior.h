// TeamDoActionBehavior: the fire team's special squad order: one soldier plants a charge,
// treats a patient, lazes a point, mans a gun or attacks a vehicle while the others cover,
// and once his action behaviour reports success every member goes back to his home team.
#pragma once

#include <cstdint>

#include "ai/IBehaviorMaker.h"
#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class HumanAI;

class TeamDoActionBehavior final : public PooledBehavior<TeamDoActionBehavior, kTeamDoActionBehaviorType, 121, 1> {
public:
    static constexpr const char* kName = "TeamDoActionBehavior";
    static constexpr float kCoverDistance = 50.0f;
    static constexpr float kCoverHalfAngle = 0.7853982f;
    static constexpr float kFiringBehind = 3.0f;
    static constexpr float kFiringToward = 4.0f;

    // A TeamActionKind.
    void SetAction(std::int32_t action) { mAction = action; }
    void SetTargetID(std::int32_t id) { mTargetID = id; }
    void SetLocation(const KQVector3& point) { mActionLocation = point; }
    // Called by the soldier's action behaviour when it has succeeded.
    void SetActionDone() { mActionDone = true; }
    std::int32_t GetAction() const { return mAction; }
    std::int32_t GetTargetID() const { return mTargetID; }
    const KQVector3& GetActionLocation() const { return mActionLocation; }
    bool IsActionDone() const { return mActionDone; }
    bool IsStarted() const { return mStarted; }
    std::int32_t GetDudeID() const { return mDudeID; }
    // The action behaviours' success: the do-action at the head of the team's stack (if one
    // is) is marked done.
    static void MarkDoneFor(FireTeamAI* team);
    // Where a soldier lazes or fires from: behind the player, toward the target, on standing
    // ground; false when neither of the two places stands.
    static bool FindFiringPosition(const KQVector3& soldier, const KQVector3& player, const KQVector3& target,
                                   KQVector3& position);

    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The location (three floats), target id (i32), started (byte), the acting soldier's id
    // (i32), done (byte), the action (i32).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // Hands the action to a soldier; false when the order ended instead (nobody to do it).
    bool Start(FireTeamAI& team, bool& completed);
    // The soldier's script cleared and every member sent home.
    void Finish(FireTeamAI& team, bool& completed);
    HumanAI* FindDude() const;

    KQVector3 mActionLocation{0.0f, 0.0f, 0.0f};
    std::int32_t mTargetID = -1;
    bool mStarted = false;
    std::int32_t mDudeID = -1;
    bool mActionDone = false;
    std::int32_t mAction = kTeamActionNone;
};
