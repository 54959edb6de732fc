// The platoon orders: assault a point, defend a point, charge a target or a point, patrol a
// zone, seek a target. Each is taken from its pool, set before it first runs and given to the
// platoon's AI as its order; it works only through the platoon's fire teams' scripts.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQVector.h"
#include "ai/AIParams.h"

class FireTeamAI;
class IVokSimController;
class KQRandom;
class PlatoonAI;

// The setters' common check: a behaviour is set up before it first runs.
#define VOK_BEHAVIOR_UNSTARTED() KQASSERT_TEXT(mOrderState == 0, "mState == kUninitialized")

// Gathers the fire teams on a ring round the target, sends them to its approaches, advances
// onto it, then holds it, or pulls back and gathers again.
class PlatoonAssaultBehavior final : public PooledBehavior<PlatoonAssaultBehavior, kPlatoonAssaultBehaviorType, 194, 1> {
public:
    static constexpr const char* kName = "PlatoonAssaultBehavior";
    enum AssaultState : std::int32_t {
        kUninitialized = 0,
        kGathering,
        kMovingIntoPosition,
        kAdvancing,
        kPullingBack,
        kHoldingObjective,
    };
    static constexpr float kRingHalfWidth = 5.0f;
    static constexpr float kNearTargetSquared = 900.0f;
    static constexpr float kObjectiveSquared = 100.0f;
    static constexpr float kLeastOffsetSquared = 1.0f;

    void Reset() override;
    void SetLocation(const KQVector3& point) { VOK_BEHAVIOR_UNSTARTED(); mTargetLocation = point; }
    // The assault may pull back once its losses pass the retreat threshold.
    void SetAllowRetreat(bool allow) { mRetreatAllowed = allow; }
    // Scales the gather range and the approach and retreat time limits.
    void SetScale(float scale) { mRangeScale = scale; }
    const KQVector3& GetLocation() const { return mTargetLocation; }
    bool GetAllowRetreat() const { return mRetreatAllowed; }
    float GetScale() const { return mRangeScale; }
    std::int32_t GetAssaultState() const { return mOrderState; }
    std::uint16_t GetTargetCell() const { return mTargetCell; }
    bool AreApproachesValid() const { return mApproachesValid; }
    std::uint8_t GetApproachUse(std::uint32_t direction) const { return direction < 8 ? mApproachUses[direction] : 255; }
    std::uint32_t GetAttackerCount() const { return mAttackerCount; }

    void ExecutePlatoon(PlatoonAI* platoon) override;
    void OnFireTeamRespawned(FireTeamAI* team) override;
    // True exactly while the objective is held.
    bool IsOrderCompleted() const override { return mOrderState == kHoldingObjective; }

    // The direction (0 north, +y, clockwise to 7) whose side of the target the team stands on,
    // with its use count and the penalties for the far side; -1 without approaches.
    std::int32_t ChooseApproach(KQRandom& random, const KQVector3& teamLocation);

protected:
    // The target (three floats), target cell (u16), retreat (byte), scale (float), state
    // (i32), state start (float), approaches valid (byte), the eight use counts, the
    // attacker count (u32).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    float GatherRange() const;
    float GetTimeInState() const;
    void SetState(std::int32_t state);
    bool EvaluateApproaches();
    void GatherFireTeam(FireTeamAI& team);
    void SendFireTeamToApproach(FireTeamAI& team);
    void AdvanceFireTeam(FireTeamAI& team);
    void RetreatFireTeam(FireTeamAI& team);
    void StartGathering(PlatoonAI& platoon);
    void StartMovingIntoPosition(PlatoonAI& platoon);
    void StartAdvancing(PlatoonAI& platoon);
    void StartPullingBack(PlatoonAI& platoon);
    bool IsGathered(PlatoonAI& platoon);
    bool IsPulledBack(PlatoonAI& platoon);
    bool IsObjectiveReached(const PlatoonAI& platoon) const;

    KQVector3 mTargetLocation{0.0f, 0.0f, 0.0f};
    std::uint16_t mTargetCell = 65535;
    bool mRetreatAllowed = true;
    float mRangeScale = 1.0f;
    std::int32_t mOrderState = kUninitialized;
    float mStateStartTime = 0.0f;
    bool mApproachesValid = false;
    std::uint8_t mApproachUses[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    std::uint32_t mAttackerCount = 0;
};

// Puts the first fire team onto the target and the others on its approaches; in a fight it
// sends the farthest team back whenever the target stands empty; after the fight it merges
// weak teams and positions them again.
class PlatoonDefendBehavior final : public PooledBehavior<PlatoonDefendBehavior, kPlatoonDefendBehaviorType, 197, 1> {
public:
    static constexpr const char* kName = "PlatoonDefendBehavior";
    enum DefendState : std::int32_t { kUninitialized = 0, kPositioning, kEngaging };
    static constexpr float kNearTargetSquared = 900.0f;

