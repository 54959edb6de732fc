/*
 * Plays one sound along a polyline by placing emitters at the points of its segments nearest the
 * listener. The constructor turns the entry's points into segments, and Update measures them all
 * before deciding which hold an emitter, because the choice depends on the two smallest distances.
 * Emitters come from VokSoundMgr and stay with their segment until it drops out or Clear returns
 * them. The audible range starts at 0, so nothing plays before SetAudibleRange is called.
 */
#include "sound/emitters/LineEmitter.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "data/mission/SetupFileMapEntries.h"
#include "sound/VokSoundMgr.h"
#include "sound/emitters/Emitter.h"

namespace {

constexpr float kStartMarginSquared = 25.0f;

KQVector3 Along(const KQVector3& start, const KQVector3& direction, float distance) {
    return KQVector3(start.x + direction.x * distance, start.y + direction.y * distance, start.z + direction.z * distance);
}

float DistanceSquared(const KQVector3& a, const KQVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// ResetDistances must come before the segments, since AddSegment raises the end margin that it
// zeroes. Calls to AddSegment here reach this class's version even when a derived object is being
// built. Forty points make 39 segments; none or one makes no segment.
LineEmitter::LineEmitter(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundIndex)
    : mSoundIndex(soundIndex), mVolume(volume) {
    ResetDistances();
    std::uint32_t points = entry.mPoints.Size();
    if (points > kMaxPoints) points = kMaxPoints;
    for (std::uint32_t i = 1; i < points; ++i) AddSegment(entry.mPoints[i - 1].mPosition, entry.mPoints[i].mPosition);
}

LineEmitter::~LineEmitter() { Clear(); }

// Hands the emitters back before the array is emptied, as the segments hold the only pointers this
// class keeps to them. Without a sound manager the pointers are just dropped.
void LineEmitter::Clear() {
    VokSoundMgr* sound = VokSoundMgr::Get();
    for (Segment& segment : mSegments) {
        if (segment.mEmitter && sound) sound->ReleaseEmitter(segment.mEmitter);
        segment.mEmitter = nullptr;
    }
    mSegments.Clear();
}

void LineEmitter::ResetDistances() {
    mAudibleRange = mAudibleRangeSquared = 0.0f;
    mEndMargin = mEndMarginSquared = 0.0f;
    mFlag = 1;
    mBaseFrequency = 0;
}

bool LineEmitter::AddSegment(const KQVector3& start, const KQVector3& end) {
    Segment segment;
    segment.mStart = start;
    segment.mEnd = end;
    segment.mLength = std::sqrt(DistanceSquared(start, end));
    if (segment.mLength > 0.0f) {
        segment.mDirection = KQVector3((end.x - start.x) / segment.mLength, (end.y - start.y) / segment.mLength,
                                       (end.z - start.z) / segment.mLength);
    } else {
        segment.mDirection = KQVector3(1.0f, 0.0f, 0.0f);
    }
    mSegments.Add(segment);
    // The margin is switched on by the second segment, so a line of one segment keeps a margin of
    // 0.
    if (mSegments.Size() > 1 && mEndMargin < kEndMargin) {
        mEndMargin = kEndMargin;
        mEndMarginSquared = kEndMargin * kEndMargin;
    }
    return true;
}

void LineEmitter::Update(const KQVector3& listener) {
    float nearest = 0.0f, second = 0.0f;
    bool haveNearest = false, haveSecond = false;
    for (Segment& segment : mSegments) {
        const KQVector3 offset(listener.x - segment.mStart.x, listener.y - segment.mStart.y, listener.z - segment.mStart.z);
        // Projects the listener onto the segment's line. Since mDirection has unit length the dot
        // product is a distance from mStart, and clamping it to 0..mLength keeps the point on the
        // segment.
        float along = offset.x * segment.mDirection.x + offset.y * segment.mDirection.y + offset.z * segment.mDirection.z;
        if (along < 0.0f) along = 0.0f;
        if (along > segment.mLength) along = segment.mLength;
        segment.mClosest = Along(segment.mStart, segment.mDirection, along);
        segment.mDistanceSquared = DistanceSquared(segment.mClosest, listener);
        const float d = segment.mDistanceSquared;
        // One pass finds the two smallest squared distances: a new nearest pushes the old one down
        // to second. For 9, 4, 6 the pair goes from 9 alone to 4 and 9, then to 4 and 6.
        if (!haveNearest || d < nearest) {
            if (haveNearest) {
                second = nearest;
                haveSecond = true;
            }
            nearest = d;
            haveNearest = true;
        } else if (!haveSecond || d < second) {
            second = d;
            haveSecond = true;
        }
    }
    VokSoundMgr* sound = VokSoundMgr::Get();
    for (Segment& segment : mSegments) {
        // The comparison with second is strict so that the second nearest segment itself stays in.
        // With one segment haveSecond is false and the range alone decides.
        const bool beyond = segment.mDistanceSquared >= mAudibleRangeSquared || (haveSecond && segment.mDistanceSquared > second);
        if (beyond) {
            if (segment.mEmitter && sound) sound->ReleaseEmitter(segment.mEmitter);
            segment.mEmitter = nullptr;
            continue;
        }
        KQVector3 position = segment.mClosest;
        // Keeps the source off the corners: with a margin of 5 on a segment 20 long, a nearest
        // point at 3 moves to 5 and one at 18 moves to 15.
        if (DistanceSquared(position, segment.mStart) < kStartMarginSquared) {
            position = Along(segment.mStart, segment.mDirection, mEndMargin);
        } else if (DistanceSquared(position, segment.mEnd) < mEndMarginSquared) {
            position = Along(segment.mStart, segment.mDirection, segment.mLength - mEndMargin);
        }
        // A playing emitter only needs moving. One that is held but has stopped skips the setup
        // below and is started again at the new position.
        if (segment.mEmitter && segment.mEmitter->IsActive()) {
            segment.mEmitter->SetPosition(position);
            continue;
        }
        if (!segment.mEmitter) {
            Emitter* emitter = sound ? sound->GetPersistentEmitter(mSoundIndex) : nullptr;
            // With no emitter to be had the segment stays empty and tries again at the next
            // Update. Past this check sound cannot be null, since the emitter came from it.
            if (!emitter) continue;
            emitter->Setup(EmitterParams(mSoundIndex, 3, 0x14, 2, 0, 0));
            emitter->SetVolume(mVolume, true);
            const std::int32_t spread = static_cast<std::int32_t>(static_cast<float>(mBaseFrequency) * 0.05f);
            const std::int32_t frequency = static_cast<std::int32_t>(mBaseFrequency) + sound->GetRandom().IntRange(-spread, spread);
            emitter->SetFrequency(static_cast<std::uint32_t>(frequency < 0 ? 0 : frequency), false);
            segment.mEmitter = emitter;
        }
        segment.mEmitter->SetPosition(position);
        segment.mEmitter->Play(true, 0.0f);
    }
}
