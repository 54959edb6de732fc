// The queries about soldiers and the organisations they belong to: life and the members still in
// play, membership, last shooters, the player's side, company scores and colours, escorts, the
// demolition charges and rockets a platoon carries, platoon orders and respawns. Results that
// name a soldier or a unit are temporary ids; an id whose record or object is gone yields the
// query's failure value.
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "behaviors/CaptiveBehaviors.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "script/VokScriptAI.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptQueries.h"
#include "script/VokScriptResponses.h"
#include "script/VokScriptThings.h"
#include "sim/objects/IInventory.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace {

using namespace vok_script;

// Returned as it stands, without Word, because it already is the result word: read as a signed
// number, its 32 set bits are -1. Queries that yield an id or a unit fail with it, while counts
// and yes/no queries fail with 0.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;  // -1
// Both failures of CompanyColour give this colour, the unbound id and the missing record, so a
// script cannot tell either from a company that really has squad 2.
constexpr std::int32_t kDefaultColour = 2;
constexpr std::int32_t kDemoChargeType = 1;
// Added once for each carrier who can respawn, in place of what he carries now, so that a total of
// 1000 or more shows the supply is not limited to the items in hand.
constexpr std::uint32_t kRespawnableCarrier = 1000;

// The manager can be absent, so the functions below test the pointer before they use it and then
// give their failure value.
VokRulesMgr* Rules() { return VokRulesMgr::Get(); }

// Turns a script id into a game object id. The id is written to objectID, and callers use it only
// after true. The text in kind ends with a space because the number follows it directly in the
// line.
bool LookupObjectOrSay(const VokScriptMgr& s, std::int32_t id, std::uint32_t& objectID, const char* kind,
                       const char* query) {
    if (s.LookupObject(id, objectID)) return true;
    KQChannelLine(0, "Scripting Error: ", kind, id, " not found for query ", query, ".");
    return false;
}

// The twin of LookupObjectOrSay for organisations. What it writes is no object id but a packed
// unit, to be taken apart with CompanyOf, PlatoonOf and TeamOf; the two kinds of number must not
// be mixed.
bool LookupUnitOrSay(const VokScriptMgr& s, std::int32_t id, std::uint32_t& unit, const char* kind, const char* query) {
    if (s.LookupUnit(id, unit)) return true;
    KQChannelLine(0, "Scripting Error: ", kind, id, " not found for query ", query, ".");
    return false;
}

// ---- life and size

std::uint32_t ActorActive(VokScriptMgr& s) {
    // The id is kept in a local because the query has two different failures: a tag that was never
    // bound, and a bound tag whose object no longer has a controller. Each has its own line, and
    // both answer false.
    const std::int32_t actor = s.PopInt();
    std::uint32_t objectID = 0;
    if (!s.LookupObject(actor, objectID)) {
        KQChannelLine(0, "Scripting query ActorActive was called with an uninitialized actor tag!");
        return Word(false);
    }
    const VokSimController* object = ControllerOf(objectID);
    if (!object) {
        KQChannelLine(0, "Scripting query ActorActive was called for an unknown actor!");
        return Word(false);
    }
    // Active means no more than not dead here. IsActive is not asked, unlike in the perception
    // queries, where an observer must be both active and alive.
    return Word(!object->IsDead());
}

std::uint32_t FirstActiveActor(VokScriptMgr& s) {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    // The list ends at the tail controller, which is a marker and is not examined itself; the null
    // test covers a missing manager and a chain that ends early. The first living human in list
    // order wins, whatever his side.
    for (VokSimController* c = sim ? sim->GetFirstController() : nullptr; c && c != sim->GetTail(); c = c->GetNext()) {
        if (c->IsSimHuman() && !c->IsDead()) return Word(s.AddTemporaryObject(c->GetGameObjectID()));
    }
    KQChannelLine(0, "Scripting query GetFirstActiveActor could not find any active actors!");
    return kFailed;
}

