// The collision grid: the cell of a point over boxes of several sizes, and which controllers
// a rebuild files, in which order.
#include <gtest/gtest.h>

#include <array>

#include "simulation/SimulationFixture.h"
#include "simulation/grid/SimCollisionGrid.h"

namespace simulation_test {
namespace {

// A square box from the origin, 20 metres high around z 0. A height of 11 is therefore outside it,
// and cell indices can be worked out directly from x and y.
KQBoundbox Box(float width) {
    KQBoundbox box;
    box.SetFromPoints(2, std::array<KQVector3, 2>{KQVector3(0, 0, -10), KQVector3(width, width, 10)}.data());
    return box;
}

// A cell is a fiftieth of the width but at least 5 metres. In the box of 100, the point 99 gives
// 99 / 5 = 19 and the far edge gives 20, still a valid index. In the box of 500, the far edge
// gives 500 / 10 = 50, one past the last index.
TEST(SimCollisionGrid, CellsAreAtLeastFiveMetresAndTheFarEdgeOfAWideBoxHasNone) {
    const struct {
        float width;
        KQVector3 point;
        bool found;
        std::uint32_t x;
        std::uint32_t y;
    } cases[] = {
        {100.0f, {0, 0, 0}, true, 0, 0},
        {100.0f, {99.0f, 4.9f, 0}, true, 19, 0},  // 100 / 50 = 2 m is raised to 5 m
        {100.0f, {100.0f, 100.0f, 0}, true, 20, 20},
        {100.0f, {100.5f, 0, 0}, false, 0, 0},     // outside the box
        {100.0f, {50.0f, 50.0f, 11.0f}, false, 0, 0},  // above it
        {500.0f, {250.0f, 499.9f, 0}, true, 25, 49},
        {500.0f, {500.0f, 10.0f, 0}, false, 0, 0},  // the far x edge: index 50
        {500.0f, {10.0f, 500.0f, 0}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // 99 is no expected index, so a cell reported as found without being written fails.
        std::uint32_t x = 99, y = 99;
        EXPECT_EQ(SimCollisionGrid::GetCell(Box(c.width), c.point, x, y), c.found) << c.width << " " << c.point.x;
        if (c.found) {
            EXPECT_EQ(x, c.x) << c.point.x;
            EXPECT_EQ(y, c.y) << c.point.y;
        }
    }
}

// A controller whose answers to the grid's questions are set by the test. The fields are public so
// that an answer can change between two rebuilds.
class GridBody : public TestController {
public:
    GridBody(bool vehicle, bool collision, std::uint32_t state = 0)
        : mVehicle(vehicle), mCollision(collision), mState(state) {
        mHuman = !vehicle;
    }
    bool IsSimVehicle() const override { return mVehicle; }
    bool IsCollisionFlagSet() const override { return mCollision; }
    std::uint32_t GetStateValue() const override { return mState; }
    bool mVehicle;
    bool mCollision;
    std::uint32_t mState;
};

TEST(SimCollisionGrid, FilesEnabledVehiclesAndCollidingSoldiersInReverseListOrder) {
    VokSimController head{KQString()}, tail{KQString()};
    // Only soldier and vehicle should be filed; the vehicle needs no collision flag. Each of the
    // others fails for one reason: no collision, disabled, out of play, no cell, or neither kind.
    GridBody soldier(false, true), vehicle(true, false), ghost(false, false), disabled(false, true),
        outOfPlay(true, true, VokSimController::kStateValue_OutOfPlay), far(true, true), prop(false, true);
    prop.mHuman = false;  // neither soldier nor vehicle
    disabled.Disable();
    GridBody* order[] = {&soldier, &vehicle, &ghost, &disabled, &outOfPlay, &far, &prop};
    VokSimController* prev = &head;
    for (GridBody* body : order) {
        body->SetPosition(KQVector3(12.0f, 3.0f, 0.0f));
        // Setting the links writes both sides at once, so the previous link is passed again to
        // keep it.
        prev->SetListLinks(prev->GetPrev(), body);
        body->SetListLinks(prev, nullptr);
        prev = body;
    }
    prev->SetListLinks(prev->GetPrev(), &tail);
    tail.SetListLinks(prev, nullptr);
    far.SetPosition(KQVector3(500.0f, 3.0f, 0.0f));

    SimCollisionGrid grid;
    // A body is put in front of those already in its cell, so the vehicle, later in the list,
    // becomes the head.
    grid.Rebuild(Box(500.0f), &head, &tail);
    // 500 / 50 = 10 m cells: (12, 3) is cell (1, 0).
    EXPECT_EQ(grid.GetHead(1, 0), &vehicle);
    EXPECT_EQ(vehicle.GetNextInCell(), &soldier);
    EXPECT_EQ(soldier.GetNextInCell(), nullptr);
    EXPECT_EQ(grid.GetHead(0, 0), nullptr);
    // Index 50 is outside the grid and gives null.
    EXPECT_EQ(grid.GetHead(50, 0), nullptr);
    EXPECT_EQ(grid.GetHead(0, 50), nullptr);
    int filled = 0;
    for (std::uint32_t x = 0; x < SimCollisionGrid::kCollisionGridWidth; ++x)
        for (std::uint32_t y = 0; y < SimCollisionGrid::kCollisionGridWidth; ++y) filled += grid.GetHead(x, y) ? 1 : 0;
    EXPECT_EQ(filled, 1);

    // The next rebuild starts empty: a soldier that turned its collision off is gone.
    soldier.mCollision = false;
    grid.Rebuild(Box(500.0f), &head, &tail);
    EXPECT_EQ(grid.GetHead(1, 0), &vehicle);
    EXPECT_EQ(vehicle.GetNextInCell(), nullptr);
    for (GridBody* body : order) body->SetListLinks(nullptr, nullptr);
}

}  // namespace
}  // namespace simulation_test
