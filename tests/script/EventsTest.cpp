// The event triggers: deaths, head shots, wounds and incapacitation through the unit sequence, the
// any-actor queues, vehicles destroyed, gunshots, respawns and script effects, each from the
// sender that may raise it.
#include "data/script/ScriptData.h"
#include "frame/messages/KQMessageIDs.h"
#include "script/ScriptWorld.h"
#include "simulation/SetupFixture.h"

namespace script_test {
namespace {

// Raises game events as bus messages against small scripts built in memory, and tells which blocks
// ran by the values they record. A test places soldiers, arms blocks by trigger number, binds
// script variables to objects or units and sends a message; the send also runs the queued blocks,
// so results can be read at once. The message names only the object, so the state of the soldiers
// and their teammates has to be set before it goes out. Soldier deaths count only after
// StartAction. Response 13 keeps a block armed after its run, which tests use when the same block
// must be able to answer a later event.
enum : std::uint32_t {
    kDeathTeam = 9,
    kDeathTeamMember = 10,
    kDeathPlatoon = 11,
    kDeathCompany = 12,
    kDeathVehicle = 13,
    kActorFired = 14,
    kDeathAnyActor = 42,
    kRespawn = 45,
    kEffectActivated = 55,
    kHeadShotTeam = 59,
    kWoundedTeam = 70,
};

class EventTest : public ScriptWorldTest {
protected:
    // A message of the id about the object, from this console or (sender set) from another.
    void Send(std::uint16_t id, std::uint32_t object, KQSystemIDValue sender = kSystemID_Undefined, std::uint16_t flags = 0) {
        bus_test::MessageRef msg(id);
        msg->AddPayload(static_cast<unsigned int>(object));
        // Vehicle damage carries two more fields after the object, and the flags are the last, so
        // the order of these payloads matters. For the other ids the flags argument is ignored.
        if (id == kMsgID_VehicleDamaged) {
            msg->AddPayload(0u);
            msg->AddPayload(flags);
        }
        Deliver(msg.get(), sender);
    }
    // Through the bus, as the game delivers them: the processors' rights refuse another
    // console's message before a processor runs. The event processors exist once the game
    // is single player (or hosted).
    void Deliver(KQGameMessage* msg, KQSystemIDValue sender) {
        // Only the first delivery of a test has to change the game state; later ones find the
        // handlers on and go straight to the message.
        if (!scripts_->AreEventHandlersOn()) {
            bus_test::MessageRef changed(kMsgID_GameStateChanged);
            constexpr std::uint8_t kSolo = kGameStateMode_SinglePlayer;
            changed->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Action, kSolo, 0, 0));
            changed->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, 0, 0, 0));
            Dispatch(changed.get());
            // A failed ASSERT returns from Deliver alone: the message is then not sent, but the
            // test body that called it runs on.
            ASSERT_TRUE(scripts_->AreEventHandlersOn());
        }
        // An undefined sender leaves the message as this console's own. Otherwise it is marked as
        // incoming from that system, which is what puts it to the rights check.
        if (sender != kSystemID_Undefined) {
            msg->SetSender(sender);
            msg->SetIncoming();
        }
        Dispatch(msg);
        // An event only queues its blocks; without this call nothing would be recorded when Send
        // returns.
        scripts_->ExecutePendingBlocks();
    }
    static void Dispatch(KQGameMessage* msg) {
        msg->SetDestinationSystem(IVokRulesMgr::Get()->GetLocalSystemID());
        IKQGameMessageMgr::Get()->SendNow(msg, false);
    }
    void StartAction() {
        ScriptData none;
        // The empty script data is a local, so the manager's pointer to it is cleared again before
        // this method returns.
        scripts_->SetScriptData(&none);
        scripts_->FirePreAction();
        scripts_->SetScriptData(nullptr);
    }
};

