// Bone playback: starting motions on a bone, the per-frame advance of root bones with their
// blends, loops, key-frame tags and hand-back to the parent, and the application to the bones.
#include <cfloat>
#include <cmath>

#include "assets/anim/Bone.h"
#include "assets/anim/MotionData.h"
#include "core/debug/KQAssert.h"

namespace {

// Frames an update may cover at most, in seconds: a long stall does not spin the motions.
constexpr float kMaxDeltaSeconds = 600.0f;

// A blend-in never lasts past the end of a non-looping motion.
void LimitBlendIn(MotionPlayInfo& info) {
    // A looping motion wraps round instead of ending, so its blend-in may be longer than the
    // motion.
    if (info.GetLoop()) return;
    const auto k = static_cast<std::int32_t>(std::ceil(info.GetStartFrame()));
    // With 30 frames and a start at 4.5, k is 5 and the limit is 24: a blend-in of 40 frames is
    // cut to 24, one of 10 stays.
    const float limit = info.GetNumFrames() - static_cast<float>(k) - 1.0f;
    // A start at or past the last frame leaves no room: the motion cuts in at once rather
    // than with a negative blend that would never show it.
    if (info.GetNumBlendFrames() > limit) info.SetNumBlendFrames(limit > 0.0f ? limit : 0.0f);
}

// Fills an entry but does not start it: the playing flag stays false until AnimateRoot finds its
// turn. Blend progress is measured as blend frame minus start frame, so both begin equal. The
// interrupt and return-to-parent flags are not touched here; SetNextMotionInterrupt sets them
// afterwards.
void StartEntry(MotionPlayInfo& info, MotionData* motion0, MotionData* motion1, float weightOn1, bool loop,
                float numBlendFrames, float startFrame, float numBlendOutFrames) {
    info.SetMotionData(0, motion0);
    info.SetMotionData(1, motion1);
    info.SetWeightOn1(weightOn1);
    info.SetLoop(loop);
    info.SetNumBlendFrames(numBlendFrames);
    info.SetFrameNumber(startFrame);
    info.SetStartFrame(startFrame);
    info.SetBlendFrame(startFrame);
    info.SetNumBlendOutFrames(numBlendOutFrames);
    info.SetCurrentlyPlaying(false);
}

// A looping motion of n frames repeats every n - 1 frames (its last frame is its first).
float WrapLoopFrame(float frame, float n) {
    const float period = n - 1.0f;
    // A motion of one frame has no period to wrap by and stays on frame 0. The negated test also
    // catches a NaN.
    if (!(period > 0.0f)) return 0.0f;
    // A frame far out (only a damaged saved state has one) is brought near in one step,
    // so the subtraction below neither spins nor stalls on lost precision.
    if (frame > 2.0f * period) frame = std::fmod(frame, period);
    while (frame > period) frame -= period;
    // With n = 31 the period is 30: frame 45 becomes 15, and 65 goes through fmod to 5. Exactly 30
    // is left as it is, being still a valid frame.
    return frame;
}

}  // namespace

// Gives the bone a list of its own, seeded with what its ancestors play, so the new motion blends
// in from the pose shown so far. The factor is the share of the inherited pose: it starts at 1
// here, overriding the 0 the callers set just before, and AnimateRoot brings it down.
void Bone::BecomeRoot(float numBlendFrames) {
    mSetAsRoot = true;
    mMotionPlayInfoList.Clear();
    mMotionPlayInfoLerpFactor = 1.0f;
    CopyMotionPlayInfos(mParent, numBlendFrames);
    mMotionPlayInfoLerpFactor = 1.0f;
}

void Bone::CopyMotionPlayInfos(const Bone* from, float numBlendFrames) {
    if (!from) return;
    // Recursing first puts the entries of the topmost ancestor at the head and those of the
    // nearest one at the tail. The order matters: AnimateRoot drops whatever stands before an
    // entry that is fully blended in.
    CopyMotionPlayInfos(from->mParent, numBlendFrames);
    for (const MotionPlayInfo* info = from->mMotionPlayInfoList.First(); info; info = info->GetNext()) {
        MotionPlayInfo* copy = mMotionPlayInfoList.Append();
        if (!KQVERIFY(copy != NULL)) return;
        copy->CopyFrom(*info);
        copy->SetNumBlendFrames(numBlendFrames);
    }
}

