/*
 * Moves a fire team to a point, and along a list of points by running one such move per leg. A
 * move gives out its orders once, remembers the rules and alert state they were based on, and on
 * later runs checks whether they still fit; clearing the orders-issued flag is the way any part of
 * it asks for a new set on the next run. In the plain form the leader walks and the others follow
 * in formation. In the overwatch form the leader probes ahead while the others cover, then he
 * covers while they catch up, and this repeats until the spot is reached.
 */
#include "behaviors/TeamMoves.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "unitai/HumanAI.h"
#include "world/cover/KQPathFunctions.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

using cover_behaviors::FireTeamOf;
using fireteam::DistanceSquaredXY;
using fireteam::IsAvailable;
using fireteam::LocationOf;

namespace {

// Given as the time of a stance change wherever no delay is wanted; the members copying a player
// get 0.25 to 0.75 there instead.
constexpr float kImmediate = -0.01f;

const char* NameOf(IHumanAI* member) { return member ? member->GetAI().GetName().CStr() : ""; }

Behavior* Current(IHumanAI* member) { return member ? member->GetAI().TopBehavior() : nullptr; }

// One line to the debugging tool about the script's owner.
template <typename... Parts>
void Trace(std::int32_t owner, const Parts&... parts) {
    DruvoAccess& link = DruvoAccess::Get();
    (link.GetTextStream() << ... << parts);
    link.FlushText(owner);
}

// The team's platoon: the company and platoon of the soldier in its last member slot.
PlatoonAI* PlatoonOf(const FireTeamAI& team) {
    const std::uint32_t count = team.GetNumMembers();
    // The count test guards the subtraction: for an empty team 0 - 1 would wrap round to the
    // largest unsigned index.
    IHumanAI* last = count ? team.GetHumanAI(count - 1) : nullptr;
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (!last || !mgr) return nullptr;
    const FireTeamAI* own = last->GetFireTeam();
    return own ? mgr->GetPlatoonAI(own->GetCompanyIndex(), own->GetPlatoonIndex()) : nullptr;
}

// No available AI-driven member's current behaviour is busy.
bool AreMembersIdle(const FireTeamAI& team) {
    // A member with no current behaviour counts as idle, and so does a team in which no member is
    // both available and AI-driven.
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!IsAvailable(member) || !fireteam::IsAIDriven(member)) continue;
        if (const Behavior* head = Current(member); head && head->IsBusy()) return false;
    }
    return true;
}

}  // namespace

// --- TeamLocationBehavior

void TeamLocationBehavior::Reset() {
    // mLocation is not touched here; the path step, for one, sets it directly after taking a move
    // from the pool.
    mMoveROE = 0;
    mCombatROE = 0;
    mContactStatus = 0;
    mOrdersIssued = false;
    mLeaderBounding = false;
    mReserved = 0;
    mPointman = false;
    mOverwatch = false;
    mAllowStanceChange = true;
    Behavior::Reset();
}

void TeamLocationBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* teamAI = FireTeamOf(ai);
    if (!teamAI) return;
    FireTeamAI& team = *teamAI;
    if (team.GetNumMembers() == 0 || !team.GetHumanAI(0)) return;
    const std::uint32_t active = team.GetNumActiveMembers();
    IHumanAI* player = team.GetPlayerAI();
    if (mPointman && (player || active < 2)) {
        mOrdersIssued = false;
        mPointman = false;
    } else if (active == 2 && !team.IsScriptControlled()) {
        if (!mOrdersIssued || team.GetCombatROE() == mCombatROE) mPointman = true;
    }
    // Overwatch needs two active men and no player. When that stops being true mid-move, the
    // orders are dropped and built anew in the block further down, in this same run.
    if (mOverwatch && (player || active < 2)) {
        mOrdersIssued = false;
        mOverwatch = false;
    }
    // A player who accepts orders takes over as leader, and the orders built round the former
    // leader have to be replaced.
    if (player && player->AcceptingOrders() && team.GetFormationLeader() != player) {
        mOrdersIssued = false;
        team.SetFormationLeader(player);
    }
    const std::int32_t owner = GetOwnerID();
    if (!mOrdersIssued) {
        // Former orders go first, so that nobody keeps walking to a place from an earlier set.
        for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i)
            if (IsAvailable(team.GetHumanAI(i))) team.GetHumanAI(i)->GetAI().Clear();
        // These three copies are what later runs compare with the team's present state. They are
        // renewed with each new set of orders, so one change causes one new set.
        mMoveROE = team.GetMovementROE();
        mCombatROE = team.GetCombatROE();
        mContactStatus = team.GetAlertState();
        // With the Vale rule overwatch is used whenever there is no player. With the suppress rule
        // it also takes an alert state above 0 and a movement rule other than advance at all
        // costs: suppress with alert 1 gives overwatch, with alert 0 a plain move.
        mOverwatch = !player && (mCombatROE == kCombatROEVale ||
                                 (mCombatROE == kCombatROESuppress && mContactStatus > 0 &&
                                  mMoveROE != kMovementROEAdvanceAtAllCosts));
        // A single man has nobody to cover him, whatever the rules say.
        if (active < 2) mOverwatch = false;
        // Formation 4 is swapped for 1 in a team of two members and for 2 in a larger one, unless
        // the formation is locked.
        if (team.GetFormation() == 4 && !team.IsFormationLocked()) {
            team.SetFormation(team.GetNumMembers() == 2 ? 1 : 2);
            team.UpdateFormation();
        }
        // The orders-issued flag is set inside this call and only if the leader is available;
        // otherwise the next run comes back here.
        IssueOrders(team);
        if (PlatoonAI* platoon = PlatoonOf(team)) platoon->RenumberTeamSerials(mLocation, &team);
        return;
    }
    if (team.GetCombatROE() != mCombatROE || team.GetMovementROE() != mMoveROE) {
        Trace(owner, "crap!  they changed the ROE.");
        mOrdersIssued = false;
        return;
    }
    // Only a rise counts. With orders given at alert 1, a change to 2 brings new orders, while a
    // drop to 0 leaves the present ones running.
    if (team.GetAlertState() > mContactStatus) {
        mOrdersIssued = false;
        return;
    }
    if (!IsScriptEmpty()) KQScript::Execute(ai);
    // Progress is judged only when nobody is busy, so a member who is still carrying something out
    // is not interrupted by new orders.
    if (AreMembersIdle(team)) {
        IHumanAI* leader = team.GetFormationLeader();
        // Tested before the repair steps below, otherwise a team that has arrived, with its
        // scripts empty, would be sent off again.
        if (IsInPosition(team)) {
            Trace(owner, "fire team ", team.GetName().CStr(), " in position: ", mLocation);
            completed = true;
            for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i)
                if (IsAvailable(team.GetHumanAI(i))) team.GetHumanAI(i)->GetAI().Clear();
            return;
        }
        // mLeaderBounding is set once the followers have been sent up to the leader. This branch
        // therefore covers the plain move and the second half of an overwatch bound; the other
        // branch is the end of the first half.
        if (!mOverwatch || mLeaderBounding || active < 2) {
            if (!IsLeaderAtLocation(team)) {
                // In a plain move, idle members and a leader short of the spot mean that the walk
                // has stalled, so it is ordered again.
                if (!mOverwatch) {
                    Trace(owner, "don't just stand there!  get back to work! (leader not in position)");
                    // Short of the spot in overwatch is normal: the next bound starts as soon as
                    // none of the living members is still on his way.
                    mOrdersIssued = false;
                } else if (AreMembersSettled(team)) {
                    Trace(owner, team.GetName().CStr(), ": Team has caught up, reissue overwatch");
                    mOrdersIssued = false;
                }
            } else if (!leader || fireteam::IsAIDriven(leader)) {
                // The leader has arrived but the team is not in position. New orders are given
                // only if every member's script has run out; one script with work left is enough
                // to go on waiting. A player as leader is not hurried in this way.
                bool empty = true;
                for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i)
                    if (IHumanAI* member = team.GetHumanAI(i); member && !member->GetAI().IsScriptEmpty()) empty = false;
                if (empty) {
                    Trace(owner, "don't just stand there!  get back to work! (member scripts empty)");
                    mOrdersIssued = false;
                }
            }
        } else {
            Trace(owner, team.GetName().CStr(), ": ", NameOf(leader), " in position, lazy asses moving out now");
            if (leader) {
                const VokSimController* body = fireteam::Body(leader);
                // Without a body to ask, the positive x axis serves as the facing, so that the
                // cover area always has a direction.
                const KQVector3 facing = body ? body->GetFacingDirection() : KQVector3(1.0f, 0.0f, 0.0f);
                // His probe is over, and from here on he is the one who covers while the others
                // move.
                leader->GetAI().Clear();
                if (CoverAreaBehavior* cover = CoverAreaBehavior::Allocate()) {
                    cover->SetArea(CoverPoint(team, *leader), facing, AIParam(AIParams::aipStandardCoverHalfAngle));
                    leader->GetAI().PushFront(cover);
                }
                HumanAI* human = HumanAI::Of(leader);
                const SimHuman* sim = human ? human->GetSimHuman() : nullptr;
                if (human && sim && sim->GetStance() != 2 && fireteam::IsAIDriven(leader)) {
                    leader->SetFocusPaused(false);
                    if (DelayBehavior* pause = DelayBehavior::Allocate()) {
                        // Pushed in front of the covering, so the pause runs first. It is given
                        // only to an AI-driven leader whose stance is not 2, together with the
                        // hand signal.
                        pause->SetDelay(kBoundPause);
                        leader->GetAI().PushFront(pause);
                    }
                    team.RequestHandSignal(team.IsScriptControlled() ? 10 : 6);
                }
            }
            MoveFollowers(team);
            // Set after the followers got their orders; from the next run on the move waits for
            // them to settle instead of sending them again.
            mLeaderBounding = true;
        }
    }
    // Reached on each run that neither gave nor dropped orders nor completed, even while members
    // are still busy.
    UpdateStances(team, player);
}

