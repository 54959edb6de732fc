/*
 * Turns a model's collision data into shapes. AppendCollisionGroups copies a mesh's triangles into
 * one index list per collision group, BuildMeshShapes makes a triangle mesh of each list, and
 * BuildShapes makes the convex hull, spheres and boxes, the last two through CreateShape. Both
 * builders append to the caller's vectors, and the caller receives the reference each new shape
 * starts with. Unusable pieces are skipped one by one, so fewer shapes than inputs can come back.
 */
#include "world/physics/SimShapeMgr.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "render/resources/KQCollisionChunk.h"

// base is where the mesh's first vertex sits in the combined vertex array: with base 100, index 5
// becomes 105. Indices are widened to 32 bits because the sum may pass 65535.
void SimPhysicsData::AppendCollisionGroups(const KQCollisionChunk& mesh, std::uint32_t base) {
    for (std::uint32_t g = 0; g < mesh.GetNumGroups(); ++g) {
        const KQCollisionGroup& group = mesh.GetGroup(g);
        IndexGroup indices;
        indices.mUses16Bit = false;
        indices.mSurfaceProperty = group.surfacePropertyId;
        for (std::uint32_t i = 0; i < group.GetNumIndices(); ++i) {
            const std::uint32_t index = group.GetIndex(i);
            // A triangle naming a vertex past the mesh leaves the group.
            if (index >= mesh.GetNumVertices()) {
                indices.mIndices32.clear();
                break;
            }
            indices.mIndices32.push_back(base + index);
        }
        // A group cleared above is empty here and is dropped whole, like one of 7 indices;
        // BuildMeshShapes would refuse both.
        if (!indices.mIndices32.empty() && indices.mIndices32.size() % 3 == 0) mIndexGroups.push_back(std::move(indices));
    }
}

SimShapeMgr* SimShapeMgr::Get() {
    static SimShapeMgr manager;
    return &manager;
}

void SimShapeMgr::BuildShapes(const SimPhysicsData* model, std::vector<plat::phys::Shape*>& shapes) const {
    if (!KQVERIFY(model)) return;
    const std::size_t before = shapes.size();
    if (!model->mConvexPoints.empty()) {
        shapes.push_back(new plat::phys::ConvexHullShape(&model->mConvexPoints[0].x,
                                                          static_cast<std::int32_t>(model->mConvexPoints.size()),
                                                          static_cast<std::int32_t>(sizeof(KQVector3)), kHullRadius));
    }
    for (const SimPhysicsData::Sphere& sphere : model->mSpheres) {
        HavokShapeInfo info;
        info.mSphereRadius = sphere.mRadius;
        if (plat::phys::Shape* shape = CreateShape(info, sphere.mCentre)) shapes.push_back(shape);
    }
    for (const KQBoundbox& box : model->mBoxes) {
        HavokShapeInfo info;
        // A box from (1, 0, 0) to (3, 4, 2) has size (2, 4, 2) and is placed at (2, 2, 1);
        // CreateShape halves the size to (1, 2, 1).
        const KQVector3 size = box.GetMax() - box.GetMin();
        info.mBoxSize[0] = size.x;
        info.mBoxSize[1] = size.y;
        info.mBoxSize[2] = size.z;
        info.mBoxFlag = 1;
        if (plat::phys::Shape* shape = CreateShape(info, (box.GetMin() + box.GetMax()) * 0.5f)) shapes.push_back(shape);
    }
    if (shapes.size() == before) {
        KQChannelLine(2, "ARTIST_OUT: ", "model named ", model->mName,
                      " doesn't have any Havok shapes!  You can use low LOD convex shapes, boxes, and spheres.");
    }
}

plat::phys::Shape* SimShapeMgr::CreateShape(const HavokShapeInfo& info, const KQVector3& centre) const {
    plat::phys::Shape* child = nullptr;
    if (info.mBoxFlag == 1) {
        child = new plat::phys::BoxShape(std::fabs(info.mBoxSize[0]) * 0.5f, std::fabs(info.mBoxSize[1]) * 0.5f,
                                         std::fabs(info.mBoxSize[2]) * 0.5f);
    } else if (info.mBoxFlag == 0) {
        // Tested before anything is allocated; BuildShapes then leaves out just this sphere.
        if (!KQVERIFY(info.mSphereRadius > 0.0f)) return nullptr;
        child = new plat::phys::SphereShape(info.mSphereRadius);
    } else {
        return nullptr;
    }
    const float translation[3] = {centre.x, centre.y, centre.z};
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Boxes and spheres are made about their own origin, so the transform moves them to the
    // centre, without rotation.
    auto* placed = new plat::phys::TransformShape(child, translation, identity);
    child->RemoveReference();  // the transform shape holds it
    return placed;
}

void SimShapeMgr::BuildMeshShapes(const SimPhysicsData* model, std::vector<plat::phys::Shape*>& shapes,
                                  std::vector<std::int32_t>& surfaces, float radius) const {
    if (!KQVERIFY(model)) return;
    if (model->mMeshVertices.empty() || model->mIndexGroups.empty()) {
        KQASSERT(false);
        return;
    }
    const auto vertices = static_cast<std::int32_t>(model->mMeshVertices.size());
    // shapes and surfaces grow together, and a skipped group adds to neither, so entry i of one
    // belongs to entry i of the other if they started at equal length.
    for (const SimPhysicsData::IndexGroup& group : model->mIndexGroups) {
        const std::uint32_t indices = group.GetNumIndices();
        if (!KQVERIFY_TEXT(indices % 3 == 0, "group->GetNumIndices() % 3 == 0")) continue;
        const auto triangles = static_cast<std::int32_t>(indices / 3);
        if (!KQVERIFY_TEXT(vertices > 0 && triangles > 0, "numVertices > 0 && numTriangles > 0 && vertices != NULL")) {
            continue;
        }
        auto* mesh = new plat::phys::MeshShape(radius);
        // The mesh uses the model's vertices and indices in place, so those vectors must stay
        // alive and unresized as long as the shape does.
        const void* data = group.mUses16Bit ? static_cast<const void*>(group.mIndices16.data())
                                            : static_cast<const void*>(group.mIndices32.data());
        if (!mesh->AddSubPart(&model->mMeshVertices[0].x, vertices, static_cast<std::int32_t>(sizeof(KQVector3)), data,
                              triangles, group.mUses16Bit ? 6 : 12, group.mUses16Bit)) {
            KQASSERT_TEXT(false, "meshShape");
            mesh->RemoveReference();
            continue;
        }
        // The tree covers the triangles already added, so it comes after AddSubPart.
        mesh->BuildTree();
        shapes.push_back(mesh);
        surfaces.push_back(group.mSurfaceProperty);
    }
}
