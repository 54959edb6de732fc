// The script's variables bound at the end of mission loading, and the manager's saved state: written in
// 26 sections, read whole into a copy (every count checked first) and then put in place of the live script.
#include <cmath>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandomStreams.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "data/script/ScriptData.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptSaved.h"
#include "script/VokScriptTriggers.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IVokSimController.h"
#include "sim/respawn/EnemyRespawn.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace {

// Fills the platoon or team part of a unit id that stands for a larger unit.
constexpr std::uint32_t kUnitWhole = 0xFF;
// The longest texts a saved state holds: a table string (as the loader takes them), a winner's
// name and an effect's name.
constexpr std::uint32_t kMaxSavedString = kMaxScriptStringLength - 1;
constexpr std::uint32_t kMaxSavedName = 1024;
// Bytes of the smallest records: block (fixed fields and pending count), timer, flag, map entry, effect.
constexpr std::uint32_t kSavedBlockBytes = 16;
constexpr std::uint32_t kTimerBytes = 12;
constexpr std::uint32_t kFlagBytes = 5;
constexpr std::uint32_t kEntryBytes = 8;
// 54 bytes: 4 for an empty name, 24 for the six floats of position and direction, 6 for three
// 16-bit ids and 20 for five floats.
constexpr std::uint32_t kEffectBytes = 4 + 24 + 6 + 20;

// Blocks of these trigger types have params[1] saved as an extra word after the pending count.
// Write and ParseSaved both ask here; if they disagreed, everything after such a block would be
// read 4 bytes off.
bool HasOwnTimer(std::uint32_t triggerType) { return triggerType == 1 || triggerType == 56; }

// Company 1, platoon 2, team 3 gives 0x01020300, and the whole of that platoon 0x0102FF00. A part
// above 255 would spill into the one above it.
std::uint32_t UnitID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
    return company << 24 | platoon << 16 | team << 8;
}

// Null when there is no data manager, so callers must test the result.
MissionFile* CurrentMission() {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetMission() : nullptr;
}

}  // namespace

// The stream is chosen by the mission's file name and kept until the mission pointer changes, so
// repeated calls go on along one sequence. Without a mission the name is empty.
KQRandom& VokScriptMgr::Random() const {
    const MissionFile* mission = CurrentMission();
    if (!mRandom || mission != mRandomMission) {
        mRandom = &KQRandomStreams::ForOwner("script", mission ? mission->GetFileName().CStr() : "");
        mRandomMission = mission;
    }
    return *mRandom;
}

namespace {

// Callers spell out T, which fixes the width in the stream whatever the type of the member passed.
template <typename T>
void Put(std::ostream& out, T value) {
    VokPut<T>(out, value);
}

// Writes the count, then each key as 32 bits with its value. ReadEntries is the counterpart and
// must be given the same V.
template <typename K, typename V>
void PutMap(std::ostream& out, const KQMap<K, V>& map) {
    Put<std::int32_t>(out, map.GetCount());
    for (auto it = map.Begin(); it != map.End(); ++it) {
        Put<std::int32_t>(out, it.GetKey());
        Put<V>(out, it.GetValue());
    }
}

// The record size and the upper limit go to Count along with the name for its error. An entry read
// while the stream fails may still be appended, but ParseSaved then returns false and the whole
// list is dropped.
template <typename V>
void ReadEntries(VokStreamReader& r, std::uint32_t recordBytes, std::uint32_t most, const char* what,
                 std::vector<std::pair<std::int32_t, V>>& out) {
    const std::uint32_t count = r.Count<std::int32_t>(recordBytes, most, what);
    for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
        const std::int32_t id = r.Get<std::int32_t>();
        const V value = r.Get<V>();
        out.emplace_back(id, value);
    }
}

template <typename V>
void TakeEntries(KQMap<std::int32_t, V>& map, const std::vector<std::pair<std::int32_t, V>>& entries) {
    for (const auto& [id, value] : entries) map.Insert(id, value);
}

}  // namespace

// ---- the dependencies

