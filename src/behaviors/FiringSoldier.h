// FiringSoldier: what the firing behaviours ask of the soldier they drive, his fire team and
// his world, in one place: the game's answer wraps a HumanAI (HumanFiringSoldier), the tests
// answer with a fake soldier.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class Behavior;

// An object a behaviour holds by its game-object id, as it stands this frame.
struct FiringTarget {
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    bool mDead = false;
    bool mDisabled = false;
    bool mHuman = false;
    bool mVehicle = false;
    bool mGroundVehicle = false;
    bool mMoving = false;
    bool mNeutralized = false;
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    // A vehicle's class (its file's type; 2 a tank), -1 for anything else.
    std::int32_t mVehicleClass = -1;
};

// The grenade decisions the debugging tool counts ("cannotfrag").
enum FragCounter : std::uint32_t {
    kFragNoGrenades = 0,
    kFragLaunchTooClose = 2,
    kFragThrowTooClose = 3,
    kFragLaunchTooFar = 4,
    kFragThrowTooFar = 5,
    kFragDirectionBlocked = 9,
    kFragAccepted = 11,
    kFragGivenUp = 12,
    kFragFinished = 13,
};

class FiringSoldier {
public:
    static constexpr std::uint32_t kNoID = 0xFFFFFFFFu;

    virtual ~FiringSoldier() = default;

    // --- The soldier
    virtual std::uint32_t GetID() const = 0;
    virtual KQVector3 GetLocation() const = 0;
    virtual bool IsIncapacitated() const = 0;
    virtual bool IsDead() const = 0;
    // The stance he asked for and the one his body stands in (0 upright, 1 crouched, 2 prone).
    virtual std::int32_t GetDesiredStance() const = 0;
    virtual std::int32_t GetStance() const = 0;
    virtual bool IsChangingStance() const = 0;
    virtual bool IsPlayingRequestedMotion() const = 0;
    // The cease-fire after medical attention still runs.
    virtual bool IsCeaseFireActive() = 0;
    // The angle between his facing and his body's aim direction.
    virtual float GetAimAngle() const = 0;
    // The object of that id now; false when it no longer exists.
    virtual bool LookUp(std::uint32_t id, FiringTarget& out) const = 0;
    // His awareness sees that threat (state 5).
    virtual bool SeesThreat(std::uint32_t id) const = 0;
    virtual void SetEngagedThreat(std::uint32_t id) = 0;
    virtual void SetFocusPaused(bool on) = 0;
    virtual void LookAt(const KQVector3& point) = 0;
    virtual void SetAlertLevel(std::int32_t level) = 0;
    virtual void SetSuppressing(bool on) = 0;
    // A trace line about him (his name first).
    virtual void Say(const char* text) = 0;
    // A line on the debugging channel 0.
    virtual void ReportLine(const char* text) = 0;
    // The text over him while the AI's debug display is on.
    virtual void ShowDebugText(const char* text) = 0;
    virtual float Random(float low, float high) = 0;

    // --- Cover
    virtual bool IsCoverBlocking(const KQVector3& point) const = 0;
    virtual void ForcePeek(float seconds) = 0;
    virtual bool IsPeekReady() const = 0;
    virtual bool IsInCover() const = 0;
    virtual bool IsStandingOutOfCover() const = 0;
    virtual void SetStandingOutOfCover(bool on) = 0;
    virtual bool CanFireFromCover() const = 0;

    // --- Weapons
    virtual bool IsManningGun() const = 0;
    virtual bool HasPrimaryFirearm() const = 0;
    virtual std::int32_t GetRequestedItemType() const = 0;
    virtual void RequestItemType(std::int32_t type) = 0;
    virtual bool IsRequestedItemReady() const = 0;
    virtual void SetSuppressionFire(bool on) = 0;
    virtual void SetPreferFastestFire(bool on) = 0;
    // Aimed fire at the threat: the combat part's target, then the trigger.
    virtual void FireAimed(std::uint32_t threatID) = 0;
    // Suppressive fire at the threat (none: the point).
    virtual void FireSuppress(std::uint32_t threatID, const KQVector3& point) = 0;
    // Fire at a location: the combat part's target, then the trigger.
    virtual void FireAtLocation(const KQVector3& point) = 0;
    virtual bool HasAT4Rounds() const = 0;
    // From the gun he mans, an attack on a vehicle target pushed when one is found.
    virtual bool EngageVehicleFromGun() = 0;

