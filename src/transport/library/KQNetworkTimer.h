// KQNetworkTimer: a countdown in whole calendar seconds that names the network ids it is
// still waiting for. Inactive until Start; then it counts down from its duration.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/containers/KQSet.h"

class KQNetworkTimer {
public:
    KQNetworkTimer() = default;
    KQNetworkTimer(const KQSet<std::int8_t>& users, std::int32_t duration) { Set(users, duration); }
    KQNetworkTimer(const KQNetworkTimer& other) { *this = other; }
    KQNetworkTimer& operator=(const KQNetworkTimer& other);
    virtual ~KQNetworkTimer() = default;

    // Inactive, with a copy of the users and the duration in seconds.
    void Set(const KQSet<std::int8_t>& users, std::int32_t duration);
    // Active from now on.
    void Start();

    bool IsActive() const { return mActive; }
    // 0 while inactive, else the seconds left, never below 0.
    std::int32_t SecondsRemaining() const;
    // The users' count while active, else 0.
    std::int32_t UserCount() const { return mActive ? mUsers.GetCount() : 0; }
    // False when the id was not a user.
    bool RemoveUser(std::int8_t networkID) { return mUsers.Remove(networkID); }
    const KQSet<std::int8_t>& Users() const { return mUsers; }

private:
    bool mActive = false;
    KQSet<std::int8_t> mUsers;
    std::int32_t mStartTime = 0;
    std::int32_t mDuration = 0;
};

// "KQNetworkTimer with n users and s seconds remaining", or "Inactive KQNetworkTimer".
std::ostream& operator<<(std::ostream& out, const KQNetworkTimer& timer);
