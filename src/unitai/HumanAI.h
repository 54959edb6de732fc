// HumanAI: the AI of one soldier. Stepped by its fire team, it runs its behaviour stack, fills
// a desired state of its body and turns every difference into the body's own input messages.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "ai/IHumanAI.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "unitai/AimState.h"
#include "unitai/HumanAIAwareness.h"
#include "unitai/HumanAICombat.h"
#include "unitai/HumanAIInventory.h"
#include "unitai/HumanAIMoves.h"

class CoverPoint;
class ISimGun;
class SimHuman;
class SimHumanState;
struct BattleStation;

class HumanAI : public IHumanAI, public AI {
public:
    static constexpr std::uint32_t kMaxRoutePoints = 7;
    static constexpr std::uint32_t kNoFireTeamIndex = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoID = 0xFFFFFFFFu;
    static constexpr float kNoApproach = 998001.0f;

    explicit HumanAI(std::uint32_t gameObjectID);
    ~HumanAI() override;
    HumanAI(const HumanAI&) = delete;
    HumanAI& operator=(const HumanAI&) = delete;

    // --- AI and the manager's interface
    std::uint32_t GetControllerID() const override { return mControllerID; }
    void SetControllerID(std::uint32_t id) { mControllerID = id; }
    bool IsHumanAI() const override { return true; }
    std::uint32_t GetNumRoutePoints() const override { return mNumRoutePoints; }
    // Newest first; past the count the zero vector.
    const KQVector3& GetRoutePoint(std::uint32_t index) const override;
    // After the AI part, the members in their fixed order; false (nothing bound) when the
    // bytes do not fit.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;
    // The manager's body of this frame; a new simulated soldier is bound (BindSimHuman).
    void BindBody(VokSimController* body) override;
    VokSimController* GetBody() const override { return mBody; }
    // Taken in by a fire team: its slot becomes his fire-team index.
    void SetFireTeam(FireTeamAI* team) override;
    FireTeamAI* GetFireTeam() const override { return mFireTeamAI; }
    FireTeamAI* GetFireTeamAI() const { return mFireTeamAI; }
    AI& GetAI() override { return *this; }
    void ResetForNewLife() override { ResetForRespawn(); }
    static HumanAI* Of(IHumanAI* ai) { return dynamic_cast<HumanAI*>(ai); }

    // --- Lifecycle
    // Links the simulated soldier: status record, look, positions, facing, stance, phase.
    void BindSimHuman();
    // A new life: the stack cleared, the members of a life back to their start, the parts
    // reset, the body bound again.
    void ResetForRespawn();
    // The soldier's frame in its 25 steps.
    void Update() override;
    // What a saved game read as ids and places (the threats, the cover point) found among
    // the soldiers and in the map the load has made; once after a read.
    void LinkSaved();
    bool AcceptingOrders() const override;
    // Sets the body's level unless locked; at 2 or more a riding-stance body is asked up.
    void SetAlertLevel(std::int32_t level) override;
    std::int32_t GetAlertLevel() const;
    bool IsScriptControlled() const;

