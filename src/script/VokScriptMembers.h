// VokScriptMembers: the script manager's walk over the members of a unit (a fire team, platoon or
// company of the rules manager's force), for its locations, loops and member tests.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace vok_script {

inline std::uint32_t CompanyOf(std::uint32_t unit) { return unit >> 24; }
inline std::uint32_t PlatoonOf(std::uint32_t unit) { return (unit >> 16) & 0xFF; }
inline std::uint32_t TeamOf(std::uint32_t unit) { return (unit >> 8) & 0xFF; }

// How far up a unit walk reaches.
enum class Level { kTeam, kPlatoon, kCompany };

// What a script id argument names, with its word in the error lines.
enum class Kind { kCompany, kPlatoon, kTeam, kActor };
inline const char* WordOf(Kind kind) {
    switch (kind) {
    case Kind::kCompany: return "Company ";
    case Kind::kPlatoon: return "Platoon ";
    case Kind::kTeam: return "Team ";
    default: return "Actor ";
    }
}

// Calls visit (game object id) for every member of the unit's fire team, platoon or company (fire
// teams by index, members in order) until it answers true; answers whether it did.
template <typename Visit>
inline bool AnyTeamMember(const FireTeam* teaminfo, Visit& visit) {
    KQASSERT(teaminfo);
    if (!teaminfo) return false;
    for (std::uint32_t m = 0; m < teaminfo->GetNumberOfMembers(); ++m) {
        if (visit(static_cast<std::uint32_t>(teaminfo->GetMemberID(m)))) return true;
    }
    return false;
}

template <typename Visit>
inline bool AnyPlatoonMember(const Platoon* platooninfo, Visit& visit) {
    KQASSERT(platooninfo);
    if (!platooninfo) return false;
    for (std::uint32_t t = 0; t < platooninfo->GetNumberOfFireTeams(); ++t) {
        if (AnyTeamMember(platooninfo->GetFireTeam(t), visit)) return true;
    }
    return false;
}

template <typename Visit>
inline bool AnyMember(std::uint32_t unit, Level level, Visit visit) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules) return false;
    const std::uint32_t c = CompanyOf(unit);
    if (level == Level::kTeam) return AnyTeamMember(rules->GetFireTeam(c, PlatoonOf(unit), TeamOf(unit)), visit);
    if (level == Level::kPlatoon) return AnyPlatoonMember(rules->GetPlatoon(c, PlatoonOf(unit)), visit);
    const Company* companyinfo = c < rules->GetNumberOfCompanies() ? rules->GetCompany(c) : nullptr;
    KQASSERT(companyinfo);
    if (!companyinfo) return false;
    for (std::uint32_t p = 0; p < companyinfo->GetNumberOfPlatoons(); ++p) {
        if (AnyPlatoonMember(companyinfo->GetPlatoon(p), visit)) return true;
    }
    return false;
}

}  // namespace vok_script
