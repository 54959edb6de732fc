// The sample map of data/maps/ loads as the game loads it, with the models and textures of
// data/: the yard's room, its hut, lights, occluder, objects, trees and planning data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "assets/map/KQPlanningChunk.h"
#include "assets/map/MAPLoader.h"
#include "assets/model/ModelTestSupport.h"
#include "core/files/KQModSystem.h"
#include "scene/portal/KQStaticFoliageNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "support/TestDrives.h"

namespace {

class DataMapTest : public tavrin::test::ModelTest {};

TEST_F(DataMapTest, TheKessaValleyYardLoadsWhole) {
    const char* source = std::getenv("TAVRIN_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string data = std::string(source) + "/data/";
    for (const char* dir : {"models", "textures", "maps"}) {
        ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', data + dir, std::string("datamap/") + dir));
    }
    KQModSystem mods;
    mods.AddDiscMod();
    tavrin::test::ChannelCapture errors(0);
    {
        MAPLoader loader;
        Scene* scene = loader.LoadMap("kessa_valley.map", 0);
        ASSERT_NE(scene, nullptr) << errors.Text();
        EXPECT_EQ(errors.Text(), "") << "the sample loads without a complaint";
        ASSERT_EQ(scene->GetRoomCount(), 1u);
        Room* room = scene->GetRoom(0);
        EXPECT_EQ(room->GetStaticNodeCount(), 7u) << "the ground, the hut's four sides and roof, and the low wall";
        EXPECT_EQ(room->GetOccluderCount(), 1u);
        EXPECT_EQ(room->GetMapLights().Size(), 1u);
        EXPECT_EQ(room->GetShadowLights().Size(), 1u);
        // Two crates and the breakable one on them, two barrels, the pane, the range target,
        // the searchlight, the shed and the water tank that break, and the fuel drum.
        EXPECT_EQ(scene->GetActorCount(), 11u);
        EXPECT_EQ(room->GetFoliageNodeCount(), 4u);
        auto* planning = dynamic_cast<KQPlanningChunk*>(scene->GetPlanningChunk());
        ASSERT_NE(planning, nullptr);
        // The 4 m grid's cells split along the edges of what stands in the yard, less those
        // under the hut's walls, the crates, the barrels, the range target and the
        // searchlight: 438 cells of two triangles.
        EXPECT_EQ(planning->GetTriangleCount(), 876u);
        EXPECT_EQ(planning->GetTagCount(), 876u);
        for (std::uint32_t list = 0; list < 3; ++list) EXPECT_EQ(planning->GetCylinders(list).Size(), 4u);
        EXPECT_GE(loader.GetCollisionInstanceCount(), 9u);
        EXPECT_STREQ(loader.GetFileName(0).CStr(), "kessa_valley");
        Scene::Destroy();
    }
    EXPECT_EQ(Models().GetCount(), 0u) << "every model goes with the scene";
}

}  // namespace
