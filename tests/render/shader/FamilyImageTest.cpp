// One picture per family of batch shaders, drawn through DrawMeshWithShader and the GLSL
// programs of data/shaders/ on the headless GL backend and compared with the reference
// pictures: a standard mesh with a detail map, a swaying tree branch with alpha-tested
// leaves, and a skinned strip bent by its second bone. TAVRIN_UPDATE_REFERENCES=1 writes
// the references anew (look at them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/shader/KQShaderTable.h"
#include "render/shader/ShaderTestSupport.h"
#include "render/shader/family/KQFoliageParams.h"
#include "support/HeadlessImageTest.h"

namespace {

// A 64 x 64 grid is drawn with real programs, read back from the frame, checked at a few telling
// pixels and then compared with a stored picture. SetUp prepares sun, camera and a black frame;
// each test then builds a GridMesh, asserts the chosen shader index and calls DrawMeshWithShader.
// The shader calls back into DrawGeometry, which packs the vertices for the mesh's format and
// counts the draws that succeed. Grid, textures and captured square share this side, so one texel
// falls on one pixel. Wind and skin palette are global and are reset once the mesh is drawn.
constexpr int kSide = 64;

using tavrin::test::PackNormal;

// A grid of (columns + 1) x (rows + 1) vertices over the 64 x 64 square at the top left of
// the screen, facing +z; height gives each vertex's z. Vertex format 2, or 10 with two bone
// weights (bone 0 at the top row, bone 1 at the bottom).
class GridMesh final : public KQShaderMesh {
public:
    struct Vertex {
        float x, y, z;
        std::uint32_t normal;
        std::uint32_t colour;
        float u, v;
    };
    // Format 2 is the plain vertex (28 bytes); format 6 adds texture sets 1 and 2 (44
    // bytes); format 10 adds four bone indices and three weights (52 bytes with padding).
    struct FullVertex {
        Vertex plain;
        float uv1[2], uv2[2];
        std::int16_t bones[4];
        float weights[3];
    };

