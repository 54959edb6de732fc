// The soldier's life cycle in the frame: the invulnerability countdown, the respawn timers
// and the forced respawn, the corpse hidden on a vehicle or unseen, the weapon cache dropped
// once and never onto a controller, and a remote rider that never takes actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "human/frame/FrameFixture.h"
#include "simulation/druvo/DruvoAccess.h"
#include "support/AssertRecorder.h"

namespace {

using human_test::FrameTest;

// A rifle of data index 7 in slot 0; the inventory holds the only reference.
void GiveRifle(SimHuman& s) {
    auto* rifle = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 7);
    s.GetInventory()->SetItem(0, rifle);
    rifle->Release();
}

TEST_F(FrameTest, InvulnerabilityCountsDownOnceASecondAndStops) {
    SimHuman& s = Soldier(300, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetInvulnerabilityCountdown(3);
    std::vector<int> announced;
    for (int frame = 0; frame < 50; ++frame) {
        Tick();
        s.UpdateInvulnerabilityTimer();
        Flush();
        if (recorder_.Count(kMsgID_InvulnerabilityImpotencyTimerUpdate) > announced.size()) {
            const KQGameMessage* msg = recorder_.Last(kMsgID_InvulnerabilityImpotencyTimerUpdate);
            EXPECT_EQ(msg->GetPayloadULong(0), 300u);
            announced.push_back(msg->GetPayloadUChar(1));
        }
    }
    EXPECT_EQ(announced, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(s.GetInvulnerabilityCountdown(), 0);
}

TEST_F(FrameTest, RespawnTimersAnnounceTheirSecondsAndForceTheRespawnAtTheMaximum) {
    SimHuman& s = Soldier(301, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    game_.SetMinRespawnTimer(5.0f);
    game_.SetMaxRespawnTimer(20.0f);
    s.GetCurrentState().SetDead();
    std::vector<std::pair<int, int>> left;
    for (int frame = 0; frame < 200 && recorder_.Count(kMsgID_RespawnRequest) == 0; ++frame) {
        Tick();
        s.UpdateRespawnTimers();
        Flush();
        if (recorder_.Count(kMsgID_RespawnTimersUpdate) > left.size()) {
            const KQGameMessage* msg = recorder_.Last(kMsgID_RespawnTimersUpdate);
            left.emplace_back(msg->GetPayloadUChar(1), msg->GetPayloadUChar(2));
        }
    }
    ASSERT_EQ(recorder_.Count(kMsgID_RespawnRequest), 1u);
    EXPECT_NE(log_.Text().find("***Respawning*** Forcing respawn for Dead guy ID: 301"), std::string::npos);
    // Once a second: the minimum runs out to 0 after 5 s, the maximum counts on down.
    ASSERT_GE(left.size(), 18u);
    EXPECT_LE(left.size(), 20u);
    EXPECT_EQ(left.front(), std::make_pair(4, 19));
    for (std::size_t i = 1; i < left.size(); ++i) {
        EXPECT_EQ(left[i].second, left[i - 1].second - 1);
        EXPECT_LE(left[i].first, left[i].second);
    }
    EXPECT_EQ(left[6].first, 0);
    EXPECT_EQ(left.back().first, 0);
    EXPECT_LE(left.back().second, 1);
}

TEST_F(FrameTest, RespawnTimeLeftIsHeldToAByte) {
    SimHuman& s = Soldier(302, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    game_.SetMinRespawnTimer(400.0f);
    game_.SetMaxRespawnTimer(900.0f);
    s.GetCurrentState().SetDead();
    Tick();
    s.UpdateRespawnTimers();
    Flush();
    const KQGameMessage* msg = recorder_.Last(kMsgID_RespawnTimersUpdate);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetPayloadUChar(1), 255);
    EXPECT_EQ(msg->GetPayloadUChar(2), 255);
}

TEST_F(FrameTest, AnAISoldierNeverRunsTheRespawnTimers) {
    SimHuman& ai = Soldier(303, KQVector3(5.0f, 5.0f, 0.0f));
    ai.SetControlFlags(SimHuman::kControl_AI);
    game_.SetMaxRespawnTimer(1.0f);
    ai.GetCurrentState().SetDead();
    Run(3000);
    ai.UpdateRespawnTimers();
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_RespawnRequest) + recorder_.Count(kMsgID_RespawnTimersUpdate), 0u);
}

TEST_F(FrameTest, AnIncapacitatedSoldierBleedsOutUnlessTreated) {
    SimHuman& bleeding = Soldier(304, KQVector3(5.0f, 5.0f, 0.0f));
    SimHuman& treated = Soldier(305, KQVector3(7.0f, 5.0f, 0.0f));
    for (SimHuman* s : {&bleeding, &treated}) {
        s->SetIncapacitated(true);
        s->ResumeIncapacitationClock();
    }
    for (int frame = 1; frame <= 100; ++frame) Tick();
    treated.PauseIncapacitationClock();
    float diedAt = -1.0f;
    for (int frame = 1; frame <= 700; ++frame) {
        // The treated man's time left stands where his clock stopped, 10 s in (not -1, the
        // answer for a soldier who is not down, which would keep him out of the medic's triage).
        if (frame == 100) {
            EXPECT_NEAR(treated.TimeLeftBeforeDOA(), 50.0f, 0.11f);
        }
        Tick();
        bleeding.UpdateBleedOut();
        treated.UpdateBleedOut();
        if (diedAt < 0.0f && log_.Text().find("bled out") != std::string::npos) diedAt = 0.1f * static_cast<float>(frame);
    }
    // Without a combat model the bleed-out takes 60 s; the kill is asked for once.
    EXPECT_NEAR(diedAt, 50.0f, 0.11f);
    const std::string& text = log_.Text();
    EXPECT_EQ(text.find("bled out"), text.rfind("bled out"));
}

TEST_F(FrameTest, ACorpseIsHiddenAfterItsLimit) {
    const struct {
        const char* name;
        bool onVehicle;
        float hiddenAfter;
    } cases[] = {
        {"on a vehicle, after 10 s", true, 10.0f},
        {"unseen, 3 s after the first 10 s", false, 13.0f},
    };
    std::uint32_t id = 310;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimHuman& s = Soldier(id++, KQVector3(5.0f, 5.0f, 0.0f));
        s.SetAttachedToVehicle(c.onVehicle);
        s.GetCurrentState().SetDead();
        s.SetHitDirection(true);
        float hiddenAt = -1.0f;
        for (int frame = 1; frame <= 200 && hiddenAt < 0.0f; ++frame) {
            Tick();
            s.UpdateDeadGuy();
            if (s.GetNodeFlag()) hiddenAt = 0.1f * static_cast<float>(frame);
        }
        EXPECT_NEAR(hiddenAt, c.hiddenAfter, 0.11f);
        EXPECT_EQ(s.Get2DCollisionType(), kInvalidCollisionType);
    }
}

