/*
 * Turns the layer's collision shapes into kit shapes and casts rays against them. A constructor
 * builds the kit object into mImpl->owned and publishes it through mImpl->shape, the pointer that
 * casts and enclosing compounds read; a mesh collects its sub-parts first and has no kit shape
 * until its tree is made. Casts write into one shared output, and only when a hit is nearer than
 * the fraction already there, so several shapes can be tried in turn and the nearest stays.
 * Transforms and lists hold references to their children and drop their own compound before
 * releasing them.
 */
#include "platform/physics/PhysShapes.h"

#include <cmath>
#include <cstring>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btConvexHullComputer.h>

#include "platform/physics/PhysInternal.h"
#include "platform/physics/PhysReport.h"
#include "platform/physics/PhysWorld.h"

namespace plat::phys {

// The comma operator runs RouteKitAllocations before the impl is allocated, so that call has been
// made by the time a derived constructor creates its first kit object.
Shape::Shape() : mImpl((RouteKitAllocations(), new ShapeImpl())) {}

Shape::~Shape() {
    // The tree is destroyed by hand and returned through btAlignedFree, the counterpart of the
    // kit's aligned allocation; a plain delete would not match it. Derived destructors have run by
    // now, so a mesh has already dropped the kit shape that points at this tree.
    if (mImpl->tree) {
        mImpl->tree->~btOptimizedBvh();
        btAlignedFree(mImpl->tree);
    }
    delete mImpl;
}

// The count starts at 1 for the creator, so a shape handed to a transform stands at 2 and outlives
// the creator's release. It is a plain int without locking.
void Shape::RemoveReference() {
    if (--mReferences == 0) delete this;
}

SphereShape::SphereShape(float radius) : mRadius(radius) {
    mImpl->owned = std::make_unique<btSphereShape>(radius);
    mImpl->shape = mImpl->owned.get();
}

BoxShape::BoxShape(float halfX, float halfY, float halfZ) : mHalf{halfX, halfY, halfZ} {
    mImpl->owned = std::make_unique<btBoxShape>(btVector3(halfX, halfY, halfZ));
    mImpl->shape = mImpl->owned.get();
}

// Builds a z-aligned kit capsule of the segment's length and moves it only when needed. From
// (0,0,-1) to (0,0,1) the length is 2, the centre 0 and the rotation identity, so the bare capsule
// serves. From (0,0,0) to (2,0,0) it is turned from z to x and centred at (1,0,0) inside a
// compound.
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
    // Coinciding end points give no direction: the rotation stays identity and the capsule has
    // next to no length, which makes it a sphere of the given radius.
    if (length > 1e-6f) {
        const btVector3 direction = axis / length;
        // Almost opposite to z the shortest arc has no definite axis, so a half turn about x is
        // used.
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
    // The compound stores a bare pointer and does not delete its child, so the impl has to keep
    // the capsule alive beside it.
    mImpl->child = std::move(capsule);
    mImpl->owned = std::move(compound);
    mImpl->shape = mImpl->owned.get();
}

namespace {

// The nearest hit of one kit shape in its own space, nearer than the output's.
class ShapeRay : public btCollisionWorld::ClosestRayResultCallback {
public:
    ShapeRay(const btVector3& from, const btVector3& to, float best) : ClosestRayResultCallback(from, to) {
        // Starting from the caller's fraction instead of 1 makes the kit pass over hits that are
        // no nearer than the one already held.
        m_closestHitFraction = best;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Convex shapes report no local shape info, which leaves both numbers at -1. They are
        // rewritten on each accepted hit and so end up describing the nearest.
        mSubPart = result.m_localShapeInfo ? result.m_localShapeInfo->m_shapePart : -1;
        mTriangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    std::int32_t mSubPart = -1;
    std::int32_t mTriangle = -1;
};

btVector3 Vec(const float v[3]) { return btVector3(v[0], v[1], v[2]); }

void Store(const btVector3& v, float out[3]) {
    out[0] = static_cast<float>(v.x());
    out[1] = static_cast<float>(v.y());
    out[2] = static_cast<float>(v.z());
}

// The kit's triangle test over a mesh's tree, keeping the nearest hit as the kit's
// single-object ray keeps it for a closest-hit collector at the identity placement.
class MeshRay : public btTriangleRaycastCallback {
public:
    // Flags of 0 let the ray hit a triangle from either side.
    MeshRay(const btVector3& from, const btVector3& to, btScalar best) : btTriangleRaycastCallback(from, to, 0) {
        m_hitFraction = best;
    }
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
        mHit = true;
        mFraction = fraction;
        mNormal = btTransform::getIdentity().getBasis() * normal;
        mSubPart = part;
        mTriangle = triangle;
        // The kit takes the returned fraction as its new limit, so a later triangle is reported
        // only if it is nearer.
        return fraction;
    }
    bool mHit = false;
    btScalar mFraction = 1.0f;
    btVector3 mNormal{0.0f, 0.0f, 0.0f};
    std::int32_t mSubPart = -1;
    std::int32_t mTriangle = -1;
};

}  // namespace

bool Shape::CastRay(const ShapeRayInput& in, ShapeRayOutput& out) const {
    if (!mImpl->shape || out.fraction <= 0.0f) return false;
    const btVector3 from = Vec(in.from), to = Vec(in.to);
    ShapeRay ray(from, to, out.fraction);
    // The kit's cast wants an object to report; one per thread is reused (the main thread
    // casts, the tests may cast from others).
    thread_local btCollisionObject object;
    // The object may still carry the shape of this thread's previous cast, so the shape is set
    // every time.
    object.setCollisionShape(mImpl->shape);
    const btTransform identity = btTransform::getIdentity();
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &object, mImpl->shape, identity, ray);
    if (!ray.hasHit() || ray.m_closestHitFraction >= out.fraction) return false;
    out.fraction = static_cast<float>(ray.m_closestHitFraction);
    Store(ray.m_hitNormalWorld, out.normal);
    out.subPart = ray.mSubPart;
    out.triangle = ray.mTriangle;
    // Sub-part 3, triangle 5 gives 3 << 20 | 5 = 0x300005. Both numbers must be present: a hit on
    // a compound's child can arrive with part -1 and the child's index as the triangle, and that
    // gets the invalid key.
    out.shapeKey = ray.mSubPart >= 0 && ray.mTriangle >= 0
                       ? (static_cast<std::uint32_t>(ray.mSubPart) << 20) | static_cast<std::uint32_t>(ray.mTriangle)
                       : ShapeRayOutput::kInvalidShapeKey;
    return true;
}

