// Soldier AIs over the simulation's awareness world: the AI manager with the soldier-AI
// factory, each computer-driven soldier enlisted in a fire team, frames of simulation and AI.
// The fixture of the tests of awareness, reactions and fighting on real soldiers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "core/math/KQRandom.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/AwarenessFixture.h"
#include "unitai/HumanAI.h"

namespace unitai_test {

class HumanAIWorldTest : public simulation_test::AwarenessWorldTest {
protected:
    void SetUp() override {
        AwarenessWorldTest::SetUp();
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
    }
    void TearDown() override {
        delete ai_;
        IHumanAIFactory::Set(previousFactory_);
        AwarenessWorldTest::TearDown();
    }
    // What the forces' creation would have made: an AI for each computer-controlled soldier,
    // under his company, platoon and fire team (the first of each when he names none).
    virtual void Enlist() {
        for (VokSimController* soldier : sim_->GetSoldiers()) {
            if (!soldier || !soldier->IsAIControlled() || ai_->GetHumanAIByID(soldier->GetGameObjectID())) continue;
            const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
            const auto company = static_cast<std::uint32_t>(soldier->GetTeam());
            const auto platoon = static_cast<std::uint32_t>(std::max(human->GetPlatoonID(), 0));
            const auto team = static_cast<std::uint32_t>(std::max(human->GetFireTeamID(), 0));
            EnlistIn(*soldier, company, platoon, team, true);
        }
    }
    // One soldier's AI in the fire team, made (and its company and platoon, companies in index
    // order) when missing, run by the mission's script or (not script-controlled) the player's.
    void EnlistIn(VokSimController& soldier, std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                  bool scriptControlled) {
        while (ai_->GetNumCompanyAIs() <= company) ai_->CreateCompanyAI(ai_->GetNumCompanyAIs(), "company");
        if (!ai_->HasPlatoonAI(company, platoon)) ai_->CreatePlatoonAI(company, platoon, "platoon");
        if (!ai_->HasFireTeamAI(company, platoon, team)) ai_->CreateFireTeamAI(company, platoon, team, "team", scriptControlled);
        const std::uint32_t member = ai_->GetFireTeamAI(static_cast<std::int32_t>(company), static_cast<std::int32_t>(platoon),
                                                        static_cast<std::int32_t>(team))
                                         ->GetNumMembers();
        ai_->CreateHumanAI(company, platoon, team, member, "soldier", soldier.GetGameObjectID());
    }
    // Frames of 50 ms, each the simulation's and then the AI's.
    void Think(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            Frame(50);
            Enlist();
            ai_->Update();
        }
    }
    HumanAI* AIOf(const simulation_test::AwareSoldier* soldier) const {
        return static_cast<HumanAI*>(ai_->GetHumanAIByID(soldier->GetGameObjectID()));
    }

    HumanAIFactory factory_;
    VokAIMgr* ai_ = nullptr;

private:
    IHumanAIFactory* previousFactory_ = nullptr;
};

}  // namespace unitai_test
