// The queries of what the soldiers perceive and where things are: whether an actor or an
// organisation was seen or heard by a company, a platoon or one soldier (read from the awareness
// records as the awareness manager left them), the distance between two locations, the soldier
// nearest to a location, a location's room, and how many members of an organisation, or whether an
// actor, are inside a location.
#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptQueries.h"
#include "script/VokScriptThings.h"
#include "simulation/VokSimulationMgr.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

using namespace vok_script;

constexpr std::uint32_t kFailed = 0xFFFFFFFFu;  // -1
// Serves two purposes: the answer of GetRange when a location is missing, so that tests for
// closeness fail, and the starting best of NearestActor, where it is compared with squared
// distances.
constexpr float kFarApart = 1.0e9f;
constexpr float kNearZero = 1e-6f;
// Awareness entries of this kind have a soldier as target.
constexpr std::uint32_t kSoldierKind = 1;

// One perception query: what it looks for, who observes, and which list it reads.
struct Perception {
    const char* name;
    Kind target;
    Kind observer;
    // True reads the observer's list of seen targets, false the list of heard ones. Matches also
    // filters the two lists differently.
    bool seen;
};

bool Lookup(const VokScriptMgr& s, Kind kind, std::int32_t scriptID, std::uint32_t& id, const char* query) {
    // Actors resolve to game object ids, the other kinds to packed units. The caller must
    // therefore read the result according to the same kind it passed in.
    if (kind == Kind::kActor ? s.LookupObject(scriptID, id) : s.LookupUnit(scriptID, id)) return true;
    KQChannelLine(0, "Scripting Error: ", WordOf(kind), scriptID, " not found for query ", query, ".");
    return false;
}

// Whether the entry is about the looked-for actor or a soldier of the looked-for unit.
bool Matches(const Perception& form, std::uint32_t target, const AwarenessEntry& entry) {
    // For a single actor the id alone decides. The entry's kind and the soldier's organisation do
    // not matter, and the target need not exist any more.
    if (form.target == Kind::kActor) return static_cast<std::uint32_t>(entry.GetTargetID()) == target;
    // In the seen list the entry's kind tells a soldier from other targets. Heard entries are not
    // filtered this way; for them the controller is asked further down whether it is human.
    if (form.seen && entry.GetKind() != kSoldierKind) return false;
    // Negative ids have to go before the cast, which would make large object ids of them.
    if (entry.GetTargetID() < 0) return false;
    const auto targetID = static_cast<std::uint32_t>(entry.GetTargetID());
    const VokSimController* object = ControllerOf(targetID);
    const ISimHuman* human = HumanOf(targetID);
    if (!object || !human || (!form.seen && !object->IsSimHuman())) return false;
    // The comparison narrows step by step and stops at the level asked for. Looking for company 1,
    // platoon 2, team 3, a soldier of company 1, platoon 2, team 0 passes the first two tests and
    // fails the last; a query for platoon 2 would accept him.
    if (static_cast<std::uint32_t>(object->GetTeam()) != CompanyOf(target)) return false;
    if (form.target == Kind::kCompany) return true;
    if (static_cast<std::uint32_t>(human->GetPlatoonID()) != PlatoonOf(target)) return false;
    return form.target == Kind::kPlatoon || static_cast<std::uint32_t>(human->GetFireTeamID()) == TeamOf(target);
}

// Whether the living, active observer has a matching entry in its list.
bool ObserverPerceives(const Perception& form, std::uint32_t target, std::uint32_t observerID) {
    const VokSimController* observer = ControllerOf(observerID);
    KQASSERT_TEXT(observer, "controller");
    if (!observer || !observer->IsActive() || observer->IsDead()) return false;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const AwarenessMgr* awareness = sim ? sim->GetAwarenessMgr() : nullptr;
    if (!awareness) return false;
    // The walk must follow the same list that the first entry came from, since GetNext needs to be
    // told which chain to continue. Changing one of the two choices without the other would mix
    // seen with heard.
    const std::int32_t list = form.seen ? kALTSeen : kALTHeard;
    for (const AwarenessEntry* e = form.seen ? awareness->GetFirstSeen(observer) : awareness->GetFirstHeard(observer);
         e; e = e->GetNext(list)) {
        if (Matches(form, target, *e)) return true;
    }
    return false;
}

