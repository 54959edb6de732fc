// ISimHumanRespawn: what the respawn of a soldier reads and writes on it: its unit, its
// chosen respawn zone, the respawn flags, countdown and protection timer, and its count of
// lives. The soldier class implements it beside ISimHuman.
#pragma once

#include <cstdint>

class ISimHumanRespawn {
public:
    static constexpr std::int32_t kNoRespawnZone = -1;

    // The soldier's place in its force.
    struct Unit {
        std::uint32_t mCompany = 0;
        std::uint32_t mPlatoon = 0;
        std::uint32_t mFireTeam = 0;
        std::uint32_t mMember = 0;
    };
    virtual Unit GetUnit() const = 0;
    virtual bool IsPlatoonLeader() const = 0;
    // The respawn zone the player chose (kNoRespawnZone: none).
    virtual std::int32_t GetRespawnZoneID() const = 0;
    virtual void SetRespawnZoneID(std::int32_t zoneID) = 0;
    virtual bool IsRespawning() const = 0;
    virtual void SetRespawning(bool on) = 0;
    // The respawn countdown pair, minimum and maximum.
    virtual void SetRespawnCountdown(std::uint8_t minimum, std::uint8_t maximum) = 0;
    // The invulnerability-and-impotency timer.
    virtual std::uint8_t GetProtectionTimer() const = 0;
    virtual void SetProtectionTimer(std::uint8_t timer) = 0;
    virtual std::uint32_t GetRespawnCount() const = 0;
    // The game-clock time at which the soldier's current state began.
    virtual float GetStateTimeStamp() const = 0;
    virtual void SelectInventorySlot(std::int32_t slot) = 0;
    // Kills the soldier at once (the master only).
    virtual void Kill() = 0;

protected:
    ~ISimHumanRespawn() = default;
};
