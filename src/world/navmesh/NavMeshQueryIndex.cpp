// The navigation mesh's index for queries on large polygons: their outline slots and fan
// triangles by grid cell, and each polygon's neighbours in the order its edges reach them.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/debug/KQDebugger.h"
#include "core/math/KQGeometry2.h"
#include "world/navmesh/NavMeshArrays.h"
#include "world/navmesh/NavigationMesh.h"

namespace {

// How far beyond a slot's box a query may still meet it: the point-in-triangle test allows
// a hundred-thousandth of the triangle beyond its sides, and roundings a hair more.
float SlotMargin(const NavMeshPolygon& polygon) {
    // The longer side of the polygon's box sets the margin: an extent of 100 gives 0.05 + 0.01 =
    // 0.06, and one that is not finite falls back to 0.05. Listing and querying must use the same
    // margin, or a query could look in a cell where the slot was not listed.
    const float extent = std::fmax(polygon.mMax.x - polygon.mMin.x, polygon.mMax.y - polygon.mMin.y);
    return 0.05f + 1e-4f * (std::isfinite(extent) ? std::fabs(extent) : 0.0f);
}

// Whether the triangle (a, b, c) meets the box grown by margin on every side, by its
// separating axes: the box's two and the triangle's three side normals. A side of no
// length separates nothing, so a segment is asked as (a, b, b).
bool TriangleMeetsBox(const KQVector2& a, const KQVector2& b, const KQVector2& c, KQVector2 min, KQVector2 max,
                      float margin) {
    min = min - KQVector2(margin, margin);
    max = max + KQVector2(margin, margin);
    if (std::fmax(a.x, std::fmax(b.x, c.x)) < min.x || std::fmin(a.x, std::fmin(b.x, c.x)) > max.x) return false;
    if (std::fmax(a.y, std::fmax(b.y, c.y)) < min.y || std::fmin(a.y, std::fmin(b.y, c.y)) > max.y) return false;
    const KQVector2 corners[4] = {min, KQVector2(max.x, min.y), max, KQVector2(min.x, max.y)};
    const KQVector2 points[3] = {a, b, c};
    for (int side = 0; side < 3; ++side) {
        const KQVector2 d = points[(side + 1) % 3] - points[side];
        const KQVector2 axis(-d.y, d.x);
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (const KQVector2& p : points) {
            lo = std::fmin(lo, p.Dot(axis));
            hi = std::fmax(hi, p.Dot(axis));
        }
        float boxLo = FLT_MAX, boxHi = -FLT_MAX;
        for (const KQVector2& p : corners) {
            boxLo = std::fmin(boxLo, p.Dot(axis));
            boxHi = std::fmax(boxHi, p.Dot(axis));
        }
        // The slack grows with the projections, as float rounding does, and decides doubtful cases
        // for a meeting: a slot listed once too often costs a test, while one left out would be
        // missed by queries.
        const float slack = 1e-5f * (std::fabs(lo) + std::fabs(hi) + std::fabs(boxLo) + std::fabs(boxHi));
        if (hi + slack < boxLo || boxHi + slack < lo) return false;
    }
    return true;
}

// The grid cell along one axis of a coordinate, held to the grid: the one rule by which
// slots are listed and queries find them.
std::uint32_t CellOf(float at, float origin, std::uint32_t count) {
    // With an origin of 0 and 10 cells of 3 units, 7.5 gives floor(2.5) = 2, while -1 and 40 are
    // held to 0 and 9. The negated comparison also sends NaN to 0. The count must not be 0, or
    // count - 1 would wrap.
    const float f = std::floor((at - origin) * (1.0f / kNavMeshCellSize));
    if (!(f > 0.0f)) return 0;
    return f >= static_cast<float>(count) ? count - 1 : static_cast<std::uint32_t>(f);
}

}  // namespace

// Leaves both tables empty. BuildQueryIndex starts with this, so that none of its early returns
// leaves a stale index behind.
void NavigationMesh::ClearQueryIndex() {
    mOutlineByCell = CellSlots();
    mFanByCell = CellSlots();
}

