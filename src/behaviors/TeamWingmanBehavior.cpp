/*
 * Runs the player's fire team as his escort through a small state machine. ExecuteFireTeam finds
 * the living player each run, copies his stance to the team and then acts on mState: start puts
 * the mates in formation, following waits for him to stand still, and settled or supporting holds
 * until he moves off or a mate strays. The player's shots come in from outside that run through
 * OnMemberFired and move the state to supporting. mSettledPosition, mSettleTime and mPlayerID tie
 * these together, so code that changes the state must keep them in step. Without a living player
 * the team is handed over and the behaviour completes.
 */
#include "behaviors/TeamWingmanBehavior.h"

#include <cmath>

#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IHumanAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamHoldBehavior.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "hud/IVokDisplayMgr.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/HumanAI.h"
#include "unitai/TerrainAnalysis.h"
#include "world/cover/KQPathFunctions.h"
#include "world/navmesh/NavMeshTypes.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

using cover_behaviors::FireTeamOf;
using cover_behaviors::Line;
using cover_behaviors::Now;
using cover_behaviors::Point;
using fireteam::Body;
using fireteam::IsAIDriven;
using fireteam::IsAvailable;
using fireteam::IsDead;
using fireteam::LocationOf;

namespace {

// Bodies a line of fire meets (the soldiers' own rays leave out the same bit).
constexpr std::uint32_t kLineOfFireMask = 1;

// Without a clock a frame lasts zero seconds, so the settle and in-the-way timers stand still
// instead of failing.
float FrameTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetFrameTime() : 0.0f;
}

const char* NameOf(IHumanAI* member) { return member->GetAI().GetName().CStr(); }

// Gives -1 for an empty script, so callers can compare the type without a null test.
std::int32_t HeadType(IHumanAI* member) {
    const Behavior* head = member->GetAI().TopBehavior();
    return head ? head->Type() : -1;
}

bool IsRunningToCover(IHumanAI* member) {
    const Behavior* head = member->GetAI().TopBehavior();
    return head && head->IsRunningForCover();
}

// A member without a HumanAI counts as not using cover.
bool IsUsingCover(IHumanAI* member) {
    const HumanAI* human = HumanAI::Of(member);
    return human && human->IsUsingCover();
}

bool IsIncapacitated(const IHumanAI* member) {
    const VokSimController* body = Body(member);
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    return human && human->IsIncapacitated();
}

// The last member whose soldier is not AI-driven and not dead; null when none.
IHumanAI* FindPlayer(const FireTeamAI& team) {
    IHumanAI* player = nullptr;
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (Body(member) && !IsAIDriven(member) && !IsDead(member)) player = member;
    }
    return player;
}

// Direction in the ground plane. A vector that points straight up or down has no such direction
// and comes back near zero instead of being normalized, which spares a division by zero.
KQVector3 Flat(KQVector3 v) {
    v.z = 0.0f;
    if (v.LengthSquared() > 1e-12f) v.Normalize();
    return v;
}

// The cover goes to the front of the member's script, so whatever a caller pushes after it runs
// before it. If Allocate gives null, the script is left as it was.
void PushCover(IHumanAI* member, const KQVector3& point, const KQVector3& direction) {
    if (CoverAreaBehavior* cover = CoverAreaBehavior::Allocate()) {
        cover->SetArea(point, direction, TeamWingmanBehavior::kCoverHalfAngle);
        member->GetAI().PushFront(cover);
    }
}

// The object under the player's aim, as the display manager found it under his reticule.
VokSimController* AimedObject() {
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    IVokSimController* aimed = display ? display->GetAimTarget() : nullptr;
    return aimed ? aimed->GetVokSimController() : nullptr;
}

