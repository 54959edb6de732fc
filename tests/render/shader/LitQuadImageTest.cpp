// A bump-mapped, specular quad lit by the sun and a point light, drawn by the core shader's
// passes through the GLSL programs of data/shaders/ on the headless GL backend, compared
// with the reference picture. TAVRIN_UPDATE_REFERENCES=1 writes the reference anew (look
// at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/shader/ShaderTestSupport.h"
#include "support/HeadlessImageTest.h"

namespace {

using tavrin::test::TestShader;

// Edge length shared by the quad, both textures and the compared crop. One texel therefore covers
// one object unit, and texel (x, y) of a map lands on the quad at (x, y).
constexpr int kSide = 64;

using tavrin::test::PackNormal;

// A quad of 64 x 64 object units at the top left of the screen, facing +z.
class QuadMesh final : public KQShaderMesh {
public:
    // Stream 0 is read by byte offset: position at 0, normal at 12, colour at 16, u and v at 20,
    // 28 bytes in all. A reordered or added field must agree with the layout DrawGeometry looks up
    // for format 2.
    struct Vertex {
        float x, y, z;
        std::uint32_t normal;
        std::uint32_t colour;
        float u, v;
    };
    // Stream 1, with the tangent at byte 0 and the binormal at byte 4. It is kept apart from
    // Vertex so that a pass without tangents can simply leave the stream out.
    struct Tangents {
        std::uint32_t tangent, binormal;
    };

    QuadMesh() {
        const float corners[4][2] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
        for (int i = 0; i < 4; ++i) {
            mVertices[i] = Vertex{corners[i][0], corners[i][1], 0.0f, PackNormal(0, 0, 1), 0xFF000000u,
                                  corners[i][0] / kSide, corners[i][1] / kSide};
            mTangents[i] = Tangents{PackNormal(1, 0, 0), PackNormal(0, 1, 0)};
        }
    }
    const KQShaderMaterial& GetShaderMaterial() const override { return material; }
    std::uint32_t GetLightingType() const override { return kDynamic; }
    bool HasTangentSpace() const override { return true; }
    const KQTextureStage& GetDarkMapStage() const override { return mDarkMap; }
    // Called by the shader once for a pass. The declaration and the number of streams both follow
    // the tangents flag and have to change together. The unnamed flag is ignored, as this mesh has
    // no lighting stream to add.
    void DrawGeometry(bool tangents, bool) override {
        plat::GfxDevice* device = renderer->GetDevice();
        KQSelectVertexAttributeFormat(FindVertexDeclaration(2, tangents, false, false));
        const plat::GfxStreamUP streams[2] = {{mVertices, sizeof(Vertex), sizeof mVertices},
                                              {mTangents, sizeof(Tangents), sizeof mTangents}};
        const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        // The comparison adds 1 only when the device accepts the draw, so a refused draw leaves
        // the count short of the six passes the test expects.
        draws += device->DrawStreamsUP(plat::kPrimTriangleList, 2, 4, streams, tangents ? 2 : 1, indices) ==
                 plat::kGfxOk;
    }

