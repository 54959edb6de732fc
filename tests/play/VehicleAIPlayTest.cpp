// m02's supply truck under its AI: it drives its plan's route across the quarry floor, from
// the start ground by (26, 12) to the lower gate at (26, -24), and stops there.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

float X(const Json& line) { return line["pos"][0].get<float>(); }
float Y(const Json& line) { return line["pos"][1].get<float>(); }

TEST(PlayVehicleAI, TheSupplyTruckDrivesItsRouteAndStopsAtTheGate) {
    PlayRun run("vehicle-ai");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("m02_quarry_road", 40 * 60), 0) << run.Program().StandardError();
    const std::vector<Json> truck = run.Object("Supply Truck");
    ASSERT_GE(truck.size(), 30u);
    // Out along the first leg (x grows), round the corner and down the second (y falls).
    bool pastCorner = false;
    float mostX = X(truck.front());
    for (const Json& line : truck) {
        mostX = std::fmax(mostX, X(line));
        if (X(line) > 20.0f && Y(line) < 0.0f) pastCorner = true;
    }
    EXPECT_GT(mostX, 20.0f) << truck.back().dump();
    EXPECT_TRUE(pastCorner) << truck.back().dump();
    // At the gate it stands: the last lines within 8 m of (26, -24) and still.
    const Json& last = truck.back();
    const Json& before = truck[truck.size() - 4];
    EXPECT_LT(std::hypot(X(last) - 26.0f, Y(last) + 24.0f), 8.0f) << last.dump();
    EXPECT_LT(std::hypot(X(last) - X(before), Y(last) - Y(before)), 0.5f) << before.dump() << last.dump();
}

}  // namespace
