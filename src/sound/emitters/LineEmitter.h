// LineEmitter: a sound along a line of the map (a river, a road): the line's segments
// nearest the listener (two at most) each play the sound at the point nearest to him,
// kept a margin from the segments' ends when the line has more than one.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class Emitter;
class SetupFileSoundEntry;

class LineEmitter {
public:
    static constexpr std::uint32_t kMaxPoints = 40;
    static constexpr float kEndMargin = 5.0f;

    struct Segment {
        KQVector3 mStart;
        KQVector3 mEnd;
        KQVector3 mDirection;
        float mLength = 0.0f;
        KQVector3 mClosest;
        float mDistanceSquared = 0.0f;
        Emitter* mEmitter = nullptr;
    };

    // A segment for each pair of consecutive points (40 points at most).
    LineEmitter(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundIndex);
    virtual ~LineEmitter();
    LineEmitter(const LineEmitter&) = delete;
    LineEmitter& operator=(const LineEmitter&) = delete;

    // Every segment's emitter back and the segments gone.
    virtual void Clear();
    virtual void ResetDistances();
    virtual bool AddSegment(const KQVector3& start, const KQVector3& end);
    virtual void Update(const KQVector3& listener);

    void SetAudibleRange(float range) {
        mAudibleRange = range;
        mAudibleRangeSquared = range * range;
    }
    float GetEndMargin() const { return mEndMargin; }
    std::uint32_t GetSegmentCount() const { return mSegments.Size(); }
    const Segment& GetSegment(std::uint32_t i) const { return mSegments[i]; }

protected:
    float mEndMargin = 0.0f;
    float mEndMarginSquared = 0.0f;
    float mAudibleRange = 0.0f;
    float mAudibleRangeSquared = 0.0f;
    std::int32_t mSoundIndex = -1;
    std::int16_t mVolume = 0;
    std::uint8_t mFlag = 1;
    std::uint32_t mBaseFrequency = 0;
    KQArray<Segment> mSegments{4};
};
