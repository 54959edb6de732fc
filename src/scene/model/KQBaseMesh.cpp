#include "scene/model/KQBaseMesh.h"

#include "scene/material/KQMaterial.h"

const KQShaderMaterial& KQBaseMesh::ShaderMaterialOf(const KQMaterial* material) {
    static const KQShaderMaterial kNone;
    return material ? material->GetShaderMaterial() : kNone;
}

std::uint32_t KQBaseMesh::LightingTypeOf(std::uint32_t lightFormat, const KQTextureStage* lightingStage) {
    switch (lightFormat) {
        case kLightMap: return lightingStage ? kDarkMapped : kDynamic;
        case kLightVertexColor: return kStatic;
        default: return kDynamic;
    }
}

const KQShaderMaterial& KQBaseMesh::GetShaderMaterial() const { return ShaderMaterialOf(GetMaterial()); }

std::uint32_t KQBaseMesh::GetLightingType() const { return LightingTypeOf(GetLightFormat(), GetLightingStage()); }

const KQTextureStage& KQBaseMesh::GetDarkMapStage() const { return DarkMapStageOf(GetLightingStage()); }
