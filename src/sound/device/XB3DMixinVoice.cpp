/*
 * Keeps one group's placement, motion, distances, volume, filter and reverb flag, and passes
 * changes on to the source voices routed into it. A setter stores its value, then ApplyToRouted
 * calls ApplyTarget on each voice in mRouted, which can read the group back through its getters.
 * Initialize must come first, since the setters refuse to work before it. Playback calls have no
 * meaning for a group and assert.
 */
#include "sound/device/XB3DMixinVoice.h"

#include "core/debug/KQAssert.h"
#include "platform/audio/AudioTypes.h"
#include "sound/device/XBAudioVoice.h"

// The loop relies on SetMixinTarget(nullptr) calling Unroute, which moves the last voice into slot
// 0 and lowers the count.
XB3DMixinVoice::~XB3DMixinVoice() {
    // Voices still routed here play on without a group.
    while (mRoutedCount > 0) mRouted[0]->SetMixinTarget(nullptr);
}

bool XB3DMixinVoice::Initialize() {
    // Set first, because SetMixBins and SetVolume refuse to run while it is false.
    mInitialized = true;
    const plat::AudioMixBin bins[] = {{6, 0}, {8, 0}, {7, 0}, {9, 0}, {10, 0}};
    SetMixBins(bins, 5);
    SetVolume(0);
    return true;
}

void XB3DMixinVoice::Release() {
    --mRefCount;
    if (mRefCount < 0) {
        KQASSERT(mRefCount >= 0);
        mRefCount = 0;
    }
}

void XB3DMixinVoice::ClearFilter() {
    if (!mInitialized) return;
    mLowPass = 1.0f;
    ApplyToRouted();
}

void XB3DMixinVoice::SetMixBins(const plat::AudioMixBin* bins, std::uint32_t count) {
    if (!KQVERIFY(mInitialized)) return;
    mReverbSend = false;
    // A null or empty list leaves the reverb off.
    for (std::uint32_t i = 0; bins && i < count; ++i) mReverbSend = mReverbSend || bins[i].bin == 10;
    ApplyToRouted();
}

float XB3DMixinVoice::GetDuration() {
    KQASSERT(!"a mix-in voice has no duration");
    return 0.0f;
}

void XB3DMixinVoice::SetVolume(std::int32_t volume) {
    if (!KQVERIFY(mInitialized)) return;
    mVolume = volume;
    ApplyToRouted();
}

void XB3DMixinVoice::SetFrequency(std::uint32_t) { KQASSERT(!"a mix-in voice has no frequency"); }

void XB3DMixinVoice::SetPitch(float, std::uint32_t) { KQASSERT(!"a mix-in voice has no pitch"); }

void XB3DMixinVoice::SetVelocity(float x, float y, float z, bool) {
    if (!KQVERIFY(mInitialized)) return;
    // Axes turn from (x, y, z) to (-y, z, x): (1, 2, 3) becomes (-2, 3, 1).
    mVelocity = plat::AudioVector{0.0f - y, z, x};
    ApplyToRouted();
}

void XB3DMixinVoice::SetDistances(float minimum, float maximum, bool) {
    if (!KQVERIFY(mInitialized)) return;
    mMinDistance = minimum;
    mMaxDistance = maximum;
    ApplyToRouted();
}

void XB3DMixinVoice::SetPosition(const KQVector3& position, bool) {
    if (!KQVERIFY(mInitialized)) return;
    mPosition = plat::AudioVector{0.0f - position.y, position.z, position.x};
    ApplyToRouted();
}

void XB3DMixinVoice::SetI3DL2Source(const DSI3DL2BUFFER& source) {
    if (!KQVERIFY(mInitialized)) return;
    mI3DL2 = source;
}

void XB3DMixinVoice::UpdateMixBins(const KQAudioPlayParams&) { KQASSERT(!"a mix-in voice has no mix bins to update"); }

bool XB3DMixinVoice::Play(const KQAudioPlayParams&) {
    KQASSERT(!"a mix-in voice does not play");
    return false;
}

void XB3DMixinVoice::Pause(bool) { KQASSERT(!"a mix-in voice does not pause"); }

void XB3DMixinVoice::Stop() { KQASSERT(!"a mix-in voice does not stop"); }

bool XB3DMixinVoice::IsPlaying() {
    KQASSERT(!"a mix-in voice does not play");
    return false;
}

float XB3DMixinVoice::GetGain() const { return plat::AudioVolumeToGain(mVolume); }

void XB3DMixinVoice::Route(XBAudioVoice* voice) {
    if (!voice) return;
    // A voice already listed is not added twice, so one Unroute is enough to remove it.
    for (std::uint32_t i = 0; i < mRoutedCount; ++i) {
        if (mRouted[i] == voice) return;
    }
    if (!KQVERIFY(mRoutedCount < kMaxRouted)) return;
    mRouted[mRoutedCount++] = voice;
}

void XB3DMixinVoice::Unroute(XBAudioVoice* voice) {
    for (std::uint32_t i = 0; i < mRoutedCount; ++i) {
        if (mRouted[i] != voice) continue;
        // The last voice fills the gap, so order is not kept: removing slot 0 of 3 moves slot 2
        // there and leaves a count of 2.
        mRouted[i] = mRouted[--mRoutedCount];
        mRouted[mRoutedCount] = nullptr;
        return;
    }
}

void XB3DMixinVoice::ApplyToRouted() {
    for (std::uint32_t i = 0; i < mRoutedCount; ++i) mRouted[i]->ApplyTarget();
}
