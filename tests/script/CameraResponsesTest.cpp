// The responses that shape what the players see: the cinematic cameras and their missing
// locations, fog's payload order, unlimited ammunition only on a change, the barrage
// messages and their traces, the command map's zone marks with and without the zone effect,
// and the navigation-mesh sections 1 to 10.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "script/ScriptWorld.h"
#include "sim/IVokSimulationMgr.h"
#include "simulation/CombatFixture.h"

namespace script_test {
namespace {

// Pushes operands on the script stack, performs one response by its number and checks the messages
// and log lines that come out. The fixture adds a zone with script id 31 and a recorder for the
// messages these responses send. Operands are pushed in the response's own order, so the last one
// pushed is the first one popped. Ids 99 and 32 belong to no zone and serve as the failing
// lookups.
constexpr std::int32_t kUnlimitedAmmoOn = 78;
constexpr std::int32_t kFogSet = 91;
constexpr std::int32_t kMapZoneShow = 135;
constexpr std::int32_t kMapZoneShowCompany = 136;
constexpr std::int32_t kCameraSwitch = 146;
constexpr std::int32_t kBarrageActivate = 198;
constexpr std::int32_t kBarrageWalk = 200;
constexpr std::int32_t kBarrageMove = 201;
constexpr std::int32_t kActivateNavMeshSection = 234;

// Answers one room for every point: the zone effect has somewhere to go.
class RoomEverywhere : public IVokSimulationMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void DumpMemoryStats() override {}
    void SetPlayerRunSpeed(float) override {}
    // The fixed 4 comes back as the room in the zone effect's message, which shows that the room
    // was asked from the simulation.
    std::uint16_t GetRoomIDAt(const KQVector3&) const override { return 4; }
};

class CameraResponsesTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // The corners (0, 0, 0) and (10, 20, 0) put the centre at (5, 10, 0), the point expected
        // by the camera, barrage and zone effect checks.
        AddZone(31, 0, KQVector3(0, 0, 0), KQVector3(10, 20, 0));
        // The editor id 77 differs from the script id 31 and the index 0, so a message carrying
        // the wrong one of the three is noticed.
        SetupData().GetZone(0).mVeskId = 77;
        sent_.Listen({kMsgID_CinemaCameraSwitch, kMsgID_SetFog, kMsgID_ToggleInfiniteAmmo, kMsgID_ActivateBarrage,
                      kMsgID_WalkBarrage, kMsgID_MoveBarrage, kMsgID_CommandMapShowZone, kMsgID_CreateZoneEffect,
                      kMsgID_ActivateNavMeshSection});
    }
    // The recorder stops listening before the base takes the world down, the reverse of the order
    // in SetUp.
    void TearDown() override {
        sent_.Stop();
        ScriptWorldTest::TearDown();
    }
    // The stack takes 32-bit words, so the float's bits go in unchanged. A value cast would turn
    // 2.0f into the integer 2, which read back as a float is almost zero.
    void PushFloat(float value) { scripts_->Push(std::bit_cast<std::uint32_t>(value)); }
    void PushInt(std::int32_t value) { scripts_->Push(static_cast<std::uint32_t>(value)); }
    // Searches everything logged since the last Clear, so a line from an earlier response in the
    // same test also counts.
    bool Logged(const std::string& text) const { return log_.Text().find(text) != std::string::npos; }

    simulation_test::MessageRecorder sent_;
};

TEST_F(CameraResponsesTest, CameraSwitchNeedsBothLocations) {
    PushInt(31);
    PushInt(99);
    PushFloat(2.0f);
    // The lookup of 99 fails, so nothing is sent. The response still answers true, as a false one
    // would end the block's run.
    EXPECT_TRUE(scripts_->PerformResponse(kCameraSwitch));
    EXPECT_EQ(sent_.Count(kMsgID_CinemaCameraSwitch), 0u);
    EXPECT_TRUE(Logged("Script Error: Location 99 not found for response CameraSwitch.\n")) << log_.Text();
    EXPECT_FALSE(Logged("Location 31 ")) << "one line, naming the target";

    // Both lookups succeed this time. The message carries zone 31's centre, and the 2.0 that was
    // pushed last arrives in payload 3.
    PushInt(31);
    PushInt(31);
    PushFloat(2.0f);
    scripts_->PerformResponse(kCameraSwitch);
    const KQGameMessage* msg = sent_.Last(kMsgID_CinemaCameraSwitch);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetPayloadUChar(0), 255);
    EXPECT_EQ(msg->GetPayloadFloat3(1), KQVector3(5, 10, 0));
    EXPECT_EQ(msg->GetPayloadFloat(3), 2.0f);
    EXPECT_TRUE(Logged("Script Trace: Sent Camera Switch message"));
}

TEST_F(CameraResponsesTest, FogSetSendsItsValuesInOrder) {
    // Popping yields 200 first and 255 last, so the response has to turn the order round: the
    // payloads carry the values as they were pushed, after a leading true.
    for (std::int32_t colour : {255, 128, 0}) PushInt(colour);
    PushFloat(10.0f);
    PushFloat(200.0f);
    scripts_->PerformResponse(kFogSet);
    const KQGameMessage* msg = sent_.Last(kMsgID_SetFog);
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->GetPayloadBool(0));
    EXPECT_EQ(msg->GetPayloadUInt(1), 255u);
    EXPECT_EQ(msg->GetPayloadUInt(2), 128u);
    EXPECT_EQ(msg->GetPayloadUInt(3), 0u);
    EXPECT_EQ(msg->GetPayloadFloat(4), 10.0f);
    EXPECT_EQ(msg->GetPayloadFloat(5), 200.0f);
}

