/*
 * Reads a mesh's triangles through a small view, tests them against the projected light and
 * appends those it keeps to a decal vertex buffer. Project moves the light into the mesh's object
 * space first and builds the clip planes after that, since they are made from the light's
 * object-space values. Whole meshes drop out by material and bounding sphere, single triangles by
 * facing, clip planes and texture coordinates. The light is changed on the way: its object-space
 * values belong to the mesh last projected, and in surface mode its fit belongs to the last
 * triangle.
 */
#include "scene/decal/KQProjector.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "render/registry/KQListRegistry.h"
#include "render/resources/KQGeometry.h"
#include "scene/decal/KQProjectedLight.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedMesh.h"
#include "scene/model/KQTriListMesh.h"

// A null buffer or a stride too short for a position leaves a vertex count of 0, so GetTriangle
// refuses every index. The view keeps bare pointers: vertices, indices and material must outlive
// it.
KQProjectorMesh::KQProjectorMesh(const KQMaterial* material, const KQBoundingSphere& sphere, const void* vertices,
                                 std::uint32_t stride, std::uint32_t vertexCount, const std::uint16_t* indices,
                                 std::uint32_t triangleCount)
    : mMaterial(material),
      mSphere(sphere),
      mVertices(static_cast<const std::uint8_t*>(vertices)),
      mStride(stride),
      mVertexCount(vertices && stride >= 12 ? vertexCount : 0),
      mIndices(indices),
      mTriangleCount(indices ? triangleCount : 0) {}

KQProjectorMesh::KQProjectorMesh(const KQMaterial* material, const KQBoundingSphere& sphere,
                                 const KQMeshGeometry* geometry)
    : mMaterial(material),
      mSphere(sphere),
      mGeometry(geometry),
      mTriangleCount(geometry ? geometry->GetNumberOfTriangles() : 0) {}

// out is emptied before the mesh type is known, so a false return never leaves the triangles of an
// earlier mesh in it.
bool KQProjectorMesh::FromMesh(const KQBaseMesh& mesh, KQProjectorMesh& out) {
    out = KQProjectorMesh();
    if (const auto* edit = dynamic_cast<const KQBaseMeshEdit*>(&mesh)) {
        if (!edit->GetGeometry()) return false;
        out = KQProjectorMesh(edit->GetMaterial(), edit->GetGeometry()->GetBoundingSphere(), edit->GetGeometry());
        return true;
    }
    if (const auto* converted = dynamic_cast<const KQConvertedMesh*>(&mesh)) {
        const KQMeshRecord* record = converted->GetRecord();
        if (!record) return false;
        const std::uint32_t stride = KQGeometry::VertexSize(record->vertexFormat);
        // The product is taken in 64 bits because a 32-bit one could wrap and pass: 65536 vertices
        // of 65536 bytes would come out as 0.
        if (stride == 0 || static_cast<std::uint64_t>(record->vertexCount) * stride > record->vertices.size) return false;
        // The division drops an unfinished last triangle: 10 indices give 3 triangles.
        out = KQProjectorMesh(record->material, record->sphere, record->vertices.data, stride, record->vertexCount,
                              record->indices, record->indexCount / 3);
        return true;
    }
    return false;
}

bool KQProjectorMesh::GetTriangle(std::uint32_t t, KQVector3 out[3]) const {
    if (t >= mTriangleCount) return false;
    if (mGeometry) {
        std::uint16_t a = 0, b = 0, c = 0;
        mGeometry->GetTriangle(t, a, b, c);
        const std::uint32_t count = mGeometry->GetNumberOfVertices();
        if (a >= count || b >= count || c >= count) return false;
        out[0] = mGeometry->GetPosition(a);
        out[1] = mGeometry->GetPosition(b);
        out[2] = mGeometry->GetPosition(c);
        return true;
    }
    // A bad third index is found after out[0] and out[1] are written, so out counts only when the
    // result is true.
    for (int k = 0; k < 3; ++k) {
        const std::uint16_t index = mIndices[static_cast<std::size_t>(t) * 3 + static_cast<std::size_t>(k)];
        if (index >= mVertexCount) return false;
        float xyz[3];
        // memcpy reads the floats without needing them aligned, which an arbitrary stride does not
        // promise.
        std::memcpy(xyz, mVertices + static_cast<std::size_t>(index) * mStride, sizeof(xyz));
        out[k] = KQVector3(xyz[0], xyz[1], xyz[2]);
    }
    return true;
}

