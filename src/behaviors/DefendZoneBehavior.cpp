/*
 * Fights for a zone by matching its battle stations to the team's contacts. The stations belong to
 * the patrol or defend behaviour behind the team's head, so each run fetches that behaviour again
 * before touching them. The first run deploys everyone and sets a timer; later runs move one
 * member whenever the timer is up. A station's mAssignedID is the shared record of who holds it,
 * and StationRun is where this code changes it.
 */
#include "behaviors/DefendZoneBehavior.h"

#include "behaviors/TeamFightQueries.h"
#include "behaviors/ZoneBehaviors.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "unitai/TerrainAnalysis.h"

using namespace team_fight;

namespace {

// How far in front of a station, along its facing, the centre of the cover area is put.
constexpr float kStationCoverDistance = 3.0f;
constexpr float kLookAhead = 10.0f;
// A mover without a forward station rushes the threat only if his random phase is above this.
constexpr float kRushPhase = 0.666f;

bool InArc(const BattleStation& station, const KQVector3& point) {
    return IsWithinHalfAngle(point, station.mPosition, station.mFacing, station.mHalfAngle);
}

bool IsMine(const BattleStation& station, const IHumanAI* member) {
    // The test for -1 must come first: cast to unsigned, a free station would read as id
    // 0xFFFFFFFF.
    return station.mAssignedID != -1 && static_cast<std::uint32_t>(station.mAssignedID) == member->GetControllerID();
}

}  // namespace

void DefendZoneBehavior::Reset() {
    mStarted = false;
    mZone = nullptr;
    Behavior::Reset();
}

Behavior* DefendZoneBehavior::FindZone(FireTeamAI& team) const {
    const Behavior* head = team.TopBehavior();
    Behavior* zone = head ? head->GetNext() : nullptr;
    // The type is checked here because Stations casts on the strength of it.
    if (!zone || (zone->Type() != kTeamPatrolZoneBehaviorType && zone->Type() != kTeamDefendZoneBehaviorType))
        return nullptr;
    return zone;
}

KQArray<BattleStation>* DefendZoneBehavior::Stations() const {
    KQASSERT_TEXT(mZone, "mZone");
    if (!mZone) return nullptr;
    if (mZone->Type() == kTeamPatrolZoneBehaviorType)
        return &static_cast<TeamPatrolZoneBehavior*>(mZone)->GetBattleStations();
    KQASSERT_TEXT(mZone->Type() == kTeamDefendZoneBehaviorType, "mZone->Type() == kTeamDefendZoneBehaviorType");
    if (mZone->Type() != kTeamDefendZoneBehaviorType) return nullptr;
    return &static_cast<TeamDefendZoneBehavior*>(mZone)->GetBattleStations();
}

// Picks by squared distance from the member to the station, not to the threat. His own station
// stays a candidate, so he may be sent back to it.
BattleStation* DefendZoneBehavior::FindStationFor(KQArray<BattleStation>& stations, IHumanAI* member,
                                                  const KQVector3& threat) {
    const KQVector3 at = LocationOf(member);
    BattleStation* best = nullptr;
    float bestDistance = 0.0f;
    for (BattleStation& station : stations) {
        if ((station.mAssignedID != -1 && !IsMine(station, member)) || !InArc(station, threat)) continue;
        const float d = fireteam::DistanceSquared(station.mPosition, at);
        if (!best || d < bestDistance) best = &station, bestDistance = d;
    }
    return best;
}

BattleStation* DefendZoneBehavior::FindForwardStation(KQArray<BattleStation>& stations, IHumanAI* mover,
                                                      const KQVector3& threat) {
    const KQVector3 at = LocationOf(mover);
    const float threatDistance = fireteam::DistanceSquared(threat, at);
    // With the threat almost on top of him the direction below would mean little, and normalizing
    // a zero vector must be avoided.
    if (threatDistance < 1.0f) return nullptr;
    KQVector3 dir = threat - at;
    dir.Normalize();
    BattleStation* found = nullptr;
    for (BattleStation& station : stations) {
        const KQVector3 to = station.mPosition - at;
        const float d = to.LengthSquared();
        // Distances are squared, so 4 stands for 2 m. With the mover at the origin and the threat
        // at (10, 0), a station at (3, 1) has d = 10 and a dot product of 3 and qualifies if its
        // arc fits; one at (1, 1) has d = 2 and is too near. The loop does not stop at a match, so
        // a later one replaces it.
        if (station.mAssignedID == -1 && to.Dot(dir) > 0.0f && d > 4.0f && d < threatDistance && InArc(station, threat))
            found = &station;
    }
    return found;
}

void DefendZoneBehavior::StationRun(KQArray<BattleStation>& stations, IHumanAI* member, BattleStation& station) const {
    // Released before the new one is taken, so a member holds one station at a time. When both are
    // the same station the order matters: the other way round he would end with none.
    if (BattleStation* held = StationHeldBy(stations, member->GetControllerID())) held->mAssignedID = -1;
    station.mAssignedID = static_cast<std::int32_t>(member->GetControllerID());
    if (HumanAI* human = HumanAI::Of(member)) human->SetDefendPosition(&station);
    // The cover area is pushed before the walk so that the walk leads the script and runs first.
    PushCoverArea(member, station.mPosition + station.mFacing * kStationCoverDistance, station.mHalfAngle);
    PushLocation(member, station.mPosition, 2);
    Line(GetOwnerID(), "telling ", NameOf(member), " to man the station at ", cover_behaviors::Point{station.mPosition});
}

