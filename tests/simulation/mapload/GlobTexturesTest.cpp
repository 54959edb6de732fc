// The textures of the map's glob reach the renderer's surfaces, where the materials find
// them by name, and are let go with the mission; a texture that does not load is refused
// with a log line, as is every texture while no renderer exists.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "render/RecordingRendererFixture.h"
#include "render/bitmap/KQB.h"
#include "render/texture/KQSurfaceManager.h"
#include "simulation/mapload/ISimMapLoadSteps.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

using GlobTexturesTest = tavrin::test::RecordingRendererTest;

TEST_F(GlobTexturesTest, TheMapsTexturesAreTheRenderersUntilTheMissionEnds) {
    ChannelCapture log(0);
    SimMapLoadSteps steps;
    std::istringstream texture(TinyKqb());
    ASSERT_TRUE(steps.LoadTexture(KQString("yard_ground.kqb"), texture));
    ASSERT_NE(FindSurface("yard_ground.kqb"), nullptr);
    std::istringstream broken("not a texture");
    EXPECT_FALSE(steps.LoadTexture(KQString("broken.kqb"), broken));
    EXPECT_NE(log.Text().find("texture broken.kqb of the map glob did not load"), std::string::npos);
    EXPECT_EQ(steps.GetTextureCount(), 1u);
    steps.ReleaseTextures();
    EXPECT_EQ(FindSurface("yard_ground.kqb"), nullptr) << "the last reference let go";
}

TEST(GlobTexturesWithoutRenderer, EveryTextureIsRefused) {
    ChannelCapture log(0);
    SimMapLoadSteps steps;
    std::istringstream texture("any");
    EXPECT_FALSE(steps.LoadTexture(KQString("yard_ground.kqb"), texture));
    EXPECT_EQ(steps.GetTextureCount(), 0u);
    EXPECT_NE(log.Text().find("did not load"), std::string::npos);
}

}  // namespace