TEST_F(EventTest, AKillBeforeThePreActionStepFiresNoDeathTrigger) {
    Soldier& a = AddSoldier(101, 0, 0, 0, KQVector3(0, 0, 0));
    ASSERT_TRUE(Load(ScriptBytes().Block(-1, kDeathActor, {1}, Records(1)).Block(-1, kHeadShotTeam, {2}, Records(2))));
    scripts_->BindObject(1, 101);
    scripts_->BindUnit(2, UnitID(0, 0, 0));
    scripts_->EnableBlocks(-1);
    a.mHeadShot = true;
    Kill(a);
    Send(kMsgID_HumanKilled, 101);
    Send(kMsgID_HumanHeadShot, 101);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{2}) << "head shots fire before it";
    StartAction();
    Send(kMsgID_HumanKilled, 101);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{2, 1}));
}

// The unit sequence: the member triggers always, the whole-unit ones only while the unit is down
// apart from this soldier, stopping at the first that is not.
TEST_F(EventTest, TheWholeUnitTriggersWaitForTheLastMemberUpToTheFirstUnitStillStanding) {
    Soldier& lone = AddSoldier(101, 0, 0, 0, KQVector3(0, 0, 0));
    // Soldiers 101 and 102 are one-man fire teams, 103 and 104 share fire team 2, and all four
    // form platoon 0. Variables 1 to 4 name fire team 0, fire team 2, that platoon and the
    // company.
    Soldier& fallen = AddSoldier(102, 0, 0, 1, KQVector3(0, 0, 0));
    Soldier& first = AddSoldier(103, 0, 0, 2, KQVector3(0, 0, 0));
    AddSoldier(104, 0, 0, 2, KQVector3(0, 0, 0));
    AddSoldier(105, 0, 1, 0, KQVector3(0, 0, 0));  // the company's other platoon
    // The member block answers with 13 because it must run for 103 and again for 104. The other
    // blocks are expected at most once.
    Arm(ScriptBytes()
            .Block(-1, kDeathTeamMember, {2}, Join(Records(10), {Respond(13)}))
            .Block(-1, kDeathTeam, {2}, Records(20))
            .Block(-1, kDeathTeam, {1}, Records(21))
            .Block(-1, kDeathPlatoon, {3}, Records(30))
            .Block(-1, kDeathCompany, {4}, Records(40)));
    scripts_->BindUnit(1, UnitID(0, 0, 0));
    scripts_->BindUnit(2, UnitID(0, 0, 2));
    scripts_->BindUnit(3, UnitID(0, 0));
    scripts_->BindUnit(4, UnitID(0));
    StartAction();
    Kill(first);
    Send(kMsgID_HumanKilled, 103);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{10}) << "his teammate is still active";
    Recorded().clear();
    // No message is sent for 102, so his death fires nothing by itself. It counts only as state
    // when a later event looks at the platoon.
    Kill(fallen);
    Kill(lone);
    // Soldier 101 is not in fire team 2, so the member block stays quiet. His own team is down and
    // gives 21; the sequence then stops at the platoon because 104 is still active.
    Send(kMsgID_HumanKilled, 101);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{21})) << "a one-man team; the platoon has fire team 2 standing";
    Recorded().clear();
    Send(kMsgID_HumanKilled, 104);  // 104 is still active: the event's own soldier is left out
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{10, 20, 30})) << "platoon 1 keeps the company standing";
}