    // Positions are in pixels: four columns give x = 0, 16, 32, 48 and 64. Both counts must be
    // above 0, since they are divisors.
    GridMesh(std::uint32_t kind, std::uint32_t format, int columns, int rows, float (*height)(float x, float y))
        : mKind(kind), mFormat(format) {
        for (int r = 0; r <= rows; ++r) {
            for (int c = 0; c <= columns; ++c) {
                const float x = static_cast<float>(kSide * c) / static_cast<float>(columns);
                const float y = static_cast<float>(kSide * r) / static_cast<float>(rows);
                // Runs from 0 at the top row to 1 at the bottom. The bone weights 1 - down and
                // down always add up to 1; the middle of four rows has 0.5 and 0.5.
                const float down = static_cast<float>(r) / static_cast<float>(rows);
                // Texture set 1 runs to 2, so a map on it repeats twice across the square, while
                // set 2 equals the base coordinates.
                FullVertex v{{x, y, height(x, y), PackNormal(0, 0, 1), 0xFFFFFFFFu, x / kSide, y / kSide},
                             {2.0f * x / kSide, 2.0f * y / kSide},
                             {x / kSide, y / kSide},
                             {0, 1, 0, 0},
                             {1.0f - down, down, 0.0f}};
                mVertices.push_back(v);
            }
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Vertices lie row by row with columns + 1 in each, so in a grid of four columns
                // at(1, 2) is 7. The 16-bit result limits the grid to 65536 vertices.
                const auto at = [&](int rr, int cc) { return static_cast<std::uint16_t>(rr * (columns + 1) + cc); };
                for (std::uint16_t i : {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1),
                                        at(r + 1, c)})
                    mIndices.push_back(i);
            }
        }
    }
    const KQShaderMaterial& GetShaderMaterial() const override { return material; }
    std::uint32_t GetLightingType() const override { return kDynamic; }
    // Without tangents the mesh stays clear of the bump-mapped programs.
    bool HasTangentSpace() const override { return false; }
    const KQTextureStage& GetDarkMapStage() const override { return mDarkMap; }
    std::uint32_t GetShaderType() const override { return mKind; }
    std::uint32_t GetVertexFormat() const override { return mFormat; }
    void GetBoundingSphere(float sphere[4]) const override {
        sphere[0] = sphere[1] = kSide / 2.0f;
        sphere[2] = 0.0f;
        // Half the diagonal of the square is 45.25; 64 x 0.71 = 45.44 lies just above it, so the
        // sphere reaches the corners.
        sphere[3] = kSide * 0.71f;
    }
    void DrawGeometry(bool, bool) override {
        plat::GfxDevice* device = gRenderer->GetDevice();
        // The declaration and the packing below both follow mFormat and must agree byte for byte.
        KQSelectVertexAttributeFormat(FindVertexDeclaration(mFormat, false, false, false));
        std::vector<std::uint8_t> bytes;
        const auto put = [&bytes](const void* data, std::size_t size) {
            const auto* p = static_cast<const std::uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + size);
        };
        // Format 6 is 28 + 8 + 8 = 44 bytes. Format 10 is 28 + 8 + 12 = 48 and takes 4 bytes of
        // padding to reach 52.
        const std::size_t stride = mFormat == 6 ? 44 : mFormat == 10 ? 52 : 28;
        for (const FullVertex& v : mVertices) {
            const std::size_t start = bytes.size();
            put(&v.plain, 28);
            if (mFormat == 6) {
                put(v.uv1, sizeof v.uv1);
                put(v.uv2, sizeof v.uv2);
            } else if (mFormat == 10) {
                put(v.bones, sizeof v.bones);
                put(v.weights, sizeof v.weights);
            }
            // Fills up to the stride with zeros, which matters for format 10; the other two are
            // already full.
            bytes.resize(start + stride);
        }
        const plat::GfxStreamUP stream{bytes.data(), static_cast<std::uint32_t>(stride), bytes.size()};
        // Adds 1 only for a draw that returns kGfxOk, so a count of 1 in the tests means a single
        // pass that also succeeded.
        draws += device->DrawStreamsUP(plat::kPrimTriangleList, static_cast<std::uint32_t>(mIndices.size() / 3),
                                       static_cast<std::uint32_t>(mVertices.size()), &stream, 1,
                                       mIndices.data()) == plat::kGfxOk;
    }

    KQShaderMaterial material;
    int draws = 0;

private:
    std::uint32_t mKind, mFormat;
    std::vector<FullVertex> mVertices;
    std::vector<std::uint16_t> mIndices;
    KQTextureStage mDarkMap;
};

float Flat(float, float) { return 0.0f; }
// A branch that rises towards the bottom of the picture, so the sway moves its lower part.
float Rising(float, float y) { return y * 0.5f; }

// fill is called once per pixel with a pointer to its four bytes, red first, in rows from the top.
KQComPtr<IKQSurface> MakeSurface(const char* name, void (*fill)(int x, int y, std::uint8_t* rgba)) {
    KQComPtr<KQGeneratedSurface> surface = KQGeneratedSurface::Create(name, kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) fill(x, y, &surface->Pixels()[static_cast<std::size_t>(y * kSide + x) * 4]);
    }
    return KQComPtr<IKQSurface>(surface.Get());
}

void Stripes(int x, int y, std::uint8_t* p) {
    // The bands are diagonal: x + y from 0 to 7 is bright, 8 to 15 darker. Neither colour has a
    // zero channel, so a zero in the frame means background.
    const bool stripe = ((x + y) / 8) % 2 == 0;
    p[0] = stripe ? 230 : 160;
    p[1] = stripe ? 210 : 140;
    p[2] = stripe ? 170 : 110;
    p[3] = 255;
}

// Grey squares of 4 pixels change the brightness of the base but not its hue.
void Checker(int x, int y, std::uint8_t* p) {
    const std::uint8_t v = ((x / 4) + (y / 4)) % 2 ? 255 : 150;
    p[0] = p[1] = p[2] = v;
    p[3] = 255;
}