void VokScriptMgr::BindDependencies(bool late) {
    // A mission without a script ("Warning: Script is null") has nothing to bind.
    if (!mScriptData) return;
    // The first pass goes through actors, teams, platoons, companies, vehicles, zones and objects.
    // The late pass goes through the first four again and fills in the ids that are still unbound.
    const ScriptData& script = *mScriptData;
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    const auto bindObjects = [&](ScriptDependencyKind kind, bool assertFound) {
        for (std::uint32_t i = 0; i < script.GetNumDependencies(kind); ++i) {
            const ScriptDependency& dep = script.GetDependency(kind, i);
            // An id that already has an object keeps it, so the late pass cannot undo a binding
            // made since the first.
            if (late && mObjectIDs.Find(static_cast<std::int32_t>(dep.mId)) != mObjectIDs.End()) continue;
            IVokSimController* controller = sim ? sim->FindControllerInterfaceByName(dep.mTag.CStr()) : nullptr;
            if (assertFound) KQASSERT(controller);
            // A name without a controller leaves its id out of the map, which is how the late pass
            // knows to look again.
            if (controller) mObjectIDs.Insert(static_cast<std::int32_t>(dep.mId), controller->GetGameObjectID());
        }
    };
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // The first unit, in company, platoon and team order, whose name the test accepts. Those missing
    // at the pre-action step are bound, late, by the first update.
    const auto bindUnits = [&](ScriptDependencyKind kind, auto find) {
        for (std::uint32_t i = 0; i < script.GetNumDependencies(kind); ++i) {
            const ScriptDependency& dep = script.GetDependency(kind, i);
            if (late && mUnitIDs.Find(static_cast<std::int32_t>(dep.mId)) != mUnitIDs.End()) continue;
            std::uint32_t unit = 0;
            const bool found = rules && find(*rules, dep.mTag, unit);
            // A missing unit is accepted in the first pass and asserts in the late one, after
            // which no further search is made here.
            KQASSERT(found || !late);
            if (found) mUnitIDs.Insert(static_cast<std::int32_t>(dep.mId), unit);
        }
    };
    // The players' squad mates are spawned after the pre-action step: an actor not found then is
    // looked for again by the first update, so that a script may name a squad mate.
    bindObjects(kScriptDep_Actor, false);
    // The first match wins when names repeat. A null company or platoon ends its inner loop
    // through the loop condition.
    bindUnits(kScriptDep_Team, [](const VokRulesMgr& r, const KQString& name, std::uint32_t& unit) {
        for (std::uint32_t c = 0; c < r.GetNumberOfCompanies(); ++c) {
            const Company* company = r.GetCompany(c);
            for (std::uint32_t p = 0; company && p < company->GetNumberOfPlatoons(); ++p) {
                const Platoon* platoon = company->GetPlatoon(p);
                for (std::uint32_t t = 0; platoon && t < platoon->GetNumberOfFireTeams(); ++t) {
                    const FireTeam* team = platoon->GetFireTeam(t);
                    // The comma sets the id and then returns true, so unit changes only on a
                    // match.
                    if (team && team->GetName() == name) return unit = UnitID(c, p, t), true;
                }
            }
        }
        return false;
    });
    // The same search one level up, with 0xFF as the team part of the id.
    bindUnits(kScriptDep_Platoon, [](const VokRulesMgr& r, const KQString& name, std::uint32_t& unit) {
        for (std::uint32_t c = 0; c < r.GetNumberOfCompanies(); ++c) {
            const Company* company = r.GetCompany(c);
            for (std::uint32_t p = 0; company && p < company->GetNumberOfPlatoons(); ++p) {
                const Platoon* platoon = company->GetPlatoon(p);
                if (platoon && platoon->GetName() == name) return unit = UnitID(c, p, kUnitWhole), true;
            }
        }
        return false;
    });
    bindUnits(kScriptDep_Company, [](const VokRulesMgr& r, const KQString& name, std::uint32_t& unit) {
        for (std::uint32_t c = 0; c < r.GetNumberOfCompanies(); ++c) {
            const Company* company = r.GetCompany(c);
            if (company && company->GetName() == name) return unit = UnitID(c, kUnitWhole, kUnitWhole), true;
        }
        return false;
    });
    // Vehicles, zones and objects are bound in the first pass alone.
    if (late) return;
    bindObjects(kScriptDep_Vehicle, false);
    const MissionFile* mission = CurrentMission();
    for (std::uint32_t i = 0; i < script.GetNumDependencies(kScriptDep_Zone); ++i) {
        const ScriptDependency& dep = script.GetDependency(kScriptDep_Zone, i);
        // Unlike a unit or an object, a zone that is not found is still entered, with -1, so that
        // its id exists in the map.
        std::int32_t zone = -1;
        if (mission) {
            const SetupFileData& setup = mission->GetSetupFileData();
            for (std::uint32_t z = 0; z < setup.GetNumZones(); ++z) {
                if (setup.GetZone(z).mName == dep.mTag) {
                    zone = setup.GetZone(z).mScriptId;
                    break;
                }
            }
        }
        mZoneIDs.Insert(static_cast<std::int32_t>(dep.mId), zone);
    }
    // These are the one kind whose absence asserts already in the first pass.
    bindObjects(kScriptDep_Object, true);
}

