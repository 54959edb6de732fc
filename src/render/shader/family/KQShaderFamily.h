// The concrete shaders a mesh is drawn by: position-colour-texture (XYZCT), standard,
// two-layer texture mix, skinned mesh, tree trunk and tree branch, and the projection
// shader of decals. Each constructor stores its shader id (its index in gShaderTable);
// the classes hold no state and read the mesh, its material, the layer switches, the
// foliage values and the skin palette at the moment they draw. Render thread only.
#pragma once

#include <cstdint>

#include "render/shader/KQCoreShader.h"

// Position, colour and texture coordinates: always one textured or untextured pass (shader
// id 0 keeps it off the multi-pass pipeline).
class KQShaderXYZCT : public KQCoreShader {
public:
    KQShaderXYZCT() { mShaderId = 0; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void DrawPrimaryPass(KQShaderMesh& mesh) override;
};

// Base and detail texture; the primary pass the skinned and tree shaders inherit.
class KQShaderStandard : public KQCoreShader {
public:
    KQShaderStandard() { mShaderId = 1; }
    void DrawPrimaryPass(KQShaderMesh& mesh) override;
    // The base texel alone (no detail texture, layers on) of a texture of opaque white.
    bool PrimaryPassIsOpaqueWhite(const KQShaderMesh& mesh) const override;
};

// Two texture layers blended by the mix map's alpha, with its own environment pass.
class KQShaderMix : public KQCoreShader {
public:
    KQShaderMix() { mShaderId = 2; }
    void DrawPrimaryPass(KQShaderMesh& mesh) override;
    void DrawEnvironmentPass(KQShaderMesh& mesh) override;
};

// Skinned meshes: the bone palette in registers 4 on, three a bone, and its own programs.
class KQShaderSkinnedMesh : public KQShaderStandard {
public:
    KQShaderSkinnedMesh() { mShaderId = 3; }
    void SetupObjectConstants(KQShaderMesh& mesh) override;
    void SelectVertexProgram(std::uint32_t index) override;
};

// Tree trunks: the sway in register 4 (sway x, sway y, amount x wind x, amount x wind y).
class KQShaderTreeTrunk : public KQShaderStandard {
public:
    KQShaderTreeTrunk() { mShaderId = 4; }
    void SetupObjectConstants(KQShaderMesh& mesh) override;
    void SelectVertexProgram(std::uint32_t index) override;
};

// Tree branches: the trunk's sway, the mesh's bounding sphere in register 5 and the
// foliage density in register 6; its own vertex-lighting programs (indices 4 to 6).
class KQShaderTreeBranch : public KQShaderTreeTrunk {
public:
    KQShaderTreeBranch() { mShaderId = 5; }
    void SetupObjectConstants(KQShaderMesh& mesh) override;
    void SelectVertexProgram(std::uint32_t index) override;
    bool LightsShadowMapInPass() const override { return false; }
};

// What a decal effect hands the projection shader (defined with the decals).
struct KQShaderDecal;

// The shader of projected decals; the decal effect sets the object transform to the
// identity before it calls DrawDecal.
class KQShaderProjection : public KQCoreShader {
public:
    void DrawPrimaryPass(KQShaderMesh& mesh) override;
    void DrawDecal(const KQShaderDecal& decal);
};

// The one projection shader, made at static initialisation and never destroyed.
extern KQShaderProjection* gProjectionShader;

// The console setting "mixOpt"; the mix shader draws the same whatever its value.
extern bool gMixOpt;