bool Same(const KQVector3& a, const KQVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

// With mPlayerID at -1 the first run finds a player whose id differs, and so goes through the
// start state. The far-back support time lets the first shots be answered at once.
void TeamWingmanBehavior::Reset() {
    mSettleTime = 0.0f;
    mState = kStart;
    mSettledPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mPlayerID = -1;
    mLastSupportTime = kNoSupportTime;
    mInTheWayID = -1;
    mTimeInTheWay = 0.0f;
    Behavior::Reset();
}

// Ends the wingman's work when nobody is left to follow. All members lose their scripts first; the
// movement rule then decides. Unless that rule is hold, the team covers, around a gunner's gun if
// one is manned and around the leader otherwise. Under hold it gets a hold. The result becomes the
// caller's addElement, and null means there is nothing to insert.
Behavior* TeamWingmanBehavior::HandOver(FireTeamAI& team) {
    const char* name = team.GetName().CStr();
    Line(GetOwnerID(), name, ": done with wingman, no player on team");
    IHumanAI* gunner = nullptr;
    VokSimController* gun = nullptr;
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!member) continue;
        member->GetAI().Clear();
        const auto* soldier = dynamic_cast<const SimHuman*>(Body(member));
        // The first member found at a stationary gun is taken; later gunners do not replace him.
        if (!gunner && soldier && soldier->IsManningGun()) {
            gunner = member;
            gun = soldier->GetStationaryGun();
        }
    }
    if (team.GetMovementROE() != kMovementROEHold) {
        if (!gunner) {
            team.CoverAroundLeader();
            return nullptr;
        }
        // The cover below is built from the gun's position and facing, so a gunner without a gun
        // gives no cover and the behaviour ends with nothing inserted.
        KQASSERT_TEXT(gun, "daGun");
        if (!gun) return nullptr;
        Line(GetOwnerID(), NameOf(gunner), ": telling team to cover while i man this gun");
        TeamCoverBehavior* cover = TeamCoverBehavior::Allocate();
        if (!cover) return nullptr;
        const ISimGun* seat = gun->GetSimGunInterface();
        // An attached gun is covered from the point where its gunner stands; any other from the
        // gun's own position.
        cover->SetCoverLocation(seat && seat->IsAttached() ? seat->GetManningPoint() : gun->GetWorldPosition());
        cover->SetThreatDirection(gun->GetFacingDirection());
        cover->SetCoverHalfAngle(kCoverHalfAngle);
        return cover;
    }
    // A hold that already comes next in the script serves the purpose, so a second one is not put
    // before it.
    const Behavior* next = GetNext();
    if (next && next->Type() == kTeamHoldBehaviorType) return nullptr;
    Line(GetOwnerID(), name, ": dropping wingman, inserting hold");
    TeamHoldBehavior* hold = TeamHoldBehavior::Allocate();
    // This hold keeps the members where they are, without sending them to cover.
    if (hold) hold->SetTakeCover(false);
    return hold;
}

// One run of the state machine. It stays uncompleted as long as a living player is on the team;
// the hand-over is the one way out that completes it.
void TeamWingmanBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    IHumanAI* player = FindPlayer(*team);
    if (!player) {
        completed = true;
        addElement = HandOver(*team);
        return;
    }
    // Leader and stance are renewed on every run, before the state is looked at, so they follow a
    // change of player or posture in each state.
    team->SetFormationLeader(player);
    MatchPlayerStance(player, *team);
    // A different player, or a mate with nothing to do, sends the machine back to start. The
    // switch below then restarts the formation in this same run.
    if (static_cast<std::int32_t>(player->GetControllerID()) != mPlayerID || team->HasIdleMemberBesides(player)) {
        Line(GetOwnerID(), team->GetName().CStr(), ": restarting wingman");
        mState = kStart;
    }
    const KQVector3 here = LocationOf(player);
    switch (mState) {
    case kStart:
        StartWingman(*team, player);
        // The still test of the next run compares with this point, so it must be the player's
        // place as of now.
        mSettledPosition = here;
        return;
    case kFollowing:
        // While following, mSettledPosition is rewritten on every run, so this measures the
        // movement since the last one. The limit 0.0025 is 0.05 squared: a shift of 0.04 gives
        // 0.0016 and counts as still, one of 0.1 gives 0.01 and does not.
        if (AreMembersNearPlayer(player, *team) && fireteam::DistanceSquared(here, mSettledPosition) < kStillDistanceSquared) {
            mSettleTime += FrameTime();
            if (mSettleTime > kSettleTime) {
                team->CoverFormationSectors();
                AssembleAroundPlayer(*team, player);
                mState = kSettled;
            }
        }
        mSettledPosition = here;
        return;
    case kSettled:
    case kSupporting:
        // Here mSettledPosition stays fixed, so slow steps add up: the player may drift 2 units
        // (4.0 squared) from it before the team forms up again. A mate too far from him has the
        // same effect.
        if (fireteam::DistanceSquared(here, mSettledPosition) <= kSettledReachSquared && AreMembersNearPlayer(player, *team)) {
            // The aim time is brought up to date first, because the step aside is decided on it.
            UpdateInTheWay(*team, player);
            GetOuttaTheWay(*team);
        } else {
            StartWingman(*team, player);
        }
        return;
    default:
        return;
    }
}