    // --- Queries and settings of the controller
    SimHuman* GetSimHuman() const { return mSimHuman; }
    SimHumanState* GetDesiredState() const { return mDesiredState; }
    const KQVector3& GetLocation() const { return mLocation; }
    const KQVector3& GetFacingDirection() const { return mFacing; }
    const KQVector3& GetHeading() const { return mHeading; }
    bool IsOutdoors() const override { return true; }
    HumanAIAwareness& GetAwareness() { return mAwareness; }
    HumanAIAwareness& GetHumanAIAwareness() { return mAwareness; }
    HumanAIInventory& GetHumanAIInventory() { return mHumanAIInventory; }
    HumanAICombat& GetHumanAICombat() { return mCombat; }
    AimState& GetAimState() { return mAim; }
    const char* GetCurrentBehaviorName() const;
    bool IsRiding() const;
    bool IsHostageHeld() const;
    bool IsEscortedOrRiding() const;
    bool IsCurrentBehaviorRunningForCover() const;
    bool HasEscortOrMedic() const override;
    void ClearScriptAndStand();
    void SetFireTeamIndex(std::uint32_t index);
    std::uint32_t GetFireTeamIndex() const { return mFireTeamIndex; }
    std::uint32_t GetFormationSlot() const override { return mFormationSlot; }
    // Slots past 5 only in a team of players alone; otherwise reported and kept at 5.
    void SetFormationSlot(std::uint32_t slot) override;
    // The platoon's battle station this soldier holds (null without one or an unknown id).
    const BattleStation* GetDefendPosition();
    void SetDefendPosition(const BattleStation* station);
    void SetMarkedInvalidTarget(bool on) { mMarkedInvalidTarget = on; }
    bool IsMarkedInvalidTarget() const { return mMarkedInvalidTarget; }
    void SetProgressPoint(const KQVector3& point) override {
        mProgressPoint = point;
        mClosestApproach = kNoApproach;
    }
    const KQVector3& GetProgressPoint() const { return mProgressPoint; }
    float GetClosestApproach() const { return mClosestApproach; }
    void SetStanceLocked(bool on) { mStanceLocked = on; }
    bool IsStanceLocked() const { return mStanceLocked; }
    void SetMoveModeLocked(bool on) { mMoveModeLocked = on; }
    void SetAlertLocked(bool on) { mAlertLocked = on; }
    bool IsAlertLocked() const override { return mAlertLocked; }
    void SetAwarenessFrozen(bool on) { mAwarenessFrozen = on; }
    bool IsAwarenessFrozen() const { return mAwarenessFrozen; }
    void SetGunLocked(bool on) { mGunLocked = on; }
    bool IsGunLocked() const { return mGunLocked; }
    void SetWeaponLowered(bool on) { mWeaponLowered = on; }
    void SetScoped(bool on) { mScoped = on; }
    void SetEscortTeam(FireTeamAI* team) override { mEscortTeam = team; }
    FireTeamAI* GetEscortTeam() const override { return mEscortTeam; }
    float GetLastVehicleDetourTime() const { return mLastVehicleDetourTime; }
    void SetLastVehicleDetourTime(float time) { mLastVehicleDetourTime = time; }
    void SetNextLegGoal(const KQVector3& point) {
        mHasNextLegGoal = true;
        mNextLegGoal = point;
    }
    bool HasNextLegGoal() const { return mHasNextLegGoal; }
    const KQVector3& GetNextLegGoal() const { return mNextLegGoal; }
    float GetRandomPhase() const override { return mRandomPhase; }
    void SetAvoidancePriority(std::int32_t priority) override { mAvoidPriority = priority; }
    std::int32_t GetAvoidancePriority() const { return mAvoidPriority; }
    void SetWarningVehicleID(std::uint32_t id) { mWarningVehicleID = id; }
    HumanAI* GetAvoidTarget() const { return mAvoidTarget; }
    HumanAI* GetFollowTarget() const { return mFollowTarget; }
    void SetFollowTarget(HumanAI* target);
    bool IsInCatchUpMode() const { return mCatchUpMode; }
    bool IsAvoidingVehicle() const { return mAvoidingVehicle; }
    std::int32_t GetSuppressionLevel() const override { return mSuppressionLevel; }
    void SetEngagedThreat(std::uint32_t id);
    std::uint32_t GetEngagedThreatID() const { return mEngagedThreatID; }
    bool HasJoinedKorrinTeam() const override { return mJoinedKorrinTeam; }
    // In a team with a member standing, or on his way to treat a fallen mate, team or none.
    bool IsInActiveTeam() const override { return IHumanAI::IsInActiveTeam() || ContainsBehavior(kMedicBehaviorType); }
    std::int32_t GetLastFireTeamIndex() const override { return static_cast<std::int32_t>(mLastFireTeamIndex); }
    bool HasItemType(std::int32_t type) const override { return HumanAIInventory::HasItemType(WeaponView(), type); }
    // A loaded rocket launcher in hand: the platoon keeps the others out of its back-blast.
    bool IsHoldingAT4() const override;
    void SetJoinedKorrinTeam(bool on) { mJoinedKorrinTeam = on; }
    bool IsKorrinJoinPending() const override { return mKorrinJoinPending; }
    // The escort flag: he waits for the player's squad to come and take him in (the mission
    // script sets it), cleared once he has joined.
    bool IsEscortable() const override { return mKorrinJoinPending; }
    bool IsWaitingForEscort() const { return mKorrinJoinPending; }
    void SetWaitingForEscort(bool on) { mKorrinJoinPending = on; }
    // --- Cover use and peeking (HumanAICover.cpp)
    bool IsUsingCover() const { return mUsingCover && mCoverPoint; }
    // Claims the point (null: stops using cover) with the place to stand at it; the previous
    // claim is released, the peek sides and the cover's facing taken, the peek state reset.
    void SetCoverPoint(CoverPoint* point, const KQVector3& position);
    bool HasCoverPoint() const { return mCoverPoint != nullptr; }
    CoverPoint* GetCoverPoint() const { return mCoverPoint; }
    const KQVector3& GetCoverPosition() const { return mCoverPosition; }
    const KQVector3& GetCoverFacing() const { return mCoverFacing; }
    const KQVector3& GetCoverLeft() const { return mCoverLeft; }
    std::int32_t GetCoverPeeking() const { return mCoverPeeking; }
    bool IsCoverPaused() const { return mCoverPaused; }
    void StartUsingCover();
    void StopUsingCover();
    // The held point shields the cover position from the point (the second: while in use and
    // not paused, by the point's wall test alone).
    bool IsCoveredFrom(const KQVector3& point) const;
    bool IsCoverUsableAgainst(const KQVector3& point) const;
    // Whether a shot may leave now: out of cover always; in cover only from a ready peek;
    // while paused when the line of fire clears the point's edge.
    bool CanShootFromCover() const;
    // What the firing behaviours ask: a shot from cover, or standing out of it with the line
    // of fire clear of the point's edge.
    bool CanFireFromCover() const;
    bool IsReadyToFireFromCover() const;
    bool IsPeeking() const;
    bool CanPeekLeft() const;
    bool CanPeekRight() const;
    void PeekLeft();
    void PeekRight();
    // Out round the side the cover allows toward the threat (both open: the threat's side).
    void Peek(const KQVector3& threat);
    // A peek of that many seconds, when the last hide began at least a second ago.
    void ForcePeek(float seconds);
    // The next threat, else the remembered threat point, else 20 m out of the cover or ahead.
    KQVector3 GetThreatPosition() const;
    KQVector3 GetWatchPoint() const override { return GetThreatPosition(); }
    // The threat indicator's point (exact: the target itself); false while it is not valid.
    bool GetThreatIndicatorPoint(KQVector3& out, bool exact) const;
    // The frame's cover step: takes a point within reach in contact, pauses while it does
    // not shield, and peeks and hides in turn.
    void UpdateCover();
    bool IsCoverPointInReach(const KQVector3& threat) const;
    // After a hit: a peek ends, or he steps back behind the cover.
    void ChoosePeekSide();
    bool IsPeekReady() const { return mPeekReady; }
    bool IsPeekReturning() const { return mPeekReturning; }
    bool IsPeekShifted() const { return mPeekShifted; }
    std::int32_t GetPeekShiftCount() const { return mPeekShiftCount; }
    const KQVector3& GetPeekOffset() const { return mPeekOffset; }
    float GetHideStartTime() const { return mHideStartTime; }
    float GetHideUntil() const { return mHideUntil; }
    float GetPeekUntil() const { return mPeekUntil; }
    // The decisions of the cover step on plain values, open for the tests.
    // Hide and peek seconds at a suppression level for a uniform r in [0, 1).
    static float HideTimeFor(std::int32_t level, float r);
    static float PeekTimeFor(std::int32_t level, float r);
    // With both sides open: the threat lies left of the way from the soldier to his cover.
    static bool ThreatIsLeft(const KQVector3& coverPosition, const KQVector3& location, const KQVector3& threat);
    // The point's open sides (1 left, 2 right, 3 both) as the soldier facing the cover sees
    // them: a wall's ends are named along the wall, so its left end may lie on his right.
    static std::int32_t SidesFacing(std::int32_t exposed, const KQVector2& leftBoundary, const KQVector3& coverLeft);
    struct HideChoice {
        bool scriptControlled = true;
        bool valeROE = false;  // a fire team under Vale rules
        bool glanceNeedsTurn = false;
        bool crouchPoint = false;
        bool standPoint = false;
        bool outdoors = true;
        std::int32_t suppressionLevel = 0;
        std::int32_t desiredStance = 0;
    };
    // The stance to hide in; -1 to leave the stance as it is.
    static std::int32_t HideStance(const HideChoice& choice);

