/*
 * Answers squad questions from the rules manager's platoon and fire-team records, fetched anew on
 * each call with nothing kept here. Without a manager or a matching team, counts and states are 0,
 * ids are kForceNoObject, names are empty and the company is kNoCompany, so a loop over the counts
 * just does nothing.
 */
#include "simulation/avatars/ISimSquadRoster.h"

#include "frame/system/IKQSystemDirectory.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

std::uint32_t SimRulesRoster::GetFireTeamCount(std::uint32_t company, std::uint32_t platoon) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // The platoon is looked up first, so an unknown one counts as having no teams.
    return rules && rules->GetPlatoon(company, platoon) ? rules->GetNumberOfFireTeams(company, platoon) : 0;
}

std::uint32_t SimRulesRoster::GetMemberCount(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const FireTeam* fireTeam = rules ? rules->GetFireTeam(company, platoon, team) : nullptr;
    return fireTeam ? fireTeam->GetNumberOfMembers() : 0;
}

std::int32_t SimRulesRoster::GetMemberID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                         std::uint32_t member) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const FireTeam* fireTeam = rules ? rules->GetFireTeam(company, platoon, team) : nullptr;
    return fireTeam ? fireTeam->GetMemberID(member) : kForceNoObject;
}

std::int32_t SimRulesRoster::GetMemberState(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                            std::uint32_t member) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const FireTeam* fireTeam = rules ? rules->GetFireTeam(company, platoon, team) : nullptr;
    // An active but routed member gives 0, the same answer as a team that does not exist;
    // VokSimulationMgr::IsSwitchCandidate passes over both alike.
    const bool inPlay = fireTeam && fireTeam->IsMemberActive(member) && !fireTeam->IsMemberRouted(member);
    return inPlay ? kMemberInPlay : 0;
}

KQString SimRulesRoster::GetFireTeamName(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const FireTeam* fireTeam = rules ? rules->GetFireTeam(company, platoon, team) : nullptr;
    return fireTeam ? fireTeam->GetName() : KQString();
}

std::int32_t SimRulesRoster::GetCompanyOfPlayer(std::uint8_t player) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // The company is asked for on the simulation channel, with the player byte wrapped in a
    // KQPlayerID.
    return rules ? rules->FindCompanyOfPlayer(KQPlayerID(player), kSystemChannel_Sim) : kNoCompany;
}

bool SimRulesRoster::CanRespawn(std::uint32_t soldier) const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    return rules && rules->CanRespawn(static_cast<std::int32_t>(soldier));
}
