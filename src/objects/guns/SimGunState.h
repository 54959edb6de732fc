// SimGunState: the replicated aim and fire state of a mounted gun: the two angles within
// the gun's aim limits, the barrel direction they give, the turning rates a remote copy
// extrapolates with, and the burst (start, rounds, last shot, firing).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "sim/objects/KQGameObjectState.h"

inline constexpr std::uint16_t kClassID_SimGunState = 53;

class SimGunState : public KQGameObjectState {
public:
    // Ordinary guns: 60 degrees either side and 45 up and down; anti-aircraft guns turn all
    // the way round and tilt 80 degrees.
    static constexpr float kHorizLimit = 1.0471976f;
    static constexpr float kVertLimit = 0.7853982f;
    static constexpr float kAAVertLimit = 1.3962634f;
    static constexpr std::uint8_t kFlag_AAGun = 0x1;

    SimGunState();
    SimGunState(const SimGunState& other) : KQGameObjectState(other) { CopyFields(other); }
    // Copies every field (of the flag byte only the anti-aircraft bit).
    SimGunState& operator=(const SimGunState& other);

    std::uint16_t GetClassID() const override { return kClassID_SimGunState; }
    // The fields in order, raw little-endian. A short form, or one whose values are not
    // finite, fails the stream and changes nothing; the angles are kept within the limits.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // The update message (kMsgID_UpdateSimGun): payloads 1 and 2 the two angles (floats).
    std::uint16_t GetUpdateMessageID() const override;
    bool IsValid(KQGameMessage* msg) const override;
    void WriteToMessage(KQGameMessage* msg) const override;
    // The angles within the limits and the message's time; an older message than the state
    // already holds changes nothing.
    void ReadFromMessage(KQGameMessage* msg) override;
    // Sent when due or when the angles or the burst changed since the last one.
    bool CopyIfChanged(const KQGameObjectState* current) override;

    bool IsAAGun() const { return (mFlags & kFlag_AAGun) != 0; }
    void SetAAGun(bool on);
    // Both angles within the limits of the gun's kind, and the direction recomputed.
    void SetAngles(float horiz, float vert);
    float ClampHoriz(float angle) const;
    float ClampVert(float angle) const;
    // (cos h cos v, sin h cos v, -sin v): a positive vertical angle points the barrel down.
    void ComputeDirection();
    // Each angle moves by its rate over the seconds since the state's time (within the
    // limits); the state's time becomes time.
    void AdvanceTo(float time);

    float mStateTime = 0.0f;
    float mGunHorizAngle = 0.0f;
    float mGunVertAngle = 0.0f;
    std::uint8_t mFlags = 0;
    KQVector3 mGunDirection{1.0f, 0.0f, 0.0f};
    float mGunHorizRate = 0.0f;
    float mGunVertRate = 0.0f;
    float mFireStartTime = 0.0f;
    std::uint16_t mRoundsFired = 0;
    float mLastShotTime = -1000.0f;
    bool mIsFiring = false;
    // The time the broadcast test last saw a change.
    float mChangeTime = 0.0f;

private:
    void CopyFields(const SimGunState& other);
};
