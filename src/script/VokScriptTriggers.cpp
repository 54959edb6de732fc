// The trigger base, the trigger table's single instances and the overrides the table gives each class
// (the polls and position tests of the location triggers are in VokScriptLocations.cpp).
#include "script/VokScriptTriggers.h"

#include <bit>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "data/mission/SetupFileData.h"
#include "frame/startup/VokStartup.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IVokSimController.h"
#include "state/rules/VokRulesMgr.h"

using Block = VokScriptMgr::Block;

namespace {

// Only reports the failure. The Is... tests below return false after calling it, so a script id
// that leads nowhere counts as no match.
void NotFound(const char* kind, std::int32_t scriptID) {
    KQChannelLine(0, "Script Error: ", kind, " with ScriptID ", scriptID, " not found for trigger.");
}

// The unit's company, platoon and team indices.
std::uint32_t CompanyOf(std::uint32_t unit) { return unit >> 24; }
// The company sits in bits 24 to 31, the platoon in 16 to 23 and the team in 8 to 15, the layout
// MakeUnit packs. Unit 0x01020300 gives company 1, platoon 2 and team 3. A field of 0xFF names no
// unit of that level and comes out here as plain 255.
std::uint32_t PlatoonOf(std::uint32_t unit) { return (unit >> 16) & 0xFF; }
std::uint32_t TeamOf(std::uint32_t unit) { return (unit >> 8) & 0xFF; }

// Block parameters are 32-bit integers, and a float parameter is kept as its bit pattern, so the
// bits are reinterpreted, not converted: 0x40A00000 gives 5.0, where a numeric cast would give
// 1084227584.
float FloatOf(std::int32_t bits) { return std::bit_cast<float>(bits); }

// A TimeElapsed or Condition block's own timer, of the period given.
void StartBlockTimer(Block& block, float period, bool explicitID) {
    // Without a manager no timer starts and P2 keeps what it held.
    VokScriptMgr* scripts = VokScriptMgr::Get();
    if (!scripts) return;
    VokScriptMgr::Timer timer;
    // With explicitID true, as when a finished block is rearmed, the timer runs again under the id
    // already in P2. With false, AddTimer replaces this id with the next one of its descending
    // counter.
    timer.id = block.params[1];
    // AddTimer raises anything below one second to one second, so a TimeElapsed period of 0.25
    // runs for 1.0.
    timer.duration = period;
    // The id has to go back into P2: RemoveBlock cancels the timer by it and MatchesValue
    // recognises the expiry by it. AddTimer refuses a new id while mCreateTimers is off, and P2
    // then stays unchanged.
    if (scripts->AddTimer(timer, explicitID)) block.params[1] = timer.id;
}

}  // namespace

// ---- the base

void VokScriptMgr::TriggerBase::RemoveBlock(Block& block) {
    // Takes out the first entry found for the block and does nothing when it isn't armed, so a
    // second call does no harm for a block armed once.
    KQListIter<Block*> it = mArmed.Find(&block);
    if (!it.AtEnd()) mArmed.Remove(it);
}

// Unlike RemoveBlock this clears out all entries of the block, and it works on the list directly,
// so an override of RemoveBlock has no say in it.
void VokScriptMgr::TriggerBase::Forget(const Block& block) {
    // The search starts afresh after each removal, because the iterator just used pointed at the
    // removed entry. The const_cast only matches the list's element type; the block itself isn't
    // changed.
    for (KQListIter<Block*> it = mArmed.Find(const_cast<Block*>(&block)); !it.AtEnd(); it = mArmed.Find(const_cast<Block*>(&block)))
        mArmed.Remove(it);
}

