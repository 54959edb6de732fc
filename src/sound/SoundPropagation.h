// The records of sound propagation: a noise class's distance range, the cost of one path
// from a sound to a listener, and the per-sound parameters the sound subsystem hands in.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sound/KQI3DL2SourceBuffer.h"

struct SoundPropagationRange {
    float mMinimumDistance = 0.75f;  // no roll-off at or below it
    float mRolloffLimit = 2000.0f;   // distances above it count as this value
    float mMaximumDistance = 40.0f;  // at or beyond it the sound is inaudible
    std::uint8_t mFlag = 0;
};

// The result of one propagation.
struct SoundPropagationCost {
    bool mComputed = false;
    float mReferenceDistance = 100.0f;
    std::int32_t mTotal = 0;  // millibels: distance + obstruction + occlusion
    float mDistance = 0.0f;
    std::int32_t mObstruction = 0;
    std::int32_t mOcclusion = 0;
    KQI3DL2SourceBuffer mSource;

    void SetDistance(float distance, std::int32_t obstruction, std::int32_t occlusion) {
        mDistance = distance;
        mObstruction = obstruction;
        mOcclusion = occlusion;
        // The block holds levels: an attenuation is a negative level.
        mSource.mObstruction = -obstruction;
        mSource.mOcclusion = -occlusion;
    }
};

// One positioned game sound, as the sound subsystem keeps it and propagation fills it.
struct SoundPropagationParms {
    enum : std::uint32_t {
        kFlag_Distance = 1,      // distance-only model
        kFlag_TakeI3DL2 = 2,     // take over the cost's reverb block
        kFlag_DistanceAlt = 8,   // distance-only model
        kFlag_Full = 16,         // distance, obstruction and occlusion
    };

    std::uint32_t mFlags = 0;
    KQVector3 mPosition{-1000.0f, -1000.0f, -1000.0f};
    float mDistance = 0.0f;
    std::uint8_t mCulled = 0;
    SoundPropagationRange mRange;
    KQI3DL2SourceBuffer mSource;
    std::int16_t mAttenuation = 0;  // minus the attenuation in millibels

    bool HasFlag(std::uint32_t mask) const { return (mFlags & mask) == mask; }
    void SetRange(const SoundPropagationRange& range) { mRange = range; }
    void Reset() { *this = SoundPropagationParms(); }
};
