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
    // The further stages of the shader family: the second layer of texture-mix materials
    // (base, detail and shininess map 2 with the mix map between the layers) and the
    // separate opacity maps.
    KQTextureStage baseStage2;
    KQTextureStage detailStage2;
    KQTextureStage specularMaskStage2;
    KQTextureStage mixStage;
    KQTextureStage opacityStage;
    KQTextureStage opacityStage2;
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

    // Shader kinds: 0 XYZCT, 1 standard, 2 texture mix, 3 skinned mesh, 4 tree trunk, 5
    // tree branch; 6 to 29 pick a shader-table entry directly.
    static constexpr std::uint32_t kKindXYZCT = 0, kKindStandard = 1, kKindMix = 2, kKindSkinned = 3,
                                   kKindTreeTrunk = 4, kKindTreeBranch = 5;
    virtual std::uint32_t GetShaderType() const { return kKindStandard; }
    // The geometry's vertex format number (2 and 6 are those of texture-mix meshes).
    virtual std::uint32_t GetVertexFormat() const { return 2; }
    // Centre x, y, z and radius in object space.
    virtual void GetBoundingSphere(float sphere[4]) const { sphere[0] = sphere[1] = sphere[2] = sphere[3] = 0.0f; }
    // True when the colour the first vertex-lighting pass adds at the full lighting weight
    // (DrawGeometry with the lighting stream) is white at every vertex, and every vertex has
    // a normal of its own (not skinned): that pass then lights every pixel it draws to white.
    virtual bool HasWhiteLightingColours() const { return false; }

protected:
    ~KQShaderMesh() = default;
};
