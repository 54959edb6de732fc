// The sample mission's environment and map loaded on the host from the files of data/, as
// a mission load sends them: the host's environment messages, then the map and its collision
// cache from the map's glob through the portal renderer and the game's level loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "core/files/KQModSystem.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "simulation/SampleMapFixture.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace simulation_test {
namespace {

class SampleMapLoadTest : public SampleMapTest {};

TEST_F(SampleMapLoadTest, TheSampleMissionsEnvironmentAndMapLoadOnTheHost) {
    if (!StartRenderer()) GTEST_SKIP() << "no source tree or no headless GL";
    LoadSampleMap();
    EXPECT_STREQ(data_.mEnvironment.GetMapFileName().CStr(), "kessa_valley.map");
    EXPECT_TRUE(sim_->IsMapLoaded()) << log_.Text();
    EXPECT_TRUE(Logged("Map load time: "));
    // The map's glob holds its cache: nothing is rebuilt, and the cache brings the
    // collision chunks and the navigation mesh.
    EXPECT_FALSE(Logged("BUILDING .SHT FILE."));
    EXPECT_TRUE(fatal_.None());
    ASSERT_NE(SimScene::Get(), nullptr);
    EXPECT_GT(SimScene::Get()->GetRoomCount(), 0);
    EXPECT_GT(SimScene::Get()->GetNumCollisionChunks(), 0u);
    ASSERT_NE(SimScene::Get()->GetNavigationMesh(), nullptr);
    EXPECT_GT(SimScene::Get()->GetNavigationMesh()->GetNumPolygons(), 0u);
}

// One map at a time: the front end's start map, then the mission's map twice with the end
// of a mission between. Each load leaves one scene with the map's own rooms, no level block
// and no model block beyond those the first load made; the end of the mission leaves none.
TEST_F(SampleMapLoadTest, TheMissionsMapReplacesTheStartMapAndGoesWithTheMission) {
    if (!StartRenderer()) GTEST_SKIP() << "no source tree or no headless GL";
    KQMemoryBlockManagerXbox* blocks = KQMemoryBlockManagerXbox::Get();
    ASSERT_NE(blocks, nullptr);
    // The start map as the display loads it: the map's rooms alone.
    portal_->LoadEnvironment(KQString("kessa_valley.env"));
    ASSERT_TRUE(portal_->LoadMap(KQString("kessa_valley.map"), 0));
    ASSERT_NE(Scene::Get(), nullptr);
    const std::uint32_t mapRooms = Scene::Get()->GetRoomCount();
    ASSERT_GT(mapRooms, 0u);
    std::uint32_t modelBlocks = 0;
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        LoadSampleMap();
        ASSERT_TRUE(sim_->IsMapLoaded()) << log_.Text();
        ASSERT_NE(Scene::Get(), nullptr);
        EXPECT_EQ(Scene::Get()->GetRoomCount(), mapRooms);
        for (std::uint32_t i = 0; i < Scene::Get()->GetRoomCount(); ++i)
            for (std::uint32_t j = i + 1; j < Scene::Get()->GetRoomCount(); ++j)
                EXPECT_NE(Scene::Get()->GetRoom(i)->GetName(), Scene::Get()->GetRoom(j)->GetName());
        EXPECT_EQ(blocks->GetMAPBlock(), nullptr);
        if (load == 0) modelBlocks = blocks->GetRegisteredCount();
        else EXPECT_LE(blocks->GetRegisteredCount(), modelBlocks);
        EXPECT_TRUE(fatal_.None());
        // The end of the mission takes the map with the collision scene.
        sim_->Shutdown();
        EXPECT_FALSE(sim_->IsMapLoaded());
        EXPECT_EQ(SimScene::Get(), nullptr);
        EXPECT_EQ(Scene::Get(), nullptr);
        EXPECT_EQ(blocks->GetMAPBlock(), nullptr);
    }
}

}  // namespace
}  // namespace simulation_test
