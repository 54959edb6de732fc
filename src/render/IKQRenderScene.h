// IKQRenderScene: what the renderer asks of the scene it draws: the scene-graph nodes it
// hands out (CreateNode, DestroyNode), how many nodes were ever made, and the current
// scene's memory for the map-memory report. The scene installs it at start-up; without it
// no node can be made and the report has no scene part. Includes nothing above frame.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class IKQNode;
struct KQMapMemoryStats;

class IKQRenderScene : public KQServiceSlot<IKQRenderScene> {
public:
    virtual ~IKQRenderScene() = default;

    // A new empty node; null when out of memory.
    virtual IKQNode* CreateNode() = 0;
    // Deletes the node behind the interface (not null).
    virtual void DestroyNode(IKQNode* node) = 0;
    // The scene nodes constructed so far (nothing lowers it) and the bytes of one node.
    virtual std::uint32_t GetNodeCount() const = 0;
    virtual std::uint32_t GetNodeBytes() const = 0;
    // Adds the current scene's memory into the six map-memory entries (blocks 0 to 4, then
    // every later block); nothing when no scene exists.
    virtual void AddMapMemory(KQMapMemoryStats* entries) = 0;
};
