// Respawn by message: the master's request with its timer, the respawn applied on every
// system (a hidden soldier shown again), the protection timers, the respawn-zone view,
// vehicles, and the senders each message accepts.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "frame/input/RecordingInputMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "sim/payloads/TeamMemberInfo.h"
#include "sim/respawn/EnemyRespawn.h"
#include "sim/respawn/IEnemyRespawnHost.h"
#include "simulation/SimEnemyRespawnHost.h"
#include "simulation/SetupFixture.h"
#include "state/records/VokGameInfo.h"

namespace simulation_test {
namespace {

class RespawnTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        info_.SetMinRespawnTimer(5.0f);
        state_.mGameDescription = &info_;
        scripts_.mRespawn[1] = Zone(KQVector3(100, 100, 0), KQVector3(110, 110, 0));
        scripts_.mRespawn[2] = Zone(KQVector3(200, 200, 0), KQVector3(210, 210, 0));
        scripts_.mChosen = 1;
    }
    void TearDown() override {
        state_.mGameDescription = nullptr;
        SetupTest::TearDown();
    }
    static SetupFileZoneEntry Zone(KQVector3 a, KQVector3 b) {
        SetupFileZoneEntry zone;
        zone.mCorner0 = a;
        zone.mCorner1 = b;
        return zone;
    }
    KQGameMessage* Request(std::uint32_t id) { return IDMessage(kMsgID_RespawnRequest, id); }
    float Now() const { return clock_->GetCurrentTime(); }

    VokGameInfo info_;
};

TEST_F(RespawnTest, TheMasterRespawnsOnceTheMinimumTimeHasPassed) {
    RespawnSoldier* guy = Soldier(3, "Vic");
    guy->mUnit = {0, 1, 2, 3};
    guy->mCount = 2;
    guy->mZone = 2;
    Make(9, 54)->SetActorName(KQString("charge"));
    dynamic_cast<TestExplosive*>(objects_->GetGameObject(9))->mPlacer = 3;
    tap_.Listen({kMsgID_DeleteGameObject, kMsgID_RespawnHuman, kMsgID_AddHumanToFireTeam, kMsgID_ReplenishInventory});

    guy->mStamp = Now() - 4.9f;
    Deliver(Request(3));
    EXPECT_EQ(guy->mInitializations, 1) << "not yet";
    guy->mStamp = Now() - 5.0f;
    Deliver(Request(3));
    EXPECT_EQ(guy->mInitializations, 2) << "exactly the minimum time";
    // The respawn handler sends the inventory's replenishment while it runs, before the tap.
    EXPECT_EQ(tap_.IDs(), (std::vector<std::uint16_t>{kMsgID_DeleteGameObject, kMsgID_ReplenishInventory,
                                                      kMsgID_RespawnHuman, kMsgID_AddHumanToFireTeam}));
    EXPECT_EQ(tap_.Of(kMsgID_DeleteGameObject)[0]->GetPayloadUInt(0), 9u);
    const KQGameMessage* respawn = tap_.Of(kMsgID_RespawnHuman)[0];
    const auto* init = dynamic_cast<const KQGameMessage*>(respawn->GetPayload(1));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->GetMessageID(), kMsgID_InitSimHuman);
    const auto* data = dynamic_cast<const SimHumanInitData*>(init->GetPayload(0));
    ASSERT_NE(data, nullptr);
    std::ostringstream wire;
    data->Write(wire);
    SimHumanInitData copy;
    std::istringstream back(wire.str());
    copy.Read(back);
    EXPECT_EQ(copy.GetRespawnCount(), 3);
    EXPECT_EQ(copy.GetFireTeamID(), 2);
    // Nothing optional: the soldier keeps his control flags (whose he is) through the respawn.
    EXPECT_EQ(copy.GetSetMask(), 0u);
    EXPECT_GE(copy.GetStartPosition().x, 200.0f) << "the soldier's chosen zone";
    EXPECT_EQ(guy->mZone, ISimHumanRespawn::kNoRespawnZone);
    EXPECT_EQ(guy->mSlot, 0);
    EXPECT_FALSE(guy->mRespawning);
    const auto* member =
        dynamic_cast<const TeamMemberInfo*>(tap_.Of(kMsgID_AddHumanToFireTeam)[0]->GetPayload(0));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetMemberIndex(), 3u);
    EXPECT_TRUE(member->IsRespawned());
    EXPECT_EQ(ai_.mCalls.back(), "reset 3");

    // Without an AI the respawn is reported incomplete.
    ai_.mNoAI = true;
    EXPECT_FALSE(sim_->RespawnFromDeath(guy));
    EXPECT_TRUE(Logged("No AI for SimHuman. Respawn incomplete."));
}