    // --- Body control
    void MoveForward();
    void MoveBackward();
    // The console's peek: held for a peek's time from the next frame.
    void Peek(bool left) override;
    void StrafeLeft();
    void StrafeRight();
    void MoveForwardLeft(float ratio);
    void MoveForwardRight(float ratio);
    bool EndPeekShift();
    void SetMoveMode(std::int32_t mode) {
        if (!mMoveModeLocked) mMoveMode = mode;
    }
    std::int32_t GetMoveMode() const { return mMoveMode; }
    float GetStrafeRatio() const { return mStrafeRatio; }
    void SetDesiredStance(std::int32_t stance, float delay);
    std::int32_t GetDesiredStance() const { return mDesiredStance; }
    std::int32_t GetPreferredStance() const { return mPreferredStance; }
    float GetStanceTime() const { return mStanceTime; }
    float GetStanceForcedTime() const { return mStanceForcedTime; }
    bool IsChangingStance() const;
    bool IsRaiseStanceRequested() const;
    // Against the manned gun and the stances the place allows (step 16).
    void UpdateDesiredStance();
    void SetAllowedStances(bool upright, bool crouch, bool prone) {
        mStanceUprightAllowed = upright;
        mStanceCrouchAllowed = crouch;
        mStanceProneAllowed = prone;
    }
    // The stance-limit flag: the place he stands lets him crouch at most.
    bool GetStanceLimitFlag() const { return !mStanceProneAllowed; }
    void SelectItemSlot(std::int32_t slot);
    void RequestReload();
    void RequestNextSelective();
    void RequestUseItem();
    void RequestPerformAction();
    void SetDesiredLook(const KQVector3& direction) { mDesiredLook = direction; }
    const KQVector3& GetDesiredLook() const { return mDesiredLook; }
    void SetTurnSmoothly(bool on) { mTurnSmoothly = on; }
    void ResetDesiredState();
    // Smooth turning of the desired look over the frame time dt.
    void UpdateTurning(float dt);
    // One input message to the body for every difference of the desired state.
    void ApplyDesiredState();