// Queues a motion behind the tail, where it waits until the entry before it has run down to the
// length of the blend-in. The request ends in one of three ways: the waiting tail is retuned, it
// is overwritten, or a new entry is appended.
void Bone::SetNextMotion(MotionData* motion0, MotionData* motion1, float weightOn1, bool loop, bool forceNew,
                         float numBlendFrames, float startFrame, float numBlendOutFrames, bool reuseLast) {
    if (!KQVERIFY(motion0 != NULL)) return;
    mMotionPlayInfoLerpFactor = 0.0f;
    // Read before BecomeRoot refills the list. For a bone that was not a root it stays null, so an
    // entry copied from an ancestor is never taken for a queued request and overwritten.
    MotionPlayInfo* last = mSetAsRoot ? mMotionPlayInfoList.Last() : nullptr;
    if (!mSetAsRoot) BecomeRoot(numBlendFrames);
    // A new motion cancels a hand-back to the parent that is under way.
    mReturningToParent = false;

    // An equal request for the unstarted tail only retunes it; a forced one always queues
    // another entry, so a motion can be queued to play twice.
    if (!forceNew && last && !last->IsCurrentlyPlaying() && last->IsMotionData(0, motion0) && last->IsMotionData(1, motion1) &&
        last->GetLoop() == loop && last->GetNumBlendFrames() == numBlendFrames && last->GetStartFrame() == startFrame) {
        last->SetWeightOn1(weightOn1);
        return;
    }

    MotionPlayInfo* entry = nullptr;
    // A tail that is already playing is part of the current pose and must stay to be blended from.
    // A waiting one may be replaced, but only when the caller asks for it with reuseLast.
    if (forceNew || !last || last->IsCurrentlyPlaying() || !reuseLast) {
        entry = mMotionPlayInfoList.Append();
        if (!KQVERIFY(entry != NULL)) return;
    } else {
        entry = last;
        entry->Reset();
    }
    StartEntry(*entry, motion0, motion1, weightOn1, loop, numBlendFrames, startFrame, numBlendOutFrames);
    // Has to follow StartEntry, since it reads the loop flag, start frame and blend length set
    // there.
    LimitBlendIn(*entry);
}

// Like SetNextMotion, but the entry is flagged to start on the next update however many frames the
// one before it has left.
void Bone::SetNextMotionInterrupt(MotionData* motion0, MotionData* motion1, float weightOn1, bool loop,
                                  float numBlendFrames, bool returnToParent, float startFrame, bool updatePlaying,
                                  float numBlendOutFrames, bool keepPhase) {
    if (!KQVERIFY(motion0 != NULL)) return;
    mMotionPlayInfoLerpFactor = 0.0f;
    MotionPlayInfo* last = mSetAsRoot ? mMotionPlayInfoList.Last() : nullptr;

    // When the same pair of motions is already playing, only its weight and loop flag change, so
    // repeated requests do not restart it.
    if (updatePlaying) {
        MotionPlayInfo* playing = mMotionPlayInfoList.GetLastPlaying();
        if (playing && playing->IsMotionData(0, motion0) && playing->IsMotionData(1, motion1) &&
            playing->IsCurrentlyPlaying()) {
            playing->SetWeightOn1(weightOn1);
            playing->SetLoop(loop);
            return;
        }
    }

    // Starts the new motion at the same relative position as the head entry, replacing the
    // startFrame argument. At frame 10 of 40 the phase is 0.25; new motions of 20 and 60 frames
    // give 5 and 15, so the start is 10. It has to come before BecomeRoot, which clears the list.
    if (keepPhase && !mMotionPlayInfoList.IsEmpty()) {
        const MotionPlayInfo* first = mMotionPlayInfoList.First();
        const float n = first->GetMotionData(0) ? first->GetNumFrames() : 0.0f;
        const float phase = n > 0.0f ? first->GetFrameNumber() / n : 0.0f;
        const float a = static_cast<float>(motion0->GetNumFrames()) * phase;
        const float b = motion1 ? static_cast<float>(motion1->GetNumFrames()) * phase : a;
        startFrame = (a + b) / 2.0f;
    }

    if (!mSetAsRoot) BecomeRoot(numBlendFrames);
    mReturningToParent = false;

    MotionPlayInfo* entry = nullptr;
    // A tail that has not started is overwritten, so an interrupt does not wait behind it; a
    // playing one stays to be blended from.
    if (last && !last->IsCurrentlyPlaying()) {
        entry = last;
        entry->Reset();
    } else {
        entry = mMotionPlayInfoList.Append();
        if (!KQVERIFY(entry != NULL)) return;
    }
    StartEntry(*entry, motion0, motion1, weightOn1, loop, numBlendFrames, startFrame, numBlendOutFrames);
    // Both flags outlive the starting update by nothing: AnimateRoot clears them on the one after.
    // Child roots see the return flag in between because UpdateMotion advances a bone before its
    // children.
    entry->SetInterruptCurrentMotion(true);
    entry->SetReturnToParent(returnToParent);
    LimitBlendIn(*entry);
}

