/*
 * Drives the respawning of enemy fire teams through a host that keeps its soldiers in memory. The
 * fixture ties one platoon to a zone set; a check then runs one update, gives the message bus a
 * turn and moves the clock on by 5 s. During the update the respawner asks the host for the time,
 * the teams and who is down, and calls it to bring soldiers back. The host marks those as standing
 * and logs the calls, so later checks build on the result. Tests change the host's fields between
 * checks.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/mission/SetupFileData.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/respawn/EnemyRespawn.h"
#include "sim/respawn/IEnemyRespawnHost.h"

namespace {

// One platoon (company 1, platoon 2) of fire teams; member k of team t is object
// 100 * (t + 1) + k. Respawned soldiers stand up; "kill" puts them down again.
class FakeHost : public IEnemyRespawnHost {
public:
    FakeHost() {
        SetupFileZoneEntry zone;
        zone.mScriptId = 7;
        zone.mVeskId = 1;
        zone.mFacing = 1.5f;
        setup.AddZone(zone);
    }
    void AddTeam(std::int32_t size, bool down) {
        const std::int32_t t = static_cast<std::int32_t>(teams.size());
        teams.push_back(size);
        for (std::int32_t k = 0; k < size; ++k) state[100 * (t + 1) + k] = down ? EnemyRespawnMember::Down : EnemyRespawnMember::Up;
    }
    void KillTeam(std::int32_t t) {
        for (std::int32_t k = 0; k < teams[t]; ++k) state[100 * (t + 1) + k] = EnemyRespawnMember::Down;
    }
    std::int32_t TeamActive(std::int32_t t) {
        std::int32_t n = 0;
        for (std::int32_t k = 0; k < teams[t]; ++k) n += state[100 * (t + 1) + k] == EnemyRespawnMember::Up;
        return n;
    }

    float GetCurrentTime() override { return now; }
    const SetupFileData* GetSetupData() override { return &setup; }
    std::int32_t GetNumFireTeams(std::int32_t c, std::int32_t p) override {
        // Any platoon but the fixture's has -1 teams, which sets an unknown platoon apart from a
        // known one without teams, at 0.
        return c == 1 && p == 2 ? static_cast<std::int32_t>(teams.size()) : -1;
    }
    std::int32_t GetNumMembers(std::int32_t, std::int32_t, std::int32_t t) override { return teams[t]; }
    std::int32_t GetMemberID(std::int32_t, std::int32_t, std::int32_t t, std::int32_t k) override {
        return 100 * (t + 1) + k;
    }
    std::int32_t GetAllegiance(std::int32_t) override { return 1; }
    bool HasPlatoonAI(std::int32_t, std::int32_t) override { return true; }
    bool HasFireTeamAI(std::int32_t, std::int32_t, std::int32_t t) override { return t != missingAI; }
    std::int32_t GetPlatoonActiveMembers(std::int32_t, std::int32_t) override {
        std::int32_t n = 0;
        for (std::int32_t t = 0; t < static_cast<std::int32_t>(teams.size()); ++t) n += TeamActive(t);
        return n;
    }
    std::int32_t GetFireTeamActiveMembers(std::int32_t, std::int32_t, std::int32_t t) override { return TeamActive(t); }
    EnemyRespawnMember GetMemberState(std::int32_t id) override {
        const auto it = state.find(id);
        // A test can take a soldier away by erasing its id here, which is a different answer from
        // one who is down.
        return it == state.end() ? EnemyRespawnMember::NoSoldier : it->second;
    }
    void ResetFireTeamAI(std::int32_t, std::int32_t, std::int32_t t) override { events.push_back("reset" + std::to_string(t)); }
    bool FindPointInZone(const SetupFileZoneEntry&, KQVector3& point) override {
        point = KQVector3(1, 2, 3);
        return true;
    }
    bool RespawnHuman(const EnemyRespawnSoldier& s) override {
        events.push_back("human" + std::to_string(s.mObjectID));
        EXPECT_EQ(s.mAllegiance, 1);
        EXPECT_FLOAT_EQ(s.mFacing, 1.5f);
        // The soldier counts as active at once, so a limit on active members already sees this
        // team when the same update comes to the next one.
        state[s.mObjectID] = EnemyRespawnMember::Up;
        return true;
    }
    const char* GetTypeName(std::int32_t) override { return "SimHuman"; }
    void AssignFireTeamPlan(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void OnFireTeamRespawned(std::int32_t, std::int32_t, std::int32_t t) override {
        events.push_back("respawned" + std::to_string(t));
    }
    bool AreObjectUpdatesActive() override { return true; }
    // Returning the lower bound each time makes the choice of a zone repeatable.
    std::int32_t RandomIntRange(std::int32_t a, std::int32_t) override { return a; }

    SetupFileData setup;
    std::vector<std::int32_t> teams;
    std::map<std::int32_t, EnemyRespawnMember> state;
    std::vector<std::string> events;
    float now = 0.0f;
    std::int32_t missingAI = -1;
};

class ActivateUpdatesListener {
public:
    void On(KQGameMessage*) { ++count; }
    int count = 0;
};

const std::int32_t kPlatoon = MakeUnitID(1, 2, 0);

class EnemyRespawnCheck : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        PlayThreeSystems(0, true);
        respawn.Reset();
        respawn.SetHost(&host);
        respawn.AddZone(3, 7);
        respawn.Begin(kPlatoon, 3);
        // The bus keeps a pointer to the listener, a member of the fixture, so TearDown has to
        // unregister it while the bus still exists.
        KQGameMessageHandler<ActivateUpdatesListener>::Register(&listener, kMsgID_ActivateUpdates,
                                                                &ActivateUpdatesListener::On);
    }
    void TearDown() override {
        mgr_->UnregisterProcessor(kMsgID_ActivateUpdates, &listener);
        respawn.Reset();
        // The host is declared after the respawner and is therefore destroyed first; detaching it
        // here leaves no pointer to it behind.
        respawn.SetHost(nullptr);
        bus_test::BusTest::TearDown();
    }
    // One check, the next one 5 s later.
    void Check() {
        respawn.Update();
        mgr_->Update();
        host.now += 5.0f;
    }
    EnemyRespawn respawn;
    FakeHost host;
    ActivateUpdatesListener listener;
};


TEST_F(EnemyRespawnCheck, LimitStopsATeamOfFourAfterTwoRespawns) {
    host.AddTeam(4, true);
    // The limit counts soldiers, not teams: four come back in the first check and four in the
    // second, which makes 8. A third return would make 12, so the whole team stays down and no
    // update message goes out.
    ASSERT_TRUE(respawn.SetLimit(kPlatoon, 8));
    Check();
    EXPECT_EQ(respawn.GetRespawnsUsed(kPlatoon), 4);
    EXPECT_EQ(listener.count, 1);
    host.KillTeam(0);
    Check();
    EXPECT_EQ(respawn.GetRespawnsUsed(kPlatoon), 8);
    host.KillTeam(0);
    host.events.clear();
    Check();
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(respawn.GetRespawnsUsed(kPlatoon), 8);
    EXPECT_EQ(listener.count, 2) << "no 74 when nobody came back";
}

TEST_F(EnemyRespawnCheck, TeamSizeBringsBackTheFirstMembersOnlyWhenAllAreDown) {
    host.AddTeam(4, true);
    host.state[103] = EnemyRespawnMember::Up;
    ASSERT_TRUE(respawn.SetTeamSize(kPlatoon, 2));
    Check();
    EXPECT_TRUE(host.events.empty()) << "member 3 still stands";
    host.state[103] = EnemyRespawnMember::Down;
    Check();
    // The order matters: the team's AI is reset before its soldiers return, and the team is
    // reported once they are back. With a size of 2, only members 0 and 1 of the four return, and
    // 2 is added to the count.
    EXPECT_EQ(host.events, (std::vector<std::string>{"reset0", "human100", "human101", "respawned0"}));
    EXPECT_EQ(respawn.GetRespawnsUsed(kPlatoon), 2);
    // The check waits 5 s.
    host.KillTeam(0);
    // The last check ran at 5 s and left the clock at 10 s. At 9 s only 4 s have passed, so
    // nothing happens although the whole team is down; at 10 s the wait is over, and the size of 5
    // is then the reason nobody returns.
    host.now -= 1.0f;
    host.events.clear();
    respawn.Update();
    EXPECT_TRUE(host.events.empty());
    ASSERT_TRUE(respawn.SetTeamSize(kPlatoon, 5));
    host.now += 1.0f;
    Check();
    EXPECT_TRUE(host.events.empty()) << "larger than the team";
}

TEST_F(EnemyRespawnCheck, MaxActiveCountsAfresh) {
    struct Case {
        std::int32_t maxActive;
        std::vector<bool> down;
        std::vector<std::string> respawned;
    };
    // The members standing plus the returning team must not exceed the maximum. With 4 standing, 4
    // more make 8, too many for 6 but allowed for 8. With both teams down and a maximum of 4, team
    // 0 fits, and then its own 4 leave no room for team 1.
    const std::vector<Case> cases = {
        {6, {false, true}, {}},
        {8, {false, true}, {"respawned1"}},
        {4, {true, true}, {"respawned0"}},
    };
    for (const Case& c : cases) {
        FakeHost fresh;
        respawn.SetHost(&fresh);
        // Begin on a platoon already known keeps its settings, so End goes first to give a new
        // record. Each new host's clock also starts at 0 again, and a wait left from the case
        // before would hold this one up.
        respawn.End(kPlatoon);
        respawn.Begin(kPlatoon, 3);
        for (bool d : c.down) fresh.AddTeam(4, d);
        ASSERT_TRUE(respawn.SetMaxActive(kPlatoon, c.maxActive));
        respawn.Update();
        std::vector<std::string> respawned;
        for (const std::string& e : fresh.events)
            if (e.rfind("respawned", 0) == 0) respawned.push_back(e);
        EXPECT_EQ(respawned, c.respawned) << c.maxActive;
    }
    // The respawner still points at the last case's host, which is gone once the loop ends.
    respawn.SetHost(&host);
}

TEST_F(EnemyRespawnCheck, EmptySetsMissingSoldiersAndAIs) {
    host.AddTeam(2, true);
    respawn.ClearZoneSet(3);
    Check();
    EXPECT_NE(log_.Text().find("Failed to respawn - no location found\n"), std::string::npos);
    EXPECT_TRUE(host.events.empty());
    respawn.AddZone(3, 7);
    // Each check here has the full 5 s behind it, so the wait is not what stops the team. One
    // member without a soldier is enough to keep the whole team from counting as down.
    host.state.erase(101);  // a member without a soldier is not down
    Check();
    EXPECT_TRUE(host.events.empty());
    host.state[101] = EnemyRespawnMember::Down;
    host.missingAI = 0;
    Check();
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(listener.count, 0);
}

TEST(EnemyRespawn, RecordsAndZoneSets) {
    EnemyRespawn respawn;
    EXPECT_FALSE(respawn.SetLimit(kPlatoon, 10));
    EXPECT_EQ(respawn.GetRespawnsUsed(kPlatoon), 0);
    respawn.Begin(kPlatoon, 1);
    EXPECT_TRUE(respawn.SetLimit(kPlatoon, 10));
    for (std::int32_t bad : {0, -2}) {
        EXPECT_FALSE(respawn.SetLimit(kPlatoon, bad));
        EXPECT_FALSE(respawn.SetMaxActive(kPlatoon, bad));
        EXPECT_FALSE(respawn.SetTeamSize(kPlatoon, bad));
    }
    // A second Begin moves the platoon to zone set 4 but keeps the limit of 10; only End drops the
    // record.
    respawn.Begin(kPlatoon, 4);
    EXPECT_EQ(respawn.FindPlatoon(kPlatoon)->mZoneSetID, 4);
    EXPECT_EQ(respawn.FindPlatoon(kPlatoon)->mRespawnLimit, 10);
    respawn.End(kPlatoon);
    EXPECT_EQ(respawn.FindPlatoon(kPlatoon), nullptr);

    EXPECT_EQ(respawn.GetZoneSetSize(9), 0u);
    EXPECT_EQ(respawn.FindZoneSet(9), nullptr);
    respawn.AddZone(9, 5);
    respawn.AddZone(9, 6);
    // A zone already in the set is not added twice, and removing zone 5 moves 6 up to index 0.
    respawn.AddZone(9, 5);
    EXPECT_EQ(respawn.GetZoneSetSize(9), 2u);
    EXPECT_EQ(respawn.GetZone(9, 0), 5);
    respawn.RemoveZone(9, 5);
    EXPECT_EQ(respawn.GetZone(9, 0), 6);
    // Company, platoon and team take one byte each from the top, and the lowest byte stays 0.
    EXPECT_EQ(MakeUnitID(1, 2, 3), 0x01020300);
    EXPECT_EQ(GetUnitIDTeam(MakeUnitID(1, 2, 3)), 3);
}

}  // namespace
