// Building the navigation mesh from the planning triangles: counter-clockwise polygons with
// paired edges, cylinders per stance, then the collapse: climb edges, the greedy merge into
// convex polygons, the regions and the grid.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQGeometry2.h"
#include "core/text/KQStringStorage.h"
#include "world/ISimScene.h"
#include "world/navmesh/NavMeshArrays.h"
#include "world/navmesh/NavigationMesh.h"

// Returns the mesh to its empty state, ready for a new build. The grid cells hold polygon numbers,
// so they are dropped together with the polygons they name.
void NavigationMesh::Clear() {
    mReservedPoints.clear();
    mEdgesFromVertex.clear();
    mTriangleToPolygon.SetCapacity(0);
    mVertices.SetCapacity(0);
    mPolygons.SetCapacity(0);
    mEdges.SetCapacity(0);
    for (auto& cylinders : mCollisionCylinders) cylinders.SetCapacity(0);
    mCellStart.SetCapacity(0);
    mCellPolygons.SetCapacity(0);
    ClearQueryIndex();
    mGridMinX = mGridMinY = 0.0f;
    mGridNumAcross = mGridNumDown = 0;
    mBounds.Reset();
}

// Sizes the vertex array and zeroes it. Run it before SetVertex and AddBaseTriangle, which refuse
// indices at or beyond this count; a vertex that is not set afterwards stays at the origin.
void NavigationMesh::SetNumVertices(std::uint16_t count) {
    mVertices.SetCapacity(count);
    mVertices.SetSize(count);
    for (KQVector3& v : mVertices) v = KQVector3(0.0f, 0.0f, 0.0f);
}

void NavigationMesh::SetVertex(std::uint16_t index, const KQVector3& position) {
    if (!KQVERIFY(index < mVertices.Size())) return;
    mVertices[index] = position;
}

// Drops the old polygons and edges and makes room for count triangles; the vertices stay. Three
// edges per triangle is the most that can be needed, when no two triangles share a side: 21845
// triangles would then take 65535 edges, the limit asserted here.
void NavigationMesh::SetNumBaseTriangles(std::uint16_t count) {
    KQASSERT(count<=(kUInt16Max/3));
    if (count > kMaxBaseTriangles) count = kMaxBaseTriangles;
    mPolygons.SetCapacity(0);
    mPolygons.SetCapacity(count);
    mEdges.SetCapacity(0);
    mEdges.SetCapacity(static_cast<std::uint16_t>(count * 3));
    mTriangleToPolygon.SetCapacity(0);
    mTriangleToPolygon.SetCapacity(count);
    // These lists hold indices into the edges just dropped, so keeping them would pair new
    // triangles with edges that are gone.
    mEdgesFromVertex.clear();
}

// Adds a triangle given in either winding and links it to the neighbours already added. The links
// are found through mEdgesFromVertex, which lists for each vertex the edges that start there.
void NavigationMesh::AddBaseTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    // More triangles than 16-bit edge indices can pair are refused.
    if (mTriangleToPolygon.Size() >= kMaxBaseTriangles) {
        KQASSERT(mTriangleToPolygon.Size() < kMaxBaseTriangles);
        return;
    }
    // The number is taken before the checks below, so a degenerate triangle still uses one up and
    // the numbers passed to SetBaseTriangleTag stay in step with the calls.
    NavAppend(mTriangleToPolygon, kInvalidArrayIndex16);
    const std::uint16_t triangle = static_cast<std::uint16_t>(mTriangleToPolygon.Size() - 1);
    if (a == b || b == c || a == c) return;
    if (a >= mVertices.Size() || b >= mVertices.Size() || c >= mVertices.Size()) return;
    if (mEdgesFromVertex.size() != mVertices.Size()) mEdgesFromVertex.resize(mVertices.Size());
    const KQVector3 e1 = mVertices[b] - mVertices[a];
    const KQVector3 e2 = mVertices[c] - mVertices[a];
    const KQVector3 e3 = mVertices[c] - mVertices[b];
    for (const KQVector3* e : {&e1, &e2, &e3}) {
        // A side with no length in plan, such as a vertical one, leaves the triangle without area
        // in plan, even when its corners differ in height.
        if (std::fabs(e->x) < 1e-7f && std::fabs(e->y) < 1e-7f) return;
    }
    // The z of the cross product tells the winding seen from above, and b and c change places when
    // it is not positive. For a (0,0), b (0,1) and c (1,0), z is 0*0 - 1*1 = -1, so the corners
    // become a, c, b.
    const std::uint16_t corners[3] = {a, e1.Cross(e2).z > 0.0f ? b : c, e1.Cross(e2).z > 0.0f ? c : b};
    const std::uint16_t n = mPolygons.Size();
    NavMeshPolygon polygon;
    polygon.mVertexIndices.SetCapacity(3);
    polygon.mEdgeIndices.SetCapacity(3);
    KQBoundbox box;
    for (std::uint16_t v : corners) {
        NavAppend(polygon.mVertexIndices, v);
        box.AddPoint(mVertices[v]);
    }
    polygon.mMin = box.GetMin();
    polygon.mMax = box.GetMax();
    for (int k = 0; k < 3; ++k) {
        // Two counter-clockwise neighbours run along their common side in opposite directions, so
        // the side from v to w pairs with an edge already stored from w to v.
        const std::uint16_t v = corners[k], w = corners[(k + 1) % 3];
        // The first edge, in index order, that runs from w to v.
        std::uint16_t found = kInvalidArrayIndex16;
        for (std::uint16_t e : mEdgesFromVertex[w]) {
            if (mEdges[e].mVertexB == v) {
                found = e;
                break;
            }
        }
        if (found != kInvalidArrayIndex16) {
            if (mEdges[found].mPoly2Index != kInvalidArrayIndex16) {
                KQChannelLine(2, "ARTIST_OUT: ",
                              "FATAL: NavigationMesh::AddBaseTriangle: Three triangles share the edge ", " running from ",
                              mVertices[v], " to ", mVertices[w]);
                // The first pair keeps the edge; the third triangle's side becomes a
                // boundary of its own, so no edge ever names a polygon that does not list it.
                NavMeshEdge edge;
                edge.mVertexA = v;
                edge.mVertexB = w;
                edge.mPoly1Index = n;
                if (!NavAppend(mEdges, edge)) return;
                found = static_cast<std::uint16_t>(mEdges.Size() - 1);
                mEdgesFromVertex[v].push_back(found);
            } else {
                mEdges[found].mPoly2Index = n;
            }
        } else {
            // The triangle that creates an edge becomes its first polygon, and A to B follows that
            // triangle's direction. The clamber test and the merge rely on this: the first polygon
            // lies to the left of A to B.
            NavMeshEdge edge;
            edge.mVertexA = v;
            edge.mVertexB = w;
            edge.mPoly1Index = n;
            if (!NavAppend(mEdges, edge)) return;
            found = static_cast<std::uint16_t>(mEdges.Size() - 1);
            mEdgesFromVertex[v].push_back(found);
        }
        // Appended in corner order, so edge k starts at vertex k; the merge walks both lists with
        // one index.
        NavAppend(polygon.mEdgeIndices, found);
    }
    if (!NavAppend(mPolygons, std::move(polygon))) return;
    // Set last, so a triangle whose polygon was not stored keeps the invalid index and its tag is
    // ignored.
    mTriangleToPolygon[triangle] = n;
}

