#include "platform/physics/PhysShapes.h"

#include <cmath>
#include <cstring>

#include "platform/physics/PhysInternal.h"
#include "platform/physics/PhysReport.h"

namespace plat::phys {

Shape::Shape() : mImpl((RouteKitAllocations(), new ShapeImpl())) {}

Shape::~Shape() {
    if (mImpl->tree) {
        mImpl->tree->~btOptimizedBvh();
        btAlignedFree(mImpl->tree);
    }
    delete mImpl;
}

void Shape::RemoveReference() {
    if (--mReferences == 0) delete this;
}

SphereShape::SphereShape(float radius) {
    mImpl->owned = std::make_unique<btSphereShape>(radius);
    mImpl->shape = mImpl->owned.get();
}

BoxShape::BoxShape(float halfX, float halfY, float halfZ) {
    mImpl->owned = std::make_unique<btBoxShape>(btVector3(halfX, halfY, halfZ));
    mImpl->shape = mImpl->owned.get();
}

CapsuleShape::CapsuleShape(const float a[3], const float b[3], float radius) : mRadius(radius) {
    for (int i = 0; i < 3; ++i) {
        mA[i] = a[i];
        mB[i] = b[i];
    }
    const btVector3 va(a[0], a[1], a[2]);
    const btVector3 vb(b[0], b[1], b[2]);
    const btVector3 axis = vb - va;
    const btScalar length = axis.length();
    const btVector3 centre = (va + vb) * 0.5f;
    // The kit's capsule lies along z about its origin: a capsule elsewhere, or along
    // another axis, sits in a one-child compound that places it.
    btQuaternion rotation = btQuaternion::getIdentity();
    if (length > 1e-6f) {
        const btVector3 direction = axis / length;
        if (direction.dot(btVector3(0, 0, 1)) < -0.999999f) {
            rotation = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
        } else {
            rotation = shortestArcQuat(btVector3(0, 0, 1), direction);
        }
    }
    auto capsule = std::make_unique<btCapsuleShapeZ>(radius, length);
    if (centre.length2() < 1e-12f && rotation == btQuaternion::getIdentity()) {
        mImpl->owned = std::move(capsule);
        mImpl->shape = mImpl->owned.get();
        return;
    }
    auto compound = std::make_unique<btCompoundShape>(false, 1);
    compound->addChildShape(btTransform(rotation, centre), capsule.get());
    mImpl->child = std::move(capsule);
    mImpl->owned = std::move(compound);
    mImpl->shape = mImpl->owned.get();
}

MeshShape::MeshShape(float radius) : mRadius(radius) {
    mImpl->meshes = std::make_unique<btTriangleIndexVertexArray>();
}

MeshShape::~MeshShape() {
    // The kit's shape refers to the tree and the mesh list: it goes first.
    mImpl->owned.reset();
    mImpl->shape = nullptr;
}

bool MeshShape::AddSubPart(const float* vertices, std::int32_t vertexCount, std::int32_t vertexStride,
                           const void* indices, std::int32_t triangleCount, std::int32_t indexStride,
                           bool indices16Bit) {
    if (mImpl->shape) return false;  // the tree is made: the parts are fixed
    if (GetNumSubParts() >= kMaxSubParts) {
        ReportWarning(kReport_TooManySubParts, "a mesh shape holds 4095 sub-parts, the most a shape key can name",
                      __FILE__, __LINE__);
        return false;
    }
    const std::int32_t indexBytes = indices16Bit ? 2 : 4;
    if (!vertices || !indices || vertexCount <= 0 || triangleCount <= 0 || triangleCount > kMaxTrianglesPerPart ||
        vertexStride < 12 || indexStride < 3 * indexBytes) {
        return false;
    }
    // Every index must name one of the part's vertices: the kit reads them unchecked.
    const unsigned char* base = static_cast<const unsigned char*>(indices);
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        const unsigned char* triangle = base + static_cast<std::size_t>(t) * indexStride;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t index;
            if (indices16Bit) {
                std::uint16_t narrow;
                std::memcpy(&narrow, triangle + 2 * k, 2);
                index = narrow;
            } else {
                std::memcpy(&index, triangle + 4 * k, 4);
            }
            if (index >= static_cast<std::uint32_t>(vertexCount)) return false;
        }
    }
    btIndexedMesh mesh;
    mesh.m_numTriangles = triangleCount;
    mesh.m_triangleIndexBase = base;
    mesh.m_triangleIndexStride = indexStride;
    mesh.m_numVertices = vertexCount;
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices);
    mesh.m_vertexStride = vertexStride;
    mesh.m_indexType = indices16Bit ? PHY_SHORT : PHY_INTEGER;
    mesh.m_vertexType = PHY_FLOAT;
    mImpl->meshes->addIndexedMesh(mesh, indices16Bit ? PHY_SHORT : PHY_INTEGER);
    return true;
}

std::int32_t MeshShape::GetNumSubParts() const { return mImpl->meshes->getNumSubParts(); }

std::int32_t MeshShape::GetNumTriangles(std::int32_t part) const {
    if (part < 0 || part >= GetNumSubParts()) return 0;
    return mImpl->meshes->getIndexedMeshArray()[part].m_numTriangles;
}

bool MeshShape::HasTree() const { return mImpl->shape != nullptr; }

}  // namespace plat::phys
