// SoundPropagationManager: turns the distance and the solid geometry between a sound and a
// listener into an attenuation, for the AI's hearing and for the positioned game sounds.
#pragma once

#include <cstdint>

#include "sound/SoundPropagation.h"

class AwarenessMgr;
class IAwarenessUnit;
class IAwarenessWorld;

class SoundPropagationManager {
public:
    static constexpr std::int32_t kNoiseClassCount = 4;
    // The attenuation of an inaudible sound, millibels.
    static constexpr std::int32_t kInaudible = 6400;
    // Millibels per level point, and the level of a sound with no attenuation.
    static constexpr float kMillibelsPerLevel = 95.0f;
    static constexpr float kFullLevel = 100.0f;
    static constexpr std::uint32_t kObstructionMask = 0x25F84;

    SoundPropagationManager();
    ~SoundPropagationManager();
    SoundPropagationManager(const SoundPropagationManager&) = delete;
    SoundPropagationManager& operator=(const SoundPropagationManager&) = delete;

    void SetOwner(AwarenessMgr* owner) { mOwner = owner; }
    AwarenessMgr* GetOwner() const { return mOwner; }
    // The simulation the casts and listeners come from (not owned; null: a free line and
    // no listeners).
    void SetWorld(const IAwarenessWorld* world) { mWorld = world; }

    // Hooks of the owner's start, reset, stored-form read and frame; nothing to do yet.
    void Reset() {}
    void Clear() {}
    void Update() {}

    // A noise class outside 0-3 takes the nearest class.
    const SoundPropagationRange& GetRange(std::int32_t noiseClass) const;

    // Weapon noise: every enemy soldier that hears it above its threshold gets a sound entry.
    void EmitSound(const KQVector3& where, std::int32_t noiseClass, IAwarenessUnit* emitter, std::int32_t kind);
    // The factor 0..1 of a soldier's noise range between two rooms.
    float GetAttenuation(const KQVector3& source, const KQVector3& listener) const;
    // Distance, culling, attenuation and reverb block of one sound for the nearest local player.
    void UpdateSource(SoundPropagationParms& parms) const;

    // Millibels of distance alone.
    static std::int32_t DistanceAttenuation(float distance, const SoundPropagationRange& range);
    // Distance plus the cost's obstruction and occlusion, stored as the cost's total.
    static std::int32_t FullAttenuation(SoundPropagationCost& cost, const SoundPropagationRange& range);
    void ObstructionCast(const KQVector3& from, const KQVector3& vector, float distance, SoundPropagationCost& cost) const;
    // True when inaudible (level untouched); else level = 100 - attenuation / 95, at least 0.
    bool ComputeLevel(const KQVector3& source, const KQVector3& listener, const SoundPropagationRange& range,
                      float& level) const;
    // The culled byte.
    std::uint8_t ComputePropagation(const KQVector3& from, const KQVector3& listener, SoundPropagationParms& parms,
                                    float distance, const KQVector3& vector) const;

private:
    AwarenessMgr* mOwner = nullptr;
    const IAwarenessWorld* mWorld = nullptr;
    SoundPropagationRange* mRanges[kNoiseClassCount] = {};
};