// The Fire methods share FireWhere and differ in the test they hand it. Here no event data comes
// along, so Poll judges a block by the current state.
void VokScriptMgr::TriggerBase::Fire(PendingList& pending) {
    FireWhere(pending, [this](const Block& b) { return Poll(b); });
}
// The test can have a side effect: the any-actor triggers queue the object id inside
// MatchesObject. It therefore has to run once per block and event, not be repeated as if it were a
// pure comparison.
void VokScriptMgr::TriggerBase::FireObject(PendingList& pending, std::uint32_t objectID) {
    FireWhere(pending, [&](const Block& b) { return MatchesObject(b, objectID); });
}
void VokScriptMgr::TriggerBase::FireTeam(PendingList& pending, const ::FireTeam* team) {
    FireWhere(pending, [&](const Block& b) { return MatchesTeam(b, team); });
}
void VokScriptMgr::TriggerBase::FirePlatoon(PendingList& pending, const ::Platoon* platoon) {
    FireWhere(pending, [&](const Block& b) { return MatchesPlatoon(b, platoon); });
}
void VokScriptMgr::TriggerBase::FireCompany(PendingList& pending, const ::Company* company) {
    FireWhere(pending, [&](const Block& b) { return MatchesCompany(b, company); });
}
// The lambda refers to this call's own copy of the name, so the test must not be kept beyond the
// call.
void VokScriptMgr::TriggerBase::FireName(PendingList& pending, KQString name) {
    FireWhere(pending, [&](const Block& b) { return MatchesName(b, name); });
}
void VokScriptMgr::TriggerBase::FirePosition(PendingList& pending, const KQVector3& point) {
    FireWhere(pending, [&](const Block& b) { return MatchesPosition(b, point); });
}
// For the timed triggers the value is the id of an expired timer: with value -3, the TimeElapsed
// block holding -3 in P2 matches.
void VokScriptMgr::TriggerBase::FireValue(PendingList& pending, std::int32_t value) {
    FireWhere(pending, [&](const Block& b) { return MatchesValue(b, value); });
}

// The script id is first resolved to the game object bound to it at this moment, so rebinding the
// id changes which object an armed block answers to.
bool VokScriptMgr::TriggerBase::IsObject(std::int32_t scriptID, std::uint32_t objectID) {
    const VokScriptMgr* scripts = GetScriptMgr();
    std::uint32_t bound = 0;
    if (!scripts || !scripts->LookupObject(scriptID, bound)) {
        NotFound("Object", scriptID);
        return false;
    }
    return bound == objectID;
}

// Goes from script id to unit id to the rules' own team object, then compares by address. The
// caller has to pass the pointer the rules manager hands out, not a copy of the team.
bool VokScriptMgr::TriggerBase::IsTeam(std::int32_t scriptID, const ::FireTeam* team) {
    const VokScriptMgr* scripts = GetScriptMgr();
    std::uint32_t unit = 0;
    if (!scripts || !scripts->LookupUnit(scriptID, unit)) {
        NotFound("Team", scriptID);
        return false;
    }
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // Unit 0x01020300 asks for team 3 of platoon 2 in company 1. Without a rules manager the
    // result is null.
    const ::FireTeam* teaminfo = rules ? rules->GetFireTeam(CompanyOf(unit), PlatoonOf(unit), TeamOf(unit)) : nullptr;
    KQASSERT(teaminfo);
    // The null check keeps a team that wasn't found from matching a null event team, since two
    // null pointers compare equal.
    return teaminfo && teaminfo == team;
}

// The team field of the unit isn't looked at: 0x01020300 and 0x0102FF00 both lead to platoon 2 of
// company 1.
bool VokScriptMgr::TriggerBase::IsPlatoon(std::int32_t scriptID, const ::Platoon* platoon) {
    const VokScriptMgr* scripts = GetScriptMgr();
    std::uint32_t unit = 0;
    if (!scripts || !scripts->LookupUnit(scriptID, unit)) {
        NotFound("Platoon", scriptID);
        return false;
    }
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const ::Platoon* platooninfo = rules ? rules->GetPlatoon(CompanyOf(unit), PlatoonOf(unit)) : nullptr;
    KQASSERT(platooninfo);
    return platooninfo && platooninfo == platoon;
}

