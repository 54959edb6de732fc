// The menu characters and their camera: each layout's viewports, positions and fields of
// view, the carousel's places, and soldiers built from the sample character over the UI data
// manager's bone list and motions (the drive d: holding the game's motion and character files).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/files/KQModSystem.h"
#include "effects/VokUIDataMgr.h"
#include "effects/ui/UICamera.h"
#include "effects/ui/UIHuman.h"
#include "frame/messages/BusFixture.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The field of view grows with the viewport's width, width * 0.78539816 / 640, so a soldier keeps
// one size on the screen for a given distance: 139 pixels give about 0.171 radians and 246 about
// 0.302.
TEST(UICamera, EachLayoutHasItsViewportPositionAndFieldOfView) {
    struct Case {
        UICamera::Layout layout;
        KQViewportRect viewport;
        KQVector3 position;
    };
    // Default and Raised differ only in the viewport's y, 121 against 91, which moves the picture
    // up by 30 pixels. FourView's entry is the view of soldier 0.
    const Case cases[] = {
        {UICamera::kLayout_Default, {444, 121, 139, 219}, {-7.632f, 0, 0.912f}},
        {UICamera::kLayout_Large, {45, 105, 246, 288}, {-5.724f, 0, 0.9f}},
        {UICamera::kLayout_Raised, {444, 91, 139, 219}, {-7.632f, 0, 0.912f}},
        {UICamera::kLayout_FullScreen, {0, 0, 640, 480}, {-4.0f, 0, 2.0f}},
        {UICamera::kLayout_FourView, {55, 112, 89, 134}, {-11.448f, 0, 0.9f}},
        {UICamera::kLayout_Carousel, {197, 95, 246, 288}, {-6.7341f, 0, 0.9f}},
    };
    UICamera camera;
    // Nothing has been set up yet: a new camera already has the default layout's field of view.
    EXPECT_FLOAT_EQ(camera.GetCamera().GetFieldOfView(), 139 * 0.78539816f / 640);
    // One camera goes through all the layouts, so a value left over from the layout before would
    // show up here.
    for (const Case& c : cases) {
        camera.SetLayout(c.layout);
        camera.SetupCamera();
        const KQViewportRect& v = camera.GetCamera().GetViewport();
        EXPECT_EQ(v.x, c.viewport.x) << int(c.layout);
        EXPECT_EQ(v.y, c.viewport.y) << int(c.layout);
        EXPECT_EQ(v.width, c.viewport.width) << int(c.layout);
        EXPECT_EQ(v.height, c.viewport.height) << int(c.layout);
        EXPECT_FLOAT_EQ(camera.GetCamera().GetFieldOfView(), c.viewport.width * 0.78539816f / 640) << int(c.layout);
        EXPECT_NEAR(camera.GetCamera().GetPosition().x, c.position.x, 1e-4f) << int(c.layout);
        EXPECT_NEAR(camera.GetCamera().GetPosition().z, c.position.z, 1e-4f) << int(c.layout);
    }
    // The four views, one a soldier.
    camera.SetLayout(UICamera::kLayout_FourView);
    // The views are numbered row by row: 0 and 1 on top, 2 and 3 below, 269 pixels apart across
    // and 143 down.
    const std::int32_t xs[4] = {55, 324, 55, 324}, ys[4] = {112, 112, 255, 255};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(camera.ViewFor(i).viewport.x, xs[i]);
        EXPECT_EQ(camera.ViewFor(i).viewport.y, ys[i]);
    }
}

// One index has the left place: the one below the centre, or 2 when the centre is 0. The remaining
// ones share the right place, so with centre 1 soldier 0 is on the left and both 2 and 3 are on
// the right.
TEST(UICamera, TheCarouselsCentreSoldierStandsBetweenDarkerOnesLeftAndRight) {
    UICamera camera;
    camera.SetLayout(UICamera::kLayout_Carousel);
    struct Case {
        std::int32_t centre;
        std::int32_t places[4];  // 0 centre, 1 left, 2 right
    };
    for (const Case c : {Case{0, {0, 2, 1, 2}}, Case{1, {1, 0, 2, 2}}, Case{3, {2, 2, 1, 0}}}) {
        camera.SetCentreIndex(c.centre);
        for (std::uint32_t i = 0; i < 4; ++i) {
            const UICamera::View view = camera.ViewFor(i);
            // The place is read back from the viewport's x: 197 is the centre, 80 the left, and
            // another value counts as the right.
            const std::int32_t place = view.viewport.x == 197 ? 0 : view.viewport.x == 80 ? 1 : 2;
            EXPECT_EQ(place, c.places[i]) << c.centre << " " << i;
            EXPECT_FLOAT_EQ(view.ambientScale, place == 0 ? 1.0f : 0.3f);
            // The camera stands further back for the side places, 9.1584 against 6.7341 from the
            // origin, so those soldiers look smaller as well as darker.
            EXPECT_NEAR(view.position.x, place == 0 ? -6.7341f : -9.1584f, 1e-4f);
        }
    }
}

