/*
 * Runs a fire team's fight from first contact to stand-down. The first run only sets things up: it
 * alerts the members, may change the rule of engagement and pushes one fight onto this behaviour's
 * own script, chosen by the behaviour lying behind it. Later runs execute that script, may ask the
 * platoon for help, and then test whether the fight is over. The started flag and start time are
 * written to the stream, so a fight restored after it began goes on instead of setting up again.
 */
#include "behaviors/TeamEngagementBehavior.h"

#include "ai/AIParams.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/DefendZoneBehavior.h"
#include "behaviors/OpenFightBehavior.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/TeamBehaviors.h"
#include "behaviors/TeamFightQueries.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/VokSimulationMgr.h"
#include "unitai/VehicleAI.h"

using namespace team_fight;

PlatoonAI* PlatoonOfLeader(const FireTeamAI& team) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (!mgr) return nullptr;
    const VokSimController* body = fireteam::Body(team.GetFormationLeader());
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    // Negative numbers cannot name a platoon, so they skip this lookup. A lookup that finds
    // nothing also falls through to the team's own indices below.
    if (body && human && body->GetTeam() >= 0 && human->GetPlatoonID() >= 0)
        if (PlatoonAI* platoon = mgr->GetPlatoonAI(body->GetTeam(), human->GetPlatoonID())) return platoon;
    return mgr->GetPlatoonAI(team.GetCompanyIndex(), team.GetPlatoonIndex());
}

void TeamEngagementBehavior::Reset() {
    mStarted = false;
    mStartTime = 0.0f;
    Behavior::Reset();
}

bool TeamEngagementBehavior::IsDefendingVehicle() const { return IsTopBehavior(kDefendVehicleBehaviorType); }

void TeamEngagementBehavior::ReleaseDefendedVehicle() {
    if (!IsDefendingVehicle()) return;
    // The static cast rests on the type test above; with another fight on top it would treat the
    // wrong class as a vehicle defence.
    static_cast<DefendVehicleBehavior*>(TopBehavior())->ResumeVehicle();
}

void TeamEngagementBehavior::EndEngagement(FireTeamAI& team) {
    Line(GetOwnerID(), "i declare this engagement over");
    ReleaseDefendedVehicle();
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        // Members who cannot take orders are passed over and keep whatever script they have.
        if (!IsAvailable(member)) continue;
        if (HumanAI* human = HumanAI::Of(member)) {
            human->ClearScriptAndStand();
        } else {
            // A member with no HumanAI behind him has no stand order here, so only his script is
            // cleared.
            member->GetAI().Clear();
        }
    }
}

Behavior* TeamEngagementBehavior::ChooseFight(FireTeamAI& team) const {
    // The behaviour behind this one is read but left in place. With nothing behind, the type
    // becomes -1, matches no case and gives an open fight.
    const Behavior* interrupted = GetNext();
    const std::int32_t type = interrupted ? interrupted->Type() : -1;
    const char* prefix = team.GetName().CStr();
    if (type == kEscortVehicleBehaviorType) {
        const auto* escort = static_cast<const EscortVehicleBehavior*>(interrupted);
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        const VokAIMgr* mgr = VokAIMgr::Get();
        VokSimController* vehicle = sim ? sim->FindControllerByName(escort->GetVehicleName().CStr()) : nullptr;
        const auto* driver = vehicle && mgr ? dynamic_cast<const VehicleAI*>(mgr->GetVehicleAI(vehicle)) : nullptr;
        // The vehicle is defended only if it is found by name, has a VehicleAI and that driver is
        // not halt-locked. Otherwise the escort case falls through, and since its type is no zone
        // type it ends as an open fight.
        if (driver && !driver->IsHaltLocked()) {
            Line(GetOwnerID(), prefix, " beginning defend vehicle");
            return DefendVehicleBehavior::Allocate();
        }
    }
    bool zone = type == kTeamDefendZoneBehaviorType;
    if (type == kTeamPatrolZoneBehaviorType) {
        const PlatoonAI* platoon = PlatoonOfLeader(team);
        KQASSERT_TEXT(platoon, "platoonAI");
        // A patrol counts as a zone defence only when the platoon has battle stations: with 0
        // stations, or no platoon, the team fights in the open.
        zone = platoon && platoon->GetNumBattleStations() > 0;
    }
    if (zone) {
        Line(GetOwnerID(), prefix, " beginning defend zone");
        return DefendZoneBehavior::Allocate();
    }
    Line(GetOwnerID(), prefix, " beginning open fight");
    return OpenFightBehavior::Allocate();
}

