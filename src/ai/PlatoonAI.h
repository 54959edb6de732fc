// PlatoonAI: a platoon's AI: its fire teams (owned, by index), its battle stations and danger
// areas, its own behaviour (the head of its script), the order state of the player's platoon,
// calls for help and the merge of weak fire teams. Its company steps it each frame.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "ai/PathArea.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class IHumanAI;
class VokSimController;

// A defensive position from the mission setup, held by a platoon or by a zone behaviour;
// 44 bytes in the platoon's stream form (the half angle is not stored there). The assigned id
// is the game-object id of the soldier holding it, -1 while it is free.
struct BattleStation {
    KQVector3 mPosition;
    KQVector3 mFacing;
    float mFacingDistance = 0.0f;
    std::uint8_t mFlag = 0;
    std::int32_t mPriority = 0;
    std::int32_t mAssignedID = -1;
    std::int32_t mID = -1;
    // The arc a soldier at the station covers either side of the facing (radians).
    float mHalfAngle = 0.7853982f;
};

// A place where the platoon's soldiers died: the mean of the deaths and their number.
struct DangerArea {
    KQVector3 mPosition;
    float mLevel = 0.0f;
};

// The squad orders, as the platoon keeps its current one and the hand signals number them.
enum SquadOrderType : std::int32_t {
    kOrderNone = 0,
    kOrderAdvance,
    kOrderAttackVehicle,
    kOrderProtectFriendly,
    kOrderEscortHuman,
    kOrderPlantDemo,
    kOrderLaze,
    kOrderUseObject,
    kOrderSendMedic,
    kOrderRegroup,
    kOrderFlankRight,
    kOrderFlankLeft,
    kOrderSuppress,
    kOrderHoldPosition,
    kOrderHoldFire,
    kNumOrderTypes
};

// The console's switches of the squad orders: a fixed range for orders given by direction,
// and the suppress order's mode.
extern bool gFixedCommandRange;
extern bool gSuppressMode;

class PlatoonAI : public AI {
public:
    static constexpr std::int32_t kFTAlpha = 0;
    static constexpr std::int32_t kFTBravo = 1;
    static constexpr std::int32_t kFTCharlie = 2;
    static constexpr std::int32_t kFTNumHandled = 3;
    static constexpr std::int32_t kNoAutoMedicTeam = 4;
    // The most fire teams a platoon holds (an owner id has room for 32).
    static constexpr std::uint32_t kMaxFireTeams = 32;
    static constexpr std::uint32_t kBattleStationBytes = 44;
    static constexpr std::uint32_t kDangerAreaBytes = 16;
    static constexpr std::uint32_t kPathAreaBytes = 20;

    PlatoonAI(std::int32_t company, std::int32_t platoon) : mCompanyIndex(company), mPlatoon(platoon) {}
    // Deletes the fire teams.
    ~PlatoonAI() override;

    bool IsPlatoonAI() const override { return true; }
    std::int32_t GetCompanyIndex() const { return mCompanyIndex; }
    std::int32_t GetPlatoonIndex() const { return mPlatoon; }
    // Puts the platoon and its fire teams under the company of that index, as FireTeamAI's.
    void MoveToCompany(std::int32_t company);

    // Fire teams are made in index order, each once: another index is refused (null).
    FireTeamAI* CreateFireTeamAI(std::uint32_t platoon, std::uint32_t team, const char* name);
    std::uint32_t GetNumberOfFireTeams() const { return mFireTeams.Size(); }
    FireTeamAI* GetFireTeamAI(std::uint32_t index) const { return index < mFireTeams.Size() ? mFireTeams[index] : nullptr; }
    // The fire team of that team index, or null.
    FireTeamAI* FindFireTeamAI(std::int32_t team) const {
        return team < 0 ? nullptr : GetFireTeamAI(static_cast<std::uint32_t>(team));
    }

    // The player's platoon: fire team 0 is the player's squad.
    bool PlayerControlled() const;
    std::uint32_t GetNumActiveSoldiers() const;
    IHumanAI* FindHumanAI(std::uint32_t gameObjectID) const;

    // The platoon's behaviour: the old ones released, the order and flank areas cleared.
    void SetBehavior(Behavior* behavior);
    void ClearBehaviors();