// Works between AddBaseTriangle and Collapse, which empties the triangle map; after that the call
// does nothing. Polygons with different tags are not merged, so the tags must be set before the
// collapse to shape it.
void NavigationMesh::SetBaseTriangleTag(std::uint16_t triangle, std::uint32_t tag) {
    if (triangle >= mTriangleToPolygon.Size()) return;
    const std::uint16_t poly = mTriangleToPolygon[triangle];
    if (ValidPolygon(poly)) mPolygons[poly].mTag = tag;
}

// Takes one cylinder per stance and lists it in the polygons it touches. The stances share one
// index, so their arrays grow together, and a stance that touches nothing while another does holds
// a default cylinder there. Only polygons present at the call are tested.
void NavigationMesh::AddCollisionCylinder(const KQCollisionCylinder cylinders[kNumCollisionCylinderTypes]) {
    std::uint16_t shared = kInvalidArrayIndex16;
    for (int s = 0; s < kNumCollisionCylinderTypes; ++s) {
        const KQCollisionCylinder& cylinder = cylinders[s];
        const KQVector2 centre(cylinder.mPosition.x, cylinder.mPosition.y);
        const float reach = std::fmax(cylinder.mRadius, cylinder.mOuterRadius);
        bool registered = false;
        for (std::uint16_t p = 0; p < mPolygons.Size(); ++p) {
            NavMeshPolygon& polygon = mPolygons[p];
            float height = 0.0f;
            // A centre inside the polygon settles it. The edge tests alone would miss a small
            // cylinder standing in the middle of a large polygon, which reaches none of its edges.
            bool touched = IsPointInPolygon(cylinder.mPosition, p, height);
            for (std::uint16_t k = 0; !touched && k < polygon.mEdgeIndices.Size(); ++k) {
                const std::uint16_t edge = polygon.mEdgeIndices[k];
                if (!ValidEdge(edge)) continue;
                const KQVector2 a = Vertex2D(mEdges[edge].mVertexA), b = Vertex2D(mEdges[edge].mVertexB);
                KQVector2 normal(-(b - a).y, (b - a).x);
                // An edge with no length in plan has no normal to test along.
                if (normal.IsZero()) continue;
                normal.Normalize();
                touched = KQGeometry2::SegmentTouchesCircle(a, b, normal, centre, reach);
            }
            if (!touched) continue;
            // The index is made at the first contact, so a cylinder that touches no polygon takes
            // none. A later stance finds shared already set and only fills in its own entry.
            if (!registered) {
                registered = true;
                if (shared == kInvalidArrayIndex16) {
                    if (mCollisionCylinders[0].Size() == 0xFFFF) return;
                    for (auto& stanceArray : mCollisionCylinders) NavAppend(stanceArray, KQCollisionCylinder());
                    shared = static_cast<std::uint16_t>(mCollisionCylinders[0].Size() - 1);
                }
                mCollisionCylinders[s][shared] = cylinder;
            }
            NavAppend(polygon.mCylinderIndices[s], shared);
        }
    }
}