std::uint32_t Perceived(VokScriptMgr& s, const Perception& form) {
    // Both ids are taken off before either is resolved, observer first, so an early failure leaves
    // no argument behind. The lookups then run in the other order: with both ids unbound, only the
    // target is reported.
    const std::int32_t observerScriptID = s.PopInt();
    const std::int32_t targetScriptID = s.PopInt();
    std::uint32_t target = 0;
    std::uint32_t observer = 0;
    if (!Lookup(s, form.target, targetScriptID, target, form.name)) return Word(false);
    if (!Lookup(s, form.observer, observerScriptID, observer, form.name)) return Word(false);
    if (form.observer == Kind::kActor) return Word(ObserverPerceives(form, target, observer));
    // Only actors, companies and platoons observe in the table below. A team as observer would
    // fall to the platoon level here, so it would need a case of its own.
    const Level level = form.observer == Kind::kCompany ? Level::kCompany : Level::kPlatoon;
    // One member who perceives the target is enough for the whole unit; each candidate is put
    // through the same test for being alive and active as a single observer.
    return Word(AnyMember(observer, level, [&](std::uint32_t id) { return ObserverPerceives(form, target, id); }));
}

// ---- ranges and locations

// The location of the script id; false, with the query's line, when none resolves.
bool ResolveLocation(const VokScriptMgr& s, std::int32_t id, ScriptLocation& location, const char* query) {
    if (s.GetLocation(id, location)) return true;
    KQChannelLine(0, "Script Error: Location ", id, " not found for query ", query, ".");
    return false;
}

std::uint32_t Range(VokScriptMgr& s) {
    const std::int32_t second = s.PopInt();
    const std::int32_t first = s.PopInt();
    ScriptLocation a;
    ScriptLocation b;
    if (!ResolveLocation(s, first, a, "GetRange") || !ResolveLocation(s, second, b, "GetRange")) return Word(kFarApart);
    // The distance runs from centre to centre. The extent of the two locations plays no part, so
    // overlapping areas can still be some way apart.
    return Word(a.GetCenter().Distance(b.GetCenter()));
}

std::uint32_t NearestActor(VokScriptMgr& s) {
    ScriptLocation location;
    if (!ResolveLocation(s, s.PopInt(), location, "GetNearestActor")) return kFailed;
    const KQVector3 point = location.GetCenter();
    float best = kFarApart;
    const VokSimController* nearest = nullptr;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    for (VokSimController* c = sim ? sim->GetFirstController() : nullptr; c && c != sim->GetTail(); c = c->GetNext()) {
        if (!c->IsSimHuman() || c->IsDead()) continue;
        // Squared distances order the soldiers just as real ones would and save the square root.
        // The starting best thus limits the search to about 31623 units, the root of 1.0e9.
        const float d = point.DistanceSquared(c->GetWorldPosition());
        // A soldier practically on the point is left out, so a location that follows an actor does
        // not return that same actor. The limit is squared too: 1e-6 means a distance of 0.001. On
        // equal distances the earlier controller stays.
        if (d < best && std::fabs(d) > kNearZero) {
            best = d;
            nearest = c;
        }
    }
    return nearest ? Word(s.AddTemporaryObject(nearest->GetGameObjectID())) : kFailed;
}

std::uint32_t RoomOf(VokScriptMgr& s) {
    ScriptLocation location;
    if (!ResolveLocation(s, s.PopInt(), location, "GetRoom")) return kFailed;
    const SimScene* scene = SimScene::Get();
    // The room is the scene's outdoor room whichever location is given. The location still has to
    // resolve, but its centre appears only in the error line.
    const KQSimRoom* room = scene ? scene->GetOutdoorRoom() : nullptr;
    if (!room) {
        const KQVector3 p = location.GetCenter();
        KQChannelLine(0, "Script Error: Cannot locate a room at <", p.x, ", ", p.y, ", ", p.z, ">.");
        return kFailed;
    }
    return Word(static_cast<std::int32_t>(room->GetID()));
}