// Each available member gets a station if a free one covers his own nearest enemy. Stations are
// claimed as the loop goes, so earlier members choose first and later ones see fewer free.
void DefendZoneBehavior::DeployToStations(FireTeamAI& team, KQArray<BattleStation>& stations) {
    float chance = 0.75f;
    const float now = Now();
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!IsAvailable(member)) continue;
        member->GetAI().Clear();
        KQVector3 enemy;
        const bool hasEnemy = NearestContactOf(team, member, enemy, false);
        BattleStation* station = hasEnemy ? FindStationFor(stations, member, enemy) : nullptr;
        if (station) {
            StationRun(stations, member, *station);
            continue;
        }
        KQVector3 point = enemy;
        if (!hasEnemy) {
            const VokSimController* body = fireteam::Body(member);
            const KQVector3 facing = body ? body->GetFacingDirection() : KQVector3(1.0f, 0.0f, 0.0f);
            // With no enemy known he covers the direction he faces, 10 ahead of where he stands.
            point = LocationOf(member) + facing * kLookAhead;
        }
        PushCoverArea(member, point);
        PushRunForCover(member, point, AIParam(AIParams::aipLongCoverSearch));
        if (team.Random().FloatRange(0.0f, 1.0f) < chance && member->IsLineOfFireClear(point)) {
            PushSuppress(member, point, now + team.Random().FloatRange(3.0f, 7.0f));
            // Halved only when a member is told to suppress, so the chances run 0.75, 0.375,
            // 0.1875.
            chance *= 0.5f;
        }
    }
}

// Moves at most one member a call, chosen among those idle or covering who have a contact: the one
// whose nearest enemy is farthest away. The threat used for the rest of the call is that mover's
// enemy.
void DefendZoneBehavior::Reposition(FireTeamAI& team, KQArray<BattleStation>& stations) {
    IHumanAI* mover = nullptr;
    KQVector3 threat;
    float farthest = 0.0f;
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        KQASSERT_TEXT(member, "humanAI");
        if (!IsAvailable(member) || !IsIdleOrCovering(member)) continue;
        KQVector3 enemy;
        if (!NearestContactOf(team, member, enemy, false)) continue;
        const float d = fireteam::DistanceSquared(LocationOf(member), enemy);
        if (!mover || d > farthest) mover = member, farthest = d, threat = enemy;
    }
    if (!mover) return;
    bool moved = false;
    if (BattleStation* station = FindForwardStation(stations, mover, threat)) {
        // Cleared before StationRun pushes the new orders. The rush below pushes its walk on top
        // instead and leaves the rest of his script in place.
        mover->GetAI().Clear();
        StationRun(stations, mover, *station);
        moved = true;
    } else if (mover->GetRandomPhase() > kRushPhase) {
        PushLocation(mover, threat, 2);
        moved = true;
    }
    // Suppression covers a move, so without one nobody is told to fire.
    if (!moved) return;
    const float now = Now();
    std::uint32_t told = 0;
    for (std::uint32_t i = 0; i < team.GetNumMembers() && told < kMostSuppressors; ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        if (!member || member == mover || !IsAvailable(member) || !IsIdleOrCovering(member)) continue;
        const BattleStation* held = StationHeldBy(stations, member->GetControllerID());
        // A helper must hold a station whose arc takes in the mover's threat and have a clear line
        // to it; others are left as they are.
        if (!held || !InArc(*held, threat) || !member->IsLineOfFireClear(threat)) continue;
        PushSuppress(member, threat, now + team.Random().FloatRange(3.0f, 7.0f));
        Line(GetOwnerID(), "telling ", NameOf(member), " to suppress");
        ++told;
    }
}

void DefendZoneBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    const float now = Now();
    // Looked up on every run: clearing the team's orders or a new plan can release the zone
    // behaviour while this fight goes on.
    Behavior* zone = FindZone(*team);
    if (!zone) {
        // Losing a zone that was found earlier is an expected end; the assertion speaks up only
        // when none was ever found.
        KQASSERT_TEXT(mZone, "false");
        mZone = nullptr;
        completed = true;
        return;
    }
    mZone = zone;
    KQArray<BattleStation>* stations = Stations();
    KQASSERT_TEXT(stations, "battleStations");
    if (!stations) return;
    if (!mStarted) {
        DeployToStations(*team, *stations);
        mStarted = true;
        // The first move waits 6 to 12 seconds, so the test below returns on the deploying run.
        // Later moves come 3 to 6 seconds apart.
        mNextRepositionTime = now + ai->Random().FloatRange(6.0f, 12.0f);
    }
    if (now < mNextRepositionTime) return;
    mNextRepositionTime = now + ai->Random().FloatRange(3.0f, 6.0f);
    Reposition(*team, *stations);
}

void DefendZoneBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mStarted ? 1 : 0);
    VokPut<float>(out, mNextRepositionTime);
}

bool DefendZoneBehavior::ReadFields(VokStreamReader& in) {
    // Both values are read before either member changes, so a failed read leaves the fight as it
    // was.
    const bool started = in.Get<std::uint8_t>() != 0;
    const float next = in.Get<float>();
    if (!in.Ok()) return false;
    mStarted = started;
    mNextRepositionTime = next;
    return true;
}
