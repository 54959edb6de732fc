#include "ai/PlatoonAI.h"

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"

void PlatoonAI::CancelOrder() {
    Clear();
    mOrderRecords[0] = 0;
    mOrderRecords[1] = 0;
}

void PlatoonAI::GiveOrder(Behavior* behavior) {
    CancelOrder();
    PushFront(behavior);
}

void PlatoonAI::Update() {
    const VokAIMgr* mgr = VokAIMgr::Get();
    if ((mgr && !mgr->IsAIEnabled()) || !mAIEnabled) return;
    for (FireTeamAI* team : mFireTeams) team->Update();
}
