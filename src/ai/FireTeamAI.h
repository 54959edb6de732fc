// FireTeamAI: a fire team of soldier AIs: it owns its members, steps them each frame and
// sets their alert levels together; its may-advance flag tells a member how to take a contact.
// Its platoon owns it.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "core/containers/KQArray.h"

class IHumanAI;

class FireTeamAI : public AI {
public:
    FireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team);
    ~FireTeamAI() override;

    bool IsFireTeamAI() const override { return true; }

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
    IHumanAI* GetHumanAI(std::uint32_t index) const { return index < mMembers.Size() ? mMembers[index] : nullptr; }
    // Members whose soldier is there and not out of action.
    std::uint32_t GetNumActiveMembers() const;
    // The first active member, on whom the others form up; null when none is active.
    IHumanAI* GetFormationLeader() const;

    // Runs the team's script, then steps every member in member order (nothing while the
    // team's AI is off).
    void Update() override;
    // The level on every available member.
    void SetMemberAlertLevels(std::int32_t level);

    // Clear when the team is made; the team's path and zone-patrol orders set it.
    bool MayAdvance() const { return mMayAdvance; }
    void SetMayAdvance(bool on) { mMayAdvance = on; }
    // A team the mission script leads (set when made).
    bool IsScriptControlled() const { return mScriptControlled; }
    void SetScriptControlled(bool on) { mScriptControlled = on; }
    // The editor id of the plan last given to the team; -1 none.
    std::int32_t GetPlanID() const { return mPlanID; }
    void SetPlanID(std::int32_t veskID) { mPlanID = veskID; }

    // After the AI part: i32 company and platoon indices, u8 member count and each member's
    // own form, then the script-controlled and may-advance bytes, the i32 team index and the
    // plan id. Read appends the members to those there; the owner id follows the indices.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

    // The most members a fire team holds.
    static constexpr std::uint32_t kMaxMembers = 16;

private:
    std::int32_t mCompany;
    std::int32_t mPlatoon;
    std::int32_t mTeam;
    bool mMayAdvance = false;
    bool mScriptControlled = false;
    std::int32_t mPlanID = -1;
    KQArray<IHumanAI*> mMembers{4};
};
