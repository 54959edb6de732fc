/*
 * Computes four speaker levels for a sound from its direction relative to the listener.
 * SetListener turns a fixed speaker layout into world space, and Pan compares the unit direction
 * to the sound with those turned points. Pan reads only the stored layout, so SetListener must run
 * whenever the listener moves or turns.
 */
#include "sound/emitters/Manual3DPanner.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "sound/device/KQAudioPlayParams.h"

namespace {

float Length(const KQVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// v turned by the shortest arc that takes the x axis onto the unit vector b.
KQVector3 TurnFromXAxis(const KQVector3& v, const KQVector3& b) {
    const float c = b.x;  // x . b
    // The axis x cross b, of length sin.
    KQVector3 axis(0.0f, -b.z, b.y);
    float s = Length(axis);
    // A sine near 0 means b lies along the x axis, where the cross product gives no usable axis to
    // divide by. The sign of c tells the same direction from the opposite one.
    if (s < 1e-6f) {
        if (c > 0.0f) return v;
        // Opposite: half a turn about the up axis.
        return KQVector3(-v.x, -v.y, v.z);
    }
    axis = KQVector3(axis.x / s, axis.y / s, axis.z / s);
    const KQVector3 cross(axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z, axis.x * v.y - axis.y * v.x);
    const float dot = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    return KQVector3(v.x * c + cross.x * s + axis.x * dot * (1.0f - c), v.y * c + cross.y * s + axis.y * dot * (1.0f - c),
                     v.z * c + cross.z * s + axis.z * dot * (1.0f - c));
}

}  // namespace

// Listener space has x forward and y to the left. The layout must be filled before Reset, which
// copies it into mWorld.
Manual3DPanner::Manual3DPanner() {
    mListenerSpace[0] = {KQVector3(0.7f, 0.7f, 0.0f), 6};
    mListenerSpace[1] = {KQVector3(0.7f, -0.7f, 0.0f), 7};
    mListenerSpace[2] = {KQVector3(-0.7f, 0.7f, 0.0f), 8};
    mListenerSpace[3] = {KQVector3(-0.7f, -0.7f, 0.0f), 9};
    Reset();
}

void Manual3DPanner::Reset() {
    mPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mForward = KQVector3(0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 0; i < kSpeakers; ++i) mWorld[i] = mListenerSpace[i];
}

void Manual3DPanner::SetListener(const KQVector3& position, const KQVector3& orientation) {
    mPosition = position;
    mForward = orientation;
    const float length = Length(orientation);
    // Written as a negated comparison so that a NaN length also falls back to the unturned layout
    // instead of being divided by.
    if (!(length > 1e-6f)) {
        for (std::uint32_t i = 0; i < kSpeakers; ++i) mWorld[i] = mListenerSpace[i];
        return;
    }
    const KQVector3 b(orientation.x / length, orientation.y / length, orientation.z / length);
    for (std::uint32_t i = 0; i < kSpeakers; ++i) {
        mWorld[i].mPosition = TurnFromXAxis(mListenerSpace[i].mPosition, b);
        mWorld[i].mBin = mListenerSpace[i].mBin;
    }
}

// The attenuation grows with both distance and spread, from 0 towards -3400. With spread 0.2, d =
// 0 gives 1 - exp(-0.2) = 0.181 and -616, while d = 2 gives 1 - exp(-0.8) = 0.551 and -1872. Even
// a speaker right in the sound's direction is therefore turned down a little.
std::int32_t Manual3DPanner::SpeakerVolume(float spread, float d) {
    const float factor = 1.0f - std::exp(-spread * std::exp2(d));
    KQASSERT((factor >= 0.0f) && (factor <= 1.0f));
    std::int32_t volume = static_cast<std::int32_t>(factor * -3400.0f);
    KQASSERT((volume >= -10000) && (volume <= 0));
    if (volume < -10000) volume = -10000;
    if (volume > 0) volume = 0;
    return volume;
}

void Manual3DPanner::Pan(KQAudioPlayParams& params) const {
    float spread = params.mPanSpread;
    if (spread < 0.01f || spread > 1.0f) {
        KQASSERT(false);
        spread = kDefaultFocus;
    }
    // The unit direction to the sound; at the listener no direction, so that every speaker
    // lies as far from it.
    KQVector3 u(params.mPosition.x - mPosition.x, params.mPosition.y - mPosition.y, params.mPosition.z - mPosition.z);
    const float length = Length(u);
    // The speaker points lie about 0.99 from the origin, so a zero direction puts them all at that
    // distance: about -1114 each at spread 0.2.
    u = length > 1e-6f ? KQVector3(u.x / length, u.y / length, u.z / length) : KQVector3(0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 0; i < kSpeakers; ++i) {
        const KQVector3& at = mWorld[i].mPosition;
        const KQVector3 apart(u.x - at.x, u.y - at.y, u.z - at.z);
        params.SetMixBin(i, mWorld[i].mBin, SpeakerVolume(spread, Length(apart)));
    }
}
