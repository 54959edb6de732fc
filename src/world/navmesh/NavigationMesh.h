// NavigationMesh: the walkable surface of a map as convex polygons joined by shared edges,
// with the map's collision cylinders per stance and a 3.0-unit grid that finds the polygons
// under a point. Built once from the planning triangles (or read from the cache), then
// queried by the simulation and the AI: point location, regions, area walks, stances,
// cylinders on a segment and the static 2D collision of a moving soldier. Main thread only.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "core/containers/KQArray16.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQVector.h"
#include "world/navmesh/KQCollisionCylinder.h"
#include "world/navmesh/NavMeshTypes.h"

class ISimScene;

class NavigationMesh {
public:
    // Tunings the mesh shares with the soldiers (their defaults are the simulation's).
    static constexpr float kHumanRadius = 0.35f;
    static constexpr float kClamberStepHeight = 0.5f;

    NavigationMesh();
    ~NavigationMesh();
    NavigationMesh(const NavigationMesh&) = delete;
    NavigationMesh& operator=(const NavigationMesh&) = delete;

    // Building, in this order, then Collapse once.
    void SetNumVertices(std::uint16_t count);
    void SetVertex(std::uint16_t index, const KQVector3& position);
    void SetNumBaseTriangles(std::uint16_t count);
    void AddBaseTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);
    void SetBaseTriangleTag(std::uint16_t triangle, std::uint32_t tag);
    void AddCollisionCylinder(const KQCollisionCylinder cylinders[kNumCollisionCylinderTypes]);
    // Merges the triangles into convex polygons, marks the climb edges through the scene's
    // floor heights (none without a scene), numbers the regions and lays out the grid.
    void Collapse(const ISimScene* scene);

    // The "NavMesh" cache body. Read answers false when the bytes are short or name
    // anything out of range: the mesh is then emptied and the cache is to be rebuilt.
    // cacheVersion: the version of the cache file read (tags exist above 3.1).
    void Write(std::ostream& out) const;
    bool Read(std::istream& in, float cacheVersion);

    // Point queries.
    std::uint16_t GetCellIndex(const KQVector3& point) const;
    std::uint16_t GetMeshIndex(const KQVector3& point, float* heightAbove = nullptr) const;
    bool IsPointInPolygon(const KQVector3& point, std::uint16_t poly, float& heightFromPolygon) const;
    std::uint8_t GetRoomIndex(const KQVector3& point) const;
    bool SnapToRegionHeight(KQVector3& point, std::uint8_t region) const;
    KQVector3 GetPolygonCenter(std::uint16_t poly) const;

    // Accessors.
    std::uint16_t GetNumVertices() const { return mVertices.Size(); }
    const KQVector3& GetVertex(std::uint16_t index) const { return mVertices[index]; }
    std::uint16_t GetNumPolygons() const { return mPolygons.Size(); }
    std::uint16_t GetNumEdges() const { return mEdges.Size(); }
    std::uint16_t GetNumPolygonEdges(std::uint16_t poly) const;
    std::uint16_t GetPolygonEdge(std::uint16_t poly, std::uint16_t k) const;
    std::uint16_t GetPolygonVertex(std::uint16_t poly, std::uint16_t k) const;
    std::uint8_t GetPolygonRegion(std::uint16_t poly) const;
    std::uint32_t GetPolygonTag(std::uint16_t poly) const;
    const KQBoundbox& GetBoundingBox() const { return mBounds; }
    std::uint16_t GetNumCollisionCylinders(int stance) const;
    bool GetCollisionCylinder(int stance, std::uint16_t index, KQCollisionCylinder& out) const;
    std::uint16_t GetNumPolygonCylinders(std::uint16_t poly, int stance) const;
    std::uint16_t GetPolygonCylinder(std::uint16_t poly, int stance, std::uint16_t k) const;
    std::uint16_t GetTriangleMapSize() const { return mTriangleToPolygon.Size(); }
    std::uint16_t GetTrianglePolygon(std::uint16_t triangle) const;
    std::uint16_t GetGridNumAcross() const { return mGridNumAcross; }
    std::uint16_t GetGridNumDown() const { return mGridNumDown; }
    std::uint16_t GetCellStart(std::uint16_t cell) const { return mCellStart[cell]; }
    std::uint16_t GetNumCellEntries() const { return mCellPolygons.Size(); }
    std::uint16_t GetCellEntry(std::uint16_t entry) const { return mCellPolygons[entry]; }
    std::int32_t GetQueryStamp() const { return mQueryStamp; }

    // Edges.
    bool GetEdge(std::uint16_t edge, KQVector3& endPointA, KQVector3& endPointB, bool& passable,
                 bool& requiresClamber) const;
    bool GetEdge2D(std::uint16_t edge, KQVector2& endPointA, KQVector2& endPointB, bool& passable,
                   bool& requiresClamber) const;
    bool IsEdgePassable(std::uint16_t edge) const;
    bool EdgeRequiresClamber(std::uint16_t edge) const;
    void GetEdgePolygons(std::uint16_t edge, std::uint16_t& poly1, std::uint16_t& poly2) const;
    std::uint16_t GetOtherPolygon(std::uint16_t edge, std::uint16_t poly) const;
    bool IsClimbUpFrom(std::uint16_t edge, std::uint16_t poly) const;
    void GetEdgeNormal(std::uint16_t edge, std::uint16_t poly, KQVector2& normal) const;
    std::uint8_t GetEdgeFlags(std::uint16_t edge) const;

    // Areas and stances.
    void GetPolygonsInBoundingBox(const KQVector2& min, const KQVector2& max, std::uint16_t startPoly,
                                  std::uint16_t* polyIndexArray, std::uint16_t maxPolys, std::uint16_t& numPolys) const;
    bool PolygonOverlapsBox(const KQVector2& min, const KQVector2& max, std::uint16_t poly) const;
    bool BoxInsidePolygon(const KQVector2& min, const KQVector2& max, std::uint16_t poly) const;
    void GetAllowedStances(std::uint16_t poly, bool& stand, bool& crouch, bool& prone) const;
    bool IsStanceRestrictedArea(std::uint16_t poly) const;
    void GetAllowedStancesNear(const KQVector3& point, bool& stand, bool& crouch, bool& prone, bool& clearOfObstacles,
                               bool testCylinders) const;
    bool FindCylinderOnSegment(const KQVector3& from, const KQVector3& to, KQVector3& cylinderPosition,
                               float& cylinderRadius) const;

    // Moves a vertical cylinder in plan from from towards to, keeping it on the mesh;
    // true on a contact (to then holds the allowed place), false for a free move.
    bool StaticCollision2D(const KQVector3& from, KQVector3& to, float radius, bool canClamber, int stance, bool slide,
                           bool testCylinders, bool useCrouchCylinders, bool proneUsesCrouchCylinders);

    // Run-time changes: a section's outline (1-10) becomes a wall; others are ignored.
    void DeactivateSection(std::uint8_t section);
    void ActivateSection(std::uint8_t section);
    void CutEdge(std::uint16_t edgeIndex, std::uint16_t polyIndex);
    // The developers' "meshtest": cuts the edge shared by the polygons under two fixed points.
    void MeshTest();

    // Cover mask queries: the masks stay empty, so no cell and no cover.
    std::int32_t GetCoverMaskIndex(std::uint16_t poly, const KQVector3& point) const;
    std::uint8_t GetCoverMaskByte(std::uint16_t poly, std::uint32_t index) const;

    // Drops the cell index of the large polygons' outlines and fans: queries then walk
    // each polygon whole, as the benchmarks and tests compare.
    void DropQueryIndex() { ClearQueryIndex(); }

    void LogMemoryStats() const;
    std::uint32_t GetMemoryUsage() const;
    // Empties the mesh (a new map, or a cache that did not load).
    void Clear();

    // The mesh the console's "meshtest" works on (the scene's); null for none.
    static void SetCommandMesh(NavigationMesh* mesh);
    static NavigationMesh* GetCommandMesh();

