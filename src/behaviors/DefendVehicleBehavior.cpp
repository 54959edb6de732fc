/*
 * Halts the escorted vehicle and sends the team's members to cover around it. Each run first needs
 * a vehicle AI, taken from the escort behaviour standing directly behind the team's current head,
 * then does the one-time halt and deployment. Whoever ends the fight must call ResumeVehicle,
 * since completing here does not drive the vehicle on. Only the started flag is streamed, so a
 * loaded fight finds its vehicle again and repeats the halt without a second deployment.
 */
#include "behaviors/DefendVehicleBehavior.h"

#include "ai/VokAIMgr.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/TeamFightQueries.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/VokSimulationMgr.h"
#include "unitai/VehicleAI.h"

using namespace team_fight;

void DefendVehicleBehavior::Reset() {
    mStarted = false;
    mVehicleAI = nullptr;
    mHaltAgain = false;
    Behavior::Reset();
}

VehicleAI* DefendVehicleBehavior::FindVehicle(FireTeamAI& team) const {
    const Behavior* head = team.TopBehavior();
    const Behavior* next = head ? head->GetNext() : nullptr;
    // The type check must come before the static_cast below; it also demands that the escort stand
    // exactly second in the script.
    if (!next || next->Type() != kEscortVehicleBehaviorType) {
        KQASSERT_TEXT(false, "false");
        return nullptr;
    }
    const KQString& name = static_cast<const EscortVehicleBehavior*>(next)->GetVehicleName();
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    VokSimController* controller = sim ? sim->FindControllerByName(name.CStr()) : nullptr;
    KQASSERT_TEXT(controller, "controller");
    const VokAIMgr* mgr = VokAIMgr::Get();
    VehicleAI* vehicle =
        controller && controller->IsSimVehicle() && mgr ? VehicleAI::Of(mgr->GetVehicleAI(controller)) : nullptr;
    // A missing controller was already asserted above, so this reports just a controller that has
    // no vehicle AI.
    KQASSERT_TEXT(!controller || vehicle, "mVehicleAI");
    if (!vehicle) Line(GetOwnerID(), team.GetName().CStr(), " can't find my vehicle, blah: ", name.CStr());
    return vehicle;
}

void DefendVehicleBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    if (!mVehicleAI) {
        mVehicleAI = FindVehicle(*team);
        if (!mVehicleAI) {
            completed = true;
            return;
        }
    }
    if (!mStarted) {
        Start(*team);
    } else if (mHaltAgain) {
        mVehicleAI->Halt();
    }
    // Cleared on either path, so a loaded fight repeats its halt a single time.
    mHaltAgain = false;
}

void DefendVehicleBehavior::Start(FireTeamAI& team) {
    mStarted = true;
    Line(GetOwnerID(), team.GetName().CStr(), ": I want ", mVehicleAI->GetName().CStr(), " to stop NOW!!");
    mVehicleAI->Halt();
    DeployAroundVehicle(team);
}

void DefendVehicleBehavior::ResumeVehicle() {
    KQASSERT_TEXT(mVehicleAI, "mVehicleAI");
    if (mVehicleAI) mVehicleAI->Resume();
}

void DefendVehicleBehavior::DeployAroundVehicle(FireTeamAI& team) {
    IHumanAI* leader = team.GetFormationLeader();
    if (!leader) return;
    // Declared outside the member loop on purpose: a member with no contact of his own inherits
    // the point last used.
    KQVector3 point(0.0f, 0.0f, 0.0f);
    if (const FireTeamEnemy* nearest = NearestContact(team, LocationOf(leader), false)) {
        point = nearest->mLocation;
    } else {
        const HumanAI* human = HumanAI::Of(leader);
        const KQVector3 facing = human ? human->GetFacingDirection() : KQVector3(1.0f, 0.0f, 0.0f);
        point = LocationOf(leader) + facing * kLookAhead;
    }
    float chance = 0.5f;
    const float now = Now();
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!member || !member->AcceptingOrders()) continue;
        // The old script goes first, otherwise the pushes below would land on top of earlier
        // orders.
        member->GetAI().Clear();
        if (const FireTeamEnemy* nearest = NearestContact(team, LocationOf(member), false)) point = nearest->mLocation;
        PushCoverArea(member, point);
        PushRunForCover(member, point, AIParam(AIParams::aipLongCoverSearch));
        // The draw comes before the line-of-fire test, and the chance halves only when someone is
        // told: 0.5, then 0.25, then 0.125.
        if (team.Random().FloatRange(0.0f, 1.0f) < chance && member->IsLineOfFireClear(point)) {
            PushSuppress(member, point, now + team.Random().FloatRange(3.0f, 7.0f));
            chance *= 0.5f;
        }
    }
}

void DefendVehicleBehavior::WriteFields(std::ostream& out) const { VokPut<std::uint8_t>(out, mStarted ? 1 : 0); }

bool DefendVehicleBehavior::ReadFields(VokStreamReader& in) {
    const bool started = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    mStarted = started;
    // A fight saved before it started needs no repeat, because Start will halt the vehicle anyway.
    mHaltAgain = started;
    mVehicleAI = nullptr;
    return true;
}
