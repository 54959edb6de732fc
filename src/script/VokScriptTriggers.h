// VokScriptTriggers: the trigger base with its armed list, fire operations and default matchers, and the
// 73 trigger classes, one instance each, that the script manager's trigger table holds.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQList.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "script/VokScriptMgr.h"

// Keeps the blocks armed for one trigger and turns a game event into queued runs. A fire operation
// walks the armed list, puts a test to each block and appends the blocks that pass to the caller's
// pending list; nothing is run here. The unit and object matchers look at the block's first
// parameter, while the name, position, value and poll tests accept every block until a class
// overrides them. The classes generated at the end of the header differ in which of these slots
// they override.
class VokScriptMgr::TriggerBase {
public:
    using Block = VokScriptMgr::Block;
    virtual ~TriggerBase() { mArmed.RemoveAll(); }

    // 0-14: the slots every trigger class may override.
    virtual void AddBlock(Block& block) { mArmed.AddTail(&block); }
    // Overridden by the groups that also do something of their own when a block leaves the armed
    // list: the kept one-shots, the timed, the loop and the call triggers.
    virtual void RemoveBlock(Block& block);
    virtual void OnBlockStart(Block& block) { (void)block; }
    // The flag is passed by reference and the base leaves it untouched, so the value the caller
    // put there decides unless an override changes it. It must be set before the call.
    virtual void OnBlockDone(Block& block, bool& keepArmed) { (void)block, (void)keepArmed; }
    virtual void Clear() { mArmed.RemoveAll(); }
    // The base reads nothing because WriteState writes nothing. A class that overrides one has to
    // override the other with the same layout, or whatever follows in the stream would be read
    // from the wrong place.
    virtual void ReadState(std::istream& in) { (void)in; }
    virtual void WriteState(std::ostream& out) const { (void)out; }
    // The comma expression only discards the unused arguments; the result is true. A class that
    // does not override this therefore accepts a block whatever the name.
    virtual bool MatchesName(const Block& block, const KQString& name) { return (void)block, (void)name, true; }
    virtual bool MatchesPosition(const Block& block, const KQVector3& point) { return (void)block, (void)point, true; }
    // This and the next three tests look at params[0] alone. Block::Read fills unused slots with
    // 0, so a block whose type has no parameters would be tested for script id 0 here.
    virtual bool MatchesCompany(const Block& block, const Company* company) { return IsCompany(block.params[0], company); }
    virtual bool MatchesPlatoon(const Block& block, const Platoon* platoon) { return IsPlatoon(block.params[0], platoon); }
    virtual bool MatchesTeam(const Block& block, const ::FireTeam* team) { return IsTeam(block.params[0], team); }
    virtual bool MatchesObject(const Block& block, std::uint32_t objectID) { return IsObject(block.params[0], objectID); }
    virtual bool MatchesValue(const Block& block, std::int32_t value) { return (void)block, (void)value, true; }
    // Gets no event value, only the block, so an override has to work out its answer from the
    // block's parameters and the present state of the game.
    virtual bool Poll(const Block& block) { return (void)block, true; }

    // Queue a run of every armed block (in armed order) whose test holds.
    void Fire(PendingList& pending);
    void FireObject(PendingList& pending, std::uint32_t objectID);
    void FireTeam(PendingList& pending, const ::FireTeam* team);
    void FirePlatoon(PendingList& pending, const ::Platoon* platoon);
    void FireCompany(PendingList& pending, const ::Company* company);
    void FireName(PendingList& pending, KQString name);
    void FirePosition(PendingList& pending, const KQVector3& point);
    void FireValue(PendingList& pending, std::int32_t value);

    // The default matchers: a script id bound to the object or the unit record; an unbound id
    // writes its "Script Error: " line and does not match.
    static bool IsObject(std::int32_t scriptID, std::uint32_t objectID);
    static bool IsTeam(std::int32_t scriptID, const ::FireTeam* team);
    static bool IsPlatoon(std::int32_t scriptID, const ::Platoon* platoon);
    static bool IsCompany(std::int32_t scriptID, const ::Company* company);
    static VokScriptMgr* GetScriptMgr() { return VokScriptMgr::Get(); }

