// The responses on the world's objects, over the simulation manager's list of named objects
// and a small force: hide and show with their fade time, ResetMapObject on a range target
// alone, DestroyMapObject, the damage allowances, ActivatePhysics, the avatar switch and the
// camera override, KillAllInZone in x and y; DebugOutput writes its text.
#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <utility>
#include <vector>

#include "script/ScriptFixture.h"
#include "simulation/SetupFixture.h"
#include "simulation/avatars/AvatarsTestFixture.h"
#include "state/records/VokForce.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"
#include "state/rules/VokRulesMgr.h"

namespace simulation_test {
namespace {

constexpr std::int32_t kResetMapObject = 50;
constexpr std::int32_t kDebugOutput = 225;
constexpr std::int32_t kHideObject = 43;
constexpr std::int32_t kHideObjectFade = 255;
constexpr std::int32_t kHideMapObject = 128;
constexpr std::int32_t kDestroyMapObject = 53;
constexpr std::int32_t kKillAllInZone = 202;
constexpr std::int32_t kSpawnEffect = 98;
constexpr std::int32_t kAllowExplosionDamage = 177;
constexpr std::int32_t kAllowGunshotDamage = 178;
constexpr std::int32_t kActivatePhysics = 197;

// Shared ground for the world responses: a script manager with four loaded strings and a tap on
// the messages that the responses send. The rules manager stays null unless a test needs a force
// and creates one.
class WorldResponsesTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        scripts_ = VokScriptMgr::Create();
        ASSERT_EQ(scripts_->Initialize(), 0);
        // The strings are numbered 1 to 4 and the tests pass those numbers as arguments. Each text
        // begins with a prefix letter that the responses drop, so string 2 names the object
        // "crate". String 3 names an object that no test makes.
        std::istringstream in(script_test::ScriptBytes()
                                  .String(1, "Xrange_target")
                                  .String(2, "Xcrate")
                                  .String(3, "Xnowhere")
                                  .String(4, "Xtarget down")
                                  .Bytes());
        ASSERT_TRUE(scripts_->Load(in));
        tap_.Listen({kMsgID_ResetSimTarget, kMsgID_DisableController, kMsgID_TriggerControllerDestruction,
                     kMsgID_DestroySimDestructible, kMsgID_ObjectAllowExplosionDamage,
                     kMsgID_ObjectAllowGunshotDamage, kMsgID_ActivatePhysics});
    }
    void TearDown() override {
        delete scripts_;
        // Null in the tests that build no force, where the delete does nothing.
        delete rules_;
        SetupTest::TearDown();
    }
    // The fade payload of each 438 sent so far, by object id in order.
    std::vector<std::pair<std::uint32_t, float>> Hidden() const {
        std::vector<std::pair<std::uint32_t, float>> hidden;
        for (const KQGameMessage* msg : tap_.Of(kMsgID_DisableController))
            hidden.emplace_back(msg->GetPayloadUInt(0), msg->GetPayloadFloat(1));
        return hidden;
    }
    // Pushes a single word and runs the response. The argument is a string number for the map
    // object forms, but a bound variable, a zone, a supply point or an effect for others.
    bool Perform(std::int32_t response, std::int32_t stringID) {
        scripts_->Push(static_cast<std::uint32_t>(stringID));
        return scripts_->PerformResponse(response);
    }

    VokScriptMgr* scripts_ = nullptr;
    VokRulesMgr* rules_ = nullptr;
};

