// The queries about the mission's placed content: whether an object or an organisation is hidden
// or shown, whether a named map object is destroyed (a range target: knocked down), what a named
// spotlight tracks, the setup's central area, insertion, extraction and base zones, a circle
// zone's radius and the size of a spawn-zone set.
#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "objects/mapobjects/SimDynamic.h"
#include "objects/mapobjects/SimSpotlight.h"
#include "objects/mapobjects/SimTarget.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptQueries.h"
#include "script/VokScriptThings.h"
#include "sim/respawn/EnemyRespawn.h"

namespace {

using namespace vok_script;

constexpr std::uint32_t kFailed = 0xFFFFFFFFu;  // -1
constexpr std::int32_t kBaseCount = 4;

// ---- hidden and shown

bool NoMemberInState(std::uint32_t unit, bool state) {
    switch (LevelOf(unit)) {
    case Level::kCompany: return VokScriptMgr::NoCompanyMemberInState(unit, state);
    case Level::kPlatoon: return VokScriptMgr::NoPlatoonMemberInState(unit, state);
    default: return VokScriptMgr::NoTeamMemberInState(unit, state);
    }
}

// An object by its disabled flag; an organisation hidden when no member is enabled, shown when
// none is disabled.
std::uint32_t HiddenOrShown(VokScriptMgr& s, bool hidden) {
    const std::int32_t id = s.PopInt();
    std::uint32_t objectID = 0;
    if (s.LookupObject(id, objectID)) {
        const VokSimController* object = ControllerOf(objectID);
        KQASSERT_TEXT(object, "controller");
        return Word(object && object->IsDisabled() == hidden);
    }
    std::uint32_t unit = 0;
    if (s.LookupUnit(id, unit)) return Word(NoMemberInState(unit, !hidden));
    KQChannelLine(0, "Scripting query ", hidden ? "IsHidden" : "IsShown",
                  " was called for an unknown or incompatible thing (ScriptID=", id, ")");
    return Word(false);
}

// ---- named map objects

// The named object; null, with the query's line, when none has the name.
const VokSimController* NamedObject(VokScriptMgr& s, const char* query, KQString& name) {
    s.GetScriptString(s.PopInt(), name);
    const VokSimController* object = FindNamedController(name);
    if (!object) KQChannelLine(0, "Scripting query ", query, " refers to unknown object ", name.CStr());
    return object;
}

void Incompatible(const char* query, const KQString& name) {
    KQChannelLine(0, "Scripting query ", query, " refers to incompatible object ", name.CStr());
}

std::uint32_t MapObjectDestroyed(VokScriptMgr& s) {
    KQString name;
    const VokSimController* object = NamedObject(s, "MapObjectDestroyed", name);
    if (!object) return Word(false);
    // A range target counts as destroyed while it is knocked down.
    if (object->IsSimTarget()) {
        const auto* target = dynamic_cast<const SimTarget*>(object);
        return Word(target && !target->IsRaised());
    }
    const auto* dynamic = object->IsSimDynamic() ? dynamic_cast<const SimDynamic*>(object) : nullptr;
    if (!dynamic) {
        Incompatible("MapObjectDestroyed", name);
        return Word(false);
    }
    return Word(dynamic->IsDestroyed());
}

// The named spotlight; null, with the line, for any other object.
const SimSpotlight* NamedSpotlight(VokScriptMgr& s, const char* query) {
    KQString name;
    const VokSimController* object = NamedObject(s, query, name);
    if (!object) return nullptr;
    const auto* spotlight = object->GetClassID() == kClassID_SimSpotlight ? dynamic_cast<const SimSpotlight*>(object) : nullptr;
    if (!spotlight) Incompatible(query, name);
    return spotlight;
}

std::uint32_t SpotlightHasTarget(VokScriptMgr& s) {
    const SimSpotlight* spotlight = NamedSpotlight(s, "SpotlightHasTarget");
    return Word(spotlight && spotlight->HasTarget());
}

std::uint32_t SpotlightGetTarget(VokScriptMgr& s) {
    const SimSpotlight* spotlight = NamedSpotlight(s, "SpotlightGetTarget");
    if (!spotlight) return 0;
    return spotlight->HasTarget() ? Word(s.AddTemporaryObject(spotlight->GetTargetID())) : kFailed;
}

// ---- mission zones

using ZoneTest = bool (*)(const SetupFileZoneEntry& zone, std::int32_t base);

// The first zone of the setup that qualifies, as a temporary zone id; -1 with the line for none.
std::uint32_t FirstZone(VokScriptMgr& s, ZoneTest test, std::int32_t base, const char* query) {
    const SetupFileData* setup = VokScriptMgr::GetMissionSetup();
    KQASSERT_TEXT(setup, "setup");
    for (std::uint32_t i = 0; setup && i < setup->GetNumZones(); ++i) {
        const SetupFileZoneEntry& zone = setup->GetZone(i);
        if (test(zone, base)) return Word(s.AddTemporaryZone(zone.mScriptId));
    }
    if (base < 0) KQChannelLine(0, "Scripting Error: Zone not found for query ", query, ".");
    else KQChannelLine(0, "Scripting Error: Base ", base, " not found for query GetBase.");
    return kFailed;
}

std::uint32_t Base(VokScriptMgr& s) {
    const std::int32_t base = s.PopInt();
    if (base < 0 || base >= kBaseCount) {
        KQChannelLine(0, "Scripting Error: Index ", base, " is out of range for query GetBase.");
        return kFailed;
    }
    return FirstZone(s, [](const SetupFileZoneEntry& zone, std::int32_t b) { return zone.mBase == b; }, base, "GetBase");
}

// The x-y distance between the zone's two points, of a circle zone its radius (a box zone gives
// the distance of its corners); 0 when no zone has the id.
float ZoneRadius(VokScriptMgr& s) {
    const SetupFileZoneEntry* zone = FindSetupZone(s, s.PopInt());
    if (!zone) return 0.0f;
    const float dx = zone->mCorner1.x - zone->mCorner0.x;
    const float dy = zone->mCorner1.y - zone->mCorner0.y;
    return std::sqrt(dx * dx + dy * dy);
}

std::int32_t Truncated(float value) {
    return std::isfinite(value) && std::fabs(value) < 2147483520.0f ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace

VokScriptQueryFn FindMapObjectQuery(std::int32_t id) {
    switch (id) {
    case 53: return [](VokScriptMgr& s) { return HiddenOrShown(s, true); };
    case 54: return [](VokScriptMgr& s) { return HiddenOrShown(s, false); };
    case 58: return &MapObjectDestroyed;
    case 92: return &SpotlightHasTarget;
    case 93: return &SpotlightGetTarget;
    case 88: return [](VokScriptMgr& s) {
        return FirstZone(s, [](const SetupFileZoneEntry& zone, std::int32_t) { return zone.mCentralArea; }, -1, "GetCentralArea");
    };
    case 89: return [](VokScriptMgr& s) {
        return FirstZone(s, [](const SetupFileZoneEntry& zone, std::int32_t) { return zone.mValeIn; }, -1, "GetValeInsertion");
    };
    case 90: return [](VokScriptMgr& s) {
        return FirstZone(s, [](const SetupFileZoneEntry& zone, std::int32_t) { return zone.mValeOut; }, -1, "GetValeExtraction");
    };
    case 91: return &Base;
    case 128: return [](VokScriptMgr& s) { return Word(ZoneRadius(s)); };
    case 129: return [](VokScriptMgr& s) { return Word(Truncated(ZoneRadius(s))); };
    case 108: return [](VokScriptMgr& s) { return EnemyRespawn::Get().GetZoneSetSize(s.PopInt()); };
    case 109: return [](VokScriptMgr& s) { return Word(EnemyRespawn::Get().GetZoneSetSize(s.PopInt()) == 0); };
    default: return nullptr;
    }
}