    KQShaderMaterial material;
    // Has to be set before the first draw, because DrawGeometry dereferences it without a check.
    KQRenderer* renderer = nullptr;
    int draws = 0;

private:
    Vertex mVertices[4];
    Tangents mTangents[4];
    KQTextureStage mDarkMap;
};

KQComPtr<IKQSurface> MakeSurface(const char* name, void (*fill)(int x, int y, std::uint8_t* rgba)) {
    KQComPtr<KQGeneratedSurface> surface = KQGeneratedSurface::Create(name, kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        // Texels are stored row by row, four bytes each: x = 3, y = 2 starts at byte (2 * 64 + 3)
        // * 4 = 524.
        for (int x = 0; x < kSide; ++x) fill(x, y, &surface->Pixels()[static_cast<std::size_t>(y * kSide + x) * 4]);
    }
    return KQComPtr<IKQSurface>(surface.Get());
}

// Warm stripes.
void BaseTexel(int x, int y, std::uint8_t* p) {
    // The sum x + y gives diagonal bands: sums 0 to 7 are light, 8 to 15 dark, 16 to 23 light
    // again.
    const bool stripe = ((x + y) / 8) % 2 == 0;
    p[0] = stripe ? 230 : 180;
    p[1] = stripe ? 200 : 150;
    p[2] = stripe ? 160 : 120;
    p[3] = 255;
}

// Four domes: normals leaning away from each dome's centre.
void BumpTexel(int x, int y, std::uint8_t* p) {
    // Each dome fills a 32 x 32 tile. Subtracting 15.5 puts the centre between texels 15 and 16,
    // so the offsets run evenly from -15.5 to 15.5.
    const float cx = static_cast<float>(x % 32) - 15.5f, cy = static_cast<float>(y % 32) - 15.5f;
    const float r = std::sqrt(cx * cx + cy * cy);
    float nx = 0.0f, ny = 0.0f;
    // Beyond radius 14 the normal stays (0, 0, 1), a flat rim. Inside it, the sideways part is
    // below 14 / 16 = 0.875, which leaves nz at about 0.48 or more.
    if (r < 14.0f) {
        nx = cx / 16.0f;
        ny = cy / 16.0f;
    }
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    // Maps -1..1 to 0..255 and truncates: a component of 0 is stored as 127 and a component of 1
    // as 255.
    p[0] = static_cast<std::uint8_t>((nx * 0.5f + 0.5f) * 255.0f);
    p[1] = static_cast<std::uint8_t>((ny * 0.5f + 0.5f) * 255.0f);
    p[2] = static_cast<std::uint8_t>((nz * 0.5f + 0.5f) * 255.0f);
    p[3] = 255;
}

class LitQuadImageTest : public tavrin::test::HeadlessRendererTest {};

TEST_F(LitQuadImageTest, ABumpMappedQuadLitBySunAndPointLightDrawsAsTheReference) {
    ASSERT_NE(KQShaderManager::Get(), nullptr);
    ASSERT_EQ(KQShaderManager::Get()->FindPixelShader("psBumpPoint"), plat::kGfxOk);
    tavrin::test::AmbientRoom room(0.15f);
    gCoreShaderSettings = KQCoreShaderSettings();
    // Makes the shader draw its separate passes, which the count of six below depends on.
    gCoreShaderSettings.useMultipassPipeline = true;

    KQShaderLightSet& lights = KQShaderLightSet::Get();
    KQShaderLight& sun = lights.GetSun();
    sun = KQShaderLight();
    sun.type = KQShaderLight::kDirectional;
    sun.direction = KQVector3(0.5f, 0.4f, -0.75f).Normalized();
    sun.color = KQColor(0.7f, 0.6f, 0.5f, 1.0f);
    KQShaderLight lamp;
    lamp.type = KQShaderLight::kPoint;
    lamp.position = KQVector3(48.0f, 16.0f, 24.0f);
    lamp.color = KQColor(0.2f, 0.4f, 0.9f, 1.0f);
    lamp.attenuationEnd = 80.0f;
    // The shared list keeps the address of this local lamp, so ClearLists has to run before the
    // test returns. The checks in between are EXPECTs, which do not leave the function early.
    lights.GetList(KQShaderLightSet::kNodeLights).push_back(&lamp);

    KQShaderCamera camera;
    // Row-vector matrix with w fixed at 1: x becomes x / 320 - 1 and y becomes 1 - y / 240. Object
    // (0, 0) is the top left corner (-1, 1), and on a 640 x 480 target one unit is one pixel.
    camera.viewProjection = KQMatrix(1.0f / 320.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f / 240.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     -0.001f, 0.0f, -1.0f, 1.0f, 0.5f, 1.0f);
    camera.position = KQVector3(32.0f, 32.0f, 200.0f);
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), camera);

    QuadMesh mesh;
    mesh.renderer = renderer;
    mesh.material.baseStage = KQTextureStage(MakeSurface("base", BaseTexel), 0, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    mesh.material.bumpStage = KQTextureStage(MakeSurface("bump", BumpTexel), 0, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    mesh.material.specularPower = 16.0f;
    mesh.material.specularColor = KQColor(0.6f, 0.6f, 0.6f, 1.0f);

    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    renderer->SetViewport(0, 0, renderer->GetScreenWidth(), renderer->GetScreenHeight());
    device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    // A sphere around the quad's centre: half the diagonal is 32 * 1.414 = 45.3, rounded up to 46.
    const float bounds[4] = {32.0f, 32.0f, 0.0f, 46.0f};
    TestShader shader;
    shader.Draw(mesh, bounds, 64.0f);
    // Ambient, sun and lamp per pixel, the texture, sun and lamp specular.
    EXPECT_EQ(mesh.draws, 6);

    const std::vector<std::uint8_t> frame = Frame();
    const std::vector<std::uint8_t> pixels = Crop(frame, 0, 0, kSide);

    // The lists and settings are global, so they are put back once the frame has been read and
    // before the picture is judged.
    lights.ClearLists();
    gCoreShaderSettings = KQCoreShaderSettings();
    mesh.material = KQShaderMaterial();

    // Whatever the reference: lit, not flat, blue-tinted near the lamp, black off the quad.
    auto at = [&](int x, int y, int c) { return static_cast<int>(pixels[static_cast<std::size_t>(y * kSide + x) * 4 + c]); };
    // The lamp hangs 24 units above (48, 16), but is about 61 units from (8, 56), where its light
    // has mostly faded towards the end at 80.
    EXPECT_GT(at(48, 16, 2), at(8, 56, 2)) << "the lamp adds blue where it is near";
    int low = 255, high = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            low = std::min(low, at(x, y, 0));
            high = std::max(high, at(x, y, 0));
        }
    }
    EXPECT_GT(high - low, 40) << "the bumps shade the quad";
    EXPECT_GT(low, 10) << "every pixel has at least the ambient light";
    EXPECT_EQ(frame[static_cast<std::size_t>(200 * width + 200) * 4], 0) << "nothing drawn off the quad";

    ExpectReference(pixels, kSide, "lit_bump_quad.png");
}

}  // namespace
