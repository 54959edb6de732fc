// The navigation mesh's "NavMesh" cache body, written field by field and read back with
// every count checked against the bytes left and every index against what it names: a
// body that does not hold together is refused (the cache is then rebuilt), never half-used.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"
#include "world/navmesh/NavMeshArrays.h"
#include "world/navmesh/NavigationMesh.h"

namespace {

constexpr float kFirstVersionWithTags = 3.1f;

void PutVector(std::ostream& out, const KQVector3& v) {
    VokPut(out, v.x);
    VokPut(out, v.y);
    VokPut(out, v.z);
}

KQVector3 GetVector(VokStreamReader& in) {
    KQVector3 v;
    v.x = in.Get<float>();
    v.y = in.Get<float>();
    v.z = in.Get<float>();
    return v;
}

void PutList(std::ostream& out, const KQArray16<std::uint16_t>& list) {
    VokPut(out, list.Size());
    for (std::uint16_t value : list) VokPut(out, value);
}

bool GetList(VokStreamReader& in, KQArray16<std::uint16_t>& list, const char* what) {
    const std::uint32_t count = in.Count<std::uint16_t>(2, 0xFFFF, what);
    list.SetCapacity(0);
    if (!in.Ok()) return false;
    list.SetCapacity(static_cast<std::uint16_t>(count));
    list.SetSize(static_cast<std::uint16_t>(count));
    for (std::uint16_t& value : list) value = in.Get<std::uint16_t>();
    return in.Ok();
}

void PutCylinders(std::ostream& out, const KQArray16<KQCollisionCylinder>& cylinders) {
    VokPut(out, cylinders.Size());
    for (const KQCollisionCylinder& cylinder : cylinders) cylinder.Write(out);
}

bool GetCylinders(VokStreamReader& in, KQArray16<KQCollisionCylinder>& cylinders) {
    const std::uint32_t count = in.Count<std::uint16_t>(KQCollisionCylinder::kStreamSize, 0xFFFF, "cylinder count");
    cylinders.SetCapacity(0);
    if (!in.Ok()) return false;
    cylinders.SetCapacity(static_cast<std::uint16_t>(count));
    cylinders.SetSize(static_cast<std::uint16_t>(count));
    for (KQCollisionCylinder& cylinder : cylinders) {
        cylinder.mPosition = GetVector(in);
        cylinder.mRadius = in.Get<float>();
        cylinder.mOuterRadius = in.Get<float>();
        cylinder.mHeight = in.Get<float>();
        cylinder.mQueryStamp = 0;
    }
    return in.Ok();
}

}  // namespace

void NavigationMesh::Write(std::ostream& out) const {
    VokPut(out, mVertices.Size());
    for (const KQVector3& v : mVertices) PutVector(out, v);
    VokPut(out, mEdges.Size());
    for (const NavMeshEdge& edge : mEdges) {
        VokPut(out, edge.mVertexA);
        VokPut(out, edge.mVertexB);
        VokPut(out, edge.mPoly1Index);
        VokPut(out, edge.mPoly2Index);
        VokPut(out, edge.mFlags);
        VokPut(out, std::uint8_t{0});
    }
    for (const auto& cylinders : mCollisionCylinders) PutCylinders(out, cylinders);
    VokPut(out, mPolygons.Size());
    for (std::uint16_t index = 0; index < mPolygons.Size(); ++index) {
        const NavMeshPolygon& polygon = mPolygons[index];
        KQASSERT(mPolygons[index].mEdgeIndices.Size() == mPolygons[index].mVertexIndices.Size());
        const std::uint16_t n = polygon.mEdgeIndices.Size() < polygon.mVertexIndices.Size()
                                    ? polygon.mEdgeIndices.Size()
                                    : polygon.mVertexIndices.Size();
        VokPut(out, n);
        for (std::uint16_t k = 0; k < n; ++k) {
            VokPut(out, polygon.mEdgeIndices[k]);
            VokPut(out, polygon.mVertexIndices[k]);
        }
        PutVector(out, polygon.mMin);
        PutVector(out, polygon.mMax);
        for (const auto& list : polygon.mCylinderIndices) PutList(out, list);
        VokPut(out, polygon.mRegion);
        VokPut(out, polygon.mTag);
    }
    VokPut(out, mGridMinX);
    VokPut(out, mGridMinY);
    VokPut(out, mGridNumAcross);
    VokPut(out, mGridNumDown);
    PutList(out, mCellStart);
    PutList(out, mCellPolygons);
    VokPut(out, std::uint8_t{0});  // no legacy cover data
    VokPut(out, static_cast<std::uint32_t>(mReservedPoints.size()));
    for (const KQVector3& point : mReservedPoints) PutVector(out, point);
}