    // --- Movement
    bool MoveTowards(const KQVector3& point, bool turnSmoothly, const KQVector3* facing);
    bool IsFacingMoveDirection() const;
    VokSimController* FollowPathPoint(const KQVector3& point, bool keepFacing, const KQVector3* facing);
    VokSimController* StrafeLeftToPoint(const KQVector3& point, const KQVector3* facing);
    VokSimController* StrafeRightToPoint(const KQVector3& point, const KQVector3* facing);
    VokSimController* BackUpToPoint(const KQVector3& point, const KQVector3* facing);
    // A strafe to the soldier's own side, left or right by his name; nothing near
    // anti-aircraft gun traffic.
    void SidestepByName();
    bool IsNearAAGunTraffic() const;
    void DisableTreeAvoidance();
    void DisableAnalogStrafe();
    void StartStuckTimer();
    bool IsStuckTimerDue() const;
    bool AnalogStrafe(const KQVector3& goal);
    void FindBlockingTree(const KQVector3& goal);
    bool AvoidSpot(const KQVector3& spot, float radius, float lookAhead, const KQVector3& goal);
    bool IsAvoidingSpot() const { return mAvoidingSpot; }
    bool FixPosition();
    // A touching soldier of the other side: the held one's hostage or captive head is told.
    void RescueByTouch(HumanAI& toucher);
    bool AvoidVehiclesAndBackblast();
    void StepAsideFromVehicle(const KQVector3& position, const KQVector3& direction, float halfWidth);
    bool StrafeFromBackblast(const KQVector3& start, const KQVector3& end, float halfWidth);
    // The platoon's soldier with a rocket in hand nearest to this one (null: none).
    const IHumanAI* FindBackblastShooter() const;
    void RecordRoutePoint();
    void UpdateCatchUpMode();
    // The catch-up test against the player's soldier at that place (step 4 asks for it).
    void UpdateCatchUpMode(const KQVector3* player);

