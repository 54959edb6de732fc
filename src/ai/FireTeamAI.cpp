#include "ai/FireTeamAI.h"

#include "ai/IHumanAI.h"
#include "simulation/controller/VokSimController.h"

FireTeamAI::FireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team)
    : mCompany(company), mPlatoon(platoon), mTeam(team) {}

FireTeamAI::~FireTeamAI() {
    for (IHumanAI* member : mMembers) delete member;
    mMembers.RemoveAll();
}

void FireTeamAI::AddMember(IHumanAI* member) {
    if (!member) return;
    mMembers.Add(member);
    member->SetFireTeam(this);
}

bool FireTeamAI::DeleteMember(IHumanAI* member) {
    for (std::uint32_t i = 0; i < mMembers.Size(); ++i) {
        if (mMembers[i] != member) continue;
        mMembers.RemoveAt(i);
        delete member;
        return true;
    }
    return false;
}

namespace {

bool IsActive(const IHumanAI& member) {
    const VokSimController* body = member.GetBody();
    return body && !body->IsOutOfAction();
}

}  // namespace

std::uint32_t FireTeamAI::GetNumActiveMembers() const {
    std::uint32_t count = 0;
    for (const IHumanAI* member : mMembers)
        if (IsActive(*member)) ++count;
    return count;
}

IHumanAI* FireTeamAI::GetFormationLeader() const {
    for (IHumanAI* member : mMembers)
        if (IsActive(*member)) return member;
    return nullptr;
}

void FireTeamAI::Update() {
    if (IsAIOff()) return;
    for (IHumanAI* member : mMembers) member->Update();
}

void FireTeamAI::SetMemberAlertLevels(std::int32_t level) {
    for (IHumanAI* member : mMembers)
        if (member->IsAvailable()) member->SetAlertLevel(level);
}