// 78-80 and 110: the organisation or actor, then the location with its fallback radius.
std::uint32_t MembersAtLocation(VokScriptMgr& s, Kind kind, const char* query) {
    // The arguments come off in reverse: radius, location, then the unit or actor inside the
    // lookup. All three are gone before the first possible return, and each pop needs its own
    // statement to keep that order.
    const float radius = s.PopFloat();
    const std::int32_t locationID = s.PopInt();
    std::uint32_t id = 0;
    if (!Lookup(s, kind, s.PopInt(), id, query)) return 0;
    ScriptLocation location;
    if (!s.GetLocation(locationID, location)) {
        KQChannelLine(0, "Scripting Error: Location ", locationID, " not found for query ", query, ".");
        return 0;
    }
    // Has to come before the counting below, which works from the location as this call leaves it.
    location.ApplyFallbackRadius(radius);
    switch (kind) {
    // An actor gives a yes or no, the other kinds a number of members. The id is an object id in
    // this case and a packed unit in the rest.
    case Kind::kActor: return Word(VokScriptMgr::IsObjectInLocation(id, location));
    case Kind::kTeam: return VokScriptMgr::CountTeamInLocation(id, location);
    case Kind::kPlatoon: return VokScriptMgr::CountPlatoonInLocation(id, location);
    default: return VokScriptMgr::CountCompanyInLocation(id, location);
    }
}

}  // namespace

VokScriptQueryFn FindPerceptionQuery(std::int32_t id) {
    switch (id) {
// Each use makes one case whose lambda hands Perceived a fixed description. Number 85 becomes a
// call with {"PlatoonSeenByPlatoon", Kind::kPlatoon, Kind::kPlatoon, true}; the target is named
// before the observer.
#define VOK_PERCEPTION(n, name, target, observer, seen) \
    case n: return [](VokScriptMgr& s) { return Perceived(s, {name, Kind::target, Kind::observer, seen}); };
        VOK_PERCEPTION(43, "ActorSeen", kActor, kCompany, true)
        VOK_PERCEPTION(44, "ActorHeard", kActor, kCompany, false)
        VOK_PERCEPTION(63, "TeamSeen", kTeam, kCompany, true)
        VOK_PERCEPTION(64, "TeamHeard", kTeam, kCompany, false)
        VOK_PERCEPTION(65, "PlatoonSeen", kPlatoon, kCompany, true)
        VOK_PERCEPTION(66, "PlatoonHeard", kPlatoon, kCompany, false)
        VOK_PERCEPTION(67, "CompanySeen", kCompany, kCompany, true)
        VOK_PERCEPTION(68, "CompanyHeard", kCompany, kCompany, false)
        VOK_PERCEPTION(83, "ActorSeenByActor", kActor, kActor, true)
        VOK_PERCEPTION(84, "ActorHeardByActor", kActor, kActor, false)
        VOK_PERCEPTION(85, "PlatoonSeenByPlatoon", kPlatoon, kPlatoon, true)
        VOK_PERCEPTION(86, "PlatoonHeardByPlatoon", kPlatoon, kPlatoon, false)
#undef VOK_PERCEPTION
    case 45: return &Range;
    case 46: return &NearestActor;
    case 57: return &RoomOf;
    case 78: return [](VokScriptMgr& s) { return MembersAtLocation(s, Kind::kTeam, "TeamMembersAtLocation"); };
    case 79: return [](VokScriptMgr& s) { return MembersAtLocation(s, Kind::kPlatoon, "PlatoonMembersAtLocation"); };
    case 80: return [](VokScriptMgr& s) { return MembersAtLocation(s, Kind::kCompany, "CompanyMembersAtLocation"); };
    case 110: return [](VokScriptMgr& s) { return MembersAtLocation(s, Kind::kActor, "ActorInRange"); };
    default: return nullptr;
    }
}
