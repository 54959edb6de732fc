// SimProjectileState: the replicated state of a projectile in flight: a scalar carried
// unchanged, the position, the velocity and the rotation; its stream and message forms and
// the change test that decides when a fresh state is worth sending.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "sim/objects/KQGameObjectState.h"

inline constexpr std::uint16_t kClassID_SimProjectileState = 31;

class SimProjectileState : public KQGameObjectState {
public:
    static SimProjectileState* Create() { return new SimProjectileState(); }

    std::uint16_t GetClassID() const override { return kClassID_SimProjectileState; }
    // Scalar, position, velocity, rotation (x, y, z, w): 11 floats. A short stream, or one
    // with a value that is not finite, fails and changes nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // Payloads 1 to 4: the scalar, position, velocity and rotation (431).
    void ReadFromMessage(KQGameMessage* msg) override;
    bool IsValid(KQGameMessage* msg) const override;
    void WriteToMessage(KQGameMessage* msg) const override;
    std::uint16_t GetUpdateMessageID() const override;
    // Copies current when a first send is due, the position has moved by more than 1 (4 for
    // a projectile faster than 1 m/s), or a velocity component by 0.1 or more.
    bool CopyIfChanged(const KQGameObjectState* current) override;

    void CopyFrom(const SimProjectileState& other) {
        mScalar = other.mScalar;
        mPosition = other.mPosition;
        mVelocity = other.mVelocity;
        mRotation = other.mRotation;
    }

    float mScalar = 0.0f;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    KQQuat mRotation;
};
