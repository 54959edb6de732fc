// HumanAI: the AI of one soldier. Stepped by its fire team, it reads what the soldier's
// awareness holds and raises its alert level; it logs each change of the level.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "ai/IHumanAI.h"
#include "unitai/AimState.h"
#include "unitai/HumanAIAwareness.h"

class HumanAI : public IHumanAI, public AI {
public:
    explicit HumanAI(std::uint32_t gameObjectID) : mControllerID(gameObjectID), mAwareness(*this) {}

    std::uint32_t GetControllerID() const override { return mControllerID; }
    void SetControllerID(std::uint32_t id) { mControllerID = id; }
    bool IsHumanAI() const override { return true; }
    // The soldier's route comes with his movement; none yet.
    std::uint32_t GetNumRoutePoints() const override { return 0; }
    const KQVector3& GetRoutePoint(std::uint32_t index) const override;
    // After the AI part: the soldier's game-object id (also the owner id).
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;
    void BindBody(VokSimController* body) override { mBody = body; }
    VokSimController* GetBody() const override { return mBody; }
    void SetFireTeam(FireTeamAI* team) override { mFireTeam = team; }
    FireTeamAI* GetFireTeam() const override { return mFireTeam; }

    AI& GetAI() override { return *this; }
    // The script emptied, the reaction delay drawn again.
    void ResetForNewLife() override;
    // The soldier AI of an AI the manager holds; null for another kind.
    static HumanAI* Of(IHumanAI* ai) { return dynamic_cast<HumanAI*>(ai); }

    // Nothing while the AI is switched off (the manager's or its own), without a fire team or a body, or while the body
    // is disabled, out of action or a player's; else the awareness reactions (unless frozen).
    void Update() override;
    bool AcceptingOrders() const override;
    // Sets the body's level unless locked; a change is logged as "<name>: alert level a -> b".
    void SetAlertLevel(std::int32_t level) override;

    // The body's alert level (2 without a body).
    std::int32_t GetAlertLevel() const;
    // A soldier outside the player's squad: reacts after the delays of its alert level.
    bool IsScriptControlled() const;
    void SetAlertLocked(bool on) { mAlertLocked = on; }
    bool IsAlertLocked() const override { return mAlertLocked; }
    std::uint32_t GetFormationSlot() const override { return mFormationIndex; }
    void SetFormationSlot(std::uint32_t index) override { mFormationIndex = index; }
    void SetAvoidancePriority(std::int32_t priority) override { mAvoidancePriority = priority; }
    std::int32_t GetAvoidancePriority() const { return mAvoidancePriority; }
    void SetAwarenessFrozen(bool on) { mAwarenessFrozen = on; }
    HumanAIAwareness& GetAwareness() { return mAwareness; }
    AimState& GetAimState() { return mAim; }

    // Set once a rescued or recruited soldier has been moved into the player's squad.
    bool HasJoinedKorrinTeam() const { return mJoinedKorrinTeam; }
    void SetJoinedKorrinTeam(bool on) { mJoinedKorrinTeam = on; }
    bool IsWaitingForEscort() const { return mWaitingForEscort; }
    void SetWaitingForEscort(bool on) { mWaitingForEscort = on; }

private:
    std::uint32_t mControllerID;
    VokSimController* mBody = nullptr;
    FireTeamAI* mFireTeam = nullptr;
    bool mAlertLocked = false;
    std::uint32_t mFormationIndex = 0;
    std::int32_t mAvoidancePriority = 9999;
    bool mAwarenessFrozen = false;
    bool mJoinedKorrinTeam = false;
    bool mWaitingForEscort = false;
    HumanAIAwareness mAwareness;
    AimState mAim;
};

// Makes the soldiers' and vehicles' AIs for the AI manager; Install puts the one factory in its slot.
class HumanAIFactory : public IHumanAIFactory {
public:
    IHumanAI* CreateHumanAI(std::uint32_t gameObjectID) override { return new HumanAI(gameObjectID); }
    VehicleAIBase* CreateVehicleAI(std::uint32_t gameObjectID, std::uint8_t kind) override;
    IPathFinder* CreatePathFinder() override;
    static void Install();
};