TEST_F(CameraResponsesTest, UnlimitedAmmoOnlyOnAChange) {
    scripts_->PerformResponse(kUnlimitedAmmoOn);
    EXPECT_EQ(sent_.Count(kMsgID_ToggleInfiniteAmmo), 1u);
    EXPECT_TRUE(Logged("Script Trace: Unlimited ammo ON"));
    // With the log emptied, the second call is shown to write nothing at all: a repeated request
    // skips the trace as well as the message.
    log_.Clear();
    scripts_->PerformResponse(kUnlimitedAmmoOn);
    EXPECT_EQ(sent_.Count(kMsgID_ToggleInfiniteAmmo), 1u) << "already on";
    EXPECT_EQ(log_.Text(), "");
}

TEST_F(CameraResponsesTest, BarragesAndTheMoveTrace) {
    PushInt(20);
    PushFloat(0.0f);
    scripts_->PerformResponse(kBarrageActivate);
    PushInt(20);
    PushFloat(10.0f);
    scripts_->PerformResponse(kBarrageWalk);
    // Keeps the text from the walk's trace to the end of the log. If the trace were missing, find
    // would return npos and substr would throw.
    const std::string walkTrace = log_.Text().substr(log_.Text().find("Script Trace: Barrage Walk"));
    log_.Clear();
    PushInt(20);
    // The move takes a location id where the walk takes a float, and the message gets that
    // location's centre in place of the id.
    PushInt(31);
    scripts_->PerformResponse(kBarrageMove);
    EXPECT_EQ(log_.Text(), walkTrace) << "the move writes the walk's trace";
    const KQGameMessage* move = sent_.Last(kMsgID_MoveBarrage);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetPayloadInt(0), 20);
    EXPECT_EQ(move->GetPayloadFloat3(1), KQVector3(5, 10, 0)) << "the location's centre";
    EXPECT_EQ(sent_.Last(kMsgID_ActivateBarrage)->GetPayloadInt(0), 20);
    EXPECT_EQ(sent_.Last(kMsgID_WalkBarrage)->GetPayloadFloat(1), 10.0f);

    log_.Clear();
    PushInt(20);
    PushInt(99);
    scripts_->PerformResponse(kBarrageMove);
    EXPECT_EQ(log_.Text(), "Script Error: Location 99 not found for response BarrageMove.\n");
    // The count is still the one from the successful move, so the unknown location sent nothing.
    EXPECT_EQ(sent_.Count(kMsgID_MoveBarrage), 1u);
}

TEST_F(CameraResponsesTest, ZoneMarksAndTheZoneEffect) {
    // No simulation: the centre lies in no room, so only the mark.
    PushInt(31);
    scripts_->Push(1);
    scripts_->PerformResponse(kMapZoneShow);
    const KQGameMessage* mark = sent_.Last(kMsgID_CommandMapShowZone);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetPayloadUInt(0), 77u) << "the zone's editor id";
    EXPECT_TRUE(mark->GetPayloadBool(1));
    EXPECT_EQ(mark->GetPayloadUInt(2), 2u);
    EXPECT_EQ(sent_.Count(kMsgID_CreateZoneEffect), 0u);

    // The company form: the mark to the company, the effect to everybody.
    RoomEverywhere sim;
    // The simulation manager is a process-wide pointer, and the stub is a local of this test. The
    // previous one is put back straight after the response, before the stub goes out of scope.
    IVokSimulationMgr* previous = IVokSimulationMgr::Set(&sim);
    Team(0, 0, 0);
    // The company form pops a script id and needs it bound to a unit; 5 now leads to company 0.
    scripts_->BindUnit(5, UnitID(0));
    PushInt(31);
    scripts_->Push(1);
    PushInt(5);
    scripts_->PerformResponse(kMapZoneShowCompany);
    IVokSimulationMgr::Set(previous);
    const KQGameMessage* effect = sent_.Last(kMsgID_CreateZoneEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetPayloadUInt(0), 77u);
    EXPECT_EQ(effect->GetPayloadFloat3(1), KQVector3(5, 10, 0));
    EXPECT_EQ(effect->GetPayloadUShort(2), 4);
    EXPECT_EQ(sent_.Count(kMsgID_CreateZoneEffect), 1u) << "to everybody";

    log_.Clear();
    // No zone has script id 32. The comparison is with the whole log, so this one line is all the
    // failure may write.
    PushInt(32);
    scripts_->Push(0);
    scripts_->PerformResponse(kMapZoneShow);
    EXPECT_EQ(log_.Text(), "Scripting response MapZoneShow could not find zone 32\n");
}

TEST_F(CameraResponsesTest, NavMeshSectionsOneToTen) {
    // 0 and 11 lie just outside the range and 10 is its upper end, so exactly one of the three
    // calls sends a message.
    for (const std::int32_t section : {0, 11, 10}) {
        PushInt(section);
        scripts_->PerformResponse(kActivateNavMeshSection);
    }
    EXPECT_TRUE(Logged("Script Error: Section 0 must be in the range 1-10 for response ActivateNavMeshSection."));
    EXPECT_TRUE(Logged("Script Error: Section 11 must be in the range 1-10 for response ActivateNavMeshSection."));
    ASSERT_EQ(sent_.Count(kMsgID_ActivateNavMeshSection), 1u);
    EXPECT_EQ(sent_.Last(kMsgID_ActivateNavMeshSection)->GetPayloadUChar(0), 10);
}

}  // namespace
}  // namespace script_test
