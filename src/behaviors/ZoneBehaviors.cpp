/*
 * Ground-plane hit tests decide which station entries of the mission setup become battle stations,
 * and the two team behaviours run on that list and on the shapes. A station and its holder refer
 * to each other: the station keeps the holder's controller id, the soldier a pointer into the
 * station array. Stations are therefore released before a reset empties the array. In both
 * behaviours a negative time marks a first run, which sets everything up at once. A save holds the
 * shapes, the time and a flag but no stations; those come from the mission setup again.
 */
#include "behaviors/ZoneBehaviors.h"

#include <cmath>
#include <utility>

#include "ai/AIParams.h"
#include "ai/VokAIMgr.h"
#include "behaviors/TeamFightQueries.h"
#include "behaviors/TeamMoves.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQGeometry2.h"
#include "core/math/KQRandom.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/messages/VokStreamReader.h"
#include "state/IVokDataMgr.h"
#include "world/cover/KQPathFunctions.h"
#include "world/scene/SimScene.h"

using namespace team_fight;

namespace {

constexpr float kTwoPi = 6.2831855f;
// The parity test is right only if the segment ends outside the polygon, so this length has to
// exceed the distance from a tested point to the polygon's far +x side.
constexpr float kCrossingLength = 10000.0f;
constexpr float kStationCoverDistance = 3.0f;
// Stream bytes per element, by which Read checks a count: a vector takes 12, so a circle takes 12
// + 4 and a rectangle 2 * 12. They have to change together with Write.
constexpr std::uint32_t kCircleBytes = 16;
constexpr std::uint32_t kRectBytes = 24;
constexpr std::uint32_t kCornerBytes = 12;

// The unit x vector turned about the vertical by a random angle in [0, 2 pi).
KQVector3 RandomHorizontalDirection(KQRandom& random) {
    const float angle = random.FloatRange(0.0f, kTwoPi);
    return KQVector3(std::cos(angle), std::sin(angle), 0.0f);
}

// Null without a data manager or a loaded mission; BuildStations then appends nothing.
const SetupFileData* MissionSetup() {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    return mission ? &mission->GetSetupFileData() : nullptr;
}

bool PolyContains(const ZonePoly& poly, const KQVector3& p) {
    if (poly.mPoints.Size() < 3) return false;
    // An odd number of crossings means inside. For a square from 0 to 10, the point (5, 5) crosses
    // only the edge at x = 10 and is in; (-5, 5) crosses the edges at x = 0 and x = 10 and is out.
    const unsigned crossings = KQGeometry2::CountEdgeCrossings(poly.mPoints.Ptr(), poly.mPoints.Size(),
                                                               KQVector2(p.x, p.y), KQVector2(p.x + kCrossingLength, p.y));
    return (crossings & 1u) != 0;
}

}  // namespace

// Zone

void ZoneRect::Normalize() {
    // IsInZone and the patrol's random draw both need the first corner to hold the smaller x and
    // y. Corners (8, 1) and (2, 5) become (2, 1) and (8, 5).
    if (mFirst.x > mSecond.x) std::swap(mFirst.x, mSecond.x);
    if (mFirst.y > mSecond.y) std::swap(mFirst.y, mSecond.y);
}

void Zone::AddCircle(const KQVector3& center, float radius) { mCircles.Add({center, radius}); }

void Zone::AddRect(const KQVector3& corner1, const KQVector3& corner2) {
    ZoneRect rect{corner1, corner2};
    rect.Normalize();
    mRects.Add(rect);
}

void Zone::AddPoly(const KQArray<KQVector3>& points) {
    ZonePoly poly;
    for (const KQVector3& point : points) poly.mPoints.Add(point);
    mPolys.Add(poly);
}