TEST_F(RespawnTest, AProtectionTimerOfZeroMakesTheSoldierHurtableAtOnce) {
    RespawnSoldier* guy = Soldier(4);
    for (int timer : {5, 0}) {
        KQGameMessage* msg = IDMessage(kMsgID_InvulnerabilityImpotencyTimerUpdate, 4);
        msg->AddPayload(static_cast<unsigned char>(timer));
        Deliver(msg);
        EXPECT_EQ(guy->mTimer, timer);
        EXPECT_EQ(guy->IsVulnerable(), timer == 0);
        EXPECT_EQ(guy->IsPotent(), timer == 0);
    }
    EXPECT_TRUE(Logged("invul and impotent update 5 invulAndImpantant"));
    EXPECT_TRUE(Logged("invul and impotent update 0 play ball"));

    // A local player's respawn with a game timer protects the soldier.
    info_.SetInvulnerabilityTimer(3.0f);
    guy->mAI = false;
    sim_->RespawnFromDeath(guy);
    EXPECT_EQ(guy->mTimer, 3);
    EXPECT_FALSE(guy->IsVulnerable());
}

TEST_F(RespawnTest, TheSpawnZoneViewFollowsTheScriptsNextZone) {
    RespawnSoldier* guy = Soldier(5);
    guy->mPlayer = KQPlayerID::Make(0, 0).GetByte();  // the view goes to this console's player
    guy->mZone = 1;
    tap_.Listen({kMsgID_CinemaCameraSwitch});
    KQGameMessage* msg = IDMessage(kMsgID_RequestViewOfSpawnZone, 5);
    msg->AddPayload(true);
    Deliver(msg);
    EXPECT_EQ(guy->mZone, 2);
    EXPECT_TRUE(Logged("Player requested a view of the next spawn zone."));
    ASSERT_EQ(tap_.Of(kMsgID_CinemaCameraSwitch).size(), 1u);
    EXPECT_FLOAT_EQ(tap_.Of(kMsgID_CinemaCameraSwitch)[0]->GetPayloadFloat3(1).z, 999.0f);

    // No zone after the last: nothing changes.
    msg = IDMessage(kMsgID_RequestViewOfSpawnZone, 5);
    msg->AddPayload(true);
    Deliver(msg);
    EXPECT_EQ(guy->mZone, 2);
    EXPECT_EQ(tap_.Of(kMsgID_CinemaCameraSwitch).size(), 1u);
}

TEST_F(RespawnTest, AVehicleRespawnsFacingItsLookAtPoint) {
    auto* jeep = dynamic_cast<TestVehicle*>(Make(6, 40, "jeep"));
    ASSERT_NE(jeep, nullptr);
    tap_.Listen({kMsgID_RespawnVehicle});
    sim_->RespawnVehicle(6, KQVector3(0, 0, 0), KQVector3(0, -5, 0));
    EXPECT_EQ(jeep->mInitializations, 2);
    ASSERT_EQ(tap_.Of(kMsgID_RespawnVehicle).size(), 1u);
    const auto* init = dynamic_cast<const KQGameMessage*>(tap_.Of(kMsgID_RespawnVehicle)[0]->GetPayload(1));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->GetPayloadInt(3), 7);
    EXPECT_EQ(init->GetPayloadUInt(5), 2u);
    EXPECT_NEAR(init->GetPayloadFloat(6), -1.5707964f, 1e-5f) << "below the x axis turns the other way";
    EXPECT_EQ(ai_.mCalls.back(), "restart 6");
    sim_->RespawnVehicle(99, KQVector3(0, 0, 0), KQVector3(1, 0, 0));  // no such vehicle: nothing
    EXPECT_EQ(tap_.Of(kMsgID_RespawnVehicle).size(), 1u);
}