// Gives the available mates a fresh formation move behind the player and sets the state to
// following. It serves the first start, a restart and the player walking off from a settled place
// alike.
void TeamWingmanBehavior::StartWingman(FireTeamAI& team, IHumanAI* player) {
    // The player takes slot 0 himself before the team's formation indices are assigned at the end.
    player->SetFormationSlot(0);
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!member || member == player || IsDead(member) || !IsAvailable(member)) continue;
        // A run from a blast or to cover ends by itself; the idle mate then restarts the wingman.
        if (HeadType(member) == kRunFromExplosionBehaviorType || IsRunningToCover(member)) continue;
        // The old script goes first, or a cover or probe from an earlier state would still wait
        // below the formation move.
        member->GetAI().Clear();
        if (MoveInFormationBehavior* follow = MoveInFormationBehavior::Allocate()) {
            follow->SetLeader(player);
            member->GetAI().PushFront(follow);
        }
        member->SetFocusPaused(false);
    }
    team.AssignFormationIndices();
    mState = kFollowing;
    // The stillness count starts over, so after each start the player has to build up the full
    // settle time again.
    mSettleTime = 0.0f;
    mPlayerID = static_cast<std::int32_t>(player->GetControllerID());
}

// Copies the player's stance to the available mates, apart from those using cover, who keep the
// posture their cover needs.
void TeamWingmanBehavior::MatchPlayerStance(IHumanAI* player, FireTeamAI& team) const {
    if (!player || team.GetNumActiveMembers() == 0) return;
    const VokSimController* body = Body(player);
    const ISimHuman* soldier = body ? body->GetSimHumanInterfaceConst() : nullptr;
    if (!soldier) return;
    const std::int32_t stance = soldier->GetStance();
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        HumanAI* human = HumanAI::Of(member);
        if (!human || member == player || !IsAvailable(member) || human->IsUsingCover()) continue;
        std::int32_t wanted = stance;
        // A member whose behaviour keeps his stance kneels where the player lies down.
        const Behavior* head = human->TopBehavior();
        // For a head that forbids stance changes, a player stance of 2 becomes 1; other stances
        // are passed on unchanged.
        if (stance == 2 && head && !head->AllowsStanceChange()) wanted = 1;
        // The delay is drawn only where it can change something: a stance to take, or one
        // still pending (the shared generator is not spent on every member every frame).
        if (human->GetDesiredStance() == wanted && !(human->GetStanceTime() > Now())) continue;
        // Each mate draws his own delay from 0.25 to 0.75 seconds, so the team does not change
        // posture in the same instant.
        human->SetDesiredStance(wanted, human->Random().FloatRange(0.25f, 0.75f));
    }
}

// True when the available mates are within 7.5 units of the player (56.25 squared). With fewer
// than two active members it is false, so a player without an active mate does not settle.
bool TeamWingmanBehavior::AreMembersNearPlayer(IHumanAI* player, FireTeamAI& team) const {
    if (!player || team.GetNumActiveMembers() < 2) return false;
    const KQVector3 at = LocationOf(player);
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        // A mate on his way to cover is not left behind: he forms up again once he is there.
        if (member == player || !IsAvailable(member) || IsRunningToCover(member)) continue;
        if (fireteam::DistanceSquared(LocationOf(member), at) > kNearDistanceSquared) return false;
    }
    return true;
}

