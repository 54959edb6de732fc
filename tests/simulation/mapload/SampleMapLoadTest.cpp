// The sample mission's environment and map loaded on the host from the files of data/, as
// a mission load sends them: the host's environment messages, then the map and its collision
// cache from the map's glob through the portal renderer and the game's level loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/files/KQModSystem.h"
#include "scene/portal/PortalRenderer.h"
#include "simulation/SetupFixture.h"
#include "support/HeadlessImageTest.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace simulation_test {
namespace {

class SampleMapLoadTest : public SetupTest {};

// The headless renderer (and its disc mod) of the image tests, made inside this test.
struct HeadlessRenderer : tavrin::test::HeadlessRendererTest {
    void TestBody() override {}
    using HeadlessRendererTest::renderer;
    using HeadlessRendererTest::SetUp;
    using HeadlessRendererTest::TearDown;
};

TEST_F(SampleMapLoadTest, TheSampleMissionsEnvironmentAndMapLoadOnTheHost) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (const char* sub : {"textures", "models", "maps"})
        ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', source + "/data/" + sub, std::string("sample/") + sub));
    HeadlessRenderer gl;
    gl.SetUp();
    if (!gl.renderer) return;  // skipped: no headless GL
    PortalRenderer* portal = PortalRenderer::Create();
    sim_->SetMapLoaded(false);
    data_.mLoadFiles = true;
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_LoadEnvironment);
    msg->AddPayload("kessa_valley.env");
    Deliver(msg);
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
    sim_->Shutdown();
    portal->UnloadMap();
    PortalRenderer::Destroy();
    gl.TearDown();
}

}  // namespace
}  // namespace simulation_test
