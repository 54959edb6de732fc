// TeamFollowBehaviors: a fire team that keeps formation on an object of the world: a soldier
// (by name, or the local player's soldier) whose trail it walks, or a vehicle it escorts.
// Each finds its target by name once and looks it up by game-object id on every run; when
// the target is gone, dead or destroyed, the members run for cover and then cover.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/text/KQString.h"

class FireTeamAI;
class VokSimController;

// What the two hold: the target's name and distance, its id once found, members told.
template <typename T, std::int32_t Type, std::uint16_t ClassID>
class TeamFollowBase : public PooledBehavior<T, Type, ClassID, 1> {
public:
    bool AreMembersTold() const { return mMembersTold; }

protected:
    KQString mName;
    float mDistance = 1.0f;
    // The target found by name, by game-object id (-1 until found; not streamed).
    std::int32_t mTargetID = -1;
    bool mMembersTold = false;
};

// The team walks on a soldier's trail; an empty name follows the local player's soldier.
class TeamFollowBehavior final : public TeamFollowBase<TeamFollowBehavior, kTeamFollowBehaviorType, 193> {
public:
    static constexpr const char* kName = "TeamFollowBehavior";

    void SetTargetName(const KQString& name) { mName = name; }
    const KQString& GetTargetName() const { return mName; }
    // Handed to each member's formation behaviour: how far he may fall behind his place.
    void SetFollowDistance(float metres) { mDistance = metres; }
    float GetFollowDistance() const { return mDistance; }

    void Reset() override;
    // Done (the members sent to cover) once the target is not found or is dead.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The name (KQString binary form), follow distance (float), members told (byte).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    VokSimController* FindTarget() const;
};

// The team keeps its places round a vehicle while it drives.
class EscortVehicleBehavior final : public TeamFollowBase<EscortVehicleBehavior, kEscortVehicleBehaviorType, 85> {
public:
    static constexpr const char* kName = "EscortVehicleBehavior";

    void SetTargetName(const KQString& name) { mName = name; }
    // The fight that interrupts the escort and the vehicle's defence find the vehicle by it.
    const KQString& GetVehicleName() const { return mName; }
    // Handed to each member's formation behaviour: the extra distance behind the vehicle.
    void SetArrivalDistance(float metres) { mDistance = metres; }
    float GetArrivalDistance() const { return mDistance; }

    void Reset() override;
    // Done (the members sent to cover) once the vehicle is not found, is no vehicle or is
    // destroyed.
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The name (KQString binary form), arrival distance (float), members told (byte).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;
};
