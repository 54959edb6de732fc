// HumanFiringSoldier: the firing behaviours' view of a soldier in the game: his HumanAI, his
// body, his fire team and the simulation behind them.
#pragma once

#include "behaviors/FiringSoldier.h"

// Forward declarations are enough here because the class keeps no more than a reference and a
// pointer to these types. Code that calls through them needs their full headers.
class HumanAI;
class SimHuman;

// An adapter with two members, cheap to build where it is needed: CoverAreaBehavior::ExecuteHuman
// makes one on the stack and drops it again within the tick. State that must last from tick to
// tick has no place here; it belongs in the behaviour or in the HumanAI.
class HumanFiringSoldier final : public FiringSoldier {
public:
    // The human is kept by reference, so he must outlive this object. Being explicit, the
    // constructor keeps a HumanAI from turning into this view unnoticed in a call.
    explicit HumanFiringSoldier(HumanAI& human);

    std::uint32_t GetID() const override;
    KQVector3 GetLocation() const override;
    bool IsIncapacitated() const override;
    bool IsDead() const override;
    std::int32_t GetDesiredStance() const override;
    std::int32_t GetStance() const override;
    bool IsChangingStance() const override;
    bool IsPlayingRequestedMotion() const override;
    // Not const, unlike the questions around it, so code holding a const reference to the soldier
    // cannot ask it.
    bool IsCeaseFireActive() override;
    float GetAimAngle() const override;
    // A true result is the condition for reading out. CoverAreaBehavior first compares the id with
    // kNoID, then calls this, and uses the position when both tests pass.
    bool LookUp(std::uint32_t id, FiringTarget& out) const override;
    bool SeesThreat(std::uint32_t id) const override;
    void SetEngagedThreat(std::uint32_t id) override;
    void SetFocusPaused(bool on) override;
    void LookAt(const KQVector3& point) override;
    void SetAlertLevel(std::int32_t level) override;
    void SetSuppressing(bool on) override;
    void Say(const char* text) override;
    void ReportLine(const char* text) override;
    void ShowDebugText(const char* text) override;
    float Random(float low, float high) override;
    bool IsCoverBlocking(const KQVector3& point) const override;
    void ForcePeek(float seconds) override;
    bool IsPeekReady() const override;
    bool IsInCover() const override;
    bool IsStandingOutOfCover() const override;
    void SetStandingOutOfCover(bool on) override;
    bool CanFireFromCover() const override;
    bool IsManningGun() const override;
    bool HasPrimaryFirearm() const override;
    std::int32_t GetRequestedItemType() const override;
    void RequestItemType(std::int32_t type) override;
    bool IsRequestedItemReady() const override;
    void SetSuppressionFire(bool on) override;
    void SetPreferFastestFire(bool on) override;
    void FireAimed(std::uint32_t threatID) override;
    void FireSuppress(std::uint32_t threatID, const KQVector3& point) override;
    void FireAtLocation(const KQVector3& point) override;
    bool HasAT4Rounds() const override;
    // True means the gun has taken up this tick: CoverAreaBehavior::ExecuteHuman returns at once
    // and leaves its guarding, stance and cover steps for a later tick.
    bool EngageVehicleFromGun() override;
    bool IsTeammateInLine(const KQVector3& point, float radius) const override;
    void ClearLineOfFire() override;
    float GroundHeight(const KQVector3& point) const override;
    std::uint32_t GetGrenadeCount() const override;
    bool ThrewGrenadeRecently() const override;
    bool HasGrenadeLauncherRounds() const override;
    bool CanFragLocation(const KQVector3& point) override;
    bool IsTeamGrenadeUsed() const override;
    void SetTeamGrenadeUsed() override;
    bool IsGrenadeSelected() const override;
    KQVector3 ComputeThrowDirection(const KQVector3& point) const override;
    void SetLookDirection(const KQVector3& direction) override;
    bool IsFacingLookDirection() const override;
    bool FaceLookDirection() override;
    bool IsDirectionBlocked(const KQVector3& direction, float distance, float radius) const override;
    bool CanTestThrow() const override;
    void ThrowTestGrenade(const KQVector3& direction) override;
    bool TakeTestThrowLanding(KQVector3& point) override;
    void ReportTestThrowLanding(const KQVector3& point) override;
    void FireAtThrowLocation(const KQVector3& point) override;
    void MarkGrenadeThrown() override;
    void MarkTeamGrenadeThrown() override;
    void SetDesiredStance(std::int32_t stance, float delay) override;
    bool FindGroundHeight(const KQVector3& point, float& height) const override;
    void CountEvent(std::uint32_t counter) override;
    KQVector3 GetMuzzlePosition() const override;
    KQVector3 GetViewPosition() const override;
    KQVector3 GetHeading() const override;
    bool IsMoving() const override;
    std::int32_t GetSuppressionLevel() const override;
    bool HasLineOfSight(const KQVector3& from, const KQVector3& to, float radius, std::uint32_t mode,
                        std::uint32_t targetID, bool ignoreGun, KQVector3& hit) override;
    void DrawLineOfFire(const KQVector3& from, const KQVector3& to, float radius) override;
    bool GetItemRanges(float& minSquared, float& maxSquared) const override;
    bool IsNavigationPoint(const KQVector3& point) const override;
    bool WalkTo(const KQVector3& point) override;
    void StepTowards(const KQVector3& point) override;
    bool IsTopBehavior(std::int32_t type) const override;
    bool FindTeammateInLine(const KQVector3& point, float radius, KQVector3& at, bool& moving) const override;
    float GetNavProbeRadius() const override;
    void PushFront(Behavior* behavior) override;
    void BecomeFormationLeader() override;
    void UnmanGun() override;
    bool CanMannedGunAimAt(const KQVector3& point) const override;
    bool IsFriendlyUnder(const KQVector3& point, float radius) const override;
    void SayForTeam(const char* text) override;
    bool IsTeamHoldingFire() const override;
    // The result has to be compared with kNoID before it is looked up. CoverAreaBehavior turns to
    // this when its own arc holds no usable contact and the soldier has no sensed position.
    std::uint32_t FindNearestContact(const KQVector3& point) const override;
    // halfAngle is in radians, since CoverAreaBehavior passes the same value it compares with a
    // std::acos result. kNoID stands for no contact.
    std::uint32_t FindContactInCone(const KQVector3& direction, float halfAngle, float seconds) const override;
    Behavior* MakeFragLocation(const KQVector3& point) override;
    bool FindGunFor(const KQVector3& point, bool mountedOnly, std::uint32_t& gunID, KQVector3& stand) override;
    std::uint32_t GetMannedGunID() const override;
    KQVector3 GetShooterPosition() const override;
    void GetVehicleWeakPoints(std::uint32_t vehicleID, bool& gasTanks, bool& engines) const override;
    void ChooseVehicleAimPoint(std::uint32_t vehicleID, const KQVector3& attacker, bool useWeakPoints, bool& keepGasTank,
                               std::int32_t& gasTankIndex, float& nextPickTime, KQVector3& aimPoint) override;
    bool IsReadyToMount() override;
    void PressUse() override;

private:
    // A reference cannot be reseated, so an object of this class cannot be assigned to another.
    HumanAI& mHuman;
    // Declared after mHuman, so it is initialised later and may be derived from it. It is a plain
    // pointer and the class declares no destructor, so the body is not freed from here.
    SimHuman* mBody;
};