TEST_F(FrameTest, ACorpseIsDeletedWhenItsTimeComes) {
    SimHuman& s = Soldier(320, KQVector3(5.0f, 5.0f, 0.0f));
    s.GetCurrentState().SetDead();
    s.SetDeletionTime(clock_->GetCurrentTime() + 0.5f);
    for (int frame = 0; frame < 10; ++frame) {
        Tick();
        s.UpdateDeadGuy();
    }
    Flush();
    ASSERT_EQ(recorder_.Count(kMsgID_DeleteGameObject), 1u);
    EXPECT_EQ(recorder_.Last(kMsgID_DeleteGameObject)->GetPayloadULong(0), 320u);
    // A dead soldier's view goes back to the default field of view.
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetFieldOfView(), 1.5707964f);
}

TEST_F(FrameTest, ARespawnBringsTheHiddenCorpseBackAliveAndShown) {
    SimHuman& s = Soldier(321, KQVector3(5.0f, 5.0f, 0.0f));
    s.GetCurrentState().SetDead();
    s.GetCurrentState().AddWound(5);
    s.SetHitDirection(true);
    for (int frame = 0; frame < 200 && !s.GetNodeFlag(); ++frame) {
        Tick();
        s.UpdateDeadGuy();
    }
    ASSERT_TRUE(s.GetNodeFlag());
    ASSERT_EQ(s.Get2DCollisionType(), kInvalidCollisionType);

    // The respawn's record: a new place, the count one up, nothing else.
    SimHumanInitData again;
    again.SetStartPosition(KQVector3(9.0f, 9.0f, 0.0f));
    again.SetCompanyID(2);
    again.SetPlatoonID(3);
    again.SetFireTeamID(4);
    again.SetMemberIndex(1);
    again.SetRespawnCount(1);
    s.Initialize(&again);
    EXPECT_FALSE(s.IsDead());
    EXPECT_FALSE(s.IsOutOfAction());
    EXPECT_EQ(s.GetCurrentState().GetHitCount(), 0u);
    EXPECT_FALSE(s.GetNodeFlag());
    EXPECT_EQ(s.Get2DCollisionType(), kCylinderCollisionType);
    EXPECT_EQ(s.GetRespawnCount(), 1u);
    EXPECT_EQ(s.GetWorldPosition(), KQVector3(9.0f, 9.0f, 0.02f));
}

