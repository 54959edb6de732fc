#include "objects/mapobjects/MapObjectPhysics.h"

#include "render/resources/KQPhysicsChunk.h"
#include "scene/model/KQModel.h"
#include "world/physics/SimShapeMgr.h"

std::unique_ptr<SimPhysicsData> ReadModelPhysics(const IKQModel* model) {
    const auto* kqModel = dynamic_cast<const KQModel*>(model);
    const KQPhysicsChunk* chunk = kqModel ? kqModel->GetPhysicsChunk() : nullptr;
    if (!chunk) return nullptr;
    auto data = std::make_unique<SimPhysicsData>();
    data->mName = KQString(model->GetName() ? model->GetName() : "");
    for (std::uint16_t i = 0; i < chunk->GetNumBoxes(); ++i) {
        const KQBoundbox& box = chunk->GetBox(i);
        const KQVector3& lo = box.GetMin();
        const KQVector3& hi = box.GetMax();
        if (lo.x < hi.x && lo.y < hi.y && lo.z < hi.z) data->mBoxes.push_back(box);
    }
    for (std::uint16_t i = 0; i < chunk->GetNumSpheres(); ++i) {
        const KQBoundingSphere& sphere = chunk->GetSphere(i);
        if (sphere.GetRadius() > 0.0f) data->mSpheres.push_back({sphere.GetCenter(), sphere.GetRadius()});
    }
    const KQCollisionChunk& mesh = chunk->GetCollisionChunk();
    for (std::uint32_t i = 0; i < mesh.GetNumVertices(); ++i) data->mMeshVertices.push_back(mesh.GetVertices()[i]);
    for (std::uint32_t g = 0; g < mesh.GetNumGroups(); ++g) {
        const KQCollisionGroup& group = mesh.GetGroup(g);
        SimPhysicsData::IndexGroup indices;
        indices.mUses16Bit = false;
        indices.mSurfaceProperty = group.surfacePropertyId;
        for (std::uint32_t i = 0; i < group.GetNumIndices(); ++i) {
            const std::uint32_t index = group.GetIndex(i);
            // A triangle naming a vertex past the mesh leaves the group.
            if (index >= mesh.GetNumVertices()) {
                indices.mIndices32.clear();
                break;
            }
            indices.mIndices32.push_back(index);
        }
        if (!indices.mIndices32.empty() && indices.mIndices32.size() % 3 == 0) data->mIndexGroups.push_back(std::move(indices));
    }
    return data;
}

bool HasPhysicsMesh(const SimPhysicsData* data) {
    return data && !data->mMeshVertices.empty() && !data->mIndexGroups.empty();
}

bool HasPhysicsPrimitives(const SimPhysicsData* data) {
    return data && (!data->mConvexPoints.empty() || !data->mSpheres.empty() || !data->mBoxes.empty());
}