// Checks the links in both directions: an edge that a polygon lists must name it, and a polygon
// that an edge names must list it. It asserts and repairs nothing.
void NavigationMesh::CheckTopology() const {
    for (std::uint16_t validPolyIndex = 0; validPolyIndex < mPolygons.Size(); ++validPolyIndex) {
        CheckPolygonTopology(validPolyIndex);
    }
    for (std::uint16_t validEdgeIndex = 0; validEdgeIndex < mEdges.Size(); ++validEdgeIndex) {
        CheckEdgeTopology(validEdgeIndex);
    }
}

void NavigationMesh::CheckPolygonTopology(std::uint16_t validPolyIndex) const {
    for (std::uint16_t validEdgeIndex : mPolygons[validPolyIndex].mEdgeIndices) {
        if (!ValidEdge(validEdgeIndex)) continue;
        KQASSERT(mEdges[validEdgeIndex].mPoly1Index == validPolyIndex ||
                 mEdges[validEdgeIndex].mPoly2Index == validPolyIndex);
    }
}

void NavigationMesh::CheckEdgeTopology(std::uint16_t validEdgeIndex) const {
    const NavMeshEdge& edge = mEdges[validEdgeIndex];
    // Two invalid sides are equal too, so an edge emptied by a merge would fail here. Collapse
    // therefore checks the whole mesh again only after CompactMerged has removed such edges.
    KQASSERT(mEdges[validEdgeIndex].mPoly1Index != mEdges[validEdgeIndex].mPoly2Index);
    const std::uint16_t sides[2] = {edge.mPoly1Index, edge.mPoly2Index};
    for (int side = 0; side < 2; ++side) {
        const std::uint16_t validPolyIndex = sides[side];
        // An empty second side is a boundary and is passed over. An empty first side with a
        // polygon on the second goes on to the assertion.
        if (validPolyIndex == kInvalidArrayIndex16 && validPolyIndex == sides[1]) continue;
        KQASSERT(validPolyIndex != kInvalidArrayIndex16);
        if (!ValidPolygon(validPolyIndex)) continue;
        // While merging, where the edge stands in the polygon is known.
        const auto& edges = mPolygons[validPolyIndex].mEdgeIndices;
        std::uint16_t slot = kInvalidArrayIndex16;
        if (validEdgeIndex < mEdgeSlots.size()) {
            slot = side == 0 ? mEdgeSlots[validEdgeIndex].mInPoly1 : mEdgeSlots[validEdgeIndex].mInPoly2;
        }
        // The noted slot saves a search during merging; the search covers a slot that does not
        // fit, and the time outside merging, when the table is empty.
        const bool foundEdge =
            (slot < edges.Size() && edges[slot] == validEdgeIndex) || NavContains(edges, validEdgeIndex);
        KQASSERT(foundEdge);
    }
}

// Compares the floor just to either side of each shared edge and flags the edge when the step
// reaches kClamberStepHeight. It has to run before the merging, which leaves flagged edges
// standing; otherwise a step could vanish inside one polygon.
void NavigationMesh::MarkClamberEdges(const ISimScene& scene) {
    for (NavMeshEdge& edge : mEdges) {
        if (edge.mPoly1Index == kInvalidArrayIndex16 || edge.mPoly2Index == kInvalidArrayIndex16) continue;
        const KQVector3& a = mVertices[edge.mVertexA];
        const KQVector3& b = mVertices[edge.mVertexB];
        const KQVector3 d = b - a;
        const KQVector3 centre = (a + b) * 0.5f;
        // Points to the left of A to B, into the first polygon. For an edge from (0,0) to (2,0),
        // side becomes (0,0.05), so r is (1,0.05) in the first polygon and s is (1,-0.05) in the
        // second.
        KQVector3 side(-d.y, d.x, 0.0f);
        side.Normalize();
        side *= 0.05f;
        KQVector3 r = centre + side, s = centre - side;
        r.z = s.z = std::fmax(a.z, b.z) + 0.1f;
        float heightR = 0.0f, heightS = 0.0f;
        const bool foundR = scene.FindHeight(r, &heightR, false);
        const bool foundS = scene.FindHeight(s, &heightS, false);
        if (!foundR || !foundS) {
            KQChannelLine(2, "ARTIST_OUT: ", "Testing NavMeshEdge from ", a, " to ", b, " for clamber, ",
                          "could not find one or both floor heights at ", r, " or ", s);
            // The edge stays unflagged, so it counts as level and can still be merged away.
            continue;
        }
        // With the floor at 0 under r and at 1 under s, diff is 1 and the way up starts in the
        // first polygon; the heights swapped give -1 and a climb from the second.
        const float diff = heightS - heightR;
        if (diff >= kClamberStepHeight) edge.mFlags |= kNavEdge_ClimbUpFrom1;
        if (diff <= -kClamberStepHeight) edge.mFlags |= kNavEdge_ClimbUpFrom2;
    }
}

