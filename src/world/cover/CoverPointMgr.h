// CoverPointMgr: the map's cover points, found once from the navigation mesh's walls and the
// map's collision cylinders, kept in a grid of 10-metre cells and stored in the collision
// cache; answers the AI's searches for cover near a point, beyond a distance, in a corridor.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "core/math/KQBoundbox.h"
#include "core/math/KQVector.h"
#include "world/cover/CoverPoint.h"

class KQCollisionCylinder;
class NavigationMesh;
class SimScene;

// A wall of the mesh as the cover building sees it (and the wall directions of a point).
struct CoverWall {
    std::uint16_t mEdge = 0xFFFF;
    KQVector3 mRight{0.0f, 0.0f, 0.0f};
    KQVector3 mCenter{0.0f, 0.0f, 0.0f};
    KQVector3 mLeft{0.0f, 0.0f, 0.0f};
    KQVector3 mNormalOut{0.0f, 0.0f, 0.0f};    // from the wall into the obstacle
    KQVector3 mLeftToRight{0.0f, 0.0f, 0.0f};  // unit
};

// The corridor a unit moves along, as the AI's corridor search gives it.
struct CoverCorridor {
    float mMinDistanceSquaredFromEnds = 0.0f;
    float mMaxDistanceSquaredFromSegment = 0.0f;
    KQVector2 mA{0.0f, 0.0f};
    KQVector2 mB{0.0f, 0.0f};
    KQBoundbox mSearchBox;
    KQBoundbox mAcceptBox;
};

class CoverPointMgr {
public:
    static constexpr float kCellSize = 10.0f;
    static constexpr float kHumanRadius = 0.35f;
    static constexpr float kFirstTierOffset = 0.6f;
    static constexpr float kSecondTierOffset = 1.3f;
    static constexpr float kFirstTry = 0.3f;
    static constexpr float kShortestWall = 0.7f;
    static constexpr float kLongWall = 1.0f;
    static constexpr float kLargestCylinderRadius = 1.65f;
    static constexpr float kThinnestCylinder = 0.1f;
    static constexpr float kLowestCylinder = 0.85f;
    static constexpr float kCoverRayLength = 6.0f;
    static constexpr float kStandingEyeHeight = 1.75f;
    static constexpr float kCrouchCoverHeight = 0.9f;
    static constexpr float kThreatDistance = 1.5f;
    static constexpr float kCorridorStep = 7.5f;
    // The bodies the cover rays pass through (dynamic objects, soldiers, foliage and such).
    static constexpr std::uint32_t kCoverRayExclusion = 155523;
    // A cell holds at most this many points (the stored count is 16 bits).
    static constexpr std::uint32_t kMaxPointsPerCell = 0xFFFF;
    // The grid's limits: more than 10 000 km across is a damaged mesh.
    static constexpr std::uint32_t kMostCellsAcross = 1u << 20;
    static constexpr std::uint32_t kMostCells = 1u << 20;

    enum WallSide : int { kSide_FromLeft = 1, kSide_FromRight = 2, kSide_Middle = 3 };

    // scene: the owner whose mesh, floors and rays the building and the searches use
    // (null: the singleton's).
    explicit CoverPointMgr(SimScene* scene = nullptr) : mScene(scene) {}
    CoverPointMgr(const CoverPointMgr&) = delete;
    CoverPointMgr& operator=(const CoverPointMgr&) = delete;

    // From the scene's navigation mesh, its floor heights and its rays (nothing without a
    // scene or mesh).
    void Build();

    // The "CoverPointMgr" cache body. Read answers false (the manager emptied) when the
    // bytes are short, a count is out of range or a point lies outside its cell.
    void Write(std::ostream& out) const;
    bool Read(std::istream& in);
    void Clear();

