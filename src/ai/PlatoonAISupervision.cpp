// The player's platoon looks after itself without orders in single player: detached fire
// teams are called back, the player's own team follows him when he walks off, the squad's
// alertness follows the fighting, and an incapacitated soldier is fetched by a medic team.
#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/IBehaviorMaker.h"
#include "ai/PlatoonAI.h"
#include "ai/PlatoonOrderSupport.h"
#include "core/debug/KQAssertText.h"
#include "data/equipment/CombatModelFile.h"
#include "state/IVokDataMgr.h"

using platoon_orders::Line;

namespace {

constexpr float kTriageSeconds = 0.5f;
constexpr float kMedicRetrySeconds = 3.0f;
// Starting value of the search for the most urgent casualty. One with 1000 seconds or more left is
// never picked, because the comparison is a strict less-than.
constexpr float kNoPatientTime = 1000.0f;
constexpr std::uint32_t kMaxTriage = 64;
constexpr std::int32_t kFightingAlert = 3;
constexpr std::int32_t kAfterFightingAlert = 2;
// The cool-down end once the calm level has been given (game times are never negative).
constexpr float kCalmLevelsGiven = -1.0f;
constexpr std::uint8_t kLeashKind = 1;
constexpr float kDefaultDeathTime = 60.0f;

float Squared(float value) { return value * value; }

// Falls back to 60 seconds when there is no data manager or no combat model, so UpdateAutoMedic
// has a death time to measure against in either case.
float DeathTime() {
    IVokDataMgr* data = IVokDataMgr::Get();
    const CombatModelFile* combat = data ? data->GetCombatModel() : nullptr;
    return combat ? combat->GetIncapacitationTimeBeforeDeath() : kDefaultDeathTime;
}

}  // namespace

// Decides for a detached team only: Alpha, an unknown slot or a team without members gives false.
// The tests run in order of urgency, so a team with nobody active or one beyond the leash is
// called back even in the middle of an order, while the softer rejoin rule waits until its order
// is done.
bool PlatoonAI::ShouldRegroupTeam(std::int32_t fireTeam) const {
    KQASSERT_TEXT(GetNumberOfFireTeams() > 1, "GetNumMembers() > 1");
    KQASSERT_TEXT(fireTeam < kFTNumHandled, "desiredFireTeam < kFTNumHandled");
    if (!GetFireTeamAI(kFTBravo) || !CanDeployTeams()) return false;
    const FireTeamAI* team = fireTeam > kFTAlpha && fireTeam < kFTNumHandled ? FindFireTeamAI(fireTeam) : nullptr;
    const FireTeamAI* alpha = GetFireTeamAI(kFTAlpha);
    if (!team || !alpha || team->GetNumMembers() == 0) return false;
    if (team->GetNumActiveMembers() == 0) return true;
    // Height is ignored and squares are compared, so each limit below has to be squared as well.
    const float d2 = fireteam::DistanceSquaredXY(alpha->GetLocation(), team->GetLocation());
    if (d2 > Squared(AIParam(AIParams::aipPlayerPlatoonLeash))) return true;
    if (team->IsOrderInProgress()) return false;
    // Both conditions must hold: near Alpha and split off for long enough. Without the time test,
    // a team that has just been detached beside the leader would be merged again at once.
    return d2 < Squared(AIParam(AIParams::aipRejoinTeamProximity)) &&
           fireteam::Now() - GetTeamSplitTime(fireTeam) > AIParam(AIParams::aipRejoinTeamTime);
}

// True when Alpha is on hold but its second member has fallen further than the leash from the
// team's location. With one active member or fewer there is nobody to bring along, so the hold
// stays.
bool PlatoonAI::ShouldReleaseAlphaHold() const {
    if (!PlayerControlled() || !CanDeployTeams()) return false;
    const FireTeamAI* alpha = GetFireTeamAI(kFTAlpha);
    if (!alpha || alpha->GetMovementROE() != kMovementROEHold || alpha->GetNumActiveMembers() <= 1) return false;
    const IHumanAI* second = alpha->GetNumMembers() > 1 ? alpha->GetHumanAI(1) : nullptr;
    if (!fireteam::Body(second)) return false;
    return fireteam::DistanceSquaredXY(fireteam::LocationOf(second), alpha->GetLocation()) >
           Squared(AIParam(AIParams::aipPlayerPlatoonLeash));
}

void PlatoonAI::SuperviseSquad() {
    const std::int32_t none = -1;
    if (ShouldRegroupTeam(kFTBravo)) Regroup(&none, kFTBravo, kFTAlpha, false);
    // Without Charlie the platoon has no second team to call back.
    if (FindFireTeamAI(kFTCharlie) && ShouldRegroupTeam(kFTCharlie)) {
        const FireTeamAI* charlie = FindFireTeamAI(kFTCharlie);
        const IHumanAI* first = charlie->GetNumMembers() > 0 ? charlie->GetHumanAI(0) : nullptr;
        // Charlie goes back to the team its first member last belonged to, and to Alpha when that
        // index is negative or there is no first member.
        const std::int32_t home = first && first->GetLastFireTeamIndex() >= 0 ? first->GetLastFireTeamIndex() : kFTAlpha;
        Regroup(&none, kFTCharlie, home, false);
    }
    if (ShouldReleaseAlphaHold()) OverrideHoldForOrder(GetFireTeamAI(kFTAlpha));

    bool fighting = false;
    for (const FireTeamAI* team : mFireTeams) {
        if (team && team->GetAlertState() != 0 && team->GetNumActiveMembers() > 0) {
            // Each frame with an alerted, active team pushes the end forward, so the cool-down is
            // counted from the last such frame and not from the start of the fight.
            mCombatCooldownEnd = fireteam::Now() + AIParam(AIParams::aipPlayerPlatoonCombatCooldown);
            fighting = true;
            break;
        }
    }
    // While fighting the squad is held at combat alertness every frame. The calm level is
    // given once, when the cool-down runs out: given every frame it would undo a soldier's
    // own raise on a fresh contact before his team could take it up, and the two writers
    // would flip his level every frame.
    if (fighting) {
        for (FireTeamAI* team : mFireTeams)
            if (team) team->SetMemberAlertLevels(kFightingAlert);
    } else if (mCombatCooldownEnd >= 0.0f && fireteam::Now() > mCombatCooldownEnd) {
        for (FireTeamAI* team : mFireTeams)
            if (team) team->SetMemberAlertLevels(kAfterFightingAlert);
        // The negative mark makes the test above fail on later frames until a new fight sets a
        // real end time.
        mCombatCooldownEnd = kCalmLevelsGiven;
    }
    UpdateAutoMedic();
}

