// The column grid: built once over the fixed mesh bodies; a ray straight down is answered
// through the kit's own triangle test, so that it matches the world's ray to the bit.
#include "platform/physics/PhysColumnGrid.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysInternal.h"

namespace plat::phys {

namespace {

// No more cells than this (4 MiB of cell starts): a wide map takes larger cells.
constexpr double kMaxCells = 1024.0 * 1024.0;

// One triangle of a sub-part, read as the kit's tree walk reads it for its ray test.
void ReadTriangle(const btStridingMeshInterface& meshes, std::int32_t part, std::int32_t triangle,
                  btVector3 corners[3]) {
    const unsigned char* vertexBase = nullptr;
    const unsigned char* indexBase = nullptr;
    int numVertices = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
    PHY_ScalarType type = PHY_FLOAT, indexType = PHY_INTEGER;
    meshes.getLockedReadOnlyVertexIndexBase(&vertexBase, numVertices, type, vertexStride, &indexBase, indexStride,
                                            numFaces, indexType, part);
    const btVector3& scaling = meshes.getScaling();
    const unsigned char* face = indexBase + static_cast<std::size_t>(triangle) * static_cast<std::size_t>(indexStride);
    for (int j = 2; j >= 0; --j) {
        const std::uint32_t index = indexType == PHY_SHORT ? reinterpret_cast<const unsigned short*>(face)[j]
                                                           : reinterpret_cast<const unsigned int*>(face)[j];
        const float* v = reinterpret_cast<const float*>(vertexBase + static_cast<std::size_t>(index) * vertexStride);
        corners[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
    }
    meshes.unLockReadOnlyVertexBase(part);
}

// The kit's triangle test, keeping the nearest hit; of two hits of one body at the same
// fraction the kit keeps whichever its tree walk met first, which the leaves' order tells,
// and a draw it cannot tell (or of two bodies) is noted.
class ColumnRay : public btTriangleRaycastCallback {
public:
    ColumnRay(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, 0) {
        m_hitFraction = 1.0f;
    }
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
        const bool earlier = fraction == mBest && mCurrentBody == mBody && mCurrentLeaf != kNoLeaf &&
                             mLeaf != kNoLeaf && mCurrentLeaf < mLeaf;
        if (fraction < mBest || earlier) {
            if (!earlier) {
                mTie = false;
                mCrossTie = false;
            }
            mBest = fraction;
            mNormal = normal;
            mPart = part;
            mTriangle = triangle;
            mBody = mCurrentBody;
            mLeaf = mCurrentLeaf;
        } else if (fraction == mBest) {
            if (mCurrentBody != mBody) mCrossTie = true;
            else if (mCurrentLeaf == kNoLeaf || mLeaf == kNoLeaf) mTie = true;
        }
        // A later triangle at the very same fraction is still heard.
        return std::nextafter(mBest, btScalar(2.0f));
    }

    btScalar mBest = 1.0f;
    bool mTie = false;       // two triangles at the best fraction
    bool mCrossTie = false;  // of two bodies
    btVector3 mNormal{0.0f, 0.0f, 0.0f};
    int mPart = -1;
    int mTriangle = -1;
    std::uint32_t mBody = 0;
    std::uint32_t mLeaf = kNoLeaf;
    std::uint32_t mCurrentBody = 0;
    std::uint32_t mCurrentLeaf = kNoLeaf;
};

bool IsUnmoved(const btTransform& place) {
    const btMatrix3x3& basis = place.getBasis();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (basis[r][c] != (r == c ? 1.0f : 0.0f)) return false;
        }
        if (place.getOrigin()[r] != 0.0f) return false;
    }
    return true;
}

}  // namespace

void ColumnGrid::Clear() {
    for (RigidBody* body : mBodies) body->GetImpl()->inColumnGrid = false;
    mBodies.clear();
    mCellStart.clear();
    mEntries.clear();
    mTriangles.clear();
    mCells[0] = mCells[1] = 0;
}

bool ColumnGrid::Holds(const RigidBody* body) const {
    return body && body->GetImpl()->inColumnGrid && std::find(mBodies.begin(), mBodies.end(), body) != mBodies.end();
}

