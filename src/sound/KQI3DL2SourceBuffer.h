// KQI3DL2SourceBuffer: the I3DL2 reverb values of one positioned source (direct and room
// levels, the room rolloff, obstruction and occlusion), laid out as the output's per-source
// record; propagation starts it neutral, applies the presets of what lies between source
// and listener, lowers it by the distance and clamps it.
#pragma once

#include <cstdint>

struct KQI3DL2SourceBuffer {
    std::int32_t mDirect = 0;  // hundredths of a decibel, -6400 to 0
    std::int32_t mDirectHF = 0;
    std::int32_t mRoom = 0;
    std::int32_t mRoomHF = 0;
    float mRoomRolloffFactor = 0.0f;
    std::int32_t mObstruction = 0;  // the obstruction's high-frequency level
    float mObstructionLFRatio = 0.0f;
    std::int32_t mOcclusion = 0;  // the occlusion's high-frequency level
    float mOcclusionLFRatio = 0.0f;

    void Reset() { *this = KQI3DL2SourceBuffer(); }
    KQI3DL2SourceBuffer& operator+=(const KQI3DL2SourceBuffer& other);
    void AddRoomAndDirect(std::int32_t room, std::int32_t direct) {
        mRoom += room;
        mDirect += direct;
    }
    // The six levels to -6400..0, the two ratios to 0..1; the rolloff stays.
    void Clamp();
    // The occlusion presets 0, 25, 50, 1800, 3800, 5000 and 6400; another is reported.
    void ApplyOcclusion(std::int32_t amount);
    // The obstruction presets 150, 300, 600 and 6400; another changes nothing.
    void ApplyObstruction(std::int32_t amount);
    // Three lines on channel 0.
    void Dump() const;
};
static_assert(sizeof(KQI3DL2SourceBuffer) == 36);

inline KQI3DL2SourceBuffer operator+(KQI3DL2SourceBuffer a, const KQI3DL2SourceBuffer& b) { return a += b; }
