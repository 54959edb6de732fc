// A room's projected shadows on the recording backend: with a sun and a registered caster,
// the caster is drawn from the sun and the room's static geometry is drawn again where the
// light's frustum reaches; the outer pass keeps what it deferred.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render/shader/ShaderTestSupport.h"
#include "render/shadow/KQProjectedShadowManager.h"
#include "scene/node/KQStaticNode.h"
#include "scene/portal/PortalTestSupport.h"
#include "scene/portal/RoomShadows.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneDrawSettings.h"

namespace {

using tavrin::test::RecordingModel;
using tavrin::test::RecordingNode;
using tavrin::test::SceneDraw;
using tavrin::test::SceneDrawNames;
using tavrin::test::SceneDraws;
using Names = std::vector<std::string>;

// The last flag has the pass draw what it deferred, which is why "pane+" ends the expected lists.
constexpr std::uint32_t kViewFlags = kRoomRender_StaticGeometry | kRoomRender_Shadows | kRoomRender_EndAccumulating;

// Sets up one room with three static pieces and a body that is not part of the room: it is drawn
// only as a registered shadow caster. The draw and shadow settings are global, so they return to
// their defaults both before and after each test.
class RoomShadowsTest : public tavrin::test::ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        gSceneDrawSettings = KQSceneDrawSettings();
        gProjectedShadowSettings = KQProjectedShadowSettings();
        SceneDraws().clear();
        manager = renderer->GetProjectedShadowManager();
        ASSERT_NE(manager, nullptr);
        // At the origin, looking along +x with z up, so that all the pieces, at x 5 to 8, lie
        // ahead.
        camera.SetView(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();

        Scene* scene = Scene::Create();
        room = new Room();
        scene->AddRoom(room);
        room->GetSunLight()->SetDirection(sun);
        // A wall ahead, the ground under the body and a glass pane (blended) on it.
        room->AddStaticNode(StaticAt("wall", KQVector3(8.0f, 0.0f, 0.0f), false));
        room->AddStaticNode(StaticAt("ground", KQVector3(5.0f, 0.0f, -1.5f), false));
        room->AddStaticNode(StaticAt("pane", KQVector3(5.0f, 0.0f, -1.2f), true));
        // Brings the body's world sphere up to date, from which the expected light view is worked
        // out below.
        body.Update();
    }
    void TearDown() override {
        // The body is a member of the fixture and dies with it, so the renderer must not keep its
        // address. This also runs in tests that never registered it.
        renderer->RemoveShadowCaster(&body);
        Scene::Destroy();
        gSceneDrawSettings = KQSceneDrawSettings();
        gProjectedShadowSettings = KQProjectedShadowSettings();
        SceneDraws().clear();
        ShaderTest::TearDown();
    }

    // The model stays owned by the fixture and the node only points to it. The unique_ptr keeps
    // its address fixed while the vector grows, and TearDown destroys the scene before the models
    // go.
    KQStaticNode* StaticAt(const char* name, const KQVector3& centre, bool blend) {
        models.push_back(std::make_unique<RecordingModel>(name, centre, blend));
        KQStaticNode* node = new KQStaticNode();
        node->SetModel(models.back().get());
        return node;
    }

    // Draws come back in the order they were made, blended ones under their plain name without the
    // "+". The pointers lead into the shared record, so they hold only until something more is
    // drawn or the record is cleared.
    std::vector<const SceneDraw*> DrawsOf(const std::string& name) const {
        std::vector<const SceneDraw*> found;
        for (const SceneDraw& d : SceneDraws()) {
            if (d.name == name) found.push_back(&d);
        }
        return found;
    }

    // Slants towards +x: from the body's height to the ground 1.5 below, a ray moves 1.5 * 0.3 =
    // 0.45 along x, so the shadow still falls on the ground piece centred at x 5.
    const KQVector3 sun = KQVector3(0.3f, 0.0f, -1.0f).Normalized();
    std::vector<std::unique_ptr<RecordingModel>> models;
    RecordingModel bodyModel{"body", KQVector3(5.0f, 0.0f, 0.0f)};
    // Declared after bodyModel, to which it points, so it is destroyed first.
    RecordingNode body{&bodyModel};
    KQCamera camera;
    Room* room = nullptr;
    KQProjectedShadowManager* manager = nullptr;
};