// Turns elapsed time into frames, negative when going backwards: a rate of 30 and 0.05 seconds
// give 1.5 frames. The entry matters only in step mode, where time is ignored.
float Bone::GetDeltaFrames(const MotionPlayInfo& info, float dt, bool stepMode, bool forward) const {
    float frames = 0.0f;
    if (!stepMode) {
        if (dt > kMaxDeltaSeconds) dt = kMaxDeltaSeconds;
        KQASSERT(mOneOverFrameSpeed < 500.0);
        frames = GetOneOverFrameSpeed() * (forward ? dt : -dt);
    } else {
        // To the next whole frame, or the one after when more than 0.1 past one.
        const double frame = info.GetFrameNumber();
        // Forward from 3.0 the target is 4, from 3.05 also 4, and from 3.2 it is 5, so a step is
        // never a barely visible one. Backwards, 3.0 goes to 2 and 3.2 to 3.
        const double target = forward ? std::ceil(frame + 0.9) : std::ceil(frame - static_cast<double>(1.1f));
        frames = static_cast<float>(target - frame);
    }
    return mFrozen ? 0.0f : frames;
}

// Walks the tree with each bone ahead of its children, so that they see the state of their nearest
// root as of this update. Children of a root inherit its list; siblings hang from the same parent
// and get the list this bone was given.
void Bone::UpdateMotion(float dt, float oneOverFrameSpeed, MotionPlayInfoList* inheritedList,
                        MotionPlayInfoList* otherList, bool stepMode, bool forward, std::uint32_t& tagCount,
                        KQArray16<const KQString*>& tags) {
    KQASSERT(oneOverFrameSpeed < 500);
    KQASSERT(mOneOverFrameSpeed < 500);
    if (mSetAsRoot) {
        // On a hand-back the list is emptied before the children are visited, and they then
        // inherit from the ancestor's list in this same update.
        if (!AnimateRoot(dt, inheritedList, stepMode, forward, tagCount, tags)) {
            mSetAsRoot = false;
            mMotionPlayInfoList.Clear();
            mMotionPlayInfoLerpFactor = 0.0f;
        } else {
            KQASSERT(mSetAsRoot == true);
        }
    }
    if (mLeftChild) {
        if (mSetAsRoot) {
            mLeftChild->UpdateMotion(dt, GetOneOverFrameSpeed(), &mMotionPlayInfoList, inheritedList, stepMode, forward,
                                     tagCount, tags);
        } else {
            mLeftChild->UpdateMotion(dt, oneOverFrameSpeed, inheritedList, otherList, stepMode, forward, tagCount, tags);
        }
    }
    if (mRightSibling) {
        mRightSibling->UpdateMotion(dt, oneOverFrameSpeed, inheritedList, otherList, stepMode, forward, tagCount, tags);
    }
}

