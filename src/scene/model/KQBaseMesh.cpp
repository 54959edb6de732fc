#include "scene/model/KQBaseMesh.h"

#include "scene/material/KQMaterial.h"

const KQTextureStage& KQBaseMesh::GetDefaultStage() {
    static const KQTextureStage stage(KQComPtr<IKQSurface>(), 3, 1.0f, 1.0f, 0.0f, 0.0f, 5);
    return stage;
}

const KQShaderMaterial& KQBaseMesh::GetShaderMaterial() const {
    static const KQShaderMaterial kNone;
    const KQMaterial* material = GetMaterial();
    return material ? material->GetShaderMaterial() : kNone;
}

std::uint32_t KQBaseMesh::GetLightingType() const {
    switch (GetLightFormat()) {
        case kLightMap: return GetLightingStage() ? kDarkMapped : kDynamic;
        case kLightVertexColor: return kStatic;
        default: return kDynamic;
    }
}

const KQTextureStage& KQBaseMesh::GetDarkMapStage() const {
    const KQTextureStage* stage = GetLightingStage();
    return stage ? *stage : GetDefaultStage();
}