namespace {
// The turn at p1 between its neighbours p0 and p2 of a counter-clockwise outline; false when
// it turns back (clockwise) by more than the tolerance, which no convex outline does.
bool CornerTurns(const KQVector3& p0, const KQVector3& p1, const KQVector3& p2, KQVector3& turn) {
    // Both vectors start at p1, and the onward one comes first, so a left turn has a positive z.
    // For (0,0), (1,0), (1,1), e1 is (0,1), e2 is (-1,0) and z is 1.
    const KQVector3 e1 = p2 - p1, e2 = p0 - p1;
    const float minLength = std::fmin(e1.Length(), e2.Length());
    turn = e1.Cross(e2);
    // For a level corner, z divided by the shorter length is how far the longer edge's end lies
    // off the shorter edge's line. With edges 1 and 4 long, z may fall to -0.1, a dent of 0.1 at
    // the far end.
    return !(turn.z < -0.1f * minLength);
}
}  // namespace

// Records where each edge stands in this polygon's list, on the side of the edge that names the
// polygon. The edges must name poly already, or their slots are left as they were.
void NavigationMesh::NoteEdgeSlots(std::uint16_t poly) {
    const NavMeshPolygon& polygon = mPolygons[poly];
    for (std::uint16_t k = 0; k < polygon.mEdgeIndices.Size(); ++k) {
        const std::uint16_t e = polygon.mEdgeIndices[k];
        if (e >= mEdgeSlots.size()) continue;
        if (mEdges[e].mPoly1Index == poly) mEdgeSlots[e].mInPoly1 = k;
        if (mEdges[e].mPoly2Index == poly) mEdgeSlots[e].mInPoly2 = k;
    }
}

// A quick refusal before the full outline is built. True is not a proof: when the slots, edges or
// vertices do not line up it also answers true and leaves the decision to IsConvex.
bool NavigationMesh::JoinsWithoutTurningBack(std::uint16_t e) const {
    // Edge k of a polygon runs from its vertex k to vertex k + 1: from A to B in the first
    // polygon, from B to A in the second. The union's outline runs B, (first polygon) ... A,
    // (second polygon) ..., so it turns at A from the first polygon's vertex before A to the
    // second's after A, and at B from the second's before B to the first's after B.
    if (e >= mEdgeSlots.size()) return true;
    const NavMeshEdge& edge = mEdges[e];
    const NavMeshPolygon& p1 = mPolygons[edge.mPoly1Index];
    const NavMeshPolygon& p2 = mPolygons[edge.mPoly2Index];
    const std::uint16_t k = mEdgeSlots[e].mInPoly1, j = mEdgeSlots[e].mInPoly2;
    const std::uint16_t n1 = p1.mVertexIndices.Size(), n2 = p2.mVertexIndices.Size();
    if (k >= n1 || j >= n2 || p1.mEdgeIndices.Size() != n1 || p2.mEdgeIndices.Size() != n2) return true;
    if (p1.mEdgeIndices[k] != e || p2.mEdgeIndices[j] != e) return true;
    const auto at1 = [&](std::uint32_t i) -> const KQVector3& { return mVertices[p1.mVertexIndices[i % n1]]; };
    const auto at2 = [&](std::uint32_t i) -> const KQVector3& { return mVertices[p2.mVertexIndices[i % n2]]; };
    if (p1.mVertexIndices[k] != edge.mVertexA || p2.mVertexIndices[j] != edge.mVertexB) return true;
    KQVector3 turn;
    // Adding n1 - 1 steps back one vertex without going below zero: with k 0 and n1 3, index 2 is
    // the vertex before A. In the second polygon vertex j is B and j + 1 is A, so j + 2 is the one
    // after A.
    return CornerTurns(at1(k + n1 - 1u), at1(k), at2(j + 2u), turn) && CornerTurns(at2(j + n2 - 1u), at2(j), at1(k + 2u), turn);
}

// Tests each corner for turning back, and the corners' normals for staying close to one direction.
// An outline can be convex in plan and still fold over a ridge; the normals refuse that.
bool NavigationMesh::IsConvex(const std::uint16_t* outline, std::uint16_t count) const {
    KQVector3 reference(0.0f, 0.0f, 0.0f);
    int accepted = 0;
    for (std::uint16_t j = 0; j < count; ++j) {
        const KQVector3& p0 = mVertices[outline[j]];
        const KQVector3& p1 = mVertices[outline[(j + 1) % count]];
        const KQVector3& p2 = mVertices[outline[(j + 2) % count]];
        KQVector3 c;
        if (!CornerTurns(p0, p1, p2, c)) return false;
        const bool nonZero = std::fabs(c.x) > 1e-6f || std::fabs(c.y) > 1e-6f || std::fabs(c.z) > 1e-6f;
        // A straight corner has no usable normal, and one that turns back within the tolerance
        // points down, so neither may steer the reference.
        if (!nonZero || c.z <= 0.0f) continue;
        c.Normalize();
        if (accepted == 0) {
            reference = c;
        } else {
            // Rounding can take the product of two unit vectors just past 1 or -1, where acos has
            // no value.
            const float cosine = std::fmax(-1.0f, std::fmin(1.0f, c.Dot(reference)));
            // 0.523599 radians is 30 degrees. A normal 45 degrees off the reference has a cosine
            // of 0.707 and an angle of 0.785, so the outline is refused.
            if (std::acos(cosine) > 0.523599f) return false;
            const float w = static_cast<float>(accepted - 1) / static_cast<float>(accepted);
            reference = (reference * w + c * (1.0f - w)).Normalized();
        }
        ++accepted;
    }
    return true;
}