// Chooses who leads and gives everyone his part for one set of orders. An overwatch set covers
// just one bound: when the followers have caught up, the caller drops the orders and this runs
// again from the new places. A plain set covers the whole way.
void TeamLocationBehavior::IssueOrders(FireTeamAI& team) {
    IHumanAI* leader = team.GetFormationLeader();
    if (!IsAvailable(leader)) return;
    const std::int32_t owner = GetOwnerID();
    const char* name = team.GetName().CStr();
    if (!team.GetPlayerAI()) {
        // Without a player the member nearest the spot leads, so nobody has to pass through the
        // team to get in front. The formation indices are assigned again because the leader has
        // changed.
        IHumanAI* nearest = team.GetClosestMember(mLocation);
        if (nearest && nearest != leader) {
            leader = nearest;
            Trace(owner, name, ": reorganizing with ", NameOf(leader), " as leader");
            team.SetFormationLeader(leader);
            team.AssignFormationIndices();
        }
    }
    leader->GetAI().Clear();
    if (mOverwatch) {
        Trace(owner, name, ":  ", NameOf(leader), ": you boys stay back there and i'll let you know when it's safe to come out");
        float probe = kProbeDistance;
        if (mPointman) {
            // The man farthest back takes the lead here, so the two take turns at going ahead.
            if (IHumanAI* rear = team.GetFarthestMember(mLocation); rear && rear != leader) {
                leader = rear;
                team.SetFormationLeader(leader);
                leader->GetAI().Clear();
            }
            Trace(owner, name, ": ", NameOf(leader), " is the new pointman");
            IHumanAI* nearest = team.GetClosestMember(mLocation);
            // The gap between the two is added so that the rear man ends up ahead and not just
            // level: with 12 m between them he may go kProbeDistance + 12 m.
            if (nearest && nearest != leader) probe += LocationOf(nearest).Distance(LocationOf(leader));
        }
        if (ProbeBehavior* step = ProbeBehavior::Allocate()) {
            step->SetTarget(mLocation);
            // The probe is told not to stop on contact; its length limit is what ends a bound
            // short of the destination.
            step->SetStopOnContact(false);
            step->SetMaxDistance(probe);
            leader->GetAI().PushFront(step);
        }
        leader->SetProgressPoint(mLocation);
        if (team.GetNumActiveMembers() > 1) {
            if (!mPointman) team.RequestHandSignal(team.IsScriptControlled() ? 10 : 6);
            // Taken after the leader was chosen, since it points from his place to the spot;
            // height is dropped so that the covering men look level.
            KQVector3 direction = mLocation - LocationOf(leader);
            direction.z = 0.0f;
            // A leader standing on the spot gives a zero vector, and normalising that would divide
            // by zero.
            if (direction.LengthSquared() > 1e-12f) direction.Normalize();
            for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
                IHumanAI* member = team.GetHumanAI(i);
                if (member == leader || !IsAvailable(member)) continue;
                member->GetAI().Clear();
                if (CoverAreaBehavior* cover = CoverAreaBehavior::Allocate()) {
                    // The followers stay where they are and cover towards the nearest contact, or
                    // towards the destination if there is none.
                    cover->SetArea(CoverPoint(team, *member), direction, AIParam(AIParams::aipStandardCoverHalfAngle));
                    member->GetAI().PushFront(cover);
                }
            }
        }
    } else {
        Trace(owner, NameOf(leader), ":  follow me to ", mLocation);
        // Only the leader is given the destination as a walk; the others are tied to him by
        // FormUp.
        if (LocationBehavior* walk = LocationBehavior::Allocate()) {
            walk->SetLocation(mLocation);
            walk->SetAllowStanceChange(mAllowStanceChange);
            leader->GetAI().PushFront(walk);
        }
        leader->SetProgressPoint(mLocation);
        mLeaderBounding = false;
        FormUp(team);
    }
    // Set last, past the early return for an unavailable leader, so the flag is not set unless
    // orders were really given.
    mOrdersIssued = true;
    mLeaderBounding = false;
}

