// A converted model (a four-sided pyramid with a striped texture) placed in the scene, seen
// by a scene camera from above and lit by the scene's sun and a point light through the
// renderer's light set, drawn on the headless GL backend with the GLSL programs of
// data/shaders/ and compared with the reference picture. TAVRIN_UPDATE_REFERENCES=1
// writes the reference anew (look at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render/KQLightSet.h"
#include "render/resources/KQMaterialManager.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderLight.h"
#include "scene/camera/KQCamera.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/light/KQLight.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedModel.h"
#include "support/HeadlessImageTest.h"

namespace {

// Side in pixels of the square that is cropped and compared. The scale and eye position below are
// derived from it, so changing it changes the picture.
constexpr int kSide = 64;

// Vertex format 2.
struct Vertex {
    // The fields sit in the order of the packed stream: 12 bytes of position, 4 of normal, 4 of
    // colour and 8 of texture coordinates.
    KQVector3 position;
    std::uint32_t normal;
    std::uint32_t colour;
    float u, v;
};
// The array is copied byte for byte into the mesh data, so padding or a reordered field would
// garble the vertices.
static_assert(sizeof(Vertex) == 28);

using LitModelImageTest = tavrin::test::HeadlessRendererTest;

TEST_F(LitModelImageTest, APyramidLitBySunAndLampDrawsAsTheReference) {
    tavrin::test::AmbientRoom room(0.15f);
    // These settings are global, so they go back to their defaults to keep an earlier test from
    // altering the picture.
    gCoreShaderSettings = KQCoreShaderSettings();

    // The scene's lights, as the room code installs them in the renderer's light set.
    KQLight sun(kLightDirectional, KQVector3(0, 0, 0), KQVector3(0.5f, 0.3f, -0.8f).Normalized(),
                KQColor(0.75f, 0.7f, 0.6f, 1.0f), 0.0f, 1.0f, 45.0f);
    // The lamp hangs 0.4 units above the ridge between the +x and -y faces: at (0.6, -0.6) the
    // surface is 0.4 high. It lies behind the planes of the other two faces, so it adds to one
    // side of the pyramid only.
    KQLight lamp(kLightPoint, KQVector3(0.6f, -0.6f, 0.8f), KQVector3(0, 0, -1), KQColor(0.1f, 0.3f, 0.9f, 1.0f), 0.0f,
                 2.5f, 45.0f);
    KQLightSet& lights = renderer->GetLightSet();
    lights.SetSunLight(&sun);
    lights.AddNodeLight(&lamp);

    // A pyramid of four flat faces, apex at (0, 0, 1), base 2 x 2 units.
    const KQVector3 apex(0, 0, 1);
    const KQVector3 corners[4] = {KQVector3(1, 1, 0), KQVector3(-1, 1, 0), KQVector3(-1, -1, 0), KQVector3(1, -1, 0)};
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    // Corners run counterclockwise seen from above, and the modulo closes the ring: the last face
    // joins corner 3 to corner 0.
    for (int f = 0; f < 4; ++f) {
        const KQVector3& a = corners[f];
        const KQVector3& b = corners[(f + 1) % 4];
        // This operand order makes the normal point outwards. For face 0, (-2, 0, 0) x (-1, -1, 1)
        // = (0, 2, 2), which is up and towards +y.
        const KQVector3 normal = (b - a).Cross(apex - a).Normalized();
        // Faces share no vertices, since each needs its own flat normal at the common corners. The
        // faces start at vertices 0, 3, 6 and 9.
        const std::uint16_t first = static_cast<std::uint16_t>(vertices.size());
        vertices.push_back(Vertex{a, KQPackNormal(normal), 0xFFFFFFFFu, 0.0f, 1.0f});
        vertices.push_back(Vertex{b, KQPackNormal(normal), 0xFFFFFFFFu, 1.0f, 1.0f});
        vertices.push_back(Vertex{apex, KQPackNormal(normal), 0xFFFFFFFFu, 0.5f, 0.0f});
        indices.insert(indices.end(), {first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2)});
    }
    std::vector<std::uint8_t> data(vertices.size() * sizeof(Vertex));
    std::memcpy(data.data(), vertices.data(), data.size());

