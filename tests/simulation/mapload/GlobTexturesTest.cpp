// The textures of the map's glob and of the character glob reach the renderer's surfaces,
// where the materials find them by name, and are let go at the end (the map's with the
// mission, the characters' with their glob's load); a texture that does not load is refused
// with a log line, as is every texture while no renderer exists.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hud/VokDisplayMgr.h"
#include "render/RecordingRendererFixture.h"
#include "render/bitmap/KQB.h"
#include "render/texture/KQSurfaceManager.h"
#include "simulation/mapload/ISimMapLoadSteps.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

class GlobTexturesTest : public tavrin::test::RecordingRendererTest {
protected:
    static std::string Kqb() {
        KQB image;
        image.Create(4, 4, 8, 8, 8, 8);
        image.GetAttributes().SetMipMapsEnabled(false);
        std::ostringstream out;
        image.Write(out);
        return out.str();
    }
    KQTextureSurface* Find(const char* name) { return renderer->GetSurfaceManager().Find(name); }
};

TEST_F(GlobTexturesTest, TheMapsTexturesAreTheRenderersUntilTheMissionEnds) {
    ChannelCapture log(0);
    SimMapLoadSteps steps;
    std::istringstream texture(Kqb());
    ASSERT_TRUE(steps.LoadTexture(KQString("yard_ground.kqb"), texture));
    ASSERT_NE(Find("yard_ground.kqb"), nullptr);
    std::istringstream broken("not a texture");
    EXPECT_FALSE(steps.LoadTexture(KQString("broken.kqb"), broken));
    EXPECT_NE(log.Text().find("texture broken.kqb of the map glob did not load"), std::string::npos);
    EXPECT_EQ(steps.GetTextureCount(), 1u);
    steps.ReleaseTextures();
    EXPECT_EQ(Find("yard_ground.kqb"), nullptr) << "the last reference let go";
}

TEST_F(GlobTexturesTest, TheCharacterGlobsTexturesAreHeldUntilItsLoadEnds) {
    VokDisplayMgr* display = VokDisplayMgr::Create(0);
    ASSERT_NE(display, nullptr);
    std::istringstream face(Kqb());
    ASSERT_TRUE(display->LoadGlobTexture(face, KQString("soldier_face.kqb")));
    EXPECT_NE(Find("soldier_face.kqb"), nullptr);
    display->ReleaseGlobTextures();
    EXPECT_EQ(Find("soldier_face.kqb"), nullptr);
    // Held at the display's end, a texture goes back before the renderer does.
    std::istringstream arm(Kqb());
    ASSERT_TRUE(display->LoadGlobTexture(arm, KQString("soldier_arm.kqb")));
    delete display;
    renderer = nullptr;  // the display deleted it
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
