// FireTeamAI: a fire team, the smallest group of soldiers that moves, fights and talks as a
// unit: its members (owned), formation, rules of engagement, alert state, known enemies and
// pending sound investigation. Its platoon owns it and steps it once a frame.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class AwarenessEntry;
class IHumanAI;
class PlatoonAI;
class VokSimController;

// Rules of engagement: how a fire team moves and how it fights.
enum : std::int32_t {
    kMovementROEHold = 0,
    kMovementROEAdvance = 1,
    kMovementROEAdvanceAtAllCosts = 2,
};
enum : std::int32_t {
    kCombatROEVale = 0,
    kCombatROEAssault = 1,
    kCombatROESuppress = 2,
};

// One known enemy; 24 bytes in the stream form (id, location, time, cleared, confirmed, two
// bytes written as zero).
struct FireTeamEnemy {
    std::int32_t mID = -1;
    KQVector3 mLocation;
    float mTime = 0.0f;
    bool mCleared = false;
    bool mConfirmed = false;
};

class FireTeamAI : public AI {
public:
    static constexpr std::uint32_t kMaxMembers = 16;
    static constexpr std::uint32_t kNumFormationSpots = 6;
    static constexpr std::uint32_t kEnemyRecordBytes = 24;

    FireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team);
    // Deletes the members.
    ~FireTeamAI() override;

    bool IsFireTeamAI() const override { return true; }
    FireTeamAI* AsFireTeamAI() override { return this; }
    const FireTeamAI* AsFireTeamAI() const override { return this; }

    std::int32_t GetCompanyIndex() const { return mCompanyIndex; }
    std::int32_t GetPlatoonIndex() const { return mPlatoonIndex; }
    std::int32_t GetTeamIndex() const { return mTeam; }
    // Puts the team under the company of that index (a saved company taking its place after the
    // read): the index and the owner id that follows from it.
    void MoveToCompany(std::int32_t company);
    bool Is(std::int32_t company, std::int32_t platoon, std::int32_t team) const {
        return mCompanyIndex == company && mPlatoonIndex == platoon && mTeam == team;
    }
    // The team's serial (not the script's): the first team made in a run has 0.
    std::int32_t GetTeamSerialNumber() const { return mSerialNumber; }
    void SetTeamSerialNumber(std::int32_t serial) { mSerialNumber = serial; }
    // Each fire team made takes the next serial; the first in a run is 0.
    static void ResetSerialCounter() { sNextSerial = 0; }

    // Back to the start state when the simulation respawns the team; members, leader, indices
    // and the script-controlled flag stay.
    void Reset();

    // Membership. Creation appends only (the member index must equal the count, below 16);
    // otherwise "FireTeam::CreateHumanAI() Cannot create human <name>" and null.
    IHumanAI* CreateHumanAI(std::uint32_t teamIndex, std::uint32_t memberIndex, const char* name, std::uint32_t id);
    // Takes the member over (owned from now on); false (and not taken) when the team is full.
    bool AddHumanAI(std::uint32_t teamIndex, IHumanAI* human);
    // Replaces the member at the index (the old one is the caller's); false past the count.
    bool SetHumanAI(std::uint32_t teamIndex, std::uint32_t memberIndex, IHumanAI* human);
    // Takes out the first member of the same game-object id; the caller owns it from then on.
    void RemoveHumanAI(IHumanAI* human);
    // Later members move down one, each announced with a 458 to every system; false past the
    // count. The leader is cleared when it is the one removed.
    bool RemoveHumanAIAt(std::uint32_t memberIndex);

    std::uint32_t GetNumMembers() const { return mHumanAICount; }
    IHumanAI* GetHumanAI(std::uint32_t index) const {
        return index < mHumanAICount && index < kMaxMembers ? mHumanAIs[index] : nullptr;
    }
    // Members whose soldier is not dead.
    std::uint32_t GetNumActiveMembers() const;
    // True when no member is AI-driven (also for an empty team).
    bool PlayersOnly() const;
    // The first member that is not AI-driven, or null.
    IHumanAI* GetPlayerAI() const;
    // The first available member past after (-1 from the start), or -1.
    std::int32_t FindNextAvailableMember(std::int32_t after) const;
    // The leader's location, else the first available member's, else zero.
    KQVector3 GetLocation() const;
    IHumanAI* GetClosestMember(const KQVector3& point) const;
    IHumanAI* GetFarthestMember(const KQVector3& point) const;
    // An available AI-driven member at suppression level 3.
    bool IsAnyMemberPinned() const;
    // False as soon as an available member has a behaviour.
    bool AreMemberScriptsEmpty() const;
    // An available member other than that one with an empty script.
    bool HasIdleMemberBesides(const IHumanAI* human) const;
    // False as soon as an available AI-driven member's behaviour is busy.
    bool AreMembersFree() const;
    // The first AI-driven member not engaging a threat whose weapon handling chose to
    // suppress; null when none.
    IHumanAI* FindSuppressor() const;
    // The first available AI-driven member carrying an item of type 1; null when none.
    IHumanAI* FindMemberCarryingItem() const;
    // The head is an escort of a vehicle, or an engagement defending one.
    bool IsGuardingVehicle() const;
    // A team without a player member covers the way its leader watches (at the back of its
    // script).
    void AppendTeamCover();
    // The leader counts threats, or the alert state is above 0.
    bool IsAlerted() const;

    // The script's head is a team engagement (and someone is left to fight it).
    bool IsEngaging() const;
    // An engagement at the head stays and what is behind it goes; otherwise the team's and
    // the members' scripts are emptied.
    void ClearOrders();
    void ClearMemberScripts();

    // Formation: types 0-3 are shapes around the leader, 4 keeps the members' own spots.
    IHumanAI* GetFormationLeader() const { return mFormationLeader; }
    std::int32_t GetFormationLeaderID() const { return mFormationLeaderID; }
    void SetFormationLeader(IHumanAI* human);
    std::int32_t GetFormation() const { return mFormation; }
    void SetFormation(std::int32_t type);
    bool IsFormationLocked() const { return mFormationLocked; }
    void SetFormationLocked(bool on) { mFormationLocked = on; }
    // The spot of a formation index (indices past 5 share spot 5).
    const KQVector3& GetFormationSpot(std::uint32_t index) const;
    const KQVector3& GetFormationFacing() const { return mFormationFacing; }
    // The available members other than the leader get 1, 2 … by their sort keys.
    void AssignFormationIndices();
    // The spots around the leader's location and facing.
    void UpdateFormation();

    // Rules of engagement. The player's squad orders and the change comes into force after
    // 1 s of frame time; a script team changes at once.
    std::int32_t GetMovementROE() const { return mMovementROE; }
    std::int32_t GetCombatROE() const { return mCombatROE; }
    std::int32_t GetOrderedMovementROE() const { return mOrderedMovementROE; }
    std::int32_t GetOrderedCombatROE() const { return mOrderedCombatROE; }
    void SetOrderedMovementROE(std::int32_t roe);
    void SetOrderedCombatROE(std::int32_t roe);
    void SetMovementROE(std::int32_t roe);
    void SetCombatROE(std::int32_t roe);
    void ApplyMovementROE();
    void ApplyCombatROE();
    // Not under AdvanceAtAllCosts (in force or ordered), nor with member 0's soldier held.
    bool MayGoToGround() const;

    // Sectors: a member's cover direction by its formation index (0 the formation's facing,
    // odd turned left, even right by HalfAngleToCover); every available member covers its
    // sector of the formation, or a random sector around the leader's facing.
    KQVector3 GetCoverDirection(std::uint32_t formationIndex) const;
    void CoverFormationSectors();
    void CoverAroundLeader();

    // Alert state 0 all clear, 1 alerted, 2, 3 combat. Back to 0 without immediate only after
    // the all-clear timer.
    std::int32_t GetAlertState() const { return mAlertState; }
    void SetAlertState(std::int32_t state, bool immediate);
    bool IsUndetected() const { return mUndetected; }
    // The level on every available member.
    void SetMemberAlertLevels(std::int32_t level);

    // Dead, living and wounded members; the losses since the last count are mourned.
    void CountMembers(std::int32_t& numDead, std::int32_t& numLiving, std::int32_t& numWounded);
    void OnMemberLost();
    // A member asks for an escort by that soldier (a rescue in search-and-rescue games), and
    // an escort of a member ends: a line each to the debugging tool; a request is announced
    // as the prisoners announce theirs (18, a rescue 19).
    void OnEscortRequested(IHumanAI* member, IHumanAI* escort);
    void OnRescueRequested(IHumanAI* member, IHumanAI* escort);
    void OnEscortReleased(IHumanAI* member, IHumanAI* escort);

    // The team's voice: HUD annunciations (1107) and voice clips (854), by number.
    void Annunciate(std::int32_t code) const;
    void PlayVoiceClip(std::int32_t clip, std::uint32_t speakerID, float delay) const;
    void SayClip(std::int32_t clip, std::uint32_t speakerID, float delay) const;

    // Enemies (see FireTeamAIThreats.cpp). AddEnemy answers the new record, or null for one
    // already known (its report refreshed, its confirmation sticky) or refused: no such
    // object, a dead one, an unmanned gun or a gun manned by the team's own side.
    FireTeamEnemy* AddEnemy(std::int32_t id, bool confirmed);
    const FireTeamEnemy* FindEnemyRecord(std::int32_t id) const { return FindEnemyByID(id); }
    const FireTeamEnemy* FindEnemyByID(std::int32_t id) const;
    // The first confirmed, not cleared enemy still there (vehicles only when asked).
    const FireTeamEnemy* FindEnemy(bool includeVehicles) const;
    // The soldier reported since earliest nearest the point (horizontally) within maxAngle of
    // the unit direction.
    const FireTeamEnemy* FindEnemyInArc(const KQVector3& point, const KQVector3& direction, float maxAngle,
                                        float earliest) const;
    const FireTeamEnemy* FindClosestEnemy(const KQVector3& point, bool includeVehicles) const;
    // The one reported last (a time above 0).
    const FireTeamEnemy* FindLatestEnemy() const;
    std::uint32_t GetNumEnemies() const { return mEnemies.Size(); }
    // When an enemy was last reported (0 before any).
    float GetLastEnemyReportTime() const { return mLastEnemyReportTime; }
    void ClearEnemies() { mEnemies.RemoveAll(); }
    // A destroyed vehicle or a killed soldier is no threat from now on: its record goes at
    // once (the next UpdateEnemies would drop it too). True when the team knew it.
    bool ForgetEnemy(std::int32_t enemyID);
    // Drops the enemies that are dead, gone or no target; an empty list runs the all-clear,
    // else a script team under Advance may start an engagement or look into the latest.
    void UpdateEnemies();

    // A sound or a call for help to look into: nothing when a member stands within 3 m of it;
    // a running investigation much farther off is retargeted; else it waits for the
    // investigation decision.
    void InvestigateThisNow(const KQVector3& location);
    bool GetPendingInvestigation(KQVector3& location) const;
    // What the members' awareness heard.
    void OnGunshotHeard(IHumanAI* member, const AwarenessEntry& entry);
    void OnClaymoreHeard(IHumanAI* member, const AwarenessEntry& entry);
    void OnExplosionHeard(IHumanAI* member, const AwarenessEntry& entry);

    // Reactions. OnShotAt: a member was shot at, or killed (release hold fire), by the
    // shooter (-1: unknown): the team goes to combat, and a killed soldier of a script team
    // marks a danger area of its platoon.
    void OnShotAt(IHumanAI* member, std::int32_t shooterID, bool releaseHoldFire);
    void OnMemberDown(IHumanAI* member, bool incapacitated, bool downed);
    void OnNearMiss(IHumanAI* member, const KQVector3& location);
    void OnThreatSeen(IHumanAI* member, const AwarenessEntry& entry);
    void OnThreatReported(IHumanAI* member, std::int32_t id);
    void OnProjectileLanded(IHumanAI* member, std::int32_t throwerID, const KQVector3& location);
    void OnEnemyVehicleSeen(IHumanAI* member, const VokSimController* vehicle);
    // A member destroyed the vehicle: a vehicle of another team is a kill the team hears of;
    // one of its own is not.
    void OnMemberDestroyedVehicle(IHumanAI* member, const VokSimController* vehicle);
    // A member killed the soldier: one of the other side is a kill the team hears of, and his
    // record goes; one of the team's own side is told as such and no enemy is dropped.
    void OnMemberKilledHuman(IHumanAI* member, const VokSimController* victim);
    // The vehicle a member rides was destroyed under him: the team may fight on foot again.
    void OnMembersVehicleDestroyed(IHumanAI* member, const VokSimController* vehicle);
    void OnHumanEncountered(IHumanAI* member, const VokSimController* other);
    void AnnounceCaptive() const { Annunciate(18); }
    void AnnounceHostage() const { Annunciate(19); }
    void OnMemberThrewItem(IHumanAI* member);
    void OnMemberFiredWeapon(IHumanAI* member);
    // Whether the member may throw a grenade at the target; a refusal counts its reason (1
    // disabled, 6 too soon, 7 hold fire, 8 a friendly near the blast or the throw line).
    bool CanThrowFrag(const KQVector3& target, IHumanAI* member) const;
    void OnFragThrown();
    // The player's hold-fire order is lifted for the platoon's squad teams.
    void ReleaseHoldFire(PlatoonAI* platoon) const;

    // Flags.
    bool IsScriptControlled() const { return mScriptControlled; }
    // Braced for a fight: its formation leader does not stand (stance not 0), or its alert
    // state is 1 or more. Walks then take no care of the platoon's areas.
    bool IsInCombatPosture() const;
    void SetScriptControlled(bool on) { mScriptControlled = on; }
    bool GetMergeable() const { return mMergeable; }
    bool GetCompanyFlag() const { return mCompanyFlag; }
    bool IsHoldFire() const { return mHoldFire; }
    void SetHoldFire(bool on) { mHoldFire = on; }
    // Whether the team looks into what it hears and may start an advance of its own, and
    // whether a contact below a confirmed one alerts it only to level 2: set by the route
    // behaviours (a path, a zone patrol) each run, cleared by a zone defence and a prisoner.
    bool GetInvestigateSounds() const { return mInvestigateSounds; }
    void SetInvestigateSounds(bool on) { mInvestigateSounds = on; }
    bool IsEngagementAllowed() const { return mEngagementAllowed; }
    void SetEngagementAllowed(bool on) { mEngagementAllowed = on; }
    bool IsSuppressionLockedOut() const { return mSuppressionLockedOut; }
    void SetSuppressionLockedOut(bool on) { mSuppressionLockedOut = on; }
    bool AreFragsDisabled() const { return mFragsDisabled; }
    bool AreFragsOften() const { return mFragsOften; }
    bool AreFragsNormal() const { return !mFragsDisabled && !mFragsOften; }
    // A plan step's grenade use: 0 none, 1 normal, 2 often.
    void SetFragUse(std::int32_t use) {
        mFragsDisabled = use == 0;
        mFragsOften = use == 2;
    }
    bool IsOrderInProgress() const { return mOrderInProgress; }
    // The formation leader's hand signal (914), seen by every console.
    void RequestHandSignal(std::int32_t signal) const;
    void SetOrderInProgress(bool on) { mOrderInProgress = on; }
    bool HasPendingInvestigation() const { return mHasPendingInvestigation; }
    const KQVector3& GetInvestigationSpot() const { return mInvestigationSpot; }
    float GetInvestigationTime() const { return mInvestigationTime; }
    // The editor id of the plan last given to the team; -1 none (not saved).
    std::int32_t GetPlanID() const { return mPlanID; }
    void SetPlanID(std::int32_t veskID) { mPlanID = veskID; }

    // The team's frame (see FireTeamAI.cpp).
    void Update() override;

    // After the AI part: indices, members inline, counts, flags, serial, rules of engagement,
    // formation, leader id, alert state, enemies as 24-byte records, the investigation (its
    // spot and time only when one is pending), flags and timers. A member count above 16
    // fails the read. The owner id and the team index come from the platoon reading it.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

