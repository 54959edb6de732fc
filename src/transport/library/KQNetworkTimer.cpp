/*
 * Keeps a countdown as a start second and a duration, and works out the time left whenever it is
 * asked, so nothing has to tick. Set stores users and duration, and Start stamps the clock.
 */
#include "transport/library/KQNetworkTimer.h"

#include <ostream>

#include "transport/library/KQTransportClock.h"

namespace {

void CopyUsers(const KQSet<std::int8_t>& from, KQSet<std::int8_t>& to) {
    to.Clear();
    for (auto it = from.Begin(); it != from.End(); ++it) to.Insert(*it);
}

}  // namespace

KQNetworkTimer& KQNetworkTimer::operator=(const KQNetworkTimer& other) {
    if (this == &other) return *this;
    mActive = other.mActive;
    CopyUsers(other.mUsers, mUsers);
    mStartTime = other.mStartTime;
    mDuration = other.mDuration;
    return *this;
}

void KQNetworkTimer::Set(const KQSet<std::int8_t>& users, std::int32_t duration) {
    mActive = false;
    // CopyUsers clears its target before it reads the source, so passing the timer's own Users()
    // would empty the set without this test.
    if (&users != &mUsers) CopyUsers(users, mUsers);
    mStartTime = 0;
    mDuration = duration;
}

void KQNetworkTimer::Start() {
    mStartTime = KQTransportSeconds();
    mActive = true;
}

std::int32_t KQNetworkTimer::SecondsRemaining() const {
    if (!mActive) return 0;
    // The sum is 64-bit so that a late start plus a long duration cannot overflow. Start 1000 and
    // duration 30 leave 18 at second 1012, and 0 from 1030 on.
    const std::int64_t left = static_cast<std::int64_t>(mStartTime) + mDuration - KQTransportSeconds();
    return left > 0 ? static_cast<std::int32_t>(left) : 0;
}

std::ostream& operator<<(std::ostream& out, const KQNetworkTimer& timer) {
    if (!timer.IsActive()) return out << "Inactive KQNetworkTimer";
    return out << "KQNetworkTimer with " << timer.UserCount() << " users and " << timer.SecondsRemaining()
               << " seconds remaining";
}
