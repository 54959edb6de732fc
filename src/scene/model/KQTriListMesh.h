// Editable meshes: KQBaseMeshEdit draws a KQMeshGeometry with a material (one counted
// reference on each) and may carry this mesh's own lighting data in the geometry registry's
// pooled buffers (light-map coordinates, 8 bytes a vertex, or baked colours, 4 bytes a
// vertex; both at one base). KQTriListMesh (object type 6) is its triangle-list form, with
// the light-map parameters a text model file gives. The shaders draw them like converted
// meshes. Owned by the model that lists them; main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "platform/gfx/GfxDevice.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"
#include "render/KQTextureStage.h"
#include "scene/camera/KQAccumulator.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQBaseMesh.h"
#include "scene/objects/KQBaseObject.h"

class KQCamera;

class KQBaseMeshEdit : public KQBaseObject, public KQBaseMesh {
public:
    KQBaseMeshEdit();
    ~KQBaseMeshEdit() override;
    // Copies all but the lighting stage; lighting data gets buffers of its own with equal
    // contents.
    KQBaseMeshEdit& operator=(const KQBaseMeshEdit& other);
    KQBaseMeshEdit(const KQBaseMeshEdit&) = delete;

    // Forwarded to the material (nothing without one).
    virtual void SetBlendState(const KQBlendState& state);
    virtual void SetAlphaTestState(const KQAlphaTestState& state);
    virtual void SetDepthState(const KQDepthState& state);
    virtual KQTextureStage* SetStage0(const KQTextureStage& stage);
    virtual void SetStage1(const KQTextureStage& stage);
    virtual void SetStage2(const KQTextureStage& stage);
    virtual void SetStage3(const KQTextureStage& stage);
    virtual std::uint32_t GetMemorySize() const;

    void SetMaterial(const KQComPtr<KQMaterial>& material) { mMaterial = material; }
    void SetGeometry(const KQComPtr<KQMeshGeometry>& geometry) { mGeometry = geometry; }
    KQMeshGeometry* GetGeometry() const { return mGeometry.Get(); }
    void SetShaderType(std::int32_t type) { mShaderType = type; }
    void SetMeshId(std::uint32_t id) { mMeshId = id; }
    std::uint32_t GetMeshId() const { return mMeshId; }
    void SetName(const KQString& name) { mName = name; }
    const KQString& GetName() const { return mName; }
    void SetLightFormat(std::uint32_t format) { mLightFormat = format; }
    KQTextureStage& GetLightingStageRecord() { return mLightingStage; }

    // Room for count elements of lighting data; asserts and answers false without a buffer.
    bool CreateLightUVData(std::uint32_t vertexCount);
    bool CreateLightVCData(std::uint32_t vertexCount);
    bool HasLightUVData() const { return mLightUVData.Get() != nullptr; }
    bool HasLightVCData() const { return mLightVCData.Get() != nullptr; }
    // Element i; out of range or without the buffer nothing is written and zero is answered.
    KQVector2 GetLightUV(std::uint32_t i) const;
    void SetLightUV(std::uint32_t i, const KQVector2& uv);
    std::uint32_t GetLightVC(std::uint32_t i) const;
    void SetLightVC(std::uint32_t i, std::uint32_t colour);

    // The shader draw of this mesh (the object transform is set by the caller).
    void DrawWithShader(KQCamera* camera, const KQBoundingSphere& worldSphere, float pixelSize);

    // KQBaseMesh.
    KQMaterial* GetMaterial() const override { return mMaterial.Get(); }
    std::uint32_t GetShaderType() const override { return static_cast<std::uint32_t>(mShaderType); }
    std::uint32_t GetLightFormat() const override { return mLightFormat; }
    bool HasTangents() const override { return mGeometry.Get() && mGeometry->HasTangents(); }
    const KQTextureStage* GetLightingStage() const override { return &mLightingStage; }
    using KQBaseMesh::GetBoundingSphere;
    const KQBoundingSphere& GetBoundingSphere() const override;
    std::uint32_t GetVertexFormat() const override { return mGeometry.Get() ? mGeometry->GetVertexFormat() : 0; }
    // KQShaderMesh: read from the vertices, for the unskinned texture-mix formats (2, 6)
    // whose first lighting pass adds the vertex colours (any light format but baked colours).
    bool HasWhiteLightingColours() const override;

protected:
    std::uint8_t* LightElement(const KQComPtr<plat::GfxBuffer>& buffer, std::uint32_t i, std::uint32_t size) const;

    std::int32_t mShaderType = 30;
    KQComPtr<KQMaterial> mMaterial;
    KQComPtr<KQMeshGeometry> mGeometry;
    std::uint32_t mMeshId = 0;
    KQString mName;
    std::uint32_t mLightFormat = kLightDefault;
    KQTextureStage mLightingStage{KQComPtr<IKQSurface>(), 3, 1.0f, 1.0f, 0.0f, 0.0f, 5};
    KQComPtr<plat::GfxBuffer> mLightUVData;
    KQComPtr<plat::GfxBuffer> mLightVCData;
    std::uint32_t mLightDataBase = 0;
    std::uint32_t mLightDataCount = 0;
};

class KQTriListMesh final : public KQBaseMeshEdit, public IKQAccumulatedDrawable {
public:
    KQTriListMesh();
    KQTriListMesh& operator=(const KQTriListMesh& other);
    KQTriListMesh(const KQTriListMesh&) = delete;

    std::uint32_t GetMemorySize() const override { return sizeof(KQTriListMesh); }
    void Draw(bool useTangents, bool useLighting) override;
    // Deferred: the object transform of the entry, then the shader draw.
    void DrawAccumulated(KQCamera* camera, const KQAccumulatedObject& entry) override;

    void SetHasLightMap(bool has) { mHasLightMap = has; }
    bool HasLightMap() const { return mHasLightMap; }
    void SetLightMapName(const KQString& name) { mLightMapName = name; }
    const KQString& GetLightMapName() const { return mLightMapName; }
    void SetLightMapSize(std::int32_t width, std::int32_t height) {
        mLightMapWidth = width;
        mLightMapHeight = height;
    }
    std::int32_t GetLightMapWidth() const { return mLightMapWidth; }
    std::int32_t GetLightMapHeight() const { return mLightMapHeight; }
    void SetLightFlags(bool flagA, bool flagB) {
        mLightFlagA = flagA;
        mLightFlagB = flagB;
    }
    bool GetLightFlagA() const { return mLightFlagA; }
    bool GetLightFlagB() const { return mLightFlagB; }
    void SetLightMapSurface(const KQComPtr<IKQSurface>& surface) { mLightMapSurface = surface; }
    std::uint32_t GetLightMapCoordinateCount() const { return mLightMapCoordinates.Size(); }
    std::uint32_t GetLightMapCoordinateCapacity() const { return mLightMapCoordinates.Capacity(); }
    bool SetLightMapCoordinateCount(std::uint32_t count) { return mLightMapCoordinates.Resize(count); }
    KQVector2 GetLightMapCoordinate(std::uint32_t i) const { return mLightMapCoordinates[i]; }
    void SetLightMapCoordinate(std::uint32_t i, float u, float v) { mLightMapCoordinates[i] = KQVector2(u, v); }

private:
    bool mHasLightMap = false;
    KQString mLightMapName;
    std::int32_t mLightMapWidth = 256;
    std::int32_t mLightMapHeight = 256;
    KQArray<KQVector2> mLightMapCoordinates{2};
    bool mLightFlagA = false;
    bool mLightFlagB = true;
    KQComPtr<IKQSurface> mLightMapSurface;
};
