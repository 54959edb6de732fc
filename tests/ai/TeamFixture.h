// The fire-team and platoon tests' stand: soldiers standing where they are put (not known to
// the object manager), their counting AIs, and a network that keeps what was sent.
#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AITestSupport.h"
#include "ai/FireTeamAI.h"
#include "simulation/SimulationMgrFixture.h"

namespace ai_test {

using simulation_test::TestController;

// A soldier standing at a point, facing a direction.
class Standing : public TestController {
public:
    Standing(const KQVector3& at, const KQVector3& facing) : mFacing(facing) {
        mHuman = true;
        Cylinder(0.3f, 1.8f, at);
    }
    KQVector3 GetFacingDirection() const override { return mFacing; }
    KQVector3 mFacing;
};

class TeamTest : public simulation_test::SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        previousNetwork_ = IKQRemoteSender::Set(&network_);
        previousFactory_ = IHumanAIFactory::Set(&factory_);
    }
    void TearDown() override {
        team_.reset();
        bodies_.clear();
        IHumanAIFactory::Set(previousFactory_);
        IKQRemoteSender::Set(previousNetwork_);
        SimulationMgrTest::TearDown();
    }
    // A member of id at the point, facing +x unless told.
    CountingAI* Member(std::uint32_t id, const KQVector3& at = KQVector3(0, 0, 0), const KQVector3& facing = KQVector3(1, 0, 0)) {
        return MemberOf(*team_, id, at, facing);
    }
    CountingAI* MemberOf(FireTeamAI& team, std::uint32_t id, const KQVector3& at = KQVector3(0, 0, 0),
                         const KQVector3& facing = KQVector3(1, 0, 0)) {
        bodies_.push_back(std::make_unique<Standing>(at, facing));
        auto* ai = new CountingAI(id);
        ai->BindBody(bodies_.back().get());
        if (!team.AddHumanAI(static_cast<std::uint32_t>(team.GetTeamIndex()), ai)) {
            delete ai;
            return nullptr;
        }
        return ai;
    }
    Standing& Body(std::uint32_t member) { return *static_cast<Standing*>(team_->GetHumanAI(member)->GetBody()); }
    void Advance(int ms) {
        for (; ms > 0; ms -= 100) Frame(100);
    }
    std::string Written() const {
        std::ostringstream out;
        team_->Write(out);
        return out.str();
    }

    PayloadNetwork network_;
    CountingFactory factory_;
    std::vector<std::unique_ptr<Standing>> bodies_;
    std::unique_ptr<FireTeamAI> team_ = std::make_unique<FireTeamAI>(0, 0, 1);

private:
    IKQRemoteSender* previousNetwork_ = nullptr;
    IHumanAIFactory* previousFactory_ = nullptr;
};

}  // namespace ai_test
