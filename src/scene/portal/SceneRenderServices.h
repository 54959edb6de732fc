// SceneRenderServices: the scene's side of the renderer's IKQRenderScene: plain KQNode
// objects made and deleted for the renderer's CreateNode and DestroyNode, the node count,
// and the current Scene's memory for the map-memory report. Installed before start-up.
#pragma once

#include <cstdint>

#include "render/IKQRenderScene.h"

class SceneRenderServices final : public IKQRenderScene {
public:
    // The instance installed behind IKQRenderScene.
    static SceneRenderServices& Instance();

    IKQNode* CreateNode() override;
    void DestroyNode(IKQNode* node) override;
    std::uint32_t GetNodeCount() const override;
    std::uint32_t GetNodeBytes() const override;
    // The scene's memory statistics records (one 32-byte record a block) are the map-memory
    // entries' layout: each word adds into the entry's field in the same place.
    void AddMapMemory(KQMapMemoryStats* entries) override;
};
