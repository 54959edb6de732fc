// KQModelEdit: the model built in memory rather than mapped from a converted file: the QOB
// reader fills one per model file, the map loader copies one for each lit instance, and the
// builders make spheres, cones, cylinders and boxes. Full-detail and LOD mesh lists (owned),
// bounds, helper points and a shared physics chunk; drawn with frustum, occluder and pixel
// size culling, the LOD list while the model is small on screen, opaque meshes at once and
// blended ones handed to the camera's accumulator. Made through the model registry, which
// deletes it at its last release. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/text/KQString.h"
#include "render/KQComPtr.h"
#include "render/resources/KQPhysicsChunk.h"
#include "render/resources/KQResourceRegistries.h"
#include "scene/model/KQModel.h"
#include "scene/model/KQTriListMesh.h"

class IKQSurface;

// The console variables "projShadowDoubleCull" (a model drawn for a second camera is culled
// by that camera too), "drawFacetNormals" and "drawVertexNormals".
extern bool gProjShadowDoubleCull;
extern bool gDrawFacetNormals;
extern bool gDrawVertexNormals;

class KQModelEdit : public KQModel {
public:
    using MeshList = KQArray16<KQTriListMesh*>;

    KQModelEdit(const char* name, std::uint32_t memoryBlock);
    // Deletes every mesh, gives the physics chunk back.
    ~KQModelEdit() override;
    KQModelEdit(const KQModelEdit&) = delete;
    KQModelEdit& operator=(const KQModelEdit&) = delete;

    // This model becomes a copy of the source: name, id, pixel sizes, new meshes copied
    // from the source's, bounds, helper points; the physics chunk is shared.
    void CopyFrom(const KQModelEdit& source);
    // A new editable model of this name in the block, from the registry, copied from this.
    KQModelEdit* CloneForInstance(std::uint32_t memoryBlock) const;

    // --- IKQModel ---------------------------------------------------------------------
    const char* GetName() const override { return mName.CStr(); }
    bool IsEditable() const override { return true; }
    std::int32_t GetRefCount() const override { return mRefCount; }
    void IncRefCount() override { ++mRefCount; }
    // At 0 it asserts and stays 0.
    void DecRefCount() override;
    std::uint32_t GetMemorySize() const override;
    const std::array<std::uint8_t, 16>& GetModelID() const override { return mModelID; }
    void GetBoundingBox(KQBoundbox& box) const override { box = mBoundingBox; }
    const KQBoundingSphere& GetBoundingSphere() const override { return mBoundingSphere; }
    std::uint16_t GetNumberOfHelperPoints() const override { return mHelperPoints.Size(); }
    const KQHelperPoint* GetHelperPoint(std::uint16_t index) const override;
    bool HasStaticLighting() const override;

    // --- KQModel ----------------------------------------------------------------------
    using KQModel::FindHelperPoint;
    bool FindHelperPoint(const KQString& name, std::uint16_t& index) const override;
    bool FindHelperPointInName(const char* text, std::uint16_t& index) const override;
    void Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& worldTransform,
              const KQMatrix& worldMatrix, std::uint32_t boneCount, const KQMatrix* boneMatrices) override;
    KQPhysicsChunk* GetPhysicsChunk() const override { return mPhysicsChunk.Get(); }

    // The surface of the first stage of mesh i's material; null when it has none.
    IKQSurface* GetMeshTexture(std::uint16_t i) const;

    // --- contents ---------------------------------------------------------------------
    void SetModelID(const std::array<std::uint8_t, 16>& id) { mModelID = id; }
    void SetModelPixelSize(float size) { mModelPixelSize = size; }
    float GetModelPixelSize() const { return mModelPixelSize; }
    void SetLodPixelSize(float size) { mLodPixelSize = size; }
    float GetLodPixelSize() const { return mLodPixelSize; }
    void SetMemoryBlockNumber(std::uint32_t block) { KQBaseObject::SetMemoryBlock(static_cast<std::int32_t>(block)); }

    std::uint16_t GetNumberOfMeshes() const { return mMeshes.Size(); }
    std::uint16_t GetNumberOfLodMeshes() const { return mLodMeshes.Size(); }
    KQTriListMesh* GetMesh(std::uint16_t i) const { return i < mMeshes.Size() ? mMeshes[i] : nullptr; }
    KQTriListMesh* GetLodMesh(std::uint16_t i) const;
    // The lists hold exactly count entries, each null; the meshes held before are deleted.
    bool SetNumberOfMeshes(std::uint16_t count) { return ResetList(mMeshes, count); }
    bool SetNumberOfLodMeshes(std::uint16_t count) { return ResetList(mLodMeshes, count); }
    // Entry i takes the mesh over (one there before is deleted).
    void SetMesh(std::uint16_t i, KQTriListMesh* mesh) { Put(mMeshes, i, mesh); }
    void SetLodMesh(std::uint16_t i, KQTriListMesh* mesh) { Put(mLodMeshes, i, mesh); }
    bool SetNumberOfHelperPoints(std::uint16_t count);
    KQHelperPoint& GetHelperPointRef(std::uint16_t i) { return mHelperPoints[i]; }
    void SetPhysicsChunk(const KQComPtr<KQPhysicsChunk>& chunk) { mPhysicsChunk = chunk; }

    // Sphere (by the two-pass extreme-pair method), each geometry's own sphere and the box.
    void UpdateBounds();

    // Each fills an empty model with one double-sided (the box: single-sided) mesh of a new
    // geometry (format 0, one texture set) and a new material; false when nothing could be
    // made. axis: 0 x, 1 y, 2 z.
    bool BuildSphere(std::uint32_t segments, float radius);
    bool BuildCone(std::uint32_t segments, std::uint32_t axis, float angleDegrees, float length);
    bool BuildCylinder(std::uint32_t segments, std::uint32_t axis, float radius, float halfLength);
    bool BuildBox(float x, float y, float z);
    bool BuildCube(float halfExtent) { return BuildBox(halfExtent, halfExtent, halfExtent); }

    // Debug lines of the facet and vertex normals, as the two console switches say.
    void DrawNormals(KQCamera* camera, const KQTransform& transform) const;

private:
    static bool ResetList(MeshList& list, std::uint16_t count);
    static void Put(MeshList& list, std::uint16_t i, KQTriListMesh* mesh);
    static void DeleteMeshes(MeshList& list);
    // One mesh with a new geometry of the vertices (position, colour, uv) and triangles.
    bool BuildMesh(const void* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
                   std::uint32_t triangleCount);

    KQString mName;
    std::array<std::uint8_t, 16> mModelID{};
    float mModelPixelSize = 0.0f;
    float mLodPixelSize = 0.0f;
    MeshList mMeshes;
    MeshList mLodMeshes;
    KQBoundingSphere mBoundingSphere;
    KQBoundbox mBoundingBox;
    KQArray16<KQHelperPoint> mHelperPoints;
    KQComPtr<KQPhysicsChunk> mPhysicsChunk;
    std::int32_t mRefCount = 0;
};
