// SimShapeMgr: makes the physics shapes of simulated objects out of a model's physics data:
// a convex hull of its points, its spheres and boxes (each placed by a transform shape), and
// one mesh-tree shape per index group of its mesh with the group's surface value. Stateless;
// the shapes belong to the lists that receive them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQBoundbox.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "platform/physics/PhysShapes.h"

class KQCollisionChunk;

// The physics data of a model as the shape manager reads it (the model's physics chunk).
struct SimPhysicsData {
    struct Sphere {
        KQVector3 mCentre{0.0f, 0.0f, 0.0f};
        float mRadius = 0.0f;
    };
    // One index group of the mesh: three indices a triangle, of the width the flag names.
    struct IndexGroup {
        bool mUses16Bit = true;
        std::vector<std::uint16_t> mIndices16;
        std::vector<std::uint32_t> mIndices32;
        std::int32_t mSurfaceProperty = 0;
        std::uint32_t GetNumIndices() const {
            return static_cast<std::uint32_t>(mUses16Bit ? mIndices16.size() : mIndices32.size());
        }
    };

    KQString mName;
    std::vector<KQVector3> mConvexPoints;
    std::vector<Sphere> mSpheres;
    std::vector<KQBoundbox> mBoxes;
    std::vector<KQVector3> mMeshVertices;
    std::vector<IndexGroup> mIndexGroups;

    // A collision mesh's triangles as index groups over vertices that start at base (the
    // caller adds the vertices, placed as it needs): a group naming a vertex past the mesh,
    // or that holds no whole number of triangles, is left out.
    void AppendCollisionGroups(const KQCollisionChunk& mesh, std::uint32_t base);
};

// One primitive: a sphere (flag 0) or a box (flag 1, full extents); other flags make nothing.
struct HavokShapeInfo {
    float mSphereRadius = 0.0f;
    float mBoxSize[3] = {0.0f, 0.0f, 0.0f};
    std::uint8_t mBoxFlag = 0;
};

class SimShapeMgr {
public:
    static constexpr float kHullRadius = 0.01f;
    static constexpr float kMeshRadius = 0.05f;

    static SimShapeMgr* Get();
    virtual ~SimShapeMgr() = default;

    // Appends the hull, the spheres and the boxes, in that order; a model without any is
    // reported on the artists' channel. Null data is asserted ("model") and makes nothing.
    void BuildShapes(const SimPhysicsData* model, std::vector<plat::phys::Shape*>& shapes) const;
    // The primitive placed at centre, or null (a sphere of radius 0 or less is asserted and
    // not made).
    plat::phys::Shape* CreateShape(const HavokShapeInfo& info, const KQVector3& centre) const;
    // One mesh-tree shape per index group over the model's arrays (which must outlive the
    // shapes), and beside each the group's surface value. Groups not in threes or empty are
    // asserted and left out. radius: the shell of the triangles.
    void BuildMeshShapes(const SimPhysicsData* model, std::vector<plat::phys::Shape*>& shapes,
                         std::vector<std::int32_t>& surfaces, float radius = kMeshRadius) const;
};
