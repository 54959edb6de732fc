/*
 * Derives the rounds owed from elapsed time alone and keeps no state between calls, so the caller
 * has to pass in the rounds already fired each time.
 */
#include "human/items/RoundsToFire.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinutesPerSecond = 1.0 / 60.0;
// The rounds of a burst are counted in 16 bits.
constexpr double kMaxRounds = 65535.0;

}  // namespace

RoundsToFire RoundsToFire::Compute(float elapsed, std::uint32_t rate, bool fullAuto, std::uint32_t roundsPerPull,
                                   std::uint32_t roundsFired, std::uint32_t magazineRounds) {
    RoundsToFire result;
    double due = 0.0;
    // The first round is due at once: 0.25 s at 600 a minute gives trunc(2.5) + 1 = 3, so with 1
    // fired, 2 are owed.
    if (elapsed >= 0.0f && std::isfinite(elapsed))
        due = std::min(std::trunc(static_cast<double>(elapsed) * kMinutesPerSecond * rate) + 1.0, kMaxRounds);
    auto total = static_cast<std::uint32_t>(due);
    if (!fullAuto && roundsPerPull < total) {
        total = roundsPerPull;
        result.stop = true;
    }
    if (total > roundsFired) result.rounds = static_cast<std::uint16_t>(std::min(total - roundsFired, magazineRounds));
    if (magazineRounds == 0) result.stop = true;
    return result;
}