// Each message of this family from the right and the wrong sender: what every system
// applies comes from the master (system 0) only; the master takes a soldier's requests from
// the soldier's system only (system 2 here).
TEST_F(RespawnTest, EachMessageComesOnlyFromTheSenderItsRuleNames) {
    auto* guy = dynamic_cast<RespawnSoldier*>(Make(7, kClass_Soldier, "Ward", -1, 2));
    auto* jeep = dynamic_cast<TestVehicle*>(Make(8, 40, "jeep"));
    ASSERT_TRUE(guy && jeep);
    guy->mStamp = Now() - 100.0f;
    const auto nested = [](std::uint16_t outer, std::uint32_t id, std::uint16_t inner) {
        KQGameMessage* msg = IDMessage(outer, id);
        KQGameMessage* init = KQGameMessage::Create(inner);
        msg->AddPayload(static_cast<KQObject*>(init));
        init->Release();
        return msg;
    };
    const auto timer = [](std::uint16_t id, int values) {
        KQGameMessage* msg = IDMessage(id, 7);
        for (int i = 0; i < values; ++i) msg->AddPayload(static_cast<unsigned char>(9));
        return msg;
    };
    const auto view = [] {
        KQGameMessage* msg = IDMessage(kMsgID_RequestViewOfSpawnZone, 7);
        msg->AddPayload(true);
        return msg;
    };
    guy->mZone = 1;
    const struct {
        const char* name;
        bool onMaster;  // handled by the master, from the soldier's system
        std::function<KQGameMessage*()> make;
        std::function<int()> effect;
    } cases[] = {
        {"450", false, [&] { return nested(kMsgID_RespawnHuman, 7, kMsgID_InitSimHuman); },
         [&] { return guy->mInitializations; }},
        {"448", false, [&] { return nested(kMsgID_RespawnVehicle, 8, kMsgID_InitSimVehicle); },
         [&] { return jeep->mInitializations; }},
        {"440", false, [&] { return timer(kMsgID_RespawnTimersUpdate, 2); }, [&] { return guy->mCountdown[1]; }},
        {"441", false, [&] { return timer(kMsgID_InvulnerabilityImpotencyTimerUpdate, 1); }, [&] { return guy->mTimer; }},
        {"34", true, view, [&] { return guy->mZone; }},
        {"439", true, [&] { return Request(7); }, [&] { return guy->mRespawnings; }},
    };
    for (const auto& c : cases) {
        // A client (system 1) for what the master sends; the master for the requests.
        PlayThreeSystems(c.onMaster ? 0 : 1, c.onMaster);
        rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
        const int before = c.effect();
        Deliver(c.make(), c.onMaster ? 1 : 2);
        EXPECT_EQ(c.effect(), before) << c.name << " from the wrong system is dropped";
        Deliver(c.make(), c.onMaster ? 2 : 0);
        EXPECT_NE(c.effect(), before) << c.name << " from the right system takes effect";
    }
    EXPECT_TRUE(Logged("dropped"));
    // Malformed: a nested message of another id, a missing timer byte, an unknown soldier.
    PlayThreeSystems(1, false);
    rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
    const int before = guy->mInitializations;
    const std::uint8_t countdown = guy->mCountdown[0];
    Deliver(nested(kMsgID_RespawnHuman, 7, kMsgID_InitSimVehicle), 0);
    Deliver(timer(kMsgID_RespawnTimersUpdate, 1), 0);
    Deliver(nested(kMsgID_RespawnHuman, 77, kMsgID_InitSimHuman), 0);
    EXPECT_EQ(guy->mInitializations, before);
    EXPECT_EQ(guy->mCountdown[0], countdown);
}

}  // namespace
}  // namespace simulation_test

