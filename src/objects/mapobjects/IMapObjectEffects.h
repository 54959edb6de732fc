// IMapObjectEffects: what the movable map objects ask of the visual effects above them: the
// effects of a model node registered, activated, deactivated or cleared, and a bullet hole
// where a round struck. The effects manager fills the slot; without it nothing shows.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class IKQNode;

class IMapObjectEffects : public KQServiceSlot<IMapObjectEffects> {
public:
    virtual ~IMapObjectEffects() = default;

    virtual void RegisterNodeEffects(IKQNode* node) = 0;
    virtual void ActivateNodeEffects(IKQNode* node) = 0;
    virtual void DeactivateNodeEffects(IKQNode* node) = 0;
    virtual void ClearNodeEffects(IKQNode* node) = 0;
    // surface: the prop index << 8 | the room id; the hole moves with the node.
    virtual void AddBulletHole(const KQVector3& point, const KQVector3& normal, std::uint16_t surface, IKQNode* node,
                               bool decal) = 0;
};
