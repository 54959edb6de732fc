// The game-object registry over the real message bus in a game of three systems (0 hosts
// the simulation): ids, creation with the init message, deletion, update sets and the
// per-frame broadcast, the replay journal's logical systems, routing, membership, the
// stream form, and the messages a peer has no right to send.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/KQFileException.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/VokObjectMgr.h"
#include "sim/objects/IVokTeamMember.h"
#include "sim/objects/KQGameObject.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "sim/objects/KQGameObjectState.h"
#include "sim/objects/ValueState.h"
#include "support/TestBytes.h"

namespace sim_test {
namespace {

// Ids for the classes that SetUp registers. The stream tests write 240 and 241 out as bytes, low
// byte first, so a change here must be made there too; 200 must stay unregistered, as it serves as
// the unknown class.
constexpr std::uint16_t kClassID_TestCrate = 240;
constexpr std::uint16_t kClassID_TestSoldier = 241;
constexpr std::uint16_t kClassID_TestCrateState = 242;
constexpr std::uint16_t kClassID_TestLeaky = 243;
constexpr std::uint16_t kClassID_TestUnmade = 244;

// Builds the bit set used for systems, bit n for system n: Systems({1, 2}) is 2 | 4 = 6. The 1 has
// the set's own type, so the shift is not done in int.
constexpr KQSystemIDSet Systems(std::initializer_list<int> ids) {
    KQSystemIDSet set = 0;
    for (int id : ids) set |= KQSystemIDSet{1} << id;
    return set;
}

// One replicated value, sent when it changes or when the broadcast is due.
class CrateState : public ValueStateOf<kClassID_TestCrateState> {
public:
    std::uint16_t GetUpdateMessageID() const override { return kMsgID_UpdateSimDynamic; }
    // The base class reads its part of the message first. The value is payload 2, after the object
    // id in 0 and a bool in 1, the same layout the state update test builds by hand.
    void ReadFromMessage(KQGameMessage* msg) override {
        KQGameObjectState::ReadFromMessage(msg);
        mValue = msg->GetPayloadInt(2);
    }
};

// The plain game object of these tests. It does nothing of its own but counts and records what the
// registry does to it: which init message it got, how many updates it read, how often it was
// reset. Its live data is mState, which the broadcast compares with a snapshot.
class Crate : public KQGameObject {
public:
    // One counter for Crate and all classes derived from it, held for the whole run. Tests that
    // expect 0 or 1 here rely on earlier tests having released their objects, and so notice an
    // object the registry leaves alive.
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
    Crate() { ++Alive(); }
    ~Crate() override { --Alive(); }
    std::uint16_t GetClassID() const override { return kClassID_TestCrate; }
    void Initialize(KQObject* init) override {
        const auto* msg = dynamic_cast<const KQGameMessage*>(init);
        mInitID = msg ? msg->GetMessageID() : 0;
        mInitValue = msg ? msg->GetPayloadInt(0) : 0;
    }
    void Update() override {}
    KQGameObjectState* GetGameObjectState() override { return &mState; }
    void HandleMessage(KQGameMessage*) override { ++mAvatarCalls; }
    void ResetGameObjectState() override { ++mResets; }
    // Handlers are keyed by message id and object id, so the object needs its id before this runs.
    // What is registered here must be removed again in UnregisterMessageHandlers; the registry
    // reports a handler that outlives its object.
    void RegisterMessageHandlers() override {
        KQGameObject::RegisterMessageHandlers();
        KQGameObjectMessageHandler<Crate>::Register(this, kMsgID_UpdateSimDynamic, GetGameObjectID(), &Crate::ReadUpdate);
    }
    void UnregisterMessageHandlers() override {
        KQGameObject::UnregisterMessageHandlers();
        IVokObjectMgr::Get()->UnregisterGameObjectMessageHandler(kMsgID_UpdateSimDynamic, GetGameObjectID());
    }
    void ReadUpdate(KQGameMessage* msg) {
        ++mUpdatesRead;
        mState.ReadFromMessage(msg);
    }

