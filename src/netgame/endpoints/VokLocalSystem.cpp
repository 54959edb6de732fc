#include "netgame/endpoints/VokLocalSystem.h"

#include "state/IVokRulesMgr.h"
#include "state/rules/VokRulesMgr.h"

void VokSetLocalSystemID(KQSystemIDValue id) {
    if (VokRulesMgr* rules = VokRulesMgr::Get()) {
        rules->SetLocalSystemID(id);
        return;
    }
    if (auto* standIn = dynamic_cast<VokRulesStandIn*>(IVokRulesMgr::Get())) standIn->SetLocalSystemID(id);
}
