/*
 * Picks the node whose model supplies an object's shapes and copies that model's collision data
 * into a SimPhysicsData. Empty primitives are dropped on the way, so the two Has functions can
 * tell from the lists alone which kinds of shape can be built.
 */
#include "objects/mapobjects/MapObjectPhysics.h"

#include "render/resources/KQPhysicsChunk.h"
#include "scene/model/KQModel.h"
#include "scene/node/KQNode.h"
#include "world/physics/SimShapeMgr.h"

IKQNode* FindModelNode(KQNode* node) {
    // Null comes back as null. The search below goes one level deep, and when no direct child is a
    // model node the node itself is returned, so a result need not be a model node.
    if (!node || node->IsModelNode()) return node;
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i) {
        IKQNode* child = node->GetChild(i);
        if (child && child->IsModelNode()) return child;
    }
    return node;
}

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
        // A box needs extent on all three axes: from (0, 0, 0) to (1, 0, 1) it is flat in y and is
        // left out. A NaN corner fails the comparisons too.
        if (lo.x < hi.x && lo.y < hi.y && lo.z < hi.z) data->mBoxes.push_back(box);
    }
    for (std::uint16_t i = 0; i < chunk->GetNumSpheres(); ++i) {
        const KQBoundingSphere& sphere = chunk->GetSphere(i);
        if (sphere.GetRadius() > 0.0f) data->mSpheres.push_back({sphere.GetCenter(), sphere.GetRadius()});
    }
    const KQCollisionChunk& mesh = chunk->GetCollisionChunk();
    for (std::uint32_t i = 0; i < mesh.GetNumVertices(); ++i) data->mMeshVertices.push_back(mesh.GetVertices()[i]);
    data->AppendCollisionGroups(mesh, 0);
    return data;
}

bool HasPhysicsMesh(const SimPhysicsData* data) {
    // Vertices without index groups, or the reverse, do not make a mesh.
    return data && !data->mMeshVertices.empty() && !data->mIndexGroups.empty();
}

bool HasPhysicsPrimitives(const SimPhysicsData* data) {
    return data && (!data->mConvexPoints.empty() || !data->mSpheres.empty() || !data->mBoxes.empty());
}
