// Our converter on small token levels written by the map writer: what the token loader made
// of a level comes back from its converted form, stored lighting and occluder corners too.
#include <gtest/gtest.h>

#include <sstream>

#include "ConvWriter.h"
#include "MapWriter.h"
#include "assets/converted/ConvertedTestSupport.h"
#include "assets/map/MAPLoader.h"
#include "scene/node/KQStaticNode.h"
#include "scene/occluder/KQOccluder.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::BoxModel;

// Builds a level in memory, loads it with the token loader, converts the resulting live scene to
// bytes and loads those bytes with the fixture's converted loader. The second scene is then
// compared with the input and with the transform kept from the first. Both loaders publish their
// result through the one global Scene, so the first scene has to be destroyed before the second
// load, and the teardown destroys the last one before the base fixture goes.
class ConverterRoundTripTest : public tavrin::test::ConvertedTest {
protected:
    void TearDown() override {
        Scene::Destroy();
        ConvertedTest::TearDown();
    }
    Room* Room0() { return Scene::Get() ? Scene::Get()->GetRoom(0) : nullptr; }
};

TEST_F(ConverterRoundTripTest, StoredLightingAndOccluderCornersSurviveTheConversion) {
    qob::Model lit = BoxModel("lit.qob", 8.3f);
    lit.meshes[0].lightFormat = 3;  // baked vertex colours
    const auto vertices = static_cast<std::uint32_t>(lit.meshes[0].vertices.size());
    mapw::Map description;
    mapw::ModelEntry entry;
    entry.external = false;
    entry.model = lit;
    description.models.push_back(entry);
    mapw::Instance instance;
    instance.external = false;
    instance.id = lit.id;
    instance.matrix = mapw::Place(4, 0, 0, 90);
    instance.lightingStored = true;
    instance.lighting.lightingId = lit.id;
    // The stored record repeats the mesh's own light format and vertex count, and the instance
    // carries the model's own lighting id, so the token loader accepts the lighting as current.
    instance.lighting.meshes.push_back({3, vertices, -1});
    description.roomGroups.push_back({instance});
    mapw::Occluder convex;
    convex.kind = 41;
    convex.id = 12;
    convex.oneSided = true;
    convex.points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    description.occluders = {convex};

    MAPLoader map;
    std::istringstream in(mapw::WriteMap(description));
    Scene* scene = map.LoadMap("maps/lit.map", in, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(Room0()->GetStaticNodeCount(), 1u);
    // A copy by value: the node it comes from dies with the first scene, before the comparison
    // below.
    const KQTransform placed = Room0()->GetStaticNode(0)->GetTransform();
    ASSERT_TRUE(Room0()->GetStaticNode(0)->GetModel()->HasStaticLighting());
    std::string error;
    const std::string converted = conv::WriteXMAP(*scene, KQArray<KQMapGuid>(4), &error);
    ASSERT_FALSE(converted.empty()) << error;
    Scene::Destroy();

    KQArray<KQMapGuid> guids(4);
    ASSERT_TRUE(loader.LoadXMAP(KQString("lit.xmap"), converted, guids));
    Room* room = Room0();
    ASSERT_EQ(room->GetStaticNodeCount(), 1u);
    KQStaticNode* node = room->GetStaticNode(0);
    EXPECT_FLOAT_EQ(node->GetTransform().GetPosition().x, placed.GetPosition().x);
    // An off-diagonal element, which a rotation lost to the identity would turn to 0.
    EXPECT_FLOAT_EQ(node->GetTransform().GetRotation().m[1], placed.GetRotation().m[1]);
    auto* model = dynamic_cast<KQConvertedModel*>(node->GetModel());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->HasStaticLighting());
    ASSERT_EQ(model->GetStaticLighting().Size(), model->GetNumberOfMeshes());
    const KQStaticLighting& lighting = model->GetStaticLighting()[0];
    EXPECT_EQ(lighting.lightFormat, 3u);
    // Baked colours take four bytes a vertex.
    EXPECT_EQ(lighting.data.size, vertices * 4);
    EXPECT_EQ(lighting.stage, nullptr);
    ASSERT_EQ(room->GetOccluderCount(), 1u);
    auto* occluder = dynamic_cast<KQConvexOccluder*>(room->GetOccluder(0));
    ASSERT_NE(occluder, nullptr);
    EXPECT_EQ(occluder->GetIdentifier(), 12);
    EXPECT_TRUE(occluder->IsOneSided());
    ASSERT_EQ(occluder->GetNumberCorners(), 4u);
    // Corner 2 is the third point written, (1, 0, 1). The two before it have z 0, so flattened
    // corners would show here.
    EXPECT_FLOAT_EQ(occluder->GetCorner(2).z, 1.0f);
}

}  // namespace