// Green leaves: round holes of alpha 0 between them.
void Leaves(int x, int y, std::uint8_t* p) {
    const float cx = static_cast<float>(x % 16) - 7.5f, cy = static_cast<float>(y % 16) - 7.5f;
    // Each 16 x 16 cell has one opaque disc round its centre with a radius of about 6.3. Pixel (7,
    // 7) gives 0.5 and is leaf; the corner (0, 0) gives 112.5 and is clear.
    const bool leaf = cx * cx + cy * cy < 40.0f;
    p[0] = static_cast<std::uint8_t>(60 + x);
    p[1] = 200;
    p[2] = static_cast<std::uint8_t>(40 + y);
    p[3] = leaf ? 255 : 0;
}

class FamilyImageTest : public tavrin::test::HeadlessRendererTest {
protected:
    void SetUp() override {
        HeadlessRendererTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked before the device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Settings are global, and a change left by another test would show in the picture.
        gCoreShaderSettings = KQCoreShaderSettings();

        KQShaderLight& sun = KQShaderLightSet::Get().GetSun();
        sun = KQShaderLight();
        sun.type = KQShaderLight::kDirectional;
        sun.direction = KQVector3(0.4f, 0.3f, -0.85f).Normalized();
        sun.color = KQColor(0.7f, 0.65f, 0.55f, 1.0f);

        KQShaderCamera camera;
        // Maps pixels to clip space: x / 320 - 1, 1 - y / 240 and depth 0.5 - 0.001 z. So x = 0 is
        // the left edge and 640 the right, y grows downwards, and a larger z is nearer.
        camera.viewProjection = KQMatrix(1.0f / 320.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f / 240.0f, 0.0f, 0.0f, 0.0f,
                                         0.0f, -0.001f, 0.0f, -1.0f, 1.0f, 0.5f, 1.0f);
        camera.position = KQVector3(32.0f, 32.0f, 200.0f);
        KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), camera);

        // With culling off, the winding of the grid and the flipped y axis cannot make it vanish.
        device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
        renderer->SetViewport(0, 0, renderer->GetScreenWidth(), renderer->GetScreenHeight());
        // The black background lets the tests read a zero channel as "nothing drawn here".
        device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        // The lists hold addresses of lamps local to a test body, so they are emptied before
        // another test draws.
        KQShaderLightSet::Get().ClearLists();
        HeadlessRendererTest::TearDown();
    }

    // The 64 x 64 square at the top left of the frame.
    std::vector<std::uint8_t> Capture() { return Crop(Frame(), 0, 0, kSide); }
    static int At(const std::vector<std::uint8_t>& pixels, int x, int y, int c) {
        return pixels[static_cast<std::size_t>(y * kSide + x) * 4 + c];
    }
    void CompareWithReference(const char* name, const std::vector<std::uint8_t>& pixels) {
        ExpectReference(pixels, kSide, name);
    }

    tavrin::test::AmbientRoom room{0.2f};
    const float bounds[4] = {32.0f, 32.0f, 0.0f, 46.0f};
};

