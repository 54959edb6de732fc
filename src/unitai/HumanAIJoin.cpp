// The soldier AI's moves between teams and the events of an escort: a soldier waiting for the
// player's squad joins it once one of its soldiers comes close, and a soldier's requests for an
// escort and their end go to his fire team.
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "data/gametype/GameTypeFile.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokScriptMgr.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/IVokTeamMember.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "state/rules/VokRulesMgr.h"
#include "unitai/HumanAI.h"

namespace {

// The status record's state once the soldier stands in the player's squad.
constexpr std::int32_t kStatusJoinedSquad = 12;

}  // namespace

IHumanAI* HumanAI::FindNearbyKorrinHuman() const {
    const VokAIMgr* ai = VokAIMgr::Get();
    const PlatoonAI* platoon = ai ? ai->GetPlayerPlatoonAI() : nullptr;
    if (!platoon || !mBody) return nullptr;
    const SimConstants* constants = SimConstants::Get();
    const float reach = constants ? constants->GetFollowDistance() : 2.0f;
    const KQVector3 here = mBody->GetWorldPosition();
    for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t) {
        const FireTeamAI* team = platoon->GetFireTeamAI(t);
        for (std::uint32_t m = 0; team && m < team->GetNumMembers(); ++m) {
            IHumanAI* member = team->GetHumanAI(m);
            const VokSimController* body = member ? member->GetBody() : nullptr;
            if (!body || member == this) continue;
            if ((body->GetWorldPosition() - here).LengthSquared() < reach * reach) return member;
        }
    }
    return nullptr;
}

void HumanAI::UpdateKorrinJoin() {
    if (!mKorrinJoinPending || mJoinedKorrinTeam || !mFireTeamAI) return;
    // The check runs before the update stops for a dead body: a soldier killed while he
    // waited is not taken into the squad when one of its soldiers comes to him.
    if (!mBody || mBody->IsDead()) return;
    // The master moves the soldier; the other systems follow its 459.
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (systems && !systems->IsMaster(kSystemChannel_Sim)) return;
    IHumanAI* korrin = FindNearbyKorrinHuman();
    if (!korrin) return;
    FireTeamAI* to = korrin->GetFireTeam();
    KQASSERT_TEXT(to, "korrinAI");
    FireTeamAI* from = mFireTeamAI;
    // The message names one company: a squad of another company is not joined.
    if (!to || to == from || to->GetCompanyIndex() != from->GetCompanyIndex()) return;
    const auto* member = dynamic_cast<const IVokTeamMember*>(mBody);
    std::uint32_t oldIndex = member ? member->GetFireTeamMemberIndex() : 0;
    if (!member) {
        for (std::uint32_t i = 0; i < from->GetNumMembers(); ++i)
            if (from->GetHumanAI(i) == this) oldIndex = i;
    }
    // Out of his team by identity (the index his body reports may be stale), into the squad's.
    from->RemoveHumanAI(this);
    if (!to->AddHumanAI(static_cast<std::uint32_t>(to->GetTeamIndex()), this)) {
        from->AddHumanAI(static_cast<std::uint32_t>(from->GetTeamIndex()), this);
        return;
    }
    const std::uint32_t newIndex = to->GetNumMembers() - 1;
    const std::uint32_t id = mControllerID;
    KQSendMessage(kMsgID_HumanChangeTeamWithinCompany, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(from->GetCompanyIndex()));
        msg->AddPayload(static_cast<unsigned int>(from->GetPlatoonIndex()));
        msg->AddPayload(static_cast<unsigned int>(to->GetPlatoonIndex()));
        msg->AddPayload(static_cast<unsigned int>(from->GetTeamIndex()));
        msg->AddPayload(static_cast<unsigned int>(to->GetTeamIndex()));
        msg->AddPayload(static_cast<unsigned int>(oldIndex));
        msg->AddPayload(static_cast<unsigned int>(newIndex));
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(true);
    });
    mJoinedKorrinTeam = true;
    mKorrinJoinPending = false;
    mLastFireTeamIndex = 0;
    Clear();
    if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireAIJoinedKorrinEscort();
    SendStatus(kStatusJoinedSquad, to->GetOwnerID());
}

// --- Escort events

namespace {

// A search-and-rescue game: the game type's name is "SAR".
bool IsSearchAndRescue() {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const GameTypeFile* type = rules ? rules->GetGameTypeFile() : nullptr;
    return type && type->GetName() == "SAR";
}

}  // namespace

void HumanAI::RequestEscort(IHumanAI* escort) {
    if (!mFireTeamAI) return;
    if (IsSearchAndRescue())
        mFireTeamAI->OnRescueRequested(this, escort);
    else
        mFireTeamAI->OnEscortRequested(this, escort);
}

void HumanAI::ReleaseEscort(IHumanAI* escort) {
    if (mFireTeamAI) mFireTeamAI->OnEscortReleased(this, escort);
}