bool NavigationMesh::Read(std::istream& in, float cacheVersion) {
    Clear();
    mQueryStamp = 0;
    if (ReadBody(in, cacheVersion) && CheckIndices()) {
        BuildQueryIndex();
        return true;
    }
    KQChannelLine(0, "NavigationMesh::Read: the NavMesh section does not hold together; it is to be rebuilt");
    Clear();
    return false;
}

bool NavigationMesh::ReadBody(std::istream& stream, float cacheVersion) {
    VokStreamReader in(stream, "NavigationMesh::Read");
    const std::uint32_t vertexCount = in.Count<std::uint16_t>(12, 0xFFFF, "vertex count");
    if (!in.Ok()) return false;
    mVertices.SetCapacity(static_cast<std::uint16_t>(vertexCount));
    mVertices.SetSize(static_cast<std::uint16_t>(vertexCount));
    for (KQVector3& v : mVertices) v = GetVector(in);

    const std::uint32_t edgeCount = in.Count<std::uint16_t>(10, 0xFFFF, "edge count");
    if (!in.Ok()) return false;
    mEdges.SetCapacity(static_cast<std::uint16_t>(edgeCount));
    mEdges.SetSize(static_cast<std::uint16_t>(edgeCount));
    for (NavMeshEdge& edge : mEdges) {
        edge.mVertexA = in.Get<std::uint16_t>();
        edge.mVertexB = in.Get<std::uint16_t>();
        edge.mPoly1Index = in.Get<std::uint16_t>();
        edge.mPoly2Index = in.Get<std::uint16_t>();
        edge.mFlags = in.Get<std::uint8_t>();
        in.Get<std::uint8_t>();
        edge.mPadding = 0;
    }
    for (auto& cylinders : mCollisionCylinders) {
        if (!GetCylinders(in, cylinders)) return false;
    }

    const bool hasTags = cacheVersion > kFirstVersionWithTags;
    // The smallest polygon: a count, box, three empty lists and the region (and tag).
    const std::uint32_t polygonCount = in.Count<std::uint16_t>(2 + 24 + 6 + 1 + (hasTags ? 4 : 0), 0xFFFF,
                                                               "polygon count");
    if (!in.Ok()) return false;
    mPolygons.SetCapacity(static_cast<std::uint16_t>(polygonCount));
    mPolygons.SetSize(static_cast<std::uint16_t>(polygonCount));
    for (NavMeshPolygon& polygon : mPolygons) {
        const std::uint32_t n = in.Count<std::uint16_t>(4, kMaxVCount, "polygon size");
        if (!in.Ok()) return false;
        polygon.mEdgeIndices.SetCapacity(static_cast<std::uint16_t>(n));
        polygon.mEdgeIndices.SetSize(static_cast<std::uint16_t>(n));
        polygon.mVertexIndices.SetCapacity(static_cast<std::uint16_t>(n));
        polygon.mVertexIndices.SetSize(static_cast<std::uint16_t>(n));
        for (std::uint16_t k = 0; k < n; ++k) {
            polygon.mEdgeIndices[k] = in.Get<std::uint16_t>();
            polygon.mVertexIndices[k] = in.Get<std::uint16_t>();
        }
        polygon.mMin = GetVector(in);
        polygon.mMax = GetVector(in);
        for (auto& list : polygon.mCylinderIndices) {
            if (!GetList(in, list, "polygon cylinder count")) return false;
        }
        polygon.mRegion = in.Get<std::uint8_t>();
        // Files without tags allow every stance and belong to no section.
        polygon.mTag = hasTags ? in.Get<std::uint32_t>() : 0;
        polygon.mCoverMask.SetCapacity(0);
    }
    mGridMinX = in.Get<float>();
    mGridMinY = in.Get<float>();
    mGridNumAcross = in.Get<std::uint16_t>();
    mGridNumDown = in.Get<std::uint16_t>();
    if (!GetList(in, mCellStart, "cell count") || !GetList(in, mCellPolygons, "cell entry count")) return false;

    const std::uint8_t legacyCover = in.Get<std::uint8_t>();
    if (legacyCover != 0) {
        // Old per-polygon cover data: read past and dropped.
        std::vector<std::uint32_t> counts(mPolygons.Size());
        for (std::uint32_t& k : counts) {
            k = in.Count<std::uint32_t>(1, 0xFFFFFFFFu, "legacy cover byte count");
            for (std::uint32_t i = 0; i < k && in.Ok(); ++i) in.Get<std::uint8_t>();
        }
        for (std::uint32_t k : counts) {
            for (std::uint32_t i = 0; i < k && in.Ok(); ++i) {
                const std::uint32_t m = in.Count<std::uint32_t>(12, 0xFFFFFFFFu, "legacy cover point count");
                for (std::uint32_t j = 0; j < m && in.Ok(); ++j) GetVector(in);
            }
        }
    }
    const std::uint32_t reserved = in.Count<std::uint32_t>(12, 0xFFFFFFFFu, "reserved point count");
    if (!in.Ok()) return false;
    mReservedPoints.resize(reserved);
    for (KQVector3& point : mReservedPoints) point = GetVector(in);
    return in.Ok();
}