    // Drops every entry of the block (the manager's, before it frees a block that a trigger
    // which never disarms may still list).
    void Forget(const Block& block);
    // Counts entries, not distinct blocks. The default AddBlock appends without looking for a
    // duplicate, so a block added twice counts as two and is queued twice by one matching event.
    std::int32_t GetArmedCount() const { return mArmed.GetCount(); }
    // The cast is there because the list holds non-const pointers and is searched for one; the
    // block itself is not changed.
    bool IsArmed(const Block& block) const { return !mArmed.Find(const_cast<Block*>(&block)).AtEnd(); }

protected:
    // The loop for queuing by any test. With A, B and C armed and a test that holds for A and C,
    // the pending list gains A, C. If the same event comes again before either has run, it holds
    // A, C, A, C. The test must not arm or disarm blocks, since the list is being walked.
    template <typename Test>
    void FireWhere(PendingList& pending, Test test) {
        for (KQListIter<Block*> it = mArmed.Begin(); !it.AtEnd(); ++it) {
            Block* block = *it;
            if (!test(*block)) continue;
            // Goes up together with the append, so that the count agrees with the number of
            // entries queued for this block. Code that queues a block by another way has to do the
            // same.
            ++block->pendingCount;
            pending.AddTail(block);
        }
    }

private:
    // In armed order, which is also the order of the queued runs. The entries are plain pointers
    // to blocks the manager frees, so an entry must be gone before its block is.
    KQList<Block*> mArmed;
};

// The triggers whose blocks bind a script id to the member each run was queued for keep one value
// a queued run.
class VokScriptTriggerQueue {
public:
    // Added at the tail, as FireWhere does with the runs, so values and runs stay in the same
    // order.
    void Push(std::int32_t value) { mValues.AddTail(value); }
    bool Take(std::int32_t& value);
    void Clear() { mValues.RemoveAll(); }
    void Write(std::ostream& out) const;
    void Read(std::istream& in);

private:
    // One value too many or too few would bind each later run to the wrong member, so values and
    // queued runs have to be added and dropped together.
    KQList<std::int32_t> mValues;
};

// These macros only declare the overrides. Each class in a group needs its own definitions, or the
// program does not link.
#define VOK_TRIGGER_ONE_SHOT_KEPT                       \
    void RemoveBlock(Block& block) override;            \
    void OnBlockDone(Block& block, bool& keepArmed) override;
// Unlike the kept form above, this leaves RemoveBlock to the base.
#define VOK_TRIGGER_ONE_SHOT void OnBlockDone(Block& block, bool& keepArmed) override;
#define VOK_TRIGGER_TIMED                                        \
    void AddBlock(Block& block) override;                        \
    void RemoveBlock(Block& block) override;                     \
    void OnBlockDone(Block& block, bool& keepArmed) override;    \
    bool MatchesValue(const Block& block, std::int32_t value) override;
#define VOK_TRIGGER_VALUE bool MatchesValue(const Block& block, std::int32_t value) override;
// Arming and disarming stay with the base; only the test differs.
#define VOK_TRIGGER_POLL bool Poll(const Block& block) override;
#define VOK_TRIGGER_POSITION bool MatchesPosition(const Block& block, const KQVector3& point) override;
#define VOK_TRIGGER_NAME bool MatchesName(const Block& block, const KQString& name) override;
#define VOK_TRIGGER_MAP_OBJECT                  \
    void AddBlock(Block& block) override;       \
    bool MatchesObject(const Block& block, std::uint32_t objectID) override;
// The queue is state of its own, which is why Clear, ReadState and WriteState are overridden with
// it. The macro ends in public so that what follows in the class keeps that access.
#define VOK_TRIGGER_ANY_ACTOR                                               \
    void OnBlockStart(Block& block) override;                               \
    void Clear() override;                                                  \
    void ReadState(std::istream& in) override;                              \
    void WriteState(std::ostream& out) const override;                      \
    bool MatchesObject(const Block& block, std::uint32_t objectID) override; \
                                                                            \
private:                                                                    \
    VokScriptTriggerQueue mQueue;                                           \
                                                                            \
public:
// The values come from outside through PushValue instead of from a matcher.
#define VOK_TRIGGER_LOOP                          \
    void AddBlock(Block& block) override;         \
    void RemoveBlock(Block& block) override;      \
    void OnBlockStart(Block& block) override;     \
    void Clear() override;                        \
    void PushValue(std::int32_t value) { mQueue.Push(value); } \
                                                  \
private:                                          \
    VokScriptTriggerQueue mQueue;                 \
                                                  \
public:
#define VOK_TRIGGER_CALL                      \
    void AddBlock(Block& block) override;     \
    void RemoveBlock(Block& block) override;
#define VOK_TRIGGER_BASE