TEST_F(WorldResponsesTest, ResetMapObjectRaisesOnlyATarget) {
    // Both objects are of the same class, so only the range target flag can make the response
    // treat them differently.
    Make(20, kClass_Soldier, "range_target")->mRangeTarget = true;
    Make(21, kClass_Soldier, "crate");
    struct Case {
        std::int32_t name;
        const char* line;
    } const cases[] = {
        {1, nullptr},
        {2, "Scripting response ResetMapObject refers to incompatible object crate"},
        {3, "Scripting response ResetMapObject refers to unknown object nowhere"},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, so that a message about one name cannot be taken for
        // the next.
        log_.Clear();
        EXPECT_TRUE(Perform(kResetMapObject, c.name));
        EXPECT_EQ(scripts_->GetStackSize(), 0u);
        // The target's own case has no line to look for; its proof is the message counted after
        // the loop.
        if (c.line) {
            EXPECT_TRUE(Logged(c.line)) << log_.Text();
        }
    }
    // Read once after all three cases, so a message sent for the crate or for the unknown name
    // would raise the count above one.
    const auto raised = tap_.Of(kMsgID_ResetSimTarget);
    ASSERT_EQ(raised.size(), 1u) << "the target alone";
    EXPECT_EQ(raised[0]->GetPayloadUInt(0), 20u);
}

TEST_F(WorldResponsesTest, HidingKeepsTheFadeTimeAndReachesEveryMemberOfAPlatoon) {
    Make(21, kClass_Soldier, "crate");
    // No object with id 30 is made in this test: the hide messages go out by the bound id alone.
    scripts_->BindObject(7, 30);
    // A fade of 2.5 is kept; HideMapObject sends 0 without changing it; HideObject sets 0.
    scripts_->Push(7u);
    // The stack holds 32-bit words, so a float is pushed as its bit pattern; a plain conversion
    // would turn 2.5 into the integer 2.
    scripts_->Push(std::bit_cast<std::uint32_t>(2.5f));
    scripts_->PerformResponse(kHideObjectFade);
    Perform(kHideMapObject, 2);
    scripts_->Push(7u);
    scripts_->Push(std::bit_cast<std::uint32_t>(0.0f));
    scripts_->PerformResponse(kHideObjectFade);
    Perform(kHideObject, 7);
    using Hide = std::pair<std::uint32_t, float>;
    // One entry for each response in turn: 30 fading over 2.5, the crate 21 at once, then 30 twice
    // with no fade.
    EXPECT_EQ(Hidden(), (std::vector<Hide>{{30, 2.5f}, {21, 0.0f}, {30, 0.0f}, {30, 0.0f}}));
    EXPECT_TRUE(Logged("Script Trace: Hiding GameObject 30 (ScriptID=7)"));

    // A platoon of two fire teams: one 438 for each member.
    rules_ = VokRulesMgr::Create();
    // The rules manager is created only at this point, since the single object hidden above needs
    // no force.
    ASSERT_EQ(rules_->Initialize("Tavrin", -1, 0x01000000, 0x01000000), 0);
    rules_->AddCompany(KQString("Valley Guard"), 0);
    Platoon* platoon = rules_->GetCompany(0)->AddPlatoon(0, KQString("P"));
    ASSERT_NE(platoon, nullptr);
    for (std::uint32_t t = 0; t < 2; ++t) {
        FireTeam* team = platoon->AddFireTeam(t, KQString("T"));
        // The first team gets two members and the second gets one, so that teams of unequal size
        // are both walked to their end.
        for (std::uint32_t m = 0; m < 2 - t; ++m) {
            // Team 0 gives the ids 40 and 41, and team 1 gives 40 + 1 * 2 + 0 = 42.
            const std::uint32_t id = 40 + t * 2 + m;
            Make(id, kClass_Soldier);
            team->AddMember(m, static_cast<std::int32_t>(id));
            team->SetMemberActive(m, static_cast<std::int32_t>(id), true);
        }
    }
    // Company 0, platoon 0, with 0xFF in the fire team byte for the whole platoon: 0x0000FF00.
    scripts_->BindUnit(9, 0u << 24 | 0u << 16 | 0xFFu << 8);
    // Drops the four messages checked above, so that the next list holds the platoon's alone.
    tap_.Release();
    Perform(kHideObject, 9);
    EXPECT_EQ(Hidden(), (std::vector<Hide>{{40, 0.0f}, {41, 0.0f}, {42, 0.0f}}));
    EXPECT_TRUE(Logged("Script Trace: Hiding Organization 9"));
}