// Runs at most once per half second and keeps one medic errand at a time. It picks the casualty
// with the least time left, splits one soldier into a free slot, queues the medic action and
// remembers the slot in mAutoMedicTeam.
void PlatoonAI::UpdateAutoMedic() {
    if (!PlayerControlled()) return;
    const float now = fireteam::Now();
    if (now < mNextTriageTime) return;
    mNextTriageTime = now + kTriageSeconds;
    // While an errand is under way no new triage happens. Once the team is gone or no longer holds
    // the action, the slot is released here, and the next casualty is looked for on the following
    // pass.
    if (mAutoMedicTeam != kNoAutoMedicTeam) {
        const FireTeamAI* running = FindFireTeamAI(mAutoMedicTeam);
        if (!running || !running->ContainsBehavior(kTeamDoActionBehaviorType)) mAutoMedicTeam = kNoAutoMedicTeam;
        return;
    }
    if (GetNumActiveSoldiers() <= 2) return;
    const IHumanAI* triage[kMaxTriage];
    std::uint32_t count = 0;
    for (std::int32_t slot = kFTAlpha; slot < kFTNumHandled; ++slot) {
        const FireTeamAI* team = FindFireTeamAI(slot);
        for (std::uint32_t m = 0; team && m < team->GetNumMembers() && count < kMaxTriage; ++m) {
            const IHumanAI* member = team->GetHumanAI(m);
            const ISimHuman* human = platoon_orders::HumanOf(member);
            if (human && human->IsIncapacitated()) triage[count++] = member;
        }
    }
    if (count == 0) return;
    const IHumanAI* patient = nullptr;
    float least = kNoPatientTime;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float left = platoon_orders::HumanOf(triage[i])->TimeLeftBeforeDOA();
        KQASSERT_TEXT(left != -1.0f, "triageList[n]->GetSimHuman()->TimeLeftBeforeDOA() != -1.0f");
        if (left < least) least = left, patient = triage[i];
    }
    if (!patient) return;
    const float death = DeathTime();
    // Waits until a share of the death time has passed since the soldier went down. With 60
    // seconds and a parameter of 0.25, a casualty with 50 left is passed over (15 >= 10), while
    // one with 44 left is served (15 < 16).
    if (death > 0.0f && death * AIParam(AIParams::aipAutoMedicMinReactionTimePercentage) >= death - least) return;
    const FireTeamAI* alpha = GetFireTeamAI(kFTAlpha);
    const IHumanAI* player = alpha ? alpha->GetPlayerAI() : nullptr;
    KQASSERT_TEXT(player, "playerAI");
    // Without the player's member there is nobody to send the medic for.
    if (!player) return;
    const FireTeamAI* bravo = FindFireTeamAI(kFTBravo);
    const FireTeamAI* charlie = FindFireTeamAI(kFTCharlie);
    std::int32_t medicSlot = kFTBravo;
    // Bravo is used if it is empty, otherwise Charlie if it exists and is empty. With both
    // occupied no medic is sent, so a team already detached is not disturbed.
    if (bravo && bravo->GetNumMembers() > 0) {
        if (!charlie || charlie->GetNumMembers() > 0) return;
        medicSlot = kFTCharlie;
    }
    if (!FindFireTeamAI(medicSlot)) return;
    const std::int32_t playerID = static_cast<std::int32_t>(player->GetControllerID());
    if (!SplitByDistance(&playerID, fireteam::LocationOf(patient), 1, medicSlot, patient->GetControllerID(),
                         AIParam(AIParams::aipAutoMedicMaxRange)))
        mTeamSplitTime[medicSlot - 1] = now;
    FireTeamAI* medics = FindFireTeamAI(medicSlot);
    // An empty slot after the split means that no medic could be found. The next attempt is then
    // put off for 3 seconds instead of the usual half second.
    if (medics->GetNumMembers() == 0) {
        mNextTriageTime = now + kMedicRetrySeconds;
        return;
    }
    OverrideHoldForOrder(medics);
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    if (Behavior* action = maker ? maker->MakeTeamDoAction(kTeamActionMedic,
                                                           static_cast<std::int32_t>(patient->GetControllerID()),
                                                           KQVector3(0.0f, 0.0f, 0.0f))
                                 : nullptr)
        medics->PushFront(action);
    PathArea leash;
    leash.Set(alpha->GetLocation(), AIParam(AIParams::aipPlayerPlatoonLeash), kLeashKind);
    SetOrderArea(leash);
    // Set even when no action could be made. The next pass then finds no such behavior in the team
    // and clears the mark again.
    mAutoMedicTeam = medicSlot;
    Line(GetOwnerID(), "Send Auto Medic command initiated ");
}
