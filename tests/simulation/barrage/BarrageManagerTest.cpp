#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/barrage/BarrageEffect.h"
#include "simulation/barrage/BarrageKinds.h"
#include "simulation/barrage/BarrageManager.h"

namespace {

std::vector<std::string> gEvents;

// Records what the manager asks of it: "name:allies" and "name:update".
class RecordingBarrage : public BarrageEffect {
public:
    // The optional counter goes up here and down in the destructor, which lets a test see when the
    // manager deletes a barrage. The counter must outlive the barrage.
    explicit RecordingBarrage(std::string name, int* alive = nullptr) : mName(std::move(name)), mAlive(alive) {
        if (mAlive) ++*mAlive;
    }
    ~RecordingBarrage() override {
        if (mAlive) --*mAlive;
    }
    // Still passes the list to the base, then logs how many allies came.
    void SetPlayerAllies(const KQArray<std::int32_t>& allies) override {
        BarrageEffect::SetPlayerAllies(allies);
        gEvents.push_back(mName + ":allies" + std::to_string(allies.Size()));
    }
    void Update(float) override { gEvents.push_back(mName + ":update"); }

private:
    std::string mName;
    int* mAlive;
};

// Counts how often it is asked, which is how tests tell a rebuilt list from a kept one.
class Allies : public IBarrageAllySource {
public:
    void CollectPlayerAllies(KQArray<std::int32_t>& ids) override {
        ++mCalls;
        for (std::int32_t id : mIDs) ids.Add(id);
    }
    std::vector<std::int32_t> mIDs;
    int mCalls = 0;
};

// Holds the manager by plain pointer so that a test can delete it early and put a new one in its
// place.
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
        // The manager has to take itself off the bus when it is destroyed, so this is checked
        // before the bus goes down.
        EXPECT_FALSE(mgr_->IsProcessorRegistered(manager));
        bus_test::BusTest::TearDown();
    }
    BarrageManager* manager = nullptr;
    Allies allies;
};

TEST_F(BarrageFrame, OnlyTheMasterAndOnlyForAMillisecondOrMore) {
    // The second argument picks the list: false for plain barrages, true for proximity barrages.
    // The manager takes ownership.
    manager->AddBarrage(new RecordingBarrage("a"), false);
    gEvents.clear();
    manager->Update(0.1f);
    EXPECT_TRUE(gEvents.empty()) << "not the master";
    // A manager that isn't the master doesn't even ask for the allies.
    EXPECT_EQ(allies.mCalls, 0);
    manager->SetMaster(true);
    manager->Update(0.0f);
    manager->Update(0.0009f);
    EXPECT_TRUE(gEvents.empty());
    // The limit itself counts: 0.0009 s is skipped, 0.001 s runs the frame.
    manager->Update(0.001f);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a:allies0", "a:update"}));
    EXPECT_TRUE(mgr_->IsProcessorRegistered(manager));
}

TEST_F(BarrageFrame, AlliesHandedOutOnlyInTheFrameThatRebuiltThem) {
    manager->SetMaster(true);
    // With no barrages and no allies, every frame rebuilds.
    manager->Update(0.1f);
    // The list is rebuilt while it is empty, so a source without allies is asked again in each of
    // these frames.
    manager->Update(0.1f);
    EXPECT_EQ(allies.mCalls, 2);

    manager->AddBarrage(new RecordingBarrage("p1"), true);
    manager->AddBarrage(new RecordingBarrage("b1"), false);
    manager->AddBarrage(new RecordingBarrage("b2"), false);
    gEvents.clear();
    allies.mIDs = {4, 9};
    manager->Update(0.1f);
    // Plain barrages come before proximity ones, although p1 was added first. Each gets the new
    // allies right before its own update, not all of them in a round beforehand.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"b1:allies2", "b1:update", "b2:allies2", "b2:update", "p1:allies2",
                                                 "p1:update"}));
    gEvents.clear();
    // The source now has one ally fewer, but the manager's list isn't empty, so it isn't asked
    // again. The count stays at 3 and the list keeps its two allies.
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
    // A client takes the host's end of the game, and keeps its barrages all the same.
    PlayThreeSystems(1, false);
    // Makes system 0 the master of the simulation channel, so that the bus lets its message
    // through to this client.
    rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
    bus_test::MessageRef hostEnd(kMsgID_EndGameAll);
    hostEnd->SetIncoming();
    hostEnd->SetSender(0);
    IKQGameMessageMgr::SendLocal(hostEnd.get());
    EXPECT_EQ(alive, 2);
    // Shows that the message did arrive: the barrages were kept by the manager's own choice and
    // not because the bus dropped the message.
    EXPECT_EQ(log_.Text().find("dropped"), std::string::npos) << log_.Text();
    PlayThreeSystems(0, true);
    manager->SetMaster(true);
    IKQGameMessageMgr::SendLocal(end.get());
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(manager->GetNumBarrages() + manager->GetNumProximityBarrages(), 0u);

    manager->SetAllySource(nullptr);
    manager->AddBarrage(new RecordingBarrage("c", &alive), false);
    gEvents.clear();
    manager->Update(0.1f);
    // A missing source raises an assert, but the frame goes on with an empty list.
    EXPECT_TRUE(Asserted("ism"));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"c:allies0", "c:update"}));
    // Deleted here and not in TearDown, because the barrage counts down a local variable that is
    // gone once the test returns.
    delete manager;
    manager = nullptr;
    EXPECT_EQ(alive, 0) << "the manager owns its barrages";
    // A fresh manager for TearDown to delete and check.
    manager = new BarrageManager;
}

