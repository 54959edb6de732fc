// FireTeamAI: a fire team of soldier AIs: it owns its members, steps them each frame and
// sets their alert levels together; its may-advance flag tells a member how to take a contact.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

class IHumanAI;

class FireTeamAI {
public:
    FireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team);
    ~FireTeamAI();
    FireTeamAI(const FireTeamAI&) = delete;
    FireTeamAI& operator=(const FireTeamAI&) = delete;

    std::int32_t GetCompanyIndex() const { return mCompany; }
    std::int32_t GetPlatoonIndex() const { return mPlatoon; }
    std::int32_t GetTeamIndex() const { return mTeam; }
    bool Is(std::int32_t company, std::int32_t platoon, std::int32_t team) const {
        return mCompany == company && mPlatoon == platoon && mTeam == team;
    }

    // Takes the member over (owned from now on) and tells it its team.
    void AddMember(IHumanAI* member);
    // Deletes the member if it is one of this team's; false when it is not.
    bool DeleteMember(IHumanAI* member);
    std::uint32_t GetNumMembers() const { return mMembers.Size(); }
    IHumanAI* GetMember(std::uint32_t index) const { return index < mMembers.Size() ? mMembers[index] : nullptr; }

    // Steps every member in member order.
    void Update();
    // The level on every available member.
    void SetMemberAlertLevels(std::int32_t level);

    // Clear when the team is made; the team's path and zone-patrol orders set it.
    bool MayAdvance() const { return mMayAdvance; }
    void SetMayAdvance(bool on) { mMayAdvance = on; }

private:
    std::int32_t mCompany;
    std::int32_t mPlatoon;
    std::int32_t mTeam;
    bool mMayAdvance = false;
    KQArray<IHumanAI*> mMembers{4};
};
