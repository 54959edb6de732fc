// Manual3DPanner: spreads a manually panned sound over the four speakers around the
// listener (front left, front right, back left, back right on bins 6 to 9): each speaker is
// attenuated by how far its point lies from the sound's direction, more for a wider pan
// spread (0.01 tight to 1.0 wide).
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

struct KQAudioPlayParams;

class Manual3DPanner {
public:
    static constexpr float kDefaultFocus = 0.2f;
    static constexpr std::uint32_t kSpeakers = 4;

    struct Speaker {
        KQVector3 mPosition;
        std::uint32_t mBin = 0;
    };

    Manual3DPanner();
    // The listener at the origin looking along nothing: the speakers as in listener space.
    void Reset();
    // The speakers turned so that listener space's forward (x) is the orientation.
    void SetListener(const KQVector3& position, const KQVector3& orientation);
    // The four speaker volumes of a sound at the params' position, into mix-bin entries 0
    // to 3. A spread outside 0.01-1.0 is reported and 0.2 used; a sound at the listener
    // gives every speaker the same level.
    void Pan(KQAudioPlayParams& params) const;

    const KQVector3& GetPosition() const { return mPosition; }
    const KQVector3& GetForward() const { return mForward; }
    const Speaker& GetWorldSpeaker(std::uint32_t i) const { return mWorld[i % kSpeakers]; }
    // A speaker's volume at distance d from the sound's direction, for the spread.
    static std::int32_t SpeakerVolume(float spread, float d);

private:
    Speaker mListenerSpace[kSpeakers];
    Speaker mWorld[kSpeakers];
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mForward{0.0f, 0.0f, 0.0f};
};
