// OrderBehaviors: the fire-team behaviours that carry out the player's squad orders (protecting
// a soldier, taking cover, suppressing), with what the platoon's order execution gives them
// and their stream forms; the do-action and the escort orders have their own headers.
#pragma once

#include <cstdint>

#include "ai/IBehaviorMaker.h"
#include "behaviors/PooledBehavior.h"
#include "behaviors/TeamDoActionBehavior.h"
#include "core/math/KQVector.h"

class FireTeamAI;

// The team sends its AI members running for cover from their threats, then covers; with the
// leader check it first looks whether the platoon's leader is alert at all.
class TeamTakeCoverBehavior final : public PooledBehavior<TeamTakeCoverBehavior, kTeamTakeCoverBehaviorType, 207, 2> {
public:
    static constexpr const char* kName = "TeamTakeCoverBehavior";

    TeamTakeCoverBehavior();
    void SetCheckLeader(bool on) { mCheckLeader = on; }
    bool GetCheckLeader() const { return mCheckLeader; }
    float GetSearchRadius() const { return mSearchRadius; }
    std::int32_t GetCoverState() const { return mCoverState; }

    void Reset() override;
    // Start; the leader check; every AI member runs for cover (at the front of his script,
    // ahead of what he held); the wait until nobody runs, then the team's cover of its threat.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The leader check (byte), search radius (float), state (i32).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mCoverState = 0;
    bool mCheckLeader = false;
    float mSearchRadius = 0.0f;
};

// The team keeps in formation round a friendly soldier it protects.
class TeamProtectFriendlyBehavior final
    : public PooledBehavior<TeamProtectFriendlyBehavior, kTeamProtectFriendlyBehaviorType, 206, 1> {
public:
    static constexpr const char* kName = "TeamProtectFriendlyBehavior";

    void SetTargetID(std::uint32_t id) { mTargetID = id; }
    void SetArrivalDistance(float distance) { mArrivalDistance = distance; }
    std::uint32_t GetTargetID() const { return mTargetID; }
    float GetArrivalDistance() const { return mArrivalDistance; }
    std::int32_t GetProtectState() const { return mProtectState; }

    void Reset() override;
    // The claim as the target's escort team, then every member in formation on him (all again
    // when one runs out of script); a target gone, dead or already protected sends the members
    // to cover on the next run.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;
    // Each available member runs for cover from his nearest contact (else the pending
    // investigation, else his own place) and covers it; the target's escort, if this team, ends.
    void SendMembersToCover(FireTeamAI& team);

protected:
    // The target id (u32), arrival distance (float), members told (byte), state (i32).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::uint32_t mTargetID = 0xFFFFFFFFu;
    float mArrivalDistance = 1.0f;
    bool mMembersTold = false;
    std::int32_t mProtectState = 0;
};

// Every member that can fire suppresses one location (or a given point) for a while.
class TeamSuppressBehavior final : public PooledBehavior<TeamSuppressBehavior, kTeamSuppressBehaviorType, 128, 1> {
public:
    static constexpr const char* kName = "TeamSuppressBehavior";

    // Each setter belongs before the first run.
    void SetTargetLocation(const KQVector3& location);
    void SetSuppressPoint(const KQVector3& point);
    // The soldier to fire at, by game-object id (0xFFFFFFFF: none).
    void SetTarget(std::uint32_t soldierID);
    const KQVector3& GetTargetLocation() const { return mTargetLocation; }
    const KQVector3& GetSuppressPoint() const { return mSuppressPoint; }
    bool HasSuppressPoint() const { return mHasSuppressPoint; }
    std::uint32_t GetTarget() const { return mTargetID; }
    float GetEndTime() const { return mEndTime; }
    // A member chose a grenade as his suppression (one grenade a team suppression).
    void SetGrenadeUsed(bool on) { mGrenadeUsed = on; }
    bool IsGrenadeUsed() const { return mGrenadeUsed; }
    std::int32_t GetSuppressState() const { return mSuppressState; }

    void Reset() override;
    // Every AI member that can fire suppresses until one end time for all; at that time or on
    // hold fire the team covers its threat and the behaviour ends.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The target location and suppress point (three floats each), the point's mark (byte),
    // state (i32), a reserved byte, end time (float), the target's id (u32, -1 for none).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    KQVector3 mTargetLocation{1.0f, 0.0f, 0.0f};
    KQVector3 mSuppressPoint{0.0f, 0.0f, 0.0f};
    bool mHasSuppressPoint = false;
    std::uint32_t mTargetID = 0xFFFFFFFFu;
    std::int32_t mSuppressState = 0;
    std::uint8_t mReserved = 0;
    float mEndTime = 0.0f;
    bool mGrenadeUsed = false;
};