namespace {
// The outline of the union of an edge's two polygons, with the edge after each vertex.
struct Outline {
    std::uint16_t vertices[kMaxVCount];
    std::uint16_t edges[kMaxVCount];
    std::uint16_t count = 0;
};
}  // namespace

// Folds the edge's second polygon into the first, which keeps its index. The outline must be the
// one that has just qualified for this edge, because nothing is tested again here.
void NavigationMesh::MergeAcross(std::uint16_t edgeIndex, const std::uint16_t* outline,
                                 const std::uint16_t* outlineEdges, std::uint16_t count) {
    const std::uint16_t p1Index = mEdges[edgeIndex].mPoly1Index;
    const std::uint16_t p2Index = mEdges[edgeIndex].mPoly2Index;
    NavMeshPolygon merged;
    merged.mVertexIndices.SetCapacity(count);
    merged.mEdgeIndices.SetCapacity(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        NavAppend(merged.mVertexIndices, outline[i]);
        NavAppend(merged.mEdgeIndices, outlineEdges[i]);
    }
    NavMeshPolygon& p1 = mPolygons[p1Index];
    const NavMeshPolygon& p2 = mPolygons[p2Index];
    KQBoundbox box(p1.mMin, p1.mMax);
    box.AddPoint(p2.mMin);
    box.AddPoint(p2.mMax);
    merged.mMin = box.GetMin();
    merged.mMax = box.GetMax();
    for (int s = 0; s < kNumCollisionCylinderTypes; ++s) {
        for (const NavMeshPolygon* source : {static_cast<const NavMeshPolygon*>(&p1), &p2}) {
            for (std::uint16_t k : source->mCylinderIndices[s]) {
                // A cylinder that reaches the shared edge is listed by both polygons and must be
                // taken over once.
                if (!NavContains(merged.mCylinderIndices[s], k)) NavAppend(merged.mCylinderIndices[s], k);
            }
        }
    }
    // MergeOnce picks only edges whose polygons have equal tags, so the first one's tag stands for
    // both.
    merged.mTag = p1.mTag;
    merged.mRegion = p1.mRegion;
    // p2's edges (the shared one aside) now bound p1. Every edge that names p2 is one p2
    // lists, so only those change; p2 and the shared edge stay in place, emptied, until the
    // merging ends and CompactMerged numbers what is left, in the same order.
    for (std::uint16_t testEdgeIndex : p2.mEdgeIndices) {
        if (testEdgeIndex == edgeIndex || !ValidEdge(testEdgeIndex)) continue;
        NavMeshEdge& edge = mEdges[testEdgeIndex];
        // Each side is replaced where it stands and the two are not swapped, so the direction from
        // A to B and the climb flags, which depend on which polygon is first, still hold.
        if (edge.mPoly1Index == p2Index) edge.mPoly1Index = p1Index;
        if (edge.mPoly2Index == p2Index) edge.mPoly2Index = p1Index;
        KQASSERT(edge.mPoly1Index != edge.mPoly2Index);
    }
    // p1 and p2 refer into mPolygons, so they are overwritten only after the loops above have read
    // them. NoteEdgeSlots follows because it reads the new list and the changed edge sides.
    mPolygons[p1Index] = std::move(merged);
    mPolygons[p2Index] = NavMeshPolygon();
    NoteEdgeSlots(p1Index);
    mMergedAway[p2Index] = true;
    NavMeshEdge& shared = mEdges[edgeIndex];
    shared.mPoly1Index = shared.mPoly2Index = kInvalidArrayIndex16;
    mEdgeMergedAway[edgeIndex] = true;
}

// Closes the gaps left by merging and rewrites the indices to match. With polygons 0 to 3 and 1
// merged away, polygonTo is 0, invalid, 1, 2, and an edge that named polygon 3 now names 2.
void NavigationMesh::CompactMerged() {
    std::vector<std::uint16_t> polygonTo(mPolygons.Size(), kInvalidArrayIndex16);
    std::vector<std::uint16_t> edgeTo(mEdges.Size(), kInvalidArrayIndex16);
    std::uint16_t polygons = 0, edges = 0;
    for (std::uint16_t p = 0; p < mPolygons.Size(); ++p) {
        if (mMergedAway[p]) continue;
        polygonTo[p] = polygons;
        // The write position does not pass the read position, so no survivor is overwritten before
        // it has been moved.
        if (polygons != p) mPolygons[polygons] = std::move(mPolygons[p]);
        ++polygons;
    }
    for (std::uint16_t e = 0; e < mEdges.Size(); ++e) {
        if (mEdgeMergedAway[e]) continue;
        edgeTo[e] = edges;
        if (edges != e) mEdges[edges] = mEdges[e];
        ++edges;
    }
    mPolygons.SetSize(polygons);
    mEdges.SetSize(edges);
    const auto renumber = [](std::uint16_t& index, const std::vector<std::uint16_t>& to) {
        // The invalid index is kept, so a boundary edge stays a boundary.
        if (index != kInvalidArrayIndex16 && index < to.size()) index = to[index];
    };
    for (NavMeshEdge& edge : mEdges) {
        renumber(edge.mPoly1Index, polygonTo);
        renumber(edge.mPoly2Index, polygonTo);
    }
    for (NavMeshPolygon& polygon : mPolygons) {
        for (std::uint16_t& edge : polygon.mEdgeIndices) {
            KQASSERT(edge == kInvalidArrayIndex16 || edge >= edgeTo.size() || edgeTo[edge] != kInvalidArrayIndex16);
            renumber(edge, edgeTo);
        }
    }
    // All three tables are indexed by the old numbers and would mislead after the renumbering.
    mMergedAway.clear();
    mEdgeMergedAway.clear();
    mEdgeSlots.clear();
}

