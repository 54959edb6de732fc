/*
 * Sends a fire team at a quick move mode to one spot by running a team move on its own inner
 * script. The first run after a new location builds that script and clears the members; each later
 * run steps it until it is empty, which means arrival. Contact is tested before anything else on
 * each run, so it ends the step even in the run that would have started the move.
 */
#include "behaviors/TeamInvestigationBehavior.h"

#include "behaviors/CoverStandIns.h"
#include "behaviors/TeamMoves.h"
#include "frame/messages/VokStreamReader.h"

using namespace cover_behaviors;

void TeamInvestigationBehavior::Reset() {
    mLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mStarted = false;
    Behavior::Reset();
}

void TeamInvestigationBehavior::SetMemberMoveModes(FireTeamAI& team, std::int32_t mode, bool clear) const {
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!member) continue;
        // The mode is set on every member who has a HumanAI, available or not.
        if (HumanAI* human = HumanAI::Of(member)) human->SetMoveMode(mode);
        if (clear) member->GetAI().Clear();
    }
}

void TeamInvestigationBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    if (ContactStatus(*team) > 0) {
        completed = true;
        return;
    }
    if (!mStarted) {
        // A new location can come in while an earlier move is still on the script; without this
        // clearing the old move would stay behind the new one.
        Clear();
        if (TeamLocationBehavior* move = TeamLocationBehavior::Allocate()) {
            move->SetLocation(mLocation);
            PushFront(move);
        }
        // The members are cleared before the move first runs below, otherwise the orders it gives
        // them would be wiped out again.
        SetMemberMoveModes(*team, 2, true);
        mStarted = true;
    }
    if (IsScriptEmpty()) return;
    KQScript::Execute(ai);
    // The script held the move before this step and is empty after it, so the move has just
    // completed; mode 1 replaces the quick mode 2, and the members' scripts are left alone.
    if (IsScriptEmpty()) {
        SetMemberMoveModes(*team, 1, false);
        completed = true;
    }
}

void TeamInvestigationBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mLocation);
    VokPut<std::uint8_t>(out, mStarted ? 1 : 0);
}

bool TeamInvestigationBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 location = in.Vector();
    const bool started = in.Get<std::uint8_t>() != 0;
    // Location and flag are stored together or not at all, so a started flag never gets paired
    // with another spot.
    if (!in.Ok()) return false;
    mLocation = location;
    mStarted = started;
    return true;
}
