// KQProjector: turns the triangles of a mesh into the decal triangles a projected light
// throws on it: triangles wholly outside the projected volume or the texture's unit square
// are dropped, the others are kept whole, textured with the light's coordinates and written
// (white, winding reversed) to the caller's buffer until it is full. Everything one Project
// call keeps lives in that call, so projectors never share state. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQPlane.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "render/shader/family/KQShaderDecal.h"

class KQBaseMesh;
class KQMaterial;
class KQMeshGeometry;
class KQProjectedLight;

// The object-space triangles of one mesh as the projector reads them: either positions at a
// stride with 16-bit indices (converted meshes, tests) or an editable mesh's geometry.
class KQProjectorMesh {
public:
    KQProjectorMesh() = default;
    // Positions are the first 12 bytes of each vertex; indices three a triangle.
    KQProjectorMesh(const KQMaterial* material, const KQBoundingSphere& sphere, const void* vertices,
                    std::uint32_t stride, std::uint32_t vertexCount, const std::uint16_t* indices,
                    std::uint32_t triangleCount);
    KQProjectorMesh(const KQMaterial* material, const KQBoundingSphere& sphere, const KQMeshGeometry* geometry);
    // The view of an editable or a converted mesh; false (and an empty view) for any other.
    static bool FromMesh(const KQBaseMesh& mesh, KQProjectorMesh& out);

    const KQMaterial* GetMaterial() const { return mMaterial; }
    const KQBoundingSphere& GetBoundingSphere() const { return mSphere; }
    std::uint32_t GetNumberOfTriangles() const { return mTriangleCount; }
    // False when an index lies past the vertices.
    bool GetTriangle(std::uint32_t t, KQVector3 out[3]) const;

private:
    const KQMaterial* mMaterial = nullptr;
    KQBoundingSphere mSphere;
    const std::uint8_t* mVertices = nullptr;
    std::uint32_t mStride = 0;
    std::uint32_t mVertexCount = 0;
    const std::uint16_t* mIndices = nullptr;
    const KQMeshGeometry* mGeometry = nullptr;
    std::uint32_t mTriangleCount = 0;
};

class KQProjector {
public:
    static constexpr std::uint32_t kDecalColor = 0xFFFFFFFFu;
    static constexpr int kMaxClipPlanes = 6;
    static constexpr int kNumTexClipPlanes = 4;
    // Below this facing (light direction . face normal) a triangle faces the light.
    static constexpr float kFacingThreshold = -0.05f;

    // No light; the texture clip planes bound the unit square: u >= 0, v <= 1, u <= 1, v >= 0.
    KQProjector();
    virtual ~KQProjector() = default;

    void SetLight(KQProjectedLight* light) { mLight = light; }
    KQProjectedLight* GetLight() const { return mLight; }

    // Appends the decal triangles of one mesh placed with the object transform to
    // buffer[count...] (world positions, whole triangles); count comes back as the new
    // total, never above capacity. With
    // blendedOnly only blended meshes take decals, without it only opaque ones that do not
    // alpha-test. Nothing happens without a light.
    void Project(const KQProjectorMesh& mesh, const KQTransform& objectTransform, bool blendedOnly,
                 KQDecalVertex* buffer, std::uint32_t& count, std::uint32_t capacity);

    // The object-space planes of the light's volume: its four sides, near and far; surface
    // mode needs none.
    void UpdateClipPlanes();
    int GetClipPlaneCount() const { return mClipPlaneCount; }
    const KQPlane& GetClipPlane(int index) const { return mClipPlanes[static_cast<std::size_t>(index)]; }
    const KQPlane& GetTexClipPlane(int index) const { return mTexClipPlanes[static_cast<std::size_t>(index)]; }

private:
    struct Output {
        KQDecalVertex* buffer;
        std::uint32_t count;
        std::uint32_t capacity;
        const KQTransform* objectTransform;
        bool full;
    };
    // Drops the triangle when all three vertices lie behind one plane in use, else projects it.
    void ClipTriangle(const KQVector3 triangle[3], Output& out);
    void ProjectTriangle(const KQVector3 triangle[3], const KQVector3& normal, Output& out);

    KQProjectedLight* mLight = nullptr;
    int mClipPlaneCount = 0;
    std::array<KQPlane, kMaxClipPlanes> mClipPlanes{};
    std::array<KQPlane, kNumTexClipPlanes> mTexClipPlanes{};
};
