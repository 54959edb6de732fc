// A room's near-field (grass) nodes as the room uses them: deleted with the room, drawn
// with the room's ambient colour, asked for their cover at a position.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "render/KQColor.h"

class KQCamera;
class KQNearFieldNode;

// Deletes every node and empties the list.
void KQDeleteNearFieldNodes(KQArray<KQNearFieldNode*>& nodes);
// Each node in order takes the colour's red, green and blue and draws itself.
void KQDrawNearFieldNodes(const KQArray<KQNearFieldNode*>& nodes, const KQColor& color, KQCamera* camera);
// The largest height and density the nodes report at the position (0 without nodes).
void KQNearFieldCover(const KQArray<KQNearFieldNode*>& nodes, const KQVector3& position, float& height,
                      float& density);
// The nodes' own memory sizes summed.
std::uint32_t KQNearFieldMemorySize(const KQArray<KQNearFieldNode*>& nodes);