    // --- What the walking behaviours ask of the soldier (HumanAIMoves.cpp)
    void SetGoal(const KQVector3& point) { mMoves.mGoal = point; }
    const KQVector3& GetGoal() const { return mMoves.mGoal; }
    void SetCoveringArea() { mMoves.mCoveringArea = true; }
    void ClearCoveringArea() { mMoves.mCoveringArea = false; }
    bool IsCoveringArea() const { return mMoves.mCoveringArea; }
    bool IsAvoidingTree() const { return mAvoidingSpot; }
    // No strafing approach to a waypoint for the next 10 s.
    void DisableWaypointStrafe();
    bool CanStrafeToWaypoint() const;
    // The body stands in a seat (stance 3) or plays a motion it was asked for.
    bool IsSeatedOrInRequestedMotion() const;
    // When riding: 873 for his vehicle from the master, and his fire team may engage again.
    void ExitVehicle();

    // --- Joining the player's squad and escorts (HumanAIJoin.cpp)
    // A soldier waiting for the squad moves into the team of the first squad soldier within
    // the follow distance (459 from the master, the script told, status 12); step 4.
    void UpdateKorrinJoin();
    // The first soldier of the player's platoon within the follow distance; null for none.
    IHumanAI* FindNearbyKorrinHuman() const;
    // Asks his fire team for that escort (a rescue in search-and-rescue games); its end.
    void RequestEscort(IHumanAI* escort);
    void ReleaseEscort(IHumanAI* escort);

    void LookAtPoint(const KQVector3& point, bool smooth);

    // --- Fighting (HumanAISuppression.cpp): suppression, threat status, weapon queries
    // Suppression events: shot at, shots heard, hit, friends fallen, all clear, armour.
    void OnUnderFire();
    void OnIndirectFire();
    void OnHit(bool byTeammate);
    void OnKilled(bool byTeammate, std::int32_t killerID);
    // This soldier killed the victim, or destroyed the vehicle: his fire team hears of it.
    void OnKilledHuman(const VokSimController* victim);
    void OnDestroyedVehicle(const VokSimController* vehicle);
    void OnFriendDeath(std::int32_t count);
    void OnAllClear();
    void OnArmorNoRockets();
    void AddAllClearSuppression() override { OnAllClear(); }
    void AddFriendDeathSuppression(std::int32_t count) override { OnFriendDeath(count); }
    float GetSuppression() const { return mSuppression; }
    void SetSuppression(float value) { mSuppression = value; }
    std::uint32_t GetSuppressionEvents() const { return mSuppressionEvents; }
    // Bleeds the value off over the frame and sends a changed level (step 12).
    void UpdateSuppression();
    // The threat-status record and the combat part's threat of this frame (step 19).
    void UpdateThreatStatus();
    // The engaged threat within its detection decay (false for none).
    bool GetRecentEngagedThreat(std::uint32_t& id) const;
    // The gun the body mans (null for none).
    ISimGun* GetMannedGun() const;
    bool HasUsableFirearm() const;
    // Clear for suppressive fire from the selected firearm's muzzle toward the point.
    bool IsLineOfFireClear(const KQVector3& point) const override;
    // The launch direction of a thrown item or launcher grenade toward the point.
    KQVector3 AimLauncher(const KQVector3& target) const;
    // Blocked along the direction from the selected item's muzzle: a ray of that length
    // (radius 0), or a sphere of the radius swept along it that hits within 0.7 of it.
    bool CheckLOSAlong(const KQVector3& direction, float length, float radius) const;
    // A stun marked now counts for 10 s.
    void MarkStunned();
    bool IsRecentlyStunned() const;
    // A soldier manning a gun asks every console to let him off it.
    void UnmanGun();
    // A round of the body's weapon: its direction and whether it is meant to hit.
    bool GetShotTarget(const KQVector3& muzzle, const KQVector3& facing, KQVector3& out) {
        return mCombat.GetShotTarget(muzzle, facing, out);
    }
    void FillShotReport(HumanAIShotReport& report) const { mCombat.FillShotReport(report); }
    void SetFocusPaused(bool on) override { mFocusPaused = on; }
    bool IsFocusPaused() const { return mFocusPaused; }
    void GlanceAt(const KQVector3& point, bool urgent, bool pause) override;

