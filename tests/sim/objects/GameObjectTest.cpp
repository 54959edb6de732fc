// The game object's side of the object manager's contract: its defaults and broadcast
// schedule, the owner-update flag, default names, ownership (also during journal playback),
// its four-byte stream form, and per-object handlers that reach the most derived override,
// with kMsgID_SetHumanControlled and who may send it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim/objects/GameObjectFixture.h"
#include "support/TestBytes.h"

namespace sim_test {
namespace {

// Counts the calls of BroadcastNow.
class CountingObject : public TestObject {
public:
    void BroadcastNow() override {
        ++mBroadcastsNow;
        // Forwarding keeps the real effect on the schedule, so the test can check both the count
        // and the due time.
        TestObject::BroadcastNow();
    }
    int mBroadcastsNow = 0;
};

// A class under control of a player: not AI-controlled.
class PlayerObject : public TestObject {
public:
    bool IsAIControlled() const override { return false; }
};

// Overrides the handler the base binds, as a soldier does.
class SoldierObject : public TestObject {
public:
    void HandleSetHumanControlled(KQGameMessage* msg) override {
        ++mOwnCalls;
        // The base does the checking and naming, so without this call the override would be
        // counted but the object would keep its old name.
        TestObject::HandleSetHumanControlled(msg);
    }
    int mOwnCalls = 0;
};

// Builds the message as if it had arrived from the given system, with the object's id as payload
// 0. The caller holds the reference and must release it.
KQGameMessage* SetHumanControlled(std::uint32_t id, KQSystemIDValue sender) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_SetHumanControlled);
    msg->AddPayloadULong(id);
    msg->SetSender(sender);
    msg->SetIncoming();
    return msg;
}

TEST_F(GameObjectTest, ANewObjectIsDueAtOnceAndThenEveryTwoSeconds) {
    TestObject object;
    EXPECT_EQ(object.GetGameObjectID(), 0u);
    EXPECT_EQ(object.GetOwner(), 255);
    EXPECT_STREQ(object.GetName(), "AI");
    EXPECT_FLOAT_EQ(object.GetBroadcastInterval(), 2.0f);
    EXPECT_FLOAT_EQ(object.GetNextBroadcastTime(), 0.0f);
    // The next broadcast time starts at zero, so the object is due from the first moment of the
    // clock.
    EXPECT_TRUE(object.IsBroadcastDue(0.0f));
    EXPECT_FALSE(object.IsOwnerUpdatePending());
    EXPECT_TRUE(object.IsAIControlled());
    EXPECT_TRUE(object.IsNonAllyAI());
    EXPECT_FALSE(object.IsPlayerControlled() || object.IsPlayerAlly() || object.IsLocalPlayerControlled());
    EXPECT_EQ(object.GetGameObjectState(), nullptr);

    Run(1000);
    const float t = clock_->GetCurrentTime();
    ASSERT_FLOAT_EQ(t, 1.0f);
    object.ScheduleNextBroadcast();
    // Scheduled at 1.0 with an interval of 2.0, the next broadcast falls at 3.0: not yet due at
    // 2.999, due at exactly 3.0.
    EXPECT_FALSE(object.IsBroadcastDue(t + 1.999f));
    EXPECT_TRUE(object.IsBroadcastDue(t + 2.0f));

    // A zero interval is reported, but the schedule is still computed: t + 0 = t, which leaves the
    // object due at once.
    object.SetBroadcastInterval(0.0f);
    object.ScheduleNextBroadcast();
    EXPECT_TRUE(Asserted("mStateBroadcastInterval > 0.0F"));
    EXPECT_FLOAT_EQ(object.GetNextBroadcastTime(), t);
}