bool NavigationMesh::CheckIndices() const {
    const std::uint16_t vertices = mVertices.Size(), polygons = mPolygons.Size(), edges = mEdges.Size();
    for (const NavMeshEdge& edge : mEdges) {
        if (edge.mVertexA >= vertices || edge.mVertexB >= vertices || edge.mPoly1Index >= polygons) return false;
        if (edge.mPoly2Index != kInvalidArrayIndex16 && edge.mPoly2Index >= polygons) return false;
    }
    // The three stance arrays run in step: index k is the same map cylinder in each.
    const std::uint16_t cylinders = mCollisionCylinders[0].Size();
    for (const auto& stanceArray : mCollisionCylinders) {
        if (stanceArray.Size() != cylinders) return false;
    }
    for (const NavMeshPolygon& polygon : mPolygons) {
        if (polygon.mVertexIndices.Size() < 3) return false;
        for (std::uint16_t k = 0; k < polygon.mVertexIndices.Size(); ++k) {
            if (polygon.mVertexIndices[k] >= vertices || polygon.mEdgeIndices[k] >= edges) return false;
        }
        for (const auto& list : polygon.mCylinderIndices) {
            for (std::uint16_t index : list) {
                if (index >= cylinders) return false;
            }
        }
    }
    if (!std::isfinite(mGridMinX) || !std::isfinite(mGridMinY)) return false;
    const std::uint32_t cells = static_cast<std::uint32_t>(mGridNumAcross) * mGridNumDown;
    if (cells != mCellStart.Size()) return false;
    std::uint16_t previous = 0;
    for (std::uint16_t start : mCellStart) {
        if (start < previous || start > mCellPolygons.Size()) return false;
        previous = start;
    }
    for (std::uint16_t entry : mCellPolygons) {
        if (static_cast<std::uint16_t>(entry & ~kCoveredCellMark) >= polygons) return false;
    }
    return true;
}