class UIHumans : public bus_test::BusTest {
protected:
    // The order matters: the graphics override is in place before the renderer is created, and the
    // drive's files and the mod system are there before the manager initializes from them.
    void SetUp() override {
        bus_test::BusTest::SetUp();
        tavrin::test::UseTemporaryDrives();
        source = tavrin::test::SourceDir();
        // Without the source directory nothing more is built and the pointers stay null. Each test
        // must then skip before it touches a character.
        if (source.empty()) return;
        // The character's model is registered with the renderer's models.
        plat::SetGfxSystemOverride(&system);
        renderer = KQDirect3DRenderer::Create();
        ASSERT_TRUE(renderer && renderer->Initialize(0, 8, "white.kqb"));
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/motion/motion.dat", "motion/motion.dat"));
        ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', source + "/data/character", "character"));
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
        manager = VokUIDataMgr::Create();
        ASSERT_EQ(manager->Initialize(), 0);
    }
    // Runs after a skipped or failed SetUp too, which is why the pointers start as null: deleting
    // null does nothing. The order is the reverse of SetUp's, and the override goes only after the
    // renderer that was created under it.
    void TearDown() override {
        delete manager;
        mods.reset();
        delete renderer;
        plat::SetGfxSystemOverride(nullptr);
        bus_test::BusTest::TearDown();
    }
    plat::RecordingGfxSystem system;
    // Owned by the fixture, like manager, and deleted in TearDown. The UIHuman objects are locals
    // of the tests, so they are gone before that.
    KQDirect3DRenderer* renderer = nullptr;
    std::string source;
    std::unique_ptr<KQModSystem> mods;
    VokUIDataMgr* manager = nullptr;
    UICharacter soldier{KQString("character\\soldier.chr"), KQString("Sample soldier")};
};

TEST_F(UIHumans, TheSameCharacterIsNotBuiltAgainAndAMissingOneIsNotShown) {
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    UIHuman human;
    ASSERT_TRUE(human.SetCharacter(&soldier));
    EXPECT_TRUE(human.IsLoaded());
    Actor* actor = human.GetActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetName(), soldier.fileName);
    ASSERT_NE(actor->GetNode(), nullptr);
    EXPECT_EQ(actor->GetNode()->GetNumberOfLights(), 1u);
    EXPECT_EQ(actor->GetNode()->GetLight(0)->GetName(), KQString("Light1"));
    EXPECT_TRUE(human.SetCharacter(&soldier));
    // An unchanged pointer shows that the second call kept the actor; a rebuild would have
    // replaced it.
    EXPECT_EQ(human.GetActor(), actor) << "not rebuilt";

    tavrin::test::AssertRecorder asserts;
    UICharacter missing{KQString("character\\nobody.chr"), KQString("Nobody")};
    // A failed load also drops the character shown before, so the human ends up with no actor
    // instead of the old soldier. The pointer in actor must not be used from here on.
    EXPECT_FALSE(human.SetCharacter(&missing));
    EXPECT_FALSE(human.IsLoaded());
    EXPECT_EQ(human.GetActor(), nullptr);
    // The first message names the file and the second the display name, so both fields of the
    // UICharacter reach the log.
    EXPECT_NE(log_.Text().find("UIHuman: Could not load character: character\\nobody.chr"), std::string::npos);
    EXPECT_NE(log_.Text().find("UIHuman: Could not initialize models for Nobody"), std::string::npos);
    EXPECT_FALSE(human.SetCharacter(nullptr));
}

TEST_F(UIHumans, AHiddenSoldierKeepsAnimatingButIsNotDrawn) {
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    UIHuman shown, hidden;
    ASSERT_TRUE(shown.SetCharacter(&soldier));
    ASSERT_TRUE(hidden.SetCharacter(&soldier));
    hidden.SetVisible(false);
    UICamera camera;
    camera.SetLayout(UICamera::kLayout_FourView);
    camera.SetHuman(0, &shown);
    // Slots 1 and 3 stay empty. Draw returns the number of soldiers drawn, and an empty slot adds
    // nothing to it.
    camera.SetHuman(2, &hidden);
    // Thirty steps of 1/60 are half a second for both. Equal motion times mean that the hidden
    // soldier did not pause and will not jump when shown.
    for (int frame = 0; frame < 30; ++frame) {
        shown.Advance(1.0f / 60);
        hidden.Advance(1.0f / 60);
    }
    EXPECT_GT(hidden.GetMotionTime(), 0.0f);
    EXPECT_FLOAT_EQ(hidden.GetMotionTime(), shown.GetMotionTime());
    EXPECT_EQ(camera.Draw(), 1u);
    hidden.SetVisible(true);
    EXPECT_EQ(camera.Draw(), 2u);
    // The last view drawn, soldier 2's: the soldier's middle lies inside its viewport on the
    // screen (55, 255, 89, 134), the device mapping the projection onto the viewport.
    const KQViewportRect& v = camera.GetCamera().GetViewport();
    // Views 0 and 2 share x = 55, so only y tells that the camera was left on the lower one.
    EXPECT_EQ(v.y, 255);
    // The point is 0.9 above the origin, the same height as this layout's camera. The vector
    // stands on the left of the matrix, as a row.
    const KQVector4 clip = KQVector4(0.0f, 0.0f, 0.9f, 1.0f) * camera.GetCamera().GetViewProjectionMatrix();
    // After the division by w, x runs from -1 to 1 and is mapped onto the viewport: 0 gives 55 +
    // 0.5 * 89 = 99.5. For y the sign is turned, since the screen counts downwards.
    const float x = v.x + (clip.x / clip.w + 1.0f) * 0.5f * v.width;
    const float y = v.y + (1.0f - clip.y / clip.w) * 0.5f * v.height;
    EXPECT_NEAR(x, 55 + 89 / 2.0f, 3.0f);
    EXPECT_GT(y, 255.0f);
    // 389 is the viewport's lower edge, 255 + 134.
    EXPECT_LT(y, 389.0f);
}

}  // namespace