// Only the top byte counts here, so an id bound to a platoon or team matches the company it
// belongs to.
bool VokScriptMgr::TriggerBase::IsCompany(std::int32_t scriptID, const ::Company* company) {
    const VokScriptMgr* scripts = GetScriptMgr();
    std::uint32_t unit = 0;
    if (!scripts || !scripts->LookupUnit(scriptID, unit)) {
        NotFound("Company", scriptID);
        return false;
    }
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const ::Company* companyinfo = rules ? rules->GetCompany(CompanyOf(unit)) : nullptr;
    KQASSERT(companyinfo);
    return companyinfo && companyinfo == company;
}

// ---- the queue of the binding triggers

bool VokScriptTriggerQueue::Take(std::int32_t& value) {
    // On an empty queue the value is left as the caller set it, and the false return is what tells
    // the binding triggers to unbind P1.
    if (mValues.IsEmpty()) return false;
    // Copied out before RemoveHead, which drops the entry the value lives in.
    value = mValues.First()->mValue;
    mValues.RemoveHead();
    return true;
}

// Read has to mirror this layout exactly, as both work on the same stream of a saved state.
void VokScriptTriggerQueue::Write(std::ostream& out) const { WriteBinary(out, mValues); }
void VokScriptTriggerQueue::Read(std::istream& in) { ReadBinary(in, mValues); }

// ---- the instances

// Made by the main thread alone, which runs every script: no other thread may ask for one.
#define VOK_TRIGGER_INSTANCE(type, name)                      \
    VokScriptMgr::name& VokScriptMgr::name::Get() {           \
        KQASSERT_TEXT(VokIsMainThread(), "VokIsMainThread()"); \
        static name sInstance;                                \
        return sInstance;                                     \
    }
// Each instance is built at the first Get of its class and then lives until the program ends, so
// armed blocks and queued values persist between runs unless they are cleared.
VOK_SCRIPT_TRIGGERS(VOK_TRIGGER_INSTANCE)
#undef VOK_TRIGGER_INSTANCE

void VokScriptMgr::BuildTriggerTable() {
    // Emptied first, so that a trigger type with no class in the list reads as null and not as a
    // stray pointer.
    for (TriggerBase*& slot : mTriggers) slot = nullptr;
// The type is the slot's index, so the order of the list doesn't matter. Get may build the
// instance here, which binds this method to the main thread too.
#define VOK_TRIGGER_SLOT(type, name) mTriggers[type] = &name::Get();
    VOK_SCRIPT_TRIGGERS(VOK_TRIGGER_SLOT)
#undef VOK_TRIGGER_SLOT
}

// ---- one-shot triggers: their blocks run once and are retired whatever the block asked

#define VOK_ONE_SHOT_DONE(name) \
    void VokScriptMgr::name::OnBlockDone(Block&, bool& keepArmed) { keepArmed = false; }
// With an empty RemoveBlock an armed block stays in mArmed when its removal is asked for; Forget
// still takes it out.
#define VOK_FIXED_ARMING(name) \
    void VokScriptMgr::name::RemoveBlock(Block&) {}
VOK_ONE_SHOT_DONE(TrigStartup)
VOK_ONE_SHOT_DONE(TrigPreAction)
VOK_ONE_SHOT_DONE(TrigTimerExpiredForGame)
VOK_ONE_SHOT_DONE(TrigScoreLimitReachedForGame)
VOK_ONE_SHOT_DONE(TrigNoPlayersLeft)
VOK_FIXED_ARMING(TrigStartup)
VOK_FIXED_ARMING(TrigPreAction)
#undef VOK_ONE_SHOT_DONE
#undef VOK_FIXED_ARMING

// ---- timed triggers: a TimeElapsed block's timer runs P1 seconds, a Condition block's 1; P2 keeps its id