    // --- What the firing behaviours set and ask (HumanAIFiring.cpp)
    // Laying suppressive fire (his suppress behaviour holds it while it lives).
    void SetSuppressing(bool on) { mSuppressing = on; }
    bool IsSuppressing() const { return mSuppressing; }
    // His own last grenade: thrown or launched within the last 10 s.
    bool ThrewGrenadeRecently() const;
    void MarkGrenadeThrown();
    // Stepped out from behind his cover to fire; it goes with the cover point.
    void SetStandingOutOfCover(bool on) { mStandingOutOfCover = on; }
    bool IsStandingOutOfCover() const { return mStandingOutOfCover && HasCoverPoint(); }
    // The grenades he carries to throw, and rounds for a grenade launcher.
    std::uint32_t GetGrenadeCount() const;
    bool HasGrenadeLauncherRounds() const;
    // A rocket launcher with rounds in some slot.
    bool HasAT4Rounds() const;

    // --- Looking (HumanAILooking.cpp)
    // A glance at the point (quick: a fast turn; may turn: the body may turn for it); false
    // when checking around is not possible now or the last glance was too recent.
    bool GlanceAtPoint(const KQVector3& point, bool quick, bool mayTurn);
    // Looks that way; a direction outside the timed look's angle is refused when asked.
    bool GlanceToward(const KQVector3& direction, bool hold, bool respectLookAngle);
    // The body may look around: AI driven, no gun, no requested motion, no riding stance,
    // a behaviour that allows it and a fire team not advancing at all costs.
    bool CanCheckSix() const;
    bool DoesGlanceNeedTurn() const { return mGlanceNeedsTurn; }
    float GetLastGlanceTime() const { return mLastGlanceTime; }
    // A timed look: along the direction, now and then elsewhere within the angle, every
    // period seconds (±10 %).
    void LookAround(const KQVector3& direction, float maxAngle, float period);
    bool IsLookActive() const { return mLookActive; }
    bool IsLookHeld() const { return mLookHeld; }
    // The held look's direction; false unless a look is both held and in force.
    bool GetLookTarget(KQVector3& out) const;
    // The frame's look (after the behaviours): the timed look moves on when due (a look at
    // the last glance again, a check behind, or a random look in its angle), and a held
    // glance ends once the soldier faces it.
    void UpdateFocus();
    // The chance that the next look goes back to the glance made that many seconds ago.
    static float ReglanceChance(float sinceGlance, bool quick);
    // ": Checking six..." and the body's look behind, when he may look about at all.
    void CheckSix();
    // Lowers the weapon while a teammate stands in the line of fire within 10 m (step 20).
    void UpdateSafeWeapon();
    bool IsWeaponLowered() const { return mWeaponLowered; }
    // The enemy soldier the player's squad shows: the nearest one who sees him, else is aware
    // of him, else the nearest, off by a small random angle; refreshed every 1-3 s.
    void UpdateThreatIndicator();
    // Whether he guards an arc now (a timed look that moves on), and its direction.
    bool IsGuardingArc() const { return mLookActive && mLookPeriod > 0.0f; }
    const KQVector3& GetGuardDirection() const { return mLookDirection; }
    // Where the threat he is aware of but does not see stands; false when there is none.
    bool GetSensedPosition(KQVector3& out);
    // A prisoner marked unarmed does not take up a weapon by himself.
    void SetUnarmed(bool on) { mUnarmed = on; }
    bool IsUnarmed() const { return mUnarmed; }
    // Whether he may not leave the gun he mans (the gun lock).
    bool StaysOnGun() const { return mGunLocked; }
    // When he mans a gun: " trying to unman a gun " and 863 with his id from the master.
    void UnmanStationaryGun() override;
    // One line about this soldier to the debugging tool: the name, then the text.
    void Say(const char* text) const;