    // Also clears the re-take time, so that a pooled object's completion starts afresh.
    void Reset() override;
    void SetLocation(const KQVector3& point) { VOK_BEHAVIOR_UNSTARTED(); mTargetLocation = point; }
    const KQVector3& GetLocation() const { return mTargetLocation; }
    std::int32_t GetDefendState() const { return mOrderState; }
    bool AreApproachesValid() const { return mApproachesValid; }
    std::uint8_t GetApproachUse(std::uint32_t direction) const { return direction < 8 ? mApproachUses[direction] : 255; }
    float GetReorderTime() const { return mReorderTime; }
    bool IsTargetVacant() const { return mTargetVacant; }

    void ExecutePlatoon(PlatoonAI* platoon) override;
    void OnFireTeamRespawned(FireTeamAI* team) override;
    // True once PlatoonDefendFailureTime has passed since the last re-take order.
    bool IsOrderCompleted() const override;

protected:
    // The target (three floats), target cell (u16), state (i32), vacant (byte), re-take time
    // (float), approaches valid and first team sent (bytes), the eight use counts.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void SetState(std::int32_t state);
    bool EvaluateApproaches();
    std::int32_t ChooseApproach(KQRandom& random);
    void PositionFireTeam(FireTeamAI& team);
    void SendFireTeamToVacantTarget(PlatoonAI& platoon);
    void StartPositioning(PlatoonAI& platoon);
    void CheckTargetOccupied(PlatoonAI& platoon);
    bool IsTargetOccupied(const PlatoonAI& platoon) const;

    KQVector3 mTargetLocation{0.0f, 0.0f, 0.0f};
    std::uint16_t mTargetCell = 65535;
    std::int32_t mOrderState = kUninitialized;
    bool mTargetVacant = false;
    float mReorderTime = 0.0f;
    bool mApproachesValid = false;
    bool mFirstTeamSent = false;
    std::uint8_t mApproachUses[8] = {255, 255, 255, 255, 255, 255, 255, 255};
};

// Sends every fire team at the target at all costs, slows those that come within the engage
// range to an advance, and sends one team again every PlatoonChargeUpdateInterval.
class PlatoonChargeBehavior final : public PooledBehavior<PlatoonChargeBehavior, kPlatoonChargeBehaviorType, 198, 1> {
public:
    static constexpr const char* kName = "PlatoonChargeBehavior";
    enum ChargeState : std::int32_t { kUninitialized = 0, kRushing };
    static constexpr float kResendFactor = 9.0f;

    void Reset() override;
    // The target is kept by its game-object id and looked up at each use.
    void SetTarget(const IVokSimController* target);
    void SetLocation(const KQVector3& point) { VOK_BEHAVIOR_UNSTARTED(); mTargetLocation = point; }
    void SetEngageRange(float range) { mEngageRange = range; }
    // The target's object, or null (none set, or no longer in the game).
    const IVokSimController* GetTarget() const;
    std::uint32_t GetTargetID() const { return mTargetID; }
    const KQVector3& GetLocation() const { return mTargetLocation; }
    bool HasLocation() const { return mTargetID == kNoTarget; }
    float GetEngageRange() const { return mEngageRange; }
    std::int32_t GetChargeState() const { return mOrderState; }
    std::uint32_t GetNextFireTeam() const { return mNextFireTeam; }
    float GetNextUpdateTime() const { return mNextUpdateTime; }

    void ExecutePlatoon(PlatoonAI* platoon) override;
    void OnFireTeamRespawned(FireTeamAI* team) override;
    // An object charge whose object is out of action or gone; never a location charge.
    bool IsOrderCompleted() const override;

protected:
    // The target's id (u32, all bits set without), the location (three floats), the engage
    // range (float), state (i32), next fire team (u32), next update time (float).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    static constexpr std::uint32_t kNoTarget = 0xFFFFFFFFu;
    KQVector3 TargetPoint() const;
    void ChargeWithFireTeam(FireTeamAI& team);
    void UpdateRushing(PlatoonAI& platoon, bool allTeams);