#define VOK_TIMED_TRIGGER(name, period)                                                              \
    void VokScriptMgr::name::AddBlock(Block& block) {                                                \
        StartBlockTimer(block, period, false);                                                       \
        TriggerBase::AddBlock(block);                                                                \
    }                                                                                                \
    void VokScriptMgr::name::RemoveBlock(Block& block) {                                             \
        if (VokScriptMgr* scripts = GetScriptMgr()) scripts->RemoveTimers(block.params[1]);          \
        TriggerBase::RemoveBlock(block);                                                             \
    }                                                                                                \
    void VokScriptMgr::name::OnBlockDone(Block& block, bool& keepArmed) {                            \
        if (keepArmed && IsArmed(block)) StartBlockTimer(block, period, true);                       \
    }                                                                                                \
    bool VokScriptMgr::name::MatchesValue(const Block& block, std::int32_t value) { return value == block.params[1]; }
VOK_TIMED_TRIGGER(TrigTimeElapsed, FloatOf(block.params[0]))
VOK_TIMED_TRIGGER(TrigCondition, 1.0f)
#undef VOK_TIMED_TRIGGER

bool VokScriptMgr::TrigTimerExpired::MatchesValue(const Block& block, std::int32_t value) {
    // P1 is the timer id the script itself names, whereas the timed triggers above compare with
    // the id they were given and keep in P2.
    return value == block.params[0];
}

// ---- a script effect by its name: the setup effect of script id P1, named exactly as the event

bool VokScriptMgr::TrigEffectActivated::MatchesName(const Block& block, const KQString& name) {
    const SetupFileData* setup = GetMissionSetup();
    KQASSERT(setup && setup->GetNumEffects() > 0 && "data->GetEffectCount() > 0");
    // The loop tests setup again, so without a mission the search is skipped and ends in the error
    // line and false.
    for (std::uint32_t i = 0; setup && i < setup->GetNumEffects(); ++i) {
        const SetupFileEffectEntry& effect = setup->GetEffect(i);
        // The first effect with the script id decides, whether its name fits or not; a later entry
        // with the same id is never compared.
        if (effect.mScriptId == block.params[0]) return effect.mName == name;
    }
    KQChannelLine(0, "Script Error: Effect ", block.params[0], " not found for EffectActivated trigger.");
    return false;
}

// ---- a map object by its name: P2 keeps the object's game id once armed

void VokScriptMgr::TrigMapObjectDestroyed::AddBlock(Block& block) {
    // Reset before the look-up, so that a failed arming can't leave the id of an object found
    // earlier. MatchesObject treats -1 as no object.
    block.params[1] = -1;
    const VokScriptMgr* scripts = GetScriptMgr();
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    KQString name;
    if (scripts) scripts->GetScriptString(block.params[0], name);
    // An empty name skips the search and ends up as an unknown object.
    IVokSimController* object = sim && name.Length() > 0 ? sim->FindControllerInterfaceByName(name.CStr()) : nullptr;
    if (!object) {
        // Unarmed until its id is disabled and enabled again.
        KQChannelLine(0, "Scripting trigger MapObjectDestroyed refers to unknown object ", name.CStr());
        return;
    }
    // Stored before the base arms the block, so a block in the list already has its object. An id
    // above 0x7FFFFFFF turns negative here and gets its value back from the cast in MatchesObject.
    block.params[1] = static_cast<std::int32_t>(object->GetGameObjectID());
    TriggerBase::AddBlock(block);
}

bool VokScriptMgr::TrigMapObjectDestroyed::MatchesObject(const Block& block, std::uint32_t objectID) {
    // The test for -1 must come first: cast to unsigned it is 0xFFFFFFFF and would equal an event
    // carrying that id.
    return block.params[1] != -1 && static_cast<std::uint32_t>(block.params[1]) == objectID;
}

// ---- any-actor triggers: every event matches and binds P1 to its actor for the run