    // The squad order in hand; a timed one ends once the game time is past its end.
    std::int32_t GetCurrentOrder() const { return mCurrentOrder; }
    void SetTimedOrder(std::int32_t order, float endTime) {
        mCurrentOrder = order;
        mOrderTimerActive = true;
        mOrderEndTime = endTime;
    }
    void ClearCurrentOrder();
    bool IsOrderTimerActive() const { return mOrderTimerActive; }
    float GetOrderEndTime() const { return mOrderEndTime; }
    // The area when its radius is set.
    bool GetOrderArea(PathArea& area) const;
    bool GetFlankArea(PathArea& area) const;
    void SetOrderArea(const PathArea& area) { mOrderArea = area; }
    void SetFlankArea(const PathArea& area) { mFlankArea = area; }
    void ClearPathAreas() {
        mOrderArea.ClearRadius();
        mFlankArea.ClearRadius();
    }

    // ---- the order state of the player's platoon (fire-team slots 0-2).
    // The start every order shares: the fire teams' and members' scripts emptied, the path
    // areas cleared, the soldiers of gunTeams' slot (0-2; 3 all; else none) off their guns, hold
    // fire lifted (types 2, 3, 4, 7, 12), the teams moved on when all hold (types 1, 2, 4, 5, 7
    // to 11), a 5 s timer for 7 and 9, the order current. A hold-fire order changes nothing.
    void StartOrder(std::int32_t orderType, std::int32_t gunTeams);
    // A team ordered or still holding is ordered to advance at all costs (with a line to the
    // debugging tool); one ordered so already is left alone.
    void OverrideHoldForOrder(FireTeamAI* team);
    // The team is on an order, and its script ends with the order-complete marker.
    void PushOrderComplete(FireTeamAI* team);
    // True when at least one fire team with active members holds and every such team holds.
    bool AllTeamsHolding() const;
    // Every fire team ordered to that movement rule; with signal the commander's hand signal.
    bool OrderHoldPosition(const std::int32_t* commanderID, std::int32_t movementROE, bool signal);
    // Slots 0-2 hold fire or not; with signal the commander's hand signal.
    bool SetHoldFire(const std::int32_t* commanderID, bool holdFire, bool signal);
    // Alpha or Bravo holds fire (Charlie is not asked).
    bool IsHoldingFire() const;

    // ---- squad-order validation (PlatoonAIValidation.cpp). A commander id points at the
    // giving soldier's game-object id; report writes each failure as a line to the debugging
    // tool under the platoon's owner id. Outputs are written only where said.
    // No fire team 1 (co-operative play): every check answers true at once.
    bool NoSecondaryTeams(bool report) const;
    // Two or more active soldiers and an AI-driven one fit to go.
    bool CanDeployTeams() const;
    bool IsFireTeamDeployed(std::int32_t fireTeam) const;
    bool ValidateMoveOrder(const KQVector3& target, KQVector3* startLocation, KQVector3* targetNav,
                           KQVector3* targetDir, float* range, const char* label, bool report, bool fixedRange,
                           bool checkTooClose);
    bool ValidateAdvance(const std::int32_t* commanderID, const KQVector3& target, KQVector3* startLocation,
                         KQVector3* targetNav, KQVector3* targetDir, float* range, bool report);
    bool ValidatePlantDemo(const std::int32_t* commanderID, const KQVector3& target, KQVector3* startLocation,
                           KQVector3* targetNav, KQVector3* targetDir, float* range, bool report);
    bool ValidateSendMedic(const std::int32_t* commanderID, const std::int32_t* patientID, const KQVector3& target,
                           KQVector3* startLocation, KQVector3* targetNav, KQVector3* targetDir, float* range,
                           bool report);
    bool ValidateProtectFriendly(const std::int32_t* commanderID, const std::int32_t* friendlyID,
                                 const KQVector3& target, KQVector3* startLocation, KQVector3* targetNav,
                                 KQVector3* targetDir, float* range, bool report);
    bool ValidateEscortHuman(const std::int32_t* commanderID, const std::int32_t* escortID, const KQVector3& target,
                             KQVector3* startLocation, KQVector3* targetNav, KQVector3* targetDir, float* range,
                             bool report);
    bool ValidateUseObject(const std::int32_t* commanderID, const std::int32_t* objectID, KQVector3* objectPosition,
                           KQVector3* startLocation, KQVector3* targetNav, KQVector3* targetDir, float* range,
                           bool report);
    bool ValidateAttackVehicle(const std::int32_t* commanderID, const KQVector3& target,
                               const VokSimController* vehicle);
    bool ValidateLaze(const std::int32_t* commanderID, const KQVector3& target);
    bool ValidateFlank(const std::int32_t* commanderID, const KQVector3& target, bool left, KQVector3* targetNav,
                       KQVector3* destNav, KQVector3* targetPoint, KQVector3* startLocation, float* range,
                       bool report);