// Rebuilds the list from the edge records, so it can be run again after they change, as CutEdge
// does for both sides. Two polygons sharing several edges list each other once. The order matters
// to GetPolygonsInBoundingBox, whose output array may fill up before the last neighbour.
void NavigationMesh::NoteNeighbours(std::uint16_t poly) {
    if (!ValidPolygon(poly)) return;
    NavMeshPolygon& polygon = mPolygons[poly];
    polygon.mNeighbours.SetSize(0);
    for (std::uint16_t edge : polygon.mEdgeIndices) {
        if (!ValidEdge(edge) || mEdges[edge].mPoly2Index == kInvalidArrayIndex16) continue;
        const std::uint16_t other = GetOtherPolygon(edge, poly);
        if (!ValidPolygon(other) || NavContains(polygon.mNeighbours, other)) continue;
        NavAppend(polygon.mNeighbours, other);
    }
}

void NavigationMesh::BuildQueryIndex() {
    ClearQueryIndex();
    // Neighbours come before the grid checks because the box walk needs them even when no cell
    // index is made.
    for (std::uint16_t p = 0; p < mPolygons.Size(); ++p) NoteNeighbours(p);
    const std::uint32_t across = mGridNumAcross, down = mGridNumDown;
    const std::uint32_t cells = across * down;
    if (cells == 0 || cells != mCellStart.Size()) return;
    // The index answers as the whole walk only when every slot lies in the grid (as a built
    // mesh's do; a cache names its own grid): otherwise the polygons are walked whole.
    constexpr float kBeyondGrid = 0.01f;
    const float maxX = mGridMinX + kNavMeshCellSize * static_cast<float>(across);
    const float maxY = mGridMinY + kNavMeshCellSize * static_cast<float>(down);
    for (const KQVector3& v : mVertices) {
        // The test is negated as a whole so that a NaN coordinate also ends the build.
        if (!(v.x >= mGridMinX - kBeyondGrid && v.x <= maxX + kBeyondGrid && v.y >= mGridMinY - kBeyondGrid &&
              v.y <= maxY + kBeyondGrid)) {
            return;
        }
    }
    std::vector<std::vector<std::uint32_t>> outline(cells), fan(cells);
    // A slot goes to the cells of its box that its shape meets. Listing stops (and the index
    // is not made) past a bound of cells asked, which no sound mesh comes near.
    constexpr std::uint64_t kMaxCellsAsked = 1u << 24;
    std::uint64_t asked = 0;
    // Files one slot under the cells its shape reaches, with both the cell range and each cell's
    // box widened by the margin. A null shape takes the whole range.
    const auto add = [&](std::vector<std::vector<std::uint32_t>>& lists, const KQVector2* shape, KQVector2 min,
                         KQVector2 max, float margin, std::uint32_t value) {
        const std::uint32_t x0 = CellOf(min.x - margin, mGridMinX, across), x1 = CellOf(max.x + margin, mGridMinX, across);
        const std::uint32_t y0 = CellOf(min.y - margin, mGridMinY, down), y1 = CellOf(max.y + margin, mGridMinY, down);
        // The sum only grows, so once it is past the bound each later call returns here too, and
        // the check after the loops drops the partial lists.
        asked += static_cast<std::uint64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
        if (asked > kMaxCellsAsked) return;
        for (std::uint32_t cy = y0; cy <= y1; ++cy) {
            for (std::uint32_t cx = x0; cx <= x1; ++cx) {
                const KQVector2 low(mGridMinX + kNavMeshCellSize * static_cast<float>(cx),
                                    mGridMinY + kNavMeshCellSize * static_cast<float>(cy));
                const KQVector2 high = low + KQVector2(kNavMeshCellSize, kNavMeshCellSize);
                if (!shape || TriangleMeetsBox(shape[0], shape[1], shape[2], low, high, margin)) {
                    lists[cx + cy * across].push_back(value);
                }
            }
        }
    };
    const auto grow = [](KQVector2& min, KQVector2& max, const KQVector2& v) {
        min = KQVector2(std::fmin(min.x, v.x), std::fmin(min.y, v.y));
        max = KQVector2(std::fmax(max.x, v.x), std::fmax(max.y, v.y));
    };
    for (std::uint16_t p = 0; p < mPolygons.Size(); ++p) {
        const NavMeshPolygon& polygon = mPolygons[p];
        const std::uint16_t n = polygon.mVertexIndices.Size();
        // Slot k pairs side k with edge k, so a polygon whose edge and vertex counts differ is not
        // listed.
        if (n < kIndexedOutline || polygon.mEdgeIndices.Size() != n) continue;
        const float margin = SlotMargin(polygon);
        // The polygon takes the high 16 bits and the slot the low: polygon 3, slot 5 gives
        // 0x00030005. Both are visited in rising order, so each cell's list comes out sorted,
        // which the runs in flatten and the binary search in GatherSlots rely on.
        const std::uint32_t key = static_cast<std::uint32_t>(p) << 16;
        // An outline slot covers its side and its edge record's ends (the same segment in a
        // sound mesh, either way round after a cut).
        for (std::uint16_t k = 0; k < n; ++k) {
            const KQVector2 a = Vertex2D(polygon.mVertexIndices[k]);
            const KQVector2 b = Vertex2D(polygon.mVertexIndices[static_cast<std::uint16_t>((k + 1) % n)]);
            const std::uint16_t edge = polygon.mEdgeIndices[k];
            KQVector2 min = a, max = a;
            grow(min, max, b);
            const KQVector2 side[3] = {a, b, b};
            const auto same = [](const KQVector2& p, const KQVector2& q) { return p.x == q.x && p.y == q.y; };
            if (ValidEdge(edge) && !((same(Vertex2D(mEdges[edge].mVertexA), a) && same(Vertex2D(mEdges[edge].mVertexB), b)) ||
                                     (same(Vertex2D(mEdges[edge].mVertexA), b) && same(Vertex2D(mEdges[edge].mVertexB), a)))) {
                // An edge record that is not this side: the slot covers the box of both.
                grow(min, max, Vertex2D(mEdges[edge].mVertexA));
                grow(min, max, Vertex2D(mEdges[edge].mVertexB));
                add(outline, nullptr, min, max, margin, key | k);
                continue;
            }
            add(outline, side, min, max, margin, key | k);
        }
        for (std::uint16_t i = 1; i + 1 < n; ++i) {
            const KQVector2 triangle[3] = {Vertex2D(polygon.mVertexIndices[0]), Vertex2D(polygon.mVertexIndices[i]),
                                           Vertex2D(polygon.mVertexIndices[static_cast<std::uint16_t>(i + 1)])};
            // A triangle the test skips as flat is never met.
            const KQVector3& p0 = mVertices[polygon.mVertexIndices[0]];
            const KQVector3 e1 = mVertices[polygon.mVertexIndices[i]] - p0;
            const KQVector3 e2 = mVertices[polygon.mVertexIndices[static_cast<std::uint16_t>(i + 1)]] - p0;
            // This is the determinant of InFanTriangle, with the same limits. The two must change
            // together, or a triangle that the point test accepts could be absent from the index.
            const float det = e1.Dot(KQVector3(0.0f, 0.0f, 1.0f).Cross(e2));
            if (det > -1e-4f && det < 1e-4f) continue;
            KQVector2 min = triangle[0], max = min;
            grow(min, max, triangle[1]);
            grow(min, max, triangle[2]);
            add(fan, triangle, min, max, margin, key | i);
        }
    }
    if (asked > kMaxCellsAsked) {
        KQChannelLine(0, "NavigationMesh: the large polygons reach too many cells; they are walked whole");
        return;
    }
    // Packs the lists into three arrays: mCellRuns gives a cell's first run, and a run names a
    // polygon and its range of mSlots. If cell 0 holds polygon 3 with slots 5 and 6 and polygon 7
    // with slot 1, and cell 1 is empty and last, mCellRuns is 0, 2, 2, the runs are {3, 0, 2} and
    // {7, 2, 3}, and mSlots is 5, 6, 1.
    const auto flatten = [cells](const std::vector<std::vector<std::uint32_t>>& lists, CellSlots& index) {
        index.mCellRuns.reserve(cells + 1);
        for (const std::vector<std::uint32_t>& list : lists) {
            index.mCellRuns.push_back(static_cast<std::uint32_t>(index.mRuns.size()));
            for (std::uint32_t value : list) {
                const std::uint16_t poly = static_cast<std::uint16_t>(value >> 16);
                const std::uint32_t at = static_cast<std::uint32_t>(index.mSlots.size());
                // The first condition starts a new run at each cell's first slot, even if the
                // previous cell ended with the same polygon, and keeps back() from being called on
                // an empty mRuns.
                if (index.mRuns.size() == index.mCellRuns.back() || index.mRuns.back().mPolygon != poly) {
                    index.mRuns.push_back({poly, at, at});
                }
                index.mSlots.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
                index.mRuns.back().mEnd = at + 1;
            }
        }
        // The extra entry closes the last cell, so that readers can take mCellRuns[cell + 1] for
        // any cell.
        index.mCellRuns.push_back(static_cast<std::uint32_t>(index.mRuns.size()));
    };
    flatten(outline, mOutlineByCell);
    flatten(fan, mFanByCell);
}

