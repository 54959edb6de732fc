// Decals on a room's static geometry and on actors, and the sample scorch mark drawn on the
// headless GL backend through data/shaders/ with data/textures/scorch_mark.kqb.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/KQModSystem.h"
#include "platform/gfx/GfxDevice.h"
#include "render/shader/KQShaderManager.h"
#include "scene/camera/KQCamera.h"
#include "scene/decal/DecalEffect.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedModel.h"
#include "scene/model/KQModelTemplate.h"
#include "scene/node/KQNode.h"
#include "scene/node/KQStaticNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Room.h"
#include "support/HeadlessImageTest.h"
#include "support/TestDrives.h"

namespace {

// A 10 x 10 floor at z = 0 facing up, as the one mesh of a converted model (format 0:
// position, colour, texture coordinates).
struct Floor {
    struct Vertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };
    Vertex vertices[4] = {{-5.0f, -5.0f, 0.0f, 0xFF808080u, 0.0f, 0.0f},
                          {5.0f, -5.0f, 0.0f, 0xFF808080u, 1.0f, 0.0f},
                          {5.0f, 5.0f, 0.0f, 0xFF808080u, 1.0f, 1.0f},
                          {-5.0f, 5.0f, 0.0f, 0xFF808080u, 0.0f, 1.0f}};
    std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    KQMaterial material{0};
    KQModelTemplate modelTemplate;
    KQConvertedModel model{0};

    Floor() {
        KQMeshRecord record;
        record.material = &material;
        record.indices = indices;
        record.indexCount = 6;
        record.vertices = KQResourceData{reinterpret_cast<const std::uint8_t*>(vertices), sizeof(vertices)};
        record.vertexFormat = 0;
        record.vertexCount = 4;
        record.sphere = KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), 7.1f);
        modelTemplate.GetMeshes().Add(record);
        model.SetTemplate(&modelTemplate);
    }
    // A room holding the floor at each of the offsets.
    void Fill(Room& room, const std::vector<KQVector3>& offsets) {
        for (const KQVector3& offset : offsets) {
            auto* node = new KQStaticNode();
            node->SetModel(&model);
            KQTransform transform;
            transform.SetTranslation(offset);
            node->SetTransform(transform);
            room.AddStaticNode(node);
        }
    }
};

class DecalRoomTest : public testing::Test {
protected:
    void SetUp() override {
        DecalEffect::Initialize();
        ASSERT_TRUE(tavrin::test::WriteHostFile(
            'd', "effects/decals/spot.xml",
            "<DecalEffect><Name>spot</Name><Duration>1000</Duration><Width>1</Width><Length>1</Length>"
            "<CullMode>1</CullMode></DecalEffect>"));
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
        ASSERT_NE(DecalEffect::LoadTemplate("effects/decals/spot.xml"), nullptr);
    }
    void TearDown() override {
        DecalEffect::ReleaseAll();
        DecalEffect::Shutdown();
    }
    static DecalEffect* PlaceAbove(Room* room, Actor* actor, const KQVector3& direction = KQVector3(0.0f, 0.0f, -1.0f)) {
        DecalEffect* decal = DecalEffect::Create(KQString("spot"), KQVector3(0.0f, 0.0f, 2.0f), direction, room, actor,
                                                 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        if (!decal) return nullptr;
        DecalEffect::UpdateAll(0.0f);
        DecalEffect::UpdateAll(1.0f);
        return decal;
    }
    std::unique_ptr<KQModSystem> mods;
};

TEST_F(DecalRoomTest, ProjectsOntoTheRoomsStaticNodesOnce) {
    Floor floor;
    Room room;
    // The floor below the decal, the same floor far to the side, and one above the projector.
    floor.Fill(room, {KQVector3(0.0f, 0.0f, 0.0f), KQVector3(40.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 10.0f)});
    DecalEffect* decal = PlaceAbove(&room, nullptr);
    ASSERT_NE(decal, nullptr);
    ASSERT_TRUE(decal->IsGeometryBuilt());
    ASSERT_EQ(decal->GetNumVertices(), 6u);
    // World positions of the first floor, with the decal's centre in the texture's middle.
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(decal->GetVertices()[i].z, 0.0f);
    DecalEffect::UpdateAll(2.0f);
    EXPECT_EQ(decal->GetNumVertices(), 6u);

    // Looking up at nothing: shown, but no triangles (the floors face away or lie outside).
    DecalEffect* up = PlaceAbove(&room, nullptr, KQVector3(0.0f, 0.0f, 1.0f));
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->IsActivated());
    EXPECT_EQ(up->GetNumVertices(), 0u);
}

