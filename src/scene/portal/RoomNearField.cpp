/*
 * These functions work on a room's list of grass nodes without keeping state of their own, and
 * they accept null entries in it.
 */
#include "scene/portal/RoomNearField.h"

#include <algorithm>

#include "scene/grass/KQNearFieldNode.h"

void KQDeleteNearFieldNodes(KQArray<KQNearFieldNode*>& nodes) {
    for (KQNearFieldNode*& node : nodes) {
        delete node;
        // Written through the reference, so the list holds no dangling pointer while later nodes
        // are deleted.
        node = nullptr;
    }
    nodes.RemoveAll();
}

void KQDrawNearFieldNodes(const KQArray<KQNearFieldNode*>& nodes, const KQColor& color, KQCamera* camera) {
    for (KQNearFieldNode* node : nodes) {
        if (!node) continue;
        node->SetAmbientColor(color);
        node->Draw(camera);
    }
}

void KQNearFieldCover(const KQArray<KQNearFieldNode*>& nodes, const KQVector3& position, float& height,
                      float& density) {
    height = 0.0f;
    density = 0.0f;
    for (const KQNearFieldNode* node : nodes) {
        if (!node) continue;
        float d = 0.0f;
        float h = 0.0f;
        // Density comes first here, the reverse of this function's own parameters.
        node->GetDensityAndHeight(position, d, h);
        // The maxima are independent: heights 0.8 and 0.3 with densities 0.1 and 0.6 give 0.8 and
        // 0.6.
        height = std::max(height, h);
        density = std::max(density, d);
    }
}

std::uint32_t KQNearFieldMemorySize(const KQArray<KQNearFieldNode*>& nodes) {
    std::uint32_t bytes = 0;
    for (const KQNearFieldNode* node : nodes) {
        // The list's own storage is not counted.
        if (node) bytes += node->GetMemoryUsage();
    }
    return bytes;
}