    std::uint32_t mTargetID = kNoTarget;
    KQVector3 mTargetLocation{0.0f, 0.0f, 0.0f};
    float mEngageRange = AIParam(AIParams::aipPlatoonChargeEngageRange);
    std::int32_t mOrderState = kUninitialized;
    std::uint32_t mNextFireTeam = 0;
    float mNextUpdateTime = 0.0f;
};

// Picks up to 24 staging areas of a zone in random order; once a second the next fire team
// with nothing left to do walks to the next of them.
class PlatoonPatrolBehavior final : public PooledBehavior<PlatoonPatrolBehavior, kPlatoonPatrolBehaviorType, 199, 1> {
public:
    static constexpr const char* kName = "PlatoonPatrolBehavior";
    enum PatrolState : std::int32_t { kUninitialized = 0, kPatrolling };
    static constexpr std::uint32_t kMaxPatrolCells = 24;
    static constexpr std::uint16_t kNoCell = 65535;
    static constexpr float kLookInterval = 1.0f;

    void Reset() override;
    // A zone script id.
    void SetZone(std::int32_t zoneID) { VOK_BEHAVIOR_UNSTARTED(); mZoneID = zoneID; }
    std::int32_t GetZone() const { return mZoneID; }
    std::int32_t GetPatrolState() const { return mOrderState; }
    std::uint16_t GetPatrolCell(std::uint32_t index) const { return index < kMaxPatrolCells ? mPatrolCells[index] : kNoCell; }
    std::uint8_t GetNextPatrolCell() const { return mNextPatrolCell; }

    void ExecutePlatoon(PlatoonAI* platoon) override;
    void OnFireTeamRespawned(FireTeamAI* team) override;
    // A patrol never ends by itself.
    bool IsOrderCompleted() const override { return false; }

protected:
    // Zone id, state, next fire team (i32, i32, u32), next update time (float), the 24 keys
    // (u16 each), the next key's index (byte). A read refuses an index past the keys and
    // turns keys the terrain grid does not hold into empty entries.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void BeginPatrollingPaths(PlatoonAI& platoon);
    void UpdatePatrolling(PlatoonAI& platoon);
    void PatrolWithFireTeam(FireTeamAI& team);

    std::int32_t mZoneID = -1;
    std::int32_t mOrderState = kUninitialized;
    std::uint32_t mNextFireTeam = 0;
    float mNextUpdateTime = 0.0f;
    std::uint16_t mPatrolCells[kMaxPatrolCells] = {};
    std::uint8_t mNextPatrolCell = 0;
};

// Every PlatoonSeekUpdateInterval the next fire team that is not fighting goes to where the
// target is expected (one staging area ahead along its travel) and patrols round it.
class PlatoonSeekBehavior final : public PooledBehavior<PlatoonSeekBehavior, kPlatoonSeekBehaviorType, 200, 1> {
public:
    static constexpr const char* kName = "PlatoonSeekBehavior";
    enum SeekState : std::int32_t { kUninitialized = 0, kProbing };
    static constexpr float kProbeRadius = 20.0f;
    static constexpr float kNearTargetSquared = 900.0f;
    static constexpr float kLeastTravelSquared = 1.0f;

    void Reset() override;
    // The target is kept by its game-object id and looked up at each use.
    void SetTarget(const IVokSimController* target);
    const IVokSimController* GetTarget() const;
    std::uint32_t GetTargetID() const { return mTargetID; }
    std::int32_t GetSeekState() const { return mOrderState; }
    std::uint32_t GetNextFireTeam() const { return mNextFireTeam; }
    float GetNextProbeTime() const { return mNextProbeTime; }

    void ExecutePlatoon(PlatoonAI* platoon) override;
    void OnFireTeamRespawned(FireTeamAI* team) override;
    // No target, or one that is out of action or gone.
    bool IsOrderCompleted() const override;

    // The target's position, or the staging point one ahead along its travel since the last
    // prediction; remembers the position.
    KQVector3 PredictTargetLocation();

protected:
    // The target's id (u32, all bits set without), state (i32), last target location (three
    // floats), next fire team (u32), next probe time (float).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    static constexpr std::uint32_t kNoTarget = 0xFFFFFFFFu;
    void ProbeWithFireTeam(FireTeamAI& team);
    void UpdateProbing(PlatoonAI& platoon);

    std::uint32_t mTargetID = kNoTarget;
    std::int32_t mOrderState = kUninitialized;
    KQVector3 mLastTargetLocation{0.0f, 0.0f, 0.0f};
    std::uint32_t mNextFireTeam = 0;
    float mNextProbeTime = 0.0f;
};

#undef VOK_BEHAVIOR_UNSTARTED