    CrateState mState;
    std::uint16_t mInitID = 0;
    int mInitValue = 0;
    int mAvatarCalls = 0;
    int mResets = 0;
    int mUpdatesRead = 0;
};

class Soldier : public Crate, public IVokTeamMember {
public:
    std::uint16_t GetClassID() const override { return kClassID_TestSoldier; }
    std::uint32_t GetFireTeamIndex() const override { return mTeam; }
    std::uint32_t GetFireTeamMemberIndex() const override { return mMember; }
    void SetPlatoonIndex(std::uint32_t index) override { mPlatoon = index; }
    void SetTeamIndex(std::uint32_t index) override { mTeam = index; }
    void SetMemberIndex(std::uint32_t index) override { mMember = index; }
    void SetMovingToPlayerSquad(bool moving) override { mMoving = moving; }
    std::uint32_t mPlatoon = 0, mTeam = 0, mMember = 0;
    bool mMoving = false;
};

// Registers one handler more than it removes.
class Leaky : public Crate {
public:
    std::uint16_t GetClassID() const override { return kClassID_TestLeaky; }
    // The gun handler is not covered by the inherited UnregisterMessageHandlers, so it is still in
    // the table when the object is deleted. It is bound to Crate because ReadUpdate is a member of
    // that class.
    void RegisterMessageHandlers() override {
        Crate::RegisterMessageHandlers();
        KQGameObjectMessageHandler<Crate>::Register(this, kMsgID_UpdateSimGun, GetGameObjectID(), &Crate::ReadUpdate);
    }
};

// Finds at its initialisation that it cannot be made (as a soldier the full physics world
// refuses), after its handlers are registered.
class Unmade : public Crate {
public:
    std::uint16_t GetClassID() const override { return kClassID_TestUnmade; }
    void Initialize(KQObject* init) override {
        Crate::Initialize(init);
        RefuseCreation();
    }
};

// What the network was handed: message id, destination systems and payload 0.
struct Sent {
    std::uint16_t mID;
    KQSystemIDSet mTo;
    std::uint32_t mObject;
};
class CapturingNetwork : public IKQRemoteSender {
public:
    // Payload 0 may be an unsigned long or an unsigned int, so both classes are tried; with
    // neither, mObject is 0xFFFFFFFF. The fields are copied, not the pointer, because a sender
    // such as Make releases the message afterwards.
    void SendRemote(KQGameMessage* msg, bool) override {
        const KQObject* id = msg->GetPayloadChecked(0, kClassID_KQULong);
        if (!id) id = msg->GetPayloadChecked(0, kClassID_KQUInt);
        mSent.push_back({msg->GetMessageID(), msg->GetDestinationSystemIDSet(), id ? id->GetULong() : 0xFFFFFFFFu});
    }
    std::vector<Sent> mSent;
};

// Counts kMsgID_GameObjectCreated on this console.
class CreatedListener {
public:
    // Payload 0 is the new object and payload 1 its id. The object is only pointed at, not held,
    // so mLastObject is good for comparing and must not be followed after a delete.
    void OnCreated(KQGameMessage* msg) {
        ++mCount;
        mLastObject = dynamic_cast<KQGameObject*>(msg->GetPayload(0));
        mLastID = msg->GetPayloadUInt(1);
    }
    int mCount = 0;
    KQGameObject* mLastObject = nullptr;
    std::uint32_t mLastID = 0;
};

// Phase in the top byte, mode in the next: GameState(6, 2) is 0x06020000. In the tests below,
// phase 6 lets the broadcast run and mode 1 is the single-player game.
constexpr std::uint32_t GameState(std::uint32_t phase, std::uint32_t mode) { return phase << 24 | mode << 16; }

// Stands a registry on the test bus, with a listener for announcements and a captured network.
// BeSystem picks which of the three consoles the test plays, and from then on Make acts as that
// console would: the master sends the create itself, a client gets it from system 0.
class ObjectMgrTest : public bus_test::BusTestWith<KQSystemDirectoryStandIn, CapturingNetwork> {
protected:
    // The classes are registered first, as the registry makes objects by class id through these
    // factories. The rules must name a master before a create is sent, since Make asks them who it
    // is. The last step enters phase 6, the one in which the tests see states broadcast.
    void SetUp() override {
        BusTestWith::SetUp();
        IKQClassUtils* classes = IKQClassUtils::Get();
        classes->RegisterClass(kClassID_TestCrate, []() -> KQStreamable* { return new Crate; });
        classes->RegisterClass(kClassID_TestSoldier, []() -> KQStreamable* { return new Soldier; });
        classes->RegisterClass(kClassID_TestLeaky, []() -> KQStreamable* { return new Leaky; });
        classes->RegisterClass(kClassID_TestUnmade, []() -> KQStreamable* { return new Unmade; });
        classes->RegisterClass(kClassID_TestCrateState, []() -> KQStreamable* { return new CrateState; });
        clock_->Initialize();
        clock_->Unsuspend();
        clock_->Update();
        BeSystem(0);
        objects_ = VokObjectMgr::Create();
        ASSERT_EQ(objects_->Initialize(), 0);
        // The bus keeps the address of created_. Tests that start counting afresh assign a new
        // CreatedListener to the same member, so this registration stays good.
        KQGameMessageHandler<CreatedListener>::Register(&created_, kMsgID_GameObjectCreated,
                                                        &CreatedListener::OnCreated);
        ChangeGameState(GameState(6, 2), GameState(5, 2));
    }
    // The listener goes first, so no message can reach it during the teardown, and the registry is
    // deleted while the bus still stands.
    void TearDown() override {
        mgr_->UnregisterProcessor(kMsgID_GameObjectCreated, &created_);
        delete objects_;
        BusTestWith::TearDown();
    }

    void BeSystem(KQSystemIDValue local) {
        // System 0 stays the master of the simulation channel whatever console is played; only the
        // local system changes. The master scope is given one player of system 0, bit 0x1.
        PlayThreeSystems(local, local == 0);
        rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
        KQPlayerIDSet master;
        master.SetSystemPlayers(0, 0x1);
        rules_.SetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Master, master);
    }
    void ChangeGameState(std::uint32_t state, std::uint32_t previous) {
        bus_test::MessageRef msg(kMsgID_GameStateChanged);
        msg->AddPayloadULong(state);
        msg->AddPayloadULong(previous);
        IKQGameMessageMgr::SendLocal(msg.get());
    }
    // Hands the message to the bus as if it came from that system.
    void Arrive(KQGameMessage* msg, KQSystemIDValue from) {
        // Sender and incoming flag must be set before SendNow, since the registry's rights checks
        // go by where a message came from. The caller keeps its reference and has to release it.
        msg->SetSender(from);
        msg->SetIncoming();
        mgr_->SendNow(msg, false);
    }
    // The master's create message for the object, with an init message carrying 77.
    static KQGameMessage* CreateMessage(std::uint16_t classID, std::uint32_t id, std::uint8_t owner) {
        // Payload order is class, id, owner, init. The casts matter: they choose the AddPayload
        // overload and so the payload's class, and a payload of the wrong class gets a message
        // refused, as the test of malformed messages shows.
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_CreateGameObject);
        msg->AddPayload(static_cast<unsigned short>(classID));
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<char>(owner));
        KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimHuman);
        init->AddPayload(77);
        msg->AddPayload(static_cast<KQObject*>(init));
        init->Release();
        return msg;
    }
    // Creates the object on this console: sent by the master, or arriving from it.
    Crate* Make(std::uint32_t id, std::uint8_t owner, std::uint16_t classID = kClassID_TestCrate) {
        KQGameMessage* msg = CreateMessage(classID, id, owner);
        // On the master the create goes through MasterSendAll, which both runs it here and hands
        // it to the network; on a client it arrives as if from system 0. The result is null when
        // the registry refused the object.
        if (rules_.IsMaster(kSystemChannel_Sim)) {
            IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg);
        } else {
            Arrive(msg, 0);
        }
        msg->Release();
        return dynamic_cast<Crate*>(objects_->GetGameObject(id));
    }
    static KQGameMessage* IDMessage(std::uint16_t msgID, std::uint32_t id) {
        KQGameMessage* msg = KQGameMessage::Create(msgID);
        msg->AddPayload(static_cast<unsigned int>(id));
        return msg;
    }
    // Uses up the caller's reference, so a message must not be touched after being passed here.
    // Arrive differs: it leaves the release to the caller.
    void SendLocal(KQGameMessage* msg) {
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    }
    void Activate(bool on) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ActivateUpdates);
        msg->AddPayload(on);
        SendLocal(msg);
    }
    // The network's messages of that id since the last call, cleared.
    std::vector<Sent> Taken(std::uint16_t id = kMsgID_UpdateSimDynamic) {
        std::vector<Sent> out;
        // Only messages of the asked id are returned, but the whole capture is emptied. A test
        // that wants two kinds from the same step cannot get the second with another call.
        for (const Sent& s : network_.mSent)
            if (s.mID == id) out.push_back(s);
        network_.mSent.clear();
        return out;
    }
    // Lets the game clock run, in frames of 100 ms.
    void Run(std::uint32_t ms) {
        // The loop takes the same step from ms as it adds to the clock: Run(250) moves it by 100,
        // 100 and 50. The registry's own Update is not called here; a test does that itself.
        for (; ms > 0; ms -= std::min<std::uint32_t>(ms, 100)) {
            bus_test::FakeNow() += std::min<std::uint32_t>(ms, 100);
            clock_->Update();
        }
    }

    VokObjectMgr* objects_ = nullptr;
    CreatedListener created_;
};

