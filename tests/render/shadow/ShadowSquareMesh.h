// Shadow image tests: a flat, white, textured square to cast or receive a shadow, drawn
// through the shader mesh interface on the headless GL backend, and a one-texel surface.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "render/shader/ShaderTestSupport.h"

namespace tavrin::test {

// A horizontal square at height z, from -half to half on x and y, white in its colour and
// textured with the given surface; the caster's is drawn with both windings.
class SquareMesh final : public KQShaderMesh {
public:
    struct Vertex {
        float x, y, z;
        std::uint32_t normal;
        std::uint32_t colour;
        float u, v;
    };

    SquareMesh(float half, float z, bool bothSides, plat::GfxDevice* device) : mBothSides(bothSides), mDevice(device) {
        const float corners[4][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};
        for (int i = 0; i < 4; ++i) {
            mVertices[i] = Vertex{corners[i][0], corners[i][1], z, 0u, 0xFFFFFFFFu, i == 1 || i == 2 ? 1.0f : 0.0f,
                                  i >= 2 ? 1.0f : 0.0f};
        }
    }
    const KQShaderMaterial& GetShaderMaterial() const override { return material; }
    std::uint32_t GetLightingType() const override { return kDynamic; }
    bool HasTangentSpace() const override { return false; }
    const KQTextureStage& GetDarkMapStage() const override { return mDarkMap; }
    void DrawGeometry(bool, bool) override {
        KQSelectVertexAttributeFormat(FindVertexDeclaration(2, false, false, false));
        const plat::GfxStreamUP stream{mVertices, sizeof(Vertex), sizeof mVertices};
        const std::uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        EXPECT_EQ(mDevice->DrawStreamsUP(plat::kPrimTriangleList, mBothSides ? 4 : 2, 4, &stream, 1, indices),
                  plat::kGfxOk);
    }

    KQShaderMaterial material;

private:
    Vertex mVertices[4];
    bool mBothSides;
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
