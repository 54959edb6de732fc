// ISimMuzzleFlashes: the repeating muzzle flashes of the simulated objects' weapons, as the
// vehicles start and stop them on a node of their model; the effects manager (above the
// simulated objects) fills the slot. An empty slot shows none.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class IActor;
class KQNode;

class ISimMuzzleFlashes : public KQServiceSlot<ISimMuzzleFlashes> {
public:
    virtual ~ISimMuzzleFlashes() = default;
    // Flashes of that scale every interval seconds, count of them, at the offset and rotation
    // in the node's frame; they replace the node's earlier ones.
    virtual void StartMuzzleFlashes(KQNode& node, IActor* actor, float scale, float interval, std::uint32_t count,
                                    const KQVector3& offset, const KQQuat& rotation) = 0;
    // The node's flashes end; nothing when it has none.
    virtual void StopMuzzleFlashes(const KQNode& node) = 0;
};
