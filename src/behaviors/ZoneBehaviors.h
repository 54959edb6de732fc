// ZoneBehaviors: a zone of the map (a union of circles, rectangles and polygons on the ground
// plane) with the battle stations of the mission setup inside it, and the two fire-team
// behaviours that hold one: the defend zone spreads the members over the stations and moves
// them between stations now and then; the patrol zone walks the team to random spots of the
// zone. Both build the stations the zone fight of an engagement uses.
#pragma once

#include <cstdint>
#include <ostream>

#include "ai/ITeamBehaviors.h"
#include "ai/PlatoonAI.h"
#include "behaviors/PooledBehavior.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class IHumanAI;
class KQRandom;
class VokStreamReader;

// 16 bytes in the stream: centre, radius.
struct ZoneCircle {
    KQVector3 mCenter{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
};
// 24 bytes in the stream: the two corners, the first with the smaller x and y.
struct ZoneRect {
    KQVector3 mFirst{0.0f, 0.0f, 0.0f};
    KQVector3 mSecond{0.0f, 0.0f, 0.0f};
    // Swaps the x values and the y values independently; heights stay with their corner.
    void Normalize();
};
// The corners in order; the last joins the first.
struct ZonePoly {
    KQArray<KQVector3> mPoints{1};
};

class Zone {
public:
    void AddCircle(const KQVector3& center, float radius);
    void AddRect(const KQVector3& corner1, const KQVector3& corner2);
    void AddPoly(const KQArray<KQVector3>& points);
    std::uint32_t GetNumCircles() const { return mCircles.Size(); }
    std::uint32_t GetNumRects() const { return mRects.Size(); }
    std::uint32_t GetNumPolys() const { return mPolys.Size(); }
    std::uint32_t GetNumParts() const { return GetNumCircles() + GetNumRects() + GetNumPolys(); }
    const ZoneCircle& GetCircle(std::uint32_t index) const { return mCircles[index]; }
    const ZoneRect& GetRect(std::uint32_t index) const { return mRects[index]; }
    const ZonePoly& GetPoly(std::uint32_t index) const { return mPolys[index]; }

    // Strictly inside a circle or a rectangle, or inside a polygon by the count of its edges
    // crossed from the point 10000 units along +x (a polygon of fewer than 3 corners holds
    // nothing).
    bool Contains(const KQVector3& point) const { return IsInZone(point, 0.0f); }
    // The circles and rectangles grown by the margin; polygons take none.
    bool IsInZone(const KQVector3& point, float margin) const;
    // The stations of the mission setup whose first point the zone holds, appended: the
    // facing toward the second point (a random horizontal one when they meet), the standard
    // half angle, the interior flag, free. Answers how many were appended.
    std::uint32_t BuildStations(KQArray<BattleStation>& stations, KQRandom& random) const;
    // The collision scene takes every point as inside: no zone is off the scene.
    bool IsOffScene() const { return false; }

    void RemoveAll();
    // Counts and parts: circles, rectangles, polygons (each its corner count, then corners).
    void Write(std::ostream& out) const;
    // A count beyond the bytes left fails the read.
    bool Read(VokStreamReader& in);

private:
    KQArray<ZoneCircle> mCircles{1};
    KQArray<ZoneRect> mRects{1};
    KQArray<ZonePoly> mPolys{1};
};

// A station at random among the free ones (from a random start, wrapping); null when none.
BattleStation* PickFreeStation(KQArray<BattleStation>& stations, KQRandom& random);
// Every member whose defend position is one of the stations lets it go (found by the
// stations' occupants), and the stations are freed.
void ReleaseStations(KQArray<BattleStation>& stations);
// The station the soldier of that id holds in the list; null when none.
BattleStation* StationHeldBy(KQArray<BattleStation>& stations, std::uint32_t id);

// The zone's parts and stations, shared by both zone behaviours.
template <typename T, std::int32_t Type, std::uint16_t ClassID, std::uint32_t Blocks>
class ZoneBehavior : public PooledBehavior<T, Type, ClassID, Blocks> {
public:
    void AddCircle(const KQVector3& center, float radius) { mZone.AddCircle(center, radius); }
    void AddRect(const KQVector3& corner1, const KQVector3& corner2) { mZone.AddRect(corner1, corner2); }
    void AddPoly(const KQArray<KQVector3>& points) { mZone.AddPoly(points); }
    bool Contains(const KQVector3& point) const { return mZone.Contains(point); }
    const Zone& GetZone() const { return mZone; }
    KQArray<BattleStation>& GetBattleStations() { return mStations; }
    bool IsOffScene() const { return mOffScene; }

protected:
    void ResetZone() {
        ReleaseStations(mStations);
        mStations.RemoveAll();
        mZone.RemoveAll();
        mOffScene = false;
    }

    Zone mZone;
    KQArray<BattleStation> mStations{1};
    bool mOffScene = false;
};

class TeamDefendZoneBehavior final
    : public ZoneBehavior<TeamDefendZoneBehavior, kTeamDefendZoneBehaviorType, 139, 2> {
public:
    static constexpr const char* kName = "TeamDefendZoneBehavior";

    float GetNextReassignmentTime() const { return mNextReassignmentTime; }
    // Frees the member's station, and when he takes orders sends him to a free one (a fast
    // walk there, then a cover area 3 m out along its facing); he keeps his script when none
    // is free.
    void AssignStation(FireTeamAI& team, IHumanAI* member);

    // The stations let go, the zone emptied, not handed out.
    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The zone, the next reassignment time (float), the off-scene flag (a byte). The stations
    // are built again on the next run.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    float mNextReassignmentTime = -1.0f;
};

class TeamPatrolZoneBehavior final
    : public ZoneBehavior<TeamPatrolZoneBehavior, kTeamPatrolZoneBehaviorType, 92, 2>,
      public ITeamPatrolZone {
public:
    static constexpr const char* kName = "TeamPatrolZoneBehavior";
    static constexpr std::uint32_t kMoveTries = 5;
    static constexpr float kLeastMoveSquared = 9.0f;

    float GetNextMoveTime() const { return mNextMoveTime; }
    // Within PatrolZoneResponseDistance of the zone (inside it only, while off the scene).
    bool IsInResponseRange(const KQVector3& point) const override;

    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The zone, the next move time (float), the off-scene flag (a byte); the stations are
    // built again after the read.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // A random spot of a circle or a rectangle, onto the mesh, more than 3 m from the leader
    // and reachable straight; false when five draws found none.
    bool FindDestination(KQRandom& random, const KQVector3& leader, KQVector3& spot) const;

    float mNextMoveTime = -1.0f;
};