bool MeshShape::CastRay(const ShapeRayInput& in, ShapeRayOutput& out) const {
    // Without a tree there is no kit shape and the base cast answers false. The type test also
    // guards the downcast below.
    if (!mImpl->shape || mImpl->shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return Shape::CastRay(in, out);
    if (out.fraction <= 0.0f) return false;
    // The ray into the shape's space as the kit's single-object ray takes it there.
    const btTransform local = btTransform::getIdentity().inverse();
    const btVector3 from = local * Vec(in.from), to = local * Vec(in.to);
    MeshRay ray(from, to, out.fraction);
    static_cast<btBvhTriangleMeshShape*>(mImpl->shape)->performRaycast(&ray, from, to);
    if (!ray.mHit || ray.mFraction >= out.fraction) return false;
    out.fraction = static_cast<float>(ray.mFraction);
    Store(ray.mNormal, out.normal);
    out.subPart = ray.mSubPart;
    out.triangle = ray.mTriangle;
    out.shapeKey = ray.mSubPart >= 0 && ray.mTriangle >= 0
                       ? (static_cast<std::uint32_t>(ray.mSubPart) << 20) | static_cast<std::uint32_t>(ray.mTriangle)
                       : ShapeRayOutput::kInvalidShapeKey;
    return true;
}

ConvexHullShape::ConvexHullShape(const float* points, std::int32_t count, std::int32_t stride, float radius)
    : mRadius(radius) {
    auto hull = std::make_unique<btConvexHullShape>();
    // A stride under 12 bytes cannot hold three floats. Input refused here leaves a hull with no
    // vertices and no planes, though the kit shape is still made.
    if (points && count > 0 && stride >= 12) {
        btConvexHullComputer computer;
        // The two zeros ask for no shrinking; radius is applied as the margin instead. Points
        // inside the hull do not come back, so mVertices may hold fewer than count.
        computer.compute(points, stride, count, 0.0f, 0.0f);
        for (int i = 0; i < computer.vertices.size(); ++i) {
            const btVector3& v = computer.vertices[i];
            mVertices.insert(mVertices.end(), {static_cast<float>(v.x()), static_cast<float>(v.y()),
                                               static_cast<float>(v.z())});
            // False puts off the bounding box, which is computed once after the loop instead of
            // for each point.
            hull->addPoint(v, false);
        }
        for (int f = 0; f < computer.faces.size(); ++f) {
            // Three corners of the face, counter-clockwise seen from outside.
            const btConvexHullComputer::Edge* edge = &computer.edges[computer.faces[f]];
            const btVector3 a = computer.vertices[edge->getSourceVertex()];
            const btConvexHullComputer::Edge* next = edge->getNextEdgeOfFace();
            const btVector3 b = computer.vertices[next->getSourceVertex()];
            const btVector3 c = computer.vertices[next->getTargetVertex()];
            btVector3 n = (b - a).cross(c - a);
            // Three corners in a line give no normal, so such a face adds no plane and there can
            // be fewer planes than faces.
            if (n.length2() < 1e-12f) continue;
            n.normalize();
            // The last number is -n.a: a top face at z = 1 has n = (0,0,1) and d = -1, so the
            // origin yields -1 and counts as inside.
            mPlanes.insert(mPlanes.end(), {static_cast<float>(n.x()), static_cast<float>(n.y()),
                                           static_cast<float>(n.z()), static_cast<float>(-n.dot(a))});
        }
        hull->recalcLocalAabb();
    }
    hull->setMargin(radius);
    mImpl->owned = std::move(hull);
    mImpl->shape = mImpl->owned.get();
}

TransformShape::TransformShape(Shape* child, const float translation[3], const float rotation[4]) : mChild(child) {
    for (int i = 0; i < 3; ++i) mTranslation[i] = translation[i];
    for (int i = 0; i < 4; ++i) mRotation[i] = rotation[i];
    auto compound = std::make_unique<btCompoundShape>(false, 1);
    if (mChild) {
        mChild->AddReference();
        // The child's kit shape is read once, here. A mesh needs its tree before it is wrapped, or
        // the compound stays empty.
        if (mChild->GetImpl()->shape) {
            compound->addChildShape(btTransform(btQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]),
                                                Vec(translation)),
                                    mChild->GetImpl()->shape);
        }
    }
    mImpl->owned = std::move(compound);
    mImpl->shape = mImpl->owned.get();
}

