/*
 * Lays a grid of square cells over the navigation mesh, finds a standing point for each cell where
 * it can, and records which neighbours can be reached by a path that keeps to a corridor.
 * BuildGrid places all points first and links them second, since a link needs both of its ends.
 * Save and Load carry the result through a stream, and the queries read the same map. Keys are row
 * * mWidth + column, so the origin, the sizes and the map must change together.
 */
#include "unitai/TerrainAnalysis.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQDebugger.h"
#include "core/math/KQGeometry2.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/perf/KQPerfMeter.h"
#include "unitai/PathFinder.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kCell = TerrainAnalysis::kCellSize;
// Candidates for a cell's staging point lie this far inside its corners.
constexpr float kCornerInset = 0.2f * kCell;
constexpr float kPlaceFromHeight = 10000.0f;
constexpr float kLinkClearance = 1.0f;
constexpr std::uint32_t kRecordBytes = 2 + 16;

// Row and column steps of the eight directions, numbered as the link bits.
constexpr std::int32_t kRowStep[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int32_t kColumnStep[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// The ring of offsets round a wanted standing point, nearest first.
constexpr float kStandingOffsets[20][2] = {
    {0, 2},  {2, 0},  {0, -2},  {-2, 0},  {2, 2},   {2, -2},   {-2, -2},  {-2, 2},  {0, 4},  {4, 0},
    {0, -4}, {-4, 0}, {2, 4},   {4, 2},   {4, -2},  {2, -4},   {-2, -4},  {-4, -2}, {-4, 2}, {-2, 4},
};

// The corridor a link's path must keep to: an axis-aligned rectangle, or a quadrilateral
// taken as the triangles (0, 1, 2) and (2, 3, 0).
struct Corridor {
    // Decides how mCorners is read: a rectangle uses the first two, as its least and greatest
    // corner, and a quadrilateral all four in order round its edge.
    bool mRectangle = true;
    KQVector2 mCorners[4];

    bool Contains(const KQVector3& p) const {
        const KQVector2 q(p.x, p.y);
        if (mRectangle) {
            return q.x >= mCorners[0].x && q.x <= mCorners[1].x && q.y >= mCorners[0].y && q.y <= mCorners[1].y;
        }
        return KQGeometry2::PointInTriangle(q, mCorners[0], mCorners[1], mCorners[2]) ||
               KQGeometry2::PointInTriangle(q, mCorners[2], mCorners[3], mCorners[0]);
    }
};

Corridor Rectangle(float minX, float minY, float maxX, float maxY) {
    Corridor c;
    c.mCorners[0] = KQVector2(minX, minY);
    c.mCorners[1] = KQVector2(maxX, maxY);
    return c;
}

Corridor Quadrilateral(const KQVector2& a, const KQVector2& b, const KQVector2& c, const KQVector2& d) {
    Corridor q;
    q.mRectangle = false;
    q.mCorners[0] = a;
    q.mCorners[1] = b;
    q.mCorners[2] = c;
    q.mCorners[3] = d;
    return q;
}

// A path of the given clearance between the two points whose inner points all keep to the corridor.
bool PathStaysIn(PathFinder& finder, const KQVector3& from, const KQVector3& to, const Corridor& corridor) {
    if (!finder.FindPath(from, to, kLinkClearance, nullptr, nullptr, 0, true)) return false;
    const std::uint16_t count = finder.GetNumPathPoints();
    // The path's two ends go untested, because a staging point placed near a cell's corner can lie
    // outside the narrow diagonal corridor. A path of two points or fewer therefore passes as it
    // is.
    for (std::uint16_t i = 1; i + 1 < count; ++i) {
        if (!corridor.Contains(finder.GetPathPoint(i))) return false;
    }
    return true;
}

bool Finite(float v) { return std::isfinite(v); }

// Whole cells in the extent plus one for the rest: 95 m gives 5 cells, 100 m gives 6, and a
// negative extent 1. From 5100 m on the sum passes 255, so the far part of the mesh gets no cells.
std::uint8_t GridSize(float extent, const char* axis) {
    const float cells = std::floor(std::fmax(extent, 0.0f) / kCell) + 1.0f;
    if (!(cells <= static_cast<float>(TerrainAnalysis::kMostCells))) {
        KQChannelLine(0, "TerrainAnalysis: the navigation mesh is ", extent, " m along ", axis, "; the grid keeps ",
                      TerrainAnalysis::kMostCells, " cells");
        return static_cast<std::uint8_t>(TerrainAnalysis::kMostCells);
    }
    return static_cast<std::uint8_t>(cells);
}

}  // namespace

TerrainAnalysis& TerrainAnalysis::Get() {
    static TerrainAnalysis analysis;
    return analysis;
}

void TerrainAnalysis::Install() { ISimTerrainAnalysis::Set(&Get()); }

TerrainAnalysis::~TerrainAnalysis() { ISimTerrainAnalysis::Vacate(this); }

void TerrainAnalysis::Clear() {
    mStagingAreas.Clear();
    mOriginX = 0.0f;
    mOriginY = 0.0f;
    mWidth = 0;
    mHeight = 0;
}

// --- Building

void TerrainAnalysis::BuildGrid() {
    Clear();
    KQChannelLine(0, "Begin TerrainAnalysis...");
    static KQPerfMeter timer;
    if (!timer.IsInitialized()) timer.Init(1);
    timer.ResetSample(0);
    timer.Start(0);

    SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    // With no scene or an empty mesh the sizes stay 0, so the loops below do not run and scene is
    // not dereferenced.
    if (mesh && mesh->GetNumPolygons() != 0) {
        const KQBoundbox& box = mesh->GetBoundingBox();
        mOriginX = box.GetMin().x;
        mOriginY = box.GetMin().y;
        mWidth = GridSize(box.GetMax().x - box.GetMin().x, "x");
        mHeight = GridSize(box.GetMax().y - box.GetMin().y, "y");
    }
    KQChannelLine(0, "TerrainAnalysis staging grid is ", std::uint32_t{mWidth}, " x ", std::uint32_t{mHeight});

    for (std::uint32_t row = 0; row < mHeight; ++row) {
        for (std::uint32_t column = 0; column < mWidth; ++column) {
            const float minX = mOriginX + kCell * static_cast<float>(column);
            const float minY = mOriginY + kCell * static_cast<float>(row);
            const float maxX = minX + kCell;
            const float maxY = minY + kCell;
            // Tried in order, the centre and then the corners 4 m in: for a cell from (0, 0) to
            // (20, 20), that is (10, 10), (16, 16), (16, 4), (4, 4), (4, 16). The first one
            // accepted is stored; a cell where all five fail gets no entry.
            const KQVector3 candidates[5] = {
                {minX + 0.5f * kCell, minY + 0.5f * kCell, kPlaceFromHeight},
                {maxX - kCornerInset, maxY - kCornerInset, kPlaceFromHeight},
                {maxX - kCornerInset, minY + kCornerInset, kPlaceFromHeight},
                {minX + kCornerInset, minY + kCornerInset, kPlaceFromHeight},
                {minX + kCornerInset, maxY - kCornerInset, kPlaceFromHeight},
            };
            for (const KQVector3& candidate : candidates) {
                KQVector3 point = candidate;
                if (scene->FixupLocation(point, false)) {
                    StagingArea area;
                    area.mPoint = point;
                    // With at most 255 by 255 cells the largest key is 65024, which fits the type
                    // and cannot meet kNoStagingArea.
                    mStagingAreas.Insert(static_cast<std::uint16_t>(row * mWidth + column), area);
                    break;
                }
            }
        }
    }
    KQChannelLine(0, "TerrainAnalysis generated ", mStagingAreas.GetCount(), " staging areas.");

    if (mStagingAreas.GetCount() != 0) {
        PathFinder finder;
        finder.AllocateBuffers(mesh);
        for (AreaMap::Iterator it = mStagingAreas.Begin(); it != mStagingAreas.End(); ++it) {
            const std::uint16_t key = it.GetKey();
            LinkNeighbours(finder, key, key / mWidth, key % mWidth);
        }
        finder.FreeBuffers();
    }

    timer.Stop(0);
    timer.PrintLast("TerrainAnalysis::BuildGrid timer", 0);
    KQChannelLine(0, "...TerrainAnalysis complete.");
}

// Searches north-west, north, north-east and east of one cell. The other four directions need no
// search, because the neighbour on that side makes the same test from its end and sets both bits.
void TerrainAnalysis::LinkNeighbours(PathFinder& finder, std::uint16_t key, std::uint32_t row, std::uint32_t column) {
    const float c = kCell;
    const float x = mOriginX + c * static_cast<float>(column);
    const float y = mOriginY + c * static_cast<float>(row);
    struct Forward {
        std::uint32_t mDirection;
        Corridor mCorridor;
    };
    // Measured from the cell's low corner (x, y). A diagonal corridor is a band about 0.57 of a
    // cell (11.3 m) wide that crosses the corner the two cells share, so it takes in a little of
    // the cells on either side. A straight one is exactly the two cells together.
    const Forward forwards[4] = {
        {7, Quadrilateral({x - 1.2f * c, y + 1.8f * c}, {x - 0.8f * c, y + 2.2f * c}, {x + 1.2f * c, y + 0.2f * c},
                          {x + 0.8f * c, y - 0.2f * c})},
        {0, Rectangle(x, y, x + c, y + 2.0f * c)},
        {1, Quadrilateral({x + 1.8f * c, y + 2.2f * c}, {x + 2.2f * c, y + 1.8f * c}, {x + 0.2f * c, y - 0.2f * c},
                          {x - 0.2f * c, y + 0.2f * c})},
        {2, Rectangle(x, y, x + 2.0f * c, y + c)},
    };
    StagingArea& here = mStagingAreas.Get(key);
    for (const Forward& forward : forwards) {
        const std::uint16_t other = GetNeighbourKey(forward.mDirection, key);
        if (other == kNoStagingArea) continue;
        AreaMap::Iterator there = mStagingAreas.Find(other);
        if (there == mStagingAreas.End()) continue;
        if (!PathStaysIn(finder, here.mPoint, there.GetValue().mPoint, forward.mCorridor)) continue;
        here.mLinks |= static_cast<std::uint8_t>(1u << forward.mDirection);
        // The opposite direction is four further on, modulo 8: a north-west link (7) gives the
        // neighbour (7 + 4) & 7 = 3, south-east. One search from here to there stands for both
        // ways.
        there.GetValue().mLinks |= static_cast<std::uint8_t>(1u << ((forward.mDirection + 4) & 7));
    }
}

// --- Stored form

void TerrainAnalysis::Save(std::ostream& out) const {
    VokPut(out, mOriginX);
    VokPut(out, mOriginY);
    VokPut(out, mWidth);
    VokPut(out, mHeight);
    VokPut(out, static_cast<std::uint32_t>(mStagingAreas.GetCount()));
    for (AreaMap::Iterator it = mStagingAreas.Begin(); it != mStagingAreas.End(); ++it) {
        const StagingArea& area = it.GetValue();
        // Load reads the fields in this order and refuses keys that do not rise, so both the
        // layout and the order of iteration matter here.
        VokPut(out, it.GetKey());
        VokPutVector(out, area.mPoint);
        VokPut(out, area.mLinks);
        for (std::uint8_t pad : area.mPad) VokPut(out, pad);
    }
}

bool TerrainAnalysis::Load(std::istream& stream) {
    Clear();
    VokStreamReader in(stream, "TerrainAnalysis::Load");
    // The origin and sizes stay in locals until every record has passed, so a refused body leaves
    // a 0 by 0 grid and not a half-filled one.
    const float originX = in.Get<float>();
    const float originY = in.Get<float>();
    const std::uint8_t width = in.Get<std::uint8_t>();
    const std::uint8_t height = in.Get<std::uint8_t>();
    const std::uint32_t cells = std::uint32_t{width} * height;
    const std::uint32_t count = in.Count<std::uint32_t>(kRecordBytes, cells, "staging area count");
    if (in.Ok() && (!Finite(originX) || !Finite(originY))) in.Fail("origin", 0);
    // Signed and wider than a key, so that -1 lets key 0 through as the first.
    std::int32_t previous = -1;
    for (std::uint32_t i = 0; in.Ok() && i < count; ++i) {
        const std::uint16_t key = in.Get<std::uint16_t>();
        StagingArea area;
        area.mPoint = in.Vector();
        area.mLinks = in.Get<std::uint8_t>();
        in.Bytes(area.mPad, sizeof area.mPad);
        if (!in.Ok()) break;
        if (key >= cells || static_cast<std::int32_t>(key) <= previous) {
            in.Fail("staging area key", key);
            break;
        }
        if (!Finite(area.mPoint.x) || !Finite(area.mPoint.y) || !Finite(area.mPoint.z)) {
            in.Fail("staging point of key", key);
            break;
        }
        previous = key;
        mStagingAreas.Insert(key, area);
    }
    if (!in.Ok()) {
        Clear();
        return false;
    }
    mOriginX = originX;
    mOriginY = originY;
    mWidth = width;
    mHeight = height;
    return true;
}

// --- Queries

bool TerrainAnalysis::GetStagingArea(std::uint16_t key, StagingArea& area) const {
    return mStagingAreas.Lookup(key, area);
}

const TerrainAnalysis::StagingArea& TerrainAnalysis::GetStagingAreaRef(std::uint16_t key) const {
    return mStagingAreas.Get(key);
}

const KQVector3& TerrainAnalysis::GetStagingPoint(std::uint16_t key) const { return GetStagingAreaRef(key).mPoint; }

std::uint16_t TerrainAnalysis::GetNeighbourKey(std::uint32_t direction, std::uint16_t key) const {
    // An empty grid has no cells, so every key is refused here and the divisions by mWidth below
    // cannot meet 0.
    if (direction > 7 || key >= GetCellCount()) return kNoStagingArea;
    const std::int32_t row = key / mWidth + kRowStep[direction];
    const std::int32_t column = key % mWidth + kColumnStep[direction];
    // In a grid 10 wide, direction 1 from key 25 (row 2, column 5) gives row 3, column 6, key 36.
    // Direction 2 from key 29 gives column 10; without the column test that would pass for key 30,
    // at the start of the next row.
    if (row < 0 || column < 0 || row >= mHeight || column >= mWidth) return kNoStagingArea;
    return static_cast<std::uint16_t>(row * mWidth + column);
}

const KQVector3& TerrainAnalysis::GetNeighbourPoint(std::uint32_t direction, std::uint16_t key) const {
    return GetStagingPoint(GetNeighbourKey(direction, key));
}

std::uint16_t TerrainAnalysis::FindNearestStagingArea(const KQVector3& point) const {
    std::uint16_t best = kNoStagingArea;
    float bestDistance = 0.0f;
    for (AreaMap::Iterator it = mStagingAreas.Begin(); it != mStagingAreas.End(); ++it) {
        const KQVector3& p = it.GetValue().mPoint;
        const float dx = p.x - point.x;
        const float dy = p.y - point.y;
        const float distance = dx * dx + dy * dy;
        if (best == kNoStagingArea || distance < bestDistance) {
            best = it.GetKey();
            bestDistance = distance;
        }
    }
    return best;
}

bool TerrainAnalysis::FindStagingAreaBeyond(const KQVector3& point, float distance, KQVector3& found) const {
    const float least = distance * distance;
    for (AreaMap::Iterator it = mStagingAreas.Begin(); it != mStagingAreas.End(); ++it) {
        const KQVector3& p = it.GetValue().mPoint;
        const float dx = p.x - point.x;
        const float dy = p.y - point.y;
        if (dx * dx + dy * dy > least) {
            found = p;
            return true;
        }
    }
    return false;
}

// Anything at or below the origin gives 0, since a negative float must not be cast to an unsigned
// type. There is no upper limit: with the origin at 0, x = 45 is column 2 and x = 9000 is column
// 450. Callers have to handle both ends.
std::uint32_t TerrainAnalysis::ColumnOf(float x) const {
    return x > mOriginX ? static_cast<std::uint32_t>((x - mOriginX) / kCell) : 0u;
}

std::uint32_t TerrainAnalysis::RowOf(float y) const {
    return y > mOriginY ? static_cast<std::uint32_t>((y - mOriginY) / kCell) : 0u;
}

// Scans towards an edge of the grid, along the columns first, and starts each row at columnFrom
// again. A start outside the grid finds nothing. A rising scan may thus begin past the last cell,
// but a falling one must first be brought back onto the grid.
bool TerrainAnalysis::FirstIn(std::int32_t rowFrom, std::int32_t rowStep, std::int32_t columnFrom,
                              std::int32_t columnStep, StagingArea& found) const {
    for (std::int32_t row = rowFrom; row >= 0 && row < mHeight; row += rowStep) {
        for (std::int32_t column = columnFrom; column >= 0 && column < mWidth; column += columnStep) {
            if (mStagingAreas.Lookup(static_cast<std::uint16_t>(row * mWidth + column), found)) return true;
        }
    }
    return false;
}

namespace {
// A cell index far past any grid stands for a coordinate beyond the last row or column.
std::int32_t Clamped(std::uint32_t cell) { return cell > 0xFFFF ? 0xFFFF : static_cast<std::int32_t>(cell); }
}  // namespace

// Adding kCell starts the scan one cell past the point's own: with the origin at 0, x = 30 lies in
// column 1 and the scan starts in column 2.
bool TerrainAnalysis::FindStagingAreaXPosYPos(float x, float y, StagingArea& found) const {
    return FirstIn(Clamped(RowOf(y + kCell)), 1, Clamped(ColumnOf(x + kCell)), 1, found);
}

bool TerrainAnalysis::FindStagingAreaXPosYNeg(float x, float y, StagingArea& found) const {
    // Without this test RowOf would turn a y below the grid into row 0, and the scan could return
    // an area that is not a cell further down.
    if (mOriginY > y - kCell) return false;
    return FirstIn(std::min(Clamped(RowOf(y - kCell)), mHeight - 1), -1, Clamped(ColumnOf(x + kCell)), 1, found);
}

bool TerrainAnalysis::FindStagingAreaXNegYNeg(float x, float y, StagingArea& found) const {
    if (mOriginX > x - kCell || mOriginY > y - kCell) return false;
    // The min brings a point beyond the far edge back to the last row or column, where a falling
    // scan can start. In an empty grid it gives -1 and FirstIn finds nothing.
    return FirstIn(std::min(Clamped(RowOf(y - kCell)), mHeight - 1), -1,
                   std::min(Clamped(ColumnOf(x - kCell)), mWidth - 1), -1, found);
}

bool TerrainAnalysis::FindStagingAreaXNegYPos(float x, float y, StagingArea& found) const {
    if (mOriginX > x - kCell) return false;
    return FirstIn(Clamped(RowOf(y + kCell)), 1, std::min(Clamped(ColumnOf(x - kCell)), mWidth - 1), -1, found);
}

bool TerrainAnalysis::FindStandingPoint(KQVector3& point, std::uint8_t room) {
    SimScene* scene = SimScene::Get();
    if (!scene) return false;
    const KQVector3 wanted = point;
    if (scene->FixupLocationInRegion(point, room)) return true;
    for (const auto& offset : kStandingOffsets) {
        // Each try starts again from the wanted x and y, as the call before may have moved the
        // point, and with z at 0 instead of the wanted height.
        point = KQVector3(wanted.x + offset[0], wanted.y + offset[1], 0.0f);
        if (scene->FixupLocationInRegion(point, room)) return true;
    }
    return false;
}

bool IsWithinHalfAngle(const KQVector3& a, const KQVector3& b, const KQVector3& direction, float angle) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float lengthSquared = dx * dx + dy * dy;
    if (lengthSquared < 0.01f) return true;
    const float length = std::sqrt(lengthSquared);
    // Rounding can push the quotient just over 1, where acos gives NaN and the comparison would
    // fail. The angle is in radians to either side, so 0.785 accepts a wedge about 90 degrees
    // wide.
    const float cosine = std::clamp((dx * direction.x + dy * direction.y) / length, -1.0f, 1.0f);
    return std::acos(cosine) <= angle;
}