    // The steps of the frame as they run, for the order's tests: each step's number is
    // appended while a sink is set.
    using StepSink = void (*)(void* context, std::uint32_t step);
    static void SetStepSink(StepSink sink, void* context);

private:
    void Step(std::uint32_t number) const;
    void ChooseNextLook(float now);
    // The line of fire from the muzzle along the facing misses the held point's edge.
    bool ShotClearsCoverEdge() const;
    void UpdatePeeking(const KQVector3& threat);
    bool PreparePeek(bool left);
    void StartPeekShift();
    void ResetPeekState();
    void SendCoverMarker(bool on) const;
    void ApplyConsolePeek();
    // A point on his way to the cover, for the side tests.
    KQVector3 TowardCover() const;
    // The debug link's text line about this soldier: the name, then the values.
    template <typename... Values>
    void Text(const Values&... values) const;
    void RefreshBody();
    void UpdateAllowedStances();
    void ApplyStance();
    void MarkInvalidTarget();
    void KeepEngagedThreat();
    void RunBehaviors();
    void UpdateFieldOfView();
    HumanAIWeaponView WeaponView() const;
    void UpdateWeapon();
    void ApplyMovement();
    void ResetLifeMembers();
    // The status record (type 2) in that state; a team's owner id at 52 when given.
    void SendStatus(std::int32_t state, std::int32_t teamOwner = -1) const;
    void SendBool(std::uint16_t id, bool value) const;
    float Now() const;