private:
    bool ValidPolygon(std::uint16_t poly) const { return poly < mPolygons.Size(); }
    bool ValidEdge(std::uint16_t edge) const { return edge < mEdges.Size(); }
    KQVector2 Vertex2D(std::uint16_t index) const {
        const KQVector3& v = mVertices[index];
        return KQVector2(v.x, v.y);
    }
    bool PointInPolygon2D(const KQVector2& point, std::uint16_t poly) const;
    // Building.
    void CheckTopology() const;
    void CheckPolygonTopology(std::uint16_t poly) const;
    void CheckEdgeTopology(std::uint16_t edge) const;
    void MarkClamberEdges(const ISimScene& scene);
    bool MergeOnce();
    bool IsConvex(const std::uint16_t* outline, std::uint16_t count) const;
    void MergeAcross(std::uint16_t edge, const std::uint16_t* outline, const std::uint16_t* outlineEdges,
                     std::uint16_t count);
    // Drops the polygons and edges the merges emptied and numbers the rest in their order.
    void CompactMerged();
    void AssignRegions();
    void BuildGrid();
    bool ReadBody(std::istream& in, float cacheVersion);
    bool CheckIndices() const;

    std::vector<KQVector3> mReservedPoints;
    KQArray16<std::uint16_t> mTriangleToPolygon;
    KQArray16<KQVector3> mVertices;
    KQArray16<NavMeshPolygon> mPolygons;
    KQArray16<NavMeshEdge> mEdges;
    KQArray16<KQCollisionCylinder> mCollisionCylinders[kNumCollisionCylinderTypes];
    KQArray16<std::uint16_t> mCellStart;
    KQArray16<std::uint16_t> mCellPolygons;
    float mGridMinX = 0.0f;
    float mGridMinY = 0.0f;
    std::uint16_t mGridNumAcross = 0;
    std::uint16_t mGridNumDown = 0;
    KQBoundbox mBounds;
    std::int32_t mQueryStamp = 0;
    // The merge scan: where the last merge was made, and the polygon it made.
    std::uint16_t mMergeScanFrom = 0;
    std::uint16_t mMergedPolygon = kInvalidArrayIndex16;
    // While the triangles are added: the edges that start at each vertex, in index order.
    std::vector<std::vector<std::uint16_t>> mEdgesFromVertex;
    // While merging: the polygons and edges a merge emptied, dropped once it ends.
    std::vector<bool> mMergedAway;
    std::vector<bool> mEdgeMergedAway;
    // While merging: where each edge stands in the edge lists of its two polygons.
    struct EdgeSlots {
        std::uint16_t mInPoly1 = kInvalidArrayIndex16;
        std::uint16_t mInPoly2 = kInvalidArrayIndex16;
    };
    std::vector<EdgeSlots> mEdgeSlots;
    void NoteEdgeSlots(std::uint16_t poly);
    // False when the union across the edge turns back at one of the two corners where the
    // polygons' outlines join; true when it does not, or when the slots are not known.
    bool JoinsWithoutTurningBack(std::uint16_t edge) const;

    // Queries near a point on a large polygon: its outline slots (slot k runs from vertex k
    // to k + 1, as edge k does) and its fan triangles (slot i: vertices 0, i and i + 1),
    // listed by the grid cells their shapes meet, so that such a query walks only the parts
    // of the polygon near it and answers as the walk over all of them would.
    struct SlotRun {
        std::uint16_t mPolygon;
        std::uint32_t mBegin, mEnd;  // its slots in mSlots, ascending
    };
    struct CellSlots {
        std::vector<std::uint32_t> mCellRuns;  // per cell, and one past the last: its runs
        std::vector<SlotRun> mRuns;
        std::vector<std::uint16_t> mSlots;
    };
    static constexpr std::uint16_t kIndexedOutline = 48;  // smaller polygons are walked whole
    static constexpr std::uint16_t kMaxGatheredSlots = 64;
    CellSlots mOutlineByCell;
    CellSlots mFanByCell;
    void BuildQueryIndex();
    void ClearQueryIndex();
    void NoteNeighbours(std::uint16_t poly);
    bool IsIndexed(std::uint16_t poly) const {
        const NavMeshPolygon& polygon = mPolygons[poly];
        return !mOutlineByCell.mCellRuns.empty() && polygon.mVertexIndices.Size() >= kIndexedOutline &&
               polygon.mEdgeIndices.Size() == polygon.mVertexIndices.Size();
    }
    // The slots from `from` on whose boxes may meet the box (min, max), ascending: in place
    // when one cell holds them, else merged into the buffer; false when they cannot be told
    // apart by the grid or do not fit (the caller then walks them all).
    bool GatherSlots(const CellSlots& index, std::uint16_t poly, const KQVector2& min, const KQVector2& max,
                     std::uint16_t from, std::uint16_t (&buffer)[kMaxGatheredSlots], const std::uint16_t*& slots,
                     std::uint16_t& count) const;
    // Fan triangle i of a polygon: whether the point (t, from vertex 0) lies in it, and its
    // height above the triangle's plane.
    bool InFanTriangle(const NavMeshPolygon& polygon, std::uint16_t i, const KQVector3& t, float& height) const;
    // Whether the box meets the polygon's outline slot: an end inside it or the side crossing it.
    bool OutlineMeetsBox(const KQVector2& min, const KQVector2& max, std::uint16_t poly, std::uint16_t slot) const;
    // OutlineMeetsBox over the slots of a large polygon near the box: 1 or 0, or -1 when the
    // polygon is not indexed or the box reaches too many cells.
    int IndexedOutlineMeetsBox(const KQVector2& min, const KQVector2& max, std::uint16_t poly) const;
    static bool SideCrossesBox(const KQVector2& min, const KQVector2& max, const KQVector2& a, const KQVector2& b);
};