    KQComPtr<KQGeneratedSurface> stripes = KQGeneratedSurface::Create("stripes", 16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &stripes->Pixels()[static_cast<std::size_t>(y * 16 + x) * 4];
            // Stripes are four texels wide: columns 0-3 and 8-11 are light, 4-7 and 12-15 dark.
            const bool light = (x / 4) % 2 == 0;
            p[0] = light ? 240 : 170;
            p[1] = light ? 220 : 150;
            p[2] = light ? 190 : 120;
            p[3] = 255;
        }
    }
    KQComPtr<KQMaterial> material = renderer->GetMaterialManager().CreateMaterial<KQMaterial>(0);
    material->SetStage0(KQTextureStage(KQComPtr<IKQSurface>(stripes.Get()), 0, 1.0f, 1.0f, 0.0f, 0.0f, 1));
    KQMaterial* materials[1] = {material.Get()};
    // The block points into the vectors and the material array above, so those must stay alive and
    // unresized while it is in use.
    KQConvertedData block{indices.data(), static_cast<std::uint32_t>(indices.size()), data.data(),
                          static_cast<std::uint32_t>(data.size()), materials, 1, nullptr, 0};
    // The record is built by hand at fixed byte offsets. Whatever is not written below stays zero.
    std::uint8_t bytes[kMeshRecordFileSize] = {};
    const std::uint32_t words[] = {0, 0, static_cast<std::uint32_t>(indices.size()), 1, 0};
    std::memcpy(bytes, words, sizeof words);
    const std::uint32_t format = 2, count = static_cast<std::uint32_t>(vertices.size()), kind = 1;
    // Centre and radius. A base corner is sqrt(1 + 1 + 0.25) = 1.5 from the centre, so the sphere
    // just encloses the pyramid; the template gets the same sphere below.
    const float sphere[4] = {0.0f, 0.0f, 0.5f, 1.5f};
    std::memcpy(bytes + 36, &format, 4);
    std::memcpy(bytes + 40, &count, 4);
    std::memcpy(bytes + 44, sphere, 16);
    std::memcpy(bytes + 68, &kind, 4);
    KQModelTemplate shape;
    KQMeshRecord record;
    ASSERT_TRUE(KQReadMeshRecord(bytes, sizeof bytes, block, record));
    shape.GetMeshes().Add(record);
    shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0.5f), 1.5f));
    KQConvertedModel model(0);
    // The model is given the address of a local, so the template is declared first and outlives
    // it.
    model.SetTemplate(&shape);

    // Seen from above: the pyramid fills the 64 x 64 square at the top left of the frame.
    KQCamera camera;
    camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
    // 2.2 units across 64 pixels leaves a margin: the 2-unit base covers about 58 pixels, with
    // nearly 3 to spare on each side.
    const float unitsPerPixel = 2.2f / static_cast<float>(kSide);
    camera.SetOrthographic(unitsPerPixel * static_cast<float>(width), unitsPerPixel * static_cast<float>(height), 0.1f,
                           20.0f);
    // Shifts the eye so that the pyramid's axis falls on pixel (32, 32) whatever the frame size.
    // In a 256 x 256 frame the eye would be at (3.3, -3.3), 96 pixels right of and below the axis.
    const KQVector3 eye(unitsPerPixel * (static_cast<float>(width) * 0.5f - kSide * 0.5f),
                        -unitsPerPixel * (static_cast<float>(height) * 0.5f - kSide * 0.5f), 5.0f);
    camera.SetView(eye, KQVector3(0, 0, -1), KQVector3(0, 1, 0));
    camera.UpdateMatrices();
    KQAccumulator accumulator;
    camera.SetAccumulator(&accumulator);

    // With culling off, triangle winding cannot hide a face. From above the four faces do not
    // overlap, so nothing is drawn that should be hidden.
    device->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    renderer->SetViewport(0, 0, width, height);
    device->Clear(plat::kClearTarget | plat::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    camera.BeginAccumulating();
    model.Draw(&camera, &camera, KQTransform(), KQMatrix(), 0, nullptr);
    camera.EndAccumulating();

    const std::vector<std::uint8_t> pixels = Crop(Frame(), 0, 0, kSide);
    // The lights are locals but the light sets outlast this test, so both are emptied before the
    // lights go out of scope. The frame has been read by then.
    lights.RemoveNodeLight(&lamp);
    lights.SetSunLight(nullptr);
    KQShaderLightSet::Get().ClearLists();
    material = KQComPtr<KQMaterial>();

    // Four bytes per pixel, rows from the top: at(12, 32, 0) reads byte (32 * 64 + 12) * 4 = 8240.
    auto at = [&](int x, int y, int c) { return static_cast<int>(pixels[static_cast<std::size_t>(y * kSide + x) * 4 + c]); };
    EXPECT_EQ(at(1, 1, 0), 0) << "the corner of the square lies outside the pyramid's base";
    // The four faces face four ways: the sun lights them differently.
    const int faces[4] = {at(32, 12, 0), at(12, 32, 0), at(32, 52, 0), at(52, 32, 0)};
    // The samples lie 20 pixels from the axis, one inside each face. Against the reversed sun
    // vector the normals give about 0.36 (+y), 0.93 (-x), 0.79 (-y) and 0.21 (+x), so a spread of
    // 30 levels shows that the normals reach the lighting.
    EXPECT_GT(*std::max_element(faces, faces + 4) - *std::min_element(faces, faces + 4), 30);
    for (int face : faces) EXPECT_GT(face, 10) << "every face has at least the ambient light";

    ExpectReference(pixels, kSide, "lit_pyramid_model.png", "scene");
}

}  // namespace
