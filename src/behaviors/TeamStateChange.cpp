#include "behaviors/TeamStateChange.h"

#include "ai/AI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"

void TeamStateChange::Execute(FireTeamAI& team, bool& done, Behavior*& pushed) {
    pushed = nullptr;
    done = true;
    mState = kDone;
    if (mKind != kKind_AI) return;
    const bool off = mValue != 0;
    team.SetAIOff(off);
    if (off) team.Clear();
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!member) continue;
        member->GetAI().SetAIOff(off);
        if (off) member->GetAI().Clear();
    }
}
