// The sample effects of data/effects/ drawn on the headless GL backend through data/shaders/
// over a lit floor seen from above: the default tracer halfway along its run, the small
// muzzle flash at its full radius and the smoke puff 500 ms after it started, each against
// its reference picture (TAVRIN_UPDATE_REFERENCES=1 writes them anew: look at them), and the
// explosion light brightening the floor round it until it is released.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/math/KQRandom.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/kinds/ProjectileEffect.h"
#include "render/KQLightSet.h"
#include "render/resources/KQMaterialManager.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderLight.h"
#include "scene/camera/KQCamera.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedModel.h"
#include "scene/model/KQModelTemplate.h"
#include "scene/node/KQStaticNode.h"
#include "scene/particles/KQParticleSystem.h"
#include "scene/portal/Room.h"
#include "support/HeadlessImageTest.h"
#include "support/TestDrives.h"

namespace {

// A 16 x 16 floor at z = 0 facing up, in 16 x 16 cells (the lights reach its vertices),
// as the one mesh of a converted model of vertex format 2.
struct LitFloor {
    // The vertices are handed over as raw bytes, so the order and size of these fields must match
    // vertex format 2: position, packed normal, colour and texture coordinates.
    struct Vertex {
        float x, y, z;
        std::uint32_t normal;
        std::uint32_t color;
        float u, v;
    };
    static constexpr int kCells = 16;
    // The floor runs from -8 to 8 both ways, which makes each cell one unit wide.
    static constexpr float kHalf = 8.0f;
    // The mesh record points into these two vectors, so they must not grow or go while the model
    // is in use.
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    KQComPtr<KQMaterial> material;
    KQModelTemplate modelTemplate;
    // Declared after the template it points at, so it is destroyed first. As that pointer leads to
    // a member of this struct, a LitFloor must stay where it was built.
    KQConvertedModel model{0};

    explicit LitFloor(KQDirect3DRenderer* renderer) {
        material = renderer->GetMaterialManager().CreateMaterial<KQMaterial>(0);
        material->SetStage0(KQTextureStage(tavrin::test::Solid("floorgrey", 150, 150, 150), 0, 1.0f, 1.0f, 0.0f, 0.0f, 1));
        const std::uint32_t up = KQPackNormal(KQVector3(0.0f, 0.0f, 1.0f));
        // 16 cells need 17 points each way, so both loops include kCells. That makes 289 vertices,
        // well within 16-bit indices.
        for (int row = 0; row <= kCells; ++row) {
            for (int column = 0; column <= kCells; ++column) {
                const float u = static_cast<float>(column) / kCells, v = static_cast<float>(row) / kCells;
                // Row 0 lies at y = 8 and rows go down from there. Row 4, column 12 has u = 0.75
                // and v = 0.25, which puts it at x = -8 + 16 * 0.75 = 4 and y = 8 - 16 * 0.25 = 4.
                vertices.push_back(Vertex{-kHalf + 2.0f * kHalf * u, kHalf - 2.0f * kHalf * v, 0.0f, up, 0xFF909090u,
                                          u, v});
            }
        }
        for (int row = 0; row < kCells; ++row) {
            for (int column = 0; column < kCells; ++column) {
                // A row holds kCells + 1 points, so row 1, column 2 is vertex 1 * 17 + 2 = 19.
                const auto at = [](int r, int c) { return static_cast<std::uint16_t>(r * (kCells + 1) + c); };
                // Two triangles that share the cell's diagonal. For the first cell they are 0, 18,
                // 1 and 0, 17, 18.
                for (std::uint16_t i : {at(row, column), at(row + 1, column + 1), at(row, column + 1), at(row, column),
                                        at(row + 1, column), at(row + 1, column + 1)}) {
                    indices.push_back(i);
                }
            }
        }
        KQMeshRecord record;
        record.material = material.Get();
        record.shaderType = 1;
        record.indices = indices.data();
        record.indexCount = static_cast<std::uint32_t>(indices.size());
        // The size is in bytes, not vertices; vertexCount below gives the number.
        record.vertices = KQResourceData{reinterpret_cast<const std::uint8_t*>(vertices.data()),
                                         static_cast<std::uint32_t>(vertices.size() * sizeof(Vertex))};
        record.vertexFormat = 2;
        record.vertexCount = static_cast<std::uint32_t>(vertices.size());
        // The corners lie 8 * 1.414 = 11.3 from the centre, so a radius of 12 holds the whole
        // floor.
        record.sphere = KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), kHalf * 1.5f);
        modelTemplate.GetMeshes().Add(record);
        modelTemplate.SetBoundingSphere(record.sphere);
        model.SetTemplate(&modelTemplate);
    }
    // The node keeps a pointer to this floor's model, so the room has to be let go before the
    // floor.
    void Fill(Room& room) {
        auto* node = new KQStaticNode();
        node->SetModel(&model);
        node->SetTransform(KQTransform());
        room.AddStaticNode(node);
    }
};

