/*
 * Plays a line sound through a single emitter that slides to the point of the whole line nearest
 * the listener. The base class builds the segments, and this constructor adds the sound's
 * distances. Update takes the emitter off its old segment, then either releases it or hangs it on
 * the nearest one, so one segment at most owns it between updates.
 */
#include "sound/emitters/LineEmitter2D.h"

#include <cfloat>

#include "core/debug/KQAssert.h"
#include "data/mission/SetupFileMapEntries.h"
#include "sound/VokSoundMgr.h"
#include "sound/effects/SoundCatalogue.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/EmitterParams.h"

namespace {

constexpr std::uint32_t kFlatPropagation = 17;

}  // namespace

LineEmitter2D::LineEmitter2D(const SetupFileSoundEntry& entry, std::int16_t volume, std::int32_t soundID)
    : LineEmitter(entry, volume, soundID) {
    const VokSoundMgr* sound = VokSoundMgr::Get();
    const SoundDistances* distances = sound ? sound->FindSoundDistances(soundID) : nullptr;
    // The index of -1 is what Update tests to keep a sound without distances silent; the audible
    // range also stays at the 0 set by the base.
    if (!distances) {
        KQASSERT(false);
        mSoundIndex = -1;
        return;
    }
    SetAudibleRange(distances->mRange);
    mMinDistance = distances->mMinDistance;
    mMaxDistance = distances->mMaxDistance;
    mFlag = entry.mPropagationDisabled ? 1 : 0;
}

bool LineEmitter2D::AddSegment(const KQVector3& start, const KQVector3& end) {
    // Guards segments added after construction. Those made by the base constructor do not pass
    // through here, but 40 points give only 39.
    if (mSegments.Size() >= kMaxSegments) {
        KQASSERT(false);
        return false;
    }
    return LineEmitter::AddSegment(start, end);
}

const Emitter* LineEmitter2D::GetPlaying() const {
    for (const Segment& segment : mSegments) {
        if (segment.mEmitter) return segment.mEmitter;
    }
    return nullptr;
}

// Starts best at FLT_MAX so that the first measured segment replaces it, and does the range test
// on the line as a whole rather than per segment.
void LineEmitter2D::Update(const KQVector3& listener) {
    float best = FLT_MAX;
    KQVector3 bestPoint;
    Emitter* held = nullptr;
    for (Segment& segment : mSegments) {
        const KQVector3 offset = listener - segment.mStart;
        float along = offset.x * segment.mDirection.x + offset.y * segment.mDirection.y + offset.z * segment.mDirection.z;
        if (along < 0.0f) along = 0.0f;
        if (along > segment.mLength) along = segment.mLength;
        segment.mClosest = segment.mStart + segment.mDirection * along;
        segment.mDistanceSquared = segment.mClosest.DistanceSquared(listener);
        if (segment.mDistanceSquared < best) {
            best = segment.mDistanceSquared;
            bestPoint = segment.mClosest;
        }
        // The emitter is lifted off its segment before any decision, so the early returns below
        // leave no segment pointing at an emitter that was given back.
        if (segment.mEmitter) {
            KQASSERT(!held);
            if (!held) held = segment.mEmitter;
            segment.mEmitter = nullptr;
        }
    }
    VokSoundMgr* sound = VokSoundMgr::Get();
    // A listener exactly at the audible range counts as outside. An empty line and a sound without
    // distances take the same way out.
    if (mSegments.Size() == 0 || best >= mAudibleRangeSquared || mSoundIndex < 0) {
        if (held && sound) sound->ReleaseEmitter(held);
        return;
    }
    Segment* nearest = nullptr;
    for (Segment& segment : mSegments) {
        // Exact float comparison works here because best was copied from one of these fields. Of
        // equal distances the first segment wins: 25, 9, 9 picks the second.
        if (segment.mDistanceSquared <= best) {
            nearest = &segment;
            break;
        }
    }
    if (!held) {
        held = sound ? sound->GetPersistentEmitter(mSoundIndex) : nullptr;
        if (!held) {
            KQASSERT(false);
            return;
        }
    }
    EmitterParams params(mSoundIndex, true);
    // Replaces the flags chosen by the EmitterParams constructor, so it has to stand between that
    // constructor and Setup.
    params.mPropagationFlags = kFlatPropagation;
    held->Setup(params);
    // An emitter still playing is only moved; a new or stopped one gets its volume before it
    // starts at the nearest point.
    if (held->IsActive()) {
        held->SetPosition(bestPoint);
    } else {
        held->SetVolume(mVolume, true);
        held->PlayAt(bestPoint, true, 0.0f);
    }
    nearest->mEmitter = held;
}
