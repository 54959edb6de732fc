#include "behaviors/TeamStateChange.h"

#include "ai/AI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"

void TeamStateChange::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = true;
    mState = kDone;
    if (!ai || !ai->IsFireTeamAI()) return;
    FireTeamAI& team = static_cast<FireTeamAI&>(*ai);
    if (mKind == kKind_OrderComplete) {
        team.SetOrderInProgress(false);
        const VokAIMgr* mgr = VokAIMgr::Get();
        if (PlatoonAI* platoon = mgr ? mgr->GetPlatoonAI(team.GetCompanyIndex(), team.GetPlatoonIndex()) : nullptr)
            platoon->ClearCurrentOrder();
        return;
    }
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
