// The eighteen batch shaders (shader-table indices 12 to 29): for meshes whose material
// needs no specular highlight, bump map or multi-pass environment, one pass that lights,
// textures and blends the mesh at once. Each replaces only RenderBatch and its tail under a
// new object transform (lights, program and draw); the object constants and the passes of
// a forced multi-pass draw come from its base class. Only
// the sun and the first two lights of the light set's node list light a batch draw.
#pragma once

#include "render/shader/family/KQShaderFamily.h"

// Standard layout, dynamic vertex lighting.
class KQOptimizedStandardDynamicVertexLit final : public KQShaderStandard {
public:
    KQOptimizedStandardDynamicVertexLit() { mShaderId = 12; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Standard layout, prelit colours.
class KQOptimizedStandardStaticVertexLit final : public KQShaderStandard {
public:
    KQOptimizedStandardStaticVertexLit() { mShaderId = 13; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Standard layout, dark map.
class KQOptimizedStandardDarkmapped final : public KQShaderStandard {
public:
    KQOptimizedStandardDarkmapped() { mShaderId = 14; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Separate opacity map, dynamic vertex lighting.
class KQOptimizedStandardAltAlphaDynamicVertexLit final : public KQShaderStandard {
public:
    KQOptimizedStandardAltAlphaDynamicVertexLit() { mShaderId = 15; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Separate opacity map, prelit colours.
class KQOptimizedStandardAltAlphaStaticVertexLit final : public KQShaderStandard {
public:
    KQOptimizedStandardAltAlphaStaticVertexLit() { mShaderId = 16; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Separate opacity map, dark map.
class KQOptimizedStandardAltAlphaDarkmapped final : public KQShaderStandard {
public:
    KQOptimizedStandardAltAlphaDarkmapped() { mShaderId = 17; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Vertex environment map, dynamic vertex lighting.
class KQOptimizedStandardVertexEnvDynamicVertexLit final : public KQShaderStandard {
public:
    KQOptimizedStandardVertexEnvDynamicVertexLit() { mShaderId = 18; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Vertex environment map, prelit colours.
class KQOptimizedStandardVertexEnvStaticVertexLit final : public KQShaderStandard {
public:
    KQOptimizedStandardVertexEnvStaticVertexLit() { mShaderId = 19; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Vertex environment map, dark map.
class KQOptimizedStandardVertexEnvDarkmapped final : public KQShaderStandard {
public:
    KQOptimizedStandardVertexEnvDarkmapped() { mShaderId = 20; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Tree branch, dynamic vertex lighting.
class KQOptimizedTreeBranchDynamicVertexLit final : public KQShaderTreeBranch {
public:
    KQOptimizedTreeBranchDynamicVertexLit() { mShaderId = 21; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Tree branch, prelit colours.
class KQOptimizedTreeBranchStaticVertexLit final : public KQShaderTreeBranch {
public:
    KQOptimizedTreeBranchStaticVertexLit() { mShaderId = 22; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Tree trunk, dynamic vertex lighting.
class KQOptimizedTreeTrunkDynamicVertexLit final : public KQShaderTreeTrunk {
public:
    KQOptimizedTreeTrunkDynamicVertexLit() { mShaderId = 23; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Tree trunk, prelit colours.
class KQOptimizedTreeTrunkStaticVertexLit final : public KQShaderTreeTrunk {
public:
    KQOptimizedTreeTrunkStaticVertexLit() { mShaderId = 24; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Skinned mesh, dynamic vertex lighting.
class KQOptimizedMeshDynamicVertexLit final : public KQShaderSkinnedMesh {
public:
    KQOptimizedMeshDynamicVertexLit() { mShaderId = 25; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Skinned mesh, prelit colours.
class KQOptimizedMeshStaticVertexLit final : public KQShaderSkinnedMesh {
public:
    KQOptimizedMeshStaticVertexLit() { mShaderId = 26; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Texture mix, dynamic vertex lighting.
class KQOptimizedMixDynamicVertexLit final : public KQShaderMix {
public:
    KQOptimizedMixDynamicVertexLit() { mShaderId = 27; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Texture mix, prelit colours.
class KQOptimizedMixStaticVertexLit final : public KQShaderMix {
public:
    KQOptimizedMixStaticVertexLit() { mShaderId = 28; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};

// Texture mix, dark map.
class KQOptimizedMixDarkmapped final : public KQShaderMix {
public:
    KQOptimizedMixDarkmapped() { mShaderId = 29; }
    void RenderBatch(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
    void RenderBatchAfterNewTransform(KQShaderMesh& mesh, const float bounds[4], float pixelSize) override;
};