namespace simulation_test {
namespace {

// Enemy respawn brings its soldiers back through the manager's respawn; its periodic check is the
// script manager's, not the simulation frame's.
TEST_F(RespawnTest, EnemyRespawnRespawnsThroughTheManagerAndIsNotCheckedBySimulationFrames) {
    RespawnSoldier* guy = Soldier(3, "Ivan");
    tap_.Listen({kMsgID_RespawnHuman});
    EnemyRespawnSoldier soldier;
    soldier.mObjectID = 3;
    soldier.mCompany = 1;
    soldier.mPlatoon = 0;
    soldier.mTeam = 2;
    soldier.mMember = 1;
    soldier.mPosition = KQVector3(40.0f, 41.0f, 0.0f);
    soldier.mFacing = 1.5f;
    EXPECT_TRUE(SimEnemyRespawnHost::Instance().RespawnHuman(soldier));
    ASSERT_EQ(tap_.Of(kMsgID_RespawnHuman).size(), 1u);
    EXPECT_EQ(tap_.Of(kMsgID_RespawnHuman)[0]->GetPayloadUInt(0), 3u);
    EXPECT_EQ(guy->mInitializations, 2);
    soldier.mObjectID = 77;
    EXPECT_FALSE(SimEnemyRespawnHost::Instance().RespawnHuman(soldier)) << "no soldier behind the id";

    const std::int32_t platoon = MakeUnitID(1, 0, 0);
    EnemyRespawn::Get().Begin(platoon, 4);
    ASSERT_NE(EnemyRespawn::Get().FindPlatoon(platoon), nullptr);
    const float before = EnemyRespawn::Get().FindPlatoon(platoon)->mNextCheckTime;
    Frame();
    EXPECT_EQ(EnemyRespawn::Get().FindPlatoon(platoon)->mNextCheckTime, before);
    EnemyRespawn::Get().Reset();
}

// A soldier hidden while down (as a generated one starts) comes back shown and enabled, through
// the show every system applies, after his respawn; one already shown is left as he is.
TEST_F(RespawnTest, AHiddenSoldierComesBackShownAndEnabled) {
    RespawnSoldier* hidden = Soldier(3, "Ivan");
    RespawnSoldier* shown = Soldier(4, "Oleg");
    hidden->Disable();
    ASSERT_TRUE(hidden->IsDisabled());
    tap_.Listen({kMsgID_RespawnHuman, kMsgID_EnableController});
    EnemyRespawnSoldier soldier;
    soldier.mObjectID = 3;
    soldier.mPosition = KQVector3(40.0f, 41.0f, 0.0f);
    EXPECT_TRUE(SimEnemyRespawnHost::Instance().RespawnHuman(soldier));
    EXPECT_FALSE(hidden->IsDisabled());
    ASSERT_EQ(tap_.IDs(), (std::vector<std::uint16_t>{kMsgID_RespawnHuman, kMsgID_EnableController}));
    EXPECT_EQ(tap_.Of(kMsgID_EnableController)[0]->GetPayloadUInt(0), 3u);

    // The soldier who died in play was never hidden: his respawn shows nothing.
    soldier.mObjectID = 4;
    EXPECT_TRUE(SimEnemyRespawnHost::Instance().RespawnHuman(soldier));
    EXPECT_FALSE(shown->IsDisabled());
    EXPECT_EQ(tap_.Of(kMsgID_EnableController).size(), 1u);
    // The player's own respawn from death takes the same way.
    shown->Disable();
    sim_->RespawnFromDeath(shown);
    EXPECT_FALSE(shown->IsDisabled());
    EXPECT_EQ(tap_.Of(kMsgID_EnableController).size(), 2u);
}

}  // namespace
}  // namespace simulation_test

namespace simulation_test {
namespace {

// A local player's soldier that comes back leaves the dead player's controls; an AI
// soldier's respawn, or a player without a controller, touches no controls.
TEST_F(RespawnTest, ALocalPlayersRespawnEndsTheDeadPlayersControls) {
    tavrin::test::RecordingInputMgr input;
    IVokInputMgr* previous = IVokInputMgr::Set(&input);
    RespawnSoldier* guy = Soldier(4);
    sim_->RespawnFromDeath(guy);
    EXPECT_TRUE(input.mCalls.empty()) << "an AI soldier";
    guy->mAI = false;
    guy->mPlayerNdx = 2;
    sim_->RespawnFromDeath(guy);
    EXPECT_EQ(input.mCalls, (std::vector<std::string>{"dead 2 off"}));
    guy->mPlayerNdx = 255;
    sim_->RespawnFromDeath(guy);
    EXPECT_EQ(input.mCalls.size(), 1u);
    EXPECT_TRUE(Asserted("kNoLocalPlayer != port && \"kInvalidPlayerNdx != guy->GetPlayerNdx()\""));
    IVokInputMgr::Set(previous);
}

}  // namespace
}  // namespace simulation_test