TransformShape::~TransformShape() {
    // The compound points into the child's kit shape, and releasing the reference may delete the
    // child, so the compound goes first.
    mImpl->owned.reset();
    mImpl->shape = nullptr;
    if (mChild) mChild->RemoveReference();
}

// Moves the ray into the child's space and the normal back out. The fraction needs no conversion,
// since a rigid placement keeps lengths: with the child raised by 2, a ray from z = 5 to 0 becomes
// 3 to -2 and meets a unit sphere at 0.4 in both spaces. A miss leaves out as it was.
bool TransformShape::CastRay(const ShapeRayInput& in, ShapeRayOutput& out) const {
    if (!mChild) return false;
    const btTransform place(btQuaternion(mRotation[0], mRotation[1], mRotation[2], mRotation[3]), Vec(mTranslation));
    const btTransform inverse = place.inverse();
    // Copying the whole input carries the filter and its word along, so a list below this
    // transform still filters.
    ShapeRayInput local = in;
    Store(inverse * Vec(in.from), local.from);
    Store(inverse * Vec(in.to), local.to);
    if (!mChild->CastRay(local, out)) return false;
    Store(place.getBasis() * Vec(out.normal), out.normal);
    return true;
}

ListShape::ListShape(Shape* const* children, std::int32_t count) {
    auto compound = std::make_unique<btCompoundShape>(false, count > 0 ? count : 0);
    if (!children || count <= 0) {
        ReportAssert(kReport_EmptyListShape, "You cannot create a hkListShape with no child shapes", __FILE__,
                     __LINE__);
    }
    for (std::int32_t i = 0; children && i < count; ++i) {
        Shape* child = children[i];
        // Null entries are dropped and later children move up: from {A, null, B}, GetChild(1) is
        // B.
        if (!child) continue;
        child->AddReference();
        mChildren.push_back(child);
        // Compound child numbers agree with those of mChildren as long as each child has its kit
        // shape by now.
        if (child->GetImpl()->shape) compound->addChildShape(btTransform::getIdentity(), child->GetImpl()->shape);
    }
    mChildWords.assign(mChildren.size(), 0);
    // The world's child-pair hook finds the list through its kit shape.
    compound->setUserPointer(this);
    // Capsules and transforms may be compounds too, but they do not set this tag; it marks a user
    // pointer that leads to a ListShape.
    compound->setUserIndex(kListShapeTag);
    mImpl->owned = std::move(compound);
    mImpl->shape = mImpl->owned.get();
}