void TeamEngagementBehavior::Begin(FireTeamAI& team) {
    mStarted = true;
    mStartTime = Now();
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        const VokSimController* body = fireteam::Body(member);
        // The alert is only ever raised: a soldier at 1 goes to 3, one already at 4 stays there.
        if (member && body && body->GetAlertLevel() < 3) member->SetAlertLevel(3);
    }
    if (team.GetCombatROE() == kCombatROEVale) {
        Line(GetOwnerID(), team.GetName().CStr(), ": Engagement initiated, switching from Vale to Assault ROE");
        // The rule changes at once for a script team; the player's squad takes it as an order.
        if (team.IsScriptControlled()) {
            team.SetCombatROE(kCombatROEAssault);
        } else {
            team.SetOrderedCombatROE(kCombatROEAssault);
        }
    }
    PushFront(ChooseFight(team));
}

void TeamEngagementBehavior::CallForHelp(FireTeamAI& team) const {
    // Nothing records that help was asked for, so the request repeats on each run while the time
    // is exceeded, someone is pinned and a contact other than a vehicle is known.
    if (Now() - mStartTime <= AIParam(AIParams::aipCallBackupTime) || !team.IsAnyMemberPinned()) return;
    const FireTeamEnemy* nearest = NearestContact(team, LocationOf(team.GetFormationLeader()), false);
    if (!nearest) return;
    if (PlatoonAI* platoon = PlatoonOfLeader(team)) platoon->RequestHelp(&team, nearest->mLocation);
}

void TeamEngagementBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    // Tested before the start, so a team whose leader is unavailable never begins a fight. A
    // vehicle already under defence is still released, as the behaviour is about to end.
    if (!IsAvailable(team->GetFormationLeader())) {
        completed = true;
        ReleaseDefendedVehicle();
        return;
    }
    if (!mStarted) {
        Begin(*team);
        // The new fight gets its first execution on the next run; the end tests below therefore
        // never see a script that has not been filled yet.
        return;
    }
    if (!IsScriptEmpty()) KQScript::Execute(ai);
    CallForHelp(*team);
    const float sinceContact = Now() - team->GetLastEnemyReportTime();
    // Read after the execution above, so a fight that finishes in this run ends the engagement in
    // the same run.
    bool end = IsScriptEmpty();
    if (!end && !HasContacts(*team))
        end = sinceContact > AIParam(AIParams::aipEndEngagementCooldownNoEnemies);
    // This limit holds even while enemies are still listed. If the two cooldowns were 10 and 30, a
    // team with an empty list would stop once 10 had passed, and one with old entries once 30 had
    // passed, when the stale list is wiped too.
    if (!end && sinceContact > AIParam(AIParams::aipEndEngagementCooldownNoContact)) {
        team->ClearEnemies();
        end = true;
    }
    if (!end) return;
    completed = true;
    EndEngagement(*team);
}

void TeamEngagementBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mStarted ? 1 : 0);
    VokPut<float>(out, mStartTime);
}

bool TeamEngagementBehavior::ReadFields(VokStreamReader& in) {
    const bool started = in.Get<std::uint8_t>() != 0;
    const float start = in.Get<float>();
    // Both values are read into locals first, so a failed stream leaves the members untouched.
    if (!in.Ok()) return false;
    mStarted = started;
    mStartTime = start;
    return true;
}