// A barrage of a mission ScriptId that records what the barrage messages ask of it.
class ScriptedBarrage : public BarrageEffect {
public:
    ScriptedBarrage(std::string name, std::int32_t scriptID) : mName(std::move(name)), mScriptID(scriptID) {}
    void Update(float) override {}
    // Gives the ScriptId directly, so the manager can look the barrage up without a mission entry
    // behind it.
    std::int32_t GetScriptID() const override { return mScriptID; }
    bool IsActive() const override { return mActive; }
    void Activate(float duration) override {
        gEvents.push_back(mName + ":activate " + std::to_string(duration));
        mActive = true;
    }
    // Either way it turns inactive at once, as it has no rounds to wait for.
    void Deactivate(bool immediately) override {
        gEvents.push_back(mName + (immediately ? ":stop now" : ":stop"));
        mActive = false;
    }
    void Walk(float duration) override { gEvents.push_back(mName + ":walk " + std::to_string(duration)); }
    // Logs x alone; the tests here move along that axis.
    void MoveTo(const KQVector3& centre) override { gEvents.push_back(mName + ":move " + std::to_string(centre.x)); }

private:
    std::string mName;
    std::int32_t mScriptID;
    bool mActive = false;
};

// Adds sending to the frame fixture, including messages that look as if they came from another
// console.
class BarrageMessages : public BarrageFrame {
protected:
    // Delivers the message with the ScriptId and one argument; from another console when
    // `from` is not this one (0).
    template <typename Argument>
    void Send(std::uint16_t id, std::int32_t scriptID, Argument argument, KQSystemIDValue from = 0) {
        bus_test::MessageRef msg(id);
        msg->AddPayload(scriptID);
        msg->AddPayload(argument);
        // An untouched message counts as this console's own. Marking it incoming, with a sender,
        // makes the bus apply its rules for messages from elsewhere.
        if (from != 0) {
            msg->SetIncoming();
            msg->SetSender(from);
        }
        IKQGameMessageMgr::SendLocal(msg.get());
    }
};

