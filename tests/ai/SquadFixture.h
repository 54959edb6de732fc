// The squad orders' tests' stand: the player's platoon of company 0 under a real AI manager,
// a path finder whose searches find a path of a set length, and the yard's ground for the
// orders that look for navigation points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/AITestSupport.h"
#include "ai/FireTeamAI.h"
#include "ai/IPathFinder.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "frame/messages/IKQRemoteSender.h"
#include "simulation/SimulationMgrFixture.h"
#include "world/navmesh/NavMeshFixtures.h"
#include "world/scene/SimScene.h"

namespace ai_test {

using simulation_test::kClass_Soldier;
using simulation_test::TestController;

constexpr std::uint32_t kPlayer = 1;

// A path finder whose every search finds a path of the length set.
class FixedRoutes : public IPathFinder {
public:
    void FreeBuffers() override {}
    bool FindPath(const KQVector3&, const KQVector3&, float, Behavior*, const PathDanger*, std::uint32_t, bool) override {
        ++mSearches;
        return mLength >= 0.0f;
    }
    float GetPathLength() const override { return mLength; }
    float mLength = 10.0f;
    int mSearches = 0;
};

class RoutesFactory : public CountingFactory {
public:
    IPathFinder* CreatePathFinder() override { return mRoutes = new FixedRoutes(); }
    FixedRoutes* mRoutes = nullptr;
};

// Company 0's platoon 0: Alpha holds the player (soldier 1) and soldiers 2 ... n, all at the
// origin; Bravo and Charlie are empty.
class SquadOrdersTest : public simulation_test::SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        previousNetwork_ = IKQRemoteSender::Set(&network_);
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    }
    void TearDown() override {
        delete ai_;
        IHumanAIFactory::Set(previousFactory_);
        IKQRemoteSender::Set(previousNetwork_);
        SimulationMgrTest::TearDown();
    }
    void MakeSquad(std::uint32_t soldiers, bool withCharlie = true) {
        ASSERT_TRUE(ai_->CreateCompanyAI(0, "Valley Guard"));
        ASSERT_TRUE(ai_->CreatePlatoonAI(0, 0, "_Platoon"));
        ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 0, "_Alpha", false));
        ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 1, "_Bravo", false));
        if (withCharlie) {
            ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 2, "_Charlie", false));
        }
        for (std::uint32_t id = 1; id <= soldiers; ++id) {
            Make(id, kClass_Soldier, "s", id == kPlayer ? 0 : -1);
            ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 0, id - 1, "s", id));
        }
    }
    PlatoonAI& Platoon() { return *ai_->GetPlatoonAI(0, 0); }
    FireTeamAI& Team(std::uint32_t t) { return *Platoon().GetFireTeamAI(t); }
    CountingAI& Soldier(std::uint32_t id) { return *static_cast<CountingAI*>(ai_->GetHumanAIByID(id)); }
    TestController& Body(std::uint32_t id) { return *static_cast<TestController*>(Soldier(id).GetBody()); }
    std::vector<std::uint32_t> Members(std::uint32_t t) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t m = 0; m < Team(t).GetNumMembers(); ++m) ids.push_back(Team(t).GetHumanAI(m)->GetControllerID());
        return ids;
    }
    static std::string Text(const std::vector<std::uint8_t>& record) {
        return std::string(reinterpret_cast<const char*>(record.data() + 12));
    }

    PayloadNetwork network_;
    RoutesFactory factory_;
    VokAIMgr* ai_ = nullptr;
    const std::int32_t player_ = kPlayer;

private:
    IKQRemoteSender* previousNetwork_ = nullptr;
    IHumanAIFactory* previousFactory_ = nullptr;
};

// The squad on the yard's 48 x 48 m of ground, the leader at (10, 10).
class SquadOnTheYardTest : public SquadOrdersTest {
protected:
    void SetUp() override {
        SquadOrdersTest::SetUp();
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> triangles;
        tavrin::test::MakeYard(vertices, triangles);
        previousScene_ = SimScene::Install(&scene_);
        tavrin::test::BuildMesh(*scene_.GetNavigationMesh(), vertices, triangles);
        gFixedCommandRange = true;
    }
    void TearDown() override {
        // The simulation's shutdown destroys the scene it finds installed.
        SimScene::Install(previousScene_);
        SquadOrdersTest::TearDown();
    }
    void Place(std::uint32_t soldiers) {
        MakeSquad(soldiers);
        for (std::uint32_t id = 1; id <= soldiers; ++id) Body(id).SetPosition(KQVector3(10.0f, 10.0f, 0.0f));
    }
    SimScene scene_;
    SimScene* previousScene_ = nullptr;
};

}  // namespace ai_test