void NavigationMesh::LogMemoryStats() const {
    const std::uint32_t vertexBytes = mVertices.Capacity() * sizeof(KQVector3);
    std::uint32_t polygonBytes = mPolygons.Capacity() * sizeof(NavMeshPolygon);
    std::uint32_t edgesPerPoly = 0, vertsPerPoly = 0, cover = 0;
    for (const NavMeshPolygon& polygon : mPolygons) {
        polygonBytes += (polygon.mEdgeIndices.Capacity() + polygon.mVertexIndices.Capacity()) * 2u +
                        polygon.mCoverMask.Capacity();
        for (const auto& list : polygon.mCylinderIndices) polygonBytes += list.Capacity() * 2u;
        edgesPerPoly += polygon.mEdgeIndices.Size();
        vertsPerPoly += polygon.mVertexIndices.Size();
        cover += polygon.mCoverMask.Size();
    }
    const std::uint32_t edgeBytes = mEdges.Capacity() * sizeof(NavMeshEdge);
    const std::uint32_t gridBytes = (mCellStart.Capacity() + mCellPolygons.Capacity()) * 2u;
    const std::uint16_t polygons = mPolygons.Size();
    KQChannelLine(0, "  NavigationMesh:: Vertex count: ", mVertices.Size(), " (", vertexBytes, " bytes)");
    KQChannelLine(0, "  NavigationMesh:: Polygon count: ", polygons, " (", polygonBytes, " bytes)");
    if (polygons > 0) {
        const float p = static_cast<float>(polygons);
        KQChannelLine(0, "  NavigationMesh:: Edges per poly: ", static_cast<float>(edgesPerPoly) / p,
                      " Verts per poly: ", static_cast<float>(vertsPerPoly) / p,
                      " Cover per poly: ", static_cast<float>(cover) / p, " In Cover per poly: ", 0.0f);
    }
    KQChannelLine(0, "  NavigationMesh:: Edge count: ", mEdges.Size(), " (", edgeBytes, " bytes)");
    KQChannelLine(0, "  NavigationMesh:: Fast poly lookup: ", mCellStart.Size(), " / ", mCellPolygons.Size(), " (",
                  gridBytes, " bytes)");
    KQChannelLine(0, "NavigationMesh:: Total bytes = ", GetMemoryUsage());
}

std::uint32_t NavigationMesh::GetMemoryUsage() const {
    std::uint32_t total = sizeof(NavigationMesh);
    total += mVertices.Capacity() * sizeof(KQVector3) + mEdges.Capacity() * sizeof(NavMeshEdge);
    total += mPolygons.Capacity() * sizeof(NavMeshPolygon);
    for (const NavMeshPolygon& polygon : mPolygons) {
        total += (polygon.mEdgeIndices.Capacity() + polygon.mVertexIndices.Capacity()) * 2u +
                 polygon.mCoverMask.Capacity();
        for (const auto& list : polygon.mCylinderIndices) total += list.Capacity() * 2u;
        total += polygon.mNeighbours.Capacity() * 2u;
    }
    for (const auto& cylinders : mCollisionCylinders) total += cylinders.Capacity() * sizeof(KQCollisionCylinder);
    total += (mCellStart.Capacity() + mCellPolygons.Capacity() + mTriangleToPolygon.Capacity()) * 2u;
    total += static_cast<std::uint32_t>(mReservedPoints.capacity() * sizeof(KQVector3));
    for (const CellSlots* index : {&mOutlineByCell, &mFanByCell}) {
        total += static_cast<std::uint32_t>(index->mCellRuns.capacity() * sizeof(std::uint32_t) +
                                            index->mRuns.capacity() * sizeof(SlotRun) +
                                            index->mSlots.capacity() * sizeof(std::uint16_t));
    }
    return total;
}