TEST_F(RoomShadowsTest, ACasterInTheSunIsDrawnFromTheSunAndTheRoomAgain) {
    renderer->AddShadowCaster(&body);
    room->Render(&camera, &camera, kViewFlags);

    EXPECT_EQ(manager->GetDrawnShadowCount(), 1);
    // The view pass, the depth pass, the receiver pass (the pane it defers is its own and
    // dropped), then the view pass's pane.
    EXPECT_EQ(SceneDrawNames(), (Names{"wall", "ground", "body", "wall", "ground", "pane+"}));

    const std::vector<const SceneDraw*> caster = DrawsOf("body");
    ASSERT_EQ(caster.size(), 1u);
    // The record holds only the camera's address, and the checks below read it after Render() has
    // returned, so the light camera must outlive the pass.
    const KQCamera* light = caster[0]->cullCamera;
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light, &camera);
    EXPECT_TRUE(light->IsOrthographic());
    EXPECT_NEAR(light->GetForward().Dot(sun), 1.0f, 1e-5f) << "the depth camera looks along the sun";
    // The same view as the manager's light camera for the body's sphere.
    const KQShadowView expected = KQMakeShadowLightView(body.GetBoundingSphere().GetCenter(),
                                                        body.GetBoundingSphere().GetRadius(), sun,
                                                        gProjectedShadowSettings.projShadowFarMult);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(light->GetViewProjectionMatrix()(r, c), expected.viewProjection(r, c), 1e-4f) << r << c;
        }
    }

    // Draw order tells the passes apart: index 0 is the view pass, index 1 the receiver pass. The
    // pane is left out because it is recorded only once.
    for (const char* name : {"wall", "ground"}) {
        const std::vector<const SceneDraw*> draws = DrawsOf(name);
        ASSERT_EQ(draws.size(), 2u) << name;
        EXPECT_EQ(draws[0]->cullCamera, &camera) << name;
        EXPECT_EQ(draws[1]->cullCamera, light) << name << " is culled by the light's frustum";
        EXPECT_EQ(draws[1]->drawCamera, &camera) << name << " is drawn as the view sees it";
        EXPECT_EQ(draws[1]->room, room) << name;
    }
    EXPECT_EQ(Room::GetCurrentRoom(), nullptr);
    EXPECT_EQ(camera.GetAccumulator(), &gDefaultAccumulator) << "the view camera gets its accumulator back";
}

TEST_F(RoomShadowsTest, NothingExtraIsDrawnWithoutASunOrACaster) {
    struct Case {
        const char* what;
        bool caster, sunLight;
    };
    // The order matters, as nothing is undone between the cases. Swapped, "no caster" would run
    // with the body still registered and the sun already gone.
    for (const Case& c : {Case{"no caster", false, true}, Case{"no sun", true, false}}) {
        SCOPED_TRACE(c.what);
        SceneDraws().clear();
        if (c.caster) renderer->AddShadowCaster(&body);
        if (!c.sunLight) room->SetSunLight(nullptr);
        room->Render(&camera, &camera, kViewFlags);
        EXPECT_EQ(manager->GetDrawnShadowCount(), 0);
        EXPECT_EQ(SceneDrawNames(), (Names{"wall", "ground", "pane+"}));
    }
}

TEST_F(RoomShadowsTest, TheViewCameraKeepsItsOccluders) {
    renderer->AddShadowCaster(&body);
    // Without hidesAll these occluders build no planes and hide nothing, so the shadow is still
    // drawn.
    tavrin::test::FixedOccluder first(1, 1.0f, KQVector3(3.0f, 0.0f, 0.0f));
    tavrin::test::FixedOccluder second(2, 1.0f, KQVector3(3.0f, 1.0f, 0.0f));
    camera.AddOccluder(&first);
    camera.AddOccluder(&second);
    // What the room's pass has chosen so far stays for the rest of it (the near field).
    KQRenderRoomShadows(*room, &camera);
    // Shows that the shadow passes really ran; otherwise the occluders would be kept simply
    // because nothing happened.
    EXPECT_EQ(manager->GetDrawnShadowCount(), 1);
    ASSERT_EQ(camera.GetNumberOccluders(), 2u);
    EXPECT_EQ(camera.GetOccluder(0), &first);
    EXPECT_EQ(camera.GetOccluder(1), &second);
}

}  // namespace
