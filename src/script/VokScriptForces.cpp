// VokScriptForces: platoons the script generates, and the walks over a unit's members that the
// loop responses and member tests use.

#include <cstdio>

#include "core/debug/KQDebugger.h"
#include "core/math/KQRandomStreams.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileUnitEntries.h"
#include "script/VokScriptMembers.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptTriggers.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IVokSimController.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"

using vok_script::AnyMember;
using vok_script::Level;

namespace {

// Builds whole platoons at a script's request and walks the members of a company, platoon or team.
// GeneratePlatoon checks its input, creates the platoon, its fire teams and its soldiers in that
// order, and binds the new unit to a script variable. The walks and the state tests all rest on
// AnyMember, differing in level and in what they do with each member. QueueLoopBlockForActor turns
// one member into one pending run of the current loop block, sharing the pending list with the
// event triggers.
constexpr std::uint32_t kGameObjectID_Invalid = 0xFFFFFFFFu;

// Where generated soldiers wait, out of play, until a respawn brings them in.
const KQVector3 kGeneratedStart(500.0f, 500.0f, 0.0f);
template <typename... Args>
KQString Formatted(const char* format, Args... args) {
    // snprintf cuts off what does not fit and still ends the text. The longest name made here, a
    // soldier's with four numbers, needs at most 64 characters.
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return KQString(text);
}

// The member's simulated object; null (after the assertion) when it is gone.
const IVokSimController* MemberObject(std::uint32_t objectID) {
    // Callers must still test for null, as the assertion does not replace that check.
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    const IVokSimController* controller = objects ? objects->GetVokSimController(objectID) : nullptr;
    KQASSERT(controller);
    return controller;
}

// The inner function returns false for each member so that AnyMember does not stop early. A member
// whose object is gone is passed over and the walk goes on.
template <typename Call>
void Walk(std::uint32_t unitID, Level level, Call call) {
    AnyMember(unitID, level, [&](std::uint32_t id) {
        if (MemberObject(id)) call(id);
        return false;
    });
}

// A member whose object is gone counts for neither state. With two members disabled and a third
// gone, the answer is false for state true and true for state false. A unit with no members gives
// true for both.
bool NoMemberInState(std::uint32_t unitID, Level level, bool state) {
    return !AnyMember(unitID, level, [&](std::uint32_t id) {
        const IVokSimController* controller = MemberObject(id);
        const VokSimController* object = controller ? controller->GetVokSimControllerConst() : nullptr;
        return object && object->IsDisabled() == state;
    });
}

}  // namespace

// Each check that can fail stands before the first creation call, so a false return means that
// nothing was created and the variable was not bound.
bool VokScriptMgr::GeneratePlatoon(std::int32_t platoonVariable, std::int32_t companyScriptID, std::int32_t teamCount,
                                   std::int32_t humanCount, const KQString& modelSet, const KQString& gameSet,
                                   const KQString& weaponSet) {
    if (mPreActionFired) {
        KQChannelLine(0, "Scripting Error: GeneratePlatoon attempted after PreAction");
        return false;
    }
    // Only values below one are refused. Fewer soldiers than teams is allowed and leaves the last
    // teams empty.
    if (teamCount < 1 || humanCount < 1) {
        KQChannelLine(0, "Scripting Error: GeneratePlatoon size parameter is out of bounds");
        return false;
    }
    std::uint32_t unitID = 0;
    if (!mUnitIDs.Lookup(companyScriptID, unitID)) {
        KQChannelLine(0, "Script Error: Company ", companyScriptID, " not found for GeneratePlatoon.");
        return false;
    }
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const std::uint32_t c = vok_script::CompanyOf(unitID);
    const Company* company = rules && c < rules->GetNumberOfCompanies() ? rules->GetCompany(c) : nullptr;
    // The unit id can be known while its company index is out of the rules' range; that case, and
    // a missing simulation, give the same line as an unknown company.
    if (!sim || !company) {
        KQChannelLine(0, "Script Error: Company ", companyScriptID, " not found for GeneratePlatoon.");
        return false;
    }
    // Must be read before CreatePlatoon: the count of existing platoons is the index the new one
    // takes. With platoons 0 and 1 present it is 2, and the names, teams, soldiers and bound unit
    // id below all use it.
    const std::uint32_t p = company->GetNumberOfPlatoons();
    const std::int32_t allegiance = company->GetAllegiance();
    const int ci = static_cast<int>(c);
    const int pi = static_cast<int>(p);
    SetupFilePlatoonEntry platoon;
    platoon.mName = Formatted("%s %i-%i", "_Generated Platoon", ci, pi);
    // The platoon's soldiers' kits and looks come from the generated platoon's own stream:
    // what a script generates moves nothing else the game draws.
    const KQOwnedDraws draws("generated", platoon.mName.CStr());
    sim->CreatePlatoon(platoon, nullptr, c, allegiance);
    // The teams come from no mission file, so CreateFireTeam is given a blank setup.
    const SetupFileData empty;
    for (std::int32_t i = 0; i < teamCount; ++i) {
        SetupFileTeamEntry team;
        team.mName = Formatted("%s %i-%i-%i", "_Generated Team", ci, pi, i);
        team.mAllegiance = allegiance;
        sim->CreateFireTeam(team, empty, c, p, true, allegiance);
        // Shares the soldiers out evenly, the remainder going one each to the first teams. Ten
        // soldiers in three teams give 3 each with 1 over, so 4, 3 and 3.
        const std::int32_t members = humanCount / teamCount + (i < humanCount % teamCount ? 1 : 0);
        for (std::int32_t j = 0; j < members; ++j) {
            SetupFileActorEntry actor;
            actor.mName = Formatted("%s %i-%i-%i-%i", "_Generated Human", ci, pi, i, j);
            actor.mCharacterModelSet = modelSet;
            actor.mCharacterGameSet = gameSet;
            actor.mWeaponSet = weaponSet;
            actor.mPositionValid = true;
            actor.mPosition = kGeneratedStart;
            actor.mFacing = 0.0f;
            actor.mHidden = true;
            actor.mDead = true;
            actor.mAllegiance = allegiance;
            sim->CreateHuman(actor, c, p, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), allegiance,
                             nullptr, -1);
        }
    }
    // Done last, so the variable names the platoon only once its teams and soldiers have been
    // created.
    Bind(mUnitIDs, platoonVariable, static_cast<std::uint32_t>(MakeUnitID(ci, pi, 255)));
    return true;
}

