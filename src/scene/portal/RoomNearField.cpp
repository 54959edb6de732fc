#include "scene/portal/RoomNearField.h"

// The grass nodes are not built yet: the room keeps the list, and nothing draws or
// reports cover.
void KQDeleteNearFieldNodes(KQArray<KQNearFieldNode*>& nodes) { nodes.RemoveAll(); }

void KQDrawNearFieldNodes(const KQArray<KQNearFieldNode*>&, const KQColor&, KQCamera*) {}

void KQNearFieldCover(const KQArray<KQNearFieldNode*>&, const KQVector3&, float& height, float& density) {
    height = 0.0f;
    density = 0.0f;
}

std::uint32_t KQNearFieldMemorySize(const KQArray<KQNearFieldNode*>&) { return 0; }
