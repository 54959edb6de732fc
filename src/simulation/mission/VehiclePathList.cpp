/*
 * Turns the mission's vehicle grid into points and paths that refer to each other by index. Build
 * first adds each grid point and files it under its path, then makes a second pass for the links.
 */
#include "simulation/mission/VehiclePathList.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/map/VehicleGridFileReader.h"
#include "data/mission/SetupFileMapEntries.h"

void VehiclePathList::Clear() {
    mPoints.RemoveAll();
    mPaths.RemoveAll();
}

void VehiclePathList::Build(const VehicleGridFileReader& grid) {
    Clear();
    const std::uint32_t count = grid.GetNumHeliGridPoints();
    for (std::uint32_t i = 0; i < count; ++i) {
        const SetupFileHeliGridPointEntry& entry = grid.GetHeliGridPoint(i);
        Point point;
        point.mPosition = entry.mPosition;
        point.mPath = entry.mNavSet;
        point.mSpeed = entry.mSpeed;
        // Added before the path check, so that point i stays grid point i even when its path is
        // refused; links and paths rely on that.
        mPoints.Add(point);
        // The negative test comes first, as the cast would hide the sign.
        if (entry.mNavSet < 0 || static_cast<std::uint32_t>(entry.mNavSet) >= kMaxPaths) {
            KQChannelLine(0, "VehiclePathList: grid point ", i, " names path ", entry.mNavSet, ", skipped");
            continue;
        }
        // Paths are appended, empty, until the point's one exists.
        while (mPaths.Size() <= static_cast<std::uint32_t>(entry.mNavSet)) mPaths.Add(Path());
        // If the first point names path 3, paths 0 to 3 now exist and only path 3 holds a point.
        mPaths[static_cast<std::uint32_t>(entry.mNavSet)].mPoints.Add(i);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const SetupFileHeliGridPointEntry& entry = grid.GetHeliGridPoint(i);
        KQASSERT_TEXT(entry.mConnectedPoints.Size() > 0, "navigation set error: a vehicle grid point without links");
        for (std::int32_t link : entry.mConnectedPoints) {
            if (link < 0 || static_cast<std::uint32_t>(link) >= count) {
                KQChannelLine(0, "VehiclePathList: grid point ", i, " links to point ", link, ", which does not exist");
                continue;
            }
            mPoints[i].mLinks.Add(static_cast<std::uint32_t>(link));
        }
    }
}