std::uint32_t FirstActiveCompany(VokScriptMgr& s) {
    const VokRulesMgr* rules = Rules();
    // Companies are tried by rising index, so with companies 1 and 2 both in play the answer is 1.
    // Without a rules manager the loop does not run and the query ends in the failure line.
    for (std::uint32_t c = 0; rules && c < rules->GetNumberOfCompanies(); ++c) {
        if (rules->CountCompanyMembersInPlay(c) != 0) return Word(s.AddTemporaryUnit(MakeUnit(c)));
    }
    KQChannelLine(0, "Scripting query GetFirstActiveCompany could not find any active companies!");
    return kFailed;
}

// Counts the members whom the rules manager still regards as in play. The record gives only the
// number of slots; the four indices must name that same team, or the count would mix one team's
// size with another's members.
std::uint32_t TeamInPlay(const VokRulesMgr& rules, std::uint32_t c, std::uint32_t p, std::uint32_t t,
                         const FireTeam& team) {
    std::uint32_t count = 0;
    for (std::uint32_t m = 0; m < team.GetNumberOfMembers(); ++m)
        if (rules.IsMemberInPlay(c, p, t, m)) ++count;
    return count;
}

std::uint32_t CurrentTeamSize(VokScriptMgr& s) {
    std::uint32_t unit = 0;
    if (!LookupUnitOrSay(s, s.PopInt(), unit, "Team ", "GetCurrentTeamSize")) return 0;
    const VokRulesMgr* rules = Rules();
    // A missing manager and a missing team both end as a null teaminfo, so one test covers the
    // two. That is also why rules can be dereferenced below once teaminfo is known to be set.
    const FireTeam* teaminfo = rules ? rules->GetFireTeam(CompanyOf(unit), PlatoonOf(unit), TeamOf(unit)) : nullptr;
    KQASSERT_TEXT(teaminfo, "teaminfo");
    return teaminfo ? TeamInPlay(*rules, CompanyOf(unit), PlatoonOf(unit), TeamOf(unit), *teaminfo) : 0;
}

std::uint32_t CurrentPlatoonSize(VokScriptMgr& s) {
    std::uint32_t unit = 0;
    if (!LookupUnitOrSay(s, s.PopInt(), unit, "Platoon ", "GetCurrentPlatoonSize")) return 0;
    const VokRulesMgr* rules = Rules();
    const Platoon* platooninfo = rules ? rules->GetPlatoon(CompanyOf(unit), PlatoonOf(unit)) : nullptr;
    KQASSERT_TEXT(platooninfo, "platooninfo");
    std::uint32_t count = 0;
    // A non-null platooninfo implies a non-null rules, so the loop condition guards both. The team
    // index t counts from 0 within the platoon and is passed on together with the company and
    // platoon taken from the unit.
    for (std::uint32_t t = 0; platooninfo && t < platooninfo->GetNumberOfFireTeams(); ++t)
        count += TeamInPlay(*rules, CompanyOf(unit), PlatoonOf(unit), t, *platooninfo->GetFireTeam(t));
    return count;
}

std::uint32_t CurrentCompanySize(VokScriptMgr& s) {
    std::uint32_t unit = 0;
    if (!LookupUnitOrSay(s, s.PopInt(), unit, "Company ", "GetCurrentCompanySize")) return 0;
    const VokRulesMgr* rules = Rules();
    // The rules manager counts a whole company itself, so there is no walk over platoons and teams
    // here as there is for the smaller units. Without a manager the size is 0, the same as for a
    // company with nobody left.
    return rules ? rules->CountCompanyMembersInPlay(CompanyOf(unit)) : 0;
}

std::uint32_t ActorWounded(VokScriptMgr& s) {
    std::uint32_t objectID = 0;
    if (!LookupObjectOrSay(s, s.PopInt(), objectID, "Actor ", "ActorWounded")) return Word(false);
    const VokSimController* object = ControllerOf(objectID);
    // An object that is gone counts as not wounded and, unlike an unbound id, leaves no line in
    // the log.
    return Word(object && object->IsStatusSet());
}

