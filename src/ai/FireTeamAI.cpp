#include "ai/FireTeamAI.h"

#include "ai/IHumanAI.h"
#include "frame/messages/VokStreamReader.h"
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
    Execute(this);
    for (IHumanAI* member : mMembers) member->Update();
}

void FireTeamAI::SetMemberAlertLevels(std::int32_t level) {
    for (IHumanAI* member : mMembers)
        if (member->IsAvailable()) member->SetAlertLevel(level);
}

namespace {

// The fewest bytes a member's stream form takes: its name's length, an empty script, its
// soldier's id.
constexpr std::uint32_t kMinMemberBytes = 4 + 2 + 4;

}  // namespace

bool FireTeamAI::Read(VokStreamReader& in) {
    const std::int32_t company = mCompany;
    const std::int32_t platoon = mPlatoon;
    if (!AI::Read(in)) return false;
    // A fire team belongs to the platoon it is read into: the saved indices are passed over.
    in.Get<std::int32_t>();
    in.Get<std::int32_t>();
    mCompany = company;
    mPlatoon = platoon;
    const std::uint32_t count = in.Count<std::uint8_t>(kMinMemberBytes, kMaxMembers, "fire team member count");
    IHumanAIFactory* factory = IHumanAIFactory::Get();
    if (in.Ok() && count > 0 && !factory) in.Fail("fire team members without a soldier AI", count);
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
        IHumanAI* member = factory->CreateHumanAI(AI::kNoController);
        if (!member) {
            in.Fail("fire team member", i);
            break;
        }
        if (!member->GetAI().Read(in)) {
            delete member;
            break;
        }
        AddMember(member);
    }
    mScriptControlled = in.Get<bool>();
    mMayAdvance = in.Get<bool>();
    mTeam = in.Get<std::int32_t>();
    mPlanID = in.Get<std::int32_t>();
    std::int32_t owner = -1;
    if (in.Ok() && (mTeam < 0 || !MakeFireTeamOwnerID(static_cast<std::uint32_t>(mCompany), static_cast<std::uint32_t>(mPlatoon),
                                                      static_cast<std::uint32_t>(mTeam), owner)))
        in.Fail("fire team index", static_cast<std::uint32_t>(mTeam));
    if (!in.Ok()) return false;
    SetOwnerID(owner);
    return true;
}

void FireTeamAI::Write(std::ostream& out) const {
    AI::Write(out);
    VokPut<std::int32_t>(out, mCompany);
    VokPut<std::int32_t>(out, mPlatoon);
    VokPut<std::uint8_t>(out, static_cast<std::uint8_t>(mMembers.Size()));
    for (IHumanAI* member : mMembers) member->GetAI().Write(out);
    VokPut<std::uint8_t>(out, mScriptControlled ? 1 : 0);
    VokPut<std::uint8_t>(out, mMayAdvance ? 1 : 0);
    VokPut<std::int32_t>(out, mTeam);
    VokPut<std::int32_t>(out, mPlanID);
}