bool Zone::IsInZone(const KQVector3& p, float margin) const {
    for (const ZoneCircle& circle : mCircles) {
        // Compares squares, which saves a root. With radius 4 and margin 1 the reach is 5, and a
        // point 3 and 4 units off has the squared distance 25, which is not less than 25, so it is
        // out.
        const float reach = margin + circle.mRadius;
        if (reach * reach > cover_behaviors::DistanceSquaredXY(p, circle.mCenter)) return true;
    }
    // The margin widens each axis on its own, so the grown rectangle keeps square corners and
    // reaches further than the margin along the diagonals.
    for (const ZoneRect& rect : mRects)
        if (rect.mFirst.x - margin < p.x && p.x < rect.mSecond.x + margin && rect.mFirst.y - margin < p.y &&
            p.y < rect.mSecond.y + margin)
            return true;
    for (const ZonePoly& poly : mPolys)
        if (PolyContains(poly, p)) return true;
    return false;
}

std::uint32_t Zone::BuildStations(KQArray<BattleStation>& stations, KQRandom& random) const {
    const SetupFileData* setup = MissionSetup();
    if (!setup) return 0;
    std::uint32_t built = 0;
    for (std::uint32_t i = 0; i < setup->GetNumStations(); ++i) {
        const SetupFileStationEntry& entry = setup->GetStation(i);
        // Only x and y are tested, so stations at every height over the shape are taken.
        if (!Contains(entry.mCorner0)) continue;
        BattleStation station;
        station.mPosition = entry.mCorner0;
        station.mFacing = entry.mCorner1 - entry.mCorner0;
        station.mFacing.z = 0.0f;
        // The height is dropped first, so two points straight above one another count as meeting
        // too. Below 0.01 units of ground distance there is no usable direction to normalize,
        // hence the random one.
        if (station.mFacing.LengthSquared() < 0.0001f) station.mFacing = RandomHorizontalDirection(random);
        station.mFacing.Normalize();
        station.mHalfAngle = AIParam(AIParams::aipStandardCoverHalfAngle);
        station.mFlag = entry.mInterior ? 1 : 0;
        station.mPriority = 0;
        // -1 marks a free station; the functions that pick, find and release stations all test for
        // it.
        station.mAssignedID = -1;
        station.mID = entry.mVeskId;
        stations.Add(station);
        ++built;
    }
    return built;
}

void Zone::RemoveAll() {
    mCircles.RemoveAll();
    mRects.RemoveAll();
    mPolys.RemoveAll();
}

void Zone::Write(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mCircles.Size());
    for (const ZoneCircle& circle : mCircles) {
        VokPutVector(out, circle.mCenter);
        VokPut<float>(out, circle.mRadius);
    }
    VokPut<std::uint32_t>(out, mRects.Size());
    for (const ZoneRect& rect : mRects) {
        VokPutVector(out, rect.mFirst);
        VokPutVector(out, rect.mSecond);
    }
    VokPut<std::uint32_t>(out, mPolys.Size());
    for (const ZonePoly& poly : mPolys) {
        VokPut<std::uint32_t>(out, poly.mPoints.Size());
        for (const KQVector3& point : poly.mPoints) VokPutVector(out, point);
    }
}

bool Zone::Read(VokStreamReader& in) {
    // The old parts go first, so a read replaces the zone and never adds to it.
    RemoveAll();
    const std::uint32_t circles = in.Count<std::uint32_t>(kCircleBytes, 0xFFFFFFFFu, "zone circle count");
    for (std::uint32_t i = 0; in.Ok() && i < circles; ++i) {
        ZoneCircle circle;
        circle.mCenter = in.Vector();
        circle.mRadius = in.Get<float>();
        // An element is stored only after all its values were read, so a stream that ends inside
        // one leaves no half-filled part.
        if (in.Ok()) mCircles.Add(circle);
    }
    // After a failure no further count is read and the later loops do not run.
    const std::uint32_t rects = in.Ok() ? in.Count<std::uint32_t>(kRectBytes, 0xFFFFFFFFu, "zone rectangle count") : 0;
    for (std::uint32_t i = 0; in.Ok() && i < rects; ++i) {
        ZoneRect rect;
        rect.mFirst = in.Vector();
        rect.mSecond = in.Vector();
        if (in.Ok()) mRects.Add(rect);
    }
    // Each polygon takes at least its corner count.
    const std::uint32_t polys = in.Ok() ? in.Count<std::uint32_t>(4, 0xFFFFFFFFu, "zone polygon count") : 0;
    for (std::uint32_t i = 0; in.Ok() && i < polys; ++i) {
        // Each polygon carries its own corner count, checked on its own at 12 bytes a corner.
        const std::uint32_t corners = in.Count<std::uint32_t>(kCornerBytes, 0xFFFFFFFFu, "zone corner count");
        ZonePoly poly;
        for (std::uint32_t c = 0; in.Ok() && c < corners; ++c) {
            const KQVector3 point = in.Vector();
            if (in.Ok()) poly.mPoints.Add(point);
        }
        if (in.Ok()) mPolys.Add(poly);
    }
    if (in.Ok()) return true;
    // A failed read leaves an empty zone, not one that lacks some of its parts.
    RemoveAll();
    return false;
}