    // Grid. A cell index is -1 for a point outside the grid.
    std::int32_t GetCellIndex(const KQVector3& point) const;
    std::uint32_t GetNumCells() const { return static_cast<std::uint32_t>(mCells.size()); }
    std::uint32_t GetCellsAcross() const { return mCellsAcross; }
    const KQBoundbox& GetBounds() const { return mBounds; }
    std::uint32_t GetNumCoverPoints(std::int32_t cell) const;
    std::uint32_t GetTotalCoverPoints() const;
    CoverPoint* GetCoverPoint(std::int32_t cell, std::uint32_t index);
    const CoverPoint* GetCoverPoint(std::int32_t cell, std::uint32_t index) const;
    // Removes the point from the cell of its location; later points of the cell move down.
    void RemoveCoverPoint(const CoverPoint* point);
    // Claims or frees a point for one soldier. A pillar's points (one for each stance
    // height) stand at one place, which one soldier fills: they are claimed and freed
    // together, so that no second soldier is offered the same pillar.
    void SetTaken(CoverPoint& point, bool taken);

    // Where a soldier stands to use the point against threat: a wall point's location, or
    // behind a cylinder away from the threat (false when that place is not valid or the
    // threat stands at the point).
    bool GetCoverPosition(const CoverPoint* point, const KQVector3& threat, KQVector3& out) const;
    // The nearest free point within radius (with a threat: further than 1.5 from it and,
    // when asked, shielding from it). An incumbent in point stays unless a strictly nearer
    // one qualifies.
    bool FindNearestCoverPoint(const KQVector3& position, const KQVector3* threat, float radius, CoverPoint** point,
                               bool requireCover);
    bool FindCoverPointBeyond(const KQVector3& position, const KQVector3* threat, float largestRadius,
                              float smallestRadius, CoverPoint** point, bool requireCover);
    // The candidate's corridor score (its ground distance from the start plus from the line,
    // squared) when it lies in the accept box, beyond the minimum from both ends and within the
    // maximum from the line, and scores below best: then best takes it and the answer is true.
    bool ScoreCorridorCover(const CoverCorridor& corridor, const CoverPoint& candidate, float& best) const;
    // True when a better point than the one held was found and stored.
    bool FindCoverInCorridor(const CoverCorridor& corridor, const KQVector3& threat, CoverPoint** point);
    bool FindCoverPointAt(const KQVector3& position, CoverPoint** point);
    bool GetCoverWallDirections(const CoverPoint& point, KQVector3& leftToRight, KQVector3& normalOut) const;

    void LogMemoryStats() const;
    std::uint32_t GetMemoryUsage() const;

    // Building steps, open for the tests. A point is named by its cell and index while
    // points are added (an add may move a cell's storage).
    struct PointRef {
        std::int32_t cell = -1;
        std::uint32_t index = 0;
        bool IsValid() const { return cell >= 0; }
    };
    // Fills the wall's directions; false when its ends coincide.
    bool SetUpWall(CoverWall& wall) const;
    PointRef TryCoverPoint(const CoverWall& wall, const KQVector3& location, float x, int type);
    PointRef TryMiddleCoverPoint(const CoverWall& wall, const KQVector2& offset);
    PointRef TryCoverPointsAlongWall(const CoverWall& wall, const KQVector2& offset, bool fromLeft);
    void LinkTiers(PointRef first, PointRef second);
    bool AddCylinderCoverPoint(const KQCollisionCylinder& cylinder, int stance);
    PointRef CreateCoverPoint(const KQVector3& location, float radius, const KQVector2& left, const KQVector2& right,
                              bool crouch);
    CoverPoint* Resolve(PointRef ref);

private:
    SimScene* Scene() const;
    NavigationMesh* Mesh() const;
    bool CellOf(const KQVector3& point, std::int32_t& cx, std::int32_t& cy) const;
    void LayOutGrid(const NavigationMesh& mesh);
    void BuildWall(const NavigationMesh& mesh, std::uint16_t edge);
    void BuildTierPair(const CoverWall& wall, bool middle, bool fromLeft);
    bool IsWalkable(const KQVector3& from, const KQVector3& to) const;
    bool PeekIsOpen(const KQVector3& from, const KQVector3& direction) const;
    bool RayHits(const KQVector3& from, const KQVector3& direction) const;
    bool Search(const KQVector3& position, const KQVector3* threat, float radius, float smallestRadius,
                CoverPoint** point, bool requireCover, bool coverFirst);
    bool ShieldsFrom(const CoverPoint& point, const KQVector3& threat) const;

    std::vector<std::vector<CoverPoint>> mCells;
    KQBoundbox mBounds;
    std::uint32_t mCellsAcross = 0;
    SimScene* mScene;
};