// ---- writing

void VokScriptMgr::Write(std::ostream& out) const {
    // The sections carry no tags, so their order and widths are the format itself: a change here
    // needs the same change in ParseSaved.
    Put<std::int32_t>(out, mStrings.GetCount());  // 1
    for (auto it = mStrings.Begin(); it != mStrings.End(); ++it) {
        Put<std::int32_t>(out, it.GetKey());
        KQString::WriteBinary(out, it.GetValue());
    }
    Put<std::int32_t>(out, mBlocks.GetCount());  // 2
    for (KQListIter<Block*> it = mBlocks.Begin(); !it.AtEnd(); ++it) {
        const Block* block = *it;
        KQASSERT(!block->mDeletionPending);
        // A block that fails to write ends the whole state here, without the sections after it.
        if (!block->Write(out)) return;
        Put<std::int32_t>(out, block->pendingCount);
        // Follows the pending count, where ParseSaved looks for it.
        if (HasOwnTimer(block->triggerType)) Put<std::int32_t>(out, block->params[1]);
    }
    Put<std::int32_t>(out, mEnabledBlockIDs.GetCount());  // 3
    for (auto it = mEnabledBlockIDs.Begin(); it != mEnabledBlockIDs.End(); ++it) Put<std::int32_t>(out, *it);
    Put<std::int32_t>(out, mPendingBlocks.GetCount());  // 4
    for (KQListIter<Block*> run = mPendingBlocks.Begin(); !run.AtEnd(); ++run) {
        std::uint32_t position = 0;
        // Pointers mean nothing in a later session, so each run is stored as its block's place in
        // mBlocks: with blocks A, B, C and runs C, A, C this writes 2, 0, 2. A run whose block is
        // not in the list would get the number of blocks, which ParseSaved refuses.
        for (KQListIter<Block*> it = mBlocks.Begin(); !it.AtEnd() && *it != *run; ++it) ++position;
        Put<std::uint32_t>(out, position);
    }
    // The whole array goes out with its placeholder entry, so the count read back must be at least
    // 1.
    Put<std::int32_t>(out, static_cast<std::int32_t>(mTimers.Size()));  // 5
    for (const Timer& timer : mTimers) {
        Put<std::int32_t>(out, timer.id);
        Put<float>(out, timer.duration);
        Put<float>(out, timer.expiry);
    }
    Put<std::int32_t>(out, mNextTimerID);  // 6
    Put<float>(out, mScriptTime);          // 7
    Put<float>(out, mNextPollTime);        // 8
    PutMap(out, mFlags);                   // 9
    PutMap(out, mCounters);                // 10
    PutMap(out, mObjectIDs);               // 11
    PutMap(out, mUnitIDs);                 // 12
    PutMap(out, mZoneIDs);                 // 13
    PutMap(out, mEffectIDs);               // 14
    // The fixed arrays are written without a count; their lengths are part of the format.
    for (bool reserved : mReserved) Put<bool>(out, reserved);  // 15
    for (std::int32_t value : mInsertion) Put<std::int32_t>(out, value);  // 16
    // These three flags come back as respawnFlags 0, 1 and 2.
    Put<bool>(out, mRespawnSafe);  // 17
    Put<bool>(out, mRespawnSafeB);
    Put<bool>(out, mSidesSwapped);
    for (std::int32_t slot : mInsertionSlots) Put<std::int32_t>(out, slot);  // 18
    Put<bool>(out, mGameEnded);             // 19
    Put<float>(out, mEndGameTimer);         // 20
    Put<std::int32_t>(out, mGameResult);    // 21
    Put<std::int32_t>(out, mWinnerCompany); // 22
    KQString::WriteBinary(out, mWinnerName);  // 23
    // The list order gives the indexes 0 to 5 of startFlags, by which TakeSaved puts them back.
    for (bool flag : {mPreActionFired, mStartupFired, mNoPlayersLeft, mAutoEndOnNoPlayers, mAutoEndOnGameTimer,
                      mEndMessageShown})
        Put<bool>(out, flag);  // 24
    // This count is unsigned, where the other lists use a signed one.
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(mScriptEffects.GetCount()));  // 25
    for (KQListIter<ScriptEffect> it = mScriptEffects.Begin(); !it.AtEnd(); ++it) {
        const ScriptEffect& effect = *it;
        KQString::WriteBinary(out, effect.name);
        for (float v : effect.position) Put<float>(out, v);
        for (float v : effect.direction) Put<float>(out, v);
        Put<std::uint16_t>(out, effect.objectId);
        Put<std::uint16_t>(out, effect.roomId);
        Put<std::uint16_t>(out, effect.actorId);
        for (float v : {effect.scale, effect.delay, effect.duration, effect.fadeInKey, effect.fadeOutKey}) Put<float>(out, v);
    }
    EnemyRespawn::Get().WriteState(out);  // 26
}

