/*
 * Applies one change to a fire team in a single run, chosen by a kind, with a value, a flag and a
 * vehicle name whose meaning depends on that kind. Some kinds set the team's own state, others go
 * through its members, and the vehicle and gun kinds queue further behaviours that do the lasting
 * work. The step marks itself done before it acts, because one kind clears the very script that
 * holds it.
 */
#include "behaviors/TeamStateChange.h"

#include <limits>

#include "ai/AI.h"
#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamMoves.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/ISimGun.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/HumanAI.h"

using fireteam::DistanceSquaredXY;

namespace {

constexpr float kImmediate = -0.01f;

// Each member's soldier AI in turn.
template <typename Do>
void ForEachMember(FireTeamAI& team, Do&& act) {
    // Members for whom HumanAI::Of gives null are passed over, so the callbacks can take a
    // reference.
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i)
        if (HumanAI* human = HumanAI::Of(team.GetHumanAI(i))) act(*human);
}

}  // namespace

void TeamStateChange::Reset() {
    // A pooled behaviour is reset at every reuse: the name is made again only when it changed
    // (tested by its length and letter, without a text comparison on every reuse).
    if (mVehicleName.Length() != 1 || mVehicleName.CStr()[0] != 'X') mVehicleName = KQString("X");
    mKind = 0;
    mValue = 0;
    mFlag = 0;
    Behavior::Reset();
}

// A move rule is read out through here, not executed: running that kind only asserts. On false,
// roe is left untouched.
bool TeamStateChange::GetMoveROE(std::int32_t& roe) const {
    if (mKind != kKind_MoveROE) return false;
    roe = mValue;
    return true;
}

void TeamStateChange::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    // Both results are written before any work, so a null team or an unknown kind still finishes
    // the step, and nothing has to be written to it after its script is cleared.
    completed = true;
    mState = kDone;
    auto* teamAI = ai ? ai->AsFireTeamAI() : nullptr;
    if (!teamAI) return;
    FireTeamAI& team = *teamAI;
    // Kind 7 clears the team's script, which releases (and resets) this behaviour: what it
    // needs is kept first.
    const std::int32_t kind = mKind;
    const std::int32_t value = mValue;
    const bool lock = mFlag != 0;
    switch (kind) {
    case kKind_CombatROE: team.SetCombatROE(value); break;
    case kKind_MoveROE: KQASSERT_TEXT(false, "false"); break;
    case kKind_Pace:
        // The lock comes off before the value is set and then takes the flag's value. A mode
        // locked earlier is therefore replaced, and a flag of 0 leaves it unlocked. Stance,
        // alertness and formation follow the same order.
        ForEachMember(team, [&](HumanAI& h) {
            h.SetMoveModeLocked(false);
            h.SetMoveMode(value);
            h.SetMoveModeLocked(lock);
        });
        break;
    case kKind_Stance:
        ForEachMember(team, [&](HumanAI& h) {
            h.SetStanceLocked(false);
            h.SetDesiredStance(value, kImmediate);
            h.SetStanceLocked(lock);
        });
        break;
    case kKind_Alertness:
        ForEachMember(team, [&](HumanAI& h) {
            h.SetAlertLocked(false);
            h.SetAlertLevel(value);
            h.SetAlertLocked(lock);
        });
        break;
    case kKind_Formation:
        team.SetFormationLocked(false);
        team.SetFormation(value);
        team.SetFormationLocked(lock);
        break;
    case kKind_AI: {
        const bool off = value != 0;
        team.SetAIOff(off);
        // From here on only the locals and the team may be used, since this object may already be
        // back in its pool.
        if (off) team.Clear();
        for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
            IHumanAI* member = team.GetHumanAI(i);
            if (!member) continue;
            if (HumanAI* human = HumanAI::Of(member)) human->SetAwarenessFrozen(off);
            // Scripts are cleared only when switching off; switching on again unfreezes awareness
            // and leaves them alone. This goes through IHumanAI, so it also reaches a member
            // without a HumanAI.
            if (off) member->GetAI().Clear();
        }
        break;
    }
    case kKind_Frags:
        if (value >= 0 && value <= 2) team.SetFragUse(value);
        else KQASSERT_TEXT(false, "false");
        break;
    case kKind_EnterVehicle: {
        // For this kind the flag is a seat flag, given only to the first member who accepts
        // orders. With the flag set, if member 0 refuses and 1 and 2 accept, 1 gets true and 2
        // gets false.
        bool driver = lock;
        for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
            IHumanAI* member = team.GetHumanAI(i);
            if (!member || !member->AcceptingOrders()) continue;
            // The old script goes first, so the ride is the only thing on it.
            member->GetAI().Clear();
            if (RideBehavior* ride = RideBehavior::Allocate()) {
                ride->SetVehicleName(mVehicleName);
                ride->SetSeatFlag(driver);
                member->GetAI().PushFront(ride);
            }
            driver = false;
        }
        break;
    }
    case kKind_ExitVehicle:
        ForEachMember(team, [](HumanAI& h) {
            // The type test is what makes the cast valid; members doing something else are left
            // alone.
            if (h.IsTopBehavior(kRideBehaviorType)) static_cast<RideBehavior*>(h.TopBehavior())->Exit(h);
        });
        break;
    case kKind_ManGun: ManNearestGun(team); break;
    case kKind_OrderComplete: {
        // Done before the platoon is looked up, so the team's order ends even when no platoon is
        // found.
        team.SetOrderInProgress(false);
        IHumanAI* first = team.GetNumMembers() ? team.GetHumanAI(0) : nullptr;
        KQASSERT_TEXT(first, "ai->GetHumanAI(0)");
        // Member 0's company, or (without him) the team's own.
        const FireTeamAI* own = first && first->GetFireTeam() ? first->GetFireTeam() : &team;
        const VokAIMgr* mgr = VokAIMgr::Get();
        PlatoonAI* platoon = mgr ? mgr->GetPlatoonAI(own->GetCompanyIndex(), team.GetPlatoonIndex()) : nullptr;
        KQASSERT_TEXT(platoon, "platoonAI");
        if (platoon) platoon->ClearCurrentOrder();
        break;
    }
    default: KQASSERT_TEXT(false, "0"); break;
    }
}

