/*
 * Walks a room's static nodes and hands their converted meshes, with the node's transform, to the
 * decal, which adds its own triangles from them.
 */
#include "scene/decal/DecalEffect.h"
#include "scene/model/KQConvertedModel.h"
#include "scene/model/KQModelTemplate.h"
#include "scene/node/KQStaticNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Room.h"

void DecalSceneLinks::ProjectOntoRoom(DecalEffect& decal, Room& room) {
    const std::uint32_t count = room.GetStaticNodeCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQStaticNode* node = room.GetStaticNode(i);
        if (!node) continue;
        // Room geometry comes as converted models: each mesh record is projected as it lies.
        const auto* model = dynamic_cast<const KQConvertedModel*>(node->GetModel());
        // A null model, or one that is not a converted model, fails the cast and ends up here as a
        // null template, so the node is skipped.
        const KQModelTemplate* modelTemplate = model ? model->GetTemplate() : nullptr;
        if (!modelTemplate) continue;
        const KQArray<KQMeshRecord>& meshes = modelTemplate->GetMeshes();
        for (std::uint32_t m = 0; m < meshes.Size(); ++m) {
            const KQConvertedMesh mesh(&meshes[m], nullptr);
            KQProjectorMesh view;
            // A mesh that cannot be viewed as projector geometry is passed over and the loop goes
            // on.
            if (KQProjectorMesh::FromMesh(mesh, view)) decal.ProjectMesh(view, node->GetTransform());
        }
    }
}

KQNode* DecalSceneLinks::GetActorNode(Actor* actor) { return actor ? actor->GetNode() : nullptr; }