// ---- reading

bool VokScriptMgr::ParseSaved(std::istream& in, SavedState& out) {
    // The reader is the one judge of success: each loop stops once it is no longer Ok, and the
    // last line returns its state. Nothing is written outside out, so a failed read costs the live
    // script nothing.
    VokStreamReader r(in, "VokScriptMgr::Read");
    // The smallest string record is 8 bytes: 4 for the id and 4 for the length of an empty text.
    const std::uint32_t stringCount = r.Count<std::int32_t>(8, 0x7FFFFFFFu, "string count");
    for (std::uint32_t i = 0; i < stringCount && r.Ok(); ++i) {
        const std::int32_t id = r.Get<std::int32_t>();
        out.strings.emplace_back(id, r.Text(kMaxSavedString));
    }
    const std::uint32_t blockCount = r.Count<std::int32_t>(kSavedBlockBytes, kMaxScriptBlocks - 1, "block count");
    for (std::uint32_t i = 0; i < blockCount && r.Ok(); ++i) {
        auto block = std::make_unique<Block>();
        if (!block->Read(r)) break;
        block->pendingCount = r.Get<std::int32_t>();
        // The word replaces the params[1] that the block's own data gave.
        if (HasOwnTimer(block->triggerType)) block->params[1] = r.Get<std::int32_t>();
        out.blocks.push_back(std::move(block));
    }
    const std::uint32_t enabledCount = r.Count<std::int32_t>(4, kMaxScriptStateCount - 1, "enabled block id count");
    for (std::uint32_t i = 0; i < enabledCount && r.Ok(); ++i) out.enabled.push_back(r.Get<std::int32_t>());
    const std::uint32_t pendingCount = r.Count<std::int32_t>(4, 0x7FFFFFFFu, "pending run count");
    // Counts the runs found for each block, to be compared with the counts the blocks carry.
    std::vector<std::int32_t> runs(out.blocks.size(), 0);
    for (std::uint32_t i = 0; i < pendingCount && r.Ok(); ++i) {
        const std::uint32_t position = r.Get<std::uint32_t>();
        // Checked before the position is used as an index, both just below and later in TakeSaved,
        // which does not check again.
        if (r.Ok() && position >= out.blocks.size()) r.Fail("pending block position", position);
        if (!r.Ok()) break;
        ++runs[position];
        out.pending.push_back(position);
    }
    // A block's count of queued runs is what the pending list holds of it.
    for (std::size_t i = 0; i < out.blocks.size() && r.Ok(); ++i) {
        // RetireBlock frees a block when its count is 0. A count too low would free it while a run
        // still points to it, and one too high would keep it after its last run. A block listed
        // twice in pending must therefore carry 2.
        if (out.blocks[i]->pendingCount != runs[i])
            r.Fail("pending count of a block", static_cast<std::uint32_t>(out.blocks[i]->pendingCount));
    }
    const std::uint32_t timerCount = r.Count<std::int32_t>(kTimerBytes, kMaxScriptStateCount - 1, "timer count");
    // An array without even its placeholder entry is refused.
    if (r.Ok() && timerCount < 1) r.Fail("timer count (without the placeholder)", timerCount);
    for (std::uint32_t i = 0; i < timerCount && r.Ok(); ++i) {
        Timer timer;
        timer.id = r.Get<std::int32_t>();
        timer.duration = r.Get<float>();
        timer.expiry = r.Get<float>();
        out.timers.push_back(timer);
    }
    out.nextTimerID = r.Get<std::int32_t>();
    out.scriptTime = r.Get<float>();
    out.nextPollTime = r.Get<float>();
    ReadEntries(r, kFlagBytes, kMaxScriptStateCount - 1, "flag count", out.flags);
    ReadEntries(r, kEntryBytes, kMaxScriptStateCount - 1, "counter count", out.counters);
    ReadEntries(r, kEntryBytes, 0x7FFFFFFFu, "object id count", out.objects);
    ReadEntries(r, kEntryBytes, 0x7FFFFFFFu, "unit id count", out.units);
    ReadEntries(r, kEntryBytes, 0x7FFFFFFFu, "zone id count", out.zones);
    ReadEntries(r, kEntryBytes, 0x7FFFFFFFu, "effect id count", out.effectIDs);
    for (bool& reserved : out.reserved) reserved = r.Get<bool>();
    for (std::int32_t& value : out.insertion) value = r.Get<std::int32_t>();
    for (bool& flag : out.respawnFlags) flag = r.Get<bool>();
    for (std::int32_t& slot : out.slots) slot = r.Get<std::int32_t>();
    out.gameEnded = r.Get<bool>();
    out.endGameTimer = r.Get<float>();
    out.gameResult = r.Get<std::int32_t>();
    out.winnerCompany = r.Get<std::int32_t>();
    out.winnerName = r.Text(kMaxSavedName);
    for (bool& flag : out.startFlags) flag = r.Get<bool>();
    const std::uint32_t effectCount = r.Count<std::uint32_t>(kEffectBytes, 0xFFFFFFFFu, "script effect count");
    for (std::uint32_t i = 0; i < effectCount && r.Ok(); ++i) {
        ScriptEffect effect;
        effect.name = r.Text(kMaxSavedName);
        for (float& v : effect.position) v = r.Get<float>();
        for (float& v : effect.direction) v = r.Get<float>();
        effect.objectId = r.Get<std::uint16_t>();
        effect.roomId = r.Get<std::uint16_t>();
        effect.actorId = r.Get<std::uint16_t>();
        for (float* v : {&effect.scale, &effect.delay, &effect.duration, &effect.fadeInKey, &effect.fadeOutKey}) *v = r.Get<float>();
        out.effects.push_back(effect);
    }
    // The respawn state is the last section and is parsed when everything before it was read well.
    if (r.Ok()) EnemyRespawn::ParseState(r, out.respawn);
    // The end sequence counts a timer down; one that is not a number would never end it.
    if (r.Ok() && !std::isfinite(out.endGameTimer)) r.Fail("end of game timer (not finite)", 0);
    return r.Ok();
}

