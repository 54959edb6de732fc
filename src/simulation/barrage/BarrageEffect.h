// BarrageEffect: the base of a mission's artillery and air barrages as the barrage manager
// drives them each frame. A barrage keeps its own copy of the player's allies, as game
// object ids it looks up at each use, so a removed soldier is never reached.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class BarrageEffect {
public:
    virtual ~BarrageEffect() = default;

    // Replaces the barrage's copy of the ally list.
    virtual void SetPlayerAllies(const KQArray<std::int32_t>& allies) { mPlayerAllies = allies; }
    // Advances the barrage by dt seconds.
    virtual void Update(float dt) = 0;

    // What the barrage messages ask of a barrage (the mission's ScriptId names it). The
    // manager has checked the master, the barrage and the arguments' ranges.
    virtual std::int32_t GetScriptID() const { return -1; }
    virtual bool IsActive() const { return false; }
    // Fires for duration seconds, or until deactivated when it is 0.01 or less.
    virtual void Activate(float duration) {}
    // Stops at once, or lets the rounds in flight land first.
    virtual void Deactivate(bool immediately) {}
    // Walks the zone towards the entry's position over duration seconds (0 or less: stops).
    virtual void Walk(float duration) {}
    virtual void MoveTo(const KQVector3& centre) {}

    const KQArray<std::int32_t>& GetPlayerAllies() const { return mPlayerAllies; }

protected:
    KQArray<std::int32_t> mPlayerAllies;
};