TEST_F(EventTest, HeadShotsAndWoundsTestTheirOwnStateOfTheTeammates) {
    Soldier& a = AddSoldier(101, 0, 0, 0, KQVector3(0, 0, 0));
    Soldier& b = AddSoldier(102, 0, 0, 0, KQVector3(0, 0, 0));
    Arm(ScriptBytes()
            .Block(-1, kHeadShotTeam, {1}, Join(Records(1), {Respond(13)}))
            .Block(-1, kWoundedTeam, {1}, Join(Records(2), {Respond(13)})));
    scripts_->BindUnit(1, UnitID(0, 0, 0));
    // Soldier 101 has both states from the start, so what decides each send below is the state of
    // his teammate 102.
    a.mWounded = a.mHeadShot = true;
    Send(kMsgID_HumanHeadShot, 101);
    Send(kMsgID_HumanWounded, 101);
    EXPECT_TRUE(Recorded().empty());
    b.mWounded = true;
    // With 102 now wounded the wound block records 2, while the head shot sent next still finds
    // him without one and records nothing.
    Send(kMsgID_HumanWounded, 101);
    Send(kMsgID_HumanHeadShot, 101);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{2}) << "wounded is not down";
    b.mHeadShot = true;
    Send(kMsgID_HumanHeadShot, 101);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(EventTest, AnyActorBlocksQueueOneBindingPerBlockAndDeath) {
    AddSoldier(101, 0, 0, 0, KQVector3(0, 0, 0));
    AddSoldier(102, 0, 0, 1, KQVector3(0, 0, 0));
    // Each block records the object bound to its own variable, 50 or 51, so the output shows which
    // death a run was bound to.
    Arm(ScriptBytes()
            .Block(-1, kDeathAnyActor, {50}, Join({Push(50), Respond(kRespRecordObject)}, {Respond(13)}))
            .Block(-1, kDeathAnyActor, {51}, Join({Push(51), Respond(kRespRecordObject)}, {Respond(13)})));
    StartAction();
    // The handlers are called directly because Send would run the pending blocks after each
    // message. Here both deaths have to be queued before any block runs.
    KQGameMessage* first = KQGameMessage::Create(kMsgID_HumanKilled);
    first->AddPayload(101u);
    KQGameMessage* second = KQGameMessage::Create(kMsgID_HumanKilled);
    second->AddPayload(102u);
    scripts_->HandleHumanKilled(first);
    scripts_->HandleHumanKilled(second);
    // The messages are given up before the blocks run, so a queued run cannot lean on its message
    // for the object id.
    first->Release();
    second->Release();
    scripts_->ExecutePendingBlocks();
    // Two deaths times two blocks make four runs, ordered by death first: both blocks see 101
    // before either sees 102.
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{101, 101, 102, 102}));
}

TEST_F(EventTest, ADestroyedVehicleNeedsBitZeroAndAVehicle) {
    Soldier& truck = AddSoldier(201, 1, 0, 0, KQVector3(0, 0, 0));
    truck.mHuman = false;
    truck.mVehicle = true;
    Soldier& crate = AddSoldier(202, 1, 0, 0, KQVector3(0, 0, 0));
    crate.mHuman = false;
    Arm(ScriptBytes()
            .Block(-1, kDeathVehicle, {1}, Join(Records(1), {Respond(13)}))
            .Block(-1, kDeathVehicle, {2}, Join(Records(2), {Respond(13)})));
    scripts_->BindObject(1, 201);
    scripts_->BindObject(2, 202);
    // Flags 2 has bit 0 clear, so the truck does not count as destroyed. The next send has bit 0
    // set but names an object that is not a vehicle.
    Send(kMsgID_VehicleDamaged, 201, kSystemID_Undefined, 2);
    Send(kMsgID_VehicleDamaged, 202, kSystemID_Undefined, 1);
    EXPECT_TRUE(Recorded().empty());
    // Flags 3 sets bits 0 and 1: the extra bit does not get in the way. StartAction was not
    // called, so this trigger does not wait for the pre-action step as soldier deaths do.
    Send(kMsgID_VehicleDamaged, 201, kSystemID_Undefined, 3);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{1});
}

