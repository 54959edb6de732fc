// The vehicle path networks: routes through the next-hop table (within a network only), the
// nearest node, edge and point, and the networks the AI manager builds from a mission's grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ai/VehiclePath.h"
#include "ai/VokAIMgr.h"
#include "data/map/VehicleGridFileReader.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileMapEntries.h"
#include "simulation/mission/VehiclePathList.h"

namespace {

// A network of nodes at the positions, joined both ways as the pairs say, with its table.
struct Network {
    // Links name nodes by their place in the list of positions, so the nodes are added first. The
    // route table comes last because it is worked out from the links; a test that adds links
    // afterwards has to build it again.
    Network(const std::vector<KQVector3>& at, const std::vector<std::pair<int, int>>& links, std::int32_t id = 0) {
        for (const KQVector3& p : at) nodes.push_back(path.AddNode(new VehiclePathNode(p, id, 0.0f)));
        for (const auto& [a, b] : links) {
            nodes[a]->AddLink(nodes[b]);
            nodes[b]->AddLink(nodes[a]);
        }
        path.BuildRouteTable();
    }
    VehiclePath path;
    std::vector<VehiclePathNode*> nodes;
};

// A to C is 20 long through B and about 102 through D, so the first hop is B. A route from a node
// to itself answers that node.
TEST(VehiclePath, RoutesGoByTheFirstNodeOfTheShortestWay) {
    // A - B - C, and a detour A - D - C far longer than through B.
    Network n({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 50, 0}}, {{0, 1}, {1, 2}, {0, 3}, {3, 2}});
    auto* a = n.nodes[0];
    auto* b = n.nodes[1];
    auto* c = n.nodes[2];
    EXPECT_EQ(n.path.GetNextNode(a, c), b);
    EXPECT_EQ(n.path.GetNextNode(a, b), b);
    EXPECT_EQ(n.path.GetNextNode(a, a), a);
    EXPECT_EQ(n.path.GetNextNode(c, a), b);
    // Both ways measure about 51 + 10, so this line also fixes how the tie is settled: A, the node
    // with the lower index.
    EXPECT_EQ(n.path.GetNextNode(n.nodes[3], b), a) << "D to B: by A, as near as by C";
    EXPECT_EQ(n.path.GetNextHop(0, 200), VehiclePath::kNoRoute) << "outside the table";
    EXPECT_EQ(n.path.GetNextNode(a, nullptr), nullptr);
}

// The one way from node 0 to node 1 leads through a node with network id 1 that was never added to
// this path, so the route table must not follow it.
TEST(VehiclePath, NodesJoinedOnlyThroughAnotherNetworkHaveNoRoute) {
    Network n({{0, 0, 0}, {20, 0, 0}}, {});
    VehiclePathNode other(KQVector3(10, 0, 0), 1, 0.0f);
    n.nodes[0]->AddLink(&other);
    other.AddLink(n.nodes[1]);
    // The constructor built the table before these links existed; without a second build the test
    // would pass for the wrong reason.
    n.path.BuildRouteTable();
    EXPECT_EQ(n.path.GetNextHop(0, 1), VehiclePath::kNoRoute);
    EXPECT_EQ(n.path.GetNextNode(n.nodes[0], n.nodes[1]), nullptr);
    EXPECT_FALSE(n.path.IsReachable(n.nodes[0], n.nodes[1]));
    // Nor does a nearest-point search take the foreign edge.
    VehiclePathNode* a = nullptr;
    VehiclePathNode* b = nullptr;
    KQVector3 point;
    // The query lies 3 from the foreign edge at (4, 0, 0) but 5 from node 0. Node 0 is expected as
    // both ends, which shows that the edge was passed over.
    ASSERT_TRUE(n.path.FindNearestPoint(KQVector3(4, 3, 0), a, b, point, false));
    EXPECT_EQ(a, n.nodes[0]);
    EXPECT_EQ(b, n.nodes[0]);
}