// Ties each available member other than the leader to the leader himself, not to a fixed place, so
// the formation moves along as he walks. One team member alone needs none of this.
void TeamLocationBehavior::FormUp(FireTeamAI& team) {
    if (team.GetNumMembers() < 2) return;
    const std::int32_t owner = GetOwnerID();
    IHumanAI* leader = team.GetFormationLeader();
    if (!leader) {
        Trace(owner, "they're all dead!");
        return;
    }
    Trace(owner, NameOf(leader), ": tell them to follow me makes me 0");
    // The leader holds slot 0, the head of the formation the others are placed in.
    leader->SetFormationSlot(0);
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (member == leader || !IsAvailable(member)) continue;
        member->GetAI().Clear();
        if (MoveInFormationBehavior* follow = MoveInFormationBehavior::Allocate()) {
            follow->SetLeader(leader);
            member->GetAI().PushFront(follow);
        }
        // The progress point is the team's destination, although the member's own order only says
        // to follow.
        member->SetProgressPoint(mLocation);
        member->SetFocusPaused(false);
    }
    team.AssignFormationIndices();
}

// Second half of an overwatch bound: sends each follower to a fixed place in the formation round
// the leader, who has stopped. The places are worked out once, so unlike FormUp this does not
// track a leader who moves on.
void TeamLocationBehavior::MoveFollowers(FireTeamAI& team) {
    if (team.GetNumMembers() < 2) return;
    const std::int32_t owner = GetOwnerID();
    IHumanAI* leader = team.GetFormationLeader();
    if (!leader) {
        Trace(owner, "they're all dead!");
        return;
    }
    const KQVector3 leaderAt = LocationOf(leader);
    Trace(owner, NameOf(leader), ": leader at ", leaderAt);
    SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    // Without a mesh the region is the invalid one; the placing further down is then asked for
    // with that value.
    const std::uint8_t room = mesh ? mesh->GetRoomIndex(leaderAt) : kInvalidRegion;
    const AI& leaderAI = leader->GetAI();
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (member == leader || !IsAvailable(member)) continue;
        member->GetAI().Clear();
        const std::uint32_t slot = member->GetFormationSlot();
        KQVector3 target = team.GetFormationSpot(slot);
        // A place the leader's own route went through serves as the spare target. With three route
        // points, slot 2 gets point 2, while slot 3 has none and gets the leader's present place.
        const KQVector3 fallback = slot < leaderAI.GetNumRoutePoints() ? leaderAI.GetRoutePoint(slot) : leaderAt;
        const bool placed = scene && scene->FixupLocationInRegion(target, room);
        // The formation spot is used only if it could be placed in the leader's region and a
        // straight walk leads to it from the spare point. That keeps a follower from being sent
        // behind a wall or off the mesh; without a scene the spare point is always taken.
        if (!placed || !KQPathFunctions::IsStraightLineWalkable(fallback, target, nullptr)) {
            Trace(owner, "sending ", NameOf(member), ": target bad (", target, "), safe: ", fallback);
            target = fallback;
        }
        if (LocationBehavior* walk = LocationBehavior::Allocate()) {
            walk->SetLocation(target);
            walk->SetMoveMode(2);
            walk->SetAllowStanceChange(mAllowStanceChange);
            member->GetAI().PushFront(walk);
        }
        // The target after the check is stored, so the progress point agrees with the place he is
        // walking to.
        member->SetProgressPoint(target);
        // Stance 1 under the Vale rule, stance 0 under any other, asked for at once so that he
        // sets off in it.
        if (HumanAI* human = HumanAI::Of(member)) human->SetDesiredStance(mCombatROE == kCombatROEVale ? 1 : 0, kImmediate);
        member->SetFocusPaused(false);
    }
}

