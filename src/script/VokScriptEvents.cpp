// The host's event handlers: soldiers killed, shot in the head, wounded or incapacitated (the actor,
// member and whole-unit triggers), vehicles destroyed, gunshots, respawns and script effects. Each
// checks its sender and payload before it looks anything up; an id that names no live soldier, or
// one whose company, platoon or fire team is missing, fires nothing.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptTriggers.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

using TriggerBase = VokScriptMgr::TriggerBase;

namespace {

// The triggers of one kind of event, in the order the unit sequence fires them.
struct UnitTriggers {
    TriggerBase& anyActor;
    TriggerBase& actor;
    TriggerBase& teamMember;
    TriggerBase& platoonMember;
    TriggerBase& companyMember;
    TriggerBase& team;
    TriggerBase& platoon;
    TriggerBase& company;
};

// What keeps a member from counting as down.
enum class DownTest { kDead, kDown, kWounded };

// Payload 0, the soldier's (or object's) game object id.
bool ReadObjectID(const KQGameMessage* msg, const char* who, std::uint32_t& id) {
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, who)) return false;
    id = msg->GetPayloadUInt(0);
    return true;
}

IVokSimController* FindController(std::uint32_t id) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? objects->GetVokSimController(id) : nullptr;
}

// The member still counts (is not down) under the test.
bool IsStillUp(const VokRulesMgr& rules, const FireTeam& team, std::uint32_t member, DownTest test) {
    const std::int32_t id = team.GetMemberID(member);
    if (test == DownTest::kDead) return team.IsMemberActive(member) || rules.CanRespawn(id);
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    const ISimHuman* human = objects ? objects->GetSimHuman(static_cast<std::uint32_t>(id)) : nullptr;
    // A member whose soldier is gone cannot get up again.
    if (!human) return false;
    return test == DownTest::kDown ? !human->IsDown() : !human->IsStatusSet();
}

bool IsTeamDownExcept(const VokRulesMgr& rules, const FireTeam* team, std::int32_t except, DownTest test) {
    if (!team) return true;
    for (std::uint32_t m = 0; m < team->GetNumberOfMembers(); ++m) {
        if (team->GetMemberID(m) != except && IsStillUp(rules, *team, m, test)) return false;
    }
    return true;
}

bool IsPlatoonDownExcept(const VokRulesMgr& rules, const Platoon* platoon, std::int32_t except, DownTest test) {
    for (std::uint32_t t = 0; platoon && t < platoon->GetNumberOfFireTeams(); ++t) {
        if (!IsTeamDownExcept(rules, platoon->GetFireTeam(t), except, test)) return false;
    }
    return true;
}

bool IsCompanyDownExcept(const VokRulesMgr& rules, const Company* company, std::int32_t except, DownTest test) {
    for (std::uint32_t p = 0; company && p < company->GetNumberOfPlatoons(); ++p) {
        if (!IsPlatoonDownExcept(rules, company->GetPlatoon(p), except, test)) return false;
    }
    return true;
}

}  // namespace

// The actor and member triggers, then the team, platoon and company ones while each is down apart
// from this soldier.
static void FireUnitSequence(VokScriptMgr::PendingList& pending, std::uint32_t id, const UnitTriggers& t, DownTest test) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    const ISimHuman* human = objects ? objects->GetSimHuman(id) : nullptr;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!human || !rules || human->GetTeam() < 0 || human->GetPlatoonID() < 0 || human->GetFireTeamID() < 0) return;
    const std::uint32_t c = static_cast<std::uint32_t>(human->GetTeam());
    const Company* company = c < rules->GetNumberOfCompanies() ? rules->GetCompany(c) : nullptr;
    const std::uint32_t p = static_cast<std::uint32_t>(human->GetPlatoonID());
    const Platoon* platoon = company && p < company->GetNumberOfPlatoons() ? company->GetPlatoon(p) : nullptr;
    const std::uint32_t f = static_cast<std::uint32_t>(human->GetFireTeamID());
    const FireTeam* team = platoon && f < platoon->GetNumberOfFireTeams() ? platoon->GetFireTeam(f) : nullptr;
    if (!team) return;
    const std::int32_t except = static_cast<std::int32_t>(id);
    t.anyActor.FireObject(pending, id);
    t.actor.FireObject(pending, id);
    t.teamMember.FireTeam(pending, team);
    t.platoonMember.FirePlatoon(pending, platoon);
    t.companyMember.FireCompany(pending, company);
    if (!IsTeamDownExcept(*rules, team, except, test)) return;
    t.team.FireTeam(pending, team);
    if (!IsPlatoonDownExcept(*rules, platoon, except, test)) return;
    t.platoon.FirePlatoon(pending, platoon);
    if (!IsCompanyDownExcept(*rules, company, except, test)) return;
    t.company.FireCompany(pending, company);
}


