// FiringBehaviors: the soldier's firing behaviours his combat part pushes: aimed fire at a
// threat (EngageThreatBehavior), suppressive fire at a threat, point or direction until an end
// time (SuppressBehavior), and the attack on a vehicle (AttackVehicleBehavior), with the
// maker the combat part asks for them.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"
#include "unitai/IFiringBehaviors.h"

class HumanAI;
class VokSimController;

class EngageThreatBehavior final : public PooledBehavior<EngageThreatBehavior, kEngageThreatBehaviorType, 81, 8> {
public:
    static constexpr const char* kName = "EngageThreatBehavior";

    void SetThreat(VokSimController* threat);
    VokSimController* GetThreat() const { return mThreat; }

    void Reset() override;
    // Aims at the threat and pulls the trigger at the weapon's rate while it is ready and the
    // soldier faces the threat; done when the threat is out of action or off his list.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The threat's id (-1 none), the time of the last trigger pull.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    VokSimController* mThreat = nullptr;
    std::uint32_t mThreatID = 0xFFFFFFFFu;
    float mLastPullTime = -1000.0f;
};

class SuppressBehavior final : public PooledBehavior<SuppressBehavior, kSuppressBehaviorType, 115, 2> {
public:
    static constexpr const char* kName = "SuppressBehavior";

    // A point to fire at (marks it given), a direction (clears the mark), a threat.
    void SetTargetLocation(const KQVector3& point);
    void SetDirection(const KQVector3& direction);
    void SetThreat(VokSimController* threat);
    void SetEndTime(float time) { mEndTime = time; }
    float GetEndTime() const { return mEndTime; }
    VokSimController* GetThreat() const { return mThreat; }

    void Reset() override;
    // Suppressive fire until the end time, a hold-fire window or the threat's end.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // Threat id (-1 none), point, direction, point given, end time, last pull.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    VokSimController* mThreat = nullptr;
    std::uint32_t mThreatID = 0xFFFFFFFFu;
    KQVector3 mPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    bool mPointGiven = false;
    float mEndTime = 0.0f;
    float mLastPullTime = -1000.0f;
};

class AttackVehicleBehavior final : public PooledBehavior<AttackVehicleBehavior, kAttackVehicleBehaviorType, 202, 2> {
public:
    static constexpr const char* kName = "AttackVehicleBehavior";

    void SetVehicleID(std::uint32_t id) { mVehicleID = id; }
    void SetIdealStartPosition(const KQVector3& position) { mStartPosition = position; }
    void SetPreferredStance(std::int32_t stance) { mStance = stance; }
    void SetCanLeaveGun(bool on) { mCanLeaveGun = on; }
    std::uint32_t GetVehicleID() const { return mVehicleID; }

    void Reset() override;
    // The attack itself comes with the vehicle fights: it finishes at once.
    void ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // Vehicle id, start position, stance, may leave the gun.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::uint32_t mVehicleID = 0xFFFFFFFFu;
    KQVector3 mStartPosition{0.0f, 0.0f, 0.0f};
    std::int32_t mStance = 0;
    bool mCanLeaveGun = false;
};

// Makes the three for the combat part; Install fills its slot.
class FiringBehaviorMaker final : public IFiringBehaviors {
public:
    Behavior* MakeEngageThreat(VokSimController* threat) override;
    Behavior* MakeSuppress(VokSimController* threat, float endTime) override;
    Behavior* MakeAttackVehicle(std::uint32_t vehicleID, const KQVector3& startPosition, std::int32_t stance,
                                bool canLeaveGun) override;
    static void Install();
};
