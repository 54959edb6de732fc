// KQAudioPlayParams: how one sound plays (routing flags, looping, volume, frequency and
// pitch, placement, distances, the reverb source record and the seven mix-bin pairs), as
// an emitter hands it to a voice.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "platform/audio/AudioTypes.h"
#include "sound/SoundPropagation.h"

class XB3DMixinVoice;

// The routing flag word.
inline constexpr std::uint32_t kAudioRoute_Centre = 0x01;
inline constexpr std::uint32_t kAudioRoute_LowFrequency = 0x02;
inline constexpr std::uint32_t kAudioRoute_Reverb = 0x04;
inline constexpr std::uint32_t kAudioRoute_Effect25 = 0x08;
inline constexpr std::uint32_t kAudioRoute_Virtual3D = 0x10;
inline constexpr std::uint32_t kAudioRoute_FrontPair = 0x20;
inline constexpr std::uint32_t kAudioRoute_FourSpeakers = 0x40;
inline constexpr std::uint32_t kAudioRoute_FourSpeakersBackDown = 0x80;
inline constexpr std::uint32_t kAudioRoute_ManualPanning = 0x100;

// The reverb source record of a sound (36 bytes): the one the sound output and propagation
// share.
using DSI3DL2BUFFER = KQI3DL2SourceBuffer;
static_assert(sizeof(DSI3DL2BUFFER) == 36);

struct KQAudioMixBinPair {
    std::uint32_t mBin = 0;
    std::int32_t mVolume = 1;  // 1: not set
};

struct KQAudioPlayParams {
    static constexpr std::uint32_t kMixBinPairs = 7;
    static constexpr std::int32_t kVolumeNotSet = 1;

    std::uint32_t mRoutingFlags = kAudioRoute_FourSpeakers;
    std::uint8_t mLooping = 0;
    std::uint8_t mNotifyOwner = 0;
    std::uint8_t mNoHeadroom = 0;
    std::uint8_t mSuppressPlayback = 0;
    std::int32_t mVoiceKind = 0;
    XB3DMixinVoice* mMixinVoice = nullptr;  // the target of a kind-2 voice
    std::uint32_t mPlayOffset = 0;
    std::uint32_t mEndOffset = 0;  // 0: the whole wave
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    std::uint32_t mFrequency = 0;
    float mPitchScale = 1.0f;
    std::int16_t mReserved = 0;
    std::int16_t mVolume = 0;  // the effective volume the emitter last computed
    std::uint8_t mInaudible = 0;  // propagation found the source out of hearing
    float mMinDistance = 1.0f;
    float mMaxDistance = 5000.0f;
    float mRange = 0.0f;  // the distance record's audible range and flag, as copied
    std::uint8_t mDistanceFlag = 0;
    std::uint8_t mI3DL2Set = 0;
    DSI3DL2BUFFER mI3DL2;
    float mPanSpread = 0.2f;
    // Pairs 0 to 3 the manual panner's speakers; 4 (bin 2) the centre, 5 (bin 3) the low
    // frequency, 6 (bin 25) the effect send.
    KQAudioMixBinPair mMixBins[kMixBinPairs];

    bool HasFlags(std::uint32_t mask) const { return (mRoutingFlags & mask) == mask; }
    bool IsManualPan() const { return HasFlags(kAudioRoute_ManualPanning); }
    void SetI3DL2Source(const DSI3DL2BUFFER& source) {
        mI3DL2 = source;
        mI3DL2Set = 1;
    }
    // Indexes 0 to 6; another is reported and changes nothing.
    void SetMixBin(std::uint32_t index, std::uint32_t bin, std::int32_t level);
};

// The mix-bin pairs the routing flags give a sound of `channels` channels played in 2D (the
// routing table: a two-channel sound takes each single-bin route twice), at most `capacity`
// of them; answers how many were written.
std::uint32_t KQRoutingMixBins(const KQAudioPlayParams& params, std::uint32_t channels, plat::AudioMixBin* list,
                               std::uint32_t capacity);

// The pairs an update of the params' mix-bin levels sets (the manual panner's four speakers
// when it pans, then the centre, low-frequency and effect levels that are set), at most
// `capacity`; false when a speaker level above 0 makes the update void.
bool KQUpdatedMixBins(const KQAudioPlayParams& params, plat::AudioMixBin* list, std::uint32_t capacity,
                      std::uint32_t& count);
