// The push a hit gives a soldier's ragdoll: a gunshot along the bullet's way, a blast away
// from its centre, nothing for a hit of no direction.
#include <gtest/gtest.h>

#include "human/soldier/SimHuman.h"

namespace human_test {
namespace {

TEST(HitImpulse, GunshotsPushAlongTheBulletAndBlastsAwayFromTheirCentre) {
    struct Case {
        const char* name;
        KQVector3 impulse;
        KQVector3 expected;
    };
    const float g = SimHuman::kGunshotImpulse, e = SimHuman::kExplosionImpulse;
    const Case cases[] = {
        {"a shot from +x pushes toward -x", SimHuman::GunshotImpulseOf(KQVector3(2, 0, 0)), KQVector3(-g, 0, 0)},
        {"a shot of no direction", SimHuman::GunshotImpulseOf(KQVector3(0, 0, 0)), KQVector3(0, 0, 0)},
        {"a blast below and beside", SimHuman::ExplosionImpulseOf(KQVector3(1, 1, 0), KQVector3(1, 4, 4), KQVector3(9, 9, 9)),
         KQVector3(0, 0.6f * e, 0.8f * e)},
        {"a blast at the body takes its own push",
         SimHuman::ExplosionImpulseOf(KQVector3(1, 1, 1), KQVector3(1, 1, 1), KQVector3(0, 0, 2)), KQVector3(0, 0, e)},
        {"a blast at the body with no push", SimHuman::ExplosionImpulseOf(KQVector3(1, 1, 1), KQVector3(1, 1, 1),
                                                                           KQVector3(0, 0, 0)),
         KQVector3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.impulse.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(c.impulse.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(c.impulse.z, c.expected.z, 1e-3f);
    }
}

}  // namespace
}  // namespace human_test
