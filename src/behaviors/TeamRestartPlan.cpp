/*
 * Sends a fire team back to the start of a plan by handing the stored index to
 * RestartFireTeamPlan, after a line to the debugging text stream. That call ends the step's own
 * life, so the log text and owner id must be used before it.
 */
#include "behaviors/TeamRestartPlan.h"

#include "ai/FireTeamAI.h"
#include "ai/MissionPlans.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/druvo/DruvoAccess.h"

void TeamRestartPlan::Reset() {
    mPlanIndex = 0;
    Behavior::Reset();
}

void TeamRestartPlan::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    if (!ai || !ai->IsFireTeamAI()) {
        // An AI that is not a fire team gets the base class's handling; the cast below relies on
        // this test.
        Behavior::ExecuteFireTeam(ai, completed, addElement);
        return;
    }
    FireTeamAI& team = static_cast<FireTeamAI&>(*ai);
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << team.GetName().CStr() << ": looping this plan back to start";
    link.FlushText(GetOwnerID());
    // The restart releases this step with the script: nothing of it is touched after.
    const std::int32_t plan = mPlanIndex;
    RestartFireTeamPlan(team, plan);
}

// A negative index survives the unsigned trip: -1 is written as 4294967295 and read back as -1.
void TeamRestartPlan::WriteFields(std::ostream& out) const { VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mPlanIndex)); }

bool TeamRestartPlan::ReadFields(VokStreamReader& in) {
    const std::uint32_t plan = in.Get<std::uint32_t>();
    if (!in.Ok()) return false;
    mPlanIndex = static_cast<std::int32_t>(plan);
    return true;
}