private:
    void SendStatus(std::int32_t kind, std::int32_t value) const;
    // The shared timer of the ordered rules: true (and restarted) once past 1 s.
    bool ROEChangeDue(float frameTime);
    void UpdateOrderedMovementROE(IHumanAI* player, float frameTime);
    void UpdateOrderedCombatROE(float frameTime);
    void UpdateContactReport(const IHumanAI* player);
    void ChooseGoToGround(IHumanAI* player);
    // A hold of the player's squad: at the player's own spot with a player member.
    void PushSquadHold(IHumanAI* player);
    // Member 0's hold ordered and announced (840).
    void OrderMemberHold();
    void DecideInvestigation();
    // The platoon of the member (its soldier's company and platoon), else the team's own.
    PlatoonAI* PlatoonOf(const IHumanAI* member) const;
    // The retarget test of a running investigation for a new spot.
    bool RetargetInvestigation(const KQVector3& spot);
    void SetMemberPriorities(const IHumanAI* player) const;
    // The team's name and the texts, one line to the debugging tool.
    void WriteText(const char* text, const char* more = nullptr, const char* last = nullptr) const;

    static std::int32_t sNextSerial;

    std::int32_t mCompanyIndex;
    std::int32_t mPlatoonIndex;
    std::int32_t mTeam;
    IHumanAI* mHumanAIs[kMaxMembers] = {};
    std::uint8_t mHumanAICount = 0;
    std::int32_t mNumLiving = 0;
    std::int32_t mNumWounded = 0;
    bool mInitialized = false;
    bool mThreatReactionsLocked = false;
    bool mScriptControlled = true;
    bool mMergeable = true;
    bool mCompanyFlag = false;
    std::int32_t mSerialNumber;
    std::int32_t mMovementROE = kMovementROEAdvance;
    std::int32_t mCombatROE = kCombatROEAssault;
    std::int32_t mOrderedMovementROE = kMovementROEAdvance;
    std::int32_t mOrderedCombatROE = kCombatROEAssault;
    float mROEChangeTimer = 0.0f;
    KQVector3 mFormationSpots[kNumFormationSpots];
    KQVector3 mFormationFacing{1.0f, 0.0f, 0.0f};
    std::int32_t mFormation = 2;
    bool mFormationLocked = false;
    IHumanAI* mFormationLeader = nullptr;
    std::int32_t mFormationLeaderID = -1;
    std::int32_t mAlertState = 0;
    KQArray<FireTeamEnemy> mEnemies{4};
    float mLastEnemyReportTime = 0.0f;
    KQVector3 mLastEnemyLocation;
    bool mUndetected = true;
    float mAllClearTime = -1.0f;
    bool mHasPendingInvestigation = false;
    KQVector3 mInvestigationSpot;
    float mInvestigationTime = -1.0f;
    bool mInvestigateSounds = false;
    bool mEngagementAllowed = true;
    bool mSuppressionLockedOut = false;
    bool mHoldFire = false;
    bool mFragsDisabled = false;
    bool mFragsOften = false;
    float mLastFragTime = -30.0f;
    float mLastContactSpeechTime = 0.0f;
    float mLastUnderFireReportTime = 0.0f;
    std::int32_t mShotsHeard = 0;
    bool mContactReportArmed = true;
    float mLastPlayerContactTime = -100.0f;
    bool mOrderInProgress = false;
    std::int32_t mPlanID = -1;
};