// Stations

BattleStation* PickFreeStation(KQArray<BattleStation>& stations, KQRandom& random) {
    const std::uint32_t count = stations.Size();
    if (count == 0) return nullptr;
    // With 4 stations and a start at 2 the order is 2, 3, 0, 1. The remainder keeps the index
    // inside the array. A free station behind a run of taken ones is picked more often than the
    // others.
    std::uint32_t index = static_cast<std::uint32_t>(random.IntRange(0, static_cast<std::int32_t>(count) - 1)) % count;
    for (std::uint32_t visited = 0; visited < count; ++visited, index = (index + 1) % count)
        if (stations[index].mAssignedID == -1) return &stations[index];
    return nullptr;
}

BattleStation* StationHeldBy(KQArray<BattleStation>& stations, std::uint32_t id) {
    // The test for -1 has to come first: cast to unsigned, a free station's -1 would equal the id
    // 0xFFFFFFFF.
    for (BattleStation& station : stations)
        if (station.mAssignedID != -1 && static_cast<std::uint32_t>(station.mAssignedID) == id) return &station;
    return nullptr;
}

void ReleaseStations(KQArray<BattleStation>& stations) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    // The bounds of the array's storage tell whether a soldier's defend position is one of these
    // stations. He may hold one from another list by now, and that one must stay.
    const BattleStation* first = stations.Ptr();
    const BattleStation* last = first + stations.Size();
    for (BattleStation& station : stations) {
        if (station.mAssignedID == -1) continue;
        IHumanAI* holder = mgr ? mgr->GetHumanAIByID(static_cast<std::uint32_t>(station.mAssignedID)) : nullptr;
        HumanAI* human = HumanAI::Of(holder);
        const BattleStation* held = human ? human->GetDefendPosition() : nullptr;
        if (held && held >= first && held < last) human->SetDefendPosition(nullptr);
        // The station is freed even when its holder can no longer be found.
        station.mAssignedID = -1;
    }
}

// Defend zone

void TeamDefendZoneBehavior::Reset() {
    // Has to run while the array still holds the stations, since the holders are found through
    // them.
    ResetZone();
    mNextReassignmentTime = -1.0f;
    Behavior::Reset();
}

void TeamDefendZoneBehavior::AssignStation(FireTeamAI& team, IHumanAI* member) {
    (void)team;
    KQASSERT_TEXT(member, "humanAI");
    if (!member) return;
    HumanAI* human = HumanAI::Of(member);
    // His old station is freed before the draw, so he may get the same one again.
    if (BattleStation* held = StationHeldBy(mStations, member->GetControllerID())) held->mAssignedID = -1;
    if (human) human->SetDefendPosition(nullptr);
    // A member who takes no orders has lost his station by now, and his script stays as it is.
    if (!IsAvailable(member)) return;
    BattleStation* station = PickFreeStation(mStations, team.Random());
    if (!station) return;
    member->GetAI().Clear();
    // Pushed in reverse order of use: the walk goes on last and runs first, and the cover area
    // waits beneath it. A station at (10, 0) facing (1, 0) gives a cover area at (13, 0).
    PushCoverArea(member, station->mPosition + station->mFacing * kStationCoverDistance, station->mHalfAngle);
    PushLocation(member, station->mPosition, 2);
    station->mAssignedID = static_cast<std::int32_t>(member->GetControllerID());
    if (human) {
        // The soldier keeps a pointer into mStations, so the array must not move while stations
        // are held. ExecuteFireTeam fills it only when it is empty.
        human->SetDefendPosition(station);
        human->SetMoveMode(2);
    }
    member->SetAlertLevel(3);
}

void TeamDefendZoneBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    const float now = Now();
    KQASSERT_TEXT(mZone.GetNumParts() > 0, "numCircles + numRects + numPolys > 0");
    // The list is empty on the first run and after a reset. A zone that yields no station has no
    // place to send anyone, so the behaviour completes.
    if (mStations.Size() == 0) {
        if (mZone.BuildStations(mStations, ai->Random()) == 0) {
            KQChannelLine(0, "this defend zone has no stations...ending");
            completed = true;
            return;
        }
        mOffScene = mZone.IsOffScene();
    }
    team->SetInvestigateSounds(false);
    const std::uint32_t members = team->GetNumMembers();
    // The first run gives every member an order in the same frame; later passes move only some of
    // them.
    if (mNextReassignmentTime < 0.0f) {
        mNextReassignmentTime = now + ai->Random().FloatRange(5.0f, 15.0f);
        for (std::uint32_t i = 0; i < members; ++i) AssignStation(*team, team->GetHumanAI(i));
        return;
    }
    if (now <= mNextReassignmentTime) return;
    mNextReassignmentTime = now + ai->Random().FloatRange(5.0f, 10.0f);
    // Shared over the team so that a pass moves half a soldier on average at most, idle ones
    // aside: with 4 members each has 0.125. The test avoids a division by zero for an empty team.
    const float chance = members ? 0.5f / static_cast<float>(members) : 0.0f;
    for (std::uint32_t i = 0; i < members; ++i) {
        IHumanAI* member = team->GetHumanAI(i);
        if (!member) continue;
        const AI& script = member->GetAI();
        // An idle member always gets a new order, one in his cover area only by chance. A member
        // busy with anything else, such as the walk to his station, is left alone.
        if (script.IsScriptEmpty() ||
            (script.IsTopBehavior(kCoverAreaBehaviorType) && chance > ai->Random().FloatRange(0.0f, 1.0f)))
            AssignStation(*team, member);
    }
}

void TeamDefendZoneBehavior::WriteFields(std::ostream& out) const {
    mZone.Write(out);
    VokPut<float>(out, mNextReassignmentTime);
    VokPut<std::uint8_t>(out, mOffScene ? 1 : 0);
}

bool TeamDefendZoneBehavior::ReadFields(VokStreamReader& in) {
    if (!mZone.Read(in)) return false;
    // Both values go to locals first, so the members change only when the whole read succeeded.
    const float next = in.Get<float>();
    const bool offScene = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    mNextReassignmentTime = next;
    mOffScene = offScene;
    return true;
}

// Patrol zone

void TeamPatrolZoneBehavior::Reset() {
    ResetZone();
    mNextMoveTime = -1.0f;
    Behavior::Reset();
}

bool TeamPatrolZoneBehavior::IsInResponseRange(const KQVector3& point) const {
    // The margin has no effect on polygons, so for those the response range ends at their edges.
    return mZone.IsInZone(point, mOffScene ? 0.0f : AIParam(AIParams::aipPatrolZoneResponseDistance));
}