// Sends the mates of an alerted team to nearby cover, each facing another direction round the
// player. A team that is not alerted gets no runs.
void TeamWingmanBehavior::AssembleAroundPlayer(FireTeamAI& team, IHumanAI* player) const {
    if (!team.IsAlerted()) return;
    // Slots start at 1 and advance only for mates who pass the tests below, so those skipped leave
    // no gap in the directions handed out.
    std::uint32_t slot = 1;
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!member || member == player || IsDead(member) || !IsAvailable(member)) continue;
        if (HeadType(member) == kRunFromExplosionBehaviorType || IsRunningToCover(member) || IsUsingCover(member)) continue;
        if (RunForCoverBehavior* run = RunForCoverBehavior::Allocate()) {
            // There need be no real enemy: a point 20 units out along the slot's direction stands
            // in for the threat, so the cover found shields against that side. The search stays
            // within 3 units, which keeps the mate near his place.
            run->SetThreatLocation(LocationOf(member) + team.GetCoverDirection(slot) * 20.0f);
            run->SetSearchRadius(3.0f);
            member->GetAI().PushFront(run);
        }
        member->SetFocusPaused(false);
        ++slot;
    }
}

void TeamWingmanBehavior::OnMemberFired(FireTeamAI& team, IHumanAI* member) {
    // Shots by AI-driven mates are passed over; only a living player's fire calls for support.
    if (member && Body(member) && !IsAIDriven(member) && !IsDead(member)) SupportPlayer(team, member);
}

// Answers the player's shots. Mates well behind and to the side of him move up level and then
// cover; the others cover along his aim from where they are. A probe needs him outdoors with a
// clear line ahead.
void TeamWingmanBehavior::SupportPlayer(FireTeamAI& team, IHumanAI* player) {
    KQASSERT_TEXT(player, "playerAI");
    const VokSimController* body = Body(player);
    if (!player || !body) return;
    // In formation the team does not break up for shots on the move; the player must have gathered
    // half a second of stillness first.
    if (mState == kFollowing && mSettleTime < kSupportSettle) return;
    const float now = Now();
    if (now - mLastSupportTime < kSupportInterval) return;
    // Stamped before the mates are looked at, so the interval runs even when none of them gets a
    // new order.
    mLastSupportTime = now;

    const KQVector3 eye = body->GetViewPosition();
    KQVector3 dir = body->GetLookDirection();
    if (dir.LengthSquared() < 1e-12f) dir = body->GetFacingDirection();
    if (dir.LengthSquared() > 1e-12f) dir.Normalize();
    // Up crossed with the aim gives a level unit vector to its side: an aim of (1,0,0) gives
    // (0,1,0). Aiming straight up or down leaves it near zero, and then nobody passes the sideways
    // test for a probe.
    const KQVector3 side = Flat(KQVector3(0.0f, 0.0f, 1.0f).Cross(dir));
    float reach = kSupportReach;
    bool probe = true;
    const std::int32_t owner = GetOwnerID();
    if (player->IsOutdoors()) {
        const ISimHuman* soldier = body->GetSimHumanInterfaceConst();
        const auto* item = soldier ? dynamic_cast<const IInventoryItem*>(soldier->GetSelectedItem()) : nullptr;
        const auto* human = dynamic_cast<const SimHuman*>(body);
        // With a firearm in hand the ray starts at the muzzle, otherwise at the eye.
        const KQVector3 from = item && item->IsFirearm() && human
                                   ? human->GetMuzzlePosition(human->GetCurrentState().GetSelectedItem())
                                   : eye;
        const SimScene* scene = SimScene::Get();
        SimCastRayResult hit;
        if (scene && scene->CastRay(KQLine3(from, dir), hit, kSupportReach, body, kLineOfFireMask, false)) {
            reach = hit.mDistance;
            // A hit at 7 units shortens the reach to 7 and still allows probes; a hit at 4 is
            // under half of 10 and rules them out, leaving the mates to cover at 4.
            if (reach < kSupportReach * 0.5f) {
                Line(owner, "player shooting something close, no probe");
                probe = false;
            }
        }
    } else {
        Line(owner, "player not outdoors, no probe");
        probe = false;
    }
    Line(owner, team.GetName().CStr(), ": supporting player");

    SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* h = team.GetHumanAI(i);
        if (!h || h == player || !IsAvailable(h)) continue;
        Behavior* head = h->GetAI().TopBehavior();
        // A mate whose head behaviour controls his stance is left to finish it.
        if (head && head->ControlsStance()) continue;
        const KQVector3 at = LocationOf(h);
        const KQVector3 toPlayer = eye - at;
        // Positive when the mate is behind the player along the aim. With the aim (1,0,0), the eye
        // at (10,0) and the mate at (6,3), ahead is 4 and the sideways distance 3, so he probes to
        // (10,3), level with the player.
        const float ahead = dir.Dot(toPlayer);
        const KQVector3 coverPoint = at + dir * reach;
        if (probe && ahead > 1.0f && std::fabs(side.Dot(toPlayer)) > 1.0f) {
            h->GetAI().Clear();
            // The cover is pushed before the probe so that it lies beneath it: the probe runs
            // first and the cover takes over when it ends. If no probe point is found, the cover
            // alone remains.
            PushCover(h, coverPoint, dir);
            KQVector3 probePoint = at + dir * ahead;
            // The probe point is sought in the room the mate stands in, so that he is not sent
            // into another one.
            const std::uint8_t room = mesh ? mesh->GetRoomIndex(at) : kInvalidRegion;
            if (scene && scene->FixupLocationInRegion(probePoint, room)) {
                if (ProbeBehavior* step = ProbeBehavior::Allocate()) {
                    step->SetTarget(probePoint);
                    step->SetMaxDistance(ahead);
                    h->GetAI().PushFront(step);
                }
                Line(owner, NameOf(h), ": wingman support, being told to probe");
            } else {
                Line(owner, NameOf(h), ": wingman support, can't find a valid probe location");
            }
        } else if (head && head->Type() == kCoverAreaBehaviorType) {
            // A mate already covering keeps his behaviour and only has his arc turned to the new
            // aim, which avoids restarting it on each burst. The type test above is what makes the
            // cast valid.
            Line(owner, NameOf(h), ": that's already in my cover arc, centering arc on it");
            if (HumanAI* human = HumanAI::Of(h)) static_cast<CoverAreaBehavior*>(head)->SetGuardDirection(*human, dir);
        } else {
            h->GetAI().Clear();
            PushCover(h, coverPoint, dir);
            Line(owner, NameOf(h), ": i'm close enough, just covering");
        }
    }
    // Supporting is held and left by the same tests as settled, measured from the last
    // mSettledPosition.
    mState = kSupporting;
}

