// The scene's services to the renderer: installed before start-up, plain nodes made and
// deleted through the renderer's interface, and the scene's memory records added into
// the map-memory entries field by field.
#include <gtest/gtest.h>

#include "render/registry/KQMapMemoryStats.h"
#include "scene/node/KQNode.h"
#include "scene/objects/KQMemoryStats.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneRenderServices.h"

namespace {

TEST(SceneRenderServicesTest, NodesAreMadeAndDeletedForTheRenderer) {
    ASSERT_EQ(IKQRenderScene::Get(), &SceneRenderServices::Instance()) << "installed before start-up";
    IKQRenderScene& services = *IKQRenderScene::Get();
    const std::uint32_t before = services.GetNodeCount();
    IKQNode* node = services.CreateNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNumberOfChildren(), 0u);
    EXPECT_EQ(node->GetNode()->GetType(), kObjectType_Node);
    EXPECT_EQ(services.GetNodeCount(), before + 1);
    EXPECT_EQ(services.GetNodeBytes(), sizeof(KQNode));
    services.DestroyNode(node);
    EXPECT_EQ(services.GetNodeCount(), before + 1) << "the count only grows";
}

TEST(SceneRenderServicesTest, TheScenesMemoryGoesIntoTheEntriesOfItsBlocks) {
    KQMapMemoryStats entries[kMapMemoryEntries];
    SceneRenderServices::Instance().AddMapMemory(entries);
    EXPECT_EQ(entries[0].Total(), 0u) << "no scene, nothing";

    Scene* scene = Scene::Create();
    scene->AddRoom(new Room());
    KQMemoryStats stats[kMemoryStatsBuckets];
    scene->AddMemoryUsage(stats);
    SceneRenderServices::Instance().AddMapMemory(entries);
    Scene::Destroy();
    // The first word of a record is the entry's other bytes, the second its physics bytes.
    EXPECT_EQ(entries[0].OtherSize, stats[0].mBytes);
    EXPECT_GT(entries[0].OtherSize, sizeof(Scene));
    EXPECT_EQ(entries[0].PhysicsSize, stats[0].mOther[0]);
    EXPECT_EQ(entries[0].SurfaceSize, stats[0].mOther[6]);
}

}  // namespace
