/*
 * Builds small scenes by hand and draws them through Scene, Room or Actor on a recording renderer,
 * where test models and nodes add an entry to one shared list instead of making a picture. The
 * tests then compare the names, order, lights, sun, cameras and occluders of those entries. The
 * list and gSceneDrawSettings are global: the fixture resets both around each test, and a test
 * that draws repeatedly clears the list itself when it needs to tell the draws apart. Rooms and
 * actors of a scene go away with it, while the models belong to the fixture and the lights to the
 * test that made them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "render/RecordingRendererFixture.h"
#include "scene/grass/KQNearFieldDefinitions.h"
#include "scene/grass/KQNearFieldNode.h"
#include "scene/node/KQStaticNode.h"
#include "scene/objects/KQMemoryStats.h"
#include "scene/portal/Actor.h"
#include "scene/portal/KQStaticFoliageNode.h"
#include "scene/portal/PortalTestSupport.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"
#include "scene/portal/SceneDrawSettings.h"
#include "support/AssertRecorder.h"

namespace {

using tavrin::test::FixedOccluder;
using tavrin::test::RecordingModel;
using tavrin::test::RecordingNode;
using tavrin::test::SceneDraw;
using tavrin::test::SceneDrawNames;
using tavrin::test::SceneDraws;
using Names = std::vector<std::string>;

// A camera at the origin looking along +x (the default view), matrices built.
void Aim(KQCamera& camera) {
    camera.SetView(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();
}

// The node is handed over to the room it is added to; the model is only borrowed. The callers here
// pass KQVector3() as the position, so what sets one object apart from another in the view is the
// centre given to its Model.
KQStaticNode* StaticAt(RecordingModel* model, const KQVector3& position) {
    KQStaticNode* node = new KQStaticNode();
    node->SetModel(model);
    KQTransform placement;
    placement.SetTranslation(position);
    node->SetTransform(placement);
    return node;
}

// The caller keeps the light and deletes it, also after adding it to a room.
KQLight* PointLight(const KQVector3& position, float reach, bool enabled = true) {
    KQLight* light = new KQLight(kLightPoint, position, KQVector3(1.0f, 0.0f, 0.0f), KQColor(1.0f, 1.0f, 1.0f, 1.0f),
                                 0.0f, reach, 45.0f);
    light->SetEnabled(enabled);
    return light;
}

// Each test gets a started recording renderer, an aimed camera and a store for its models. The
// camera and the models are members, so they are still alive while TearDown destroys the scene
// that may refer to them.
class SceneTest : public tavrin::test::RecordingRendererTest {
protected:
    void SetUp() override {
        RecordingRendererTest::SetUp();
        // A failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(Start());
        gSceneDrawSettings = KQSceneDrawSettings();
        SceneDraws().clear();
        Aim(camera);
    }
    void TearDown() override {
        // The scene goes first, while the renderer of the base fixture is still up. This is also
        // reached with no scene left, as after the test that destroys its own.
        Scene::Destroy();
        gSceneDrawSettings = KQSceneDrawSettings();
        SceneDraws().clear();
        RecordingRendererTest::TearDown();
    }

    // Models outlive the scene whose nodes hold them (the fixture goes after TearDown).
    RecordingModel& Model(const char* name, const KQVector3& centre, bool blend = false) {
        // Each model has its own allocation, so the references handed out earlier stay valid when
        // the vector grows.
        models.push_back(std::make_unique<RecordingModel>(name, centre, blend));
        return *models.back();
    }

    SceneCamera camera;
    std::vector<std::unique_ptr<RecordingModel>> models;
};

TEST_F(SceneTest, RoomsAreIndexedInOrderAndActorsMoveBetweenThem) {
    Scene* scene = Scene::Create();
    EXPECT_EQ(Scene::Create(), scene) << "one scene at a time";
    Room* hall = new Room();
    Room* yard = new Room();
    scene->AddRoom(hall);
    scene->AddRoom(yard);
    EXPECT_EQ(hall->GetIndex(), 0u);
    EXPECT_EQ(yard->GetIndex(), 1u);
    EXPECT_EQ(yard->GetScene(), scene);
    {
        // The recorder lives only in this block, so it covers just the one call that is meant to
        // assert. An index equal to the room count is already out of range: it asserts and then
        // returns null.
        tavrin::test::AssertRecorder asserts;
        EXPECT_EQ(scene->GetRoom(2), nullptr);
        EXPECT_TRUE(asserts.Fired("index < mRooms.Size()"));
    }

    Actor* first = scene->CreateActor(7);
    Actor* second = scene->CreateActor(8);
    Actor* third = scene->CreateActor(9);
    EXPECT_EQ(first->GetName(), "Unnamed");
    EXPECT_EQ(first->GetUserValue(), 7);
    first->SetRoom(hall);
    first->SetRoom(hall);
    EXPECT_EQ(hall->GetActors().GetCount(), 1) << "the same room again changes nothing";
    first->SetRoom(yard);
    EXPECT_EQ(hall->GetActors().GetCount(), 0);
    EXPECT_EQ(yard->GetActors().GetCount(), 1);
    first->SetRoom(nullptr);
    EXPECT_EQ(yard->GetActors().GetCount(), 0);
    EXPECT_EQ(first->GetRoom(), nullptr);

    // Destroying moves the last actor into the freed slot.
    second->SetRoom(yard);
    // The actors are first, second, third; removing slot 0 leaves third, second. An actor's index
    // is therefore not stable across a DestroyActor.
    EXPECT_NE(scene->DestroyActor(first), -1);
    EXPECT_EQ(scene->GetActorCount(), 2u);
    EXPECT_EQ(scene->GetActor(0), third);
    EXPECT_EQ(scene->DestroyActor(first), -1) << "no longer in the scene";
    EXPECT_EQ(scene->DestroyActor(nullptr), -1);
    // An actor on the stack that the scene never created: it must be refused, not deleted.
    Actor stranger(0);
    EXPECT_EQ(scene->DestroyActor(&stranger), -1);

    // The level report counts the scene and its rooms and lists.
    KQMemoryStats stats[kMemoryStatsBuckets];
    scene->AddMemoryUsage(stats);
    EXPECT_GT(stats[kMemoryBlock_Level].mBytes, sizeof(Scene) + 2 * sizeof(Room));

    // A scene going away lets the actors leave their rooms before either is deleted.
    Scene::Destroy();
    // The second actor was still in the yard when the scene was destroyed, so this run covers an
    // actor that has a room at that moment.
    EXPECT_EQ(Scene::Get(), nullptr);
}

TEST_F(SceneTest, ActorsBecomeVisibleOnlyWhenTheCameraSeesThem) {
    Scene* scene = Scene::Create();
    Room* room = new Room();
    scene->AddRoom(room);
    RecordingModel& inFront = Model("front", KQVector3(10.0f, 0.0f, 0.0f));
    RecordingModel& behind = Model("behind", KQVector3(-10.0f, 0.0f, 0.0f));
    RecordingModel& hidden = Model("hidden", KQVector3(10.0f, 2.0f, 0.0f));
    Actor* actors[3] = {scene->CreateActor(0), scene->CreateActor(0), scene->CreateActor(0)};
    RecordingModel* shown[3] = {&inFront, &behind, &hidden};
    for (int i = 0; i < 3; ++i) {
        // The actor gets a new node that wraps the model, and the node is updated before the
        // camera looks for it.
        actors[i]->SetNode(new RecordingNode(shown[i]));
        actors[i]->GetNode()->Update();
    }
    EXPECT_FALSE(actors[0]->IsVisible()) << "without a room an actor is never visible";
    for (Actor* actor : actors) actor->SetRoom(room);
    // Having a room is not enough: an actor also needs a visibility pass that has seen it.
    EXPECT_FALSE(actors[0]->IsVisible()) << "a new actor's stamp is no scene's";
    actors[2]->Hide();

    // DetermineVisibility takes no scene as an argument, so the camera has to be given one first.
    camera.SetScene(scene);
    camera.DetermineVisibility();
    // The first actor is 10 units ahead of the camera and the second 10 units behind it. The third
    // also stands ahead, at (10, 2, 0), so only Hide keeps it out.
    EXPECT_TRUE(actors[0]->IsVisible());
    EXPECT_FALSE(actors[1]->IsVisible());
    EXPECT_FALSE(actors[2]->IsVisible());

    scene->Draw(&camera);
    EXPECT_EQ(SceneDrawNames(), (Names{"front"}));
}

TEST_F(SceneTest, TwoRoomsDrawInOrderEachWithItsOwnLights) {
    Scene* scene = Scene::Create();
    Room* rooms[2] = {new Room(), new Room()};
    KQLight* shadow = PointLight(KQVector3(5.0f, 0.0f, 0.0f), 10.0f);
    KQLight* dynamic = PointLight(KQVector3(6.0f, 0.0f, 0.0f), 10.0f);
    KQLight* other = PointLight(KQVector3(30.0f, 0.0f, 0.0f), 10.0f);
    // The second argument decides whether the light records the room as its owner: with true the
    // shadow light names room 0, with false the map light names none.
    rooms[0]->AddShadowLight(shadow, true);
    rooms[0]->AddDynamicLight(dynamic, true);
    rooms[1]->AddMapLight(other, false);
    EXPECT_EQ(shadow->GetOwnerRoom(), rooms[0]);
    EXPECT_EQ(other->GetOwnerRoom(), nullptr);
    rooms[0]->GetSunLight()->SetColor(KQColor(0.5f, 0.5f, 0.5f, 1.0f));
    rooms[1]->GetSunLight()->SetColor(KQColor(0.25f, 0.25f, 0.25f, 1.0f));
    // The order of adding gives the rooms their indices and so the order in which they are drawn.
    for (Room* room : rooms) scene->AddRoom(room);

    // Room 0, the hall, with a wall, a tree and a glass pane (blended, deferred); room 1,
    // the yard seen through the doorway, with a far and a near pane and a wall.
    RecordingModel& wall = Model("wall", KQVector3(8.0f, 0.0f, 0.0f));
    RecordingModel& tree = Model("tree", KQVector3(9.0f, 3.0f, 0.0f));
    RecordingModel& pane = Model("pane", KQVector3(6.0f, 0.0f, 0.0f), true);
    RecordingModel& yardWall = Model("yardWall", KQVector3(40.0f, 0.0f, 0.0f));
    RecordingModel& farPane = Model("farPane", KQVector3(35.0f, 0.0f, 0.0f), true);
    RecordingModel& nearPane = Model("nearPane", KQVector3(25.0f, 0.0f, 0.0f), true);
    rooms[0]->AddStaticNode(StaticAt(&wall, KQVector3()));
    rooms[0]->AddStaticNode(StaticAt(&pane, KQVector3()));
    KQStaticFoliageNode* foliage = new KQStaticFoliageNode();
    foliage->SetModel(&tree);
    // The box is centred on the tree at (9, 3, 0). The two lights of room 0 are 5 and about 4.2
    // units from that point and reach 10, so both light the tree.
    foliage->SetTransformAndBounds(KQTransform(), KQBoundbox(KQVector3(8.0f, 2.0f, -1.0f), KQVector3(10.0f, 4.0f, 1.0f)));
    rooms[0]->AddFoliageNode(foliage);
    // The near pane is added before the far one, so drawing in the order of adding would not pass
    // the check for farthest first.
    rooms[1]->AddStaticNode(StaticAt(&nearPane, KQVector3()));
    rooms[1]->AddStaticNode(StaticAt(&farPane, KQVector3()));
    rooms[1]->AddStaticNode(StaticAt(&yardWall, KQVector3()));

    scene->Draw(&camera);
    // Blended panes wait for the end of their own room, farthest first.
    EXPECT_EQ(SceneDrawNames(), (Names{"wall", "tree", "pane+", "yardWall", "farPane+", "nearPane+"}));
    // A reference to the shared list, not a copy: it describes this draw only until the list is
    // cleared below.
    const std::vector<SceneDraw>& draws = SceneDraws();
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0].room, rooms[0]);
    // The shadow light arrives among the room lights and the dynamic one among the pixel lights.
    EXPECT_EQ(draws[0].roomLights, (std::vector<IKQLight*>{shadow}));
    EXPECT_EQ(draws[0].pixelLights, (std::vector<IKQLight*>{dynamic}));
    EXPECT_FLOAT_EQ(draws[0].sun.r, 0.5f);
    EXPECT_TRUE(draws[1].roomLights.empty()) << "foliage is drawn without the room's lights";
    EXPECT_EQ(draws[1].nodeLights, (std::vector<IKQLight*>{dynamic, shadow})) << "the tree's own two lights";
    EXPECT_EQ(draws[2].room, rooms[0]) << "deferred drawing still belongs to its room";
    EXPECT_EQ(draws[3].room, rooms[1]);
    // The yard's own map light shows up in neither list, and nothing of the hall's lights is
    // carried over.
    EXPECT_TRUE(draws[3].roomLights.empty());
    EXPECT_TRUE(draws[3].pixelLights.empty());
    EXPECT_FLOAT_EQ(draws[3].sun.r, 0.25f);
    EXPECT_EQ(Room::GetCurrentRoom(), nullptr);
    KQLightSet& set = KQRenderer::Get()->GetLightSet();
    EXPECT_EQ(set.GetNumberOfRoomLights() + set.GetNumberOfPixelLights() + set.GetNumberOfNodeLights(), 0u)
        << "every light is taken off again";

    // One node of one kind, by index.
    SceneDraws().clear();
    // The index counts within each room. The hall has static nodes 0 and 1, so nothing there
    // matches 2; in the yard 2 is the wall. Foliage is not filtered by it, so the tree stays.
    gSceneDrawSettings.drawStaticNodeNdx = 2;
    gSceneDrawSettings.drawRoomGeometry = true;
    scene->Draw(&camera);
    EXPECT_EQ(SceneDrawNames(), (Names{"tree", "yardWall"}));
    // An index no static node has, past the end or below -1, draws none of them.
    for (const std::int32_t index : {3, 1000, -2, INT32_MIN}) {
        SceneDraws().clear();
        // The yard's static nodes are 0 to 2, which makes 3 the first index past the end.
        gSceneDrawSettings.drawStaticNodeNdx = index;
        scene->Draw(&camera);
        EXPECT_EQ(SceneDrawNames(), (Names{"tree"})) << index;
    }

    // The test deletes all three lights, including those added with true as the second argument.
    delete shadow;
    delete dynamic;
    delete other;
}

TEST_F(SceneTest, StaticPassOnlyDiscardsWhatWasAccumulated) {
    Scene* scene = Scene::Create();
    Room* room = new Room();
    scene->AddRoom(room);
    RecordingModel& wall = Model("wall", KQVector3(8.0f, 0.0f, 0.0f));
    RecordingModel& pane = Model("pane", KQVector3(6.0f, 0.0f, 0.0f), true);
    room->AddStaticNode(StaticAt(&wall, KQVector3()));
    room->AddStaticNode(StaticAt(&pane, KQVector3()));
    RecordingModel& body = Model("body", KQVector3(10.0f, 0.0f, 0.0f));
    Actor* actor = scene->CreateActor(0);
    actor->SetNode(new RecordingNode(&body));
    actor->GetNode()->Update();
    actor->SetRoom(room);
    camera.SetScene(scene);
    camera.DetermineVisibility();

    // Culling and drawing get different cameras, so that the recorded entry can show which one was
    // used for what.
    KQCamera cull;
    Aim(cull);
    // The actor is visible by now but is not static geometry, so this pass leaves it out. The pane
    // is blended and goes to the accumulator instead of being drawn.
    room->Render(&cull, &camera, kRoomRender_StaticGeometry);
    EXPECT_EQ(SceneDrawNames(), (Names{"wall"}));
    EXPECT_EQ(SceneDraws()[0].cullCamera, &cull);
    EXPECT_EQ(SceneDraws()[0].drawCamera, static_cast<KQCamera*>(&camera));
    SceneDraws().clear();
    // Ending the accumulation would draw whatever is still waiting; nothing comes, so Render has
    // already dropped the pane.
    camera.EndAccumulating();
    EXPECT_TRUE(SceneDraws().empty()) << "the pane was discarded";

    // Without an accumulator a blended model draws at once.
    camera.SetAccumulator(nullptr);
    // The pane now comes in the order of adding and without the "+" that marks a deferred draw.
    room->Render(&camera, &camera, kRoomRender_StaticGeometry);
    EXPECT_EQ(SceneDrawNames(), (Names{"wall", "pane"}));
    camera.SetAccumulator(&gDefaultAccumulator);

    SceneDraws().clear();
    // The actor pass draws what the static pass left out, and no static node again.
    room->DrawActors(&camera);
    EXPECT_EQ(SceneDrawNames(), (Names{"body"}));
}

TEST_F(SceneTest, OccluderChoiceKeepsTheSixLargestInTheView) {
    Scene* scene = Scene::Create();
    Room* room = new Room();
    scene->AddRoom(room);
    struct Case {
        const char* what;
        // The position in this list becomes the occluder's identifier.
        std::vector<float> angles;
        std::vector<std::int32_t> chosen;  // identifiers, in the chosen order
    };
    const Case cases[] = {
        {"seven rising", {1, 2, 3, 4, 5, 6, 7}, {6, 5, 4, 3, 2, 1}},
        {"zero and negative never", {0.0f, -1.0f, 0.5f}, {2}},
        {"equal: the earlier keeps its place", {3, 3, 3, 3, 3, 3, 3}, {0, 1, 2, 3, 4, 5}},
        {"tie for the last place", {9, 8, 7, 6, 5, 2, 2}, {0, 1, 2, 3, 4, 5}},
    };
    // In the first case identifier 0 has the smallest angle of seven and drops out. In the last
    // one identifiers 5 and 6 both have angle 2, and the later does not push the earlier out of
    // the sixth place.
    for (const Case& c : cases) {
        Room fresh;
        for (std::size_t i = 0; i < c.angles.size(); ++i) {
            // All stand at the same point in the view, so the angle alone decides.
            fresh.AddOccluder(new FixedOccluder(static_cast<std::int32_t>(i), c.angles[i], KQVector3(5.0f, 0.0f, 0.0f)));
        }
        KQOccluder* out[6] = {};
        const std::uint32_t count = fresh.ChooseOccluders(&camera, out);
        std::vector<std::int32_t> ids;
        // Only the first count entries of the array are filled; the others stay null.
        for (std::uint32_t i = 0; i < count; ++i) ids.push_back(out[i]->GetIdentifier());
        EXPECT_EQ(ids, c.chosen) << c.what;
    }

    // Outside the view: never; an occluder hiding another's box removes it.
    {
        Room fresh;
        // The largest angle of the three, but behind the camera, so it must not win. Of the other
        // two, number 1 is made to hide boxes and removes number 2, which leaves one.
        fresh.AddOccluder(new FixedOccluder(0, 9.0f, KQVector3(-5.0f, 0.0f, 0.0f)));
        fresh.AddOccluder(new FixedOccluder(1, 5.0f, KQVector3(5.0f, 0.0f, 0.0f), true));
        fresh.AddOccluder(new FixedOccluder(2, 4.0f, KQVector3(6.0f, 0.0f, 0.0f)));
        KQOccluder* out[6] = {};
        // An ASSERT, because out[0] would be null if nothing were chosen.
        ASSERT_EQ(fresh.ChooseOccluders(&camera, out), 1u);
        EXPECT_EQ(out[0]->GetIdentifier(), 1);
    }

    // During the render the camera holds the chosen ones; afterwards none. With
    // "useOccluders" off the camera's list is left as it was.
    RecordingModel& wall = Model("wall", KQVector3(8.0f, 0.0f, 0.0f));
    room->AddStaticNode(StaticAt(&wall, KQVector3()));
    // The room takes both occluders; the pointers are kept to read their debug counters after the
    // draws.
    auto* low = new FixedOccluder(0, 1.0f, KQVector3(5.0f, 0.0f, 0.0f));
    auto* high = new FixedOccluder(1, 2.0f, KQVector3(5.0f, 1.0f, 0.0f));
    room->AddOccluder(low);
    room->AddOccluder(high);
    room->Draw(&camera, kRoomRender_All);
    ASSERT_EQ(SceneDraws().size(), 1u);
    // The count was taken while the wall was drawn, when the camera held both; by the time Draw
    // returns the camera has been emptied.
    EXPECT_EQ(SceneDraws()[0].occluders, 2u);
    EXPECT_EQ(camera.GetNumberOccluders(), 0u);
    EXPECT_EQ(low->debugDraws + high->debugDraws, 0);
    // "drawOccluders": each chosen occluder draws itself through the debug shapes.
    gSceneDrawSettings.drawOccluders = true;
    room->Draw(&camera, kRoomRender_All);
    gSceneDrawSettings.drawOccluders = false;
    EXPECT_EQ(low->debugDraws, 1);
    EXPECT_EQ(high->debugDraws, 1);

    SceneDraws().clear();
    gSceneDrawSettings.useOccluders = false;
    FixedOccluder mine(9, 1.0f, KQVector3(5.0f, 0.0f, 0.0f));
    // The room still has its own two occluders, so a count of one during the draw shows that none
    // of them was added.
    camera.AddOccluder(&mine);
    room->Draw(&camera, kRoomRender_All);
    EXPECT_EQ(SceneDraws()[0].occluders, 1u);
    EXPECT_EQ(camera.GetNumberOccluders(), 1u);
    // The camera outlives the local occluder and holds a pointer to it, so the list is emptied
    // before the test ends.
    camera.ClearOccluders();

    // A room without occluders adds none.
    Room empty;
    KQOccluder* out[6] = {};
    EXPECT_EQ(empty.ChooseOccluders(&camera, out), 0u);
}

TEST_F(SceneTest, ActorsDrawWithTheirRoomsSunDimmedByTheirSunBlock) {
    Scene* scene = Scene::Create();
    Room* room = new Room();
    scene->AddRoom(room);
    room->GetSunLight()->SetColor(KQColor(0.8f, 0.4f, 0.2f, 1.0f));
    RecordingModel& body = Model("body", KQVector3(10.0f, 0.0f, 0.0f));
    Actor* actor = scene->CreateActor(0);
    actor->SetNode(new RecordingNode(&body));
    actor->SetRoom(room);
    struct Case {
        float block;
        float scale;
    };
    // The scale falls in a straight line, 1 - 0.75 * block: a block of 0.5 gives 0.625, and so a
    // red of 0.8 * 0.625 = 0.5. A full block still leaves a quarter of the sun.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.5f, 0.625f}, Case{1.0f, 0.25f}}) {
        SceneDraws().clear();
        actor->SetSunBlock(c.block);
        // Drawn directly, with no visibility pass before it: Actor::Draw does not ask whether a
        // camera has seen the actor.
        actor->Draw(&camera);
        ASSERT_EQ(SceneDraws().size(), 1u);
        EXPECT_FLOAT_EQ(SceneDraws()[0].sun.r, 0.8f * c.scale) << c.block;
        EXPECT_FLOAT_EQ(SceneDraws()[0].sun.a, 1.0f * c.scale) << "all four components";
        // The dimming lasts only for the actor's own draw; otherwise whatever is drawn next would
        // get the darker sun.
        EXPECT_FLOAT_EQ(KQGetSceneSun().GetColor().r, 0.8f) << "the room's own sun afterwards";
        EXPECT_EQ(KQRenderer::Get()->GetLightSet().GetSunLight(), &KQGetSceneSun());
    }

    // Without a room the node draws with whatever sun is set.
    actor->SetRoom(nullptr);
    // The actor still has a sun block of 1 from the last case, yet the red of 0.1 arrives
    // unscaled: the dimming applies only to an actor in a room.
    KQSetSceneSun(KQVector3(0.0f, 0.0f, -1.0f), KQColor(0.1f, 0.1f, 0.1f, 1.0f));
    SceneDraws().clear();
    actor->Draw(&camera);
    EXPECT_FLOAT_EQ(SceneDraws()[0].sun.r, 0.1f);
}

TEST_F(SceneTest, CollisionViewsReplaceTheRoomsAndSkipOverriddenNodes) {
    Scene* scene = Scene::Create();
    Room* room = new Room();
    scene->AddRoom(room);
    RecordingModel& wall = Model("wall", KQVector3(8.0f, 0.0f, 0.0f));
    RecordingModel& crate = Model("crate", KQVector3(9.0f, 0.0f, 0.0f));
    wall.withChunk = crate.withChunk = true;
    room->AddStaticNode(StaticAt(&wall, KQVector3()));
    KQStaticNode* skipped = StaticAt(&crate, KQVector3());
    skipped->SetCollisionOverride(1);
    room->AddStaticNode(skipped);
    RecordingModel& body = Model("body", KQVector3(10.0f, 0.0f, 0.0f));
    Actor* actor = scene->CreateActor(0);
    actor->SetNode(new RecordingNode(&body));
    actor->SetRoom(room);

    // Static, so that the lambda below can reach it without a capture. It keeps its contents when
    // the test is repeated in one process, hence the clear.
    static std::vector<std::string> chunks;
    chunks.clear();
    // The drawer is shared by all models, so the previous one is kept and put back straight after
    // the draw.
    const KQModel::CollisionDrawer previous = KQModel::SetCollisionDrawer(
        [](KQPhysicsChunk*, KQCamera*, const KQCollisionDrawFlags& flags, const KQTransform&) {
            chunks.push_back(flags.spheres ? "spheres" : "other");
        });
    gSceneDrawSettings.drawCollisionSpheres = true;
    scene->Draw(&camera);
    KQModel::SetCollisionDrawer(previous);
    EXPECT_EQ(chunks, (std::vector<std::string>{"spheres"})) << "the wall only; the crate is overridden";
    // The actor's node is asked for its collision view and does not go through the drawer. No
    // visibility pass was run for it here.
    EXPECT_EQ(SceneDrawNames(), (Names{"body:collision"})) << "nothing else is drawn";
}

TEST_F(SceneTest, GrassCoverLevelsAreTheLargestOfTheRoomsNodes) {
    struct Case {
        float value;
        std::int32_t level;
    };
    // The levels go by thirds: 0.33 is still level 1 and 0.34 is level 2, 0.66 is still 2 and 0.67
    // is 3. Zero and negative values give 0.
    for (const Case& c : {Case{0.0f, 0}, Case{-1.0f, 0}, Case{0.01f, 1}, Case{0.33f, 1}, Case{0.34f, 2},
                          Case{0.66f, 2}, Case{0.67f, 3}}) {
        EXPECT_EQ(Room::CoverLevel(c.value), c.level) << c.value;
    }
    Room room;
    // Starting from -1 shows that a room without grass writes zeros and does not just leave the
    // arguments alone.
    std::int32_t height = -1, density = -1;
    room.GetNearFieldCover(KQVector3(), height, density);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(density, 0);

    // Two grass nodes over the same ground: each level comes from the larger of the two.
    std::istringstream definitions(
        "<NearFieldDefinitions>"
        "<NearField><Width value=\"8\"/><Height value=\"8\"/></NearField>"
        "<NearField><Width value=\"8\"/><Height value=\"8\"/></NearField>"
        "</NearFieldDefinitions>");
    KQArray<KQNearFieldNode*> read(4);
    ASSERT_EQ(KQReadNearFieldDefinitions(definitions, "cover.xml", read), 2u);
    KQNearFieldNode* thin = read[0];
    // The values are crossed: the first node has the denser grass and the second the taller, so no
    // single node gives both expected levels.
    const float heights[2] = {0.2f, 0.5f};
    const std::uint32_t densities[2] = {15, 5};
    for (std::uint32_t n = 0; n < 2; ++n) {
        for (std::uint32_t p = 0; p < KQNearFieldNode::kPlaneCount; ++p) {
            // Only plane 0 is switched on, so the other planes add nothing to the result.
            read[n]->GetPlane(p).mType = p == 0 ? KQNearFieldPlane::kBillboard : KQNearFieldPlane::kDisabled;
        }
        read[n]->GetPlane(0).mHeight = heights[n];
        read[n]->SetDensity(3, 3, 0, densities[n]);
        room.AddNearFieldNode(read[n]);
    }
    // Only grid point (3, 3) was given a density, so the question is asked exactly there. The
    // larger height, 0.5, gives level 2, and the full density, 15 / 15 = 1, gives level 3.
    room.GetNearFieldCover(thin->GetGridPointPosition(3, 3), height, density);
    EXPECT_EQ(height, 2) << "0.5 of the thick node";
    EXPECT_EQ(density, 3) << "15 of 15 from the thin node";

}

}  // namespace