// Collects the polygon's slots listed near the box, numbered from the given lower limit upward, in
// rising order. False means the index cannot answer and the caller must walk the polygon; true
// with a count of 0 means no slot is near. The result points into the index or into the caller's
// buffer and must not outlive either. The polygon has to be an indexed one, as this is not checked
// here.
bool NavigationMesh::GatherSlots(const CellSlots& index, std::uint16_t poly, const KQVector2& min,
                                 const KQVector2& max, std::uint16_t from,
                                 std::uint16_t (&buffer)[kMaxGatheredSlots], const std::uint16_t*& slots,
                                 std::uint16_t& count) const {
    count = 0;
    slots = buffer;
    if (!(min.x <= max.x) || !(min.y <= max.y)) return false;
    const float margin = SlotMargin(mPolygons[poly]);
    const std::uint32_t across = mGridNumAcross, down = mGridNumDown;
    const std::uint32_t x0 = CellOf(min.x - margin, mGridMinX, across), x1 = CellOf(max.x + margin, mGridMinX, across);
    const std::uint32_t y0 = CellOf(min.y - margin, mGridMinY, down), y1 = CellOf(max.y + margin, mGridMinY, down);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 16) return false;
    const bool oneCell = x0 == x1 && y0 == y1;
    std::uint16_t gathered = 0;
    for (std::uint32_t cy = y0; cy <= y1; ++cy) {
        for (std::uint32_t cx = x0; cx <= x1; ++cx) {
            const std::uint32_t cell = cx + cy * across;
            for (std::uint32_t r = index.mCellRuns[cell]; r < index.mCellRuns[cell + 1]; ++r) {
                const SlotRun& run = index.mRuns[r];
                if (run.mPolygon != poly) continue;
                const std::uint16_t* begin = index.mSlots.data() + run.mBegin;
                const std::uint16_t* end = index.mSlots.data() + run.mEnd;
                if (from > 0) begin = std::lower_bound(begin, end, from);
                // One cell's run is already sorted and free of duplicates, so it is handed out in
                // place, without a copy and without the buffer's limit.
                if (oneCell) {
                    slots = begin;
                    count = static_cast<std::uint16_t>(end - begin);
                    return true;
                }
                if (end - begin > kMaxGatheredSlots - gathered) return false;
                for (; begin != end; ++begin) buffer[gathered++] = *begin;
                break;
            }
        }
    }
    // Several cells' slots are merged.
    std::sort(buffer, buffer + gathered);
    count = static_cast<std::uint16_t>(std::unique(buffer, buffer + gathered) - buffer);
    return true;
}

