// The level-file loader on small levels written by our map writer: the header's versions,
// models and room instances with their stored lighting, occluders, lights, placed objects,
// foliage, planning data (embedded and external) and the failures that destroy the scene.
#include <gtest/gtest.h>

#include <sstream>

#include "MapWriter.h"
#include "assets/map/KQPlanningChunk.h"
#include "assets/map/MAPLoader.h"
#include "assets/model/ModelTestSupport.h"
#include "core/files/KQModSystem.h"
#include "scene/light/KQLight.h"
#include "scene/model/KQTriListMesh.h"
#include "scene/node/KQStaticNode.h"
#include "scene/occluder/KQOccluder.h"
#include "scene/portal/Actor.h"
#include "scene/portal/KQStaticFoliageNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::BoxModel;
using tavrin::test::ChannelCapture;

// Each test describes a small level as a mapw::Map, has Read serialise it to a memory stream and
// run it through MAPLoader, and then inspects the global Scene, the model registry and the
// captured messages. Files a level refers to are written by Put, which mounts the mod system again
// so that they can be found. One loader serves all reads of a test, and most tests destroy the
// scene between reads so that each result stands alone. The teardown drops the scene, then the
// loader, then the base fixture. The last test works on a planning chunk without a level.
class MapLoaderTest : public tavrin::test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        Mount();
    }
    // The disc mod lists its files when it is added: files written later need a new one.
    void Mount() {
        // Reset first: a plain assignment would construct the new system while the old one is
        // still alive.
        mods.reset();
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
    }
    // The scene goes while the loader and the model registry still exist. The mod system is not
    // reset here; as a member it lasts until the fixture itself is destroyed.
    void TearDown() override {
        Scene::Destroy();
        map.reset();
        ModelTest::TearDown();
    }
    // Returns what LoadMap returns, null on failure. The path is only a label, since the bytes
    // come from the stream, but it shows up in the loader's messages and, cut down to "fixture",
    // as the first file name.
    Scene* Read(const mapw::Map& description) {
        std::istringstream in(mapw::WriteMap(description));
        return map->LoadMap("maps/fixture.map", in, 0);
    }
    // A file under d: the mod file system finds by name.
    void Put(const std::string& name, const std::string& bytes) {
        // A failed ASSERT leaves only this helper, not the test that called it, and then skips the
        // new mount.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "maptest/" + name, bytes));
        Mount();
    }
    // The model's bytes travel inside the map, so no file has to be put on the drive. Instances
    // refer to it by the model's id.
    static mapw::ModelEntry Embedded(const qob::Model& model) {
        mapw::ModelEntry entry;
        entry.external = false;
        entry.model = model;
        return entry;
    }
    // Refers to an embedded model by id, so the same model must also be among the description's
    // models. Lighting is not stored unless the test adds it.
    static mapw::Instance InstanceOf(const qob::Model& model, float x = 0.0f) {
        mapw::Instance instance;
        instance.external = false;
        instance.id = model.id;
        instance.matrix = mapw::Place(x, 0, 0);
        return instance;
    }
    // Null without a scene or without a room, so it can be asked after a failed load too.
    Room* Room0() { return Scene::Get() && Scene::Get()->GetRoomCount() ? Scene::Get()->GetRoom(0) : nullptr; }
    // Needs a loaded scene, as the scene pointer is used unchecked. A planning chunk of another
    // type gives null.
    KQPlanningChunk* Planning() { return dynamic_cast<KQPlanningChunk*>(Scene::Get()->GetPlanningChunk()); }

    std::unique_ptr<KQModSystem> mods;
    std::unique_ptr<MAPLoader> map = std::make_unique<MAPLoader>();
};