// Adjusts move mode and stance during the move. With a player in the team the others copy him;
// otherwise the combat rule and each man's own suppression decide.
void TeamLocationBehavior::UpdateStances(FireTeamAI& team, IHumanAI* player) {
    const std::uint32_t active = team.GetNumActiveMembers();
    // In overwatch this applies only after the followers were sent up and with more than one man
    // active, so that the covering men are left alone during the leader's probe. A plain move
    // needs just one active man.
    if (!mOverwatch ? active < 1 : !(mLeaderBounding && active > 1)) return;
    if (player) {
        const SimHuman* sim = HumanAI::Of(player) ? HumanAI::Of(player)->GetSimHuman() : nullptr;
        const std::int32_t stance = sim ? sim->GetStance() : 0;
        for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
            IHumanAI* member = team.GetHumanAI(i);
            HumanAI* human = HumanAI::Of(member);
            if (member == player || !IsAvailable(member) || !human) continue;
            human->SetMoveMode(2);
            // A separate random delay for each man spreads the changes out, so the team does not
            // drop or rise as one.
            human->SetDesiredStance(stance, human->Random().FloatRange(0.25f, 0.75f, __FILE__, __LINE__));
        }
        return;
    }
    IHumanAI* leader = team.GetFormationLeader();
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        HumanAI* human = HumanAI::Of(member);
        if (!human) continue;
        // Comes before the availability test, so a man marked this way goes to stance 0 whether or
        // not he is available.
        if (human->IsMarkedInvalidTarget()) {
            human->SetDesiredStance(0, kImmediate);
            continue;
        }
        if (mOverwatch || mCombatROE != kCombatROEVale) {
            // The leader is covering while the others catch up, so his stance is left to that
            // behaviour.
            if (!IsAvailable(member) || (mLeaderBounding && member == leader)) continue;
            const SimHuman* sim = human->GetSimHuman();
            // Alert level 3 or the lowest control flag of his body is enough for move mode 2; a
            // member without a SimHuman is judged by alert level alone.
            const bool hurry = human->GetAlertLevel() == 3 || (sim && (sim->GetControlFlags() & 1u));
            human->SetMoveMode(hurry ? 2 : 1);
            if (mCombatROE != kCombatROEVale) {
                // Level 0 gives stance 0, levels 1 to 3 reach the stance 1 at the end of the loop,
                // and above 3 the stance is left as it is. Overwatch under the Vale rule skips
                // this and takes stance 1 in every case.
                const std::int32_t level = human->GetSuppressionLevel();
                if (level == 0) {
                    human->SetDesiredStance(0, kImmediate);
                    continue;
                }
                if (level > 3) continue;
            }
        } else {
            // The quiet walk: no stance of its own.
            human->SetMoveMode(1);
            continue;
        }
        human->SetDesiredStance(1, kImmediate);
    }
}

bool TeamLocationBehavior::IsLeaderAtLocation(const FireTeamAI& team) const {
    const IHumanAI* leader = team.GetFormationLeader();
    // No leader counts as arrived, in line with IsInPosition, so a team without one does not wait
    // for ever.
    if (!leader) return true;
    const float tolerance = AIParam(AIParams::aipLeaderWaypointTolerance);
    // Both sides are squared, which spares the root; height is ignored, so a leader on the floor
    // above the spot also counts as there.
    return DistanceSquaredXY(LocationOf(leader), mLocation) <= tolerance * tolerance;
}