// Sets up a renderer, a floor in a room and a camera 12 above it. Each test loads a definition,
// starts one effect, moves its clock by hand with UpdateAll, draws the floor and reads the frame
// back. The first update stamps the start, so the age of an effect is the last time passed less
// 1000.
class EffectImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    // The sample definitions and their textures go on the drive before the fixture's disc
    // mod lists it.
    void SetUp() override {
        // The skip leaves SetUp before the renderer exists, and TearDown still runs after it,
        // which is why it asks for the renderer first.
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::string data = tavrin::test::SourceDir() + "/data/";
        for (const char* texture : {"fx_flash.kqb", "fx_puff.kqb", "fx_streak.kqb"}) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', data + "textures/" + texture,
                                                   std::string("effectimage/textures/") + texture));
        }
        for (const char* definition : {"default_tracer.eft", "muzzle_flash_small.eft", "smoke_puff.eft",
                                       "dust_puff.eft", "explosion_light.eft"}) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', data + "effects/" + definition,
                                                   std::string("effectimage/effects/") + definition));
        }
        HeadlessRendererTest::SetUp();
        // The base may come back without a renderer; the pools, the floor and the camera are then
        // left alone.
        if (!renderer) return;
        // The settings are global. Going back to their defaults keeps what another test changed
        // out of the pictures.
        gCoreShaderSettings = KQCoreShaderSettings();
        ProjectileEffect::InitPool();
        BillboardEffect::InitPool();
        ParticleEffect::InitPool();
        floor = std::make_unique<LitFloor>(renderer);
        room = std::make_unique<Room>();
        floor->Fill(*room);
        camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
        camera.SetPerspectiveFov(1.0f, static_cast<float>(width) / static_cast<float>(height), 0.5f, 60.0f);
        // Looks straight down with y up on the screen, so points of equal y and height fall on the
        // same row of pixels.
        camera.SetView(KQVector3(0.0f, 0.0f, 12.0f), KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 1.0f, 0.0f));
        camera.UpdateMatrices();
    }
    void TearDown() override {
        // Without a renderer SetUp stopped before the pools were made, so there is nothing of them
        // to release.
        if (renderer) {
            camera.BeginAccumulating();  // nothing queued outlives the pooled systems
            // For each kind the live effects are released before the pool that holds them is shut
            // down.
            ProjectileEffect::ReleaseAll();
            ProjectileEffect::ShutdownPool();
            BillboardEffect::ReleaseAll();
            BillboardEffect::ShutdownPool();
            ParticleEffect::ReleaseAll();
            ParticleEffect::ShutdownPool();
            LightEffect::ReleaseAll();
            KQShaderLightSet::Get().ClearLists();
        }
        // The floor's material goes before the renderer.
        room.reset();
        // Comes after the room, whose node still points at this floor's model.
        floor.reset();
        HeadlessRendererTest::TearDown();
    }
    // Clears the frame and draws the floor over the fixture's ambient light, lit by the
    // room's dynamic lights, which the renderer's light set takes for the floor's draw.
    void DrawFloor() {
        // With culling off the floor shows whichever way its triangles wind.
        device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
        renderer->SetViewport(0, 0, width, height);
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF202020u, 1.0f, 0);
        KQLightSet& lights = renderer->GetLightSet();
        lights.SetSunLight(&sun);
        // The lights are added before the draw and taken off again once the camera has ended its
        // pass. Left in, they would be added a second time by the next call, and a released light
        // would still be listed.
        for (KQLight* light : room->GetDynamicLights()) lights.AddNodeLight(light);
        floor->model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
        camera.EndAccumulating();
        for (KQLight* light : room->GetDynamicLights()) lights.RemoveNodeLight(light);
        lights.SetSunLight(nullptr);
    }
    // Every fourth pixel of the frame.
    std::vector<std::uint8_t> Picture() { return Sample(Frame(), 0, 0, width / 4, height / 4, 4); }

    tavrin::test::AmbientRoom ambient{0.3f};
    // A dim moon straight above.
    KQLight sun{kLightDirectional, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, -1.0f),
                KQColor(0.2f, 0.2f, 0.25f, 1.0f), 0.0f, 1.0f, 45.0f};
    // Built in SetUp once the renderer exists and reset in TearDown while it still does, which a
    // plain member could not do.
    std::unique_ptr<LitFloor> floor;
    std::unique_ptr<Room> room;
    KQCamera camera;
};