    // ---- fire-team reorganisation (PlatoonAISplit.cpp)
    static constexpr std::uint32_t kMaxNumSoldiersToSplit = 64;
    struct SoldierListEntry {
        float mDistance = -1111111.0f;
        std::int32_t mScore = 0;
        IHumanAI* mHumanAI = nullptr;
    };
    // Moves soldiers from the list's end into the fire team (never the commander or one who
    // joined from outside): half the population at most; true when the team ends with an
    // active member.
    bool SplitPlayerPlatoon(const std::int32_t* commanderID, SoldierListEntry* list, std::int32_t entries,
                            std::uint32_t wanted, std::int32_t toDesiredFireTeam);
    bool SplitByDistance(const std::int32_t* commanderID, const KQVector3& location, std::uint32_t wanted,
                         std::int32_t toDesiredFireTeam, std::uint32_t excludedID, float radius);
    bool SplitByItems(const std::int32_t* commanderID, const std::int32_t* kinds, std::int32_t numKinds,
                      std::uint32_t wanted, std::int32_t toDesiredFireTeam, const KQVector3* location, bool useGuns);
    bool SplitFromBaseTeam(const std::int32_t* commanderID, std::uint32_t wanted, std::int32_t toDesiredFireTeam);
    bool BuildSoldierListByDistance(SoldierListEntry* list, const KQVector3& location, std::int32_t& count,
                                    std::uint32_t excludedID, float radius) const;
    bool BuildSoldierListByItems(SoldierListEntry* list, const std::int32_t* kinds, std::int32_t numKinds,
                                 bool& anyoneMetHighestPriority, std::int32_t& count, const KQVector3* location) const;
    bool SortSoldierListByGunProximity(SoldierListEntry* list, std::int32_t count, const KQVector3& location) const;
    bool BuildBaseTeamSoldierList(SoldierListEntry* list, std::int32_t& count) const;
    bool MoveHumanToFireTeam(IHumanAI* human, std::int32_t mergeTo, std::int32_t mergeEE);
    bool MergeFireTeams(std::int32_t mergeTo, std::int32_t mergeEE);
    bool Regroup(const std::int32_t* commanderID, std::int32_t mergeEE, std::int32_t mergeTo, bool signal);
    float GetTeamSplitTime(std::int32_t fireTeam) const {
        return fireTeam == kFTBravo || fireTeam == kFTCharlie ? mTeamSplitTime[fireTeam - 1] : 0.0f;
    }
    bool IsAttackingAirVehicle() const { return mAttackAirVehicle; }

    // ---- squad-order execution (PlatoonAIOrderExec.cpp): true when the order is taken.
    bool OrderAdvance(const std::int32_t* commanderID, const KQVector3& location, bool signal);
    bool OrderFlank(const std::int32_t* commanderID, const KQVector3& location, bool left, bool signal);
    bool OrderEscortHuman(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal);
    bool OrderProtectFriendly(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal);
    bool OrderUseObject(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal);
    bool OrderSendMedic(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal);
    bool OrderAttackVehicle(const std::int32_t* commanderID, const std::int32_t* targetID, bool signal);
    bool OrderLazeTarget(const std::int32_t* commanderID, const KQVector3& location, bool signal);
    bool OrderPlantDemo(const std::int32_t* commanderID, const KQVector3& location, bool signal);
    bool OrderSuppress(const std::int32_t* commanderID, const KQVector3& direction, bool signal);
    // A conditional TeamTakeCoverBehavior appended to the team's script.
    void PushTakeCover(FireTeamAI* team);

    // ---- supervision of the player's squad (PlatoonAISupervision.cpp)
    // Fire team 1 or 2 is to come back: wiped out, beyond the leash, or idle near the leader
    // since the rejoin time.
    bool ShouldRegroupTeam(std::int32_t fireTeam) const;
    // The player's own team holds while its member 1 has walked beyond the leash.
    bool ShouldReleaseAlphaHold() const;
    // Every 0.5 s: the incapacitated soldier nearest death is fetched by a medic team.
    void UpdateAutoMedic();
    std::int32_t GetAutoMedicTeam() const { return mAutoMedicTeam; }

