// What a shader needs of a mesh to draw it: its material's shading properties, its kind of
// lighting, whether it has tangent streams, its dark-map stage, and a draw of its triangles
// with the current device state. The scene's meshes implement it.
#pragma once

#include <cstdint>

#include "render/KQColor.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"

// The material properties the shaders read.
struct KQShaderMaterial {
    KQBlendState blend;  // mode 1: opaque
    KQAlphaTestState alphaTest;
    KQDepthState depth;  // comparison 7: always
    KQTextureStage baseStage;
    KQTextureStage detailStage;
    KQTextureStage specularMaskStage;
    KQTextureStage bumpStage;
    float specularPower = 0.0f;  // 0: no specular
    KQColor specularColor{1.0f, 1.0f, 1.0f, 1.0f};
    KQColor emissiveColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t environmentType = 0;  // 0 none, 1 the global environment map, 2 and 3 other kinds
    float environmentLevel = 0.0f;
};

class KQShaderMesh {
public:
    // Lighting types.
    static constexpr std::uint32_t kDarkMapped = 1, kDynamic = 2, kStatic = 3;

    virtual const KQShaderMaterial& GetShaderMaterial() const = 0;
    virtual std::uint32_t GetLightingType() const = 0;
    virtual bool HasTangentSpace() const = 0;
    virtual const KQTextureStage& GetDarkMapStage() const = 0;
    // Draws the triangles, with the tangent streams and with the lighting stream (prelit
    // colours or dark-map coordinates) when asked.
    virtual void DrawGeometry(bool tangents, bool lightingStream) = 0;

protected:
    ~KQShaderMesh() = default;
};