// Only behaviours that report being en route count, so a man who has stopped to cover is settled
// wherever he stands. The dead are left out, or they could block the next bound.
bool TeamLocationBehavior::AreMembersSettled(const FireTeamAI& team) const {
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!member || fireteam::IsDead(member)) continue;
        if (const Behavior* head = Current(member); head && head->IsEnRoute()) return false;
    }
    return true;
}

// Decides whether the whole move is finished. The leader must be there first; what is asked of the
// others depends on who leads and on the form of the move.
bool TeamLocationBehavior::IsInPosition(FireTeamAI& team) const {
    IHumanAI* leader = team.GetFormationLeader();
    if (!leader) return true;
    if (!IsLeaderAtLocation(team)) return false;
    // A player leads at his own pace, so his arrival alone ends the move wherever the others are.
    if (!fireteam::IsAIDriven(leader)) return true;
    // In the catch-up half the followers may have been sent to spare points away from their
    // formation spots, so it is enough that none is still on his way.
    if (mOverwatch && mLeaderBounding) return AreMembersSettled(team);
    const float tolerance = AIParam(AIParams::aipTeamWaypointTolerance);
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!member || member == leader || fireteam::IsDead(member)) continue;
        const Behavior* head = Current(member);
        // The formation behaviour knows best whether its man is still moving to his slot, so it is
        // asked instead of measuring. The type test is what makes the cast valid.
        if (head && head->Type() == kMoveInFormationBehaviorType) {
            if (static_cast<const MoveInFormationBehavior*>(head)->IsMovingToSlot()) return false;
            continue;
        }
        // Any other behaviour is judged by the distance to the member's formation spot, with the
        // wider team's own tolerance and not the leader's.
        if (DistanceSquaredXY(LocationOf(member), team.GetFormationSpot(member->GetFormationSlot())) > tolerance * tolerance)
            return false;
    }
    return true;
}

KQVector3 TeamLocationBehavior::CoverPoint(const FireTeamAI& team, const IHumanAI& member) const {
    // Searched from the member's own place, so two men covering in the same bound may face
    // different contacts.
    const FireTeamEnemy* contact = team.FindClosestEnemy(LocationOf(&member), false);
    return contact ? contact->mLocation : mLocation;
}

// Thirty bytes in a fixed order: three floats, three 32-bit integers, six single bytes. The reader
// picks the flags by position, so a change in order here has to be made there as well.
void TeamLocationBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mLocation);
    VokPut<std::int32_t>(out, mMoveROE);
    VokPut<std::int32_t>(out, mCombatROE);
    VokPut<std::int32_t>(out, mContactStatus);
    VokPut<std::uint8_t>(out, mOrdersIssued ? 1 : 0);
    VokPut<std::uint8_t>(out, mLeaderBounding ? 1 : 0);
    VokPut<std::uint8_t>(out, mReserved);
    VokPut<std::uint8_t>(out, mPointman ? 1 : 0);
    VokPut<std::uint8_t>(out, mOverwatch ? 1 : 0);
    VokPut<std::uint8_t>(out, mAllowStanceChange ? 1 : 0);
}

bool TeamLocationBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 location = in.Vector();
    const std::int32_t move = in.Get<std::int32_t>();
    const std::int32_t combat = in.Get<std::int32_t>();
    const std::int32_t contact = in.Get<std::int32_t>();
    std::uint8_t flags[6];
    // The flags are read as a block; index 0 is orders issued and index 5 the stance permission,
    // as written above.
    for (std::uint8_t& flag : flags) flag = in.Get<std::uint8_t>();
    if (!in.Ok()) return false;
    mLocation = location;
    mMoveROE = move;
    mCombatROE = combat;
    mContactStatus = contact;
    mOrdersIssued = flags[0] != 0;
    mLeaderBounding = flags[1] != 0;
    // Kept as the raw byte and not reduced to 0 or 1, so it is written back just as it was read.
    mReserved = flags[2];
    mPointman = flags[3] != 0;
    mOverwatch = flags[4] != 0;
    mAllowStanceChange = flags[5] != 0;
    return true;
}

// --- TeamPathBehavior

void TeamPathBehavior::Reset() {
    mTurnBack = false;
    mLoop = false;
    // Index -1 with step 1 makes the first advance land on point 0.
    mCurrentIndex = -1;
    mStep = 1;
    mPauseTime = kDefaultPauseTime;
    mPoints.RemoveAll();
    Behavior::Reset();
}