// Advances the entries of a root and its blend with the parent. False means the bone stops being a
// root, and UpdateMotion then clears its list.
bool Bone::AnimateRoot(float dt, MotionPlayInfoList* inheritedList, bool stepMode, bool forward,
                       std::uint32_t& tagCount, KQArray16<const KQString*>& tags) {
    KQASSERT(mMotionPlayInfoList.IsEmpty() == false);
    // A root with nothing to play (its pool ran dry) follows its parent again.
    if (mMotionPlayInfoList.IsEmpty()) return false;
    // One step, taken from the head entry, moves all playing entries alike. In step mode it is
    // therefore the head that lands on a whole frame.
    const float d = GetDeltaFrames(*mMotionPlayInfoList.First(), dt, stepMode, forward);
    // Entries use the size of the step; the parent blend further down uses d with its sign.
    const float step = std::fabs(d);

    for (MotionPlayInfo* info = mMotionPlayInfoList.First(); info; info = info->GetNext()) {
        if (info->IsCurrentlyPlaying()) {
            info->SetInterruptCurrentMotion(false);
            info->SetReturnToParent(false);
        } else {
            // Starts when the entry before it has no more frames left than its blend-in lasts.
            const MotionPlayInfo* prev = info->GetPrev();
            // A previous entry of 30 frames at frame 20 has 9 left: a blend-in of 10 starts now,
            // one of 5 waits until frame 24. The previous entry has already been advanced in this
            // pass.
            const bool starts = info->GetInterruptCurrentMotion() || !prev ||
                                info->GetNumBlendFrames() >= prev->GetNumFrames() - 1.0f - prev->GetFrameNumber();
            // Goes on rather than stopping, as a later entry may carry the interrupt flag.
            if (!starts) continue;
            info->SetCurrentlyPlaying(true);
            info->SetFrameNumber(info->GetStartFrame());
            info->SetBlendFrame(info->GetStartFrame());
        }

        const float oldFrame = info->GetFrameNumber();
        if (forward) {
            info->AdvanceFrame(step);
            info->AdvanceBlendFrame(step);
        }
        // A blend-in of zero frames passes at once, which makes it a hard cut.
        if (info->GetBlendFrame() - info->GetStartFrame() >= info->GetNumBlendFrames()) {
            // Fully blended in: the older entries no longer count.
            while (mMotionPlayInfoList.First() != info) mMotionPlayInfoList.RemoveHead();
            // Holding the blend frame at the end of the blend keeps the lerp factor at 1 from here
            // on.
            info->SetBlendFrame(info->GetStartFrame() + info->GetNumBlendFrames());
        }

        const float n = info->GetNumFrames();
        if (info->GetFrameNumber() > n - 1.0f) {
            if (info->GetLoop()) {
                info->SetFrameNumber(WrapLoopFrame(info->GetFrameNumber(), n));
            } else {
                // A finished motion holds its last frame, 29 of 30. That leaves zero frames, so a
                // following entry starts even with a zero blend-in.
                info->SetFrameNumber(n - 1.0f);
                KQASSERT(info->GetFrameNumber() >= 0.0f);
                KQASSERT(info->GetFrameNumber() < info->GetNumFrames());
            }
        }

        float lerp = 1.0f;
        if (info->GetNumBlendFrames() != 0.0f) {
            lerp = (info->GetBlendFrame() - info->GetStartFrame()) / info->GetNumBlendFrames();
            lerp = lerp < 0.0f ? 0.0f : (lerp > 1.0f ? 1.0f : lerp);
        }
        info->SetLerpFactor(lerp);

        const float newFrame = info->GetFrameNumber();
        // An entry that did not move collects nothing, so a held or frozen motion does not repeat
        // its tags.
        if (std::fabs(oldFrame - newFrame) > FLT_EPSILON) {
            // Tags come from the first motion alone, even when a second one is mixed in.
            const MotionData* motion = info->GetMotionData(0);
            if (newFrame > oldFrame) {
                CollectKeyFrameTags(oldFrame, newFrame, motion, tagCount, tags);
            } else {
                // The entry wrapped: the rest of the motion, then its start.
                CollectKeyFrameTags(oldFrame, n, motion, tagCount, tags);
                // With 30 frames, a move from 28 to 3 collects from 28 up to 30, then from 0 up to
                // 3.
                CollectKeyFrameTags(0.0f, newFrame, motion, tagCount, tags);
            }
        }
    }

    const MotionPlayInfo* inherited = inheritedList ? inheritedList->GetLastPlaying() : nullptr;
    const MotionPlayInfo* last = mMotionPlayInfoList.Last();
    if (inherited && last) {
        // The tail of a non-looping motion starts the hand-back: with 40 frames and a blend-out of
        // 8 it begins at frame 31. A queued entry that has not started holds it off, being the
        // last one.
        if (inherited->IsCurrentlyPlaying() && last->IsCurrentlyPlaying() && !last->GetLoop() &&
            last->GetNumFrames() - 1.0f - last->GetFrameNumber() <= last->GetNumBlendOutFrames()) {
            mReturningToParent = true;
        } else if (inherited->IsCurrentlyPlaying() && inherited->GetReturnToParent()) {
            mReturningToParent = true;
        }
    }

    if (mReturningToParent) {
        // Without a playing parent entry there is nothing to blend back to: hand back at once.
        if (!inherited || inherited->GetNumBlendFrames() == 0.0f || last->GetNumBlendOutFrames() == 0.0f) {
            mMotionPlayInfoLerpFactor = 1.0f;
        } else {
            // With a blend-out of 10 frames, each frame adds 0.1. At 1 the bone shows the parent's
            // rotation alone, so giving up its own list causes no jump there.
            mMotionPlayInfoLerpFactor += d / last->GetNumBlendOutFrames();
        }
        if (mMotionPlayInfoLerpFactor >= 1.0f) {
            mSetAsRoot = false;
            mReturningToParent = false;
            return false;
        }
    } else if (mMotionPlayInfoNumBlendFrames == 0.0f) {
        mMotionPlayInfoLerpFactor = 0.0f;
    } else {
        // Fades out the inherited pose that BecomeRoot put at full weight.
        mMotionPlayInfoLerpFactor -= d / mMotionPlayInfoNumBlendFrames;
        if (mMotionPlayInfoLerpFactor < 0.0f) mMotionPlayInfoLerpFactor = 0.0f;
    }
    return true;
}

