#include "platform/physics/PhysMass.h"

#include <cmath>

#include <LinearMath/btConvexHullComputer.h>

#include "platform/physics/PhysInternal.h"

namespace plat::phys {

namespace {

// The moments of a solid of unit density about the shape's origin: its volume, the integral
// of the position, and the integral of the position's outer product with itself.
struct Moments {
    double volume = 0.0;
    double first[3] = {0.0, 0.0, 0.0};
    double second[3][3] = {};

    void Add(const Moments& other) {
        volume += other.volume;
        for (int i = 0; i < 3; ++i) {
            first[i] += other.first[i];
            for (int j = 0; j < 3; ++j) second[i][j] += other.second[i][j];
        }
    }
    void Scale(double s) {
        volume *= s;
        for (int i = 0; i < 3; ++i) {
            first[i] *= s;
            for (int j = 0; j < 3; ++j) second[i][j] *= s;
        }
    }
};

// A solid centred at the origin whose second moments are volume times the diagonal.
Moments Centred(double volume, double xx, double yy, double zz) {
    Moments m;
    m.volume = volume;
    m.second[0][0] = volume * xx;
    m.second[1][1] = volume * yy;
    m.second[2][2] = volume * zz;
    return m;
}

Moments Box(const btVector3& half) {
    const double hx = half.x(), hy = half.y(), hz = half.z();
    return Centred(8.0 * hx * hy * hz, hx * hx / 3.0, hy * hy / 3.0, hz * hz / 3.0);
}

// The box of a kit shape's bounds about the origin, placed at the bounds' centre.
Moments Bounds(const btCollisionShape& shape);

// x' = R x + t applied to the solid.
Moments Moved(const Moments& in, const btMatrix3x3& r, const btVector3& t) {
    Moments out;
    out.volume = in.volume;
    double rc[3];
    for (int i = 0; i < 3; ++i) {
        rc[i] = 0.0;
        for (int k = 0; k < 3; ++k) rc[i] += r[i][k] * in.first[k];
        out.first[i] = rc[i] + in.volume * t[i];
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double rcr = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) rcr += r[i][k] * in.second[k][l] * r[j][l];
            out.second[i][j] = rcr + rc[i] * t[j] + t[i] * rc[j] + in.volume * t[i] * t[j];
        }
    }
    return out;
}

Moments Bounds(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    // The kit widens bounds by its margin; the solid is the bounds as they stand.
    const btVector3 half = (hi - lo) * 0.5f;
    return Moved(Box(half), btMatrix3x3::getIdentity(), (hi + lo) * 0.5f);
}

// The signed tetrahedron (origin, a, b, c) added in.
void AddTetrahedron(Moments& m, const btVector3& a, const btVector3& b, const btVector3& c) {
    const double det = a.dot(b.cross(c));
    const double volume = det / 6.0;
    m.volume += volume;
    const btVector3 s = a + b + c;
    for (int i = 0; i < 3; ++i) m.first[i] += volume * s[i] / 4.0;
    // The integral of x x^T over the tetrahedron: det/120 (sum of v v^T + s s^T).
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double vv = a[i] * a[j] + b[i] * b[j] + c[i] * c[j];
            m.second[i][j] += det / 120.0 * (vv + s[i] * s[j]);
        }
    }
}

// The solid a closed surface of triangles encloses, whichever way its triangles wind.
bool Closed(Moments& m) {
    if (m.volume < 0.0) m.Scale(-1.0);
    return m.volume > 1e-9;
}

Moments Mesh(const btStridingMeshInterface& meshes) {
    Moments m;
    for (int part = 0; part < meshes.getNumSubParts(); ++part) {
        const unsigned char* vertexBase = nullptr;
        const unsigned char* indexBase = nullptr;
        int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
        PHY_ScalarType vertexType, indexType;
        meshes.getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, vertexType, vertexStride, &indexBase,
                                                indexStride, numFaces, indexType, part);
        const auto vertex = [&](std::uint32_t index) {
            const auto* v = reinterpret_cast<const float*>(vertexBase + static_cast<std::size_t>(index) * vertexStride);
            return btVector3(v[0], v[1], v[2]);
        };
        for (int t = 0; t < numFaces; ++t) {
            const unsigned char* tri = indexBase + static_cast<std::size_t>(t) * indexStride;
            std::uint32_t idx[3];
            for (int k = 0; k < 3; ++k) {
                if (indexType == PHY_SHORT) {
                    idx[k] = reinterpret_cast<const std::uint16_t*>(tri)[k];
                } else {
                    idx[k] = reinterpret_cast<const std::uint32_t*>(tri)[k];
                }
            }
            AddTetrahedron(m, vertex(idx[0]), vertex(idx[1]), vertex(idx[2]));
        }
        meshes.unLockReadOnlyVertexBase(part);
    }
    return m;
}