// Runs one leg at a time on the inner script and picks the next point when that script is empty.
// The run in which a leg ends returns straight after it, so the following leg is chosen one run
// later.
void TeamPathBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* teamAI = FireTeamOf(ai);
    if (!teamAI) return;
    FireTeamAI& team = *teamAI;
    team.SetInvestigateSounds(true);
    // Set on each run and before the leg executes, so the leg works with this formation unless it
    // is locked.
    if (!team.IsFormationLocked()) team.SetFormation(team.GetNumMembers() == 2 ? 1 : 2);
    if (!IsScriptEmpty()) {
        KQScript::Execute(ai);
        return;
    }
    const std::int32_t n = static_cast<std::int32_t>(mPoints.Size());
    if (n == 0) {
        completed = true;
        return;
    }
    std::int32_t index = mCurrentIndex;
    if (mLoop) {
        // With three points the sequence is 0, 1, 2, 0 and so on without an end; looping takes
        // precedence over turning back.
        index = (index + 1) % n;
    } else {
        index += mStep;
        if (index >= n) {
            // Without turning back, stepping past the last point is the normal end of the path.
            if (!mTurnBack) {
                completed = true;
                return;
            }
            mStep = -mStep;
            // The last point has just been visited, so the way back starts one before it. With
            // three points the order is 0, 1, 2, 1, 0, 1; with a single point n - 2 is -1 and is
            // raised to 0.
            index = n - 2 < 0 ? 0 : n - 2;
        } else if (index < 0) {
            mStep = -mStep;
            // The same turn at the near end: point 0 was just visited, so point 1 comes next, or 0
            // again if it is the only one.
            index = 1 >= n ? 0 : 1;
        }
    }
    mCurrentIndex = index;
    TeamLocationBehavior* leg = TeamLocationBehavior::Allocate();
    if (!leg) return;
    const KQVector3& point = mPoints[static_cast<std::uint32_t>(index)];
    leg->SetLocation(point);
    Trace(GetOwnerID(), team.GetName().CStr(), ": going to path point ", index, ": ", point);
    PushFront(leg);
}

void TeamPathBehavior::WriteFields(std::ostream& out) const {
    // The count goes first because the reader needs it to know how many points follow.
    VokPut<std::uint32_t>(out, mPoints.Size());
    for (std::uint32_t i = 0; i < mPoints.Size(); ++i) VokPutVector(out, mPoints[i]);
    VokPut<std::uint8_t>(out, mTurnBack ? 1 : 0);
    VokPut<std::uint8_t>(out, mLoop ? 1 : 0);
    VokPut<std::int32_t>(out, mCurrentIndex);
    VokPut<std::int32_t>(out, mStep);
    VokPut<float>(out, mPauseTime);
}

bool TeamPathBehavior::ReadFields(VokStreamReader& in) {
    const std::uint32_t count = in.Get<std::uint32_t>();
    // Twelve bytes a point and the fourteen after them: a count beyond the bytes left is refused.
    if (!in.Ok() || count > in.Left() / 12u) return false;
    // An empty path still asks for room for one point, so the array is never created with a size
    // of 0.
    KQArray<KQVector3> points(count ? count : 1);
    for (std::uint32_t i = 0; i < count; ++i) points.Add(in.Vector());
    const bool turnBack = in.Get<std::uint8_t>() != 0;
    const bool loop = in.Get<std::uint8_t>() != 0;
    const std::int32_t index = in.Get<std::int32_t>();
    const std::int32_t step = in.Get<std::int32_t>();
    const float pause = in.Get<float>();
    if (!in.Ok()) return false;
    // Index -1 is allowed, as it is the state before the first leg. A step of 0 would send the
    // team to the same point for ever, and a larger one would skip points, so only 1 and -1 pass.
    if (index < -1 || index >= static_cast<std::int32_t>(count) || (step != 1 && step != -1)) return false;
    // The present path is given up only here, after every check has passed; a refused stream
    // leaves it whole.
    mPoints.RemoveAll();
    for (std::uint32_t i = 0; i < count; ++i) mPoints.Add(points[i]);
    mTurnBack = turnBack;
    mLoop = loop;
    mCurrentIndex = index;
    mStep = step;
    mPauseTime = pause;
    return true;
}