// Makes at most one merge and tells whether it did, so Collapse can check the result each time.
// qualifies leaves the union in outline and merge uses it at once; trying another edge in between
// would overwrite it.
bool NavigationMesh::MergeOnce() {
    // The first edge, in index order, across which two polygons can merge. An edge that
    // failed in an earlier scan can only pass now when it touches the last merged polygon,
    // so each scan goes on from where the last merge was made and re-tries only those.
    Outline outline;
    const auto qualifies = [&](std::uint16_t e) {
        const NavMeshEdge& edge = mEdges[e];
        // Refuses boundaries and also the edges emptied by earlier merges, which stay in the array
        // until the compaction.
        if (edge.mPoly1Index == kInvalidArrayIndex16 || edge.mPoly2Index == kInvalidArrayIndex16) return false;
        if (!ValidPolygon(edge.mPoly1Index) || !ValidPolygon(edge.mPoly2Index)) return false;
        // The climb is recorded on the edge, so merging across it would lose the step.
        if (edge.mFlags & (kNavEdge_ClimbUpFrom1 | kNavEdge_ClimbUpFrom2)) return false;
        const NavMeshPolygon& p1 = mPolygons[edge.mPoly1Index];
        const NavMeshPolygon& p2 = mPolygons[edge.mPoly2Index];
        if (p1.mTag != p2.mTag) return false;
        // A union mostly fails where the two outlines join (the other corners are the
        // polygons' own), and any corner turning back fails the whole outline: those two
        // corners are tried first, from where the edge stands in each polygon.
        if (!JoinsWithoutTurningBack(e)) return false;
        // If the two polygons share a second edge, the union would have itself on both sides of
        // that edge.
        for (std::uint16_t other : p1.mEdgeIndices) {
            if (other == e || !ValidEdge(other)) continue;
            if (GetOtherPolygon(other, edge.mPoly1Index) == edge.mPoly2Index) return false;
        }
        outline.count = 0;
        // Each walk stops before the shared edge's far vertex, so the shared edge is left out.
        // With polygons 0,1,2 and 2,1,3 and the edge from 1 to 2, the first walk gives 2,0 and the
        // second 1,3: the outline 2,0,1,3.
        const struct {
            const NavMeshPolygon* polygon;
            std::uint16_t from, to;
        } walks[2] = {{&p1, edge.mVertexB, edge.mVertexA}, {&p2, edge.mVertexA, edge.mVertexB}};
        for (const auto& walk : walks) {
            const std::uint16_t n = walk.polygon->mVertexIndices.Size();
            std::uint16_t start = n;
            for (std::uint16_t k = 0; k < n; ++k) {
                if (walk.polygon->mVertexIndices[k] == walk.from) {
                    start = k;
                    break;
                }
            }
            if (start == n) return false;
            for (std::uint16_t step = 0; step < n; ++step) {
                const std::uint16_t k = static_cast<std::uint16_t>((start + step) % n);
                if (walk.polygon->mVertexIndices[k] == walk.to) break;
                // An outline past the work polygon's room is not merged.
                const std::uint32_t vCount = outline.count + 1u;
                KQASSERT(vCount<=kMaxVCount);
                if (vCount > kMaxVCount) return false;
                outline.vertices[outline.count] = walk.polygon->mVertexIndices[k];
                outline.edges[outline.count] = walk.polygon->mEdgeIndices[k];
                ++outline.count;
            }
        }
        return outline.count >= 3 && IsConvex(outline.vertices, outline.count);
    };
    const auto merge = [&](std::uint16_t e) {
        const std::uint16_t p1 = mEdges[e].mPoly1Index;
        MergeAcross(e, outline.vertices, outline.edges, outline.count);
        // The shared edge stays in place, emptied: the scan goes on after it. A merge across
        // one of the last merged polygon's earlier edges keeps the scan where it was: every
        // edge before it that does not bound the new polygon failed and still does, and
        // those that bound it are the next call's earlier edges.
        if (e > mMergeScanFrom) mMergeScanFrom = e;
        mMergedPolygon = p1;
    };
    if (mMergedPolygon != kInvalidArrayIndex16 && ValidPolygon(mMergedPolygon)) {
        // Walk the merged polygon's earlier edges in index order.
        std::vector<std::uint16_t> earlier;
        for (std::uint16_t e : mPolygons[mMergedPolygon].mEdgeIndices) {
            if (e < mMergeScanFrom) earlier.push_back(e);
        }
        // Sorted in a copy, because the polygon's own list has to stay in outline order.
        std::sort(earlier.begin(), earlier.end());
        for (std::uint16_t e : earlier) {
            if (qualifies(e)) {
                merge(e);
                return true;
            }
        }
    }
    for (std::uint32_t e = mMergeScanFrom; e < mEdges.Size(); ++e) {
        if (qualifies(static_cast<std::uint16_t>(e))) {
            merge(static_cast<std::uint16_t>(e));
            return true;
        }
    }
    return false;
}