TEST_F(FrameTest, AWeaponCacheDropsOnceAndNeverOntoAController) {
    SimHuman& s = Soldier(330, KQVector3(5.0f, 5.0f, 0.0f));
    GiveRifle(s);
    SimHuman& below = Soldier(331, KQVector3(5.0f, 5.0f, 0.0f));

    rays_.mHitController = &below;
    s.TryDropWeaponCache();
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_DropWeaponCache), 0u);

    rays_.mHitController = nullptr;
    s.TryDropWeaponCache();
    s.TryDropWeaponCache();
    Flush();
    ASSERT_EQ(recorder_.Count(kMsgID_DropWeaponCache), 1u);
    ASSERT_EQ(recorder_.Count(kMsgID_AddInventoryItem), 1u);
    const KQGameMessage* add = recorder_.Last(kMsgID_AddInventoryItem);
    EXPECT_EQ(add->GetPayloadULong(0), 330u);
    EXPECT_EQ(add->GetPayloadUShort(3), 7u);
    EXPECT_GE(add->GetPayloadULong(4), 1u);
    // The cache lies 0.2 above the ground under the soldier.
    KQVector3 at;
    recorder_.Last(kMsgID_DropWeaponCache)->GetPayload(1, at);
    EXPECT_NEAR(at.z, 0.2f, 1e-5f);
}

TEST_F(FrameTest, ARifleWithALauncherUnderItsBarrelDropsBothIntoTheCache) {
    SimHuman& s = Soldier(333, KQVector3(5.0f, 5.0f, 0.0f));
    auto* rifle = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 7);
    rifle->mUnderbarrel = 9;
    auto* launcher = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 9);
    s.GetInventory()->SetItem(0, rifle);
    s.GetInventory()->SetItem(1, launcher);
    rifle->Release();
    launcher->Release();
    s.DropWeaponCache(true, KQVector3(5.0f, 5.0f, 0.0f));
    Flush();
    ASSERT_EQ(recorder_.Count(kMsgID_AddInventoryItem), 2u);
    // The rifle's message first, then the launcher's, with every magazine of a full cache.
    const KQGameMessage* add = recorder_.Last(kMsgID_AddInventoryItem);
    char slot = -1;
    add->GetPayload(1, slot);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(add->GetPayloadUShort(3), 9u);
    // The count in the class the soldiers' handler reads.
    ASSERT_TRUE(add->GetPayloadChecked(4, kClassID_KQUInt));
    EXPECT_EQ(add->GetPayloadUInt(4), 3u);
    EXPECT_EQ(recorder_.Count(kMsgID_DropWeaponCache), 1u);

    // A gun in slot 1 that is not the rifle's launcher stays out of the cache.
    SimHuman& other = Soldier(334, KQVector3(6.0f, 5.0f, 0.0f));
    auto* rifle2 = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 7);
    rifle2->mUnderbarrel = 9;
    auto* pistol = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 5);
    other.GetInventory()->SetItem(0, rifle2);
    other.GetInventory()->SetItem(1, pistol);
    rifle2->Release();
    pistol->Release();
    // Only the drop is watched: a fixture soldier has no character, which asserts as he is made.
    tavrin::test::AssertRecorder asserts;
    other.DropWeaponCache(false, KQVector3(6.0f, 5.0f, 0.0f));
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_AddInventoryItem), 3u);
    EXPECT_EQ(recorder_.Last(kMsgID_AddInventoryItem)->GetPayloadUShort(3), 7u);
    EXPECT_TRUE(asserts.Fired("matches && \"the launcher's data file name is the firearm's underbarrel weapon name\""));
}