    // The stream form's members, in their order.
    std::uint32_t mControllerID;
    VokSimController* mBody = nullptr;
    SimHuman* mSimHuman = nullptr;
    std::uint32_t mFireTeamIndex = kNoFireTeamIndex;
    std::uint32_t mLastFireTeamIndex = 0;
    FireTeamAI* mFireTeamAI = nullptr;
    SimHumanState* mDesiredState = nullptr;
    std::int32_t mDesiredStance = 0;
    std::int32_t mPreferredStance = 0;
    float mStanceTime = -1.0f;
    float mStanceForcedTime = -1000.0f;
    std::int32_t mMoveMode = 1;
    float mStrafeRatio = 0.0f;
    KQVector3 mBodyPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    bool mMarkedInvalidTarget = false;
    bool mStanceUprightAllowed = true;
    bool mStanceCrouchAllowed = true;
    bool mStanceProneAllowed = true;
    bool mNavAreaFlag = true;
    bool mJoinedKorrinTeam = false;
    FireTeamAI* mEscortTeam = nullptr;
    std::uint32_t mEngagedThreatID = kNoID;
    float mEngagedThreatTime = 0.0f;
    bool mThreatIndicatorValid = false;
    KQVector3 mThreatIndicatorTarget{0.0f, 0.0f, 0.0f};
    KQVector3 mThreatIndicatorPoint{0.0f, 0.0f, 0.0f};
    float mNextThreatIndicatorTime = -1.0f;
    const BattleStation* mDefendPosition = nullptr;
    std::int32_t mDefendPositionIndex = -1;
    bool mGlanceNeedsTurn = false;
    float mRandomPhase = 0.0f;
    HumanAIAwareness mAwareness;
    HumanAIInventory mHumanAIInventory;
    HumanAICombat mCombat;
    KQVector3 mFacing{0.0f, 0.0f, 0.0f};
    KQVector3 mHeading{0.0f, 0.0f, 0.0f};
    float mTurnVelocity;
    float mLookPeriod = -1.0f;
    float mNextLookTime = -1.0f;
    float mLookMaxAngle = 0.0f;
    KQVector3 mLookDirection{0.0f, 0.0f, 0.0f};
    bool mLookActive = false;
    bool mLookHeld = false;
    bool mFocusPaused = false;
    KQVector3 mGlanceTarget{0.0f, 0.0f, 0.0f};
    std::int32_t mGlanceKind = 0;
    float mLastGlanceTime = 0.0f;
    KQVector3 mDesiredLook{0.0f, 0.0f, 0.0f};
    bool mTurnSmoothly = true;
    bool mUsingCover = false;
    KQVector3 mCoverPosition{0.0f, 0.0f, 0.0f};
    // The claimed cover point: the map's (stored by its location) or a vehicle's.
    CoverPoint* mCoverPoint = nullptr;
    // A saved game's cover point, by its location, until LinkSaved claims it in the map the
    // load has made (the map of before is destroyed by the load).
    bool mCoverLinkPending = false;
    KQVector3 mSavedCoverAt{0.0f, 0.0f, 0.0f};
    // A saved game's avoid and follow targets, by their ids, until LinkSaved finds them.
    static constexpr std::uint32_t kNoSoldier = 0xFFFFFFFFu;
    std::uint32_t mSavedAvoidID = kNoSoldier;
    std::uint32_t mSavedFollowID = kNoSoldier;
    std::int32_t mCoverPeeking = 0;
    KQVector3 mCoverLeft{0.0f, 0.0f, 0.0f};
    KQVector3 mCoverFacing{0.0f, 0.0f, 0.0f};
    bool mPeekStarted = false;
    bool mPeekShifted = false;
    bool mPeekReady = false;
    bool mPeekReturning = false;
    std::int32_t mPeekShiftCount = 0;
    KQVector3 mPeekOffset{0.0f, 0.0f, 0.0f};
    std::int32_t mSuppressionLevel = 0;
    float mSuppression = 0.0f;
    std::uint32_t mSuppressionEvents = 0;
    float mLastSuppressionEvent = -1.0f;
    bool mAlertLocked = false;
    bool mStanceLocked = false;
    bool mMoveModeLocked = false;
    bool mAwarenessFrozen = false;
    bool mGunLocked = false;
    bool mWeaponLowered = false;
    float mNextSafeWeaponCheck = -1.0f;
    bool mNightVision = false;
    bool mScoped = false;
    std::int32_t mAvoidPriority = 9999;
    HumanAI* mAvoidTarget = nullptr;
    std::uint32_t mWarningVehicleID = kNoID;
    float mLastVehicleDetourTime = -1000.0f;
    float mFollowTargetTime = -1.0f;
    HumanAI* mFollowTarget = nullptr;
    KQVector3 mProgressPoint{0.0f, 0.0f, 0.0f};
    float mClosestApproach = kNoApproach;
    std::uint32_t mNumRoutePoints = 0;
    KQVector3 mRoutePoints[kMaxRoutePoints];
    float mDistanceSinceRoutePoint = 0.0f;
    bool mHasNextLegGoal = false;
    KQVector3 mNextLegGoal{0.0f, 0.0f, 0.0f};
    bool mAvoidingSpot = false;
    KQVector3 mAvoidSpot{0.0f, 0.0f, 0.0f};
    float mAvoidSpotRadius = 0.0f;
    float mTreeAvoidanceOffUntil = 0.0f;
    float mAnalogStrafeOffUntil = 0.0f;
    float mStuckCheckTime = 0.0f;
    std::uint32_t mFormationSlot = 0;
    bool mAvoidingVehicle = false;
    bool mCatchUpMode = false;
    KQString mBehaviorName;
    float mHideUntil = 0.0f;
    float mPeekUntil = 0.0f;
    bool mCoverPaused = false;
    float mStunTime = -10.0f;
    bool mPeekShiftingPosition = false;
    float mHideStartTime = 0.0f;
    bool mKorrinJoinPending = false;
    bool mRechoosePeek = false;
    HumanAIMoves mMoves;
    AimState mAim;
    // The threat-status record's threat ids and levels (the debug link's type 14).
    std::int32_t mThreatStatusIDs[6];
    std::int32_t mThreatStatusLevels[6];
    std::int32_t mThreatStatusThreat = -1;
    bool mSuppressing = false;
    bool mStandingOutOfCover = false;
    float mLastGrenadeTime = -1000.0f;
    // The console's peek (not stored): the side (1 left, 2 right, 0 none) and until when.
    std::int32_t mConsolePeek = 0;
    float mConsolePeekUntil = 0.0f;
    // Marked unarmed by a prisoner's behaviour (not stored).
    bool mUnarmed = false;
};

// Makes the soldiers' and vehicles' AIs for the AI manager; Install puts the one factory in its slot.
class HumanAIFactory : public IHumanAIFactory {
public:
    IHumanAI* CreateHumanAI(std::uint32_t gameObjectID) override { return new HumanAI(gameObjectID); }
    VehicleAIBase* CreateVehicleAI(std::uint32_t gameObjectID, std::uint8_t kind) override;
    IPathFinder* CreatePathFinder() override;
    static void Install();
};