// Each event from the sender that may raise it fires; from another it changes nothing and is logged.
TEST_F(EventTest, EventsComeOnlyFromTheirRightfulSenders) {
    PlayThreeSystems(0, true);
    Soldier& shooter = AddSoldier(101, 0, 0, 0, KQVector3(0, 0, 0));
    // System 2 owns the shooter, which is why the gunshot rows accept sender 2 and refuse sender
    // 1.
    shooter.SetOwner(2);
    struct Case {
        std::uint16_t message;
        std::uint32_t trigger;
        KQSystemIDValue sender;
        bool fires;
    };
    const Case cases[] = {
        {kMsgID_HumanKilled, kDeathActor, kSystemID_Undefined, true},  {kMsgID_HumanKilled, kDeathActor, 1, false},
        {kMsgID_RespawnHuman, kRespawn, kSystemID_Undefined, true},    {kMsgID_RespawnHuman, kRespawn, 1, false},
        {kMsgID_Gunshot, kActorFired, 2, true},                        {kMsgID_Gunshot, kActorFired, 1, false},
        {kMsgID_VehicleDamaged, kDeathVehicle, 1, false},
    };
    for (const Case& c : cases) {
        // The parameter list has to be as long as the trigger type expects, so types with two
        // parameters get an extra 0.
        const std::vector<std::int32_t> params = VokScriptMgr::GetNumTriggerParams(c.trigger) == 2 ? std::vector<std::int32_t>{1, 0}
                                                                                                  : std::vector<std::int32_t>{1};
        Arm(ScriptBytes().Block(-1, c.trigger, params, Records(1)));
        StartAction();
        scripts_->BindObject(1, 101);
        // Recorded values and log are emptied for each row, so a run or a "dropped" line left by
        // the row before cannot decide this one.
        Recorded().clear();
        log_.Clear();
        Send(c.message, 101, c.sender, 1);
        EXPECT_EQ(Recorded().size(), c.fires ? 1u : 0u) << c.message << " from " << int(c.sender);
        // Both sides are booleans: the log must hold "dropped" exactly when the row does not fire,
        // so a silent refusal fails too.
        EXPECT_EQ(log_.Text().find("dropped") != std::string::npos, !c.fires) << log_.Text();
    }
}

TEST_F(EventTest, AScriptEffectMatchesItsSetupEffectsNameExactly) {
    // The script's parameter is matched against ScriptId 4, not VeskId 3; the message carries only
    // the name.
    simulation_test::ReadSetup(SetupData(), "<Engine><EffectList><Effect VeskId=\"3\" ScriptId=\"4\" Name=\"Flare\"/></EffectList></Engine>");
    ASSERT_EQ(SetupData().GetNumEffects(), 1u);
    Arm(ScriptBytes().Block(-1, kEffectActivated, {4}, Join(Records(4), {Respond(13)})).Block(-1, kEffectActivated, {5}, Records(5)));
    // The lower-case name goes first and must match nothing. The block for effect 4 stays armed,
    // so if both names matched, 4 would be recorded twice.
    for (const char* name : {"flare", "Flare"}) {
        bus_test::MessageRef msg(kMsgID_TriggerScriptEffect);
        msg->AddPayload(name);
        Deliver(msg.get(), kSystemID_Undefined);
    }
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{4});
    EXPECT_NE(log_.Text().find("Script Error: Effect 5 not found for EffectActivated trigger."), std::string::npos);
}

TEST_F(EventTest, AMapObjectThatDoesNotResolveLeavesItsBlockUnarmed) {
    constexpr std::uint32_t kMapObjectDestroyed = 19;
    // The stored string is "Xgate bar" but the log names "gate bar": its first character is not
    // part of the object's name.
    Arm(ScriptBytes().String(3, "Xgate bar").Block(-1, kMapObjectDestroyed, {3}, Records(3)));
    EXPECT_EQ(scripts_->GetTrigger(kMapObjectDestroyed)->GetArmedCount(), 0);
    EXPECT_NE(log_.Text().find("Scripting trigger MapObjectDestroyed refers to unknown object gate bar\n"), std::string::npos);
    // With no block armed for this trigger, firing it must queue nothing, whatever id it is given.
    scripts_->FireMapObjectDestroyed(0xFFFFFFFFu);
    scripts_->ExecutePendingBlocks();
    EXPECT_TRUE(Recorded().empty());
}

}  // namespace
}  // namespace script_test