TEST_F(WorldResponsesTest, ASupplyPointIsHiddenOnlyWithoutAFade) {
    // The point with script id 30 is deliberately second in the list, so that its index, its
    // ScriptId and its VeskId are all different numbers.
    ReadSetup(data_.mMission.GetSetupFileData(),
              R"(<Engine><SupplyPointList><SupplyPoint VeskId="50" ScriptId="31" Name="ammo"/>)"
              R"(<SupplyPoint VeskId="51" ScriptId="30" Name="fuel"/></SupplyPointList></Engine>)");
    tap_.Listen({kMsgID_SetSupplyPointHideShow});
    // Variable 30 is bound to no object or unit here, so the number can be matched only by the
    // supply point's ScriptId.
    Perform(kHideObject, 30);
    const auto shown = tap_.Of(kMsgID_SetSupplyPointHideShow);
    ASSERT_EQ(shown.size(), 1u);
    // Indexes count from 0, so the second point is 1; neither 30 nor 51 would pass.
    EXPECT_EQ(shown[0]->GetPayloadUShort(0), 1u) << "its index in the list";
    // False is the hide side of the message.
    EXPECT_FALSE(shown[0]->GetPayloadBool(1));
    EXPECT_TRUE(Hidden().empty());
    scripts_->Push(30u);
    scripts_->Push(std::bit_cast<std::uint32_t>(1.0f));
    scripts_->PerformResponse(kHideObjectFade);
    // The count is still the one message from the plain form, so the fade form added none.
    EXPECT_EQ(tap_.Of(kMsgID_SetSupplyPointHideShow).size(), 1u) << "the fade forms name no supply point";
}

TEST_F(WorldResponsesTest, DestroyMapObjectNeedsItsLocationAndDestroysATargetAsAnyMapObject) {
    Make(20, kClass_Soldier, "range_target")->mRangeTarget = true;
    Make(22, kClass_Soldier, "post");
    // Gives the response a location that is an object and not a zone: variable 8 stands for the
    // place of object 22.
    scripts_->BindObject(8, 22);
    // Pushes the name, the location and the force in that order, with the force as float bits, and
    // checks that all three are popped even when the location is refused.
    const auto destroy = [&](std::int32_t name, std::int32_t location) {
        scripts_->Push(static_cast<std::uint32_t>(name));
        scripts_->Push(static_cast<std::uint32_t>(location));
        scripts_->Push(std::bit_cast<std::uint32_t>(400.0f));
        EXPECT_TRUE(scripts_->PerformResponse(kDestroyMapObject));
        EXPECT_EQ(scripts_->GetStackSize(), 0u);
    };
    // The name is good and only the location is unknown, so the missing message shows that nothing
    // is destroyed without a valid location.
    destroy(1, 77);
    EXPECT_TRUE(Logged("Script Error: Location 77 not found for response DestroyMapObject."));
    EXPECT_TRUE(tap_.Of(kMsgID_TriggerControllerDestruction).empty());
    destroy(1, 8);
    const auto destroyed = tap_.Of(kMsgID_TriggerControllerDestruction);
    ASSERT_EQ(destroyed.size(), 1u);
    // The object destroyed is the one named, 20, and not 22, which only lends its position.
    EXPECT_EQ(destroyed[0]->GetPayloadUInt(0), 20u);
    EXPECT_TRUE(tap_.Of(kMsgID_DestroySimDestructible).empty()) << "a target is no destructible";
    // The text searched for stops at the bracket, so the coordinates are not checked.
    EXPECT_TRUE(Logged("Script Trace: Destroying map object range_target at ("));
}