// Asking for an id also reserves it, which is why three calls in a row give 0, 1 and 2 with no
// object made. After object 1 is deleted the search finds 1 again, then skips 2 and gives 3.
TEST_F(ObjectMgrTest, IdsAreHandedOutLowestFreeFirst) {
    EXPECT_EQ(objects_->GetNextGameObjectID(), 0u);
    EXPECT_EQ(objects_->GetNextGameObjectID(), 1u);
    EXPECT_EQ(objects_->GetNextGameObjectID(), 2u);
    for (std::uint32_t id = 0; id < 3; ++id) ASSERT_NE(Make(id, 0), nullptr);
    EXPECT_EQ(objects_->GetMaxGameObjectID(), 2u);
    SendLocal(IDMessage(kMsgID_DeleteGameObjectNow, 1));
    EXPECT_FALSE(objects_->IsIDInUse(1));
    EXPECT_EQ(objects_->GetNextGameObjectID(), 1u);
    EXPECT_EQ(objects_->GetNextGameObjectID(), 3u);
    EXPECT_EQ(objects_->GetMaxGameObjectID(), 2u) << "allocation alone does not raise the highest id";
}

// Plays each console in turn with the same create. 65535 is the highest id that is accepted: the
// stream test has 65536 refused as out of range.
TEST_F(ObjectMgrTest, ACreateMakesInitialisesAndAnnouncesTheObjectOnEveryConsole) {
    for (KQSystemIDValue console : {0, 1, 2}) {
        SCOPED_TRACE(console);
        BeSystem(console);
        created_ = CreatedListener();
        network_.mSent.clear();
        Crate* crate = Make(65535, 2);
        ASSERT_NE(crate, nullptr);
        EXPECT_EQ(crate->GetGameObjectID(), 65535u);
        EXPECT_EQ(crate->GetOwner(), 2);
        EXPECT_STREQ(crate->GetName(), "AI_65535");
        EXPECT_EQ(crate->mInitID, kMsgID_InitSimHuman);
        EXPECT_EQ(crate->mInitValue, 77);
        EXPECT_EQ(objects_->GetGameObjectClassID(65535), kClassID_TestCrate);
        EXPECT_EQ(objects_->GetMaxGameObjectID(), 65535u);
        EXPECT_EQ(created_.mCount, 1);
        EXPECT_EQ(created_.mLastObject, crate);
        EXPECT_EQ(created_.mLastID, 65535u);
        // Only the master sends it on.
        EXPECT_EQ(Taken(kMsgID_CreateGameObject).size(), console == 0 ? 1u : 0u);
        objects_->Reset();
        EXPECT_EQ(Crate::Alive(), 0);
    }
}

// Deletion has two steps: the message marks the record, and the next Update releases it. In
// between, the object can still be found but not deleted again.
TEST_F(ObjectMgrTest, ADeleteWaitsForTheNextUpdateAndASecondOneIsRefused) {
    ASSERT_NE(Make(3, 1), nullptr);
    SendLocal(IDMessage(kMsgID_DeleteGameObject, 3));
    EXPECT_NE(objects_->GetGameObject(3), nullptr) << "handlers later in the frame still find it";
    EXPECT_TRUE(objects_->IsMarkedForDeletion(3));
    EXPECT_FALSE(objects_->IsDeletable(3));
    log_.Clear();
    SendLocal(IDMessage(kMsgID_DeleteGameObject, 3));
    EXPECT_EQ(log_.Text(), "VokObjectMgr::ProcessMessage( kMsgID_DeleteGameObject )  Attempted invalid deletion id 3\n");
    objects_->Update();
    EXPECT_EQ(objects_->GetGameObject(3), nullptr);
    EXPECT_FALSE(objects_->IsIDInUse(3));
    EXPECT_EQ(Crate::Alive(), 0);
    log_.Clear();
    SendLocal(IDMessage(kMsgID_DeleteGameObject, 3));
    SendLocal(IDMessage(kMsgID_DeleteGameObject, 99));
    EXPECT_EQ(log_.Text(),
              "VokObjectMgr::IsDeletable - No Game Object ID: 3\n"
              "VokObjectMgr::ProcessMessage( kMsgID_DeleteGameObject )  Attempted invalid deletion id 3\n"
              "VokObjectMgr::IsDeletable - No Game Object ID: 99\n"
              "VokObjectMgr::ProcessMessage( kMsgID_DeleteGameObject )  Attempted invalid deletion id 99\n");
    // Its handlers went with it.
    KQGameMessage* update = IDMessage(kMsgID_UpdateSimDynamic, 3);
    log_.Clear();
    SendLocal(update);
    EXPECT_NE(log_.Text().find("received for invalid game object id: 3"), std::string::npos) << log_.Text();
}

// Remakes id 4 twice: first over a record marked for deletion, which is quiet, then over a live
// one, which asserts but still replaces the object. Alive() staying at 1 proves that the old
// object was released each time.
TEST_F(ObjectMgrTest, ACreateOverAnExistingRecordReleasesTheOldObjectFirst) {
    Crate* first = Make(4, 0);
    ASSERT_NE(first, nullptr);
    SendLocal(IDMessage(kMsgID_DeleteGameObject, 4));
    Crate* second = Make(4, 1, kClassID_TestSoldier);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Crate::Alive(), 1);
    EXPECT_FALSE(objects_->IsMarkedForDeletion(4));
    EXPECT_FALSE(Asserted("false && \"Overwriting game object not marked for deletion.\""));
    objects_->Update();  // the queued delete no longer names a marked record
    EXPECT_EQ(objects_->GetGameObject(4), second);

    log_.Clear();
    Crate* third = Make(4, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(Asserted("false && \"Overwriting game object not marked for deletion.\""));
    EXPECT_NE(log_.Text().find("Overwriting game object not marked for deletion.\n"), std::string::npos);
    EXPECT_EQ(log_.Text().find("[ERROR]"), std::string::npos) << "the old object's handlers were removed";
    EXPECT_EQ(Crate::Alive(), 1);
    EXPECT_EQ(objects_->CountGameObjects(), 1u);
}

