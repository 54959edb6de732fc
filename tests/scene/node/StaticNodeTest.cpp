/*
 * Checks how static foliage picks its two lights, how drawing a tree publishes its wind and sway
 * values, and how static nodes hold and give back their model. The light tests fill room 0 of a
 * global scene and read back the slots in order, because the order shows which slot was replaced.
 * The node tests follow one model reference through SetModel, a move, and the destruction of a
 * room. The scene, the recorded draws and the model source are shared between tests, so a test
 * that installs or fills one of these has to undo it before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/node/KQStaticNode.h"
#include "scene/portal/KQStaticFoliageNode.h"
#include "scene/portal/PortalTestSupport.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "support/AssertRecorder.h"

namespace {

using tavrin::test::RecordingModel;
using tavrin::test::SceneDraws;

// A point light at x on the axis with the given attenuation end; lights at one place with
// one end score in the order of their intensities.
KQLight* Light(float x, float end, float intensity, std::int32_t type = kLightPoint) {
    KQLight* light = new KQLight(type, KQVector3(x, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f),
                                 KQColor(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, end, 45.0f);
    light->SetIntensity(intensity);
    return light;
}

// The fixture owns the lights through its vector, while the room is only handed pointers to them.
// A light that bypasses Add must be pushed into the vector by hand or it is never deleted.
class FoliageLights : public testing::Test {
protected:
    void SetUp() override {
        Scene::Create()->AddRoom(room = new Room());
    }
    void TearDown() override {
        // The scene goes first because its room still holds pointers to the lights deleted on the
        // next line.
        Scene::Destroy();
        for (KQLight* light : lights) delete light;
    }
    KQLight* Add(KQLight* light) {
        lights.push_back(light);
        room->AddMapLight(light, true);
        return light;
    }
    std::vector<KQLight*> Choose() {
        KQLight* out[2] = {};
        const std::uint32_t count = KQStaticFoliageNode::ChooseLights(box, out);
        // Only the first count slots are returned, so a test can compare both the number of lights
        // and their slot order.
        return std::vector<KQLight*>(out, out + count);
    }

    Room* room = nullptr;
    std::vector<KQLight*> lights;
    // A unit box around the origin.
    KQBoundbox box{KQVector3(-1.0f, -1.0f, -1.0f), KQVector3(1.0f, 1.0f, 1.0f)};
};

TEST_F(FoliageLights, TheTwoStrongestAtTheCentreAreKept) {
    EXPECT_TRUE(Choose().empty()) << "no light reaches the tree";
    KQLight* weak = Add(Light(3.0f, 10.0f, 0.2f));
    KQLight* strong = Add(Light(3.0f, 10.0f, 0.9f));
    KQLight* middle = Add(Light(3.0f, 10.0f, 0.5f));
    // The slots fill as weak, strong; middle at 0.5 then beats weak at 0.2 and takes slot 0. The
    // result is therefore in slot order, not sorted by strength.
    EXPECT_EQ(Choose(), (std::vector<KQLight*>{middle, strong})) << "the weakest slot is replaced";
    Add(Light(3.0f, 10.0f, 0.5f));
    EXPECT_EQ(Choose(), (std::vector<KQLight*>{middle, strong})) << "an equal score replaces nothing";
    weak->SetEnabled(false);
    middle->SetEnabled(false);
    // With 0.2 and the first 0.5 switched off, the 0.9 light and the later 0.5 light remain, which
    // also shows that disabled lights are skipped.
    EXPECT_EQ(Choose().size(), 2u) << "the second 0.5 light takes a slot when the first is off";
}

TEST_F(FoliageLights, ReachIsMeasuredToTheNearestFaceAndListsAreVisitedInOrder) {
    // The face is at x = 1: a light at x = 4 with an end of exactly 3 just reaches it.
    KQLight* touching = Add(Light(4.0f, 3.0f, 0.1f));
    // The distance from x = 4 to the face is 3, so an end of 2.99 falls short, and ten times the
    // intensity does not help.
    Add(Light(4.0f, 2.99f, 1.0f));
    EXPECT_EQ(Choose(), (std::vector<KQLight*>{touching}));

    // Dynamic and shadow-mapped lights of room 0 count too, after the map lights.
    KQLight* dynamic = Light(0.0f, 5.0f, 0.3f);
    KQLight* shadow = Light(0.0f, 5.0f, 0.4f);
    // These two are not passed to Add, since that would register them as map lights; pushing them
    // here still leaves their deletion to the fixture.
    lights.push_back(dynamic);
    lights.push_back(shadow);
    room->AddDynamicLight(dynamic, true);
    room->AddShadowLight(shadow, true);
    // The touching light holds slot 0 and the dynamic one fills slot 1. The shadow light comes
    // last and replaces the weakest, so it stands first.
    EXPECT_EQ(Choose(), (std::vector<KQLight*>{shadow, dynamic})) << "the shadow light took the weak light's slot";

    // An ambient light is reported and then judged like the others.
    tavrin::test::AssertRecorder asserts;
    Add(Light(0.0f, 5.0f, 0.0f, kLightAmbient));
    Choose();
    EXPECT_TRUE(asserts.Fired("0"));
}

TEST(FoliageNode, WithoutAScenePicksNoLightsAndTheTreeParametersArePublished) {
    {
        tavrin::test::AssertRecorder asserts;
        KQLight* out[2] = {};
        // Without a scene there are no rooms to search: the call asserts and returns a count of
        // zero.
        EXPECT_EQ(KQStaticFoliageNode::ChooseLights(KQBoundbox(KQVector3(), KQVector3(1.0f, 1.0f, 1.0f)), out), 0u);
        EXPECT_FALSE(asserts.None());
    }
    Scene::Create()->AddRoom(new Room());
    auto model = std::make_unique<RecordingModel>("tree");
    KQStaticFoliageNode tree;
    EXPECT_EQ(tree.GetType(), kObjectType_StaticFoliageNode);
    tree.SetModel(model.get());
    tree.SetWindIndex(42);
    tree.SetTopHeight(8.0f);
    tree.SetSwayScale(0.5f);
    KQCamera camera;
    // The draw list is global, so it is emptied before the draw to make the count of one
    // meaningful, and again at the end for later tests.
    SceneDraws().clear();
    tree.Draw(&camera, &camera);
    EXPECT_EQ(SceneDraws().size(), 1u);
    EXPECT_EQ(gTreeShaderParams.windIndex, 42);
    EXPECT_FLOAT_EQ(gTreeShaderParams.topHeight, 8.0f);
    EXPECT_FLOAT_EQ(gTreeShaderParams.swayScale, 0.5f);
    Scene::Destroy();
    SceneDraws().clear();
}

TEST(StaticNode, PlacementOwnershipAndMoves) {
    auto model = std::make_unique<RecordingModel>("rock");
    // SetModel does not add to this count: it is still 1 after the node has been given the model
    // and moved.
    model->refs = 1;
    {
        KQStaticNode node;
        EXPECT_EQ(node.GetType(), kObjectType_StaticNode);
        EXPECT_EQ(node.GetModelInterface(), nullptr);
        {
            tavrin::test::AssertRecorder asserts;
            node.UpdateMatrix();
            EXPECT_TRUE(asserts.Fired("mModel"));
        }
        node.SetModel(model.get());
        KQTransform placement;
        placement.SetTranslation(KQVector3(1.0f, 2.0f, 3.0f));
        node.SetTransform(placement);
        // Translation sits in the fourth row of the matrix, so (3, 2) is the z of the placement.
        EXPECT_FLOAT_EQ(node.GetMatrix()(3, 2), 3.0f) << "the matrix follows the placement";

        // Moved into a packed vector, the reference travels with the node.
        std::vector<KQStaticNode> packed;
        packed.push_back(std::move(node));
        // The node moved from is left with no model, so its destructor has no second reference to
        // give back.
        EXPECT_EQ(node.GetModel(), nullptr);
        EXPECT_EQ(packed[0].GetModel(), model.get());
        EXPECT_EQ(model->refs, 1);
    }
    // Without a model source (no renderer) nothing can take the reference back; with the
    // renderer's source the count drops (tested with the room below).
}

TEST(StaticNode, RoomsReleaseTheirNodesModelsAndPackedNodesReplaceTheLists) {
    struct CountingSource final : IKQModelSource {
        IKQModel* GetModel(const char*, std::uint32_t) override { return nullptr; }
        std::int32_t ReleaseModel(IKQModel* model) override {
            // There is no null check here, so a node without a model must not reach this call.
            model->DecRefCount();
            return -1;
        }
    } source;
    // Set returns the source it replaces. The local one has to stay installed until the room is
    // gone, and the old one must be back before the local goes out of scope.
    IKQModelSource* previous = IKQModelSource::Set(&source);
    auto listed = std::make_unique<RecordingModel>("listed");
    auto packedModel = std::make_unique<RecordingModel>("packed");
    {
        Room room;
        KQStaticNode* node = new KQStaticNode();
        node->SetModel(listed.get());
        room.AddStaticNode(node);
        EXPECT_EQ(room.GetStaticNodeCount(), 1u);
        std::vector<KQStaticNode> statics(2);
        // Node 0 stays without a model, so the room also has to cope with an empty packed node.
        statics[1].SetModel(packedModel.get());
        room.SetPackedNodes(std::move(statics), {}, nullptr);
        EXPECT_TRUE(room.HasPackedNodes());
        // The count goes from 1 to 2, not 3: packed nodes replace the listed one instead of
        // joining it.
        EXPECT_EQ(room.GetStaticNodeCount(), 2u);
        EXPECT_EQ(room.GetStaticNode(1)->GetModel(), packedModel.get());
        EXPECT_EQ(room.GetStaticNode(2), nullptr);
    }
    // Both models reach zero, so the listed node's reference is released even though packed nodes
    // took its place.
    EXPECT_EQ(listed->refs, 0);
    EXPECT_EQ(packedModel->refs, 0);
    IKQModelSource::Set(previous);
}

}  // namespace