// 177 and 178 send the object's id and the force to every system; an unknown name, nothing.
// 197 sends the bound object's id.
TEST_F(WorldResponsesTest, DamageAllowancesAndPhysicsGoByTheObjectsName) {
    Make(21, kClass_Soldier, "crate");
    // A value of 0 in the last column means that no message is expected, as for string 3, whose
    // object does not exist.
    const struct {
        std::int32_t response;
        std::int32_t name;
        std::uint16_t sent;
    } cases[] = {{kAllowExplosionDamage, 2, kMsgID_ObjectAllowExplosionDamage},
                 {kAllowGunshotDamage, 2, kMsgID_ObjectAllowGunshotDamage},
                 {kAllowExplosionDamage, 3, 0}};
    for (const auto& c : cases) {
        // Emptied on each pass, because the counts below are meant for one response only.
        tap_.Release();
        scripts_->Push(static_cast<std::uint32_t>(c.name));
        scripts_->Push(std::bit_cast<std::uint32_t>(400.0f));
        EXPECT_TRUE(scripts_->PerformResponse(c.response));
        EXPECT_EQ(scripts_->GetStackSize(), 0u);
        // Both kinds are added together, so a response that sent the other kind as well would be
        // noticed.
        const std::size_t count = tap_.Of(kMsgID_ObjectAllowExplosionDamage).size() +
                                  tap_.Of(kMsgID_ObjectAllowGunshotDamage).size();
        if (c.sent == 0) {
            EXPECT_EQ(count, 0u);
            // There is no message to look into, and the checks below would index an empty list.
            continue;
        }
        // This must stop the test on failure, since the next lines read element 0.
        ASSERT_EQ(tap_.Of(c.sent).size(), 1u) << c.response;
        EXPECT_EQ(count, 1u);
        // The message carries the object's id 21, found through the name "crate", and not the
        // string number 2.
        EXPECT_EQ(tap_.Of(c.sent)[0]->GetPayloadUInt(0), 21u);
        EXPECT_FLOAT_EQ(tap_.Of(c.sent)[0]->GetPayloadFloat(1), 400.0f);
    }
    // Physics goes by a bound variable and not by a name, so the crate is bound to 8 first.
    scripts_->BindObject(8, 21);
    tap_.Release();
    scripts_->Push(8u);
    EXPECT_TRUE(scripts_->PerformResponse(kActivatePhysics));
    ASSERT_EQ(tap_.Of(kMsgID_ActivatePhysics).size(), 1u);
    EXPECT_EQ(tap_.Of(kMsgID_ActivatePhysics)[0]->GetPayloadUInt(0), 21u);
}

TEST_F(WorldResponsesTest, TheAvatarSwitchAndCameraOverrideFlags) {
    EXPECT_TRUE(sim_->IsAvatarSwitchEnabled());
    EXPECT_FALSE(sim_->GetCameraOverride());
    const struct {
        std::int32_t response;
        bool avatar;
        bool camera;
    } steps[] = {{94, false, false}, {195, false, true}, {93, true, true}, {196, true, false}};
    for (const auto& step : steps) {
        // These responses take no arguments, so nothing is pushed.
        EXPECT_TRUE(scripts_->PerformResponse(step.response));
        EXPECT_EQ(sim_->IsAvatarSwitchEnabled(), step.avatar) << step.response;
        EXPECT_EQ(sim_->GetCameraOverride(), step.camera) << step.response;
    }
}

