// Shadow image tests: a flat, white, textured square to cast or receive a shadow, drawn
// through the shader mesh interface on the headless GL backend, and a one-texel surface.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/shader/ShaderTestSupport.h"

namespace tavrin::test {

// A horizontal square at height z, from -half to half on x and y, white in its colour and
// textured with the given surface, as a grid of cells x cells quads (vertex lighting needs
// vertices inside a light's reach); the caster's is drawn with both windings.
class SquareMesh final : public KQShaderMesh {
public:
    struct Vertex {
        float x, y, z;
        std::uint32_t normal;
        std::uint32_t colour;
        float u, v;
    };

    // packedNormal: the vertices' normal in the packed form of the mesh vertices (0 for
    // squares that are never lit).
    SquareMesh(float half, float z, bool bothSides, plat::GfxDevice* device, std::uint32_t packedNormal = 0,
               std::uint32_t cells = 1)
        : mDevice(device) {
        const std::uint32_t side = cells + 1;
        for (std::uint32_t row = 0; row < side; ++row) {
            for (std::uint32_t column = 0; column < side; ++column) {
                const float u = static_cast<float>(column) / static_cast<float>(cells);
                const float v = static_cast<float>(row) / static_cast<float>(cells);
                mVertices.push_back(Vertex{-half + 2.0f * half * u, half - 2.0f * half * v, z, packedNormal,
                                           0xFFFFFFFFu, u, v});
            }
        }
        for (std::uint32_t row = 0; row < cells; ++row) {
            for (std::uint32_t column = 0; column < cells; ++column) {
                const auto at = [&](std::uint32_t r, std::uint32_t c) { return static_cast<std::uint16_t>(r * side + c); };
                const std::uint16_t a = at(row, column), b = at(row, column + 1), c = at(row + 1, column + 1),
                                    d = at(row + 1, column);
                for (std::uint16_t index : {a, b, c, a, c, d}) mIndices.push_back(index);
                if (bothSides) {
                    for (std::uint16_t index : {a, c, b, a, d, c}) mIndices.push_back(index);
                }
            }
        }
    }
    const KQShaderMaterial& GetShaderMaterial() const override { return material; }
    std::uint32_t GetLightingType() const override { return kDynamic; }
    bool HasTangentSpace() const override { return false; }
    const KQTextureStage& GetDarkMapStage() const override { return mDarkMap; }
    void DrawGeometry(bool, bool) override {
        KQSelectVertexAttributeFormat(FindVertexDeclaration(2, false, false, false));
        const plat::GfxStreamUP stream{mVertices.data(), sizeof(Vertex),
                                       mVertices.size() * sizeof(Vertex)};
        EXPECT_EQ(mDevice->DrawStreamsUP(plat::kPrimTriangleList, static_cast<std::uint32_t>(mIndices.size() / 3),
                                         static_cast<std::uint32_t>(mVertices.size()), &stream, 1, mIndices.data()),
                  plat::kGfxOk);
    }

    KQShaderMaterial material;

private:
    std::vector<Vertex> mVertices;
    std::vector<std::uint16_t> mIndices;
    plat::GfxDevice* mDevice;
    KQTextureStage mDarkMap;
};

inline KQComPtr<IKQSurface> Solid(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    KQComPtr<KQGeneratedSurface> surface = KQGeneratedSurface::Create(name, 1, 1);
    std::uint8_t* p = surface->Pixels().data();
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
    return KQComPtr<IKQSurface>(surface.Get());
}

}  // namespace tavrin::test