// kClassID_KQBool names a class that is no game object, and 200 is the unknown class of the stream
// test. A refused create must not keep the id taken, or the id would be lost for a later valid
// object.
TEST_F(ObjectMgrTest, ACreateOfAClassThatIsNoGameObjectLeavesTheIDFree) {
    for (std::uint16_t classID : {std::uint16_t{kClassID_KQBool}, std::uint16_t{200}, std::uint16_t{4000}}) {
        created_ = CreatedListener();
        EXPECT_EQ(Make(6, 0, classID), nullptr);
        EXPECT_FALSE(objects_->IsIDInUse(6));
        EXPECT_EQ(objects_->CountGameObjects(), 0u);
        EXPECT_EQ(created_.mCount, 0);
    }
}

TEST_F(ObjectMgrTest, AnObjectThatCannotBeMadeLeavesNothingBehind) {
    ASSERT_NE(Make(2, 0), nullptr);
    for (KQSystemIDValue console : {0, 1}) {
        SCOPED_TRACE(console);
        BeSystem(console);
        created_ = CreatedListener();
        log_.Clear();
        EXPECT_EQ(Make(7, 0, kClassID_TestUnmade), nullptr);
        EXPECT_FALSE(objects_->IsIDInUse(7));
        EXPECT_EQ(objects_->GetGameObject(7), nullptr);
        EXPECT_EQ(objects_->CountGameObjects(), 1u) << "the other object stays";
        EXPECT_EQ(Crate::Alive(), 1);
        EXPECT_EQ(created_.mCount, 0) << "never announced";
        EXPECT_EQ(log_.Text().find("[ERROR]"), std::string::npos) << "its handlers went with it: " << log_.Text();
        // Its id takes the next object as a fresh one.
        Crate* next = Make(7, 0);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(created_.mCount, 1);
        SendLocal(IDMessage(kMsgID_DeleteGameObjectNow, 7));
    }
    // Refused again and again, the log grows by a line at the 1st, 2nd, 4th ... refusal only.
    log_.Clear();
    // Powers of two up to 1000 are 1, 2, 4 and so on to 512, ten in all, so the limit of 11 leaves
    // one line to spare.
    for (int i = 0; i < 1000; ++i) Make(8, 0, kClassID_TestUnmade);
    const std::string text = log_.Text();
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 11) << text;
    EXPECT_EQ(objects_->CountGameObjects(), 1u);
}

// The master relays, a client does not: the master sends a state to all systems but itself and the
// owner, a client sends only its own objects, and only to the master. Snapshots are there only
// while updates are active.
TEST_F(ObjectMgrTest, UpdateSetsFollowWhoIsMasterAndWhoOwns) {
    struct Case {
        KQSystemIDValue console;
        std::uint8_t owner;
        KQSystemIDSet expected;
    };
    const Case cases[] = {
        {0, 0, Systems({1, 2})},    // the master's own object: every other system
        {0, 1, Systems({2})},       // another's: every other system but the owner
        {0, 255, Systems({1, 2})},  // nobody's
        {1, 1, Systems({0})},       // a client's own object: the master
        {1, 2, Systems({})},        // a client relays nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "console " << int(c.console) << " owner " << int(c.owner));
        objects_->Reset();
        BeSystem(c.console);
        ASSERT_NE(Make(1, c.owner), nullptr);
        EXPECT_EQ(objects_->GetSnapshot(1), nullptr);
        Activate(true);
        EXPECT_TRUE(objects_->AreUpdatesActive());
        EXPECT_EQ(objects_->GetPendingSystems(1), c.expected);
        ASSERT_NE(objects_->GetSnapshot(1), nullptr) << "every object with a state gets a snapshot";
        EXPECT_EQ(objects_->GetSnapshot(1)->GetIsSnapshot(), 1);
        EXPECT_EQ(objects_->GetSnapshot(1)->GetClassID(), kClassID_TestCrateState);
        Activate(false);
        EXPECT_EQ(objects_->GetSnapshot(1), nullptr);
        EXPECT_FALSE(objects_->AreUpdatesActive());
    }
}

// Follows three objects with different owners through a series of frames. A state goes out when it
// differs from the snapshot of what was last sent, when the periodic broadcast is due, or when the
// owner has asked for it; time is moved by Run and sending is done by Update.
TEST_F(ObjectMgrTest, EachFrameSendsChangedAndDueStatesToExactlyTheUpdateSet) {
    Crate* mine = Make(0, 0);
    Crate* ofOne = Make(1, 1);
    Crate* ofTwo = Make(2, 2);
    Activate(true);
    Taken();
    objects_->Update();  // every object is due at once
    std::vector<Sent> sent = Taken();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].mObject, 2u) << "highest id first";
    EXPECT_EQ(sent[0].mTo, Systems({1}));
    EXPECT_EQ(sent[1].mTo, Systems({2}));
    EXPECT_EQ(sent[2].mTo, Systems({1, 2}));

    Run(100);
    objects_->Update();
    EXPECT_TRUE(Taken().empty()) << "nothing changed, nothing due";

    mine->mState.mValue = 5;
    Run(100);
    objects_->Update();
    sent = Taken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mObject, 0u);
    EXPECT_EQ(sent[0].mTo, Systems({1, 2}));
    EXPECT_EQ(static_cast<const CrateState*>(objects_->GetSnapshot(0))->mValue, 5);

    // The owner is sent its object's state once when it asks for it.
    ofOne->SetOwnerUpdatePending(true);
    objects_->Update();
    sent = Taken();
    ASSERT_EQ(sent.size(), 1u);
    // Object 1 usually goes to system 2 only, as system 1 owns it. The pending flag adds the owner
    // for one frame and is cleared by the sending.
    EXPECT_EQ(sent[0].mTo, Systems({1, 2}));
    EXPECT_FALSE(ofOne->IsOwnerUpdatePending());

    Run(2000);
    objects_->Update();
    EXPECT_EQ(Taken().size(), 3u) << "the periodic broadcast";

    // Outside the Action phase nothing goes.
    ofTwo->mState.mValue = 9;
    ChangeGameState(GameState(7, 2), GameState(6, 2));
    objects_->Update();
    EXPECT_TRUE(Taken().empty());
}

TEST_F(ObjectMgrTest, AnOwnerChangeMovesTheOwnersInTheUpdateSet) {
    Crate* crate = Make(1, 1);
    Activate(true);
    EXPECT_EQ(objects_->GetPendingSystems(1), Systems({2}));
    KQGameMessage* msg = IDMessage(kMsgID_SetGameObjectOwner, 1);
    msg->AddPayload(static_cast<unsigned char>(0));
    SendLocal(msg);
    EXPECT_EQ(crate->GetOwner(), 0);
    EXPECT_EQ(objects_->GetPendingSystems(1), Systems({0, 2}));
}

TEST_F(ObjectMgrTest, AFullSynchronisationSendsEveryObjectsLiveState) {
    Make(0, 0)->mState.mValue = 3;
    Make(5, 1);
    SendLocal(KQGameMessage::Create(kMsgID_MasterSyncObjects));
    const std::vector<Sent> sent = Taken();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].mObject, 5u);
    EXPECT_EQ(sent[1].mObject, 0u);
}

