// Manual3DPanner: spreads a manually panned sound over the four speakers by where it lies
// around the listener: the nearer a speaker's direction, the louder; the pan focus narrows
// the spread (0.01 tight to 1.0 wide).
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

struct KQAudioPlayParams;

class Manual3DPanner {
public:
    static constexpr float kDefaultFocus = 0.2f;

    void Reset();
    void SetListener(const KQVector3& position, const KQVector3& forward);
    // The four speaker levels (bins 6 to 9, front left, front right, back left, back right)
    // of a sound at the params' position, into mix-bin entries 0 to 3. A focus outside
    // 0.01-1.0 is reported and 0.2 used.
    void Pan(KQAudioPlayParams& params) const;

    const KQVector3& GetPosition() const { return mPosition; }
    const KQVector3& GetForward() const { return mForward; }

private:
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mForward{1.0f, 0.0f, 0.0f};
};