TEST(VehiclePath, NearestPointsLieOnTheEdgesAndStopAtTheirEnds) {
    VehiclePathNode* a = nullptr;
    VehiclePathNode* b = nullptr;
    KQVector3 point;
    // The queries below must give the same answers for either value of the flag.
    for (const bool allEdges : {false, true}) {
        Network one({{5, 5, 0}}, {});
        for (const KQVector3& from : {KQVector3(0, 0, 0), KQVector3(100, -3, 4)}) {
            ASSERT_TRUE(one.path.FindNearestPoint(from, a, b, point, allEdges));
            EXPECT_EQ(point, KQVector3(5, 5, 0)) << "a single node answers every query";
            EXPECT_EQ(a, one.nodes[0]);
        }
        Network line({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{0, 1}, {1, 2}});
        // The foot of the query on the first edge is (4, 0, 0), which is 4 from node 0 and 6 from
        // node 1, hence node 0 as the first end.
        ASSERT_TRUE(line.path.FindNearestPoint(KQVector3(4, 2, 0), a, b, point, allEdges));
        EXPECT_EQ(point, KQVector3(4, 0, 0));
        EXPECT_EQ(a, line.nodes[0]) << "the nearer end first";
        EXPECT_EQ(b, line.nodes[1]);
        ASSERT_TRUE(line.path.FindNearestPoint(KQVector3(14, 12, 0), a, b, point, allEdges));
        EXPECT_EQ(point, KQVector3(10, 10, 0)) << "past the end: the end, not beyond it";
        VehiclePath empty;
        EXPECT_FALSE(empty.FindNearestPoint(KQVector3(0, 0, 0), a, b, point, allEdges));
        EXPECT_EQ(empty.FindNearestNode(KQVector3(0, 0, 0)), nullptr);
    }
    // The projection falls at x = -5, before the segment's start, and is held to the start.
    EXPECT_EQ(VehiclePath::ClosestPointOnSegment(KQVector3(-5, 1, 0), KQVector3(0, 0, 0), KQVector3(10, 0, 0)),
              KQVector3(0, 0, 0));
    // Both ends are the same point, so there is no direction to project on and no length to divide
    // by.
    EXPECT_EQ(VehiclePath::ClosestPointOnSegment(KQVector3(3, 1, 0), KQVector3(2, 2, 0), KQVector3(2, 2, 0)),
              KQVector3(2, 2, 0)) << "a segment of no length";
}

TEST(VehiclePath, ANetworkHoldsAtMost255Nodes) {
    VehiclePath path;
    for (std::uint32_t i = 0; i < 255; ++i)
        ASSERT_NE(path.AddNode(new VehiclePathNode(KQVector3(static_cast<float>(i), 0, 0), 0, 0.0f)), nullptr);
    // Indices 0 to 254 are taken by now, so the 256th node is refused with null and the count
    // stays at 255.
    EXPECT_EQ(path.AddNode(new VehiclePathNode(KQVector3(0, 0, 0), 0, 0.0f)), nullptr);
    EXPECT_EQ(path.GetNumPoints(), 255u);
    EXPECT_EQ(path.GetPoint(254)->GetIndex(), 254);
}

// The networks of a grid whose points are all on path 2: a triangle.
TEST(VehiclePath, TheManagerMakesOneNetworkPerPathOfTheGrid) {
    VehicleGridFileReader grid;
    // The links name points by their place in the grid, 0 to 2, and not by the ids 100 to 102
    // given below.
    const std::vector<std::int32_t> links[3] = {{1, 2}, {0, 2}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        SetupFileHeliGridPointEntry point;
        point.mVeskId = 100 + i;
        point.mName = KQString("node");
        point.mPosition = KQVector3(static_cast<float>(i * 10), static_cast<float>(i % 2), 0.0f);
        point.mNavSet = 2;
        for (const std::int32_t link : links[i]) point.mConnectedPoints.Add(link);
        grid.GetSetupData().AddHeliGridPoint(point);
    }
    VehiclePathList list;
    list.Build(grid);
    VokAIMgr* mgr = VokAIMgr::Create();
    // BuildVehiclePaths works from the list set here, so the list has to be built and set first.
    mgr->SetPathList(&list);
    mgr->BuildVehiclePaths();
    // Path 2 is the highest number used, so networks 0 and 1 are made too, without nodes, and a
    // network's index stays equal to its path number.
    ASSERT_EQ(mgr->GetNumVehiclePaths(), 3u);
    for (std::int32_t empty : {0, 1}) {
        const VehiclePath* path = mgr->GetVehiclePath(empty);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->GetIndex(), empty);
        EXPECT_EQ(path->GetNumPoints(), 0u);
        EXPECT_FALSE(path->HasRouteTable());
        EXPECT_EQ(path->GetNextNode(nullptr, nullptr), nullptr);
    }
    const VehiclePath* built = mgr->GetVehiclePath(2);
    ASSERT_EQ(built->GetNumPoints(), 3u);
    EXPECT_EQ(built->GetPoint(0)->GetNumLinks(), 2u);
    EXPECT_EQ(built->GetNextNode(built->GetPoint(0), built->GetPoint(2)), built->GetPoint(2));
    EXPECT_EQ(mgr->GetVehiclePath(3), nullptr);
    EXPECT_EQ(mgr->GetVehiclePath(-1), nullptr);
    // A mission without a grid leaves no network of the last one.
    list.Clear();
    // The manager still points to the same list, now empty, and building again has to drop the
    // three networks made before.
    mgr->BuildVehiclePaths();
    EXPECT_EQ(mgr->GetNumVehiclePaths(), 0u);
    // The list is a local of this test, so the manager gives up its pointer to it before either is
    // destroyed.
    mgr->SetPathList(nullptr);
    delete mgr;
}

}  // namespace