// Expects a state that ParseSaved accepted. The order matters: Reset comes first, and the blocks
// must be in the list before their ids are enabled or their runs queued.
void VokScriptMgr::TakeSaved(SavedState& saved) {
    Reset();
    for (const auto& [id, text] : saved.strings) mStrings.Insert(id, text);
    // Turns the saved positions back into pointers, which stay good after the blocks are released
    // to mBlocks.
    std::vector<Block*> positions;
    for (std::unique_ptr<Block>& block : saved.blocks) {
        positions.push_back(block.get());
        // From here mBlocks holds the block as a plain pointer, and RetireBlock deletes it in the
        // end.
        mBlocks.AddTail(block.release());
    }
    for (std::int32_t id : saved.enabled) {
        // EnableBlocks hands each block to its trigger. The flag is off during that call and the
        // timers are taken from the saved list further down.
        mCreateTimers = false;
        EnableBlocks(id);
        mCreateTimers = true;
    }
    // The pending counts are not raised here, since each block already carries its own from the
    // stream.
    for (std::uint32_t position : saved.pending) mPendingBlocks.AddTail(positions[position]);
    // Emptied first because the saved list brings its own placeholder; otherwise there would be
    // two.
    mTimers.Resize(0);
    for (const Timer& timer : saved.timers) mTimers.Add(timer);
    mNextTimerID = saved.nextTimerID;
    mScriptTime = saved.scriptTime;
    mNextPollTime = saved.nextPollTime;
    TakeEntries(mFlags, saved.flags);
    TakeEntries(mCounters, saved.counters);
    TakeEntries(mObjectIDs, saved.objects);
    TakeEntries(mUnitIDs, saved.units);
    TakeEntries(mZoneIDs, saved.zones);
    TakeEntries(mEffectIDs, saved.effectIDs);
    for (int i = 0; i < 3; ++i) mReserved[i] = saved.reserved[i];
    for (int i = 0; i < 8; ++i) mInsertion[i] = saved.insertion[i];
    mRespawnSafe = saved.respawnFlags[0];
    mRespawnSafeB = saved.respawnFlags[1];
    mSidesSwapped = saved.respawnFlags[2];
    for (int i = 0; i < 37; ++i) mInsertionSlots[i] = saved.slots[i];
    mGameEnded = saved.gameEnded;
    mEndGameTimer = saved.endGameTimer;
    mGameResult = saved.gameResult;
    mWinnerCompany = saved.winnerCompany;
    mWinnerName = saved.winnerName;
    mPreActionFired = saved.startFlags[0];
    mStartupFired = saved.startFlags[1];
    mNoPlayersLeft = saved.startFlags[2];
    mAutoEndOnNoPlayers = saved.startFlags[3];
    mAutoEndOnGameTimer = saved.startFlags[4];
    mEndMessageShown = saved.startFlags[5];
    const MissionFile* mission = CurrentMission();
    // The script data is not part of the saved state, so the current mission must already be in
    // place. Without one the pointer is null and no localised ids are built.
    mScriptData = mission ? &mission->GetScriptData() : nullptr;
    if (mScriptData) BuildLocalisedStringIDs();
    for (const ScriptEffect& effect : saved.effects) mScriptEffects.AddTail(effect);
    // Marks the restored effects as not yet replayed.
    mEffectsReplayed = false;
    EnemyRespawn::Get().Reset();
    // Moves the respawn state out of saved, so one saved state can be taken once.
    EnemyRespawn::Get().TakeState(std::move(saved.respawn));
}

