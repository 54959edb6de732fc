#include "scene/model/KQBaseMesh.h"

#include "scene/material/KQMaterial.h"

const KQTextureStage& KQBaseMesh::GetDefaultStage() {
    static const KQTextureStage stage(KQComPtr<IKQSurface>(), 3, 1.0f, 1.0f, 0.0f, 0.0f, 5);
    return stage;
}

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