// A soldier's event from this console: its unit sequence, while the family fires at all.
static void HandleSoldierEvent(KQGameMessage* msg, const char* who, VokScriptMgr::PendingList& pending, const UnitTriggers& t,
                               DownTest test, bool fires) {
    std::uint32_t id = 0;
    if (!msg || !ReadObjectID(msg, who, id) || !fires) return;
    FireUnitSequence(pending, id, t, test);
}

// The eight triggers of a family, by the family's name.
#define VOK_UNIT_TRIGGERS(X)                                                                                          \
    UnitTriggers {                                                                                                    \
        Trig##X##AnyActor::Get(), Trig##X##Actor::Get(), Trig##X##TeamMember::Get(), Trig##X##PlatoonMember::Get(), \
            Trig##X##CompanyMember::Get(), Trig##X##Team::Get(), Trig##X##Platoon::Get(), Trig##X##Company::Get()    \
    }

// Deaths count only once the pre-action step has run.
void VokScriptMgr::HandleHumanKilled(KQGameMessage* msg) {
    HandleSoldierEvent(msg, "VokScriptMgr::HandleHumanKilled", mPendingBlocks, VOK_UNIT_TRIGGERS(Death), DownTest::kDead,
                       mPreActionFired);
}
void VokScriptMgr::HandleHumanHeadShot(KQGameMessage* msg) {
    HandleSoldierEvent(msg, "VokScriptMgr::HandleHumanHeadShot", mPendingBlocks, VOK_UNIT_TRIGGERS(HeadShot), DownTest::kDown,
                       true);
}
void VokScriptMgr::HandleHumanWounded(KQGameMessage* msg) {
    HandleSoldierEvent(msg, "VokScriptMgr::HandleHumanWounded", mPendingBlocks, VOK_UNIT_TRIGGERS(Wounded), DownTest::kWounded,
                       true);
}
void VokScriptMgr::HandleHumanIncapacitated(KQGameMessage* msg) {
    HandleSoldierEvent(msg, "VokScriptMgr::HandleHumanIncapacitated", mPendingBlocks, VOK_UNIT_TRIGGERS(Incapacitated),
                       DownTest::kDown, true);
}
#undef VOK_UNIT_TRIGGERS

void VokScriptMgr::HandleVehicleDamaged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokScriptMgr::HandleVehicleDamaged";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUShort}, kWho)) return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    if ((msg->GetPayloadUShort(2) & 1u) == 0) return;
    const IVokSimController* controller = FindController(id);
    KQASSERT(controller);
    if (!controller || !controller->IsSimVehicle()) return;
    TrigDeathVehicle::Get().FireObject(mPendingBlocks, id);
}

void VokScriptMgr::HandleGunshot(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokScriptMgr::HandleGunshot";
    std::uint32_t id = 0;
    if (!msg || !ReadObjectID(msg, kWho, id)) return;
    // Only the system that owns the shooter reports its shots.
    const IVokSimController* shooter = FindController(id);
    const KQSenderRight owner = shooter ? KQSenderRight::OwnerOf(shooter->GetOwner()) : KQSenderRight::LocalOnly();
    if (!KQMaySend(msg, {KQSenderRight::LocalOnly(), owner}, kWho)) return;
    TrigActorFired::Get().FireObject(mPendingBlocks, id);
}

void VokScriptMgr::HandleRespawnHuman(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokScriptMgr::HandleRespawnHuman";
    std::uint32_t id = 0;
    if (!msg || !ReadObjectID(msg, kWho, id)) return;
    TrigRespawn::Get().FireObject(mPendingBlocks, id);
}

void VokScriptMgr::HandleTriggerScriptEffect(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokScriptMgr::HandleTriggerScriptEffect";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    TrigEffectActivated::Get().FireName(mPendingBlocks, KQString(msg->GetPayloadString(0)));
}
