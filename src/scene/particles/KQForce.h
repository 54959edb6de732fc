// KQForce: the base of the forces that act on one moving point per step (a particle of an
// effect, a weather particle): wind, gravity, anti-gravity and collision with the world.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"

class KQForce {
public:
    // The type codes of the stream forms.
    static constexpr std::uint32_t kForceType_Gravity = 0;  // gravity and anti-gravity
    static constexpr std::uint32_t kForceType_Wind = 1;
    static constexpr std::uint32_t kForceType_SimCollision = 6;
    static constexpr std::uint32_t kForceType_Base = 8;

    virtual ~KQForce() = default;

    // One step of the point: previous is where it was before the step, position and velocity
    // are read and written; factor is the point's own (the reciprocal of its lifetime), scale
    // the caller's. True when the force handled a collision.
    virtual bool Apply(const KQVector3& previous, KQVector3& position, KQVector3& velocity, float factor,
                       float& stepTime, float elapsed, float scale) = 0;
    // Moves the force's geometry.
    virtual void Transform(const KQTransform& transform) = 0;
    // The kind's parameters in the stream form; the base has none.
    virtual bool Read(std::istream& in) {
        (void)in;
        return true;
    }
    virtual bool Write(std::ostream& out) const {
        (void)out;
        return true;
    }

    std::uint32_t GetForceType() const { return mForceType; }
    // Flags the owner keeps on its forces; no force operation reads them.
    std::uint8_t GetOwnerFlagA() const { return mOwnerFlagA; }
    std::uint8_t GetOwnerFlagB() const { return mOwnerFlagB; }
    void SetOwnerFlagA(std::uint8_t flag) { mOwnerFlagA = flag; }
    void SetOwnerFlagB(std::uint8_t flag) { mOwnerFlagB = flag; }

protected:
    explicit KQForce(std::uint32_t type = kForceType_Base, std::uint8_t ownerFlagB = 0)
        : mForceType(type), mOwnerFlagB(ownerFlagB) {}
    KQForce(const KQForce&) = default;
    KQForce& operator=(const KQForce&) = default;

private:
    std::uint32_t mForceType;
    std::uint8_t mOwnerFlagA = 0;
    std::uint8_t mOwnerFlagB = 0;
};
