/*
 * Keeps the speech schedule of one downed soldier on its own clock. Begin binds the controller,
 * the speech and the random source; then either MarkHandled silences the event or Start sets the
 * first two due times. Update advances the clock and speaks what is due. Death or revival ends in
 * Reset, which frees the object for another Begin.
 */
#include "sound/controllers/KorrinIncapEvent.h"

#include <limits>

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "sound/controllers/IKQSpeechRequests.h"
#include "sound/controllers/KQAudioController.h"

namespace {

// A due time the clock cannot pass, so it switches a cue off.
constexpr float kNever = std::numeric_limits<float>::max();

}  // namespace

void KorrinIncapEvent::Reset() {
    mActive = 0;
    mStarted = 0;
    mHandled = 0;
    mElapsed = 0.0f;
    mNextMoan = kNever;
    mNextCall = kNever;
    mController = nullptr;
    mSpeech = nullptr;
    mRandom = nullptr;
}

void KorrinIncapEvent::Begin(KQAudioController* controller, IKQSpeechRequests* speech, KQRandom* random) {
    if (mActive) {
        KQASSERT(false);
        return;
    }
    mController = controller;
    mSpeech = speech;
    mRandom = random;
    mActive = 1;
}

// Without a random source the low bound is used, so the delays become fixed.
float KorrinIncapEvent::Draw(float low, float high) { return mRandom ? mRandom->FloatRange(low, high) : low; }

bool KorrinIncapEvent::IsFor(std::int32_t gameObjectID) const {
    return mController && mController->GetGameObjectID() == gameObjectID;
}

void KorrinIncapEvent::Start() {
    if (!mActive) {
        KQASSERT(false);
        return;
    }
    if (mStarted) return;
    mStarted = 1;
    mNextMoan = mElapsed + Draw(3.5f, 4.0f);
    mNextCall = mElapsed + Draw(5.5f, 6.0f);
}

void KorrinIncapEvent::Update(float dt) {
    if (!mActive || !mStarted || mHandled) return;
    mElapsed += dt;
    if (mElapsed > mNextMoan) {
        if (mSpeech) mSpeech->Speak(mController, kMoanCue, 0.0f);
        mNextMoan = mElapsed + Draw(4.5f, 5.5f);
        // A moan takes the whole update: a call due in the same frame waits for the next one, so
        // the two are not requested together.
        return;
    }
    if (mElapsed > mNextCall) {
        if (mSpeech) mSpeech->SpeakAbout(nullptr, mController, kCallCue, 0.0f);
        // The test is on the due time of the call just made: one due at 23.5 still schedules
        // another 5-6 s on, and that one, due past 24, is the last.
        mNextCall = mNextCall > kLastCall ? kNever : mElapsed + Draw(5.0f, 6.0f);
    }
}

bool KorrinIncapEvent::OnDied(std::int32_t gameObjectID) {
    if (!mActive || !IsFor(gameObjectID)) return false;
    // Must come before Reset, which clears the controller and the speech. The delay is handed to
    // the speech, so the event need not stay active for it.
    if (mSpeech) mSpeech->SpeakAbout(nullptr, mController, kDiedCue, Draw(1.5f, 2.0f));
    Reset();
    return true;
}

bool KorrinIncapEvent::OnRevived(std::int32_t gameObjectID) {
    if (!mActive || !mStarted || !IsFor(gameObjectID)) return false;
    Reset();
    return true;
}

bool KorrinIncapEvent::MarkHandled(std::int32_t gameObjectID) {
    if (!mActive || mStarted) {
        KQASSERT(false);
        return false;
    }
    if (!IsFor(gameObjectID)) return false;
    // The event stays active and bound, but Update now returns early even if Start follows.
    mHandled = 1;
    return true;
}