ListShape::~ListShape() {
    mImpl->owned.reset();
    mImpl->shape = nullptr;
    for (Shape* child : mChildren) child->RemoveReference();
}

bool ListShape::CastRayChildren(const ShapeRayInput& in, ShapeRayOutput& out) const {
    bool hit = false;
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (in.filter && !in.filter->IsRayEnabled(in.filterInfo, mChildWords[i])) continue;
        // The cast stands before the || so that an earlier hit does not skip it. With children at
        // 0.6, 0.3 and 0.5 the second replaces the first and the third records nothing.
        hit = mChildren[i]->CastRay(in, out) || hit;
    }
    return hit;
}

void ListShape::SetChildFilterWord(std::int32_t i, std::uint32_t word) {
    if (i >= 0 && static_cast<std::size_t>(i) < mChildWords.size()) mChildWords[static_cast<std::size_t>(i)] = word;
}

std::uint32_t ListShape::GetChildFilterWord(std::int32_t i) const {
    // A child out of range reads as 0, the same as one whose word was not set.
    return i >= 0 && static_cast<std::size_t>(i) < mChildWords.size() ? mChildWords[static_cast<std::size_t>(i)] : 0;
}


MeshShape::MeshShape(float radius) : mRadius(radius) {
    mImpl->meshes = std::make_unique<btTriangleIndexVertexArray>();
}

// Runs before Shape's destructor, which frees the tree and then the impl with the mesh list.
MeshShape::~MeshShape() {
    // The kit's shape refers to the tree and the mesh list: it goes first.
    mImpl->owned.reset();
    mImpl->shape = nullptr;
}

bool MeshShape::AddSubPart(const float* vertices, std::int32_t vertexCount, std::int32_t vertexStride,
                           const void* indices, std::int32_t triangleCount, std::int32_t indexStride,
                           bool indices16Bit) {
    if (mImpl->shape) return false;  // the tree is made: the parts are fixed
    // The highest part is therefore 4094, or 0xFFE, which keeps even the largest key, 0xFFEFFFFF,
    // apart from kInvalidShapeKey.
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
        // The offset is computed in size_t, as t * indexStride could overflow 32 bits on a large
        // part.
        const unsigned char* triangle = base + static_cast<std::size_t>(t) * indexStride;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t index;
            if (indices16Bit) {
                std::uint16_t narrow;
                // memcpy reads the index without requiring the caller's array to be aligned for
                // it.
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
    // Only pointers are stored from here on, so the caller's arrays must stay in place and
    // unchanged as long as the shape lives.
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

bool MeshShape::GetSubPartIndices(std::int32_t part, const void** indices, std::int32_t* indexStride,
                                  bool* indices16Bit) const {
    if (part < 0 || part >= GetNumSubParts()) return false;
    const btIndexedMesh& mesh = mImpl->meshes->getIndexedMeshArray()[part];
    // Each output may be null and is then skipped; a refused part writes none of them.
    if (indices) *indices = mesh.m_triangleIndexBase;
    if (indexStride) *indexStride = mesh.m_triangleIndexStride;
    if (indices16Bit) *indices16Bit = mesh.m_indexType == PHY_SHORT;
    return true;
}

// For a mesh the kit shape stands for the tree; AddSubPart closes the part list on the same
// pointer.
bool MeshShape::HasTree() const { return mImpl->shape != nullptr; }

}  // namespace plat::phys