// The override group of each class, by its slot.
#define VOK_SCRIPT_TRIGGER_GROUPS(X)                                                                              \
    X(TrigStartup, ONE_SHOT_KEPT) X(TrigTimeElapsed, TIMED) X(TrigTimerExpired, VALUE)                            \
    X(TrigTimerExpiredForGame, ONE_SHOT) X(TrigProximityActor, POLL) X(TrigProximityTeam, POLL)                   \
    X(TrigProximityCompany, POLL) X(TrigProximityVehicle, POLL) X(TrigDeathActor, BASE) X(TrigDeathTeam, BASE)     \
    X(TrigDeathTeamMember, BASE) X(TrigDeathPlatoon, BASE) X(TrigDeathCompany, BASE) X(TrigDeathVehicle, BASE)     \
    X(TrigActorFired, BASE) X(TrigDemoChargePlaced, POSITION) X(TrigProximityPlatoon, POLL)                      \
    X(TrigMapObjectDestroyed, MAP_OBJECT) X(TrigEscortInitiated, BASE) X(TrigEscortAborted, BASE)                \
    X(TrigEscortCompleted, BASE) X(TrigCall, CALL) X(TrigLoopActors, LOOP) X(TrigLoopTeams, LOOP)                 \
    X(TrigLoopPlatoons, LOOP) X(TrigLoopCompanies, LOOP) X(TrigPreAction, ONE_SHOT_KEPT)                         \
    X(TrigNoPlayersLeft, ONE_SHOT) X(TrigBlack, BASE) X(TrigSkipCinematic, BASE) X(TrigDeathAnyActor, ANY_ACTOR)  \
    X(TrigDeathCompanyMember, BASE) X(TrigDeathPlatoonMember, BASE) X(TrigRespawn, BASE)                         \
    X(TrigLoopSpawnZones, LOOP) X(TrigExitZoneActor, POLL) X(TrigExitZoneTeamMember, POLL)                       \
    X(TrigExitZonePlatoonMember, POLL) X(TrigExitZoneCompanyMember, POLL) X(TrigExitZoneEntireTeam, POLL)        \
    X(TrigExitZoneEntirePlatoon, POLL) X(TrigExitZoneEntireCompany, POLL) X(TrigLoopEffects, LOOP)               \
    X(TrigEffectActivated, NAME) X(TrigCondition, TIMED) X(TrigHeadShotActor, BASE)                              \
    X(TrigHeadShotAnyActor, ANY_ACTOR) X(TrigHeadShotTeam, BASE) X(TrigHeadShotTeamMember, BASE)                 \
    X(TrigHeadShotPlatoon, BASE) X(TrigHeadShotPlatoonMember, BASE) X(TrigHeadShotCompany, BASE)                 \
    X(TrigHeadShotCompanyMember, BASE) X(TrigAILazeBegun, POSITION) X(TrigAILazeInterrupted, BASE)               \
    X(TrigAIJoinedKorrinEscort, BASE) X(TrigWoundedActor, BASE) X(TrigWoundedAnyActor, ANY_ACTOR)                \
    X(TrigWoundedTeam, BASE) X(TrigWoundedTeamMember, BASE) X(TrigWoundedPlatoon, BASE)                          \
    X(TrigWoundedPlatoonMember, BASE) X(TrigWoundedCompany, BASE) X(TrigWoundedCompanyMember, BASE)              \
    X(TrigIncapacitatedActor, BASE) X(TrigIncapacitatedAnyActor, ANY_ACTOR) X(TrigIncapacitatedTeam, BASE)       \
    X(TrigIncapacitatedTeamMember, BASE) X(TrigIncapacitatedPlatoon, BASE) X(TrigIncapacitatedPlatoonMember, BASE) \
    X(TrigIncapacitatedCompany, BASE) X(TrigIncapacitatedCompanyMember, BASE) X(TrigScoreLimitReachedForGame, ONE_SHOT)

// Each class's single instance comes from Get, made on first use and destroyed at program exit.
#define VOK_DEFINE_TRIGGER(name, group)                         \
    class VokScriptMgr::name : public VokScriptMgr::TriggerBase { \
    public:                                                     \
        static name& Get();                                     \
        VOK_TRIGGER_##group                                     \
    };
// One entry makes one class: X(TrigStartup, ONE_SHOT_KEPT) becomes VokScriptMgr::TrigStartup with
// Get and the two overrides of VOK_TRIGGER_ONE_SHOT_KEPT, and BASE adds nothing. The group list
// stays defined afterwards, so it can be expanded again with another X.
VOK_SCRIPT_TRIGGER_GROUPS(VOK_DEFINE_TRIGGER)
#undef VOK_DEFINE_TRIGGER