// ---- membership

std::uint32_t ActorTeam(VokScriptMgr& s) {
    std::uint32_t objectID = 0;
    if (!LookupObjectOrSay(s, s.PopInt(), objectID, "Actor ", "GetActorTeam")) return kFailed;
    const VokSimController* object = ControllerOf(objectID);
    KQASSERT_TEXT(object, "obj");
    if (!object) return kFailed;
    // The cast lets one comparison reject both ends of the range: a team of -1 becomes 4294967295,
    // which is not below the number of companies, so companyinfo stays null and the query fails.
    const auto c = static_cast<std::uint32_t>(object->GetTeam());
    const VokRulesMgr* rules = Rules();
    const Company* companyinfo = rules && c < rules->GetNumberOfCompanies() ? rules->GetCompany(c) : nullptr;
    KQASSERT_TEXT(companyinfo, "companyinfo");
    if (!companyinfo) return kFailed;
    // The fire team is found by searching the company's records for the object's id, platoon by
    // platoon, not by asking the soldier. The search stays within the company of the controller's
    // current team, and the first match gives the platoon and team indices for the unit.
    for (std::uint32_t p = 0; p < companyinfo->GetNumberOfPlatoons(); ++p) {
        const Platoon* platoon = companyinfo->GetPlatoon(p);
        for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t) {
            const FireTeam* team = platoon->GetFireTeam(t);
            for (std::uint32_t m = 0; m < team->GetNumberOfMembers(); ++m) {
                if (static_cast<std::uint32_t>(team->GetMemberID(m)) == objectID)
                    return Word(s.AddTemporaryUnit(MakeUnit(c, p, t)));
            }
        }
    }
    KQASSERT_TEXT(false, "found");
    return 0;
}

std::uint32_t ActorPlatoon(VokScriptMgr& s) {
    std::uint32_t objectID = 0;
    if (!LookupObjectOrSay(s, s.PopInt(), objectID, "Actor ", "GetActorPlatoon")) return kFailed;
    const VokSimController* object = ControllerOf(objectID);
    const ISimHuman* human = HumanOf(objectID);
    KQASSERT_TEXT(human, "human");
    // Both views of the object are needed, since the controller knows the company and the human
    // knows the platoon. A vehicle has a controller but is no human, so it fails here.
    if (!object || !human) return kFailed;
    return Word(s.AddTemporaryUnit(MakeUnit(static_cast<std::uint32_t>(object->GetTeam()),
                                            static_cast<std::uint32_t>(human->GetPlatoonID()))));
}

// Shared by the actor and the vehicle query, which differ only in the words of their error line.
// The kind of the object is not checked: whatever has a controller yields the company of its team.
std::uint32_t ObjectCompany(VokScriptMgr& s, const char* kind, const char* query) {
    std::uint32_t objectID = 0;
    if (!LookupObjectOrSay(s, s.PopInt(), objectID, kind, query)) return kFailed;
    const VokSimController* object = ControllerOf(objectID);
    KQASSERT_TEXT(object, "obj");
    if (!object) return kFailed;
    return Word(s.AddTemporaryUnit(MakeUnit(static_cast<std::uint32_t>(object->GetTeam()))));
}

std::uint32_t ObjectShooter(VokScriptMgr& s, const char* kind, const char* query) {
    std::uint32_t objectID = 0;
    if (!LookupObjectOrSay(s, s.PopInt(), objectID, kind, query)) return kFailed;
    const VokSimController* object = ControllerOf(objectID);
    KQASSERT_TEXT(object, "obj");
    // An attacker id of -1 means that nobody has hit the object yet. It has to be caught before
    // the cast below, which would turn it into 4294967295 and bind a temporary id to an object
    // that does not exist.
    if (!object || object->GetLastAttackerID() == -1) return kFailed;
    // The attacker is not looked up, so the temporary id may name a shooter who has since gone.
    // Queries that take the id later find that out through their own controller test.
    return Word(s.AddTemporaryObject(static_cast<std::uint32_t>(object->GetLastAttackerID())));
}