TEST_F(MapLoaderTest, VersionsBelowEightAreRefusedAndAFailedLoadLeavesNoScene) {
    struct Case {
        float version;
        std::string marker;
        bool loads;
    };
    // 8.0 is the lowest version that loads. The marker is searched for within its string, so
    // "xxBeginMapyy" passes, while "BeginQOB" fails although its version is good.
    const Case cases[] = {{7.9f, "BeginMap", false}, {8.0f, "BeginMap", true}, {8.3f, "xxBeginMapyy", true},
                          {8.3f, "BeginQOB", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker + " " + std::to_string(c.version));
        mapw::Map description;
        description.version = c.version;
        description.marker = c.marker;
        description.id = qob::GuidOf("fixture");
        ChannelCapture errors(0);
        Scene* scene = Read(description);
        EXPECT_EQ(scene != nullptr, c.loads);
        // Covers both outcomes: after a refusal both pointers must be null, after a load both must
        // be the same scene.
        EXPECT_EQ(Scene::Get(), scene);
        if (!c.loads) {
            EXPECT_NE(errors.Text().find("MAPLoader: Map is not a valid map file"), std::string::npos);
        }
        // Only the version case has this extra message; the wrong marker gives the general one
        // alone.
        if (c.version < 8.0f) {
            EXPECT_NE(errors.Text().find("Map versions less then 8.0"), std::string::npos);
        }
        if (c.loads) {
            // The map itself is the first recorded file, without folder and extension. The
            // description adds no room group, yet the scene has one room, named "1", which is the
            // name the lights test relies on.
            ASSERT_EQ(map->GetFileCount(), 1u);
            EXPECT_STREQ(map->GetFileName(0).CStr(), "fixture");
            ASSERT_EQ(scene->GetRoomCount(), 1u);
            EXPECT_STREQ(scene->GetRoom(0)->GetName().CStr(), "1");
        }
        Scene::Destroy();
    }
    // A load that fails in a late section destroys what the earlier ones built.
    mapw::Map broken;
    const qob::Model box = BoxModel("box.qob", 8.3f);
    broken.models.push_back(Embedded(box));
    broken.roomGroups.push_back({InstanceOf(box)});
    mapw::Object object;
    object.file = "missing.pob";
    broken.objects.push_back(object);
    EXPECT_EQ(Read(broken), nullptr);
    EXPECT_EQ(Scene::Get(), nullptr);
}

// A model file the map names that is damaged (cut short) or absent stops the load, and the
// warning blames that file, not the map.
TEST_F(MapLoaderTest, AMapWhoseModelFileDoesNotLoadNamesTheModel) {
    const std::string whole = qob::WriteQOB(BoxModel("shed.qob", 8.3f));
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "cut short" : "absent");
        // Half of the bytes, so the file is found and opened but ends too early.
        if (present) Put("shed.qob", whole.substr(0, whole.size() / 2));
        mapw::Map description;
        description.id = qob::GuidOf("fixture");
        mapw::ModelEntry shed;
        // The absent case needs a name of its own, because shed.qob from the first pass is still
        // on the drive.
        shed.file = present ? "shed.qob" : "nothere.qob";
        description.models.push_back(shed);
        ChannelCapture errors(0);
        EXPECT_EQ(Read(description), nullptr);
        EXPECT_EQ(Scene::Get(), nullptr);
        const std::string said = "MAPLoader: the map maps/fixture.map did not load: its model file " + shed.file +
                                 " is damaged or missing";
        EXPECT_NE(errors.Text().find(said), std::string::npos) << errors.Text();
        // The general message would blame the map, so it must not appear beside the one that names
        // the model.
        EXPECT_EQ(errors.Text().find("Map is not a valid map file"), std::string::npos) << errors.Text();
    }
}

