// The soldier's side of a hit's push on his ragdoll: the impulse of a gunshot or a blast at
// the hit bone, handed to the ragdoll, which drives the hit part of the body (all of it once
// he is dead) and pushes the hit body.
#include <cmath>

#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"

namespace {

constexpr float kShortest = 1e-6f;

KQVector3 Scaled(const KQVector3& way, float magnitude) {
    const float length = std::sqrt(way.LengthSquared());
    return length > kShortest ? way * (magnitude / length) : KQVector3(0.0f, 0.0f, 0.0f);
}

}  // namespace

KQVector3 SimHuman::GunshotImpulseOf(const KQVector3& towardShooter) {
    return Scaled(towardShooter * -1.0f, kGunshotImpulse);
}

KQVector3 SimHuman::ExplosionImpulseOf(const KQVector3& centre, const KQVector3& point, const KQVector3& push) {
    // Away from the blast's centre; a body at the centre itself takes the blast's own push.
    const KQVector3 away = point - centre;
    return away.LengthSquared() > kShortest * kShortest ? Scaled(away, kExplosionImpulse)
                                                        : Scaled(push, kExplosionImpulse);
}

void SimHuman::PushRagdoll(std::uint8_t bone, const KQVector3& point, const KQVector3& impulse) {
    if (!mHumanMotion || impulse.LengthSquared() <= 0.0f) return;
    mHumanMotion->ApplyRagdollImpulse(bone, point, impulse);
}
