// The cover points' "CoverPointMgr" cache body: the cells with their points, the grid's box
// and width. Read checks every count against the bytes left and every point against the
// cell it is filed in; a body that does not hold together empties the manager.
#include <cmath>

#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"
#include "world/cover/CoverPointMgr.h"

namespace {

bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void CoverPointMgr::Write(std::ostream& out) const {
    VokPut(out, static_cast<std::uint32_t>(mCells.size()));
    for (const auto& cell : mCells) {
        VokPut(out, static_cast<std::uint16_t>(cell.size()));
        for (const CoverPoint& point : cell) point.Write(out);
    }
    const KQVector3& min = mBounds.GetMin();
    const KQVector3& max = mBounds.GetMax();
    for (float f : {min.x, min.y, min.z, max.x, max.y, max.z}) VokPut(out, f);
    VokPut(out, mCellsAcross);
}

bool CoverPointMgr::Read(std::istream& stream) {
    Clear();
    VokStreamReader in(stream, "CoverPointMgr::Read");
    // Each cell is at least its 2-byte count.
    const std::uint32_t cells = in.Count<std::uint32_t>(2, kMostCells, "cell count");
    mCells.resize(cells);
    for (auto& cell : mCells) {
        const std::uint32_t points = in.Count<std::uint16_t>(CoverPoint::kStreamSize, kMaxPointsPerCell, "point count");
        if (!in.Ok()) break;
        cell.resize(points);
        for (CoverPoint& point : cell) point.Read(in);
    }
    float box[6] = {};
    for (float& f : box) f = in.Get<float>();
    mBounds = KQBoundbox(KQVector3(box[0], box[1], box[2]), KQVector3(box[3], box[4], box[5]));
    mCellsAcross = in.Get<std::uint32_t>();
    bool ok = in.Ok();
    if (ok && cells != 0) {
        ok = mCellsAcross != 0 && cells % mCellsAcross == 0 && Finite(mBounds.GetMin()) && Finite(mBounds.GetMax()) &&
             box[0] <= box[3] && box[1] <= box[4] && box[2] <= box[5];
    }
    for (std::uint32_t c = 0; ok && c < cells; ++c) {
        for (const CoverPoint& point : mCells[c]) {
            const KQVector2& left = point.GetLeftBoundry();
            const KQVector2& right = point.GetRightBoundry();
            if (!Finite(point.GetLocation()) || !std::isfinite(point.GetRadius()) || point.GetRadius() < 0.0f ||
                !std::isfinite(left.x) || !std::isfinite(left.y) || !std::isfinite(right.x) || !std::isfinite(right.y) ||
                GetCellIndex(point.GetLocation()) != static_cast<std::int32_t>(c)) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        KQChannelLine(0, "CoverPointMgr::Read: the CoverPointMgr section does not hold together; it is to be rebuilt");
        Clear();
        return false;
    }
    LogMemoryStats();
    return true;
}