// Numbers the connected parts of the mesh, by a breadth-first walk from each polygon that has no
// region yet. Climb edges are followed like the others, so two levels joined by a clamber are one
// region. Two separate islands get 0 and 1, in the order of their lowest polygon.
void NavigationMesh::AssignRegions() {
    for (NavMeshPolygon& polygon : mPolygons) polygon.mRegion = kInvalidRegion;
    std::vector<std::uint16_t> queue;
    queue.reserve(mPolygons.Size());
    std::uint32_t next = 0;
    for (std::uint16_t p = 0; p < mPolygons.Size(); ++p) {
        if (mPolygons[p].mRegion != kInvalidRegion) continue;
        // Regions are stored in 8 bits and kInvalidRegion means none, so the numbering stops
        // before reaching it.
        if (next >= kInvalidRegion) {
            KQChannelLine(0, "NavigationMesh::Collapse: more than 255 regions; polygons from ", p,
                          " on keep no region");
            return;
        }
        const std::uint8_t region = static_cast<std::uint8_t>(next++);
        mPolygons[p].mRegion = region;
        queue.clear();
        queue.push_back(p);
        // Goes by index because push_back below may move the queue's storage.
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::uint16_t current = queue[head];
            for (std::uint16_t edge : mPolygons[current].mEdgeIndices) {
                const std::uint16_t other = GetOtherPolygon(edge, current);
                if (!ValidPolygon(other) || mPolygons[other].mRegion != kInvalidRegion) continue;
                // Marked when queued rather than when taken out, so no polygon enters the queue
                // twice.
                mPolygons[other].mRegion = region;
                queue.push_back(other);
            }
        }
    }
}

// Lays square cells over the mesh's bounds and lists in each the polygons that overlap it. Cells
// are numbered row by row, cx + cy * across; mCellStart gives a cell's first entry in
// mCellPolygons, and its entries run up to the next cell's start.
void NavigationMesh::BuildGrid() {
    ClearQueryIndex();
    mBounds.Reset();
    for (const KQVector3& v : mVertices) mBounds.AddPoint(v);
    mCellStart.SetCapacity(0);
    mCellPolygons.SetCapacity(0);
    // Zeroed before any early return, so a grid that cannot be built is left empty and not half
    // filled.
    mGridNumAcross = mGridNumDown = 0;
    if (mVertices.Size() == 0) {
        mGridMinX = mGridMinY = 0.0f;
        return;
    }
    mGridMinX = mBounds.GetMin().x;
    mGridMinY = mBounds.GetMin().y;
    // The division is cut to a whole number, so one cell is added: an extent of 2.5 cells needs 3,
    // and an extent of exactly 2 also gets 3, so the far border has a cell of its own.
    const std::uint64_t across = static_cast<std::uint64_t>((mBounds.GetMax().x - mGridMinX) / kNavMeshCellSize) + 1;
    const std::uint64_t down = static_cast<std::uint64_t>((mBounds.GetMax().y - mGridMinY) / kNavMeshCellSize) + 1;
    // Cells are numbered in 16 bits: a larger grid is not laid (no point is then found).
    if (across * down > 0xFFFF) {
        KQChannelLine(0, "NavigationMesh::Collapse: the grid would need ", across * down,
                      " cells, more than 65535; no grid is built");
        return;
    }
    // Each polygon goes to the cells its box reaches (one more on each side, for a box that
    // ends on a cell's edge), in polygon order, so each cell lists its polygons in order.
    const auto cellOf = [](float at, float origin, std::uint64_t cells) {
        const float f = (at - origin) / kNavMeshCellSize;
        // Catches values at or below the origin, and NaN as well, before the conversion to
        // unsigned, which is undefined for them. The last line holds the upper end inside the
        // grid.
        if (!(f > 0.0f)) return std::uint64_t{0};
        const auto cell = static_cast<std::uint64_t>(f);
        return cell < cells ? cell : cells - 1;
    };
    std::vector<std::vector<std::uint16_t>> cells(across * down);
    for (std::uint16_t p = 0; p < mPolygons.Size(); ++p) {
        const NavMeshPolygon& polygon = mPolygons[p];
        const std::uint64_t x0 = cellOf(polygon.mMin.x, mGridMinX, across), x1 = cellOf(polygon.mMax.x, mGridMinX, across);
        const std::uint64_t y0 = cellOf(polygon.mMin.y, mGridMinY, down), y1 = cellOf(polygon.mMax.y, mGridMinY, down);
        // The lower bound is tested before the subtraction because 0 - 1 would wrap in an unsigned
        // index and the row would be skipped.
        for (std::uint64_t cy = y0 > 0 ? y0 - 1 : 0; cy <= y1 + 1 && cy < down; ++cy) {
            for (std::uint64_t cx = x0 > 0 ? x0 - 1 : 0; cx <= x1 + 1 && cx < across; ++cx) {
                const KQVector2 min(mGridMinX + kNavMeshCellSize * static_cast<float>(cx),
                                    mGridMinY + kNavMeshCellSize * static_cast<float>(cy));
                const KQVector2 max = min + KQVector2(kNavMeshCellSize, kNavMeshCellSize);
                // A cheap test of the boxes before the exact one below. Boxes that only touch pass
                // it.
                if (polygon.mMin.x > max.x || polygon.mMax.x < min.x || polygon.mMin.y > max.y ||
                    polygon.mMax.y < min.y) {
                    continue;
                }
                if (PolygonOverlapsBox(min, max, p)) cells[cx + cy * across].push_back(p);
            }
        }
    }
    std::vector<std::uint16_t> starts, entries;
    starts.reserve(across * down);
    for (std::uint32_t cy = 0; cy < down; ++cy) {
        for (std::uint32_t cx = 0; cx < across; ++cx) {
            const std::vector<std::uint16_t>& cell = cells[cx + cy * across];
            const std::size_t first = entries.size();
            entries.insert(entries.end(), cell.begin(), cell.end());
            // The check below has passed for the cells before, so first is at most 65535 and fits
            // in 16 bits.
            starts.push_back(static_cast<std::uint16_t>(first));
            if (entries.size() > 0xFFFF) {
                KQChannelLine(0, "NavigationMesh::Collapse: more than 65535 grid entries; no grid is built");
                return;
            }
            const KQVector2 min(mGridMinX + kNavMeshCellSize * static_cast<float>(cx),
                                mGridMinY + kNavMeshCellSize * static_cast<float>(cy));
            const KQVector2 max = min + KQVector2(kNavMeshCellSize, kNavMeshCellSize);
            // One polygon covers the whole cell, so the entry gets the mark added and is no longer
            // a plain polygon index. The containment test needs the plain index, so it comes
            // first. To tell the two apart, polygon indices must stay below the mark.
            if (cell.size() == 1 && BoxInsidePolygon(min, max, entries[first])) {
                entries[first] = static_cast<std::uint16_t>(entries[first] + kCoveredCellMark);
            }
        }
    }
    mGridNumAcross = static_cast<std::uint16_t>(across);
    mGridNumDown = static_cast<std::uint16_t>(down);
    mCellStart.SetCapacity(static_cast<std::uint16_t>(starts.size()));
    mCellStart.SetSize(static_cast<std::uint16_t>(starts.size()));
    // The limits above keep both lists to 65535 elements at most; with more, this 16-bit counter
    // would wrap and the loop would not end.
    for (std::uint16_t i = 0; i < starts.size(); ++i) mCellStart[i] = starts[i];
    mCellPolygons.SetCapacity(static_cast<std::uint16_t>(entries.size()));
    mCellPolygons.SetSize(static_cast<std::uint16_t>(entries.size()));
    for (std::uint16_t i = 0; i < entries.size(); ++i) mCellPolygons[i] = entries[i];
}