TEST_F(MapLoaderTest, ModelsLoadOnceAndInstancesShareOrCopyThemByTheirLightingId) {
    qob::Model lit = BoxModel("lit.qob", 8.3f);
    lit.meshes[0].lightFormat = 3;  // baked vertex colours: the model has static lighting
    const auto vertices = static_cast<std::uint32_t>(lit.meshes[0].vertices.size());
    Put("crate.qob", qob::WriteQOB(BoxModel("crate.qob", 8.3f)));
    mapw::Map description;
    description.models.push_back(Embedded(lit));
    mapw::ModelEntry crate;
    crate.file = "crate.qob";
    description.models.push_back(crate);
    // Listed twice on purpose: the file count below stays at two, not three.
    description.models.push_back(crate);
    mapw::Instance stale = InstanceOf(lit);
    stale.lightingStored = true;
    // Only the id is out of date. Format and vertex count still agree with the mesh, so the record
    // is not refused as inconsistent.
    stale.lighting.lightingId = qob::GuidOf("another export");
    stale.lighting.meshes.push_back({3, vertices, -1});
    // Copied before the override is set below, so this instance differs from the stale one in its
    // lighting id and carries no override.
    mapw::Instance current = stale;
    current.lighting.lightingId = lit.id;
    // Asked to carry baked colours: the out-of-date instance is reported.
    stale.lightOverride = true;
    stale.lightValue = 3;
    mapw::Instance external;
    external.file = "crate.qob";
    mapw::Instance noNode = InstanceOf(lit);
    noNode.type = 2;
    // The copy first: the out-of-date instance then turns the shared model dynamic.
    description.roomGroups.push_back({current, noNode, stale});
    description.roomGroups.push_back({external});
    ChannelCapture artists(2);
    ASSERT_NE(Read(description), nullptr) << artists.Text();
    Room* room = Room0();
    // The nodes of both groups land in room 0 in the order written: current is 0, stale is 1 and
    // external is 2.
    ASSERT_EQ(room->GetStaticNodeCount(), 3u) << "a type 2 record makes no node";
    // The registry hands back the shared model; the instance's private copy must be a different
    // object although it keeps the same name.
    auto* shared = dynamic_cast<KQModelEdit*>(Models().FindModelByID(lit.id));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(room->GetStaticNode(1)->GetModel(), shared);
    EXPECT_EQ(shared->GetMesh(0)->GetLightFormat(), 2u) << "an out-of-date lighting id makes the model dynamic";
    EXPECT_NE(artists.Text().find("lighting info is out of date for resource: lit.qob"), std::string::npos);
    auto* copy = dynamic_cast<KQModelEdit*>(room->GetStaticNode(0)->GetModel());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shared) << "stored lighting gives the instance its own copy";
    EXPECT_STREQ(copy->GetName(), "lit.qob");
    EXPECT_TRUE(copy->GetMesh(0)->HasLightVCData());
    EXPECT_EQ(copy->GetMesh(0)->GetLightVC(1), 0xFF808081u);
    // The external model loaded once and is recorded with its id.
    EXPECT_STREQ(room->GetStaticNode(2)->GetModel()->GetName(), "crate.qob");
    // The map and crate.qob. The embedded model has no file of its own and is not listed.
    ASSERT_EQ(map->GetFileCount(), 2u);
    EXPECT_STREQ(map->GetFileName(1).CStr(), "crate.qob");
    EXPECT_EQ(map->GetLoadedModelCount(), 0u) << "the section's own references end with the load";
    EXPECT_EQ(map->GetCollisionInstanceCount(), 3u);

    // A second load: the embedded model is known by its id and skipped by its size, and the
    // external one, already loaded, is still one of the map's files (the collision cache
    // checks its identifier against this list).
    Scene::Destroy();
    ASSERT_NE(Read(description), nullptr);
    // Still two after a second load with the same loader, so the names of the first load do not
    // pile up.
    ASSERT_EQ(map->GetFileCount(), 2u);
    EXPECT_STREQ(map->GetFileName(1).CStr(), "crate.qob");
}