// A state kept from an earlier read is dropped first, so after a failure there is none to apply.
// The failure is also set on the stream for callers that look there.
bool VokScriptMgr::ReadSaved(std::istream& in) {
    mSaved.reset();
    auto saved = std::make_unique<SavedState>();
    if (!ParseSaved(in, *saved)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    mSaved = std::move(saved);
    return true;
}

void VokScriptMgr::ApplySaved() {
    if (!mSaved) return;
    // The local owns the state while TakeSaved runs, so clearing mSaved on the way cannot free it,
    // and a second call finds nothing to do.
    const std::unique_ptr<SavedState> saved = std::move(mSaved);
    TakeSaved(*saved);
}

// Gives up a state that was read but not applied; the live script stays as it is.
void VokScriptMgr::DropSaved() { mSaved.reset(); }

// Reads and applies in one step. A bad stream leaves the live script running and the failure set
// on the stream.
void VokScriptMgr::Read(std::istream& in) {
    if (ReadSaved(in)) ApplySaved();
}

// ---- the stored effects

void VokScriptMgr::ReplayScriptEffects() {
    // The effects stay in the list after sending, so a later save still holds them.
    for (KQListIter<ScriptEffect> it = mScriptEffects.Begin(); !it.AtEnd(); ++it) {
        const ScriptEffect& effect = *it;
        // One message goes out for each effect, and the order of the payloads is its layout, so
        // the receiver has to take them in the same order.
        KQSendMessage(kMsgID_TriggerScriptEffect, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayload(effect.name);
            out->AddPayload(KQVector3(effect.position[0], effect.position[1], effect.position[2]));
            out->AddPayload(KQVector3(effect.direction[0], effect.direction[1], effect.direction[2]));
            out->AddPayload(effect.objectId);
            out->AddPayload(effect.roomId);
            out->AddPayload(effect.actorId);
            out->AddPayload(effect.scale);
            out->AddPayload(effect.delay);
            out->AddPayload(effect.duration);
            out->AddPayload(effect.fadeInKey);
            out->AddPayload(effect.fadeOutKey);
            out->AddPayload(effect.roomId);
        });
    }
}