TEST_F(FamilyImageTest, AStandardMeshWithADetailMapLitBySunAndLampDrawsAsTheReference) {
    KQShaderLight lamp;
    lamp.type = KQShaderLight::kPoint;
    lamp.position = KQVector3(48.0f, 16.0f, 20.0f);
    lamp.color = KQColor(0.1f, 0.3f, 0.9f, 1.0f);
    // Pixel (48, 16) lies straight under the lamp at distance 20. Pixel (4, 60) is about 65 away,
    // beyond the reach of 60, so the blue comparison below sets a lit place against an unlit one.
    lamp.attenuationEnd = 60.0f;
    KQShaderLightSet::Get().GetList(KQShaderLightSet::kNodeLights).push_back(&lamp);
    // Set again now that the lamp is in the list, as the call in SetUp came before it; the camera
    // stays the same.
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), KQGetShaderObject().camera);

    GridMesh mesh(KQShaderMesh::kKindStandard, 6, 4, 4, Flat);
    mesh.material.baseStage = KQTextureStage(MakeSurface("base", Stripes), 0, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    mesh.material.detailStage = KQTextureStage(MakeSurface("detail", Checker), 0, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    // Asserted before the draw, so a wrong choice of shader is not mistaken for a wrong picture.
    ASSERT_EQ(ChooseShaderIndex(mesh), 12u);
    DrawMeshWithShader(mesh, bounds, 64.0f);
    EXPECT_EQ(mesh.draws, 1) << "one batch pass";
    const std::vector<std::uint8_t> pixels = Capture();

    EXPECT_GT(At(pixels, 48, 16, 2), At(pixels, 4, 60, 2)) << "the lamp adds blue near it";
    EXPECT_GT(At(pixels, 8, 60, 0), 0) << "lit everywhere";
    CompareWithReference("family_standard.png", pixels);
}

TEST_F(FamilyImageTest, ASwayingTreeBranchWithAlphaTestedLeavesDrawsAsTheReference) {
    ResetFoliageWind();
    gWindStrength[3] = 2.0f;
    gWindDirection[3] = KQVector3(1.0f, 0.0f, 0.0f);
    gFoliageWindSlot = 3;
    gFoliageSwayX = 0.1f;
    gFoliageSwayY = 0.0f;
    gFoliageSwayAmount = 0.1f;
    gFoliageDensity = 0.8f;

    // The height is half of y. At y = 60 it is 30, and a sway of 0.1 + 2.0 x 0.1 = 0.3 moves that
    // row 9 pixels to the right.
    GridMesh mesh(KQShaderMesh::kKindTreeBranch, 2, 4, 4, Rising);
    mesh.material.baseStage = KQTextureStage(MakeSurface("leaves", Leaves), 0, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    // The texture's alpha is 0 or 255, so a reference of 128 separates leaf from hole with room on
    // both sides.
    mesh.material.alphaTest = KQAlphaTestState{0, 4, 128};
    ASSERT_EQ(ChooseShaderIndex(mesh), 21u);
    DrawMeshWithShader(mesh, bounds, 64.0f);
    EXPECT_EQ(mesh.draws, 1);
    const std::vector<std::uint8_t> pixels = Capture();

    // The frame is already captured, so the global wind values can go back before the checks.
    gFoliageWindSlot = 0;
    gFoliageDensity = 1.0f;
    gFoliageSwayX = gFoliageSwayAmount = 0.0f;
    ResetFoliageWind();

    // The top row stays in place, the bottom moves right by (0.1 + 0.2) x its height (32).
    EXPECT_GT(At(pixels, 7, 7, 1), 0) << "a leaf at the top left";
    EXPECT_EQ(At(pixels, 0, 0, 1) + At(pixels, 15, 0, 1), 0) << "holes between the leaves stay black";
    EXPECT_EQ(At(pixels, 2, 60, 1), 0) << "the swayed branch leaves the bottom left";
    CompareWithReference("family_tree_branch.png", pixels);
}

TEST_F(FamilyImageTest, ASkinnedStripBentByItsSecondBoneDrawsAsTheReference) {
    KQMatrix bones[2];
    // The last row holds the translation, 16 along x; bone 0 keeps its default matrix.
    bones[1] = KQMatrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 16.0f, 0.0f, 0.0f,
                        1.0f);
    KQSetSkinPalette(bones, 2);
    // The two bones are blended by row: the second of the five vertex rows moves 0.25 x 16 = 4
    // pixels. At y = 62 the shift is 15.5, so the strip leaves x = 2 bare and still covers x = 63.
    GridMesh mesh(KQShaderMesh::kKindSkinned, 10, 2, 4, Flat);
    mesh.material.baseStage = KQTextureStage(MakeSurface("base", Stripes), 0, 1.0f, 1.0f, 0.0f, 0.0f, 1);
    ASSERT_EQ(ChooseShaderIndex(mesh), 25u);
    DrawMeshWithShader(mesh, bounds, 64.0f);
    // The palette is global too and is emptied before other skinned meshes can pick it up.
    KQSetSkinPalette(nullptr, 0);
    EXPECT_EQ(mesh.draws, 1);
    const std::vector<std::uint8_t> pixels = Capture();

    // Top row on bone 0 (in place), bottom row on bone 1 (16 to the right).
    EXPECT_GT(At(pixels, 2, 2, 0), 0);
    EXPECT_EQ(At(pixels, 2, 62, 0), 0) << "the bottom moved right";
    EXPECT_GT(At(pixels, 63, 62, 0), 0);
    CompareWithReference("family_skinned_mesh.png", pixels);
}

}  // namespace