TEST_F(EffectImageTest, TheDefaultTracerHalfwayAlongItsRun) {
    ASSERT_NE(ProjectileEffect::LoadTemplate("effects/default_tracer.eft"), nullptr);
    ProjectileEffect* tracer = ProjectileEffect::Create(KQString("default_tracer"), KQVector3(-6.0f, -1.0f, 1.0f),
                                                        KQVector3(6.0f, 1.0f, 1.0f), nullptr, nullptr, 6.0f, 0.0f);
    ASSERT_NE(tracer, nullptr);
    // With a lifetime of 0 both updates below would fall at the same time and there would be no
    // halfway point.
    ASSERT_GT(tracer->GetLifetime(), 0.0f);
    const float half = tracer->GetLifetime() * 0.5f;
    ProjectileEffect::UpdateAll(1000.0f, &camera);
    // Half the lifetime after the stamp at 1000, the tracer is midway between its end points, over
    // the middle of the floor.
    ProjectileEffect::UpdateAll(1000.0f + half, &camera);
    ASSERT_EQ(ProjectileEffect::GetLiveCount(), 1);
    DrawFloor();
    // The floor alone is sampled first and the tracer then drawn over the same frame, so any
    // difference comes from the tracer. This holds even while the reference is being written anew,
    // when comparing with it would prove nothing.
    const std::vector<std::uint8_t> before = Picture();
    ProjectileEffect::DrawAll(&camera);
    const std::vector<std::uint8_t> pixels = Picture();
    EXPECT_NE(pixels, before) << "the tracer shows";
    ExpectReference(pixels, width / 4, height / 4, "default_tracer_halfway.png", "effects");
}