    // --- Lines of fire
    // A teammate within the radius of the line from him to the point.
    virtual bool IsTeammateInLine(const KQVector3& point, float radius) const = 0;
    // Sidesteps out of a teammate's way.
    virtual void ClearLineOfFire() = 0;
    virtual float GroundHeight(const KQVector3& point) const = 0;

    // --- Grenades
    virtual std::uint32_t GetGrenadeCount() const = 0;
    virtual bool ThrewGrenadeRecently() const = 0;
    virtual bool HasGrenadeLauncherRounds() const = 0;
    // The fire team lets him frag the point.
    virtual bool CanFragLocation(const KQVector3& point) = 0;
    // The grenade flag of a team suppression at the head of his fire team's stack.
    virtual bool IsTeamGrenadeUsed() const = 0;
    virtual void SetTeamGrenadeUsed() = 0;

    // --- Throwing and launching
    virtual bool IsGrenadeSelected() const = 0;
    // The unit launch direction that lands the selected grenade on the point.
    virtual KQVector3 ComputeThrowDirection(const KQVector3& point) const = 0;
    virtual void SetLookDirection(const KQVector3& direction) = 0;
    virtual bool IsFacingLookDirection() const = 0;
    // The same, for a wait on it: a standing soldier not yet facing his look turns in place to it.
    virtual bool FaceLookDirection() = 0;
    // Something within the distance and radius along the direction from his hand.
    virtual bool IsDirectionBlocked(const KQVector3& direction, float distance, float radius) const = 0;
    // The predictive test throw: whether the selected item allows one, its launch along the
    // direction, and its landing point once the simulation has it.
    virtual bool CanTestThrow() const = 0;
    virtual void ThrowTestGrenade(const KQVector3& direction) = 0;
    virtual bool TakeTestThrowLanding(KQVector3& point) = 0;
    // The landing point to the debugging tool (its type-15 record).
    virtual void ReportTestThrowLanding(const KQVector3& point) = 0;
    // The combat part's target the location for a throw, then the trigger.
    virtual void FireAtThrowLocation(const KQVector3& point) = 0;
    virtual void MarkGrenadeThrown() = 0;
    virtual void MarkTeamGrenadeThrown() = 0;
    virtual void SetDesiredStance(std::int32_t stance, float delay) = 0;
    // The ground's height below the point; false where the scene has none.
    virtual bool FindGroundHeight(const KQVector3& point, float& height) const = 0;
    // One more of the debugging tool's grenade counters ("cannotfrag").
    virtual void CountEvent(std::uint32_t counter) = 0;