// System 62 acts as the replay player and 61 as the recorder. The player takes ownership of each
// object, and the registry remembers the true owners to restore them; the recorder owns nothing
// and is only added to the systems that get the states.
TEST_F(ObjectMgrTest, TheReplayPlayerTakesOverEveryObjectAndGivesThemBack) {
    Crate* a = Make(0, 0);
    Crate* b = Make(1, 2);
    const auto logical = [&](std::uint16_t id, std::uint8_t system, std::uint8_t channel, std::uint8_t scope) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(static_cast<char>(system));
        msg->AddPayload(channel);
        msg->AddPayload(scope);
        SendLocal(msg);
    };
    logical(kMsgID_AddLogicalSystem, 62, kSystemChannel_Players, 1);
    EXPECT_EQ(a->GetOwner(), 0) << "only the simulation's channel counts";
    logical(kMsgID_AddLogicalSystem, 62, kSystemChannel_Sim, 1);
    EXPECT_EQ(a->GetOwner(), 62);
    EXPECT_EQ(b->GetOwner(), 62);
    EXPECT_TRUE(objects_->AreUpdatesActive());
    logical(kMsgID_RemoveLogicalSystem, 62, kSystemChannel_Sim, 1);
    EXPECT_EQ(a->GetOwner(), 0);
    EXPECT_EQ(b->GetOwner(), 2);
    EXPECT_EQ(a->mResets, 1);
    EXPECT_EQ(b->mResets, 1);
    EXPECT_FALSE(objects_->AreUpdatesActive());

    // The recorder joins every update set; in a single-player game it starts the broadcast
    // (the rules then list it among the channel's systems).
    logical(kMsgID_AddLogicalSystem, 61, kSystemChannel_Sim, 3);
    EXPECT_FALSE(objects_->AreUpdatesActive());
    EXPECT_TRUE(KQSystemID::SetIncludesID(objects_->GetPendingSystems(0), 61));
    EXPECT_TRUE(KQSystemID::SetIncludesID(objects_->GetPendingSystems(1), 61));
    logical(kMsgID_RemoveLogicalSystem, 61, kSystemChannel_Sim, 3);
    EXPECT_FALSE(KQSystemID::SetIncludesID(objects_->GetPendingSystems(0), 61));
    ChangeGameState(GameState(6, 1), GameState(5, 1));
    logical(kMsgID_AddLogicalSystem, 61, kSystemChannel_Sim, 3);
    EXPECT_TRUE(objects_->AreUpdatesActive());
}

// What a console holds, to show that a refused message changed nothing.
std::string Fingerprint(const VokObjectMgr& objects) {
    // Two soldiers with updates off begin as "2-1 0:", that is count 2, updates off, highest id 1,
    // then object 0 with its owner, pending systems, deletion mark, team, member and avatar calls.
    // Crates that are no soldiers show only in the count, so the tests that use this make
    // soldiers.
    std::ostringstream out;
    out << objects.CountGameObjects() << (objects.AreUpdatesActive() ? "+" : "-") << objects.GetMaxGameObjectID();
    for (std::uint32_t id = 0; id <= objects.GetMaxGameObjectID(); ++id) {
        if (const auto* crate = dynamic_cast<const Soldier*>(objects.GetGameObject(id))) {
            out << " " << id << ":" << int(crate->GetOwner()) << "/" << objects.GetPendingSystems(id) << "/"
                << objects.IsMarkedForDeletion(id) << "/" << crate->mTeam << crate->mMember << crate->mAvatarCalls;
        }
    }
    return out.str();
}

// Plays client 1 and sends the messages from system 2, which is neither the master nor the owner
// of the objects. The last case comes from system 0 and is dropped all the same: the next test
// names 0 master of kSystemChannel_All before such an announcement counts.
TEST_F(ObjectMgrTest, MessagesFromAPeerWithoutTheRightChangeNothing) {
    BeSystem(1);
    ASSERT_NE(Make(0, 1, kClassID_TestSoldier), nullptr);
    ASSERT_NE(Make(1, 1, kClassID_TestSoldier), nullptr);
    const auto withIDs = [](std::uint16_t msgID, std::initializer_list<unsigned int> values) {
        KQGameMessage* msg = KQGameMessage::Create(msgID);
        for (unsigned int v : values) msg->AddPayload(v);
        return msg;
    };
    struct Case {
        const char* what;
        KQGameMessage* msg;
        KQSystemIDValue from;
    };
    KQGameMessage* owner = IDMessage(kMsgID_SetGameObjectOwner, 0);
    owner->AddPayload(static_cast<unsigned char>(2));
    KQGameMessage* activate = KQGameMessage::Create(kMsgID_ActivateUpdates);
    activate->AddPayload(true);
    KQGameMessage* within = withIDs(kMsgID_HumanChangeTeamWithinCompany, {0, 0, 1, 0, 2, 0, 3, 0});
    within->AddPayload(true);
    KQGameMessage* logical = KQGameMessage::Create(kMsgID_AddLogicalSystem);
    logical->AddPayload(static_cast<char>(62));
    logical->AddPayload(static_cast<unsigned char>(1));
    logical->AddPayload(static_cast<unsigned char>(1));
    const Case cases[] = {
        {"create", CreateMessage(kClassID_TestSoldier, 7, 2), 2},
        {"delete", IDMessage(kMsgID_DeleteGameObject, 0), 2},
        {"delete now", IDMessage(kMsgID_DeleteGameObjectNow, 0), 2},
        {"owner", owner, 2},
        {"activate", activate, 2},
        {"sync", KQGameMessage::Create(kMsgID_MasterSyncObjects), 2},
        {"swap", withIDs(kMsgID_SwapTeamMembers, {0, 0, 4, 5, 0, 1}), 2},
        {"teams", withIDs(kMsgID_HumanChangeTeams, {0, 0, 0, 4, 5, 0}), 2},
        {"member", withIDs(kMsgID_HumanChangeFireTeamMemberIndex, {0, 6, 0}), 2},
        {"within", within, 2},
        {"avatar", KQGameMessage::Create(kMsgID_LocalControlAvatar), 2},
        {"logical", logical, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Fingerprint(*objects_);
        log_.Clear();
        Arrive(c.msg, c.from);
        c.msg->Release();
        EXPECT_EQ(Fingerprint(*objects_), before);
        const std::string& text = log_.Text();
        EXPECT_NE(text.find(" - dropped "), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }

    // The same messages from the master take effect.
    KQGameMessage* teams = withIDs(kMsgID_HumanChangeTeams, {0, 0, 0, 4, 5, 0});
    Arrive(teams, 0);
    teams->Release();
    // Of the six numbers, the fourth is the new team, the fifth the new member index and the last
    // the object's id: object 0 moves to team 4 as member 5.
    EXPECT_EQ(static_cast<Soldier*>(objects_->GetGameObject(0))->mTeam, 4u);
    EXPECT_EQ(static_cast<Soldier*>(objects_->GetGameObject(0))->mMember, 5u);
}

// The host announces the systems of the game to each console (141 from the master of
// channel 0): on a client, the host's master scope on the simulation channel puts the host in
// the update sets of the client's own objects; the same from another console is dropped.
TEST_F(ObjectMgrTest, AClientTakesTheHostsAnnouncementOfItsSystems) {
    BeSystem(1);
    // The announcement is checked against the master of kSystemChannel_All, not that of the
    // simulation channel set by BeSystem, so this one has to be named too.
    rules_.SetMasterSystemID(kSystemChannel_All, 0);
    ASSERT_NE(Make(3, 1), nullptr);  // the client's own
    ASSERT_NE(Make(4, 0), nullptr);  // the host's
    const auto announce = [&](KQSystemIDValue from) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_AddLogicalSystem);
        msg->AddPayload(static_cast<unsigned char>(0));
        msg->AddPayload(static_cast<unsigned char>(kSystemChannel_Sim));
        msg->AddPayload(static_cast<unsigned char>(kSystemScope_Master));
        Arrive(msg, from);
        msg->Release();
    };
    log_.Clear();
    announce(2);
    EXPECT_FALSE(KQSystemID::SetIncludesID(objects_->GetPendingSystems(3), 0));
    EXPECT_NE(log_.Text().find(" - dropped "), std::string::npos) << log_.Text();
    log_.Clear();
    announce(0);
    EXPECT_TRUE(KQSystemID::SetIncludesID(objects_->GetPendingSystems(3), 0));
    EXPECT_FALSE(KQSystemID::SetIncludesID(objects_->GetPendingSystems(4), 0)) << "the host's own stay its own";
    EXPECT_EQ(log_.Text(), "");
}