    void EnableAI() { mAIEnabled = true; }
    void DisableAI() { mAIEnabled = false; }
    bool IsAIEnabled() const { return mAIEnabled; }
    bool CanMergeTeams() const { return mMergeWeakTeams; }

    // A station of the mission setup; a facing of (nearly) no length faces +x.
    void AddBattleStation(std::int32_t id, const KQVector3& position, const KQVector3& facing, float facingDistance,
                          std::int32_t priority, std::uint8_t flag);
    const BattleStation* FindBattleStation(std::int32_t id) const;
    std::uint32_t GetNumBattleStations() const { return mBattleStations.Size(); }

    // The team moving off comes first (serial 0); the others keep their order from 1.
    void RenumberTeamSerials(const KQVector3& location, FireTeamAI* team);

    // Casualties and mutual support.
    // A soldier of a script team was killed: his death joins the nearest danger area within
    // DangerZoneRadius, or makes one with a dead comrade near him.
    void OnMemberShotAt(IHumanAI* casualty);
    void AddDangerArea(const KQVector3& position, float level);
    std::uint32_t GetNumDangerAreas() const { return mDangerAreas.Size(); }
    const DangerArea& GetDangerArea(std::uint32_t index) const { return mDangerAreas[index]; }
    // The areas above DeadlyDangerZoneThreshold, by their index in the danger areas.
    std::uint32_t GetNumDeadlyDangerAreas() const { return mDeadlyDangerAreas.Size(); }
    const DangerArea& GetDeadlyDangerArea(std::uint32_t index) const { return mDangerAreas[mDeadlyDangerAreas[index]]; }
    // A fighting team calls the others (once every PlatoonHelpDelay s, from any team).
    void RequestHelp(FireTeamAI* screamer, const KQVector3& threat);
    // Two weakened mergeable teams: the bigger takes the other's living in its dead slots.
    void MergeWeakTeams();
    // The nearest other available soldier of the platoon with a loaded launcher in hand; null
    // when none.
    IHumanAI* FindNearestLauncher(const IHumanAI* soldier) const;
    // The deadly areas (indices into the danger areas) for the route planner; null when none.
    const KQArray<std::uint32_t>* GetDeadlyDangerAreas() const {
        return mDeadlyDangerAreas.Size() ? &mDeadlyDangerAreas : nullptr;
    }

    // Nothing while the manager's AI is off or this platoon's is disabled; else, for the
    // player's platoon in single player, its supervision; the head behaviour, the fire teams
    // in index order and the end of a timed order.
    void Update() override;

    // After the AI part: company index, the fire teams, battle stations (44 bytes), three
    // flags, four times, danger areas (16 bytes), the order and flank areas (20 bytes). The
    // deadly list is rebuilt on reading; the order state starts from none.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

private:
    void RebuildDeadlyList();
    // The orders' shared course after the target is found: see PlatoonAIOrderExec.cpp.
    struct OrderCourse;
    bool RunOrder(const std::int32_t* commanderID, const OrderCourse& course, bool signal);
    // The player's platoon looks after itself without orders: regroups, the hold of the
    // player's own team, the combat state and the automatic medic.
    void SuperviseSquad();

    std::int32_t mCompanyIndex;
    std::int32_t mPlatoon;
    KQArray<FireTeamAI*> mFireTeams{4};
    KQArray<BattleStation> mBattleStations{4};
    bool mAIEnabled = true;
    bool mMergeWeakTeams = true;
    bool mReservedFlag = false;
    float mLastHelpRequestTime = -1000.0f;
    // Negative once the calm level has been given after the last fighting.
    float mCombatCooldownEnd = 0.0f;
    float mTeamSplitTime[2] = {0.0f, 0.0f};
    std::int32_t mCurrentOrder = 0;
    bool mOrderTimerActive = false;
    float mOrderEndTime = 0.0f;
    float mNextPathCheckTime = 0.0f;
    bool mLastPathCheckOK = false;
    bool mAttackAirVehicle = false;
    std::int32_t mAutoMedicTeam = kNoAutoMedicTeam;
    float mNextTriageTime = 1.0f;
    KQArray<DangerArea> mDangerAreas{4};
    KQArray<std::uint32_t> mDeadlyDangerAreas{4};
    PathArea mOrderArea;
    PathArea mFlankArea;
};
