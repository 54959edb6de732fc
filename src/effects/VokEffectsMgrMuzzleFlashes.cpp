// The effects manager's record of the weapons' repeating muzzle flashes, one entry a node:
// a start replaces the node's earlier flashes, a stop removes them.
#include <cmath>

#include "effects/VokEffectsMgr.h"

void VokEffectsMgr::StartMuzzleFlashes(KQNode& node, IActor* actor, float scale, float interval, std::uint32_t count,
                                       const KQVector3& offset, const KQQuat& rotation) {
    MuzzleFlashes flashes;
    flashes.mNode = &node;
    flashes.mActor = actor;
    flashes.mScale = std::isfinite(scale) ? scale : 1.0f;
    flashes.mInterval = interval;
    flashes.mCount = count;
    flashes.mOffset = offset;
    flashes.mRotation = rotation;
    for (MuzzleFlashes& running : mMuzzleFlashes) {
        if (running.mNode == &node) {
            running = flashes;
            return;
        }
    }
    mMuzzleFlashes.Add(flashes);
}

void VokEffectsMgr::StopMuzzleFlashes(const KQNode& node) {
    for (std::uint32_t i = 0; i < mMuzzleFlashes.Size(); ++i) {
        if (mMuzzleFlashes[i].mNode == &node) {
            mMuzzleFlashes.RemoveAt(i);
            return;
        }
    }
}

const VokEffectsMgr::MuzzleFlashes* VokEffectsMgr::FindMuzzleFlashes(const KQNode& node) const {
    for (const MuzzleFlashes& running : mMuzzleFlashes)
        if (running.mNode == &node) return &running;
    return nullptr;
}