#define VOK_ANY_ACTOR_TRIGGER(name)                                                                     \
    void VokScriptMgr::name::OnBlockStart(Block& block) {                                               \
        std::int32_t actor = 0;                                                                         \
        VokScriptMgr* scripts = GetScriptMgr();                                                         \
        if (!scripts) return;                                                                           \
        if (mQueue.Take(actor)) {                                                                       \
            scripts->BindObject(block.params[0], static_cast<std::uint32_t>(actor));                    \
        } else {                                                                                        \
            scripts->UnbindObject(block.params[0]);                                                     \
        }                                                                                               \
    }                                                                                                   \
    void VokScriptMgr::name::Clear() {                                                                  \
        TriggerBase::Clear();                                                                           \
        mQueue.Clear();                                                                                 \
    }                                                                                                   \
    void VokScriptMgr::name::ReadState(std::istream& in) { mQueue.Read(in); }                           \
    void VokScriptMgr::name::WriteState(std::ostream& out) const { mQueue.Write(out); }                 \
    bool VokScriptMgr::name::MatchesObject(const Block&, std::uint32_t objectID) {                      \
        mQueue.Push(static_cast<std::int32_t>(objectID));                                               \
        return true;                                                                                    \
    }
// MatchesObject queues the actor per matching block and OnBlockStart takes one value per run, so
// matches and runs must pair up in the same order. Object 7 tested against two armed blocks queues
// 7 twice, one for each run. An extra test or a dropped run would shift later runs to the wrong
// actor, which is why Clear empties the queue along with the base and the queue is saved with the
// state.
VOK_ANY_ACTOR_TRIGGER(TrigDeathAnyActor)
VOK_ANY_ACTOR_TRIGGER(TrigHeadShotAnyActor)
VOK_ANY_ACTOR_TRIGGER(TrigWoundedAnyActor)
VOK_ANY_ACTOR_TRIGGER(TrigIncapacitatedAnyActor)
#undef VOK_ANY_ACTOR_TRIGGER

// ---- loops and calls: never armed; the responses queue their runs

#define VOK_UNARMED_TRIGGER(name)                         \
    void VokScriptMgr::name::AddBlock(Block&) {}          \
    void VokScriptMgr::name::RemoveBlock(Block&) {}
// A run without a queued value (one restored from a saved game) runs with P1 unbound.
#define VOK_LOOP_TRIGGER(name, bind, unbind)                                                \
    VOK_UNARMED_TRIGGER(name)                                                               \
    void VokScriptMgr::name::OnBlockStart(Block& block) {                                   \
        std::int32_t value = 0;                                                             \
        VokScriptMgr* scripts = GetScriptMgr();                                             \
        if (!scripts) return;                                                               \
        if (mQueue.Take(value)) {                                                           \
            scripts->bind(block.params[0], value);                                          \
        } else {                                                                            \
            scripts->unbind(block.params[0]);                                               \
        }                                                                                   \
    }                                                                                       \
    void VokScriptMgr::name::Clear() {                                                      \
        TriggerBase::Clear();                                                               \
        mQueue.Clear();                                                                     \
    }
VOK_UNARMED_TRIGGER(TrigCall)
VOK_LOOP_TRIGGER(TrigLoopActors, BindObject, UnbindObject)
VOK_LOOP_TRIGGER(TrigLoopTeams, BindUnit, UnbindUnit)
VOK_LOOP_TRIGGER(TrigLoopPlatoons, BindUnit, UnbindUnit)
VOK_LOOP_TRIGGER(TrigLoopCompanies, BindUnit, UnbindUnit)
VOK_LOOP_TRIGGER(TrigLoopSpawnZones, BindZone, UnbindZone)
VOK_LOOP_TRIGGER(TrigLoopEffects, BindEffect, UnbindEffect)
#undef VOK_LOOP_TRIGGER
#undef VOK_UNARMED_TRIGGER
