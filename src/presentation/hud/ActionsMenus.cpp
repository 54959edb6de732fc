#include "presentation/hud/ActionsMenus.h"

#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "hud/IVokDisplayMgr.h"
#include "presentation/hud/SquadOrdersBox.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/orders/ISimSquadOrderAI.h"
#include "state/records/VokForce.h"
#include "ui/IKQStringTable.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQContainer.h"

namespace {

// The box's place in each pane of split screen, in the pane's interface pixels.
constexpr std::int16_t kPanePlaces[4][2] = {{46, 33}, {1, 33}, {46, 1}, {1, 1}};

}  // namespace

void ActionsMenus::Initialize(KQContainer* root) {
    mSquadBox = root ? dynamic_cast<SquadOrdersBox*>(root->FindChild("SQUAD")) : nullptr;
}

void ActionsMenus::Reset(bool entering, bool vehicleMission, std::uint32_t activePlayers) {
    for (std::uint32_t pane = 0; pane < kMaxPanes; ++pane) {
        for (std::uint32_t& id : mTeamIDs[pane]) id = kNoMember;
        mSquadEnabled[pane] = entering && !vehicleMission;
        mSquadRefresh[pane] = true;
        mContextOrder[pane] = 0;
    }
    if (!mSquadBox) return;
    mSquadBox->Reset();
    if (activePlayers == 1) {
        mSquadBox->SetRelativePosition(kPanePlaces[0][0], kPanePlaces[0][1]);
        mSquadBox->UpdatePosition();
    }
}

std::int32_t ActionsMenus::MemberStatus(const ISimHuman* mate) {
    if (!mate) return SquadOrdersBox::kNone;
    if (mate->IsDead()) return SquadOrdersBox::kDead;
    if (mate->IsIncapacitated()) return SquadOrdersBox::kIncapacitated;
    if (mate->GetHealthStatus() == 1) return SquadOrdersBox::kWounded;
    return SquadOrdersBox::kHealthy;
}

void ActionsMenus::RefreshTeammates(const ISimHuman& soldier, std::uint32_t pane, const Platoon* platoon) {
    mSquadRefresh[pane] = false;
    std::uint32_t found = 0;
    for (std::uint32_t& id : mTeamIDs[pane]) id = kNoMember;
    for (std::uint32_t m = 0, n = platoon ? platoon->GetNumberOfMembers() : 0; m < n && found < 3; ++m) {
        const std::int32_t id = platoon->GetMemberID(m);
        if (id < 0 || static_cast<std::uint32_t>(id) == soldier.GetGameObjectID()) continue;
        mTeamIDs[pane][found++] = static_cast<std::uint32_t>(id);
    }
    mSquadEnabled[pane] = found > 0;
}

void ActionsMenus::Update(const ISimHuman& soldier, std::uint32_t pane, std::uint32_t numViews, const Platoon* platoon,
                          const IVokViewDrawer* objects, float screenWidth, float screenHeight) {
    if (pane >= kMaxPanes) return;
    KQVector3 point(0.0f, 0.0f, 0.0f);
    std::uint32_t target = 0xFFFFFFFFu;
    IVokSimulationMgr* simulation = IVokSimulationMgr::Get();
    mContextOrder[pane] =
        simulation ? static_cast<std::int32_t>(simulation->GetContextOrder(soldier.GetGameObjectID(), point, target)) : 0;
    if (!mSquadEnabled[pane] || !mSquadBox) return;
    KQUnicodeString title;
    const IKQStringTable* strings = IKQStringTable::Get();
    if (mContextOrder[pane] != 0 && strings) strings->GetText(kOrderTitles + mContextOrder[pane], title);
    mSquadBox->SetTitle(title);
    if (mSquadRefresh[pane]) RefreshTeammates(soldier, pane, platoon);
    if (!mSquadEnabled[pane]) return;
    for (std::uint32_t j = 0; j < 3; ++j) {
        const std::uint32_t id = mTeamIDs[pane][j];
        const IVokSimController* object = id != kNoMember && objects ? objects->FindViewObject(id) : nullptr;
        const ISimHuman* mate = object && object->IsSimHuman() ? object->GetSimHumanInterfaceConst() : nullptr;
        // A member whose object has gone counts as out of action.
        const std::int32_t status = id == kNoMember ? SquadOrdersBox::kNone : mate ? MemberStatus(mate) : SquadOrdersBox::kDead;
        mSquadBox->SetMemberStatus(static_cast<std::int32_t>(j), status);
    }
    const ISimSquadOrderAI* ai = ISimSquadOrderAI::Get();
    const auto commander = static_cast<std::int32_t>(soldier.GetGameObjectID());
    mSquadBox->SetHoldFire(ai && ai->IsHoldingFire(commander));
    if (numViews <= 1) {
        mSquadBox->Draw();
        return;
    }
    const bool halfWidth = numViews == 4 || (numViews == 3 && pane < 2);
    const std::int16_t* place = numViews == 2 && pane == 1 ? kPanePlaces[2] : kPanePlaces[pane];
    mSquadBox->SetRelativePosition(place[0], place[1]);
    mSquadBox->UpdatePosition();
    KQComponent::SetUICoordinateScale(halfWidth ? screenWidth / 2.0f : screenWidth, screenHeight / 2.0f);
    mSquadBox->Draw();
    KQComponent::UpdateUICoordinateScale();
}
