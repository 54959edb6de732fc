// KQBaseMesh: a mesh as the shaders draw it: its material, shader number, kind of lighting
// (1 dark map, 2 dynamic, 3 baked vertex colours; editable meshes add 0 and 4, no lighting
// stream), tangents, dark-map stage, model-space sphere, vertex format and the draw of its
// triangles with the streams each kind of lighting needs. It is the renderer's KQShaderMesh,
// so a shader takes it as it is. Converted meshes (KQConvertedMesh) and editable meshes
// (KQBaseMeshEdit) implement it.
#pragma once

#include <cstdint>

#include "core/math/KQBoundingSphere.h"
#include "render/KQTextureStage.h"
#include "render/shader/KQShaderMesh.h"

class KQMaterial;

class KQBaseMesh : public KQShaderMesh {
public:
    enum LightFormat : std::uint32_t { kLightNone = 0, kLightMap = 1, kLightDynamic = 2, kLightVertexColor = 3,
                                       kLightDefault = 4 };

    virtual ~KQBaseMesh() = default;

    virtual KQMaterial* GetMaterial() const = 0;
    // The shader kind (KQShaderMesh's kinds; 6 to 29 pick a shader-table entry directly).
    std::uint32_t GetShaderType() const override = 0;
    virtual std::uint32_t GetLightFormat() const = 0;
    virtual bool HasTangents() const = 0;
    // The dark-map stage; null when the mesh has none.
    virtual const KQTextureStage* GetLightingStage() const = 0;
    virtual const KQBoundingSphere& GetBoundingSphere() const = 0;
    std::uint32_t GetVertexFormat() const override = 0;
    // Sets the vertex streams (tangents and lighting data when asked and present) and draws
    // the indexed triangles.
    virtual void Draw(bool useTangents, bool useLighting) = 0;

    // KQShaderMesh, from the above. A dark-mapped mesh without a dark-map stage is lit as a
    // dynamic one, so no shader ever reads a missing dark map.
    const KQShaderMaterial& GetShaderMaterial() const override;
    std::uint32_t GetLightingType() const override;
    bool HasTangentSpace() const override { return HasTangents(); }
    const KQTextureStage& GetDarkMapStage() const override;
    void DrawGeometry(bool tangents, bool lightingStream) override { Draw(tangents, lightingStream); }
    void GetBoundingSphere(float sphere[4]) const override {
        const KQBoundingSphere& s = GetBoundingSphere();
        sphere[0] = s.GetCenter().x;
        sphere[1] = s.GetCenter().y;
        sphere[2] = s.GetCenter().z;
        sphere[3] = s.GetRadius();
    }

    // A stage with no surface (the stage defaults).
    // Inline: a mesh without a dark map answers it at every batch draw.
    static const KQTextureStage& GetDefaultStage() {
        static const KQTextureStage stage(KQComPtr<IKQSurface>(), 3, 1.0f, 1.0f, 0.0f, 0.0f, 5);
        return stage;
    }

protected:
    // The KQShaderMesh answers from the mesh's own values, for a mesh class that knows them
    // without a virtual call.
    static const KQShaderMaterial& ShaderMaterialOf(const KQMaterial* material);
    static std::uint32_t LightingTypeOf(std::uint32_t lightFormat, const KQTextureStage* lightingStage) {
        switch (lightFormat) {
            case kLightMap: return lightingStage ? kDarkMapped : kDynamic;
            case kLightVertexColor: return kStatic;
            default: return kDynamic;
        }
    }
    static const KQTextureStage& DarkMapStageOf(const KQTextureStage* lightingStage) {
        return lightingStage ? *lightingStage : GetDefaultStage();
    }
};
