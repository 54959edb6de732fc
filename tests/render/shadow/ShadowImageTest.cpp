// A sun shadow on the headless GL backend: a grey ground seen from above and a small
// square floating over it; the square's depth map, compare-sampled in the receiver pass,
// darkens the ground behind it. Compared with a reference picture.
#include <gtest/gtest.h>

#include <vector>

#include "render/shader/KQShaderSystem.h"
#include "render/shader/ShaderTestSupport.h"
#include "render/shadow/ShadowTestSupport.h"
#include "support/HeadlessImageTest.h"

namespace {

using tavrin::test::Solid;
using tavrin::test::SphereNode;
using tavrin::test::SquareMesh;
using tavrin::test::TestShader;

// The room of the test: one sun, the ground as the only receiver, the square as caster.
class SquareScene final : public IKQShadowScene {
public:
    SquareScene(SquareMesh& ground, SquareMesh& square) : mGround(ground), mSquare(square) {}
    bool GetSunDirection(KQVector3& direction) const override {
        direction = KQVector3(0.25f, 0.15f, -1.0f).Normalized();
        return true;
    }
    void DrawCaster(IKQNode*, const KQShadowView& light) override { Draw(mSquare, light); }
    void DrawReceivers(const KQShadowView& camera, const KQShadowView&) override { Draw(mGround, camera); }
    void Draw(SquareMesh& mesh, const KQShadowView& view) {
        KQShaderCamera camera;
        camera.viewProjection = view.viewProjection;
        camera.position = view.position;
        KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), camera);
        const float bounds[4] = {0.0f, 0.0f, 0.0f, 10.0f};
        mShader.Draw(mesh, bounds, 100.0f);
    }
    // The plain textured pass of the picture before the shadows.
    void DrawPlain(SquareMesh& mesh, const KQShadowView& view) {
        Draw(mesh, view);
    }

private:
    SquareMesh& mGround;
    SquareMesh& mSquare;
    TestShader mShader;
};

class ShadowImageTest : public tavrin::test::HeadlessRendererTest {};

TEST_F(ShadowImageTest, ASquareCastsItsShadowOnTheGround) {
    gProjectedShadowSettings = KQProjectedShadowSettings();
    SquareMesh ground(4.0f, 0.0f, false, device);
    SquareMesh square(1.0f, 1.5f, true, device);
    ground.material.baseStage = KQTextureStage(Solid("ground", 200, 200, 190), 3, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    square.material.baseStage = KQTextureStage(Solid("square", 220, 60, 40), 3, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    SquareScene scene(ground, square);

    // The camera: straight down from 10 above, orthographic, 10 units across.
    KQShadowView camera = KQMakeShadowLightView(KQVector3(0.0f, 0.0f, 0.0f), 5.0f, KQVector3(0.0f, 0.0f, -1.0f), 4.0f);
    camera.viewport = KQPostViewport{0, 0, width, height};
    renderer->SetViewport(0, 0, width, height);
    device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    // The picture: ground and square through the textured pass.
    TestShader plain;
    for (SquareMesh* mesh : {&ground, &square}) {
        KQShaderCamera view;
        view.viewProjection = camera.viewProjection;
        KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), view);
        plain.DrawPrimaryPass(*mesh);
    }
    const std::vector<std::uint8_t> unshadowed = Frame();

    SphereNode caster(KQVector3(0.0f, 0.0f, 1.5f), 1.5f);
    renderer->AddShadowCaster(&caster);
    renderer->GetProjectedShadowManager()->DrawShadows(camera, scene);
    EXPECT_EQ(renderer->GetProjectedShadowManager()->GetDrawnShadowCount(), 1);
    renderer->RemoveShadowCaster(&caster);
    const std::vector<std::uint8_t> frame = Frame();
    ground.material = KQShaderMaterial();
    square.material = KQShaderMaterial();

    // The square is 1.5 above the ground; the sun leans +x, +y (the picture's left and up:
    // the camera looks down with its right along -x): the shadow lies offset that way, at
    // half strength (distance 8.5, value 0).
    const auto pixel = [&](float x, float y) {
        return std::pair{static_cast<std::uint32_t>((0.5f - x / 10.0f) * static_cast<float>(width)),
                         static_cast<std::uint32_t>((0.5f - y / 10.0f) * static_cast<float>(height))};
    };
    const auto [sx, sy] = pixel(0.0f, 0.0f);
    EXPECT_EQ(At(frame, sx, sy, 0), At(unshadowed, sx, sy, 0)) << "the square itself is not darkened";
    const auto [hx, hy] = pixel(1.2f, 0.7f);
    EXPECT_NEAR(At(frame, hx, hy, 0), At(unshadowed, hx, hy, 0) / 2, 3) << "the ground behind the square";
    const auto [lx, ly] = pixel(-3.0f, -3.0f);
    EXPECT_EQ(At(frame, lx, ly, 0), At(unshadowed, lx, ly, 0)) << "the ground in the sun";

    // Four by four pixels averaged into a 160 x 120 picture, its middle 64 x 64 compared.
    std::vector<std::uint8_t> small(static_cast<std::size_t>(64) * 64 * 4);
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (std::uint32_t dy = 0; dy < 4; ++dy) {
                    for (std::uint32_t dx = 0; dx < 4; ++dx) sum += At(frame, (48 + x) * 4 + dx, (28 + y) * 4 + dy, c);
                }
                small[(static_cast<std::size_t>(y) * 64 + x) * 4 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(sum / 16);
            }
        }
    }
    ExpectReference(small, 64, "shadowed_quad.png");
}

}  // namespace