TEST_F(GameObjectTest, TheOwnerUpdateFlagSetTwiceMakesTheObjectDueOnce) {
    CountingObject object;
    Run(500);
    object.ScheduleNextBroadcast();
    object.SetOwnerUpdatePending(true);
    // The flag is already set, so this second call must not broadcast again; the count below stays
    // at 1.
    object.SetOwnerUpdatePending(true);
    EXPECT_EQ(object.mBroadcastsNow, 1);
    EXPECT_TRUE(object.IsOwnerUpdatePending());
    // Scheduling at 0.5 s had put the next broadcast at 2.5 s. Only the immediate broadcast makes
    // the object due now.
    EXPECT_TRUE(object.IsBroadcastDue(clock_->GetCurrentTime()));

    object.ScheduleNextBroadcast();
    const float next = object.GetNextBroadcastTime();
    // Clearing the flag is not an event of its own: it neither broadcasts nor moves the time just
    // scheduled.
    object.SetOwnerUpdatePending(false);
    EXPECT_FALSE(object.IsOwnerUpdatePending());
    EXPECT_EQ(object.mBroadcastsNow, 1);
    EXPECT_FLOAT_EQ(object.GetNextBroadcastTime(), next);
}

TEST_F(GameObjectTest, AnAIObjectIsNamedAfterItsIdWhenItGetsAnOwner) {
    // The last id is the largest 32-bit value; it would come out as -1 if the number were
    // formatted as signed.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {7, "AI_7"}, {42, "AI_42"}, {0, "AI_0"}, {123456, "AI_123456"}, {4294967295u, "AI_4294967295"}};
    for (const auto& [id, name] : cases) {
        TestObject object;
        object.SetGameObjectID(id);
        // The id alone does not rename the object. The name is made when the owner is set, so the
        // id has to be known by then.
        EXPECT_STREQ(object.GetName(), "AI");
        object.SetOwner(3);
        EXPECT_STREQ(object.GetName(), name);
    }
    PlayerObject player;
    player.SetGameObjectID(7);
    player.SetOwner(3);
    // The object is not AI-controlled, so getting an owner leaves the initial name alone instead
    // of making it AI_7.
    EXPECT_STREQ(player.GetName(), "AI");
    EXPECT_TRUE(player.IsOwnedBy(3));
}

TEST_F(GameObjectTest, OwnershipIsNeitherLocalNorRemoteDuringJournalPlayback) {
    struct Case {
        std::uint8_t owner;
        bool journal;
        bool local;
        bool remote;
    };
    // The local system is 2. Its own object is local in normal play and neither local nor remote
    // during playback, while an object of system 1 is remote in both. The unset owner 255 counts
    // as remote, since it is not the local system.
    const Case cases[] = {{2, false, true, false},
                          {2, true, false, false},
                          {1, false, false, true},
                          {1, true, false, true},
                          {255, false, false, true}};
    BeSystem(2);
    for (const Case& c : cases) {
        TestObject object;
        object.SetOwner(c.owner);
        session_.mJournal = c.journal;
        EXPECT_EQ(object.IsLocalOwner(), c.local) << int(c.owner) << c.journal;
        EXPECT_EQ(object.IsOwnedRemotely(), c.remote) << int(c.owner) << c.journal;
    }
}

TEST_F(GameObjectTest, TheStreamFormIsTheIdInFourBytes) {
    TestObject object;
    object.SetGameObjectID(0x01020304);
    std::ostringstream out;
    object.Write(out);
    // The id is written low byte first: 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(out.str(), tavrin::test::Bytes({0x04, 0x03, 0x02, 0x01}));

    TestObject back;
    // The extra bytes show that Read takes exactly four and leaves the stream at the data that
    // follows.
    std::istringstream in(out.str() + "tail");
    back.Read(in);
    EXPECT_EQ(back.GetGameObjectID(), 0x01020304u);
    EXPECT_EQ(in.tellg(), 4);

    // Three bytes are too few for an id: the stream fails and the object keeps its 9 instead of a
    // half-read value.
    std::istringstream cut(out.str().substr(0, 3));
    back.SetGameObjectID(9);
    back.Read(cut);
    EXPECT_TRUE(cut.fail());
    EXPECT_EQ(back.GetGameObjectID(), 9u);
    EXPECT_TRUE(fatal_.None());
}