// Returns 1 when a side of the outline meets the box, 0 when none does and -1 when the index
// cannot say. A 0 does not rule out a box lying wholly inside the polygon; PolygonOverlapsBox adds
// a corner test for that.
int NavigationMesh::IndexedOutlineMeetsBox(const KQVector2& min, const KQVector2& max, std::uint16_t poly) const {
    if (!IsIndexed(poly) || !(min.x <= max.x) || !(min.y <= max.y)) return -1;
    const float margin = SlotMargin(mPolygons[poly]);
    const std::uint32_t across = mGridNumAcross, down = mGridNumDown;
    const std::uint32_t x0 = CellOf(min.x - margin, mGridMinX, across), x1 = CellOf(max.x + margin, mGridMinX, across);
    const std::uint32_t y0 = CellOf(min.y - margin, mGridMinY, down), y1 = CellOf(max.y + margin, mGridMinY, down);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 16) return -1;
    // Any slot meeting the box answers; a slot listed in two cells is asked twice.
    for (std::uint32_t cy = y0; cy <= y1; ++cy) {
        for (std::uint32_t cx = x0; cx <= x1; ++cx) {
            const std::uint32_t cell = cx + cy * across;
            for (std::uint32_t r = mOutlineByCell.mCellRuns[cell]; r < mOutlineByCell.mCellRuns[cell + 1]; ++r) {
                const SlotRun& run = mOutlineByCell.mRuns[r];
                if (run.mPolygon != poly) continue;
                for (std::uint32_t k = run.mBegin; k < run.mEnd; ++k) {
                    if (OutlineMeetsBox(min, max, poly, mOutlineByCell.mSlots[k])) return 1;
                }
                break;
            }
        }
    }
    return 0;
}