// Treats the scattered team as settled where the player now is, so it is not called back into
// formation just because he had moved from the old place.
void TeamWingmanBehavior::OnScattered(FireTeamAI& team) {
    Line(GetOwnerID(), team.GetName().CStr(), " has scattered from something!");
    mState = kSettled;
    if (IHumanAI* player = team.GetPlayerAI(); player && !IsDead(player)) mSettledPosition = LocationOf(player);
    else if (IHumanAI* living = FindPlayer(team)) mSettledPosition = LocationOf(living);
}

// Tracks which mate the player aims at and for how long. The first run on a mate records him with
// zero time; later runs on the same one add the frame time. Aiming at nothing, or at something
// that is not a human, clears both.
void TeamWingmanBehavior::UpdateInTheWay(FireTeamAI& team, IHumanAI* player) {
    const VokSimController* body = Body(player);
    const VokSimController* aimed = body ? AimedObject() : nullptr;
    if (!aimed || !aimed->IsSimHuman()) {
        mInTheWayID = -1;
        mTimeInTheWay = 0.0f;
        return;
    }
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!member || Body(member) != aimed) continue;
        const auto id = static_cast<std::int32_t>(member->GetControllerID());
        if (id == mInTheWayID) {
            mTimeInTheWay += FrameTime();
        } else if (!IsDead(member) && !IsIncapacitated(member) && IsAIDriven(member)) {
            mInTheWayID = id;
            mTimeInTheWay = 0.0f;
        }
        return;
    }
}