std::uint32_t ActorByName(VokScriptMgr& s) {
    KQString name;
    s.GetScriptString(s.PopInt(), name);
    const VokSimController* object = FindNamedController(name);
    if (!object) {
        KQChannelLine(0, "Scripting query GetActorByName refers to unknown object ", name.CStr());
        return kFailed;
    }
    // A name can also belong to a vehicle or another object with a controller. Those are refused
    // with a line of their own, so the log tells a misspelt name from a name of the wrong kind.
    if (!object->IsSimHuman()) {
        KQChannelLine(0, "Scripting query GetActorByName refers to incompatible object ", name.CStr());
        return kFailed;
    }
    return Word(s.AddTemporaryObject(object->GetGameObjectID()));
}

// ---- the player's side

std::uint32_t PlayerActor(VokScriptMgr& s) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t avatar = state ? state->GetAvatarID(state->GetFirstActivePlayerNdx()) : kFailed;
    return Word(s.AddTemporaryObject(avatar));
}

std::uint32_t PlayerPlatoon(VokScriptMgr& s) {
    std::int32_t company = 0;
    std::int32_t platoon = 0;
    const VokRulesMgr* rules = Rules();
    // Both numbers are filled in by the call and hold meaning only when it returns true; the unit
    // is therefore built after this test.
    if (!rules || !rules->GetPlayerPlatoon(company, platoon)) {
        KQChannelLine(0, "Script Error: Player platoon not found for query GetPlayerPlatoon.");
        return kFailed;
    }
    return Word(s.AddTemporaryUnit(MakeUnit(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon))));
}

std::uint32_t PlayerCompany(VokScriptMgr& s) {
    const VokRulesMgr* rules = Rules();
    // The player's company is taken to be the friendly company with the lowest index. Further
    // friendly companies are not reached, and the player's own soldier is not consulted.
    for (std::uint32_t c = 0; rules && c < rules->GetNumberOfCompanies(); ++c) {
        if (rules->GetCompany(c)->IsFriendly()) return Word(s.AddTemporaryUnit(MakeUnit(c)));
    }
    KQChannelLine(0, "Script Error: Player company not found for query GetPlayerCompany.");
    return kFailed;
}

// ---- companies

// The company index of a bound company id; false, with the line, for an unbound one.
bool LookupCompany(const VokScriptMgr& s, std::int32_t id, const char* query, std::uint32_t& index) {
    std::uint32_t unit = 0;
    if (!s.LookupUnit(id, unit)) {
        KQChannelLine(0, "Scripting query ", query, " could not find company ", id);
        return false;
    }
    index = CompanyOf(unit);
    return true;
}

// The company's record; null when it is gone.
const Company* CompanyAt(std::uint32_t index) {
    const VokRulesMgr* rules = Rules();
    return rules && index < rules->GetNumberOfCompanies() ? rules->GetCompany(index) : nullptr;
}

std::uint32_t CompanyScore(VokScriptMgr& s) {
    std::uint32_t index = 0;
    // An unbound id and a vanished record both score 0, so a script cannot tell them from a
    // company that has earned nothing. Only the unbound id leaves an error line.
    if (!LookupCompany(s, s.PopInt(), "GetCompanyScore", index)) return 0;
    const Company* company = CompanyAt(index);
    if (!company) return 0;
    KQChannelLine(0, "GetCompanyScore: index - ", index, " Name - ", company->GetName().CStr(), " Score - ",
                  company->GetScore());
    return Word(company->GetScore());
}

std::uint32_t CompanyPresent(VokScriptMgr& s) {
    std::uint32_t index = 0;
    if (!LookupCompany(s, s.PopInt(), "CompanyPresent", index)) return Word(false);
    // Presence does not come from the company record, as score and colour do, but from the set of
    // systems: a company is present when its set is not the empty one.
    return Word(ScriptCompanySystems(index) != kSystemIDSet_Empty);
}

