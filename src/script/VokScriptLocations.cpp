// Locations and zones: resolving a location script id, the containment of objects and the counts of
// units, the polls of the proximity and exit-zone triggers once a script second, and the triggers
// fired with a position.
#include <bit>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMembers.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptTriggers.h"
#include "sim/IVokObjectMgr.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

using Block = VokScriptMgr::Block;
using vok_script::AnyMember;
using vok_script::Level;

namespace {

// Radius for the laze trigger at the end of this file while no SimConstants instance exists to
// supply one.
constexpr float kLazeRadiusFallback = 10.0f;

// Block parameters are 32-bit integers, and a float parameter keeps its bit pattern in one. The
// bits must be reinterpreted, not converted: 0x41200000 gives 10.0f here, where a numeric cast
// would give 1092616192.0f.
float FloatOf(std::int32_t bits) { return std::bit_cast<float>(bits); }

// Counts by walking the whole unit with AnyMember. Dead and disabled members add nothing, and the
// result is also 0 when the rules manager or the unit's record is absent.
std::uint32_t CountInLocation(std::uint32_t unit, Level level, const ScriptLocation& location) {
    std::uint32_t count = 0;
    AnyMember(unit, level, [&](std::uint32_t id) {
        count += VokScriptMgr::IsObjectInLocation(id, location) ? 1u : 0u;
        // AnyMember stops at the first true, so answering true here would end the count at the
        // first member visited.
        return false;
    });
    return count;
}

// What P1 of a polled trigger names, and the word its error lines use.
enum class Subject { kActor, kVehicle, kTeam, kPlatoon, kCompany };
// Indexed by the numeric value of Subject, so both lists must keep the same order: kPlatoon is 3
// and picks "Platoon".
const char* const kSubjectWords[] = {"Actor", "Vehicle", "Team", "Platoon", "Company"};

// Whatever is neither team nor platoon comes out as company, actors and vehicles included, so
// callers must sort those out with IsObjectSubject first.
Level LevelOf(Subject subject) {
    return subject == Subject::kTeam ? Level::kTeam : subject == Subject::kPlatoon ? Level::kPlatoon : Level::kCompany;
}

void NotFound(const char* what, std::int32_t id, const char* trigger) {
    KQChannelLine(0, "Script Error: ", what, " ", id, " not found for ", trigger, " trigger.");
}

// P1 as a game object id or a unit id; false, with the line unless silent.
bool ResolveSubject(const VokScriptMgr& scripts, const Block& block, Subject subject, const char* trigger, bool silent,
                    std::uint32_t& resolved) {
    // Actors and vehicles go through the object lookup, the rest through the unit lookup. The
    // result is therefore either a game object id or a packed unit id, and only the subject tells
    // which.
    const bool found = subject == Subject::kActor || subject == Subject::kVehicle
                           ? scripts.LookupObject(block.params[0], resolved)
                           : scripts.LookupUnit(block.params[0], resolved);
    if (!found && !silent) NotFound(kSubjectWords[static_cast<int>(subject)], block.params[0], trigger);
    return found;
}

bool IsObjectSubject(Subject subject) { return subject == Subject::kActor || subject == Subject::kVehicle; }

// Proximity: the object, or any member of the unit, inside the location P2 (fallback radius P3).
bool PollProximity(const Block& block, Subject subject, const char* trigger) {
    const VokScriptMgr* scripts = VokScriptMgr::Get();
    // Only the actor poll stays quiet about an id that does not resolve; the other subjects write
    // an error line on each call that fails.
    const bool silent = subject == Subject::kActor;
    std::uint32_t resolved = 0;
    if (!scripts || !ResolveSubject(*scripts, block, subject, trigger, silent, resolved)) return false;
    ScriptLocation location;
    if (!scripts->GetLocation(block.params[1], location)) {
        if (!silent) NotFound("Location", block.params[1], trigger);
        return false;
    }
    // A location taken from an object or an effect arrives with radius 0.0f, so the radius in P3
    // has to be applied before any containment test.
    location.ApplyFallbackRadius(FloatOf(block.params[2]));
    if (IsObjectSubject(subject)) return VokScriptMgr::IsObjectInLocation(resolved, location);
    return CountInLocation(resolved, LevelOf(subject), location) > 0;
}

// Exit zone: the actor outside the zone P2, some member outside it, or the entire unit out of it.
bool PollExitZone(const Block& block, Subject subject, bool entire, const char* trigger) {
    const VokScriptMgr* scripts = VokScriptMgr::Get();
    std::uint32_t resolved = 0;
    if (!scripts || !ResolveSubject(*scripts, block, subject, trigger, false, resolved)) return false;
    ScriptLocation zone;
    // P2 is resolved as a zone only. An object or effect sharing the number is not considered
    // here, unlike in PollProximity.
    if (!scripts->GetZoneLocation(block.params[1], zone)) {
        NotFound("Zone", block.params[1], trigger);
        return false;
    }
    if (IsObjectSubject(subject)) return VokScriptMgr::IsObjectOutsideLocation(resolved, zone);
    // The entire unit is out when no living, enabled member is inside. With three such members,
    // two outside and one inside, the count is 1 and this answers false, while the member form
    // below answers true. A unit with no living, enabled member left also counts 0 and answers
    // true.
    if (entire) return CountInLocation(resolved, LevelOf(subject), zone) == 0;
    return AnyMember(resolved, LevelOf(subject), [&](std::uint32_t id) { return VokScriptMgr::IsObjectOutsideLocation(id, zone); });
}

// A position trigger: the point inside the location P1 with its fallback radius.
bool MatchesLocation(const Block& block, const KQVector3& point, float fallback, const char* trigger) {
    const VokScriptMgr* scripts = VokScriptMgr::Get();
    ScriptLocation location;
    if (!scripts || !scripts->GetLocation(block.params[0], location)) {
        NotFound("Location", block.params[0], trigger);
        return false;
    }
    location.ApplyFallbackRadius(fallback);
    return location.Contains(point);
}

}  // namespace