// All cases in the table come from system 0, the master, so the sender's right is not what refuses
// them; only the content is wrong, with payloads missing, of another class or out of range.
TEST_F(ObjectMgrTest, MalformedMessagesFromTheMasterChangeNothing) {
    BeSystem(1);
    ASSERT_NE(Make(0, 1, kClassID_TestSoldier), nullptr);
    // The type of each argument decides the payload's class: 0u becomes an unsigned int, 0.0f a
    // float, "init" a text. The fold adds them from left to right.
    const auto build = [](std::uint16_t msgID, auto... payloads) {
        KQGameMessage* msg = KQGameMessage::Create(msgID);
        (msg->AddPayload(payloads), ...);
        return msg;
    };
    const unsigned short crate = kClassID_TestCrate;
    KQGameMessage* initOfWrongClass = build(kMsgID_CreateGameObject, crate, 5u, static_cast<char>(0), "init");
    KQGameMessage* idTooLarge = CreateMessage(kClassID_TestCrate, 70000, 0);
    // line: the refusal's own line; a malformed message is logged once per message id in
    // the run, so those cases check only that nothing changed.
    struct Case {
        const char* what;
        KQGameMessage* msg;
        const char* line;
    };
    const Case cases[] = {
        {"create without init", build(kMsgID_CreateGameObject, crate, 5u, static_cast<char>(0)), ""},
        {"create with a text for init", initOfWrongClass, ""},
        {"create id out of range", idTooLarge, "game object id 70000 out of range"},
        {"delete of a float", build(kMsgID_DeleteGameObject, 0.0f), ""},
        {"owner out of range", build(kMsgID_SetGameObjectOwner, 0u, static_cast<unsigned char>(200)), "owner 200 out of range"},
        {"owner without owner", build(kMsgID_SetGameObjectOwner, 0u), ""},
        {"activate of an int", build(kMsgID_ActivateUpdates, 1), ""},
        {"swap short", build(kMsgID_SwapTeamMembers, 0u, 0u, 1u), ""},
        {"within without flag", build(kMsgID_HumanChangeTeamWithinCompany, 0u, 0u, 1u, 0u, 1u, 0u, 1u, 0u), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Fingerprint(*objects_);
        log_.Clear();
        Arrive(c.msg, 0);
        c.msg->Release();
        EXPECT_EQ(Fingerprint(*objects_), before);
        // An empty line is found in any text, so this check does nothing for the cases that give
        // none.
        EXPECT_NE(log_.Text().find(c.line), std::string::npos) << log_.Text();
        EXPECT_TRUE(fatal_.None());
    }
    const auto logical = [&](std::uint8_t system) {
        KQGameMessage* msg = build(kMsgID_AddLogicalSystem, static_cast<char>(system), static_cast<unsigned char>(1),
                                   static_cast<unsigned char>(1));
        log_.Clear();
        SendLocal(msg);
    };
    const std::string before = Fingerprint(*objects_);
    logical(99);
    EXPECT_EQ(log_.Text(), "VokObjectMgr::HandleAddLogicalSystem - system 99 out of range, ignored\n");
    EXPECT_EQ(Fingerprint(*objects_), before);
}

// Plays console 2, where object 3 belongs to system 1, so both the owner and the master are other
// systems. States that arrive before Activate are held, one for each object; after it they are
// read at once.
TEST_F(ObjectMgrTest, AStateUpdateIsTakenOnlyFromTheOwnerOrTheMasterAndKeptUntilUpdatesAreOn) {
    BeSystem(2);
    Crate* crate = Make(3, 1);
    Make(4, 1);
    const auto update = [&](std::uint32_t id, KQSystemIDValue from, int value) {
        KQGameMessage* msg = IDMessage(kMsgID_UpdateSimDynamic, id);
        msg->AddPayload(true);
        msg->AddPayload(value);
        log_.Clear();
        Arrive(msg, from);
        msg->Release();
    };
    // Before the updates are on (the host's full synchronisation of a loading console),
    // each object's latest state waits; one that goes before then takes its state along.
    update(3, 1, 4);
    // Replaces the owner's 4 from the line above, while the 7 from system 9 is not kept. Object 4
    // gets a state too and is then deleted, so only one state is left to apply.
    update(3, 0, 5);
    update(3, 9, 7);
    update(4, 0, 2);
    EXPECT_EQ(crate->mUpdatesRead, 0);
    EXPECT_EQ(log_.Text().find("discarding"), std::string::npos) << log_.Text();
    SendLocal(IDMessage(kMsgID_DeleteGameObjectNow, 4));
    log_.Clear();
    Activate(true);
    EXPECT_EQ(crate->mUpdatesRead, 1);
    EXPECT_EQ(crate->mState.mValue, 5) << "the latest from the master; a third system's is never kept";
    EXPECT_NE(log_.Text().find("=== Applied 1 object states that arrived before the updates ==="), std::string::npos)
        << log_.Text();

    update(3, 1, 4);
    EXPECT_EQ(crate->mState.mValue, 4) << "from the owner";
    update(3, 0, 6);
    EXPECT_EQ(crate->mState.mValue, 6) << "from the master";
    BeSystem(1);
    update(3, 2, 8);
    EXPECT_EQ(crate->mState.mValue, 6) << "from a third system";
    EXPECT_NE(log_.Text().find("dropped"), std::string::npos);
    EXPECT_EQ(crate->mUpdatesRead, 3);
}

// Covers three ways to miss a handler: an id out of range, an object that registered nothing for
// the message, and a message without an id. The two logged texts name the message by number, 436
// and 443, so they change if the message ids do.
TEST_F(ObjectMgrTest, PerObjectMessagesWithoutAHandlerAreLoggedAndDropped) {
    Make(2, 0);
    log_.Clear();
    SendLocal(IDMessage(kMsgID_UpdateSimDynamic, 70000));
    EXPECT_EQ(log_.Text(),
              "HOLY LIVING, uh, fudge!  \n"
              "VokObjectMgr::HandleGameObjectMessage()  Message 436 received for invalid game object id: 70000\n");
    log_.Clear();
    KQGameMessage* unknown = IDMessage(kMsgID_UpdateSimGun, 2);
    objects_->HandleGameObjectMessage(unknown);
    unknown->Release();
    EXPECT_EQ(log_.Text(), "VokObjectMgr::HandleGameObjectMessage() unregistered message id: 443 sent to game object id: 2\n");
    log_.Clear();
    SendLocal(KQGameMessage::Create(kMsgID_UpdateSimDynamic));  // no id at all: dropped
    EXPECT_EQ(log_.Text().find("HOLY"), std::string::npos);
}

// The registry owns a handler from the call on, even when it returns false, so the caller must not
// delete or reuse it. Counted counts its own Delete calls to show that each handler is released
// exactly once.
TEST_F(ObjectMgrTest, HandlerRegistrationsOutOfRangeAreRefusedAndTheHandlerDeleted) {
    class Counted : public IKQGameObjectMessageHandler {
    public:
        explicit Counted(int& deleted) : mDeleted(deleted) {}
        void HandleMessage(KQGameMessage*) override {}
        void Delete() override {
            ++mDeleted;
            delete this;
        }
        int& mDeleted;
    };
    int deleted = 0;
    EXPECT_FALSE(objects_->RegisterGameObjectMessageHandler(kMsgID_UpdateSimGun, 70000, new Counted(deleted), true));
    EXPECT_FALSE(objects_->RegisterGameObjectMessageHandler(0xFFFF, 1, new Counted(deleted), true));
    EXPECT_EQ(deleted, 2);
    // An id above every object's still gets a table that reaches it.
    EXPECT_TRUE(objects_->RegisterGameObjectMessageHandler(kMsgID_UpdateSimGun, 500, new Counted(deleted), true));
    // No object exists, so 500 is above the highest id: the registry asserts but still takes the
    // handler, and the unregistering below deletes it.
    EXPECT_TRUE(Asserted("gid <= mMaxGameObjectID"));
    objects_->UnregisterGameObjectMessageHandler(kMsgID_UpdateSimGun, 500);
    EXPECT_EQ(deleted, 3);
}

// Covers both places that look for forgotten handlers: the deletion of one object, which reports
// the message the handler was for, and the shutdown, which finds a handler under an id that no
// longer has an object.
TEST_F(ObjectMgrTest, HandlersLeftBehindAreReportedAndRemoved) {
    Make(1, 0, kClassID_TestLeaky);
    log_.Clear();
    SendLocal(IDMessage(kMsgID_DeleteGameObjectNow, 1));
    EXPECT_EQ(log_.Text(), "[ERROR] VokObjectMgr::AssertRegisteredHandlers() game object id 1 did not clean up handler "
                           "for messageID 443 name: kMsgID_UpdateSimGun\n");
    EXPECT_TRUE(Asserted("false && \"handler left behind\""));
    log_.Clear();
    SendLocal(IDMessage(kMsgID_UpdateSimGun, 1));
    EXPECT_NE(log_.Text().find("received for invalid game object id: 1"), std::string::npos);

    class Stray : public IKQGameObjectMessageHandler {
    public:
        void HandleMessage(KQGameMessage*) override {}
        void Delete() override { delete this; }
    };
    objects_->RegisterGameObjectMessageHandler(kMsgID_UpdateSimGun, 1, new Stray, true);
    log_.Clear();
    objects_->Shutdown();
    EXPECT_EQ(log_.Text(), "VokObjectMgr::ClearGameObjectMessageHandlers()  did not clean up game object id: 1\n");
}

TEST_F(ObjectMgrTest, MembershipMessagesMoveSoldiersInTheForce) {
    auto* a = static_cast<Soldier*>(Make(0, 0, kClassID_TestSoldier));
    auto* b = static_cast<Soldier*>(Make(1, 0, kClassID_TestSoldier));
    a->mTeam = 1, a->mMember = 2, b->mTeam = 3, b->mMember = 4;
    const auto send = [&](std::uint16_t msgID, std::initializer_list<unsigned int> values, bool flag = false) {
        KQGameMessage* msg = KQGameMessage::Create(msgID);
        for (unsigned int v : values) msg->AddPayload(v);
        if (msgID == kMsgID_HumanChangeTeamWithinCompany) msg->AddPayload(flag);
        SendLocal(msg);
    };
    // The last two numbers are the objects. They trade places in full: a goes from team 1, member
    // 2 to 3 and 4, and b gets 1 and 2. The nines fill places that have no effect here, so a
    // handler reading the wrong payload would show a 9.
    send(kMsgID_SwapTeamMembers, {9, 9, 1, 3, 0, 1});
    EXPECT_EQ(a->mTeam, 3u);
    EXPECT_EQ(a->mMember, 4u);
    EXPECT_EQ(b->mTeam, 1u);
    EXPECT_EQ(b->mMember, 2u);
    send(kMsgID_HumanChangeTeams, {9, 9, 9, 7, 8, 1});
    EXPECT_EQ(b->mTeam, 7u);
    EXPECT_EQ(b->mMember, 8u);
    send(kMsgID_HumanChangeFireTeamMemberIndex, {9, 5, 0});
    EXPECT_EQ(a->mMember, 5u);
    // Payloads 2, 4, 6 and 7, counted from 0, are platoon, team, member index and object id; the
    // bool after them sets mMoving.
    send(kMsgID_HumanChangeTeamWithinCompany, {9, 9, 2, 9, 6, 9, 1, 0}, true);
    EXPECT_EQ(a->mPlatoon, 2u);
    EXPECT_EQ(a->mTeam, 6u);
    EXPECT_EQ(a->mMember, 1u);
    EXPECT_TRUE(a->mMoving);
    // No soldier under the id: nothing happens.
    send(kMsgID_HumanChangeFireTeamMemberIndex, {9, 5, 40});
    EXPECT_TRUE(Asserted("human"));
}

TEST_F(ObjectMgrTest, LocalControlAvatarReachesEveryObject) {
    Crate* a = Make(0, 0);
    Crate* b = Make(4, 1);
    SendLocal(KQGameMessage::Create(kMsgID_LocalControlAvatar));
    EXPECT_EQ(a->mAvatarCalls, 1);
    EXPECT_EQ(b->mAvatarCalls, 1);
}

// The step from phase 6 to phase 3 empties the registry and also turns the updates off, so no
// object and no broadcast is carried into the front end.
TEST_F(ObjectMgrTest, LeavingTheMissionForTheFrontEndEmptiesTheRegistry) {
    Make(0, 0);
    Make(1, 0);
    Activate(true);
    ChangeGameState(GameState(3, 2), GameState(6, 2));
    EXPECT_EQ(objects_->CountGameObjects(), 0u);
    EXPECT_FALSE(objects_->AreUpdatesActive());
    EXPECT_EQ(Crate::Alive(), 0);
    EXPECT_EQ(objects_->GetMaxGameObjectID(), 1u) << "the highest id survives";
}

// The form starts with the highest id and the count, 4 bytes each; then each object has a 4-byte
// id, a 2-byte class and its own data, here just its id again. Two objects take 8 + 2 * 10 = 28
// bytes, low byte first.
TEST_F(ObjectMgrTest, TheStreamFormListsEveryObjectByIdAndReadsBack) {
    Make(2, 0);
    Make(5, 1, kClassID_TestSoldier);
    std::ostringstream out;
    objects_->Write(out);
    const std::string bytes = out.str();
    EXPECT_EQ(bytes, tavrin::test::Bytes({5, 0, 0, 0, 2, 0, 0, 0,                  // highest id, count
                                          2, 0, 0, 0, 240, 0, 2, 0, 0, 0,          // id 2, class, object
                                          5, 0, 0, 0, 241, 0, 5, 0, 0, 0}));
    objects_->Reset();
    created_ = CreatedListener();
    std::istringstream in(bytes);
    objects_->Read(in);
    EXPECT_EQ(objects_->CountGameObjects(), 2u);
    EXPECT_EQ(objects_->GetGameObjectClassID(5), kClassID_TestSoldier);
    EXPECT_EQ(objects_->GetGameObject(2)->GetOwner(), 0);
    EXPECT_EQ(created_.mCount, 2);
    // A record over an existing object reads into it.
    std::istringstream again(bytes);
    objects_->Read(again);
    EXPECT_EQ(objects_->CountGameObjects(), 2u);
    EXPECT_EQ(created_.mCount, 2);
}

// Each case breaks the form at a later point: the header, the count, the id, the class, the
// object's own data and last the id inside it, which says 7 in the record of object 1. In the
// third, the bytes 0, 0, 1, 0 are 65536, one above the highest id.
TEST_F(ObjectMgrTest, ABrokenStreamFormIsRefusedWithALine) {
    using tavrin::test::Bytes;
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"cut header", Bytes({1, 0, 0}), "stream ends early"},
        {"count past the bytes", Bytes({1, 0, 0, 0, 200, 0, 0, 0}), "object count 200 out of range"},
        {"id out of range", Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 240, 0}), "game object id 65536 out of range"},
        {"unknown class", Bytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 200, 0, 1, 0, 0, 0}),
         "VokObjectMgr: Could not create object 1 with class 200"},
        {"object cut", Bytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 240, 0, 1, 0}), "object 1 could not be read"},
        {"object names another id", Bytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 240, 0, 7, 0, 0, 0}),
         "object 1 could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        objects_->Reset();
        log_.Clear();
        std::istringstream in(c.bytes);
        EXPECT_THROW(objects_->Read(in), KQFileException);
        EXPECT_NE(log_.Text().find(c.line), std::string::npos) << log_.Text();
        EXPECT_EQ(objects_->CountGameObjects(), 0u);
        EXPECT_EQ(Crate::Alive(), 0);
        EXPECT_TRUE(fatal_.None());
        // The check refuses it too, with the same line, and makes nothing.
        log_.Clear();
        std::istringstream check(c.bytes);
        EXPECT_FALSE(objects_->CheckStream(check));
        EXPECT_NE(log_.Text().find(c.line), std::string::npos) << log_.Text();
        EXPECT_EQ(Crate::Alive(), 0);
    }
}

