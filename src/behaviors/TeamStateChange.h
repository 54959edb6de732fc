// TeamStateChange: a one-shot fire-team behaviour that makes one change of a plan's setting
// steps when it reaches the head of the script, and completes at once: the rules of
// engagement, the members' pace, stance and alertness, the formation, the AI off or on, grenade
// use, boarding and leaving a vehicle, manning the nearest stationary gun, and the end of a
// squad order. A locked setting is set with its lock cleared and then takes the step's lock.
#pragma once

#include <cstdint>

#include "ai/ITeamBehaviors.h"
#include "behaviors/PooledBehavior.h"
#include "core/text/KQString.h"

class FireTeamAI;

class TeamStateChange final : public PooledBehavior<TeamStateChange, kTeamStateChangeType, 104, 4>,
                              public ITeamStateChange {
public:
    static constexpr const char* kName = "TeamStateChange";
    static constexpr std::int32_t kKind_CombatROE = 1;
    static constexpr std::int32_t kKind_MoveROE = 2;
    static constexpr std::int32_t kKind_Pace = 3;
    static constexpr std::int32_t kKind_Stance = 4;
    static constexpr std::int32_t kKind_Alertness = 5;
    static constexpr std::int32_t kKind_Formation = 6;
    static constexpr std::int32_t kKind_AI = 7;
    static constexpr std::int32_t kKind_Frags = 8;
    static constexpr std::int32_t kKind_EnterVehicle = 9;
    static constexpr std::int32_t kKind_ExitVehicle = 10;
    static constexpr std::int32_t kKind_ManGun = 11;
    static constexpr std::int32_t kKind_OrderComplete = 12;
    // The arc a team covers from the gun it mans.
    static constexpr float kGunCoverHalfAngle = 1.0471976f;

    void SetChange(std::int32_t kind, std::int32_t value, std::int32_t flag) {
        mKind = kind;
        mValue = value;
        mFlag = flag;
    }
    void SetVehicleName(const KQString& name) { mVehicleName = name; }
    std::int32_t GetKind() const { return mKind; }
    std::int32_t GetValue() const { return mValue; }
    std::int32_t GetFlag() const { return mFlag; }
    const KQString& GetVehicleName() const { return mVehicleName; }

    // Kind 2: the fire team takes the rule off its head itself.
    bool GetMoveROE(std::int32_t& roe) const override;
    // At the head of the script it holds back an engagement of the team.
    bool IsMoveROEChangeTo2() const override { return mKind == kKind_MoveROE && mValue == 2; }

    void Reset() override;
    // One run on the fire team: completed once the change is made; it hands back nothing.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The kind and value (i32), the lock (a byte) and the vehicle name (the string form).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    void ManNearestGun(FireTeamAI& team);

    std::int32_t mKind = 0;
    std::int32_t mValue = 0;
    std::int32_t mFlag = 0;
    KQString mVehicleName{"X"};
};