TEST_F(DecalRoomTest, StaysListedOnItsActorsNodeUntilEitherGoes) {
    auto* actor = new Actor(1);
    actor->SetNode(new KQNode());
    DecalEffect* decal = PlaceAbove(nullptr, actor);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(actor->GetNode()->GetNumberOfDecals(), 1u);
    DecalEffect::Release(decal);
    EXPECT_EQ(actor->GetNode()->GetNumberOfDecals(), 0u);

    // The actor goes first: its node releases the decal.
    ASSERT_NE(PlaceAbove(nullptr, actor), nullptr);
    EXPECT_EQ(DecalEffect::GetActiveCount(), 1);
    delete actor;
    EXPECT_EQ(DecalEffect::GetActiveCount(), 0);
}

class DecalImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    // The mark's files go on the drive before the fixture's disc mod lists it.
    void SetUp() override {
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::string data = tavrin::test::SourceDir() + "/data/";
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', data + "textures/scorch_mark.kqb", "decalimage/textures/scorch_mark.kqb"));
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', data + "effects/decals/scorch_mark.xml",
                                               "decalimage/effects/decals/scorch_mark.xml"));
        HeadlessRendererTest::SetUp();
    }
};

TEST_F(DecalImageTest, TheSampleScorchMarkDarkensTheFloorBelowIt) {
    ASSERT_NE(KQShaderManager::Get(), nullptr);

    std::vector<std::uint8_t> frame;
    std::uint32_t vertices = 0;
    {
        DecalEffect::Initialize();
        Floor floor;
        Room room;
        floor.Fill(room, {KQVector3(0.0f, 0.0f, 0.0f)});
        ASSERT_NE(DecalEffect::LoadTemplate("effects/decals/scorch_mark.xml"), nullptr);
        DecalEffect* decal = DecalEffect::Create(KQString("scorch_mark"), KQVector3(0.0f, 0.0f, 1.0f),
                                                 KQVector3(0.0f, 0.0f, -1.0f), &room, nullptr, 1.0f, 0.0f, 0.0f,
                                                 0.0f, 1.0f);
        ASSERT_NE(decal, nullptr);
        DecalEffect::UpdateAll(0.0f);
        DecalEffect::UpdateAll(16.0f);
        vertices = decal->GetNumVertices();
        ASSERT_NE(decal->GetTexture().Get(), nullptr);

        KQCamera camera;
        camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
        camera.SetPerspectiveFov(1.0f, static_cast<float>(width) / static_cast<float>(height), 0.1f, 50.0f);
        camera.SetView(KQVector3(0.0f, 0.0f, 4.0f), KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 1.0f, 0.0f));
        camera.UpdateMatrices();
        renderer->SetViewport(0, 0, width, height);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFFC0C0C0u, 1.0f, 0);
        DecalEffect::DrawAll(&camera);
        frame = Frame();
        DecalEffect::ReleaseAll();
        DecalEffect::Shutdown();
    }

    EXPECT_EQ(vertices, 6u);
    auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &frame[(static_cast<std::size_t>(y) * width + x) * 4]; };
    // The mark's centre is soot, nearly black; the floor beyond its edge keeps the clear colour.
    const std::uint8_t* centre = pixel(width / 2, height / 2);
    EXPECT_LT(centre[0], 60);
    EXPECT_LT(centre[1], 60);
    EXPECT_LT(centre[2], 60);
    for (const auto& [x, y] : {std::pair{width / 20, height / 2}, std::pair{width / 2, height / 20},
                               std::pair{width - 2, height - 2}}) {
        const std::uint8_t* p = pixel(x, y);
        EXPECT_NEAR(p[0], 0xC0, 2) << x << "," << y;
        EXPECT_NEAR(p[1], 0xC0, 2) << x << "," << y;
    }
    // Between them the mark fades: some pixel on the way out is neither soot nor floor.
    bool fading = false;
    for (std::uint32_t x = width / 2; x < width; ++x) {
        const std::uint8_t v = pixel(x, height / 2)[1];
        fading = fading || (v > 80 && v < 170);
    }
    EXPECT_TRUE(fading);
}

}  // namespace
