// TeamStateChange: a fire-team behaviour that changes one state of the team and its members
// at once; kind 7 switches their AI off (value not 0) or on, and off also empties the scripts;
// kind 12 marks the end of a squad order (the team's and its platoon's order state cleared).
// Kind 9 (board a vehicle) carries the vehicle's name.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/text/KQString.h"


class TeamStateChange final : public PooledBehavior<TeamStateChange, kTeamStateChangeType, 104, 4> {
public:
    static constexpr const char* kName = "TeamStateChange";
    static constexpr std::int32_t kKind_AI = 7;
    static constexpr std::int32_t kKind_EnterVehicle = 9;
    static constexpr std::int32_t kKind_OrderComplete = 12;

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
    void Reset() override {
        mVehicleName = KQString();
        mKind = 0;
        mValue = 0;
        mFlag = 0;
        Behavior::Reset();
    }
    // One run on the fire team: completed once the change is made; it hands back nothing.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

private:
    std::int32_t mKind = 0;
    std::int32_t mValue = 0;
    std::int32_t mFlag = 0;
    KQString mVehicleName;
};