KQProjector::KQProjector() {
    using P = KQProjectedLight;
    // Each normal points into the unit square, so a negative distance means outside. The second
    // plane works out to 1 - v: v = 1.25 gives -0.25.
    mTexClipPlanes[0] = P::PlaneThrough(KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.5f, 0.0f));
    mTexClipPlanes[1] = P::PlaneThrough(KQVector3(0.0f, -1.0f, 0.0f), KQVector3(0.5f, 1.0f, 0.0f));
    mTexClipPlanes[2] = P::PlaneThrough(KQVector3(-1.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.5f, 0.0f));
    mTexClipPlanes[3] = P::PlaneThrough(KQVector3(0.0f, 1.0f, 0.0f), KQVector3(0.5f, 0.0f, 0.0f));
}

// The count is zeroed first and set only at the end, so a missing light, surface mode or an
// unknown mode leaves ClipTriangle no plane to test. Near and far are divided by the object scale
// to match the other object-space values: far 100 under scale 2 becomes 50.
void KQProjector::UpdateClipPlanes() {
    mClipPlaneCount = 0;
    if (!mLight) return;
    const KQProjectedLight& light = *mLight;
    const std::int32_t mode = light.GetProjectionMode();
    if (mode == KQProjectedLight::kProjectionSurface) return;
    if (mode != KQProjectedLight::kProjectionParallel && mode != KQProjectedLight::kProjectionPerspective) {
        KQASSERT(0);
        return;
    }
    // The whole volume, near and far included, so nothing behind the projector or beyond
    // its reach takes the decal.
    KQProjectedLight::BuildParallelPlanes(mClipPlanes.data(), light.GetObjectPosition(), light.GetObjectUnitPoint(),
                                          light.GetObjectHeightAxis(), light.GetObjectWidthAxis(),
                                          light.GetObjectAxisX(), light.GetObjectWidth(), light.GetObjectHeight(),
                                          light.GetNearDistance() / light.GetObjectScale(),
                                          light.GetFarDistance() / light.GetObjectScale());
    // This overwrites only the four side planes; near and far from the parallel build stay in the
    // last two slots, so it has to come second.
    if (mode == KQProjectedLight::kProjectionPerspective) {
        // The object-space counterpart of the light's own side planes.
        KQProjectedLight::BuildPerspectiveSides(mClipPlanes.data(), light.GetObjectPosition(),
                                                light.GetObjectUnitPoint(), light.GetObjectAxisY(),
                                                light.GetObjectAxisZ(), light.GetObjectWidth(),
                                                light.GetObjectHeight());
    }
    mClipPlaneCount = kMaxClipPlanes;
}

void KQProjector::Project(const KQProjectorMesh& mesh, const KQTransform& objectTransform, bool blendedOnly,
                          KQDecalVertex* buffer, std::uint32_t& count, std::uint32_t capacity) {
    // count is compared with capacity before the subtraction, which is unsigned and would wrap.
    // Every early return leaves count as it was.
    if (!mLight || !buffer || count > capacity || capacity - count < 3) return;
    KQProjectedLight& light = *mLight;
    light.SetObjectTransform(objectTransform);
    UpdateClipPlanes();
    const float threshold = light.UsesOwnFacingThreshold() ? light.GetOwnFacingThreshold() : kFacingThreshold;

    Output out{buffer, count, capacity, &objectTransform, false};

    // Blended meshes take the blended decals, opaque meshes without alpha testing the others.
    const KQMaterial* material = mesh.GetMaterial();
    // As the test below reads them, 0 means switched on in both states. A mesh without a material
    // gets 1 for both, so it counts as opaque and takes decals only when blendedOnly is false.
    const std::uint32_t blendMode = material ? material->GetBlendState().mode : 1u;
    const std::uint32_t alphaTestMode = material ? material->GetAlphaTestState().mode : 1u;
    if (blendedOnly ? blendMode != 0 : (blendMode == 0 || alphaTestMode == 0)) return;

    // The mesh's sphere in the world, against the light's world volume.
    const KQBoundingSphere& sphere = mesh.GetBoundingSphere();
    if (light.IsSphereOutside(objectTransform.TransformPoint(sphere.GetCenter()),
                              sphere.GetRadius() * objectTransform.GetScale())) {
        return;
    }

    const KQVector3& direction = light.GetObjectDirection();
    const bool facing = light.GetFacingTest() == 1;
    const bool clip = light.GetClipTest() == 1;
    const bool surface = light.GetProjectionMode() == KQProjectedLight::kProjectionSurface;
    KQVector3 triangle[3];
    for (std::uint32_t t = 0; t < mesh.GetNumberOfTriangles() && !out.full; ++t) {
        if (!mesh.GetTriangle(t, triangle)) continue;
        // A triangle without area gets the zero normal, so its dot product is 0 and the facing
        // test drops it unless the light's own threshold is above 0.
        const KQVector3 normal =
            KQProjectedLight::SafeUnit((triangle[1] - triangle[0]).Cross(triangle[2] - triangle[1]));
        if (surface) {
            ProjectTriangle(triangle, normal, out);
        } else if (facing) {
            // A face turned towards the light gives a negative value, -1 when head on. The limit
            // depends on the clip test: at -0.03 a triangle is dropped under the default threshold
            // of -0.05, but kept when clipping is off and the limit is 0.
            const float dot = direction.Dot(normal);
            if (clip) {
                if (dot < threshold) ClipTriangle(triangle, out);
            } else if (dot < 0.0f) {
                ProjectTriangle(triangle, normal, out);
            }
        } else if (clip) {
            ClipTriangle(triangle, out);
        } else {
            ProjectTriangle(triangle, normal, out);
        }
    }
    count = out.count;
}

