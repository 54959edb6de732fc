// Cover points for the soldier AI's tests: the points given are written in the collision
// cache's form as one 10 m cell over (0, 0)-(9.9, 9.9) and read into the scene's manager.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "frame/messages/VokStreamReader.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"

namespace unitai_test {

inline void LoadCoverPoints(CoverPointMgr& mgr, const std::vector<CoverPoint>& points) {
    std::ostringstream out;
    VokPut(out, static_cast<std::uint32_t>(1));
    VokPut(out, static_cast<std::uint16_t>(points.size()));
    for (const CoverPoint& point : points) point.Write(out);
    for (float f : {0.0f, 0.0f, -10.0f, 9.9f, 9.9f, 10.0f}) VokPut(out, f);
    VokPut(out, static_cast<std::uint32_t>(1));
    std::istringstream in(out.str());
    ASSERT_TRUE(mgr.Read(in));
}

}  // namespace unitai_test
