// SimGunState: the replicated aim and fire state of a mounted gun: the two angles within
// the gun's aim limits, the barrel direction they give, the angular speeds a remote copy
// extrapolates with, and the burst (start, shots, last shot, firing).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "sim/objects/KQGameObjectState.h"

inline constexpr std::uint16_t kClassID_SimGunState = 53;

class SimGunState : public KQGameObjectState {
public:
    // Ordinary guns: 60 degrees either side and 45 up and down; a gun of free traverse turns
    // all the way round and tilts 80 degrees.
    static constexpr float kHorizLimit = 1.0471976f;
    static constexpr float kVertLimit = 0.7853982f;
    static constexpr float kFreeVertLimit = 1.3962634f;
    static constexpr std::uint8_t kFlag_FreeTraverse = 0x1;
    // The owner sends an angle again only when it has moved by more than 10 degrees, and
    // not within 0.3 s of the last change it sent.
    static constexpr float kSignificantAngle = 0.17453294f;
    static constexpr float kMinChangeInterval = 0.3f;
    static constexpr float kNoFireStart = 3.4028235e38f;

    SimGunState() = default;
    SimGunState(const SimGunState& other) : KQGameObjectState(other) { CopyFrom(other); }
    SimGunState& operator=(const SimGunState& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    std::uint16_t GetClassID() const override { return kClassID_SimGunState; }
    // mTime, the two angles, the burst's start, shots (u16), last shot and firing byte, raw
    // little-endian. A short form, or a value that is not finite, fails the stream and
    // changes nothing. The angles are taken as written: the gun clamps them by its kind.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // The update message (kMsgID_UpdateSimGun): payloads 1 and 2 the two angles (floats);
    // an update with an angle that is not finite is not valid.
    std::uint16_t GetUpdateMessageID() const override;
    bool IsValid(KQGameMessage* msg) const override;
    void WriteToMessage(KQGameMessage* msg) const override;
    // The angles within the limits; an update no later than the state's time stamp (stale
    // or a duplicate) changes nothing.
    void ReadFromMessage(KQGameMessage* msg) override;
    // On the snapshot last sent: in update mode 0 both angles are taken; otherwise each only
    // when it moved by more than 10 degrees and 0.3 s have passed since the last change taken.
    bool CopyIfChanged(const KQGameObjectState* current) override;

    bool IsFreeTraverse() const { return (mFlags & kFlag_FreeTraverse) != 0; }
    void SetFreeTraverse(bool on);
    // Both angles within the limits of the gun's kind, and the direction recomputed.
    void SetAngles(float horiz, float vert);
    float ClampHorizAngle(float angle) const;
    float ClampVertAngle(float angle) const;
    void ClearAngularSpeeds() { mHorizSpeed = mVertSpeed = 0.0f; }
    // (cos h cos v, sin h cos v, -sin v): as the barrel points, a positive vertical angle
    // points it down.
    void ComputeDirection();
    // Each angle whose speed is not 0 moves by it over the seconds since mTime (within the
    // limits); mTime becomes time.
    void Extrapolate(float time);
    // Every field, the time stamp and the free-traverse bit.
    void CopyFrom(const SimGunState& other);
    // The constructor's values; the flags byte stays.
    void Clear();

    float mTime = -1.0f;
    float mGunHorizAngle = 0.0f;
    float mGunVertAngle = 0.0f;
    std::uint8_t mFlags = 0;
    KQVector3 mGunDirection{1.0f, 0.0f, 0.0f};
    float mHorizSpeed = 0.0f;
    float mVertSpeed = 0.0f;
    float mFireStartTime = kNoFireStart;
    std::uint16_t mShotsFired = 0;
    float mLastFireTime = 0.0f;
    std::uint8_t mIsFiring = 0;
    float mLastChangeTime = 0.0f;
};
