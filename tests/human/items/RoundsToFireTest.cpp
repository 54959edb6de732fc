// The rounds a held trigger owes each frame: automatic fire at its rate, bursts held to their
// length, the magazine's last rounds, and a burst start that moved past now.
#include <gtest/gtest.h>

#include "human/items/RoundsToFire.h"

namespace {

TEST(RoundsToFireTest, RoundsDueByRateBurstAndMagazine) {
    struct Case {
        const char* what;
        float elapsed;
        std::uint32_t rate;
        bool fullAuto;
        std::uint32_t perPull, fired, magazine;
        std::uint16_t rounds;
        bool stop;
    };
    const Case cases[] = {
        {"600 a minute held 0.25 s", 0.25f, 600, true, 0, 0, 30, 3, false},
        {"the first frame owes one", 0.0f, 600, true, 0, 0, 30, 1, false},
        {"what was fired is not owed again", 0.25f, 600, true, 0, 2, 30, 1, false},
        {"a three-round burst held long", 5.0f, 600, false, 3, 0, 30, 3, true},
        {"the burst already fired", 5.0f, 600, false, 3, 3, 30, 0, true},
        {"a burst still under way", 0.15f, 600, false, 3, 1, 30, 1, false},
        {"2 left of 3 due", 0.25f, 600, true, 0, 0, 2, 2, false},
        {"an empty magazine stops", 0.25f, 600, true, 0, 2, 0, 0, true},
        {"a start moved past now owes none", -0.5f, 600, true, 0, 1, 30, 0, false},
        {"a start moved back below the fired count", 0.05f, 600, true, 0, 5, 30, 0, false},
        {"a start long ago is held to 16 bits", 1.0e9f, 60000, true, 0, 0, 70000, 65535, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RoundsToFire r = RoundsToFire::Compute(c.elapsed, c.rate, c.fullAuto, c.perPull, c.fired, c.magazine);
        EXPECT_EQ(r.rounds, c.rounds);
        EXPECT_EQ(r.stop, c.stop);
    }
}

}  // namespace
