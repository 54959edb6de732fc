// EnemyRespawn: brings back the fire teams of computer-controlled platoons that mission
// scripts put under respawn management, every 5 seconds, in a random zone of a numbered
// zone set, within a total limit and a limit on the soldiers active at once. Also keeps
// the zone sets, which the scripts use for placing units as well. Host work only.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

class IEnemyRespawnHost;
class VokStreamReader;
class SetupFileZoneEntry;

// One managed platoon; the mission scripts' saved state keeps it as these 32 bytes.
struct ManagedPlatoon {
    std::int32_t mPlatoonID = -1;  // company in bits 24-31, platoon in 16-23
    std::int32_t mZoneSetID = -1;
    std::int32_t mPlanID = -1;       // ScriptId of a plan; -1 none
    std::int32_t mMaxActive = -1;    // -1 no limit
    std::int32_t mTeamSize = -1;     // -1 the fire team's member count
    std::int32_t mRespawnLimit = -1; // -1 no limit
    std::int32_t mRespawnsUsed = 0;
    float mNextCheckTime = 0.0f;
};
static_assert(sizeof(ManagedPlatoon) == 32);

// The unit ids the AI keys its units by: company << 24 | platoon << 16 | team << 8.
inline constexpr std::int32_t MakeUnitID(std::int32_t company, std::int32_t platoon, std::int32_t team) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(company & 0xFF) << 24 |
                                     static_cast<std::uint32_t>(platoon & 0xFF) << 16 |
                                     static_cast<std::uint32_t>(team & 0xFF) << 8);
}
inline constexpr std::int32_t GetUnitIDCompany(std::int32_t id) { return static_cast<std::uint32_t>(id) >> 24; }
inline constexpr std::int32_t GetUnitIDPlatoon(std::int32_t id) { return (static_cast<std::uint32_t>(id) >> 16) & 0xFF; }
inline constexpr std::int32_t GetUnitIDTeam(std::int32_t id) { return (static_cast<std::uint32_t>(id) >> 8) & 0xFF; }
// Whether a stored unit id (-1: none) takes in another: the same company, and a platoon and
// team each equal to the other's or 255 (the whole level).
inline constexpr bool UnitIDMatches(std::int32_t stored, std::int32_t other) {
    if (stored == -1) return false;
    const auto part = [](std::int32_t a, std::int32_t b) { return a == 0xFF || a == b; };
    return GetUnitIDCompany(stored) == GetUnitIDCompany(other) && part(GetUnitIDPlatoon(stored), GetUnitIDPlatoon(other)) &&
           part(GetUnitIDTeam(stored), GetUnitIDTeam(other));
}

inline constexpr float kEnemyRespawnCheckInterval = 5.0f;

class EnemyRespawn {
public:
    static EnemyRespawn& Get();
    void SetHost(IEnemyRespawnHost* host) { mHost = host; }

    void Begin(std::int32_t platoonID, std::int32_t zoneSetID);
    void End(std::int32_t platoonID);
    // False, changing nothing, when the platoon is not managed; sizes and limits of 0
    // or less (other than -1 for no limit) are refused too.
    bool SetLimit(std::int32_t platoonID, std::int32_t value);
    bool SetMaxActive(std::int32_t platoonID, std::int32_t value);
    bool SetTeamSize(std::int32_t platoonID, std::int32_t value);
    bool SetPlan(std::int32_t platoonID, std::int32_t value);
    std::int32_t GetRespawnsUsed(std::int32_t platoonID) const;
    const ManagedPlatoon* FindPlatoon(std::int32_t platoonID) const;

    // The periodic check; once per frame on the host while a mission runs.
    void Update();

    const std::vector<std::int32_t>* FindZoneSet(std::int32_t setID) const;
    std::vector<std::int32_t>& GetZoneSet(std::int32_t setID) { return mZoneSets[setID]; }
    void AddZone(std::int32_t setID, std::int32_t zoneID);
    void RemoveZone(std::int32_t setID, std::int32_t zoneID);
    void ClearZoneSet(std::int32_t setID);
    std::int32_t GetZone(std::int32_t setID, std::uint32_t index) const;
    std::uint32_t GetZoneSetSize(std::int32_t setID) const;

    // Every record and zone set (the scripts' reset).
    void Reset();

    // The scripts' saved state keeps the zone sets and the records: uint32 set count, per set its id,
    // zone count and zones (int32 each); uint32 record count and 32 bytes a record. ParseState reads
    // it into a copy, checking every count against the bytes left; TakeState puts a copy in place.
    struct State {
        std::map<std::int32_t, std::vector<std::int32_t>> mZoneSets;
        std::vector<ManagedPlatoon> mPlatoons;
    };
    void WriteState(std::ostream& out) const;
    static bool ParseState(VokStreamReader& in, State& out);
    void TakeState(State&& state);

private:
    ManagedPlatoon* Find(std::int32_t platoonID);
    // True when the fire team's AI came back (some members may have failed).
    bool RespawnTeam(std::int32_t unitID, const std::vector<std::int32_t>& zones, std::int32_t count);
    const SetupFileZoneEntry* PickRespawnZone(const std::vector<std::int32_t>& zones);
    void CheckPlatoon(ManagedPlatoon& platoon, bool& respawned);

    std::map<std::int32_t, std::vector<std::int32_t>> mZoneSets;
    std::vector<ManagedPlatoon> mPlatoons;
    IEnemyRespawnHost* mHost = nullptr;
};