TEST_F(FrameTest, AMultiplayerServerDropsACacheOnlyWithTheGamesOption) {
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    SimHuman& s = Soldier(332, KQVector3(5.0f, 5.0f, 0.0f));
    GiveRifle(s);
    s.TryDropWeaponCache();
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_DropWeaponCache), 0u);
    game_.SetFlag(1u << 20, true);
    s.TryDropWeaponCache();
    Flush();
    EXPECT_EQ(recorder_.Count(kMsgID_DropWeaponCache), 1u);
}

TEST_F(FrameTest, ARemoteRiderNeverTakesActionsALocalOneDoes) {
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "local player" : "remote rider");
        SimHuman& s = Soldier(local ? 341 : 340, KQVector3(5.0f, 5.0f, 0.0f));
        s.SetControlFlags(SimHuman::kControl_Avatar);
        if (!local) s.SetOwner(1);
        s.SetRiding(true);
        // The idle trigger handler stops a firing weapon: only the actions stage calls it.
        s.GetFrameRecord().trigger[3] = &SimHuman::OnFirearmUseReleased;
        s.GetCurrentState().SetFiringWeapon(true);
        s.GetCurrentState().SetActionButton(SimHumanState::kButton_Reload, true);
        Tick();
        s.UpdateRidingGuy();
        EXPECT_EQ(s.GetCurrentState().IsFiringWeapon(), !local);
        // Both see the reload press.
        EXPECT_TRUE(s.IsReloadRequested());
    }
}

}  // namespace

namespace {

std::vector<std::string>& DebugNotes() {
    static std::vector<std::string> notes;
    return notes;
}

std::uint32_t NoteDebug(const char* text) {
    DebugNotes().emplace_back(text);
    return 0;
}

TEST_F(FrameTest, TheDebuggingToolHearsOfAChangeOnlyOnce) {
    DebugNotes().clear();
    const DruvoAccess::NotificationSink previous = DruvoAccess::SetNotificationSink(&NoteDebug);
    SimHuman& s = Soldier(350, KQVector3(5.0f, 5.0f, 0.0f));
    // The first frame tells the place, the movement mode and the two control bits.
    s.UpdateDebugStatus();
    EXPECT_EQ(DebugNotes().size(), 4u);
    s.UpdateDebugStatus();
    EXPECT_EQ(DebugNotes().size(), 4u) << "nothing changed";
    // 1.5 m is within the 2 m the place may drift; 2.5 m is not; a start is a new mode.
    s.SetCurrentLocation(KQVector3(6.5f, 5.0f, 0.0f));
    s.UpdateDebugStatus();
    EXPECT_EQ(DebugNotes().size(), 4u);
    s.SetCurrentLocation(KQVector3(7.5f, 5.0f, 0.0f));
    s.SetMovingForward(true);
    s.UpdateDebugStatus();
    EXPECT_EQ(DebugNotes().size(), 6u);
    // A turn of more than 60 degrees is a new place record.
    s.GetCurrentState().SetFacingAngle(1.1f);
    s.UpdateDebugStatus();
    EXPECT_EQ(DebugNotes().size(), 7u);
    DruvoAccess::SetNotificationSink(previous);
}

}  // namespace
