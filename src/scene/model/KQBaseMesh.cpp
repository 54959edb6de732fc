/*
 * Answers the renderer's questions about a mesh by passing the values of its virtual getters to
 * static helpers, which hold the fallbacks for a missing material or stage.
 */
#include "scene/model/KQBaseMesh.h"

#include "scene/material/KQMaterial.h"

const KQShaderMaterial& KQBaseMesh::ShaderMaterialOf(const KQMaterial* material) {
    static const KQShaderMaterial kNone;
    return material ? material->GetShaderMaterial() : kNone;
}

const KQShaderMaterial& KQBaseMesh::GetShaderMaterial() const { return ShaderMaterialOf(GetMaterial()); }

std::uint32_t KQBaseMesh::GetLightingType() const { return LightingTypeOf(GetLightFormat(), GetLightingStage()); }

const KQTextureStage& KQBaseMesh::GetDarkMapStage() const { return DarkMapStageOf(GetLightingStage()); }
