// ISimSquadRoster: the force as the view switches walk it: the fire teams of a platoon, their
// members and names, the company of a player and whether a soldier may respawn. The
// simulation manager asks the rules manager unless a test installs its own roster.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

class ISimSquadRoster {
public:
    // A member in this state is in play; any other is not.
    static constexpr std::int32_t kMemberInPlay = 1;
    static constexpr std::int32_t kNoCompany = -1;

    virtual ~ISimSquadRoster() = default;

    virtual std::uint32_t GetFireTeamCount(std::uint32_t company, std::uint32_t platoon) const = 0;
    virtual std::uint32_t GetMemberCount(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const = 0;
    // The member's game-object id; -1 when there is none.
    virtual std::int32_t GetMemberID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                     std::uint32_t member) const = 0;
    virtual std::int32_t GetMemberState(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                        std::uint32_t member) const = 0;
    // "" when there is no such fire team.
    virtual KQString GetFireTeamName(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const = 0;
    // The company of the player (byte form) on the simulation channel; kNoCompany when none.
    virtual std::int32_t GetCompanyOfPlayer(std::uint8_t player) const = 0;
    virtual bool CanRespawn(std::uint32_t soldier) const = 0;
};

// The rules manager's force (nothing without one).
class SimRulesRoster : public ISimSquadRoster {
public:
    std::uint32_t GetFireTeamCount(std::uint32_t company, std::uint32_t platoon) const override;
    std::uint32_t GetMemberCount(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const override;
    std::int32_t GetMemberID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                             std::uint32_t member) const override;
    std::int32_t GetMemberState(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                std::uint32_t member) const override;
    KQString GetFireTeamName(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const override;
    std::int32_t GetCompanyOfPlayer(std::uint8_t player) const override;
    bool CanRespawn(std::uint32_t soldier) const override;
};