TEST_F(BarrageMessages, EachMessageReachesTheBarrageItNamesWhenItMay) {
    manager->AddBarrage(new ScriptedBarrage("plain", 7), false);
    manager->AddBarrage(new ScriptedBarrage("near", 8), true);
    // Shares ScriptId 8 with the proximity barrage, to show which of the two a message reaches.
    manager->AddBarrage(new ScriptedBarrage("twin", 8), false);
    Send(kMsgID_ActivateBarrage, 7, 0.0f);
    EXPECT_TRUE(Asserted("mIsMaster")) << "a client builds no barrages and takes no barrage message";
    EXPECT_TRUE(gEvents.empty());

    manager->SetMaster(true);
    struct Case {
        const char* what;
        std::uint16_t id;
        std::int32_t script;
        float value;
        const char* event;  // null: refused
    };
    // The order matters, as the barrages keep their state from case to case: the walk needs the
    // activation before it, and the move is refused because the barrage is still active. The same
    // holds for ScriptId 8, where the walk is refused even though the barrage is active by then.
    const Case cases[] = {
        {"no time limit", kMsgID_ActivateBarrage, 7, 0.0f, "plain:activate 0.000000"},
        {"a limit under five seconds", kMsgID_ActivateBarrage, 7, 3.0f, nullptr},
        {"five seconds", kMsgID_ActivateBarrage, 7, 5.0f, "plain:activate 5.000000"},
        {"a walk of the active plain barrage", kMsgID_WalkBarrage, 7, 10.0f, "plain:walk 10.000000"},
        {"a move of an active barrage", kMsgID_MoveBarrage, 7, 0.0f, nullptr},
        {"the proximity barrage, found after its plain twin", kMsgID_ActivateBarrage, 8, 0.0f, "near:activate 0.000000"},
        {"a walk of a proximity barrage", kMsgID_WalkBarrage, 8, 1.0f, nullptr},
        {"a ScriptId of no barrage", kMsgID_ActivateBarrage, 99, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        gEvents.clear();
        asserts_.Clear();
        if (c.id == kMsgID_MoveBarrage) {
            // A move carries a point where the other messages carry a float; with the wrong
            // payload type it would be dropped as malformed.
            Send(c.id, c.script, KQVector3(c.value, 0.0f, 0.0f));
        } else {
            Send(c.id, c.script, c.value);
        }
        if (c.event) {
            EXPECT_EQ(gEvents, std::vector<std::string>{c.event}) << c.what;
            EXPECT_TRUE(asserts_.Conditions().empty()) << c.what;
        } else {
            EXPECT_TRUE(gEvents.empty()) << c.what;
            // Two kinds of refusal: a ScriptId that finds no barrage fails "valid", while a
            // request the barrage may not take fails "false".
            EXPECT_TRUE(Asserted(c.script == 99 ? "valid" : "false")) << c.what;
        }
    }
    gEvents.clear();
    Send(kMsgID_DeactivateBarrage, 7, true);
    Send(kMsgID_WalkBarrage, 7, 1.0f);
    // The last case left "valid" in the log and no "false", so this one comes from the walk.
    EXPECT_TRUE(Asserted("false")) << "an inactive barrage does not walk";
    Send(kMsgID_MoveBarrage, 7, KQVector3(12.0f, 0.0f, 0.0f));
    // The stop and the move are logged and the walk between them is not.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"plain:stop now", "plain:move 12.000000"}));
}

TEST_F(BarrageMessages, MessagesFromAnotherConsoleOrMalformedOnesAreDropped) {
    manager->SetMaster(true);
    manager->AddBarrage(new ScriptedBarrage("plain", 7), false);
    // Console 2 isn't the master, so the bus drops this before the manager sees it.
    Send(kMsgID_ActivateBarrage, 7, 0.0f, 2);
    EXPECT_NE(log_.Text().find("KQGameMessageMgr - dropped kMsgID_ActivateBarrage"), std::string::npos) << log_.Text();
    // A bool where the float duration belongs: it passes the bus, and the manager turns it down
    // itself.
    Send(kMsgID_ActivateBarrage, 7, true);
    EXPECT_NE(log_.Text().find("BarrageManager::OnActivateBarrage - malformed"), std::string::npos) << log_.Text();
    // Comparisons with NaN are false, so a test for "less than five" alone would let it through.
    Send(kMsgID_ActivateBarrage, 7, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(Asserted("false")) << "a duration that is no number";
    EXPECT_TRUE(gEvents.empty());
    bus_test::MessageRef end(kMsgID_EndGameAll);
    end->SetIncoming();
    end->SetSender(2);
    IKQGameMessageMgr::SendLocal(end.get());
    EXPECT_EQ(manager->GetNumBarrages(), 1u) << "another console's end of the game clears nothing";
}

TEST(BarrageKinds, TheTenKindsAndNoOthers) {
    // Must be an ASSERT, since the next line reads through the pointer.
    ASSERT_NE(GetBarrageKind(0), nullptr);
    EXPECT_STREQ(GetBarrageKind(0)->mProjectileFile, "b_mortar_60mm.prj");
    EXPECT_STREQ(GetBarrageKind(9)->mProjectileFile, "b_helo_rocket.prj");
    EXPECT_EQ(GetBarrageKind(5)->mShotIntervals[2], 0.5f);
    // Kinds 0 to 4 drop from above, 5 to 9 do not.
    for (std::int32_t kind = 0; kind < 10; ++kind) EXPECT_EQ(GetBarrageKind(kind)->mDropsFromAbove, kind < 5) << kind;
    // Numbers on either side of the table give null, which callers have to check before use.
    EXPECT_EQ(GetBarrageKind(10), nullptr);
    EXPECT_EQ(GetBarrageKind(-1), nullptr);
}

}  // namespace