Moments Hull(const ConvexHullShape& hull) {
    Moments m;
    if (hull.GetNumVertices() < 4) return m;
    btConvexHullComputer computer;
    computer.compute(hull.GetVertex(0), 3 * static_cast<int>(sizeof(float)), hull.GetNumVertices(), 0.0f, 0.0f);
    for (int f = 0; f < computer.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const btVector3& v0 = computer.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        while (edge->getTargetVertex() != first->getSourceVertex()) {
            AddTetrahedron(m, v0, computer.vertices[edge->getSourceVertex()], computer.vertices[edge->getTargetVertex()]);
            edge = edge->getNextEdgeOfFace();
        }
    }
    return m;
}

Moments Capsule(const CapsuleShape& capsule) {
    const btVector3 a(capsule.GetVertex(0)[0], capsule.GetVertex(0)[1], capsule.GetVertex(0)[2]);
    const btVector3 b(capsule.GetVertex(1)[0], capsule.GetVertex(1)[1], capsule.GetVertex(1)[2]);
    const double r = capsule.GetRadius();
    const btVector3 axis = b - a;
    const double length = axis.length();
    const double d = length * 0.5;
    // A cylinder along z and the two half spheres at its ends.
    const double cylinder = SIMD_PI * r * r * length;
    const double sphere = 4.0 / 3.0 * SIMD_PI * r * r * r;
    Moments m = Centred(cylinder, r * r / 4.0, r * r / 4.0, length * length / 12.0);
    m.Add(Centred(sphere, r * r / 5.0, r * r / 5.0, r * r / 5.0 + d * d + 0.75 * d * r));
    btQuaternion turn = btQuaternion::getIdentity();
    if (length > 1e-6) {
        const btVector3 direction = axis / static_cast<btScalar>(length);
        turn = direction.dot(btVector3(0, 0, 1)) < -0.999999f ? btQuaternion(btVector3(1, 0, 0), SIMD_PI)
                                                              : shortestArcQuat(btVector3(0, 0, 1), direction);
    }
    return Moved(m, btMatrix3x3(turn), (a + b) * 0.5f);
}

Moments Of(const Shape* shape) {
    if (const auto* list = dynamic_cast<const ListShape*>(shape)) {
        Moments m;
        for (std::int32_t i = 0; i < list->GetNumChildren(); ++i) m.Add(Of(list->GetChild(i)));
        return m;
    }
    if (const auto* placed = dynamic_cast<const TransformShape*>(shape)) {
        if (!placed->GetChild()) return Moments();
        const float* q = placed->GetRotation();
        const float* t = placed->GetTranslation();
        return Moved(Of(placed->GetChild()), btMatrix3x3(btQuaternion(q[0], q[1], q[2], q[3])), btVector3(t[0], t[1], t[2]));
    }
    if (const auto* box = dynamic_cast<const BoxShape*>(shape)) {
        const float* h = box->GetHalfExtents();
        return Box(btVector3(h[0], h[1], h[2]));
    }
    if (const auto* sphere = dynamic_cast<const SphereShape*>(shape)) {
        const double r = sphere->GetRadius();
        return Centred(4.0 / 3.0 * SIMD_PI * r * r * r, r * r / 5.0, r * r / 5.0, r * r / 5.0);
    }
    if (const auto* capsule = dynamic_cast<const CapsuleShape*>(shape)) return Capsule(*capsule);
    Moments m;
    if (const auto* hull = dynamic_cast<const ConvexHullShape*>(shape)) m = Hull(*hull);
    if (dynamic_cast<const MeshShape*>(shape) && shape->GetImpl()->meshes) m = Mesh(*shape->GetImpl()->meshes);
    if (Closed(m)) return m;
    // A sheet, or a shape of no known solid: the solid of its bounds.
    return shape->GetImpl()->shape ? Bounds(*shape->GetImpl()->shape) : Moments();
}

// The figures of a solid of those moments weighing mass (out holds the mass already).
bool FromMoments(const Moments& m, float mass, MassProperties& out) {
    out.volume = static_cast<float>(m.volume);
    if (!(m.volume > 0.0)) return false;
    const double density = mass / m.volume;
    double c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = m.first[i] / m.volume;
        out.centreOfMass[i] = static_cast<float>(c[i]);
    }
    // The covariance about the centre, then the tensor: trace times identity less it.
    double cov[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) cov[i][j] = density * (m.second[i][j] - m.volume * c[i] * c[j]);
    const double trace = cov[0][0] + cov[1][1] + cov[2][2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.inertia[3 * i + j] = static_cast<float>((i == j ? trace : 0.0) - cov[i][j]);
    return true;
}

}  // namespace

bool ComputeVolumeMassProperties(const Shape* shape, float mass, MassProperties& out) {
    out = MassProperties();
    out.mass = mass;
    if (!shape || !(mass > 0.0f)) return false;
    return FromMoments(Of(shape), mass, out);
}

bool ComputeBoxMassProperties(const float halfExtents[3], float mass, MassProperties& out) {
    out = MassProperties();
    out.mass = mass;
    if (!(mass > 0.0f)) return false;
    return FromMoments(Box(btVector3(halfExtents[0], halfExtents[1], halfExtents[2])), mass, out);
}

}  // namespace plat::phys
