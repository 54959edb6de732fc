// IVokTeamMember: a game object's place in the force (platoon, fire team, member index) as the
// object manager's membership messages change it. The soldier implements it.
#pragma once

#include <cstdint>

class IVokTeamMember {
public:
    virtual std::uint32_t GetFireTeamIndex() const = 0;
    virtual std::uint32_t GetFireTeamMemberIndex() const = 0;
    virtual void SetPlatoonIndex(std::uint32_t index) = 0;
    virtual void SetTeamIndex(std::uint32_t index) = 0;
    virtual void SetMemberIndex(std::uint32_t index) = 0;
    // After a move within the company: whether the soldier now joins the player's squad,
    // which decides its control flags.
    virtual void SetMovingToPlayerSquad(bool moving) = 0;

protected:
    virtual ~IVokTeamMember() = default;
};
