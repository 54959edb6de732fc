/*
 * Gives a fire team its hold orders once and then stays at the head of the script, watching the
 * movement rule. The rule is tested on every run before the started flag, so a change is noticed
 * long after the orders went out. On the first run one suppressor and one probe decision are
 * worked out for the whole team, and then each available member gets orders built round his own
 * hold point. The member scripts do the rest; this behaviour does not look at them again while the
 * rule stays hold.
 */
#include "behaviors/TeamHoldBehavior.h"

#include "behaviors/TeamFightQueries.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"

using namespace team_fight;

void TeamHoldBehavior::Reset() {
    mStarted = false;
    mTakeCover = false;
    Behavior::Reset();
}

// Picks the one member who fires on the biggest contact: a full-auto man if there is one, else the
// AI-driven member nearest that contact. Null when a script controls the team, the combat rule is
// not suppress, or fewer than two members are active. The contact point may be filled in although
// null is returned, so it has meaning only together with a suppressor.
IHumanAI* TeamHoldBehavior::ChooseSuppressor(FireTeamAI& team, KQVector3& contact) const {
    if (team.IsScriptControlled() || team.GetCombatROE() != kCombatROESuppress || team.GetNumActiveMembers() <= 1)
        return nullptr;
    const FireTeamEnemy* biggest = BiggestContact(team);
    if (!biggest) return nullptr;
    contact = biggest->mLocation;
    if (IHumanAI* fullAuto = FullAutoMember(team)) return fullAuto;
    IHumanAI* nearest = team.GetClosestMember(contact);
    return nearest && fireteam::IsAIDriven(nearest) ? nearest : nullptr;
}

// Decided once for the team: probing needs a contact, and an AI-driven leader who is outdoors.
bool TeamHoldBehavior::ShouldProbe(FireTeamAI& team) const {
    const IHumanAI* leader = team.GetFormationLeader();
    return !team.IsScriptControlled() && leader && fireteam::IsAIDriven(leader) &&
           team.GetCombatROE() != kCombatROEVale && HasContacts(team) && leader->IsOutdoors();
}

KQVector3 TeamHoldBehavior::HoldPoint(FireTeamAI& team, IHumanAI* member, bool suppressor,
                                      const KQVector3& contact) const {
    // The suppressor aims at the team's biggest contact, which need not be the one nearest him;
    // everybody else falls through to the nearest.
    if (suppressor) return contact;
    // The soldier keeps no look-at point of his own yet: the contacts answer first.
    if (HasContacts(team))
        if (const FireTeamEnemy* nearest = NearestContact(team, LocationOf(member), true)) return nearest->mLocation;
    KQVector3 spot;
    if (team.GetPendingInvestigation(spot)) return spot;
    // With nothing to face, the member's own place is returned, which the caller recognises by its
    // zero distance.
    return LocationOf(member);
}

void TeamHoldBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    const char* prefix = team->GetName().CStr();
    if (team->GetMovementROE() == kMovementROEAdvanceAtAllCosts) {
        Line(GetOwnerID(), prefix, ": advance at all costs...right!");
        completed = true;
    } else if (team->GetMovementROE() != kMovementROEHold) {
        completed = true;
        team->ClearMemberScripts();
        return;
    }
    // Later runs stop here, since giving the orders again would clear scripts the members are
    // still working through.
    if (mStarted) return;
    mStarted = true;
    Line(GetOwnerID(), prefix, ": holding, sir!");
    KQVector3 contact;
    IHumanAI* suppressor = ChooseSuppressor(*team, contact);
    const bool probe = ShouldProbe(*team);
    if (probe) Line(GetOwnerID(), prefix, " will probe forward from cover ");
    const float now = Now();
    for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
        IHumanAI* member = team->GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!IsAvailable(member)) continue;
        member->GetAI().Clear();
        const KQVector3 here = LocationOf(member);
        // Without take-cover the member's script is only cleared and his place remembered.
        if (mTakeCover) {
            const bool suppressing = member == suppressor;
            const KQVector3 point = HoldPoint(*team, member, suppressing, contact);
            // The limit is one metre squared. A point closer than that, such as his own place at
            // distance 0, gives no useful direction to look in.
            if (cover_behaviors::DistanceSquaredXY(here, point) > 1.0f)
                if (HumanAI* human = HumanAI::Of(member)) human->LookAtPoint(point, true);
            if (probe) {
                // Drawn separately for each member, so about half of them probe. The orders are
                // pushed last one first: probe, then covering the arc, then the run for cover.
                if (team->Random().FloatRange(0.0f, 1.0f) > 0.5f) PushProbe(member, point, kProbeDistance);
                // Each man covers until his own moment 1 to 3 seconds from now, so the members do
                // not all move on together.
                PushCoverArea(member, point, AIParam(AIParams::aipStandardCoverHalfAngle),
                              now + team->Random().FloatRange(1.0f, 3.0f));
            }
            PushRunForCover(member, point, AIParam(AIParams::aipShortCoverSearch));
            // Line of fire is tested from where he stands now; if it is blocked, the chosen
            // suppressor just takes cover like the others.
            if (suppressing && member->IsLineOfFireClear(contact)) {
                PushSuppress(member, point, now + team->Random().FloatRange(3.0f, 7.0f));
                Line(GetOwnerID(), "telling ", NameOf(member), " to suppress");
            }
        }
        // Uses the place measured before any order was pushed, so it is the ground to hold and not
        // the cover he runs to.
        member->SetProgressPoint(here);
    }
}

void TeamHoldBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mStarted ? 1 : 0);
    VokPut<std::uint8_t>(out, mTakeCover ? 1 : 0);
}

bool TeamHoldBehavior::ReadFields(VokStreamReader& in) {
    const bool started = in.Get<std::uint8_t>() != 0;
    const bool takeCover = in.Get<std::uint8_t>() != 0;
    // The flags are taken over only after both were read, so a short stream changes nothing.
    if (!in.Ok()) return false;
    mStarted = started;
    mTakeCover = takeCover;
    return true;
}