void ColumnGrid::Build(const std::vector<RigidBody*>& bodies, float cellSize) {
    Clear();
    struct Box {
        std::uint32_t triangle;
        float min[2], max[2];
    };
    std::vector<Box> boxes;
    float lo[2] = {BT_LARGE_FLOAT, BT_LARGE_FLOAT}, hi[2] = {-BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
    for (RigidBody* body : bodies) {
        if (!body || body->GetImpl()->inColumnGrid) continue;
        const btRigidBody& kit = *body->GetImpl()->body;
        const auto* mesh = dynamic_cast<const MeshShape*>(body->GetShape());
        if (!mesh || !mesh->GetImpl()->shape || !kit.isStaticObject() || !IsUnmoved(kit.getWorldTransform()) ||
            mesh->GetImpl()->shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) {
            continue;
        }
        const auto index = static_cast<std::uint32_t>(mBodies.size());
        mBodies.push_back(body);
        body->GetImpl()->inColumnGrid = true;
        const btStridingMeshInterface& meshes = *mesh->GetImpl()->meshes;
        std::vector<std::vector<std::uint32_t>> leaves;
        TreeLeafOrder(*mesh, leaves);
        for (std::int32_t p = 0; p < mesh->GetNumSubParts(); ++p) {
            for (std::int32_t t = 0; t < mesh->GetNumTriangles(p); ++t) {
                btVector3 c[3];
                ReadTriangle(meshes, p, t, c);
                Triangle kept{{}, index, static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(t),
                              leaves[static_cast<std::size_t>(p)][static_cast<std::size_t>(t)]};
                for (int k = 0; k < 3; ++k) {
                    for (int a = 0; a < 3; ++a) kept.corners[k][a] = static_cast<float>(c[k][a]);
                }
                Box box{static_cast<std::uint32_t>(mTriangles.size()), {}, {}};
                float extent = 0.0f;
                for (int a = 0; a < 2; ++a) {
                    box.min[a] = std::min({c[0][a], c[1][a], c[2][a]});
                    box.max[a] = std::max({c[0][a], c[1][a], c[2][a]});
                    extent = std::max(extent, box.max[a] - box.min[a]);
                }
                extent = std::max(extent, std::max({c[0][2], c[1][2], c[2][2]}) - std::min({c[0][2], c[1][2], c[2][2]}));
                if (!std::isfinite(extent)) {
                    // A corner the kit may still meet in its own way: the world's ray answers.
                    Clear();
                    return;
                }
                // The kit's test lets a point lie a little outside the edges (a share of the
                // triangle's size): the box is widened well beyond that.
                const float margin = extent * 0.01f + 0.01f;
                for (int a = 0; a < 2; ++a) {
                    box.min[a] -= margin;
                    box.max[a] += margin;
                    lo[a] = std::min(lo[a], box.min[a]);
                    hi[a] = std::max(hi[a], box.max[a]);
                }
                boxes.push_back(box);
                mTriangles.push_back(kept);
            }
        }
    }
    if (boxes.empty()) {
        Clear();
        return;
    }
    // Cells of about half a triangle's side, so that a cell holds a few triangles: the
    // kit's tree walk tests about as few.
    double boxArea = 0.0;
    for (const Box& box : boxes) {
        boxArea += static_cast<double>(box.max[0] - box.min[0]) * static_cast<double>(box.max[1] - box.min[1]);
    }
    const float side = static_cast<float>(std::sqrt(boxArea / static_cast<double>(boxes.size())));
    mCell = std::max(std::min(cellSize, side * 0.5f), 0.25f);
    const double area = static_cast<double>(hi[0] - lo[0]) * static_cast<double>(hi[1] - lo[1]);
    if (area / (static_cast<double>(mCell) * mCell) > kMaxCells) mCell = static_cast<float>(std::sqrt(area / kMaxCells));
    for (int a = 0; a < 2; ++a) {
        mMin[a] = lo[a];
        mCells[a] = static_cast<std::int32_t>((hi[a] - lo[a]) / mCell) + 1;
    }
    const auto cellOf = [&](float v, int a) {
        return std::clamp(static_cast<std::int32_t>((v - mMin[a]) / mCell), 0, mCells[a] - 1);
    };
    mCellStart.assign(static_cast<std::size_t>(mCells[0]) * mCells[1] + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint32_t> fill;
        if (pass == 1) {
            for (std::size_t i = 1; i < mCellStart.size(); ++i) mCellStart[i] += mCellStart[i - 1];
            mEntries.resize(mCellStart.back());
            fill.assign(mCellStart.begin(), mCellStart.end() - 1);
        }
        for (const Box& box : boxes) {
            const std::int32_t x0 = cellOf(box.min[0], 0), x1 = cellOf(box.max[0], 0);
            const std::int32_t y0 = cellOf(box.min[1], 1), y1 = cellOf(box.max[1], 1);
            for (std::int32_t y = y0; y <= y1; ++y) {
                for (std::int32_t x = x0; x <= x1; ++x) {
                    const std::size_t cell = static_cast<std::size_t>(y) * mCells[0] + x;
                    if (pass == 0) {
                        ++mCellStart[cell + 1];
                    } else {
                        mEntries[fill[cell]++] = box.triangle;
                    }
                }
            }
        }
    }
}

ColumnGrid::Answer ColumnGrid::CastDown(const float from[3], const float to[3], std::uint32_t exclusionMask,
                                        const void* ignoreOwner,
                                        ShapeRayOutput& out, RigidBody*& body) const {
    if (mBodies.empty()) return kAnswer_Unsure;
    const float fx = (from[0] - mMin[0]) / mCell, fy = (from[1] - mMin[1]) / mCell;
    if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(mCells[0]) && fy < static_cast<float>(mCells[1]))) {
        return std::isfinite(fx) && std::isfinite(fy) ? kAnswer_Miss : kAnswer_Unsure;
    }
    const std::size_t cell = static_cast<std::size_t>(static_cast<std::int32_t>(fy)) * mCells[0] +
                             static_cast<std::size_t>(static_cast<std::int32_t>(fx));
    // The ray in the bodies' space, by the same steps the world's ray takes (every grid body
    // sits at the origin, so one space serves them all).
    const btVector3 start(from[0], from[1], from[2]), end(to[0], to[1], to[2]);
    const btTransform inverse = mBodies[0]->GetImpl()->body->getWorldTransform().inverse();
    const btVector3 bodyFrom = inverse * start, bodyTo = inverse * end;
    const btVector3 shapeFrom(static_cast<float>(bodyFrom[0]), static_cast<float>(bodyFrom[1]),
                              static_cast<float>(bodyFrom[2]));
    const btVector3 shapeTo(static_cast<float>(bodyTo[0]), static_cast<float>(bodyTo[1]),
                            static_cast<float>(bodyTo[2]));
    const btTransform local = btTransform::getIdentity().inverse();
    ColumnRay ray(local * shapeFrom, local * shapeTo);
    for (std::uint32_t i = mCellStart[cell]; i < mCellStart[cell + 1]; ++i) {
        const Triangle& entry = mTriangles[mEntries[i]];
        const RigidBody* owner = mBodies[entry.body];
        if ((owner->GetFilterWord() & exclusionMask) != 0) continue;
        if (ignoreOwner && owner->GetOwner() == ignoreOwner) continue;
        btVector3 corners[3];
        for (int k = 0; k < 3; ++k) corners[k] = btVector3(entry.corners[k][0], entry.corners[k][1], entry.corners[k][2]);
        ray.mCurrentBody = entry.body;
        ray.mCurrentLeaf = entry.leaf;
        ray.processTriangle(corners, static_cast<int>(entry.part), static_cast<int>(entry.triangle));
    }
    if (ray.mCrossTie) return kAnswer_Unsure;
    if (ray.mPart < 0) return kAnswer_Miss;
    if (ray.mTie) {
        // Which of one body's triangles wins a draw, its own tree's walk decides: that body
        // alone is cast as the world's ray casts it (the others lie farther down).
        RigidBody* tied = mBodies[ray.mBody];
        ShapeRayInput input;
        for (int i = 0; i < 3; ++i) {
            input.from[i] = static_cast<float>(bodyFrom[i]);
            input.to[i] = static_cast<float>(bodyTo[i]);
        }
        ShapeRayOutput own;
        if (!tied->GetShape()->CastRay(input, own) || own.fraction != ray.mBest) return kAnswer_Unsure;
        const btVector3 turned = tied->GetImpl()->body->getWorldTransform().getBasis() *
                                 btVector3(own.normal[0], own.normal[1], own.normal[2]);
        out = own;
        for (int i = 0; i < 3; ++i) out.normal[i] = static_cast<float>(turned[i]);
        body = tied;
        return kAnswer_Hit;
    }
    // The normal as the shape's cast and then the world's ray turn it.
    const btVector3 shapeNormal = btTransform::getIdentity().getBasis() * ray.mNormal;
    const btVector3 stored(static_cast<float>(shapeNormal[0]), static_cast<float>(shapeNormal[1]),
                           static_cast<float>(shapeNormal[2]));
    body = mBodies[ray.mBody];
    const btVector3 normal = body->GetImpl()->body->getWorldTransform().getBasis() * stored;
    out.fraction = static_cast<float>(ray.mBest);
    for (int i = 0; i < 3; ++i) out.normal[i] = static_cast<float>(normal[i]);
    out.subPart = ray.mPart;
    out.triangle = ray.mTriangle;
    out.shapeKey = (static_cast<std::uint32_t>(ray.mPart) << 20) | static_cast<std::uint32_t>(ray.mTriangle);
    return kAnswer_Hit;
}

}  // namespace plat::phys