// ---- resolving locations

const SetupFileData* VokScriptMgr::GetMissionSetup() {
    // Null when there is no data manager or no mission, so callers must check. The setup belongs
    // to the mission and is only borrowed.
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    return mission ? &mission->GetSetupFileData() : nullptr;
}

// Tries the sources in a fixed order and takes the first match: live object, setup effect, setup
// object, barrage, then zone. Where a number is used by two kinds, the earlier one wins. The
// location is set only from the entry that matched.
bool VokScriptMgr::GetLocation(std::int32_t scriptID, ScriptLocation& location) const {
    std::uint32_t objectID = 0;
    if (mObjectIDs.Lookup(scriptID, objectID)) {
        const IVokObjectMgr* objects = IVokObjectMgr::Get();
        const IVokSimController* controller = objects ? objects->GetVokSimController(objectID) : nullptr;
        // An id registered for a game object ends the search here even when its controller is
        // gone; it does not fall through to a setup entry with the same number.
        if (!controller) return false;
        // A point has no extent of its own, so the radius is 0.0f until the caller applies a
        // fallback radius.
        location.SetSphere(controller->GetWorldPosition(), 0.0f, -1);
        return true;
    }
    // Starting from scriptID lets an id with no effect entry be searched for under its own number
    // in the lists below.
    std::int32_t id = scriptID;
    const bool fromEffect = mEffectIDs.Lookup(scriptID, id);
    const SetupFileData* setup = GetMissionSetup();
    KQASSERT(setup);
    if (!setup) return false;
    for (std::uint32_t i = 0; i < setup->GetNumEffects(); ++i) {
        if (setup->GetEffect(i).mScriptId != id) continue;
        location.SetSphere(setup->GetEffect(i).mPosition, 0.0f, -1);
        return true;
    }
    // An id found in mEffectIDs names an effect and nothing else. If script id 1200 maps to effect
    // 7 and the setup has no effect 7, an object, barrage or zone numbered 7 must not be taken
    // instead.
    if (fromEffect) return false;
    for (std::uint32_t i = 0; i < setup->GetNumObjects(); ++i) {
        if (setup->GetObject(i).mScriptId != id) continue;
        location.SetSphere(setup->GetObject(i).mPosition, 0.0f, -1);
        return true;
    }
    for (std::uint32_t i = 0; i < setup->GetNumBarrages(); ++i) {
        if (setup->GetBarrage(i).mScriptId != id) continue;
        location.SetFromZoneEntry(setup->GetBarrage(i).mZone);
        return true;
    }
    // Last resort: the id is passed through the zone variables, and the number itself is used when
    // it has no entry there.
    std::int32_t zone = id;
    mZoneIDs.Lookup(id, zone);
    return location.SetFromZone(*setup, zone);
}

// Zone-only counterpart of GetLocation: it skips objects, effects and barrages, and fails when
// there is no setup or the zone cannot be set.
bool VokScriptMgr::GetZoneLocation(std::int32_t scriptID, ScriptLocation& location) const {
    std::int32_t id = scriptID;
    mZoneIDs.Lookup(scriptID, id);
    const SetupFileData* setup = GetMissionSetup();
    KQASSERT(setup);
    return setup && location.SetFromZone(*setup, id);
}

namespace {

// The object's position when it is there, alive and enabled.
bool LivePosition(std::uint32_t objectID, KQVector3& position) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    const IVokSimController* controller = objects ? objects->GetVokSimController(objectID) : nullptr;
    KQASSERT(controller);
    // The position is written only on success, so callers must test the result before reading it.
    if (!controller || controller->IsDead()) return false;
    const VokSimController* object = controller->GetVokSimControllerConst();
    // The disabled flag is checked only when the controller yields a VokSimController; one that
    // yields none passes on being alive alone.
    if (object && object->IsDisabled()) return false;
    position = controller->GetWorldPosition();
    return true;
}

}  // namespace