std::uint32_t CompanyColour(VokScriptMgr& s) {
    std::uint32_t index = 0;
    if (!LookupCompany(s, s.PopInt(), "GetCompanyColor", index)) return Word(kDefaultColour);
    const Company* companyinfo = CompanyAt(index);
    KQASSERT_TEXT(companyinfo, "companyinfo");
    return Word(companyinfo ? companyinfo->GetSquad() : kDefaultColour);
}

// No record counts a soldier's kills: every company's count is 0.
std::uint32_t CompanyKills(std::uint32_t) { return 0; }

std::uint32_t KillsCompany(VokScriptMgr& s) {
    std::uint32_t index = 0;
    return LookupCompany(s, s.PopInt(), "GetKillsCompany", index) ? CompanyKills(index) : 0;
}

std::uint32_t CompanyWithMostKills(VokScriptMgr& s) {
    const VokRulesMgr* rules = Rules();
    std::uint32_t best = 0;
    std::uint32_t bestCompany = 0;
    // Starts as a tie so that a field in which nobody has a kill names no winner. With counts 3,
    // 5, 4 company 1 wins; with 3, 5, 5 the third company equals the best, sets the tie again and
    // the query fails. A later, higher count clears the tie.
    bool tie = true;
    for (std::uint32_t c = 0; rules && c < rules->GetNumberOfCompanies(); ++c) {
        const std::uint32_t kills = CompanyKills(c);
        if (kills > best) {
            best = kills;
            bestCompany = c;
            tie = false;
        } else if (kills == best) {
            tie = true;
        }
    }
    return tie ? kFailed : Word(s.AddTemporaryUnit(MakeUnit(bestCompany)));
}

// ---- escorts

// The leader's head behaviour when it is a hostage's or a captive's; null otherwise.
const Behavior* EscortBehavior(const FireTeamAI& ai) {
    // The whole team is judged by its formation leader: if he is neither hostage nor captive, the
    // team is not being escorted, whatever state the other members are in.
    const HumanAI* leader = HumanAI::Of(ai.GetFormationLeader());
    if (!leader || leader->IsScriptEmpty()) return nullptr;
    const Behavior* top = leader->TopBehavior();
    // These two types are the only ones let through, and EscortCompany relies on that when it
    // casts the result. The type is tested before top is dereferenced in the next line.
    if (!leader->IsTopBehavior(kHostageBehaviorType) && !leader->IsTopBehavior(kCaptiveBehaviorType)) return nullptr;
    return top->IsScriptEmpty() ? nullptr : top;
}

// The unit of a popped id; false, with the line (its head, the id, its tail), when it is unbound.
bool PopUnitOrSay(VokScriptMgr& s, std::uint32_t& unit, const char* head, const char* tail) {
    const std::int32_t id = s.PopInt();
    if (s.LookupUnit(id, unit)) return true;
    KQChannelLine(0, head, id, tail);
    return false;
}

// Null stands for an unbound id as well as for a team without an AI. Both callers treat the two
// alike: not escorted, and no escort company.
const FireTeamAI* EscortedTeam(VokScriptMgr& s, const char* missing) {
    std::uint32_t unit = 0;
    if (!PopUnitOrSay(s, unit, missing, "")) return nullptr;
    const FireTeamAI* ai = FireTeamAIOf(unit);
    KQASSERT_TEXT(ai, "ai");
    return ai;
}

std::uint32_t BeingEscorted(VokScriptMgr& s) {
    const FireTeamAI* ai = EscortedTeam(s, "Scripting query IsBeingEscorted could not find team ");
    return Word(ai && EscortBehavior(*ai));
}

