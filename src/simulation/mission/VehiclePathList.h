// VehiclePathList: the paths that ground vehicles drive, built from the mission's vehicle
// grid: points with a position and a speed, each in the path of its path index and linked
// to the points its grid entry names. The AI's path finder reads it.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class VehicleGridFileReader;

class VehiclePathList {
public:
    struct Point {
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        std::int32_t mPath = 0;
        float mSpeed = -1.0f;
        KQArray<std::uint32_t> mLinks{2};
    };
    // A path is the indices of its points, in grid order.
    struct Path {
        KQArray<std::uint32_t> mPoints{4};
    };

    // The most paths a grid may ask for: a path index beyond it is refused.
    static constexpr std::uint32_t kMaxPaths = 256;

    // Replaces the list with the grid's points. A point with a path index out of range and a
    // link to a point that does not exist are skipped, each with a line.
    void Build(const VehicleGridFileReader& grid);
    void Clear();

    std::uint32_t GetNumPaths() const { return mPaths.Size(); }
    const Path& GetPath(std::uint32_t index) const { return mPaths.Get(index); }
    std::uint32_t GetNumPoints() const { return mPoints.Size(); }
    const Point& GetPoint(std::uint32_t index) const { return mPoints.Get(index); }

private:
    KQArray<Point> mPoints{8};
    KQArray<Path> mPaths{2};
};