TEST_F(WorldResponsesTest, KillAllInZoneKillsTheLivingInsideAPolygonWhateverTheirHeight) {
    SetupFileZoneEntry zone;
    zone.mScriptId = 12;
    zone.mPolygon = true;
    // The corners form a right triangle whose long side is the line x + y = 10. The point (8, 8)
    // lies within the bounds of 0 to 10 on both axes, but its sum of 16 puts it outside, so a test
    // of the bounds alone would wrongly kill him.
    for (const KQVector3& corner : {KQVector3(0, 0, 0), KQVector3(10, 0, 0), KQVector3(0, 10, 0)})
        zone.mPolygonPoints.Add(corner);
    data_.mMission.GetSetupFileData().AddZone(zone);
    // Soldiers as the game's are killed: through their control.
    IKQClassUtils::Get()->RegisterClass(kClass_Soldier, []() -> KQStreamable* { return new AvatarSoldier(); });
    TestController* high = Make(50, kClass_Soldier);
    // His x and y add up to 4, well inside the triangle; only the height sets him apart from the
    // zone's corners at z = 0.
    high->SetPosition(KQVector3(2.0f, 2.0f, 40.0f));
    TestController* outside = Make(51, kClass_Soldier);
    outside->SetPosition(KQVector3(8.0f, 8.0f, 0.0f));
    TestController* hidden = Make(52, kClass_Soldier);
    // He is inside as well, so only his being disabled can spare him.
    hidden->SetPosition(KQVector3(1.0f, 1.0f, 0.0f));
    hidden->Disable();
    Perform(kKillAllInZone, 12);
    EXPECT_TRUE(high->IsDead()) << "inside in x and y, 40 m up";
    EXPECT_FALSE(outside->IsDead());
    EXPECT_FALSE(hidden->IsDead()) << "a disabled soldier is left alone";
    log_.Clear();
    // No zone has the script id 13, so this call can only write its line.
    Perform(kKillAllInZone, 13);
    EXPECT_TRUE(Logged("Scripting response KillAllInZone could not find zone 13"));
}

TEST_F(WorldResponsesTest, SpawnEffectStartsThePlacedEffectInItsRoomOrSaysTheRoomIsMissing) {
    // The scene lives on the stack of this test, so it must not stay installed after the test
    // returns.
    SimScene scene;
    SimScene* previous = SimScene::Install(&scene);
    auto* room = new KQSimRoom(3, KQString("3"), nullptr);
    scene.AddRoom(room);
    // The effects give their room as text, so the room is also entered under the name "3"; no room
    // is entered as "5".
    scene.EnterRoomName(KQString("3"), room);
    ReadSetup(data_.mMission.GetSetupFileData(),
              R"(<Engine><EffectList><Effect VeskId="1" ScriptId="61" Name="steam" File="fx\pumphouse_steam.eft" Room="3")"
              R"( Scale="2.00"/><Effect VeskId="2" ScriptId="62" Name="dust" File="dust.eft" Room="5"/></EffectList></Engine>)");
    tap_.Listen({kMsgID_TriggerScriptEffect});
    // The failing effect runs first, while the tap is still empty, so that the check for no
    // message is not disturbed by the one that starts.
    Perform(kSpawnEffect, 62);
    EXPECT_TRUE(Logged("Room 5 not found for effect dust"));
    EXPECT_TRUE(tap_.Of(kMsgID_TriggerScriptEffect).empty());
    Perform(kSpawnEffect, 61);
    const auto started = tap_.Of(kMsgID_TriggerScriptEffect);
    ASSERT_EQ(started.size(), 1u);
    // The name sent has lost both the folder and the extension of the File value. The setup is a
    // raw string, so the backslash in it is a plain character and needs no doubling.
    EXPECT_STREQ(started[0]->GetPayloadString(0), "pumphouse_steam");
    EXPECT_FLOAT_EQ(started[0]->GetPayloadFloat3(2).z, 1.0f) << "pointing up";
    EXPECT_FLOAT_EQ(started[0]->GetPayloadFloat(6), 2.0f) << "the scale";
    EXPECT_TRUE(Logged("Script Trace: Spawning effect steam"));
    // Puts the former scene back before the local one goes out of scope; otherwise the installed
    // pointer would outlive its scene.
    SimScene::Install(previous);
}

TEST_F(WorldResponsesTest, DebugOutputWritesItsText) {
    EXPECT_TRUE(Perform(kDebugOutput, 4));
    // String 4 is stored as "Xtarget down" and is written without its prefix letter.
    EXPECT_TRUE(Logged("Script Debug Output: target down"));
}

}  // namespace
}  // namespace simulation_test