std::uint32_t EscortCompany(VokScriptMgr& s) {
    const FireTeamAI* ai = EscortedTeam(s, "Scripting query GetEscortCompany could not find team ");
    const Behavior* escort = ai ? EscortBehavior(*ai) : nullptr;
    if (!escort) return kFailed;
    // Anything that is not a hostage behaviour is cast to a captive one, which holds because
    // EscortBehavior returns just those two types. A third type admitted there would need its own
    // branch here, or the static_cast would read the wrong class.
    const std::int32_t escortID = escort->Type() == kHostageBehaviorType
                                      ? static_cast<const HostageBehavior*>(escort)->GetLeaderID()
                                      : static_cast<const CaptiveBehavior*>(escort)->GetCapturerID();
    // An id of -1 means that no leader or capturer is recorded. A recorded escorter who is gone
    // gives a null controller and leads to the same failure.
    const VokSimController* escorter = escortID == -1 ? nullptr : ControllerOf(static_cast<std::uint32_t>(escortID));
    return escorter ? Word(s.AddTemporaryUnit(MakeUnit(static_cast<std::uint32_t>(escorter->GetTeam())))) : kFailed;
}

// ---- platoon equipment, orders and respawns

// What a counting item adds; -1 for an item that does not count.
using ItemAmount = std::int64_t (*)(IInventoryItem& item);

std::int64_t DemoCharges(IInventoryItem& item) {
    // The answer -1 differs from 0 on purpose: an item of the wrong kind is passed over, while a
    // charge with a count of 0 still marks its owner as a carrier, which matters for those who can
    // respawn.
    if (!item.IsHandHeldItem() || item.GetItemType() != kDemoChargeType) return -1;
    return item.GetCount();
}

std::int64_t Rockets(IInventoryItem& item) {
    const IFirearm* gun = item.IsFirearm() ? item.GetFirearmConst() : nullptr;
    // A launcher without rounds returns 0, not -1, so a soldier who can respawn counts as a
    // carrier even when his launcher is empty at the moment.
    if (!gun || !gun->IsAT4()) return -1;
    return gun->TotalRounds();
}

std::uint32_t PlatoonEquipment(VokScriptMgr& s, const char* query, ItemAmount amount) {
    std::uint32_t unit = 0;
    if (!LookupUnitOrSay(s, s.PopInt(), unit, "Platoon ", query)) return 0;
    const VokRulesMgr* rules = Rules();
    std::uint32_t counter = 0;
    // The walk is used to add up, not to find somebody: each path of the callback returns false,
    // so that no member is reported as the match and the remaining ones are visited too.
    AnyMember(unit, Level::kPlatoon, [&](std::uint32_t objectID) {
        ISimHuman* human = HumanOf(objectID);
        const VokSimController* object = ControllerOf(objectID);
        if (!human || !object) return false;
        const bool respawns = rules && rules->CanRespawn(static_cast<std::int32_t>(objectID));
        // A dead soldier's equipment is lost to the platoon unless he can come back, in which case
        // it is counted as if he were alive.
        if (object->IsDead() && !respawns) return false;
        const IInventory* inventory = human->GetInventory();
        KQASSERT_TEXT(inventory, "inventory");
        const std::uint32_t slots = inventory ? inventory->GetItemCount() : 0;
        for (std::uint32_t slot = 0; slot < slots; ++slot) {
            // The cast gives null for an empty slot or an object that is no inventory item; such
            // slots then count as -1 and are skipped.
            auto* item = dynamic_cast<IInventoryItem*>(inventory->GetItem(static_cast<std::int32_t>(slot)));
            const std::int64_t added = item ? amount(*item) : -1;
            if (added < 0) continue;
            // One matching item is enough for a soldier who can respawn, so the search of his
            // inventory stops. A platoon with one lasting soldier carrying 2 charges and one
            // respawning soldier carrying 3 yields 2 + 1000 = 1002, not 5 or 2000.
            if (respawns) {
                counter += kRespawnableCarrier;
                break;
            }
            counter += static_cast<std::uint32_t>(added);
        }
        return false;
    });
    return counter;
}

const PlatoonAI* PlatoonOrders(VokScriptMgr& s, const char* missing) {
    std::uint32_t unit = 0;
    // A platoon that is bound but has no AI gives null without a line; only the unbound id is
    // reported.
    return PopUnitOrSay(s, unit, "Script Error: Platoon ", missing) ? PlatoonAIOf(unit) : nullptr;
}