void Bone::CollectKeyFrameTags(float fromFrame, float toFrame, const MotionData* motion, std::uint32_t& tagCount,
                               KQArray16<const KQString*>& tags) {
    if (!motion || fromFrame >= toFrame) return;
    for (std::uint16_t i = 0; i < motion->GetNumKeyFrameTags(); ++i) {
        const KeyFrameTag* tag = motion->GetKeyFrameTag(i);
        const float frame = static_cast<float>(tag->frame);
        // The range includes its start but not its end: moves from 3 to 5 and from 5 to 7 report a
        // tag on frame 5 once, in the second.
        if (frame < fromFrame || frame >= toFrame) continue;
        bool known = false;
        for (std::uint32_t j = 0; j < tagCount && j < tags.Size() && !known; ++j) {
            // Compares the ids themselves, so one id met in several motions or bones of the update
            // is listed once.
            known = tags[static_cast<std::uint16_t>(j)] && *tags[static_cast<std::uint16_t>(j)] == tag->id;
        }
        if (known) continue;
        // A full array keeps what it has: the caller sized it for one update's tags.
        if (tagCount >= tags.Size()) return;
        // The array points into the motion's own tags, so the motion must stay loaded while the
        // caller uses them.
        tags[static_cast<std::uint16_t>(tagCount)] = &tag->id;
        ++tagCount;
    }
}

void Bone::ApplyAnimationToBones(const MotionPlayInfoList* list, const MotionPlayInfoList* otherList, float weight) {
    const MotionPlayInfoList* own = list;
    const MotionPlayInfoList* other = otherList;
    float ownWeight = weight;
    if (mSetAsRoot) {
        own = &mMotionPlayInfoList;
        // For a root, the list handed down becomes the one to blend with, and the older second
        // list is dropped for its subtree.
        other = list;
        ownWeight = mMotionPlayInfoLerpFactor;
    }
    ApplyAnimationToBone(own, other, ownWeight);
    if (mLeftChild) mLeftChild->ApplyAnimationToBones(own, other, ownWeight);
    if (mRightSibling) mRightSibling->ApplyAnimationToBones(list, otherList, weight);
}

void Bone::ApplyAnimationToBone(const MotionPlayInfoList* list, const MotionPlayInfoList* otherList, float weight) {
    if (!list || list->IsEmpty()) return;
    KQQuat rotation;
    GetRotation(rotation, list);
    KQQuat inherited;
    // The weight is the share of the inherited rotation: 0 keeps the bone's own, 1 takes the
    // inherited one.
    if (weight > 0.0f && otherList && GetRotation(inherited, otherList)) KQQuat::Nlerp(rotation, rotation, inherited, weight);
    mLocalRotation = rotation;
    // The location comes from the bone's own list alone and is not blended with the inherited one.
    GetLocation(mLocalLocation, list);
}

bool Bone::GetRotation(KQQuat& rotation, const MotionPlayInfoList* list) const {
    return list && list->GetRotation(mBoneIndex, rotation);
}

bool Bone::GetLocation(KQVector3& location, const MotionPlayInfoList* list) const {
    // Entries without translation keys keep the location combined so far.
    const KQVector3 current = location;
    return list && list->GetLocation(mBoneIndex, current, location);
}

void Bone::GetVelocity(KQVector3& velocity) const {
    velocity = KQVector3(0.0f, 0.0f, 0.0f);
    if (mMotionPlayInfoList.IsEmpty()) {
        // The parent's value is already per second.
        if (mParent) mParent->GetVelocity(velocity);
        return;
    }
    for (const MotionPlayInfo* info = mMotionPlayInfoList.First(); info; info = info->GetNext()) {
        if (!info->IsCurrentlyPlaying() || !info->GetMotionData(0)) continue;
        KQVector3 v(0.0f, 0.0f, 0.0f);
        info->GetVelocity(v);
        // Folds from the oldest entry to the newest: 2 at factor 1, then 4 at factor 0.25, gives 2
        // * 0.75 + 4 * 0.25 = 2.5 per frame.
        velocity = velocity * (1.0f - info->GetLerpFactor()) + v * info->GetLerpFactor();
    }
    velocity = velocity * GetOneOverFrameSpeed();
}