TEST_F(GameObjectTest, ABoundVirtualHandlerReachesTheMostDerivedOverrideUntilUnregistered) {
    BeSystem(0);
    SoldierObject soldier;
    soldier.SetGameObjectID(12);
    soldier.SetOwner(0);
    // Handlers are filed under the object's id, so the id must be set before this call; delivery
    // to 12 would otherwise find nothing.
    soldier.RegisterMessageHandlers();
    EXPECT_EQ(handlers_.Count(), 1u);

    // Made on this console, the master's.
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_SetHumanControlled);
    msg->AddPayloadULong(12);
    EXPECT_TRUE(handlers_.Deliver(msg, 12));
    EXPECT_EQ(soldier.mOwnCalls, 1);
    // System 0 is both this console and the object's owner, so the name comes from the session's
    // local player. It also proves that the override passed the message on to the base.
    EXPECT_STREQ(soldier.GetName(), "Local Lee");

    soldier.UnregisterMessageHandlers();
    EXPECT_EQ(handlers_.Count(), 0u);
    // The same message finds no handler now. Delivery does not use up the test's reference, so the
    // message can be sent twice and is released once.
    EXPECT_FALSE(handlers_.Deliver(msg, 12));
    msg->Release();
}

TEST_F(GameObjectTest, SetHumanControlledComesOnlyFromTheMasterOrTheOwnerAndOnlyForThisObject) {
    struct Case {
        const char* what;
        std::uint32_t id;
        KQSystemIDValue sender;
        bool journal;
        const char* name;
        const char* line;
    };
    // This console is system 2; the object is system 1's; system 0 hosts.
    const Case cases[] = {
        {"from the master", 5, 0, false, "Remote Rue", nullptr},
        {"from the owner", 5, 1, false, "Remote Rue", nullptr},
        {"during playback", 5, 1, true, "Local Lee", nullptr},
        {"from another client", 5, 2, false, "AI_5", "dropped"},
        {"from a system outside the game", 5, 9, false, "AI_5", "dropped"},
        {"naming another object", 6, 0, false, "AI_5", "message for object 6 reached object 5, ignored"},
    };
    BeSystem(2);
    for (const Case& c : cases) {
        TestObject object;
        object.SetGameObjectID(5);
        // Setting the owner names the object AI_5, so a refused message shows as that name left
        // unchanged.
        object.SetOwner(1);
        object.RegisterMessageHandlers();
        session_.mJournal = c.journal;
        log_.Clear();
        KQGameMessage* msg = SetHumanControlled(c.id, c.sender);
        // Delivery goes to object 5 whatever the payload says. In the last case the payload names
        // 6, so it is the object itself that must notice the mismatch.
        handlers_.Deliver(msg, 5);
        msg->Release();
        EXPECT_STREQ(object.GetName(), c.name) << c.what;
        if (c.line) {
            EXPECT_NE(log_.Text().find(c.line), std::string::npos) << c.what << ": " << log_.Text();
        }
        // The table refuses a second handler for the same message and object id, so the pair is
        // freed before the next round registers another object 5.
        object.UnregisterMessageHandlers();
    }

    TestObject object;
    object.SetGameObjectID(5);
    object.SetOwner(1);
    KQGameMessage* empty = KQGameMessage::Create(kMsgID_SetHumanControlled);
    empty->SetSender(0);
    empty->SetIncoming();
    // The message comes from the master but has no payload. Called directly, past the table, the
    // handler must leave the name alone and raise no assert.
    object.HandleSetHumanControlled(empty);
    empty->Release();
    EXPECT_STREQ(object.GetName(), "AI_5");
    EXPECT_TRUE(asserts_.None());
}

TEST_F(GameObjectTest, WithoutAnObjectManagerAHandlerIsNotKept) {
    // A manager without a handler table, as the interface's defaults answer.
    class NoTable : public IVokObjectMgr {
    public:
        std::int32_t Initialize() override { return 0; }
        KQManager* GetManager() override { return nullptr; }
    } noTable;
    IVokObjectMgr::Set(&noTable);
    TestObject object;
    object.SetGameObjectID(3);
    object.RegisterMessageHandlers();  // refused and deleted: nothing leaks
    // Nothing was filed, so unregistering must cope with a handler that is not there.
    object.UnregisterMessageHandlers();
    // The local manager ends with this test body, before TearDown runs, so the fixture's table is
    // put back while both still exist.
    IVokObjectMgr::Set(&handlers_);
}

}  // namespace
}  // namespace sim_test
