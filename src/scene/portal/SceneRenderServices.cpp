/*
 * Connects the renderer to the scene code through one static object that registers itself during
 * static initialization. Nodes cross the boundary as IKQNode pointers and are turned back into
 * KQNode for deletion, while memory figures are gathered in local records and then added to the
 * caller's entries.
 */
#include "scene/portal/SceneRenderServices.h"

#include <new>

#include "render/registry/KQMapMemoryStats.h"
#include "scene/node/KQNode.h"
#include "scene/objects/KQMemoryStats.h"
#include "scene/portal/Scene.h"

namespace {

static_assert(kMemoryStatsBuckets == static_cast<int>(kMapMemoryEntries), "one statistics record per entry");
static_assert(sizeof(KQMapMemoryStats) == sizeof(KQMemoryStats), "a statistics record is a map-memory entry");

// Installs the services before start-up, as the other static registrations do.
struct Installer {
    // Instance builds the object on first use, so the order of static initialization does not
    // matter here.
    Installer() { IKQRenderScene::Set(&SceneRenderServices::Instance()); }
} gInstaller;

}  // namespace

SceneRenderServices& SceneRenderServices::Instance() {
    static SceneRenderServices services;
    return services;
}

IKQNode* SceneRenderServices::CreateNode() {
    KQNode* node = new (std::nothrow) KQNode();
    // A failed allocation comes back as null, not as an exception.
    return node ? node->GetInterface() : nullptr;
}

void SceneRenderServices::DestroyNode(IKQNode* node) {
    if (node) delete node->GetNode();
}

std::uint32_t SceneRenderServices::GetNodeCount() const { return KQNode::GetNodeCount(); }

// The size of one node, not of all that exist.
std::uint32_t SceneRenderServices::GetNodeBytes() const { return static_cast<std::uint32_t>(sizeof(KQNode)); }

void SceneRenderServices::AddMapMemory(KQMapMemoryStats* entries) {
    const Scene* scene = Scene::Get();
    if (!scene || !entries) return;
    KQMemoryStats stats[kMemoryStatsBuckets];
    scene->AddMemoryUsage(stats);
    for (int i = 0; i < kMemoryStatsBuckets; ++i) {
        KQMapMemoryStats& entry = entries[i];
        // The order is the mapping: mBytes goes to OtherSize, mOther[0] to PhysicsSize and
        // mOther[6] to SurfaceSize. Values are added, so what the entries already hold is kept.
        std::uint32_t* fields[] = {&entry.OtherSize,      &entry.PhysicsSize,        &entry.IndexSize,
                                   &entry.VertexSize,     &entry.TangentSize,        &entry.PushBufferSize,
                                   &entry.StaticLightingSize, &entry.SurfaceSize};
        *fields[0] += stats[i].mBytes;
        for (int k = 0; k < 7; ++k) *fields[k + 1] += stats[i].mOther[k];
    }
}
