#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/barrage/BarrageEffect.h"
#include "simulation/barrage/BarrageManager.h"

namespace {

std::vector<std::string> gEvents;

// Records what the manager asks of it: "name:allies" and "name:update".
class RecordingBarrage : public BarrageEffect {
public:
    explicit RecordingBarrage(std::string name, int* alive = nullptr) : mName(std::move(name)), mAlive(alive) {
        if (mAlive) ++*mAlive;
    }
    ~RecordingBarrage() override {
        if (mAlive) --*mAlive;
    }
    void SetPlayerAllies(const KQArray<std::int32_t>& allies) override {
        BarrageEffect::SetPlayerAllies(allies);
        gEvents.push_back(mName + ":allies" + std::to_string(allies.Size()));
    }
    void Update(float) override { gEvents.push_back(mName + ":update"); }

private:
    std::string mName;
    int* mAlive;
};

class Allies : public IBarrageAllySource {
public:
    void CollectPlayerAllies(KQArray<std::int32_t>& ids) override {
        ++mCalls;
        for (std::int32_t id : mIDs) ids.Add(id);
    }
    std::vector<std::int32_t> mIDs;
    int mCalls = 0;
};

class BarrageFrame : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        gEvents.clear();
        manager = new BarrageManager;
        manager->SetAllySource(&allies);
    }
    void TearDown() override {
        delete manager;
        EXPECT_FALSE(mgr_->IsProcessorRegistered(manager));
        bus_test::BusTest::TearDown();
    }
    BarrageManager* manager = nullptr;
    Allies allies;
};

TEST_F(BarrageFrame, OnlyTheMasterAndOnlyForAMillisecondOrMore) {
    manager->AddBarrage(new RecordingBarrage("a"), false);
    gEvents.clear();
    manager->Update(0.1f);
    EXPECT_TRUE(gEvents.empty()) << "not the master";
    EXPECT_EQ(allies.mCalls, 0);
    manager->SetMaster(true);
    manager->Update(0.0f);
    manager->Update(0.0009f);
    EXPECT_TRUE(gEvents.empty());
    manager->Update(0.001f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a:allies0", "a:update"}));
    EXPECT_TRUE(mgr_->IsProcessorRegistered(manager));
}

TEST_F(BarrageFrame, AlliesHandedOutOnlyInTheFrameThatRebuiltThem) {
    manager->SetMaster(true);
    // With no barrages and no allies, every frame rebuilds.
    manager->Update(0.1f);
    manager->Update(0.1f);
    EXPECT_EQ(allies.mCalls, 2);

    manager->AddBarrage(new RecordingBarrage("p1"), true);
    manager->AddBarrage(new RecordingBarrage("b1"), false);
    manager->AddBarrage(new RecordingBarrage("b2"), false);
    gEvents.clear();
    allies.mIDs = {4, 9};
    manager->Update(0.1f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"b1:allies2", "b1:update", "b2:allies2", "b2:update", "p1:allies2",
                                                 "p1:update"}));
    gEvents.clear();
    allies.mIDs = {4};
    manager->Update(0.1f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"b1:update", "b2:update", "p1:update"}));
    EXPECT_EQ(allies.mCalls, 3);
    EXPECT_EQ(manager->GetPlayerAllies().Size(), 2u);
}

TEST_F(BarrageFrame, EndGameClearsOnTheMasterAndNoSourceLeavesTheListEmpty) {
    int alive = 0;
    manager->AddBarrage(new RecordingBarrage("a", &alive), false);
    manager->AddBarrage(new RecordingBarrage("b", &alive), true);
    bus_test::MessageRef end(kMsgID_EndGameAll);
    IKQGameMessageMgr::SendLocal(end.get());
    EXPECT_EQ(alive, 2) << "not the master: kept";
    manager->SetMaster(true);
    IKQGameMessageMgr::SendLocal(end.get());
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(manager->GetNumBarrages() + manager->GetNumProximityBarrages(), 0u);

    manager->SetAllySource(nullptr);
    manager->AddBarrage(new RecordingBarrage("c", &alive), false);
    gEvents.clear();
    manager->Update(0.1f);
    EXPECT_TRUE(Asserted("ism"));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"c:allies0", "c:update"}));
    delete manager;
    manager = nullptr;
    EXPECT_EQ(alive, 0) << "the manager owns its barrages";
    manager = new BarrageManager;
}

}  // namespace