void VokScriptMgr::ForEachMemberOfCompany(std::uint32_t unitID, MemberFunction function) {
    Walk(unitID, Level::kCompany, function);
}
void VokScriptMgr::ForEachMemberOfPlatoon(std::uint32_t unitID, MemberFunction function) {
    Walk(unitID, Level::kPlatoon, function);
}
void VokScriptMgr::ForEachMemberOfTeam(std::uint32_t unitID, MemberFunction function) {
    Walk(unitID, Level::kTeam, function);
}
// The three With forms call the method on the object passed in, which need not be the manager
// whose scripts run.
void VokScriptMgr::ForEachMemberOfCompanyWith(std::uint32_t unitID, MemberMethod method, VokScriptMgr& object) {
    Walk(unitID, Level::kCompany, [&](std::uint32_t id) { (object.*method)(id); });
}
void VokScriptMgr::ForEachMemberOfPlatoonWith(std::uint32_t unitID, MemberMethod method, VokScriptMgr& object) {
    Walk(unitID, Level::kPlatoon, [&](std::uint32_t id) { (object.*method)(id); });
}
void VokScriptMgr::ForEachMemberOfTeamWith(std::uint32_t unitID, MemberMethod method, VokScriptMgr& object) {
    Walk(unitID, Level::kTeam, [&](std::uint32_t id) { (object.*method)(id); });
}

bool VokScriptMgr::NoCompanyMemberInState(std::uint32_t unitID, bool state) {
    return NoMemberInState(unitID, Level::kCompany, state);
}
bool VokScriptMgr::NoPlatoonMemberInState(std::uint32_t unitID, bool state) {
    return NoMemberInState(unitID, Level::kPlatoon, state);
}
bool VokScriptMgr::NoTeamMemberInState(std::uint32_t unitID, bool state) {
    return NoMemberInState(unitID, Level::kTeam, state);
}

void VokScriptMgr::QueueLoopBlockForActor(std::uint32_t objectID) {
    KQASSERT(objectID != kGameObjectID_Invalid);
    // Tested before anything changes, so a refused actor leaves count, list and value untouched.
    // Once the pending list is full, further actors of the loop are dropped without a line.
    if (objectID == kGameObjectID_Invalid || !mLoopBlock || mPendingBlocks.GetCount() >= kMaxScriptPendingRuns) return;
    // The count, the list entry and the pushed id go together, one of each per actor. A block
    // queued for five members stands in the list five times, with its count up by five and the ids
    // pushed in the same order.
    ++mLoopBlock->pendingCount;
    mPendingBlocks.AddTail(mLoopBlock);
    TrigLoopActors::Get().PushValue(static_cast<std::int32_t>(objectID));
}
