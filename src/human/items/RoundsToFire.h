// RoundsToFire: how many rounds a held trigger owes this frame: the rounds due since the burst
// began at the fire mode's rate, held to a burst's length and to the rounds in the magazine,
// less those already fired; and whether the burst ends.
#pragma once

#include <cstdint>

struct RoundsToFire {
    std::uint16_t rounds = 0;
    bool stop = false;

    // elapsed: seconds since the burst began (a start later than now owes nothing); rate:
    // rounds a minute; roundsPerPull: a burst's length unless fullAuto. Counts never wrap:
    // a total at or below the rounds fired owes 0.
    static RoundsToFire Compute(float elapsed, std::uint32_t rate, bool fullAuto, std::uint32_t roundsPerPull,
                                std::uint32_t roundsFired, std::uint32_t magazineRounds);
};
