// PlatoonAI: a platoon's AI: its fire teams (owned), its order (the head of its behaviour
// script) and its AI-enabled switch; stepped by its company each frame.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "core/containers/KQArray.h"

class FireTeamAI;

class PlatoonAI : public AI {
public:
    PlatoonAI(std::int32_t company, std::int32_t platoon) : mCompany(company), mPlatoon(platoon) {}
    // Deletes the fire teams.
    ~PlatoonAI() override;

    bool IsPlatoonAI() const override { return true; }
    std::int32_t GetCompanyIndex() const { return mCompany; }
    std::int32_t GetPlatoonIndex() const { return mPlatoon; }

    // Takes the fire team over.
    void AddFireTeamAI(FireTeamAI* team);
    std::uint32_t GetNumberOfFireTeams() const { return mFireTeams.Size(); }
    FireTeamAI* GetFireTeamAI(std::uint32_t index) const { return index < mFireTeams.Size() ? mFireTeams[index] : nullptr; }
    // The fire team of that team index, or null.
    FireTeamAI* FindFireTeamAI(std::int32_t team) const;

    // The platoon's script emptied and its order records zeroed.
    void CancelOrder();
    // The current order cancelled, then the behaviour at the head of the script.
    void GiveOrder(Behavior* behavior);

    void EnableAI() { mAIEnabled = true; }
    void DisableAI() { mAIEnabled = false; }
    bool IsAIEnabled() const { return mAIEnabled; }

    // Nothing while the manager's AI is off or this platoon's is disabled; else its fire
    // teams step in index order.
    void Update() override;

    // After the AI part: i32 company index, u32 fire-team count and the fire teams, the
    // AI-enabled byte. Read appends the fire teams to those there.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

    // The most fire teams a platoon holds.
    static constexpr std::uint32_t kMaxFireTeams = 32;

private:
    std::int32_t mCompany;
    std::int32_t mPlatoon;
    bool mAIEnabled = true;
    // What the order asked of the platoon and how far it got (zeroed with the order).
    std::int32_t mOrderRecords[2] = {};
    KQArray<FireTeamAI*> mFireTeams{4};
};