bool TeamPatrolZoneBehavior::FindDestination(KQRandom& random, const KQVector3& leader, KQVector3& spot) const {
    // Spots are drawn from circles and rectangles only; a zone of polygons alone answers false.
    const std::uint32_t circles = mZone.GetNumCircles();
    const std::uint32_t parts = circles + mZone.GetNumRects();
    if (parts == 0) return false;
    SimScene* scene = SimScene::Get();
    for (std::uint32_t attempt = 0; attempt < kMoveTries; ++attempt) {
        // One index runs over the circles, then the rectangles. With 2 circles and 3 rectangles, 0
        // and 1 are circles and 4 is rectangle 2.
        const std::uint32_t which =
            parts <= 1 ? 0 : static_cast<std::uint32_t>(random.IntRange(0, static_cast<std::int32_t>(parts) - 1));
        if (which < circles) {
            const ZoneCircle& circle = mZone.GetCircle(which);
            // The distance is drawn along the radius, not by area, so the spots gather toward the
            // centre.
            spot = circle.mCenter + RandomHorizontalDirection(random) * random.FloatRange(0.0f, circle.mRadius);
        } else {
            KQASSERT_TEXT(which - circles < mZone.GetNumRects(), "which < numRects");
            const ZoneRect& rect = mZone.GetRect(which - circles);
            // Halfway up between the corners (not above raised ground, where a fix-up could
            // find another floor).
            spot = KQVector3(random.FloatRange(rect.mFirst.x, rect.mSecond.x),
                             random.FloatRange(rect.mFirst.y, rect.mSecond.y), (rect.mFirst.z + rect.mSecond.z) * 0.5f);
        }
        // The fix-up may move the spot, so the distance and the walk are tested after it. Without
        // a scene every try fails. When the answer is false, spot holds a rejected draw and must
        // not be used.
        if (!scene || !scene->FixupLocation(spot, false)) continue;
        if (fireteam::DistanceSquared(spot, leader) > kLeastMoveSquared &&
            KQPathFunctions::IsStraightLineWalkable(leader, spot, nullptr))
            return true;
    }
    return false;
}

void TeamPatrolZoneBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = FireTeamOf(ai);
    if (!team) return;
    KQASSERT_TEXT(mZone.GetNumParts() > 0, "numCircles + numRects + numPolys > 0");
    const float now = Now();
    if (mNextMoveTime < 0.0f) {
        mStations.RemoveAll();
        mZone.BuildStations(mStations, ai->Random());
        mOffScene = mZone.IsOffScene();
    }
    team->SetInvestigateSounds(true);
    // Set on each run, so a team that comes to count two members changes formation unless it is
    // locked.
    if (!team->IsFormationLocked()) team->SetFormation(team->GetNumMembers() == 2 ? 1 : 4);
    IHumanAI* leader = team->GetFormationLeader();
    if (!leader) return;
    // The behaviour is a script itself and runs its move as a nested one. When the move ends, a
    // pause of 2 to 10 replaces the longer wait set at its start.
    if (!IsScriptEmpty()) {
        KQScript::Execute(ai);
        if (!IsScriptEmpty()) return;
        mNextMoveTime = now + ai->Random().FloatRange(2.0f, 10.0f);
    }
    if (now <= mNextMoveTime) return;
    // Set before the search, so a search that finds nothing also waits 20 to 30 before the next
    // one.
    mNextMoveTime = now + ai->Random().FloatRange(20.0f, 30.0f);
    Line(GetOwnerID(), "TeamPatrolZoneBehavior: time to move");
    const KQVector3 from = LocationOf(leader);
    KQVector3 spot;
    if (!FindDestination(ai->Random(), from, spot)) return;
    // Old orders of the team and of its members are dropped only once a destination is known; a
    // failed search leaves them in place.
    Clear();
    team->ClearMemberScripts();
    // Without a free move the script stays empty and the next try comes after the wait.
    if (TeamLocationBehavior* move = TeamLocationBehavior::Allocate()) {
        move->SetLocation(spot);
        PushFront(move);
    }
    Line(GetOwnerID(), team->GetName().CStr(), ": sending leader from ", cover_behaviors::Point{from}, " to ",
         cover_behaviors::Point{spot});
}

void TeamPatrolZoneBehavior::WriteFields(std::ostream& out) const {
    mZone.Write(out);
    VokPut<float>(out, mNextMoveTime);
    VokPut<std::uint8_t>(out, mOffScene ? 1 : 0);
}

bool TeamPatrolZoneBehavior::ReadFields(VokStreamReader& in) {
    if (!mZone.Read(in)) return false;
    const float next = in.Get<float>();
    const bool offScene = in.Get<std::uint8_t>() != 0;
    if (!in.Ok()) return false;
    mNextMoveTime = next;
    mOffScene = offScene;
    // A loaded time that is not negative skips the first-run block of ExecuteFireTeam, so the
    // stations have to be built here. No AI is at hand, hence the global random source.
    mStations.RemoveAll();
    mZone.BuildStations(mStations, gRandom);
    return true;
}
