// TeamMoves: the fire team's moves: to one location (the leader walks, the others follow in
// formation, or the team bounds by overwatch) and along a path of such locations, one at a
// time, stopping, turning back or looping at its end.
#pragma once

#include <cstdint>

#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class IHumanAI;

class TeamLocationBehavior final : public PooledBehavior<TeamLocationBehavior, kTeamLocationBehaviorType, 86, 2>,
                                   public ITeamLocation {
public:
    static constexpr const char* kName = "TeamLocationBehavior";
    static constexpr float kProbeDistance = 20.0f;
    static constexpr float kBoundPause = 2.0f;

    void SetLocation(const KQVector3& point) { mLocation = point; }
    const KQVector3& GetTeamLocation() const { return mLocation; }
    void SetAllowStanceChange(bool on) { mAllowStanceChange = on; }
    bool AreOrdersIssued() const { return mOrdersIssued; }
    bool IsOverwatch() const { return mOverwatch; }
    bool IsPointman() const { return mPointman; }
    bool IsLeaderBounding() const { return mLeaderBounding; }
    void ReissueOrders() override { mOrdersIssued = false; }

    // Keeps mLocation, as callers set it after allocating.
    void Reset() override;
    // Done once the leader and every member are in position.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

    bool IsInPosition(FireTeamAI& team) const;

protected:
    // The location (three floats), the move and combat rules and the contact status (i32),
    // then six flags a byte each.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void IssueOrders(FireTeamAI& team);
    void FormUp(FireTeamAI& team);
    void MoveFollowers(FireTeamAI& team);
    void UpdateStances(FireTeamAI& team, IHumanAI* player);
    bool IsLeaderAtLocation(const FireTeamAI& team) const;
    bool AreMembersSettled(const FireTeamAI& team) const;
    // The point a member covers: the contact nearest him, else the team's location.
    KQVector3 CoverPoint(const FireTeamAI& team, const IHumanAI& member) const;

    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    std::int32_t mMoveROE = 0;
    std::int32_t mCombatROE = 0;
    std::int32_t mContactStatus = 0;
    bool mOrdersIssued = false;
    bool mLeaderBounding = false;
    std::uint8_t mReserved = 0;
    bool mPointman = false;
    bool mOverwatch = false;
    bool mAllowStanceChange = true;
};

class TeamPathBehavior final : public PooledBehavior<TeamPathBehavior, kTeamPathBehaviorType, 96, 2> {
public:
    static constexpr const char* kName = "TeamPathBehavior";
    static constexpr float kDefaultPauseTime = 10.0f;

    // turnBack: back along the points at an end; loop: from the last on to the first (wins).
    void SetRepeatMode(bool turnBack, bool loop) {
        mTurnBack = turnBack;
        mLoop = loop;
    }
    bool IsTurningBack() const { return mTurnBack; }
    bool IsLooping() const { return mLoop; }
    void AddPoint(const KQVector3& point) { mPoints.Add(point); }
    std::uint32_t GetNumPoints() const { return mPoints.Size(); }
    const KQVector3& GetPoint(std::uint32_t index) const { return mPoints[index]; }
    std::int32_t GetCurrentIndex() const { return mCurrentIndex; }
    std::int32_t GetStep() const { return mStep; }

    void Reset() override;
    // A team location to the next point whenever the last one is reached.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The points (count, then three floats each), turn back and loop (a byte each), the
    // current index and step (i32) and the pause time (float).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    KQArray<KQVector3> mPoints{4};
    bool mTurnBack = false;
    bool mLoop = false;
    std::int32_t mCurrentIndex = -1;
    std::int32_t mStep = 1;
    float mPauseTime = kDefaultPauseTime;
};