std::uint32_t PlatoonHasOrder(VokScriptMgr& s) {
    const PlatoonAI* ai = PlatoonOrders(s, " not found for query PlatoonHasOrder");
    return Word(ai && !ai->IsScriptEmpty());
}

std::uint32_t PlatoonOrderCompleted(VokScriptMgr& s) {
    const PlatoonAI* ai = PlatoonOrders(s, " not found for query PlatoonOrderCompleted");
    const Behavior* current = ai ? ai->GetCurrentBehavior() : nullptr;
    // A platoon without a current behaviour answers false, so a script that waits for completion
    // does not take a platoon that never had an order for one that has finished.
    return Word(current && current->IsOrderCompleted());
}

std::uint32_t PlatoonRespawnsUsed(VokScriptMgr& s) {
    std::uint32_t unit = 0;
    if (!PopUnitOrSay(s, unit, "Script Error: Platoon ", " not found for query PlatoonRespawnsUsed")) return 0;
    // The respawn records are keyed by the packed unit as a signed number, the same key that
    // PlatoonRespawnBegin uses to create them. The script's own id would not find the record.
    const auto platoon = static_cast<std::int32_t>(unit);
    return EnemyRespawn::Get().FindPlatoon(platoon) ? Word(EnemyRespawn::Get().GetRespawnsUsed(platoon)) : 0;
}

}  // namespace

// Maps the number used by scripts to its query; null means that the number is not one of this
// group. The numbers are part of the script data, so a case may be moved within the switch but not
// renumbered.
VokScriptQueryFn FindOrganisationQuery(std::int32_t id) {
    switch (id) {
    case 29: return &ActorActive;
    // The 0u fixes the type of the conditional expression, and so the lambda's return type, as
    // unsigned like the other queries.
    case 30: return [](VokScriptMgr&) { return Rules() ? Rules()->CountMembersInPlay() : 0u; };
    case 31: return &FirstActiveActor;
    case 32: return [](VokScriptMgr&) { return Rules() ? Rules()->CountCompaniesInPlay() : 0u; };
    case 33: return &FirstActiveCompany;
    case 34: return &CurrentTeamSize;
    case 77: return &CurrentPlatoonSize;
    case 35: return &CurrentCompanySize;
    case 87: return &ActorWounded;
    case 36: return &ActorTeam;
    case 96: return &ActorPlatoon;
    case 37: return [](VokScriptMgr& s) { return ObjectCompany(s, "Actor ", "GetActorCompany"); };
    case 38: return [](VokScriptMgr& s) { return ObjectCompany(s, "Vehicle ", "GetVehicleCompany"); };
    case 39: return [](VokScriptMgr& s) { return ObjectShooter(s, "Actor ", "GetActorShooter"); };
    case 40: return [](VokScriptMgr& s) { return ObjectShooter(s, "Vehicle ", "GetVehicleShooter"); };
    case 127: return &ActorByName;
    case 48: return &PlayerActor;
    case 49: return &PlayerPlatoon;
    case 50: return &PlayerCompany;
    case 95: return &CompanyScore;
    case 97: return &CompanyPresent;
    case 99: return &CompanyColour;
    case 19: return &KillsCompany;
    case 23: return &CompanyWithMostKills;
    case 61: return &BeingEscorted;
    case 62: return &EscortCompany;
    case 81: return [](VokScriptMgr& s) { return PlatoonEquipment(s, "PlatoonDemoChargeCount", &DemoCharges); };
    case 82: return [](VokScriptMgr& s) { return PlatoonEquipment(s, "PlatoonAntiTankRocketCount", &Rockets); };
    case 124: return &PlatoonHasOrder;
    case 125: return &PlatoonOrderCompleted;
    case 126: return &PlatoonRespawnsUsed;
    default: return nullptr;
    }
}