// Once the aim has rested on a mate for two seconds, finds him a step of 0.3 units out of the line
// and puts a short walk at the front of his script.
void TeamWingmanBehavior::GetOuttaTheWay(FireTeamAI& team) {
    if (mInTheWayID < 0 || mTimeInTheWay < kInTheWayTime) return;
    // The teammate among the team's members, by his soldier's id.
    IHumanAI* soldier = nullptr;
    for (std::uint32_t i = 0; i < team.GetNumMembers() && !soldier; ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (member && static_cast<std::int32_t>(member->GetControllerID()) == mInTheWayID) soldier = member;
    }
    IHumanAI* player = team.GetPlayerAI();
    KQASSERT_TEXT(player, "playerAI");
    KQASSERT_TEXT(soldier, "soldierAI");
    const VokSimController* soldierBody = Body(soldier);
    const VokSimController* playerBody = Body(player);
    if (!soldierBody || !playerBody) return;
    // The time stays above the limit while he walks, so this test keeps a second step from being
    // stacked on the first. A mate using cover is not moved out of it.
    if (HeadType(soldier) == kLocationBehaviorType || IsUsingCover(soldier)) return;
    const KQVector3 from = soldierBody->GetWorldPosition();
    KQVector3 toPlayer = playerBody->GetWorldPosition() - from;
    if (toPlayer.LengthSquared() > 1e-12f) toPlayer.Normalize();
    const KQVector3 facing = soldierBody->GetFacingDirection();
    const KQVector3 back = facing * -1.0f;
    // Facing the same way or each other: a step sideways; otherwise a step back.
    KQVector3 d = std::fabs(playerBody->GetFacingDirection().Dot(facing)) > 0.8f
                      ? KQVector3(toPlayer.y, -toPlayer.x, toPlayer.z)
                      : back;
    bool backUp = Same(d, back);
    KQVector3 target = from + d * kStepAside;
    bool direct = KQPathFunctions::IsStraightLineWalkable(from, target, nullptr);
    for (int attempt = 0; attempt < 3 && !direct; ++attempt) {
        // Tries the remaining three directions: the opposite, then a quarter turn, then the
        // opposite of that. From (0,1,0) the order is (0,-1,0), (-1,0,0), (1,0,0).
        d = attempt == 1 ? KQVector3(d.y, -d.x, d.z) : d * -1.0f;
        target = from + d * kStepAside;
        backUp = Same(d, back);
        direct = KQPathFunctions::IsStraightLineWalkable(from, target, nullptr);
    }
    // The walk keeps no backing-up gait yet: a step back is walked as any short step.
    (void)backUp;
    if (!direct)
        Line(team.GetOwnerID(), "TeamWingmanBehavior::GetOuttaTheWay: No simple path available - may not want this to happen at all!");
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    const std::uint8_t room = mesh ? mesh->GetRoomIndex(from) : kInvalidRegion;
    // The target is matched to a standing point in the mate's own room; without one he stays where
    // he is.
    if (!TerrainAnalysis::FindStandingPoint(target, room)) {
        Line(team.GetOwnerID(), "TeamWingmanBehavior::GetOuttaTheWay: No nav point found in proximity we can move to? (",
             Point{target}, ")");
        return;
    }
    if (LocationBehavior* step = LocationBehavior::Allocate()) {
        step->SetLocation(target);
        // The step is shorter than a walk's usual arrival radius.
        step->SetArrivalRadius(0.1f);
        step->SetStepStraight(true);
        soldier->GetAI().PushFront(step);
    }
}

// The order and widths here are the stream's format and must match ReadFields exactly.
void TeamWingmanBehavior::WriteFields(std::ostream& out) const {
    VokPut<float>(out, mSettleTime);
    VokPut<std::int32_t>(out, mState);
    VokPutVector(out, mSettledPosition);
    VokPut<std::int32_t>(out, mPlayerID);
    VokPut<float>(out, mLastSupportTime);
    VokPut<std::int32_t>(out, mInTheWayID);
    VokPut<float>(out, mTimeInTheWay);
}

bool TeamWingmanBehavior::ReadFields(VokStreamReader& in) {
    // The values go into locals first, so a stream that fails midway leaves the behaviour as it
    // was.
    const float settle = in.Get<float>();
    const std::int32_t state = in.Get<std::int32_t>();
    const KQVector3 settled = in.Vector();
    const std::int32_t player = in.Get<std::int32_t>();
    const float support = in.Get<float>();
    const std::int32_t inTheWay = in.Get<std::int32_t>();
    const float wayTime = in.Get<float>();
    if (!in.Ok()) return false;
    mSettleTime = settle;
    mState = state;
    mSettledPosition = settled;
    mPlayerID = player;
    mLastSupportTime = support;
    // A teammate no longer in the world is in nobody's way.
    mInTheWayID = inTheWay >= 0 && sim_lookup::GetVokSimController(static_cast<std::uint32_t>(inTheWay)) ? inTheWay : -1;
    // The time belongs to the mate it was counted on, so it is dropped along with him.
    mTimeInTheWay = mInTheWayID >= 0 ? wayTime : 0.0f;
    return true;
}
