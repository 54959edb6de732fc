// LineEmitter2D: the flat line sound of a map (a stream heard the same from either side): one
// emitter for the whole line, at the point of the line nearest the listener, taken while the
// listener is in range and given back when he leaves it.
#pragma once

#include <cstdint>

#include "sound/emitters/LineEmitter.h"

class LineEmitter2D : public LineEmitter {
public:
    static constexpr std::uint32_t kMaxSegments = 40;

    // The base's segments, then the sound's distances (none: an assertion and no sound).
    LineEmitter2D(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundID);
    ~LineEmitter2D() override = default;

    bool AddSegment(const KQVector3& start, const KQVector3& end) override;
    void Update(const KQVector3& listener) override;

    float GetMinDistance() const { return mMinDistance; }
    float GetMaxDistance() const { return mMaxDistance; }
    std::int32_t GetSoundID() const { return mSoundIndex; }
    // The emitter playing for the line (null while out of range).
    const Emitter* GetPlaying() const;

private:
    float mMinDistance = 0.0f;
    float mMaxDistance = 0.0f;
};
