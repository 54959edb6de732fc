// BarrageEffect: the base of a mission's artillery and air barrages as the barrage manager
// drives them each frame. A barrage keeps its own copy of the player's allies, as game
// object ids it looks up at each use, so a removed soldier is never reached.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

class BarrageEffect {
public:
    virtual ~BarrageEffect() = default;

    // Replaces the barrage's copy of the ally list.
    virtual void SetPlayerAllies(const KQArray<std::int32_t>& allies) { mPlayerAllies = allies; }
    // Advances the barrage by dt seconds.
    virtual void Update(float dt) = 0;

    const KQArray<std::int32_t>& GetPlayerAllies() const { return mPlayerAllies; }

protected:
    KQArray<std::int32_t> mPlayerAllies;
};