bool VokScriptMgr::IsObjectInLocation(std::uint32_t objectID, const ScriptLocation& location) {
    KQVector3 position;
    return LivePosition(objectID, position) && location.Contains(position);
}

// Not the negation of IsObjectInLocation: a dead, disabled or absent object answers false to both,
// so a casualty never counts as having left a zone.
bool VokScriptMgr::IsObjectOutsideLocation(std::uint32_t objectID, const ScriptLocation& location) {
    KQVector3 position;
    return LivePosition(objectID, position) && !location.Contains(position);
}

std::uint32_t VokScriptMgr::CountTeamInLocation(std::uint32_t unitID, const ScriptLocation& location) {
    return CountInLocation(unitID, Level::kTeam, location);
}
std::uint32_t VokScriptMgr::CountPlatoonInLocation(std::uint32_t unitID, const ScriptLocation& location) {
    return CountInLocation(unitID, Level::kPlatoon, location);
}
std::uint32_t VokScriptMgr::CountCompanyInLocation(std::uint32_t unitID, const ScriptLocation& location) {
    return CountInLocation(unitID, Level::kCompany, location);
}

// ---- the polls

void VokScriptMgr::PollProximityTriggers() {
    // Triggers fire in array order and share one pending list, so this order is the order in which
    // they act on it.
    TriggerBase* const polled[] = {&TrigProximityActor::Get(), &TrigProximityTeam::Get(), &TrigProximityPlatoon::Get(),
                                   &TrigProximityCompany::Get(), &TrigProximityVehicle::Get()};
    for (TriggerBase* trigger : polled) trigger->Fire(mPendingBlocks);
}

void VokScriptMgr::PollExitZoneTriggers() {
    TriggerBase* const polled[] = {&TrigExitZoneActor::Get(),         &TrigExitZoneTeamMember::Get(),
                                   &TrigExitZonePlatoonMember::Get(), &TrigExitZoneCompanyMember::Get(),
                                   &TrigExitZoneEntireTeam::Get(),    &TrigExitZoneEntirePlatoon::Get(),
                                   &TrigExitZoneEntireCompany::Get()};
    for (TriggerBase* trigger : polled) trigger->Fire(mPendingBlocks);
}

// The stringized class name is used from its fifth character to drop "Trig": TrigProximityActor
// reports as "ProximityActor". A class passed here must keep that four-letter prefix.
#define VOK_PROXIMITY_POLL(name, subject) \
    bool VokScriptMgr::name::Poll(const Block& block) { return PollProximity(block, Subject::subject, &#name[4]); }
VOK_PROXIMITY_POLL(TrigProximityActor, kActor)
VOK_PROXIMITY_POLL(TrigProximityVehicle, kVehicle)
VOK_PROXIMITY_POLL(TrigProximityTeam, kTeam)
VOK_PROXIMITY_POLL(TrigProximityPlatoon, kPlatoon)
VOK_PROXIMITY_POLL(TrigProximityCompany, kCompany)
#undef VOK_PROXIMITY_POLL

#define VOK_EXIT_ZONE_POLL(name, subject, entire) \
    bool VokScriptMgr::name::Poll(const Block& block) { return PollExitZone(block, Subject::subject, entire, &#name[4]); }
VOK_EXIT_ZONE_POLL(TrigExitZoneActor, kActor, false)
VOK_EXIT_ZONE_POLL(TrigExitZoneTeamMember, kTeam, false)
VOK_EXIT_ZONE_POLL(TrigExitZonePlatoonMember, kPlatoon, false)
VOK_EXIT_ZONE_POLL(TrigExitZoneCompanyMember, kCompany, false)
VOK_EXIT_ZONE_POLL(TrigExitZoneEntireTeam, kTeam, true)
VOK_EXIT_ZONE_POLL(TrigExitZoneEntirePlatoon, kPlatoon, true)
VOK_EXIT_ZONE_POLL(TrigExitZoneEntireCompany, kCompany, true)
#undef VOK_EXIT_ZONE_POLL

bool VokScriptMgr::TrigDemoChargePlaced::MatchesPosition(const Block& block, const KQVector3& point) {
    // This trigger's block carries its own radius, as float bits in P2; P1 names the location.
    return MatchesLocation(block, point, FloatOf(block.params[1]), "DemoChargePlaced");
}

bool VokScriptMgr::TrigAILazeBegun::MatchesPosition(const Block& block, const KQVector3& point) {
    // Here the radius comes from the simulation constants instead of the block.
    const SimConstants* constants = SimConstants::Get();
    return MatchesLocation(block, point, constants ? constants->GetLazePointHalfSize() : kLazeRadiusFallback, "AILazeBegun");
}
