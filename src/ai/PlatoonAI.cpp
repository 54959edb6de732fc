#include "ai/PlatoonAI.h"

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "frame/messages/VokStreamReader.h"

namespace {

// The fewest bytes a fire team's stream form takes: its name's length, an empty script,
// its indices, its member count.
constexpr std::uint32_t kMinFireTeamBytes = 4 + 2 + 8 + 1;

}  // namespace

PlatoonAI::~PlatoonAI() {
    for (FireTeamAI* team : mFireTeams) delete team;
    mFireTeams.Clear();
}

void PlatoonAI::AddFireTeamAI(FireTeamAI* team) {
    if (team) mFireTeams.Add(team);
}

FireTeamAI* PlatoonAI::FindFireTeamAI(std::int32_t team) const {
    for (FireTeamAI* each : mFireTeams)
        if (each->GetTeamIndex() == team) return each;
    return nullptr;
}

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

bool PlatoonAI::Read(VokStreamReader& in) {
    if (!AI::Read(in)) return false;
    // The platoon takes the company it is read into; the saved index is passed over.
    in.Get<std::int32_t>();
    const std::uint32_t count = in.Count<std::uint32_t>(kMinFireTeamBytes, kMaxFireTeams, "fire team count");
    if (!in.Ok()) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* team = new FireTeamAI(mCompany, mPlatoon, static_cast<std::int32_t>(mFireTeams.Size()));
        if (!team->Read(in)) {
            delete team;
            return false;
        }
        mFireTeams.Add(team);
    }
    mAIEnabled = in.Get<bool>();
    return in.Ok();
}

void PlatoonAI::Write(std::ostream& out) const {
    AI::Write(out);
    VokPut<std::int32_t>(out, mCompany);
    VokPut<std::uint32_t>(out, mFireTeams.Size());
    for (const FireTeamAI* team : mFireTeams) team->Write(out);
    VokPut<std::uint8_t>(out, mAIEnabled ? 1 : 0);
}