TEST_F(EffectImageTest, TheSmallMuzzleFlashAtItsFullRadius) {
    ASSERT_NE(BillboardEffect::LoadTemplate("effects/muzzle_flash_small.eft"), nullptr);
    BillboardEffect* flash = BillboardEffect::Create(KQString("muzzle_flash_small"), KQVector3(0.0f, 0.0f, 1.0f),
                                                     nullptr, 6.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(flash, nullptr);
    BillboardEffect::UpdateAll(1000.0f);
    BillboardEffect::UpdateAll(1030.0f);
    // The start's scale of 6 times a radius of 0.5, reached 30 ms after the start. Checking it
    // first tells a wrong moment from a wrong drawing.
    EXPECT_NEAR(flash->GetTransform().GetScale(), 6.0f * 0.5f, 1e-3f) << "the full radius";
    DrawFloor();
    BillboardEffect::DrawAll(&camera);
    ExpectReference(Picture(), width / 4, height / 4, "muzzle_flash_full_radius.png", "effects");
}

TEST_F(EffectImageTest, TheSmokePuff500MsAfterItStarted) {
    // Seeded before the effect is created, so that the particles draw the same random numbers on
    // each run and the picture can be compared.
    gEffectsRandom.Seed(1234);
    ASSERT_NE(ParticleEffect::LoadTemplate("effects/smoke_puff.eft"), nullptr);
    ASSERT_NE(ParticleEffect::LoadTemplate("effects/dust_puff.eft"), nullptr);
    // Blown out sideways, as from a muzzle.
    ParticleEffect* smoke = ParticleEffect::Create(KQString("smoke_puff"), KQVector3(-2.0f, 0.0f, 0.5f),
                                                   KQVector3(1.0f, 0.0f, 0.4f), nullptr, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(smoke, nullptr);
    // 26 updates, at 1000, 1020 and so on up to 1500. Steps of 20 add up exactly in a float, so
    // the last one at 500 is not lost to rounding.
    for (float t = 0.0f; t <= 500.0f; t += 20.0f) ParticleEffect::UpdateAll(1000.0f + t);
    // Guards the picture: a floor with hardly any smoke must not pass for the reference.
    EXPECT_GT(smoke->GetSystem()->GetNumberOfUsedParticles(), 10u);
    DrawFloor();
    ParticleEffect::DrawAll(&camera);
    camera.EndAccumulating();  // blended particles wait for the end of the pass
    ExpectReference(Picture(), width / 4, height / 4, "smoke_puff_500ms.png", "effects");
}

TEST_F(EffectImageTest, TheExplosionLightBrightensTheFloorRoundItUntilReleased) {
    // The floor without the light is what each brightness below is measured against. The whole
    // frame is kept here, not every fourth pixel, because the points are looked up by their screen
    // place.
    DrawFloor();
    const std::vector<std::uint8_t> unlit = Frame();
    ASSERT_NE(LightEffect::LoadTemplate("effects/explosion_light.eft"), nullptr);
    const KQVector3 at(2.0f, 1.0f, 1.0f);
    // Both points are the same, so the light stays where it is. It is given the room because the
    // floor is lit by the room's list of dynamic lights.
    LightEffect* light = LightEffect::Create(KQString("explosion_light"), at, at, nullptr, nullptr, room.get(), nullptr,
                                             1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(light, nullptr);
    LightEffect::UpdateAll(1000.0f);
    // The update at 1000 stamps the start and this one is past the delay of 0, so by now the light
    // has joined the room.
    LightEffect::UpdateAll(1050.0f);
    ASSERT_EQ(room->GetDynamicLights().Size(), 1u);
    DrawFloor();
    const std::vector<std::uint8_t> lit = Frame();

    // The light's place on the screen, a point on the floor near it, and a corner far from it.
    const auto screen = [&](const KQVector3& p, std::uint32_t& sx, std::uint32_t& sy) {
        // The point is a row vector with w = 1, so it stands to the left of the matrix.
        const KQVector4 clip = KQVector4(p.x, p.y, p.z, 1.0f) * camera.GetViewProjectionMatrix();
        // Dividing by w gives -1 to 1 across the screen, which is moved to 0 to 1 and scaled: a
        // clip.x of 0 lands at half the width.
        sx = static_cast<std::uint32_t>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width));
        // Turned over, because y goes up in clip space and pixel rows go down.
        sy = static_cast<std::uint32_t>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(height));
    };
    std::uint32_t x = 0, y = 0, nx = 0, ny = 0;
    // The light hangs at height 1, so the point measured is the floor right below it. The second
    // is three units to its left, at x = -1.
    screen(KQVector3(at.x, at.y, 0.0f), x, y);
    screen(KQVector3(at.x - 3.0f, at.y, 0.0f), nx, ny);
    // Checked before the pixels are read. ny needs no check of its own: both points have the same
    // y and height and so share a row.
    ASSERT_LT(x, width);
    ASSERT_LT(y, height);
    ASSERT_LT(nx, width);
    // The wanted gain falls with distance: more than 40 right below the light, more than 10 three
    // units away.
    EXPECT_GT(At(lit, x, y, 0), At(unlit, x, y, 0) + 40) << "brighter below the light";
    EXPECT_GT(At(lit, nx, ny, 0), At(unlit, nx, ny, 0) + 10) << "and round it";
    // Compares two channels of the same pixel. The moon is slightly stronger in blue, so the lead
    // of the first channel over the third has to come from the light.
    EXPECT_GT(At(lit, nx, ny, 0), At(lit, nx, ny, 2) + 5) << "in the light's warm colour";
    EXPECT_NEAR(At(lit, 4, height - 4, 0), At(unlit, 4, height - 4, 0), 3) << "the far corner is out of its reach";

    // The release must take the light out of the room, or the next DrawFloor would still hand it
    // to the renderer.
    LightEffect::Release(light);
    EXPECT_EQ(room->GetDynamicLights().Size(), 0u);
    DrawFloor();
    const std::vector<std::uint8_t> after = Frame();
    EXPECT_NEAR(At(after, x, y, 0), At(unlit, x, y, 0), 3) << "released, the floor is as it was";
}

}  // namespace
