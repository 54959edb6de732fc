// VokScriptMgr: the script manager: on the host it loads a mission's compiled script, arms its blocks on the
// trigger table, runs the queued blocks on its operand stack, keeps the script clock, timers and variables.
// One instance; Create makes it and installs it behind IVokScriptMgr::Get.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/containers/KQList.h"
#include "core/containers/KQMap.h"
#include "core/containers/KQSet.h"
#include "core/containers/KQStackArray.h"
#include "core/text/KQString.h"
#include "frame/manager/KQManager.h"
#include "sim/IVokScriptMgr.h"

class KQRandom;
class MissionFile;
class Company;
class FireTeam;
class KQGameMessage;
class Platoon;
class ScriptData;
class ScriptLocation;
class SetupFileData;
class SetupFileZoneEntry;
struct ScriptObjective;
class VokStreamReader;

inline constexpr std::uint16_t kClassID_VokScriptMgr = 155;

// The trigger slots a block's trigger type indexes, and how many parameters each type stores
// (the empty slots 17, 18, 20-25 and 29-32 keep the counts the compiled form gives them).
inline constexpr std::uint32_t kScriptTriggerTypeCount = 85;
inline constexpr std::int32_t kTriggerParamCounts[kScriptTriggerTypeCount] = {
    0, 1, 1, 0, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1,
    1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 2, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
inline constexpr std::int32_t kScriptQueryCount = 130;
inline constexpr std::int32_t kScriptResponseCount = 271;
// Ids from here up are temporary: they live until the end of the block run that made them.
inline constexpr std::int32_t kFirstTemporaryScriptID = 1000000000;
// Limits of the compiled form and the saved state.
inline constexpr std::int32_t kMaxScriptStringLength = 512;  // exclusive
inline constexpr std::int32_t kMaxScriptBlockOps = 10000;    // exclusive
inline constexpr std::int32_t kMaxScriptBlocks = 10000;      // exclusive
inline constexpr std::int32_t kMaxScriptStateCount = 1000;   // exclusive: enabled ids, timers, flags, counters
inline constexpr std::uint32_t kMaxCompiledScriptLength = 1000000;  // exclusive
// What holds a runaway script (a loop or call block that queues itself again): one pass of the
// pending runs executes at most this many (the rest wait for the next pass), and the loop
// responses queue no run while this many are pending.
inline constexpr std::int32_t kMaxScriptRunsPerPass = 100000;
inline constexpr std::int32_t kMaxScriptPendingRuns = 100000;
// The string-table ids of the default end messages, sent as they are.
inline constexpr std::uint32_t kScriptStringTimerExpired = 0xE001C3;
inline constexpr std::uint32_t kScriptStringAllDead = 0xE001C4;
inline constexpr std::uint32_t kScriptStringObjective = 0xE001C2;

// The 73 trigger classes by the trigger type of their slot.
#define VOK_SCRIPT_TRIGGERS(X)                                                                               \
    X(0, TrigStartup) X(1, TrigTimeElapsed) X(2, TrigTimerExpired) X(3, TrigTimerExpiredForGame)              \
    X(4, TrigProximityActor) X(5, TrigProximityTeam) X(6, TrigProximityCompany) X(7, TrigProximityVehicle)    \
    X(8, TrigDeathActor) X(9, TrigDeathTeam) X(10, TrigDeathTeamMember) X(11, TrigDeathPlatoon)               \
    X(12, TrigDeathCompany) X(13, TrigDeathVehicle) X(14, TrigActorFired) X(15, TrigDemoChargePlaced)         \
    X(16, TrigProximityPlatoon) X(19, TrigMapObjectDestroyed) X(26, TrigEscortInitiated)                     \
    X(27, TrigEscortAborted) X(28, TrigEscortCompleted) X(33, TrigCall) X(34, TrigLoopActors)                \
    X(35, TrigLoopTeams) X(36, TrigLoopPlatoons) X(37, TrigLoopCompanies) X(38, TrigPreAction)                \
    X(39, TrigNoPlayersLeft) X(40, TrigBlack) X(41, TrigSkipCinematic) X(42, TrigDeathAnyActor)               \
    X(43, TrigDeathCompanyMember) X(44, TrigDeathPlatoonMember) X(45, TrigRespawn) X(46, TrigLoopSpawnZones)  \
    X(47, TrigExitZoneActor) X(48, TrigExitZoneTeamMember) X(49, TrigExitZonePlatoonMember)                  \
    X(50, TrigExitZoneCompanyMember) X(51, TrigExitZoneEntireTeam) X(52, TrigExitZoneEntirePlatoon)          \
    X(53, TrigExitZoneEntireCompany) X(54, TrigLoopEffects) X(55, TrigEffectActivated) X(56, TrigCondition)   \
    X(57, TrigHeadShotActor) X(58, TrigHeadShotAnyActor) X(59, TrigHeadShotTeam) X(60, TrigHeadShotTeamMember) \
    X(61, TrigHeadShotPlatoon) X(62, TrigHeadShotPlatoonMember) X(63, TrigHeadShotCompany)                   \
    X(64, TrigHeadShotCompanyMember) X(65, TrigAILazeBegun) X(66, TrigAILazeInterrupted)                     \
    X(67, TrigAIJoinedKorrinEscort) X(68, TrigWoundedActor) X(69, TrigWoundedAnyActor) X(70, TrigWoundedTeam) \
    X(71, TrigWoundedTeamMember) X(72, TrigWoundedPlatoon) X(73, TrigWoundedPlatoonMember)                   \
    X(74, TrigWoundedCompany) X(75, TrigWoundedCompanyMember) X(76, TrigIncapacitatedActor)                  \
    X(77, TrigIncapacitatedAnyActor) X(78, TrigIncapacitatedTeam) X(79, TrigIncapacitatedTeamMember)         \
    X(80, TrigIncapacitatedPlatoon) X(81, TrigIncapacitatedPlatoonMember) X(82, TrigIncapacitatedCompany)    \
    X(83, TrigIncapacitatedCompanyMember) X(84, TrigScoreLimitReachedForGame)

// True for a trigger type whose slot a trigger serves (no block may name another).
constexpr bool IsScriptTriggerType(std::uint32_t type) {
    switch (type) {
#define VOK_SERVED_TRIGGER(type, name) case type:
        VOK_SCRIPT_TRIGGERS(VOK_SERVED_TRIGGER)
#undef VOK_SERVED_TRIGGER
        return true;
    default:
        return false;
    }
}

// The interface's Reset, the script's, kept apart from the runnable's Reset that the game manager's
// mission reset sends to every manager in the middle of a mission load: the script stays loaded.
class VokScriptMgrInterface : public IVokScriptMgr {
public:
    void Reset() final { ResetScript(); }

protected:
    virtual void ResetScript() = 0;
};

class VokScriptMgr : public VokScriptMgrInterface, public KQManager {
public:
    using VokScriptMgrInterface::Reset;
    // One operation of a block.
    struct Op {
        std::int32_t opcode = 0;
        std::int32_t operand = 0;
    };
    enum Opcode : std::int32_t {
        kOp_Nop = 0,
        kOp_PushInt = 1,    // integers and script ids
        kOp_PushFloat = 2,  // a float's bit pattern
        kOp_PushBool = 3,
        kOp_PushString = 4,  // a string id
        kOp_Invalid = 5,
        kOp_Response = 6,
        kOp_Query = 7,
    };

    // A compiled block: armed on its trigger type when its id is enabled, run once per queued entry.
    struct Block {
        std::int32_t id = 0;
        std::uint32_t triggerType = 0;
        std::int32_t params[3] = {};
        std::int32_t mNumOps = 0;
        std::unique_ptr<Op[]> ops;
        std::int32_t pendingCount = 0;
        bool mDeletionPending = false;

        // The stream form: id, trigger type, the type's parameters, the operation count and the
        // operations. Read refuses (false, one line on channel 0) a trigger type outside the table
        // or without a trigger, and an operation count below 0, of 10000 and more, or past the bytes left.
        bool Read(VokStreamReader& in);
        bool Write(std::ostream& out) const;
        // The bytes Write produces.
        std::uint32_t GetStreamSize() const;
    };

    struct Timer {
        std::int32_t id = 0;  // below 0: a TimeElapsed or Condition trigger's own; 0 and up: a script timer
        float duration = 0.0f;
        float expiry = 0.0f;
    };

    // A stored script effect, replayed to the other systems after a restore.
    struct ScriptEffect {
        KQString name;
        float position[3] = {};
        float direction[3] = {};
        std::uint16_t objectId = 0;
        std::uint16_t roomId = 0;
        std::uint16_t actorId = 0;
        float scale = 0.0f;
        float delay = 0.0f;
        float duration = 0.0f;
        float fadeInKey = 0.0f;
        float fadeOutKey = 0.0f;
    };

    class TriggerBase;
#define VOK_DECLARE_TRIGGER(type, name) class name;
    VOK_SCRIPT_TRIGGERS(VOK_DECLARE_TRIGGER)
#undef VOK_DECLARE_TRIGGER

    using PendingList = KQList<Block*>;
    // A query pops its arguments and answers its 32-bit result; a response pops its arguments
    // and answers false only to stop the run. An installed query or response takes the place of
    // its table's entry.
    using QueryFunction = std::uint32_t (*)(VokScriptMgr& scripts);
    using ResponseFunction = bool (*)(VokScriptMgr& scripts);
    // Fills (or, with null, empties) a table entry; false for an id outside the table.
    static bool InstallQuery(std::int32_t id, QueryFunction query);
    static bool InstallResponse(std::int32_t id, ResponseFunction response);

    // The existing manager, or a new one installed behind IVokScriptMgr::Get.
    static VokScriptMgr* Create();
    static VokScriptMgr* Get() { return IVokScriptMgr::InstalledAs<VokScriptMgr>(); }
    ~VokScriptMgr() override;

    // ---- IVokScriptMgr, in its order
    std::int32_t Initialize() override;
    VokScriptMgr* GetManager() override { return this; }
    // Reset (slot 2) is the interface's, which runs ResetScript.
    bool Load(std::istream& in) override;
    void FirePreAction() override;
    void OnGameTimerExpired() override;
    void FireDemoChargePlaced(const KQVector3& point) override;
    void FireAILazeBegun(const KQVector3& point) override;
    void FireAILazeInterrupted() override;
    void FireAIJoinedKorrinEscort() override;
    void FireMapObjectDestroyed(std::uint32_t objectID) override;
    void FireEscortInitiated(std::uint32_t objectID) override;
    void FireEscortAborted(std::uint32_t objectID) override;
    void FireEscortCompleted(std::uint32_t objectID) override;
    void FireBlack() override;
    void FireSkipCinematic() override;
    void FireScoreLimitReachedForGame() override;
    bool IsGameEnded() const override { return mGameEnded; }
    bool LoadCompiledScript(const char* compiled) override;
    void ChooseInsertionZones(bool random) override;
    const SetupFileZoneEntry* GetInsertionZone(std::uint32_t company) const override;
    const SetupFileZoneEntry* GetRespawnZone(std::uint32_t company) const override;
    std::int32_t GetNextRespawnZoneID(std::uint32_t company, std::int32_t current, bool forward) const override;
    const SetupFileZoneEntry* FindZone(std::int32_t zoneID) const override;

    // ---- the manager and the runnable
    // The frame's update: Step with the main clock's frame time.
    void Update() override;
    void Shutdown() override;
    const char* GetName() const override { return "Scripting"; }
    std::int32_t RegisterMessageHandlers() override;
    void OnGameStateChanged(KQGameMessage* msg) override;
    // A client hears from the host that the game ended (the host decided it): it says how, as
    // the host did.
    void OnEndGameAll(KQGameMessage* msg);
    std::uint16_t GetClassID() const override { return kClassID_VokScriptMgr; }
    // The update's ten steps with this frame time.
    void Step(float frameTime);

    // ---- the saved state (the game manager's state stream); Read is ReadSaved then ApplySaved.
    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    bool ReadSaved(std::istream& in) override;
    void ApplySaved() override;
    void DropSaved() override;

    // ---- the compiled script
    static std::int32_t GetNumTriggerParams(std::uint32_t triggerType);
    // The decoded compiled form into a string table and a block list (the caller owns the blocks):
    // Load's reader, also for the tools. The strings and blocks read before a failure stay.
    static bool ReadCompiledForm(std::istream& in, KQMap<std::int32_t, KQString>& strings, KQList<Block*>& blocks);
    // The bytes a compiled text stands for (two letters a byte, the low nibble first); false for
    // a text of 1000000 letters or more.
    static bool DecodeCompiledText(const char* text, KQArray<std::uint8_t>& bytes);
    // The head the compiled form opens with: "TSC", its version 1, then the CRC-32 of the form
    // after the head (the string table and the blocks), by which a damaged script is refused.
    static constexpr std::uint32_t kCompiledHeadSize = 8;
    static void WriteCompiledHead(std::uint8_t (&head)[kCompiledHeadSize], const std::uint8_t* form, std::size_t size);
    // Whether the decoded bytes open with a head whose check value is that of the rest.
    static bool HasSoundCompiledHead(const std::uint8_t* bytes, std::size_t size);
    void BuildLocalisedStringIDs();
    bool FindLocalisedStringID(std::int32_t stringID, std::uint32_t& tableID) const;
    // The text without its prefix letter; false (empty text) for an id the table lacks.
    bool GetScriptString(std::int32_t stringID, KQString& text) const;
    // The text a message box of the id shows (the script's own string or the string tables'),
    // empty when neither holds it.
    KQString GetBoxText(std::uint32_t stringID) const;
    // True when a box's text of the id comes from the string tables (the built-in texts and the
    // script's localised ids), with the tables' id; false for the script's own strings.
    bool FindTableStringID(std::uint32_t stringID, std::uint32_t& tableID) const;
    bool AddTextPayloads(KQGameMessage* msg, std::uint32_t stringID) const;
    void SetScriptData(const ScriptData* data) { mScriptData = data; }
    const ScriptData* GetScriptData() const { return mScriptData; }

    // ---- running blocks
    void ExecutePendingBlocks();
    void RetireBlock(Block* block);
    void EnableBlocks(std::int32_t id);
    void DisableBlocks(std::int32_t id);
    void Push(std::uint32_t word) { mStack.Push(word); }
    bool PopBool();
    std::int32_t PopInt();
    float PopFloat();
    bool PerformResponse(std::int32_t id);
    const std::uint32_t* EvaluateQuery(std::uint32_t& result, std::int32_t id);
    std::int32_t AddTemporaryObject(std::uint32_t objectID);
    std::int32_t AddTemporaryUnit(std::uint32_t unitID);
    std::int32_t AddTemporaryZone(std::int32_t zoneID);
    std::int32_t AddTemporaryString(const KQString& text);
    void FreeTemporaryIDs();
    void SetKeepArmed(bool keep) { mKeepArmed = keep; }
    PendingList& GetPendingBlocks() { return mPendingBlocks; }
    const KQList<Block*>& GetBlocks() const { return mBlocks; }
    TriggerBase* GetTrigger(std::uint32_t triggerType) const {
        return triggerType < kScriptTriggerTypeCount ? mTriggers[triggerType] : nullptr;
    }
    std::uint32_t GetStackSize() const { return mStack.Size(); }
    // A fault of the running block (an operation, query or response that is not there, an
    // empty operand stack, a string the table lacks): the run ends after the operation, with a
    // line naming the block and the fault, and the block is not armed again.
    void Fault(const char* what) const {
        if (!mRunFault) mRunFault = what;
    }
    const char* GetRunFault() const { return mRunFault; }

    // ---- ids and variables
    bool LookupObject(std::int32_t scriptID, std::uint32_t& objectID) const { return mObjectIDs.Lookup(scriptID, objectID); }
    bool LookupUnit(std::int32_t scriptID, std::uint32_t& unitID) const { return mUnitIDs.Lookup(scriptID, unitID); }
    bool LookupZone(std::int32_t scriptID, std::int32_t& zoneID) const { return mZoneIDs.Lookup(scriptID, zoneID); }
    bool LookupEffect(std::int32_t scriptID, std::int32_t& effectID) const { return mEffectIDs.Lookup(scriptID, effectID); }
    void BindObject(std::int32_t scriptID, std::uint32_t objectID) { Bind(mObjectIDs, scriptID, objectID); }
    void BindUnit(std::int32_t scriptID, std::uint32_t unitID) { Bind(mUnitIDs, scriptID, unitID); }
    void BindZone(std::int32_t scriptID, std::int32_t zoneID) { Bind(mZoneIDs, scriptID, zoneID); }
    void BindEffect(std::int32_t scriptID, std::int32_t effectID) { Bind(mEffectIDs, scriptID, effectID); }
    void UnbindObject(std::int32_t scriptID) { mObjectIDs.Remove(scriptID); }
    void UnbindUnit(std::int32_t scriptID) { mUnitIDs.Remove(scriptID); }
    void UnbindZone(std::int32_t scriptID) { mZoneIDs.Remove(scriptID); }
    void UnbindEffect(std::int32_t scriptID) { mEffectIDs.Remove(scriptID); }
    // At the pre-action step, the script's dependencies; the first update binds the actors and
    // units that were not there yet (the players' squads join after the pre-action step).
    void BindDependencies(bool late = false);
    KQMap<std::int32_t, bool>& GetFlags() { return mFlags; }
    KQMap<std::int32_t, std::int32_t>& GetCounters() { return mCounters; }
    KQList<ScriptEffect>& GetScriptEffects() { return mScriptEffects; }
    void ReplayScriptEffects();

    // ---- timers
    // The timer's id is its own with explicitID, else the next internal one (written back); false,
    // adding nothing, while internal timers are suspended (a restore) and no id is given.
    bool AddTimer(Timer& timer, bool explicitID);
    void PushTimer(const Timer& timer);
    void PopTimer() { RemoveTimerAt(1); }
    // False, changing nothing, for the placeholder or an index past the last element.
    bool RemoveTimerAt(std::uint32_t index);
    void RemoveTimers(std::int32_t id);
    // The heap, element 0 the placeholder.
    const KQArray<Timer>& GetTimers() const { return mTimers; }
    float GetScriptTime() const { return mScriptTime; }

    // ---- the end of the game
    void ShowMessageBox(std::uint32_t stringID, const std::uint64_t* mask = nullptr);
    void ShowObjectiveMessageBox(const ScriptObjective* obj, bool flag, const std::uint64_t* mask = nullptr);
    // The end responses' common step: the end of the game counts down from 4 seconds.
    void BeginEndOfGame(bool overlayFlag);
    // The one line, on the terminal and in the log, that says how the mission ended: "Mission
    // complete", or "Mission failed: " (or "Mission over: " when it ended for all) with the
    // last failed objective's text, else the end box's text, else the fallback. Said once, when
    // the end is decided.
    void SayHowItEnded(std::int32_t result, std::uint32_t boxStringID, const char* fallback);
    // An objective failed: its text is the reason a later loss gives.
    void NoteFailedObjective(std::int32_t objective) { mLastFailedObjective = objective; }
    void SetGameResult(std::int32_t result) { mGameResult = result; }
    void SetAutoEndOnNoPlayers(bool on) { mAutoEndOnNoPlayers = on; }
    void SetAutoEndOnGameTimer(bool on) { mAutoEndOnGameTimer = on; }
    bool IsPreActionFired() const { return mPreActionFired; }
    std::int32_t GetGameResult() const { return mGameResult; }
    float GetEndGameTimer() const { return mEndGameTimer; }
    std::int32_t GetWinnerCompany() const { return mWinnerCompany; }
    const KQString& GetWinnerName() const { return mWinnerName; }
    // The console commands "autowin" and "autolose".
    void AutoEnd(bool win);
    // The process-wide end gate: open at start; the console command "explore" closes it for good,
    // and while it is closed the end responses do nothing.
    static bool IsEndGateOpen();
    static void CloseEndGate();

    // ---- locations and zones (VokScriptLocations.cpp)
    // The current mission's setup data; null without a mission.
    static const SetupFileData* GetMissionSetup();
    // Any location script id: a bound object, an effect binding or setup effect, a placed entry,
    // a barrage's zone, a zone (through its variable); false when none resolves.
    bool GetLocation(std::int32_t scriptID, ScriptLocation& location) const;
    // A zone script id only (through its variable).
    bool GetZoneLocation(std::int32_t scriptID, ScriptLocation& location) const;
    // A live, enabled object inside (outside) the location; a dead, disabled or missing object
    // is neither.
    static bool IsObjectInLocation(std::uint32_t objectID, const ScriptLocation& location);
    static bool IsObjectOutsideLocation(std::uint32_t objectID, const ScriptLocation& location);
    // The members of the unit's fire team, platoon or company inside the location.
    static std::uint32_t CountTeamInLocation(std::uint32_t unitID, const ScriptLocation& location);
    static std::uint32_t CountPlatoonInLocation(std::uint32_t unitID, const ScriptLocation& location);
    static std::uint32_t CountCompanyInLocation(std::uint32_t unitID, const ScriptLocation& location);
    // The update's polls, once a script second.
    void PollProximityTriggers();
    void PollExitZoneTriggers();

    // ---- insertion and respawn (VokScriptZones.cpp)
    // The eight settings the insertion and respawn site responses set (-1: unset).
    enum Site : std::uint32_t {
        kSite_InsertionZone, kSite_InsertionZoneB, kSite_InsertionSet, kSite_InsertionSetB,
        kSite_RespawnZone, kSite_RespawnZoneB, kSite_RespawnSet, kSite_RespawnSetB, kSiteCount
    };
    static constexpr std::uint32_t kInsertionSlotsA = 36;
    void SetSite(Site site, std::int32_t id) { mInsertion[site] = id; }
    std::int32_t GetSite(Site site) const { return mInsertion[site]; }
    void SetRespawnSafe(bool sideB, bool safe) { (sideB ? mRespawnSafeB : mRespawnSafe) = safe; }
    bool AreSidesSwapped() const { return mSidesSwapped; }
    // Slots 0-35 are side A's, 36 side B's.
    std::int32_t GetInsertionSlot(std::uint32_t slot) const { return slot <= kInsertionSlotsA ? mInsertionSlots[slot] : -1; }
    // Side B: the (k = 0, swapped) or (k = 1, not swapped) friendly company; k is the number of
    // friendly companies before it.
    bool IsSideB(std::uint32_t company, std::uint32_t* friendlyBefore = nullptr) const;
    // No live soldier of any side within 20 units of the zone's centre over x and y.
    static bool IsZoneSafe(const SetupFileZoneEntry& zone);
    // A live soldier of the force closer than the distance (squared) to the point, over x and y or,
    // with vertical, in 3-D.
    static bool IsLiveSoldierNear(const KQVector3& point, float distanceSquared, bool vertical);
    // The mission script's own random stream, of the mission's file name: what its queries,
    // spawns and zone choices draw.
    KQRandom& Random() const;

    // ---- generated platoons and member walks (VokScriptForces.cpp)
    // Before the pre-action step only: a platoon of the company (script id) of humans split over
    // team count fire teams, the first teams taking the remainder, made hidden and dead at
    // (500, 500, 0); the platoon variable is bound to it. False, with a line, creating nothing.
    bool GeneratePlatoon(std::int32_t platoonVariable, std::int32_t companyScriptID, std::int32_t teamCount,
                         std::int32_t humanCount, const KQString& modelSet, const KQString& gameSet,
                         const KQString& weaponSet);
    // Every member (game object id) of every fire team of the unit, fire teams by index, members in
    // order; members whose simulated object is gone are skipped.
    using MemberFunction = void (*)(std::uint32_t objectID);
    using MemberMethod = void (VokScriptMgr::*)(std::uint32_t objectID);
    static void ForEachMemberOfCompany(std::uint32_t unitID, MemberFunction function);
    static void ForEachMemberOfPlatoon(std::uint32_t unitID, MemberFunction function);
    static void ForEachMemberOfTeam(std::uint32_t unitID, MemberFunction function);
    static void ForEachMemberOfCompanyWith(std::uint32_t unitID, MemberMethod method, VokScriptMgr& object);
    static void ForEachMemberOfPlatoonWith(std::uint32_t unitID, MemberMethod method, VokScriptMgr& object);
    static void ForEachMemberOfTeamWith(std::uint32_t unitID, MemberMethod method, VokScriptMgr& object);
    // False at the first member whose disabled flag equals state.
    static bool NoCompanyMemberInState(std::uint32_t unitID, bool state);
    static bool NoPlatoonMemberInState(std::uint32_t unitID, bool state);
    static bool NoTeamMemberInState(std::uint32_t unitID, bool state);
    // One run of the loop block, through TrigLoopActors, with the actor bound.
    void QueueLoopBlockForActor(std::uint32_t objectID);
    void SetLoopBlock(Block* block) { mLoopBlock = block; }

    bool AreEventHandlersOn() const { return mEventHandlersOn; }
    // ---- the event handlers of a host (their triggers' matching comes with the triggers)
    void HandleHumanKilled(KQGameMessage* msg);
    void HandleVehicleDamaged(KQGameMessage* msg);
    void HandleGunshot(KQGameMessage* msg);
    void HandleTriggerScriptEffect(KQGameMessage* msg);
    void HandleRespawnHuman(KQGameMessage* msg);
    void HandleHumanHeadShot(KQGameMessage* msg);
    void HandleHumanWounded(KQGameMessage* msg);
    void HandleHumanIncapacitated(KQGameMessage* msg);

protected:
    void ResetScript() override;

private:
    mutable KQRandom* mRandom = nullptr;
    mutable const MissionFile* mRandomMission = nullptr;  // the mission mRandom is of
    struct SavedState;
    // The response table and the responses of the families built (VokScriptResponses.cpp).
    struct Responses;

    VokScriptMgr();
    // Inserts the entry or overwrites the one there.
    template <typename T>
    static void Bind(KQMap<std::int32_t, T>& map, std::int32_t scriptID, const T& value) {
        const typename KQMap<std::int32_t, T>::Iterator it = map.Find(scriptID);
        if (it != map.End()) {
            it.GetValue() = value;
        } else {
            map.Insert(scriptID, value);
        }
    }
    void BuildTriggerTable();
    void InitialiseState();
    void RunBlock(Block& block);
    static ResponseFunction InstalledResponse(std::int32_t id);
    static QueryFunction InstalledQuery(std::int32_t id);
    void FireStartup();
    void FireTimers();
    void RunEndSequence(float frameTime);
    void CheckNoPlayersLeft();
    void EndGameNow();
    void RegisterEventHandlers(bool on);
    void DestroyBlocks();
    static bool ParseSaved(std::istream& in, SavedState& out);
    void TakeSaved(SavedState& saved);

    TriggerBase* mTriggers[kScriptTriggerTypeCount] = {};
    KQList<Block*> mBlocks;
    PendingList mPendingBlocks;
    KQStackArray<std::uint32_t> mStack;
    KQSet<std::int32_t> mEnabledBlockIDs;
    KQMap<std::int32_t, KQString> mStrings;
    KQMap<std::int32_t, std::uint32_t> mLocalisedStringIDs;
    const ScriptData* mScriptData = nullptr;
    bool mKeepArmed = false;
    mutable const char* mRunFault = nullptr;
    std::int32_t mNextTemporaryID = kFirstTemporaryScriptID;
    std::int32_t mNextTemporaryStringID = kFirstTemporaryScriptID;

    KQMap<std::int32_t, bool> mFlags;
    KQMap<std::int32_t, std::int32_t> mCounters;
    KQMap<std::int32_t, std::uint32_t> mObjectIDs;
    KQMap<std::int32_t, std::uint32_t> mUnitIDs;
    KQMap<std::int32_t, std::int32_t> mZoneIDs;
    KQMap<std::int32_t, std::int32_t> mEffectIDs;
    KQList<ScriptEffect> mScriptEffects;
    bool mReserved[3] = {};

    // Insertion and respawn settings (their choices come with the zones).
    std::int32_t mInsertion[kSiteCount] = {};  // by Site
    bool mRespawnSafe = false;
    bool mRespawnSafeB = false;
    bool mSidesSwapped = false;
    std::int32_t mInsertionSlots[kInsertionSlotsA + 1] = {};  // 36 of side A, then side B's
    Block* mLoopBlock = nullptr;  // not owned: the block the member loops queue

    float mScriptTime = 0.0f;
    KQArray<Timer> mTimers{16};
    std::int32_t mNextTimerID = -1;
    bool mCreateTimers = true;
    float mNextPollTime = 1.0f;

    bool mGameEnded = false;
    float mEndGameTimer = 0.0f;
    std::int32_t mGameResult = 0;
    std::int32_t mWinnerCompany = -1;
    KQString mWinnerName;
    bool mEndOverlaySent = false;
    bool mEndOverlayFlag = true;
    bool mEndMessageShown = false;
    bool mEndSaid = false;
    std::int32_t mLastFailedObjective = -1;  // not in the saved state: only the end line reads it
    bool mNoPlayersLeft = false;
    bool mAutoEndOnNoPlayers = true;
    bool mAutoEndOnGameTimer = true;
    bool mPreActionFired = false;
    bool mStartupFired = false;
    bool mEffectsReplayed = false;

    bool mEventHandlersOn = false;
    std::unique_ptr<SavedState> mSaved;
};