TEST_F(MapLoaderTest, StoredLightingThatDisagreesWithItsModelFailsTheLoad) {
    const qob::Model lit = [] {
        qob::Model m = BoxModel("lit.qob", 8.3f);
        // Any stored record for this mesh must now say format 1; the "format" case below says 3.
        m.meshes[0].lightFormat = 1;
        return m;
    }();
    const auto vertices = static_cast<std::uint32_t>(lit.meshes[0].vertices.size());
    struct Case {
        const char* what;
        std::vector<mapw::MeshLighting> meshes;
        bool loads;
    };
    // A mesh record holds light format, vertex count and dark-map index. The first row agrees with
    // the model, and each later row changes one thing: a second record for the single mesh, format
    // 3 for 1, one vertex too many, or index 7. An index of -1 is accepted.
    const Case cases[] = {{"agreeing", {{1, vertices, -1}}, true},
                          {"mesh count", {{1, vertices, -1}, {1, vertices, -1}}, false},
                          {"format", {{3, vertices, -1}}, false},
                          {"vertex count", {{1, vertices + 1, -1}}, false},
                          {"dark-map index past the textures", {{1, vertices, 7}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mapw::Map description;
        description.models.push_back(Embedded(lit));
        mapw::Instance instance = InstanceOf(lit);
        instance.lightingStored = true;
        instance.lighting.lightingId = lit.id;
        instance.lighting.meshes = c.meshes;
        description.roomGroups.push_back({instance});
        EXPECT_EQ(Read(description) != nullptr, c.loads);
        // The scene goes first, as its nodes use the models released next.
        Scene::Destroy();
        // The registry would otherwise keep the embedded model, and the next case would find it by
        // its id instead of reading it from its own map.
        Models().ReleaseAllModels();
    }
}

TEST_F(MapLoaderTest, OccludersAreClampedAndLightsFindTheirRoomByName) {
    mapw::Map description;
    mapw::Occluder cylinder;
    // Below 1, the smallest radius the loader lets through. The height of 0.5 is just as small but
    // must come back unchanged.
    cylinder.radius = 0.25f;
    cylinder.height = 0.5f;
    mapw::Occluder cone;
    cone.kind = 44;
    cone.radius = 3.0f;
    // Only the top lies under the limit, which shows that the two radii are clamped separately: 3
    // stays 3 and 0.5 becomes 1.
    cone.topRadius = 0.5f;
    mapw::Occluder convex;
    convex.kind = 41;
    convex.points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    description.occluders = {cylinder, cone, convex};
    mapw::Light ambient;
    ambient.name = "Ambient_1_a";
    // Type 0 becomes the room's ambient light and does not enter the list of map lights.
    ambient.type = 0;
    ambient.colour = {0.25f, 0.5f, 0.75f, 1.0f};
    mapw::Light old;
    old.name = "Old_1_x";
    // A light of version 9 makes no entry in the lists checked below, but its record must still be
    // consumed whole, or the spot after it would be misread.
    old.version = 9;
    // A shadow-casting spot written before its shadow-map fields: the next light's header
    // is read as its near plane, refused, and read again.
    mapw::Light spot;
    spot.name = "Spot_1_gate";
    spot.type = 3;
    spot.shadowMapped = true;
    spot.shadowParams = false;
    mapw::Light lamp;
    lamp.name = "Lamp_1_door";
    // The order matters: the spot needs another light behind it, since it is the lamp's header
    // that gets mistaken for the missing fields.
    description.lights = {ambient, old, spot, lamp};
    ChannelCapture artists(2);
    ASSERT_NE(Read(description), nullptr) << artists.Text();
    Room* room = Room0();
    ASSERT_EQ(room->GetOccluderCount(), 3u);
    // The plain cylinder also comes back as a cone occluder, with the same radius at base and top.
    auto* c = dynamic_cast<KQConeOccluder*>(room->GetOccluder(0));
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->GetBaseRadius(), 1.0f);
    EXPECT_FLOAT_EQ(c->GetTopRadius(), 1.0f);
    EXPECT_FLOAT_EQ(c->GetHeight(), 0.5f) << "heights are not clamped";
    auto* k = dynamic_cast<KQConeOccluder*>(room->GetOccluder(1));
    ASSERT_NE(k, nullptr);
    EXPECT_FLOAT_EQ(k->GetBaseRadius(), 3.0f);
    EXPECT_FLOAT_EQ(k->GetTopRadius(), 1.0f);
    EXPECT_NE(artists.Text().find("Tried to read an invalid shadow map spot light"), std::string::npos);
    // The message is only a warning; the spot itself is kept as a shadow light.
    ASSERT_EQ(room->GetShadowLights().Size(), 1u);
    EXPECT_STREQ(room->GetShadowLights()[0]->GetName().CStr(), "Spot_1_gate");
    ASSERT_EQ(room->GetMapLights().Size(), 1u) << "the lamp after the spot is read whole";
    EXPECT_STREQ(room->GetMapLights()[0]->GetName().CStr(), "Lamp_1_door");
    ASSERT_NE(room->GetAmbientLight(), nullptr);
    EXPECT_FLOAT_EQ(room->GetAmbientLight()->GetColor().g, 0.5f);

    struct NameCase {
        const char* name;
        const char* message;
    };
    // The part between the first and second underscore names the room, so "Lamp_1_door" belongs to
    // room "1". The cases lack both underscores, lack the second, or name a room the map does not
    // have, and each fails the whole load.
    const NameCase names[] = {{"Lamp1", "could not find an underscore"},
                              {"Lamp_1", "could not find second underscore"},
                              {"Lamp_2_a", "is supposed to be in room 2 but I could not find that room"}};
    for (const NameCase& n : names) {
        SCOPED_TRACE(n.name);
        Scene::Destroy();
        mapw::Map bad;
        mapw::Light light;
        light.name = n.name;
        bad.lights = {light};
        // Drops the earlier messages, so that a match can only come from this case.
        artists.Clear();
        EXPECT_EQ(Read(bad), nullptr);
        EXPECT_NE(artists.Text().find(n.message), std::string::npos) << artists.Text();
    }
    Scene::Destroy();
    mapw::Map wrongKind;
    mapw::Occluder odd;
    // Unlike 41 and 44 above, kind 43 is no occluder the loader knows, and the load stops. This
    // error arrives on channel 0, those about light names on channel 2.
    odd.kind = 43;
    wrongKind.occluders = {odd};
    ChannelCapture errors(0);
    EXPECT_EQ(Read(wrongKind), nullptr);
    EXPECT_NE(errors.Text().find("MAPLoader: Error reading occluder header."), std::string::npos);
}

TEST_F(MapLoaderTest, ObjectsBecomeActorsOrFoliageWithTheirHeights) {
    qob::Object tree;
    tree.name = "tree";
    tree.id = qob::GuidOf("yard_tree.pob");
    qob::Model trunk = BoxModel("trunk.qob", 8.3f);
    // The ready-made box is removed so that the heights depend on the one added next alone: centre
    // z 2 and half height 4.
    trunk.meshes.clear();
    qob::AddBox(trunk, 0, 0, 2, 0.5f, 0.5f, 4, 0);  // z from -2 to 6
    trunk.physics.cylinders[0].push_back({0, 0, 0, 0.5f});
    trunk.physics.cylinders[1].push_back({0, 0, 0, 0.5f});
    tree.models.push_back(trunk);
    tree.root.name = "tree_root";
    qob::Node node;
    node.type = 46;
    node.name = "trunk";
    // An index into the object's own models.
    node.model = 0;
    tree.root.children.push_back(node);
    Put("yard_tree.pob", qob::WritePOB(tree));
    // Names of their own: the model registry lives as long as the test program, and a file
    // another test loaded first would be found there and not read from this map.
    Put("yard_crate.qob", qob::WriteQOB(BoxModel("yard_crate.qob", 8.3f)));
    qob::Object crate;
    crate.name = "crate";
    crate.id = qob::GuidOf("yard_crate.pob");
    // A model in a separate file counts among the map's files, the embedded trunk does not. The
    // total is four: the map, two .pob files and yard_crate.qob.
    crate.externalModels.push_back("yard_crate.qob");
    crate.root.name = "crate_root";
    qob::Node crateNode;
    crateNode.type = 46;
    crateNode.name = "crate";
    // The crate's node finds its model by id, where the trunk's node uses an index.
    crateNode.id = qob::GuidOf("yard_crate.qob");
    crate.root.children.push_back(crateNode);
    Put("yard_crate.pob", qob::WritePOB(crate));

    mapw::Map description;
    mapw::Object actor;
    actor.file = "yard_crate.pob";
    // Root type 2 makes an actor, which keeps the number as its user value; 4 below makes a
    // foliage node, and 5 at the end of the test is refused.
    actor.rootType = 2;
    actor.matrix = mapw::Place(3, 4, 0);
    mapw::Object foliage;
    foliage.file = "yard_tree.pob";
    foliage.rootType = 4;
    // Placed at x 10 with a scale of 2, which separates the values kept in model space from those
    // in world space.
    foliage.matrix = mapw::Place(10, 0, 0, 0, 2);
    description.objects = {actor, foliage};
    ChannelCapture errors(0);
    Scene* scene = Read(description);
    ASSERT_NE(scene, nullptr) << errors.Text();
    ASSERT_EQ(scene->GetActorCount(), 1u);
    EXPECT_EQ(scene->GetActor(0)->GetUserValue(), 2);
    EXPECT_STREQ(scene->GetActor(0)->GetName().CStr(), "crate_root");
    EXPECT_EQ(scene->GetActor(0)->GetRoom(), Room0());
    ASSERT_EQ(Room0()->GetFoliageNodeCount(), 1u);
    KQStaticFoliageNode* leaf = Room0()->GetFoliageNode(0);
    // Base and top stay in model space, -2 and 6, in spite of the scale; the bounds checked
    // further down are scaled, 6 * 2 = 12.
    EXPECT_FLOAT_EQ(leaf->GetBaseHeight(), -2.0f);
    EXPECT_FLOAT_EQ(leaf->GetTopHeight(), 6.0f);
    EXPECT_FLOAT_EQ(leaf->GetSwayStartHeight(), 0.0f);
    // 8 is the unscaled height, from -2 to 6.
    EXPECT_FLOAT_EQ(leaf->GetSwayScale(), 8.0f / 15.0f);
    EXPECT_FLOAT_EQ(leaf->GetBranchFactor(), 1.0f);
    // Just the range is checked, 0 to 99, not a particular value.
    EXPECT_GE(leaf->GetWindIndex(), 0);
    EXPECT_LE(leaf->GetWindIndex(), 99);
    EXPECT_FLOAT_EQ(leaf->GetBounds().GetMax().z, 12.0f) << "the box is in the world, scaled by 2";
    // The tree's cylinder lists differ (one, one, none): the third is padded.
    KQPlanningChunk* planning = Planning();
    for (std::uint32_t list = 0; list < 3; ++list) ASSERT_EQ(planning->GetCylinders(list).Size(), 1u);
    // 0.5 * 2 = 1, and the centre moves with the placement to x 10.
    EXPECT_FLOAT_EQ(planning->GetCylinders(0)[0].GetRadius(), 1.0f) << "the radius takes the scale";
    EXPECT_FLOAT_EQ(planning->GetCylinders(0)[0].GetCenter().x, 10.0f);
    EXPECT_FLOAT_EQ(planning->GetCylinders(2)[0].GetRadius(), 0.0f);
    // Identities: the map, the object files and the model file the crate names.
    EXPECT_EQ(map->GetFileCount(), 4u);

    Scene::Destroy();
    mapw::Map invalid;
    mapw::Object five = actor;
    // The same crate object with nothing changed but its root type, so the failure can have no
    // other cause.
    five.rootType = 5;
    invalid.objects = {five};
    ChannelCapture artists(2);
    EXPECT_EQ(Read(invalid), nullptr);
    EXPECT_NE(artists.Text().find("MAPLoader: Root type not valid."), std::string::npos);
}

TEST_F(MapLoaderTest, PlanningDataAreCheckedWhereTheyAreRead) {
    // A unit square of two triangles, with one tag for each triangle and one cylinder in each
    // list. Every call builds a new one, so damage done to it in one case does not reach the next.
    auto grid = [] {
        mapw::NavMesh nav;
        nav.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        nav.indices = {0, 1, 2, 0, 2, 3};
        nav.tags = {0, 1};
        for (auto& list : nav.cylinders) list.push_back({{0.5f, 0.5f, 0}, 0.25f});
        return nav;
    };
    struct Case {
        const char* what;
        // A plain function pointer, to which lambdas without captures convert.
        void (*spoil)(mapw::NavMesh&);
        bool loads;
    };
    // Each row after the first breaks one rule: seven indices for two triangles, one tag for two,
    // index 4 where the vertices end at 3, and cylinder lists of length 1, 0 and 1. Stored lists
    // of unequal length are refused here, whereas those gathered from placed foliage are padded.
    const Case cases[] = {
        {"sound", [](mapw::NavMesh&) {}, true},
        {"index count not three a triangle", [](mapw::NavMesh& n) { n.indices.push_back(0); }, false},
        {"one tag short", [](mapw::NavMesh& n) { n.tags.pop_back(); }, false},
        {"index past the vertices", [](mapw::NavMesh& n) { n.indices[4] = 4; }, false},
        {"cylinder lists of unequal length", [](mapw::NavMesh& n) { n.cylinders[1].clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mapw::Map description;
        description.nav = grid();
        c.spoil(description.nav);
        Scene* scene = Read(description);
        EXPECT_EQ(scene != nullptr, c.loads);
        if (scene) {
            EXPECT_EQ(Planning()->GetTriangleCount(), 2u);
            EXPECT_EQ(Planning()->GetTagCount(), 2u);
            EXPECT_EQ(Planning()->GetTags()[1], 1u);
            // Four vertices of 12 bytes, six indices of 2 and two tags of 4 make 48 + 12 + 8 = 68
            // bytes on top of the object. The lists count by capacity, not size, at 16 bytes a
            // cylinder; list 0 stands for all three, which were filled alike.
            EXPECT_EQ(Planning()->GetMemorySize(),
                      sizeof(KQPlanningChunk) + 4 * 12 + 6 * 2 + 2 * 4 + 3 * Planning()->GetCylinders(0).Capacity() * 16);
        }
        Scene::Destroy();
    }
    // External: read from the nav-mesh file by its name alone; a missing one fails.
    mapw::Map external;
    external.navExternal = true;
    // The folder exists nowhere: the lookup uses fixture.nav alone, while the error message quotes
    // the path as written.
    external.navFile = "..\\elsewhere\\fixture.nav";
    ChannelCapture errors(0);
    EXPECT_EQ(Read(external), nullptr);
    EXPECT_NE(errors.Text().find("MAPLoader::LoadPlanning: Could not find file ..\\elsewhere\\fixture.nav"),
              std::string::npos);
    // Put mounts again, so the same description that failed just before now loads.
    Put("fixture.nav", mapw::WriteNav(grid(), 8.3f, qob::GuidOf("fixture.nav")));
    ASSERT_NE(Read(external), nullptr) << errors.Text();
    EXPECT_EQ(Planning()->GetVertexCount(), 4u);
    EXPECT_EQ(Planning()->GetCylinders(2).Size(), 1u);
    // A second nav mesh into the same chunk replaces the first.
    mapw::Map again;
    again.nav = grid();
    // The extra vertex is used by no triangle, which is allowed. It makes the count 5; had the new
    // mesh been appended to the old one, there would be 9.
    again.nav.vertices.push_back({2, 2, 0});
    ASSERT_NE(Read(again), nullptr);
    EXPECT_EQ(Planning()->GetVertexCount(), 5u);
}

TEST(PlanningChunkTest, AnEmptyChunkCountsItselfAndItsListsCapacities) {
    KQPlanningChunk chunk;
    std::uint32_t lists = 0;
    // Capacity is asked for, not assumed to be 0, because an empty list may already hold storage.
    for (std::uint32_t k = 0; k < 3; ++k) lists += chunk.GetCylinders(k).Capacity() * 16;
    EXPECT_EQ(chunk.GetMemorySize(), sizeof(KQPlanningChunk) + lists);
    chunk.GetCylinders(0).Add(KQBoundingSphere(KQVector3(1, 2, 3), 1.0f));
    chunk.GetCylinders(0).Add(KQBoundingSphere(KQVector3(4, 5, 6), 1.0f));
    chunk.GetCylinders(2).Add(KQBoundingSphere(KQVector3(1, 2, 3), 2.0f));
    // Pads every list to the longest, here two entries: list 1 gains both of its entries and list
    // 2 gains one.
    chunk.EvenCylinderLists();
    ASSERT_EQ(chunk.GetCylinders(1).Size(), 2u);
    ASSERT_EQ(chunk.GetCylinders(2).Size(), 2u);
    // The cylinder that was already there keeps its radius. A padding entry has radius 0 and, as
    // list 1 shows, takes its centre from the same position in the longer list: x 4 from entry 1
    // of list 0.
    EXPECT_FLOAT_EQ(chunk.GetCylinders(2)[0].GetRadius(), 2.0f);
    EXPECT_FLOAT_EQ(chunk.GetCylinders(2)[1].GetRadius(), 0.0f);
    EXPECT_FLOAT_EQ(chunk.GetCylinders(1)[1].GetCenter().x, 4.0f);
}

}  // namespace