// Turns the base triangles into the finished mesh. The order matters: climb edges are flagged
// before merging, the numbers are compacted before anything stores them, and the query index is
// built last, since BuildGrid clears it.
void NavigationMesh::Collapse(const ISimScene* scene) {
    KQChannelLine(0, "NavigationMesh::Collapse: Starting with ", mEdges.Size(), " edges and ", mPolygons.Size(),
                  " polys.");
    // Merging makes the triangle numbers and the per-vertex edge lists out of date, so adding
    // triangles and setting tags must be finished by now.
    mTriangleToPolygon.SetCapacity(0);
    mEdgesFromVertex.clear();
    mEdgesFromVertex.shrink_to_fit();
    CheckTopology();
    // Without a scene no step is flagged here, so height steps alone do not stop a merge.
    if (scene) MarkClamberEdges(*scene);
    mMergeScanFrom = 0;
    mMergedPolygon = kInvalidArrayIndex16;
    mMergedAway.assign(mPolygons.Size(), false);
    mEdgeMergedAway.assign(mEdges.Size(), false);
    // The table must have its full size before NoteEdgeSlots runs, which passes over edges beyond
    // its end.
    mEdgeSlots.assign(mEdges.Size(), EdgeSlots());
    for (std::uint16_t p = 0; p < mPolygons.Size(); ++p) NoteEdgeSlots(p);
    // A merge changes only the merged polygon and the edges it lists, so each merge re-checks
    // those; the whole mesh is checked before and after.
    while (MergeOnce()) {
        if (!ValidPolygon(mMergedPolygon)) continue;
        CheckPolygonTopology(mMergedPolygon);
        for (std::uint16_t edge : mPolygons[mMergedPolygon].mEdgeIndices) {
            if (ValidEdge(edge)) CheckEdgeTopology(edge);
        }
    }
    CompactMerged();
    CheckTopology();
    KQChannelLine(0, "NavigationMesh::Collapse: Ended with ", mEdges.Size(), " edges and ", mPolygons.Size(),
                  " polys.");
    // Regions and grid cells refer to polygons by their final numbers, so both wait for the
    // compaction.
    AssignRegions();
    BuildGrid();
    BuildQueryIndex();
}