// Meets a vertical line through the point with triangle i of the fan; t is the point less vertex
// 0. On a hit, height is the polygon's z less the point's; on a miss it is not written. With
// vertex 0 at (0, 0, 2), e1 = (4, 0, 0), e2 = (0, 4, 0) and the point (1, 1, 0.5), det is -16, u
// and v are 0.25 and height is 1.5.
bool NavigationMesh::InFanTriangle(const NavMeshPolygon& polygon, std::uint16_t i, const KQVector3& t,
                                   float& height) const {
    const KQVector3 up(0.0f, 0.0f, 1.0f);
    const KQVector3& p0 = mVertices[polygon.mVertexIndices[0]];
    const KQVector3 e1 = mVertices[polygon.mVertexIndices[i]] - p0;
    const KQVector3 e2 = mVertices[polygon.mVertexIndices[static_cast<std::uint16_t>(i + 1)]] - p0;
    const KQVector3 pvec = up.Cross(e2);
    const float det = e1.Dot(pvec);
    // Apart from its sign, det is twice the triangle's area seen from above, so flat and vertical
    // triangles are left before the divisions.
    if (det > -1e-4f && det < 1e-4f) return false;
    const float u = t.Dot(pvec) / det;
    if (u < 0.0f || u > 1.0f) return false;
    const KQVector3 q = t.Cross(e1);
    const float v = up.Dot(q) / det;
    // The small excess allowed on u + v widens the side from vertex i to i + 1, so that rounding
    // does not lose a point lying on it.
    if (v >= 0.0f && u + v <= 1.00001f) {
        height = e2.Dot(q) / det;
        return true;
    }
    return false;
}

bool NavigationMesh::OutlineMeetsBox(const KQVector2& min, const KQVector2& max, std::uint16_t poly,
                                     std::uint16_t slot) const {
    const NavMeshPolygon& polygon = mPolygons[poly];
    const std::uint16_t n = polygon.mVertexIndices.Size();
    const KQVector2 a = Vertex2D(polygon.mVertexIndices[slot]);
    const KQVector2 b = Vertex2D(polygon.mVertexIndices[static_cast<std::uint16_t>((slot + 1) % n)]);
    // Both tests below need the side's box to meet the box.
    if (std::fmax(a.x, b.x) < min.x || std::fmin(a.x, b.x) > max.x || std::fmax(a.y, b.y) < min.y ||
        std::fmin(a.y, b.y) > max.y) {
        return false;
    }
    return KQGeometry2::PointInRectangle(a, min, max) || KQGeometry2::PointInRectangle(b, min, max) ||
           SideCrossesBox(min, max, a, b);
}

bool NavigationMesh::SideCrossesBox(const KQVector2& min, const KQVector2& max, const KQVector2& a,
                                    const KQVector2& b) {
    // A side wholly inside the box crosses none of the box's sides and gives false, so the callers
    // test the vertices as well.
    const KQVector2 corners[4] = {min, KQVector2(max.x, min.y), max, KQVector2(min.x, max.y)};
    for (int side = 0; side < 4; ++side) {
        const int result = KQGeometry2::SegmentsIntersect(a, b, corners[side], corners[(side + 1) % 4]);
        if (result == KQGeometry2::kSegments_Cross || result == KQGeometry2::kSegments_Collinear) return true;
    }
    return false;
}