    // --- Finding a line of fire
    virtual KQVector3 GetMuzzlePosition() const = 0;
    virtual KQVector3 GetViewPosition() const = 0;
    virtual KQVector3 GetHeading() const = 0;
    virtual bool IsMoving() const = 0;
    virtual std::int32_t GetSuppressionLevel() const = 0;
    // The AI manager's line of sight from one point to another: a sphere of the radius swept
    // (0: a ray), the mode's filter bits passed over, and the gun he mans (ignoreGun) or else
    // he himself. Without a target (kNoID): nothing hit short of the point; with one: the
    // first thing hit is the target (for a vehicle, or its crew or what it carries). Where the
    // cast stopped goes to hit; hit stays as it was when nothing was met.
    virtual bool HasLineOfSight(const KQVector3& from, const KQVector3& to, float radius, std::uint32_t mode,
                                std::uint32_t targetID, bool ignoreGun, KQVector3& hit) = 0;
    // A line-of-fire test's cylinder from one point to the other on the development display
    // ("showLOSCylinders").
    virtual void DrawLineOfFire(const KQVector3& from, const KQVector3& to, float radius) = 0;
    // The squared near and far ranges of the item in his hands; false for an item without.
    virtual bool GetItemRanges(float& minSquared, float& maxSquared) const = 0;
    // The place lies on the navigation mesh in the room he stands in.
    virtual bool IsNavigationPoint(const KQVector3& point) const = 0;
    // A walk to the point pushed at the head of his stack (move mode 2, no fire on the way).
    virtual bool WalkTo(const KQVector3& point) = 0;
    virtual void StepTowards(const KQVector3& point) = 0;
    virtual bool IsTopBehavior(std::int32_t type) const = 0;
    // The teammate within the radius of the line from his eyes to the point: where he stands
    // and whether he moves; false for none.
    virtual bool FindTeammateInLine(const KQVector3& point, float radius, KQVector3& at, bool& moving) const = 0;
    virtual float GetNavProbeRadius() const = 0;
    // A behaviour pushed at the head of his own stack.
    virtual void PushFront(Behavior* behavior) = 0;
    virtual void BecomeFormationLeader() = 0;
    virtual void UnmanGun() = 0;
    // The gun he mans can aim at the point.
    virtual bool CanMannedGunAimAt(const KQVector3& point) const = 0;
    // A soldier of his side stands under the circle round the point.
    virtual bool IsFriendlyUnder(const KQVector3& point, float radius) const = 0;
    // The fire-team owner's line on the debugging tool.
    virtual void SayForTeam(const char* text) = 0;

    // --- The fire team
    virtual bool IsTeamHoldingFire() const = 0;
    // The team's contact nearest the point (vehicles left out), or the nearest one seen within
    // the last seconds inside the cone round the direction; kNoID for none.
    virtual std::uint32_t FindNearestContact(const KQVector3& point) const = 0;
    virtual std::uint32_t FindContactInCone(const KQVector3& direction, float halfAngle, float seconds) const = 0;

    // A frag at the point, for the head of his own stack (null: none to be had).
    virtual Behavior* MakeFragLocation(const KQVector3& point) = 0;

    // --- Stationary guns
    // A live gun, free or his own, that aims at the point within the gun-search range (only
    // guns on vehicles with mountedOnly): its id and where its gunner stands; false for none.
    virtual bool FindGunFor(const KQVector3& point, bool mountedOnly, std::uint32_t& gunID, KQVector3& stand) {
        (void)point, (void)mountedOnly, (void)gunID, (void)stand;
        return false;
    }
    // The gun he mans (kNoID for none).
    virtual std::uint32_t GetMannedGunID() const { return kNoID; }
    // Ready to take a gun: facing his look, upright and not asked to move.
    virtual bool IsReadyToMount() { return true; }
    // The use control (a gun within reach is taken).
    virtual void PressUse() {}

    // --- Aiming at a vehicle
    // The muzzle he fires from: the gun's he mans, else the item's in his hands.
    virtual KQVector3 GetShooterPosition() const { return GetMuzzlePosition(); }
    // Which weak points the vehicle of that id offers: gas tanks, engines.
    virtual void GetVehicleWeakPoints(std::uint32_t vehicleID, bool& gasTanks, bool& engines) const {
        (void)vehicleID;
        gasTanks = engines = false;
    }
    // Where to aim at the vehicle of that id from the attacker's place: with weak points its gas
    // tank kept (keepGasTank, the index picked again at most once a second) or its engine, else
    // its position; the three values are the caller's to keep from call to call.
    virtual void ChooseVehicleAimPoint(std::uint32_t vehicleID, const KQVector3& attacker, bool useWeakPoints,
                                       bool& keepGasTank, std::int32_t& gasTankIndex, float& nextPickTime,
                                       KQVector3& aimPoint) {
        (void)attacker, (void)useWeakPoints, (void)keepGasTank, (void)gasTankIndex, (void)nextPickTime;
        FiringTarget vehicle;
        if (LookUp(vehicleID, vehicle)) aimPoint = vehicle.mPosition;
    }
};
