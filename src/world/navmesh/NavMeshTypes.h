// The navigation mesh's records: an edge between two polygons (or a boundary), a convex
// polygon with its edges, vertices, box, cylinders, tag and region, and the mesh's limits.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/math/KQVector.h"

inline constexpr std::uint16_t kInvalidArrayIndex16 = 0xFFFF;
inline constexpr std::uint8_t kInvalidRegion = 255;
inline constexpr int kNumCollisionCylinderTypes = 3;  // 0 upright, 1 crouch, 2 prone
inline constexpr int kUprightStanceType = 0;
inline constexpr int kCrouchStanceType = 1;
inline constexpr int kProneStanceType = 2;
inline constexpr float kNavMeshCellSize = 3.0f;
inline constexpr std::uint16_t kMaxVCount = 256;       // outline vertices of a merged polygon
inline constexpr std::uint16_t kMaxBaseTriangles = 0xFFFF / 3;
inline constexpr std::uint16_t kCoveredCellMark = 0x8000;  // a cell entry of the one polygon covering it

// Polygon tag bits.
enum NavMeshTag : std::uint32_t {
    kNavTag_NoStand = 0x2,
    kNavTag_NoCrouch = 0x4,
    kNavTag_NoProne = 0x8,
    kNavTag_StanceRestricted = 0x10,
    kNavTag_FirstSection = 0x400,  // section s (1-10) is 0x400 << (s - 1)
};

// Edge flags: crossing from poly 1 into poly 2 climbs up, and the other way.
enum NavMeshEdgeFlag : std::uint8_t {
    kNavEdge_ClimbUpFrom1 = 0x1,
    kNavEdge_ClimbUpFrom2 = 0x2,
};

// Poly 1 lies on the left of A->B (its counter-clockwise winding runs from A to B).
struct NavMeshEdge {
    std::uint16_t mVertexA = kInvalidArrayIndex16;
    std::uint16_t mVertexB = kInvalidArrayIndex16;
    std::uint16_t mPoly1Index = kInvalidArrayIndex16;
    std::uint16_t mPoly2Index = kInvalidArrayIndex16;  // none: a boundary edge
    std::uint8_t mFlags = 0;
    std::uint8_t mPadding = 0;
};

// A convex polygon, counter-clockwise seen from above; edge k runs from vertex k to k+1.
struct NavMeshPolygon {
    NavMeshPolygon() {}
    KQArray16<std::uint16_t> mEdgeIndices;
    KQArray16<std::uint16_t> mVertexIndices;
    KQArray16<std::uint8_t> mCoverMask;  // kept empty: no per-polygon cover in this mesh
    KQVector3 mMin{0.0f, 0.0f, 0.0f};
    KQVector3 mMax{0.0f, 0.0f, 0.0f};
    KQArray16<std::uint16_t> mCylinderIndices[kNumCollisionCylinderTypes];
    // The polygons across its passable edges, each once, in the order its edges first reach
    // them (derived from the edges, never stored).
    KQArray16<std::uint16_t> mNeighbours;
    std::uint32_t mTag = 0;
    std::uint8_t mRegion = kInvalidRegion;
};