// CheckStream is Read without effects: it makes objects to try the data on and releases them
// before it returns. The live objects with the same ids stay as they are and no creation is
// announced.
TEST_F(ObjectMgrTest, TheCheckOfAStreamFormReadsItIntoScratchObjectsAndChangesNothing) {
    Make(2, 0);
    Make(5, 1, kClassID_TestSoldier);
    std::ostringstream out;
    objects_->Write(out);
    const std::string bytes = out.str();
    created_ = CreatedListener();
    std::istringstream whole(bytes);
    EXPECT_TRUE(objects_->CheckStream(whole));
    EXPECT_EQ(objects_->CountGameObjects(), 2u);
    EXPECT_EQ(Crate::Alive(), 2) << "the scratch objects are gone again";
    EXPECT_EQ(created_.mCount, 0);
    // Every cut fails, and so does a count below the objects the part holds.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        // Lengths 0 to 27 are tried; only the full 28 bytes pass.
        std::istringstream cut(bytes.substr(0, length));
        EXPECT_FALSE(objects_->CheckStream(cut)) << length;
    }
    std::string fewer = bytes;
    // Byte 4 is the low byte of the count, right after the 4-byte highest id. Making it 1 leaves
    // the second object's 10 bytes unread, which the check refuses.
    fewer[4] = 1;
    std::istringstream less(fewer);
    log_.Clear();
    EXPECT_FALSE(objects_->CheckStream(less));
    EXPECT_NE(log_.Text().find("bytes after the last of 1 objects"), std::string::npos) << log_.Text();
    EXPECT_EQ(objects_->CountGameObjects(), 2u);
    EXPECT_EQ(Crate::Alive(), 2);
}

}  // namespace
}  // namespace sim_test