// One plane must have all three vertices behind it. A triangle outside the volume whose vertices
// lie behind different planes still passes, so the test may keep too much but does not drop a
// triangle that reaches inside.
void KQProjector::ClipTriangle(const KQVector3 triangle[3], Output& out) {
    for (int k = 0; k < mClipPlaneCount; ++k) {
        const KQPlane& plane = mClipPlanes[static_cast<std::size_t>(k)];
        if (plane.DistanceTo(triangle[0]) < 0.0f && plane.DistanceTo(triangle[1]) < 0.0f &&
            plane.DistanceTo(triangle[2]) < 0.0f) {
            return;
        }
    }
    const KQVector3 normal = KQProjectedLight::SafeUnit((triangle[1] - triangle[0]).Cross(triangle[2] - triangle[1]));
    ProjectTriangle(triangle, normal, out);
}

void KQProjector::ProjectTriangle(const KQVector3 triangle[3], const KQVector3& normal, Output& out) {
    KQProjectedLight& light = *mLight;
    // SetupSurface has to run before GetTexCoord because it refits the light to this triangle;
    // true means the triangle was refused.
    if (light.GetProjectionMode() == KQProjectedLight::kProjectionSurface &&
        light.SetupSurface(triangle[0], triangle[1], triangle[2], normal)) {
        return;
    }
    KQVector3 uvw[3];
    for (int k = 0; k < 3; ++k) uvw[k] = light.GetTexCoord(triangle[k]);
    if (light.GetClipTest() == 1) {
        // The same rule on (u, v): u values of 1.1, 1.2 and 1.5 are all past 1 and drop the
        // triangle, while -0.5, 0.5 and 1.5 keep it.
        for (const KQPlane& plane : mTexClipPlanes) {
            if (plane.DistanceTo(KQVector3(uvw[0].x, uvw[0].y, 0.0f)) < 0.0f &&
                plane.DistanceTo(KQVector3(uvw[1].x, uvw[1].y, 0.0f)) < 0.0f &&
                plane.DistanceTo(KQVector3(uvw[2].x, uvw[2].y, 0.0f)) < 0.0f) {
                return;
            }
        }
    }
    // Whole triangles only, so the buffer always holds a multiple of three vertices. The
    // decal draws with an identity object transform: positions go out in world space.
    if (out.capacity - out.count < 3) {
        // Ends the loop in Project: with capacity 8 and 6 vertices written, no later triangle
        // could fit either.
        out.full = true;
        return;
    }
    static constexpr int kOrder[3] = {0, 2, 1};
    for (int k : kOrder) {
        const KQVector3 world = out.objectTransform->TransformPoint(triangle[k]);
        KQDecalVertex& v = out.buffer[out.count++];
        v.x = world.x;
        v.y = world.y;
        v.z = world.z;
        v.color = kDecalColor;
        v.u = uvw[k].x;
        v.v = uvw[k].y;
    }
}