// Finds the gun nearest to member 0 and queues two team behaviours behind this step: a move to the
// gun, then cover there facing the way the gun faces. This step completes at once, so the walk and
// the manning happen in later runs.
void TeamStateChange::ManNearestGun(FireTeamAI& team) {
    KQASSERT_TEXT(team.GetNumMembers() == 1, "ai->GetNumMembers() == 1");
    HumanAI* human = team.GetNumMembers() ? HumanAI::Of(team.GetHumanAI(0)) : nullptr;
    if (!human) return;
    // Set before the early returns, so the lock changes even if he already mans a gun or none is
    // found.
    human->SetGunLocked(mFlag != 0);
    const SimHuman* soldier = human->GetSimHuman();
    if (soldier && soldier->IsManningGun()) return;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    VokSimController* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (VokSimController* c = sim ? sim->GetFirstController() : nullptr; c;) {
        if (c->IsSimGun()) {
            const float d = DistanceSquaredXY(human->GetLocation(), c->GetWorldPosition());
            // Squared distances sort as the distances do (25 before 36, as 5 before 6), so no root
            // is needed. The strict test keeps the first of two equally near guns.
            if (d < best) {
                best = d;
                nearest = c;
            }
        }
        IVokSimController* next = c->GetNextController();
        c = next ? next->GetVokSimController() : nullptr;
    }
    const ISimGun* gun = nearest ? nearest->GetSimGunInterface() : nullptr;
    // Whether a gun is taken is asked only of the nearest one: if it has a gunner, nothing is
    // queued and his stance stays as it was.
    if (!gun || gun->GetGunner()) return;
    // PushBack adds at the end of the script, so a step already waiting behind this one would run
    // before the move to the gun.
    KQASSERT_TEXT(!GetNext(), "!GetNextElement()");
    human->SetStanceLocked(false);
    human->SetDesiredStance(0, kImmediate);
    // Locked whatever mFlag says; the flag governs the gun lock alone.
    human->SetStanceLocked(true);
    // A gun on a carrier is manned from its seat; one on its own from where it stands.
    const KQVector3 at = gun->IsAttached() ? gun->GetManningPoint() : nearest->GetWorldPosition();
    if (TeamLocationBehavior* move = TeamLocationBehavior::Allocate()) {
        // Needed on every allocation, as a pooled move keeps its previous location through Reset.
        move->SetLocation(at);
        team.PushBack(move);
    }
    if (TeamCoverBehavior* cover = TeamCoverBehavior::Allocate()) {
        cover->SetCoverLocation(at);
        cover->SetThreatDirection(nearest->GetFacingDirection());
        cover->SetCoverHalfAngle(kGunCoverHalfAngle);
        team.PushBack(cover);
    }
}

void TeamStateChange::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mKind);
    VokPut<std::int32_t>(out, mValue);
    // Any nonzero flag is stored as 1, so 5 comes back as 1; the code only tests it against 0, so
    // nothing changes in effect.
    VokPut<std::uint8_t>(out, mFlag ? 1 : 0);
    KQString::WriteBinary(out, mVehicleName);
}

bool TeamStateChange::ReadFields(VokStreamReader& in) {
    const std::int32_t kind = in.Get<std::int32_t>();
    const std::int32_t value = in.Get<std::int32_t>();
    const std::uint8_t flag = in.Get<std::uint8_t>();
    const KQString name = in.Text();
    // All four reads follow the order of WriteFields, and the members are assigned together only
    // if every one succeeded.
    if (!in.Ok()) return false;
    mKind = kind;
    mValue = value;
    mFlag = flag;
    mVehicleName = name;
    return true;
}
