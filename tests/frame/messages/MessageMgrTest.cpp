#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/IKQPerfLabels.h"

namespace {

using bus_test::BusTest;
using bus_test::Log;
using bus_test::MessageRef;

constexpr std::uint16_t kID = kMsgID_Quit;
constexpr std::uint16_t kOtherID = kMsgID_Forward;

// A processing object: logs "<name>" (or "<name>:<payload 0>") and then runs its action.
struct Listener {
    std::string mName;
    std::function<void(KQGameMessage*)> mAction;

    explicit Listener(std::string name, std::function<void(KQGameMessage*)> action = {})
        : mName(std::move(name)), mAction(std::move(action)) {}
    ~Listener() {
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get()) {
            EXPECT_FALSE(mgr->IsProcessorRegistered(this)) << mName;
        }
    }

    void Handle(KQGameMessage* msg) {
        const KQObject* first = msg->GetPayloadChecked(0, kClassID_KQInt);
        Log().push_back(first ? mName + ":" + std::to_string(first->GetInt()) : mName);
        if (mAction) mAction(msg);
    }
    void Register(std::uint16_t id, std::int32_t priority = 0) {
        KQGameMessageHandler<Listener>::Register(this, id, &Listener::Handle, priority);
    }
    void Register(std::uint16_t id, KQSenderRights rights) {
        KQGameMessageHandler<Listener>::Register(this, id, &Listener::Handle, rights);
    }
    void Unregister(std::uint16_t id) { IKQGameMessageMgr::Get()->UnregisterProcessor(id, this); }
};

class MessageMgrTest : public BusTest {
protected:
    void Send(std::uint16_t id, int payload = -1) {
        MessageRef msg(id);
        if (payload >= 0) msg->AddPayload(payload);
        IKQGameMessageMgr::Send(msg.get());
    }
    static std::vector<std::string> Take() {
        std::vector<std::string> log = Log();
        Log().clear();
        return log;
    }
    using Strings = std::vector<std::string>;
};

TEST_F(MessageMgrTest, ManagerSetUp) {
    EXPECT_EQ(IKQGameMessageMgr::Get(), mgr_);
    EXPECT_EQ(KQGameMessageMgr::Create(), mgr_);
    EXPECT_STREQ(mgr_->GetName(), "Messaging");
    EXPECT_EQ(mgr_->GetClassID(), 180);
    EXPECT_EQ(mgr_->GetMaxMessageID(), 2356);
    EXPECT_TRUE(mgr_->IsInitialized());
    EXPECT_STREQ(mgr_->GetMessageName(1), "kMsgID_Forward");
    for (std::uint16_t id : {kMsgID_GameStateRequest, kMsgID_GameStateChanged, kMsgID_Reset, kMsgID_BufferMessages})
        EXPECT_EQ(mgr_->GetProcessorCount(id), 1) << id;
    EXPECT_TRUE(mgr_->IsProcessorRegistered(mgr_));

    // The message class is registered: messages can be made by class id.
    KQStreamable* made = IKQClassUtils::Get()->CreateObject(179);
    ASSERT_NE(dynamic_cast<KQGameMessage*>(made), nullptr);
    static_cast<KQGameMessage*>(made)->Release();
}

TEST_F(MessageMgrTest, PriorityOrderAndReRegistration) {
    Listener first("first"), high("high"), second("second"), low("low");
    first.Register(kID, 0);
    high.Register(kID, 100);
    second.Register(kID, 0);
    low.Register(kID, -100);
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"high", "second", "first", "low"}));

    // Again for the same id: one record, placed by the new priority.
    first.Register(kID, 100);
    EXPECT_EQ(mgr_->GetProcessorCount(kID), 4);
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"first", "high", "second", "low"}));

    for (Listener* l : {&first, &high, &second, &low}) l->Unregister(kID);
    EXPECT_EQ(mgr_->GetProcessorCount(kID), 0);
    Send(kID);
    EXPECT_TRUE(Take().empty()) << "an id without processors is dropped";
}

TEST_F(MessageMgrTest, AHandlerOfItsOwnMakingIsCalledThroughHandleMessage) {
    // A handler written against the interface alone, beside the usual bound ones.
    struct OwnHandler : IKQGameMessageHandler {
        int* mCalls;
        explicit OwnHandler(int* calls) : mCalls(calls) {}
        void HandleMessage(KQGameMessage* msg) override {
            ++*mCalls;
            Log().push_back("own:" + std::to_string(msg->GetPayloadInt(0)));
        }
        bool IsFor(const void* object) const override { return object == mCalls; }
        void Delete() override { delete this; }
        const void* GetObject() const override { return mCalls; }
    };
    int calls = 0;
    Listener before("before"), after("after");
    before.Register(kID, 10);
    mgr_->RegisterProcessor(kID, new OwnHandler(&calls), 5, true);
    after.Register(kID, 0);
    Send(kID, 7);
    EXPECT_EQ(Take(), (Strings{"before:7", "own:7", "after:7"}));
    EXPECT_EQ(calls, 1);
    mgr_->UnregisterProcessor(kID, &calls);
    before.Unregister(kID);
    after.Unregister(kID);
}

TEST_F(MessageMgrTest, AnotherConsolesMessageReachesOnlyTheProcessorsWhoseRightsItsSenderHas) {
    // This console is system 2 of three; system 0 is the host.
    PlayThreeSystems(2, false);
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, 0);
    constexpr std::uint16_t kRighted = 2301;  // an id no other test refuses
    Listener local("local"), host("host"), owner("owner"), anyone("anyone");
    local.Register(kRighted);  // no rights: this console only
    host.Register(kRighted, KQSenderRights::Host());
    owner.Register(kRighted, KQSenderRights::HostOrOwner());
    anyone.Register(kRighted, KQSenderRights::Anyone());
    const auto arrive = [&](KQSystemIDValue from) {
        MessageRef msg(kRighted);
        msg->AddPayload(static_cast<int>(from));
        msg->SetSender(from);
        msg->SetIncoming();
        mgr_->SendNow(msg.get(), false);
    };
    Send(kRighted, 9);  // made here: every processor
    EXPECT_EQ(Take(), (Strings{"anyone:9", "owner:9", "host:9", "local:9"}));
    log_.Clear();
    arrive(0);
    EXPECT_EQ(Take(), (Strings{"anyone:0", "owner:0", "host:0"}));
    EXPECT_NE(log_.Text().find("KQGameMessageMgr - dropped "), std::string::npos) << log_.Text();
    EXPECT_NE(log_.Text().find(" (2301) from system 0: local only\n"), std::string::npos) << log_.Text();
    log_.Clear();
    arrive(1);
    EXPECT_EQ(Take(), (Strings{"anyone:1", "owner:1"}));
    EXPECT_NE(log_.Text().find(" (2301) from system 1: master of channel 1\n"), std::string::npos)
        << log_.Text();
    // The same refusals again write nothing new.
    log_.Clear();
    arrive(1);
    EXPECT_EQ(Take(), (Strings{"anyone:1", "owner:1"}));
    EXPECT_EQ(log_.Text(), "");
    // A message that names this console as its sender passes only anyone.
    arrive(2);
    EXPECT_EQ(Take(), (Strings{"anyone:2"}));
    for (Listener* each : {&local, &host, &owner, &anyone}) each->Unregister(kRighted);
}

TEST_F(MessageMgrTest, ChangesDuringDispatch) {
    Listener late("late");
    Listener a("a"), c("c");
    Listener self("self", [&](KQGameMessage*) { self.Unregister(kID); });
    Listener removesLater("removesLater", [&](KQGameMessage*) { c.Unregister(kID); });
    Listener removesEarlier("removesEarlier", [&](KQGameMessage*) { a.Unregister(kID); });
    Listener adds("adds", [&](KQGameMessage*) { late.Register(kID, -50); });

    // Order: a, removesEarlier, removesLater, adds, c; the new one lands last.
    c.Register(kID, 10);
    adds.Register(kID, 20);
    removesLater.Register(kID, 30);
    removesEarlier.Register(kID, 40);
    a.Register(kID, 50);
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"a", "removesEarlier", "removesLater", "adds", "late"}));
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"removesEarlier", "removesLater", "adds", "late"}));

    // A processor that removes itself ends the dispatch of that message.
    self.Register(kID, 25);
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"removesEarlier", "removesLater", "self"}));
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"removesEarlier", "removesLater", "adds", "late"}));

    for (Listener* l : {&late, &a, &c, &removesLater, &removesEarlier, &adds}) l->Unregister(kID);
}

TEST_F(MessageMgrTest, RemovingItselfAndRegisteringAnotherEndsTheDispatch) {
    // The freed record is the next one handed out by the pool, so the new registration
    // reuses it, now ahead of "after"; the dispatch must not follow it there.
    Listener replacement("replacement"), after("after");
    Listener swapper("swapper", [&](KQGameMessage*) {
        swapper.Unregister(kID);
        replacement.Register(kID, 20);
    });
    swapper.Register(kID, 10);
    after.Register(kID, 0);
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"swapper"}));
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"replacement", "after"}));
    replacement.Unregister(kID);
    after.Unregister(kID);
}

TEST_F(MessageMgrTest, AFirstProcessorThatRemovesItselfEndsTheDispatch) {
    // The list's first record is called on a path of its own, which reads the record's
    // free count only when another record follows it (a freed one is followed by none).
    Listener after("after");
    Listener first("first", [&](KQGameMessage*) { first.Unregister(kID); });
    first.Register(kID, 10);
    after.Register(kID, 0);
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"first"}));
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"after"}));
    after.Unregister(kID);
}

TEST_F(MessageMgrTest, SendFromAProcessorIsDispatchedAtOnce) {
    Listener inner("inner");
    Listener outer("outer", [&](KQGameMessage* msg) {
        if (msg->GetPayloadCount() == 0) Send(kOtherID, 1);
    });
    Listener outer2("outer2");
    outer.Register(kID, 1);
    outer2.Register(kID, 0);
    inner.Register(kOtherID);
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"outer", "inner:1", "outer2"}));
    outer.Unregister(kID);
    outer2.Unregister(kID);
    inner.Unregister(kOtherID);
}

TEST_F(MessageMgrTest, NestedDispatchesFollowRemovalsAtEveryLevel) {
    // An inner dispatch removes the record the outer one stands at: the outer one ends
    // there, and the inner one goes on. A removal deeper down still reaches every level.
    Listener last("last"), innerTail("innerTail");
    Listener outer("outer", [&](KQGameMessage* msg) {
        if (msg->GetPayloadCount() == 0) Send(kOtherID, 1);
    });
    Listener remover("remover", [&](KQGameMessage*) { outer.Unregister(kID); });
    outer.Register(kID, 10);
    last.Register(kID, 0);
    remover.Register(kOtherID, 10);
    innerTail.Register(kOtherID, 0);
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"outer", "remover:1", "innerTail:1"}));
    Send(kID);
    EXPECT_EQ(Take(), (Strings{"last"}));
    last.Unregister(kID);
    remover.Unregister(kOtherID);
    innerTail.Unregister(kOtherID);
}

TEST_F(MessageMgrTest, ProcessorMayDeleteTheMessageSendersReferenceOnly) {
    // HandleNoRef hands the caller's reference over.
    Listener l("l");
    l.Register(kID);
    KQGameMessage* msg = KQGameMessage::Create(kID);
    msg->AddRef();
    mgr_->HandleNoRef(msg);
    EXPECT_EQ(msg->GetRefCount(), 1);
    msg->Release();
    EXPECT_EQ(Take(), (Strings{"l"}));
    l.Unregister(kID);
}

TEST_F(MessageMgrTest, PostedMessagesWaitForTheUpdate) {
    Listener chained("chained");
    Listener poster("poster", [&](KQGameMessage* msg) {
        if (msg->GetPayloadInt(0) == 1) {
            MessageRef next(kOtherID);
            next->AddPayload(2);
            IKQGameMessageMgr::Post(next.get());
        }
    });
    poster.Register(kID);
    chained.Register(kOtherID);

    MessageRef msg(kID);
    msg->AddPayload(1);
    IKQGameMessageMgr::Post(msg.get());
    EXPECT_EQ(msg->GetRefCount(), 3) << "the caller's, the manager's and the queue's";
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(mgr_->GetPostedCount(), 1);
    mgr_->Update();
    EXPECT_EQ(Take(), (Strings{"poster:1", "chained:2"})) << "a message posted meanwhile goes out in the same update";
    EXPECT_EQ(msg->GetRefCount(), 1);
    mgr_->Update();
    EXPECT_TRUE(Take().empty());
    poster.Unregister(kID);
    chained.Unregister(kOtherID);
}

TEST_F(MessageMgrTest, PostingTheSameMessageTwiceIsRefused) {
    Listener l("l");
    l.Register(kID);
    MessageRef msg(kID);
    IKQGameMessageMgr::Post(msg.get());
    IKQGameMessageMgr::Post(msg.get());
    EXPECT_TRUE(Asserted("msg->mQueue == NULL"));
    EXPECT_EQ(mgr_->GetPostedCount(), 1);
    mgr_->Update();
    EXPECT_EQ(Take(), (Strings{"l"}));
    EXPECT_EQ(msg->GetRefCount(), 1);
    l.Unregister(kID);
}

TEST_F(MessageMgrTest, BufferRequests) {
    Listener l("l");
    l.Register(kID);
    auto request = [&](bool open) {
        MessageRef msg(kMsgID_BufferMessages);
        msg->AddPayload(open);
        mgr_->SendNow(msg.get(), false);
    };

    request(true);
    EXPECT_EQ(mgr_->GetBufferRequestCount(), 1);
    for (int i = 1; i <= 3; ++i) Send(kID, i);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(mgr_->GetBufferedCount(), 3);

    // SendNow and posted messages are not held back.
    MessageRef direct(kID);
    direct->AddPayload(9);
    mgr_->SendNow(direct.get(), false);
    EXPECT_EQ(Take(), (Strings{"l:9"}));

    // A close that arrives through the buffered path is held back itself.
    MessageRef heldClose(kMsgID_BufferMessages);
    heldClose->AddPayload(false);
    IKQGameMessageMgr::Send(heldClose.get());
    EXPECT_EQ(mgr_->GetBufferRequestCount(), 1);
    EXPECT_EQ(mgr_->GetBufferedCount(), 4);

    MessageRef postedClose(kMsgID_BufferMessages);
    postedClose->AddPayload(false);
    IKQGameMessageMgr::Post(postedClose.get());
    mgr_->Update();
    // The posted close releases the three and the held close, which then finds the
    // count at 0: it asserts and changes nothing.
    EXPECT_EQ(Take(), (Strings{"l:1", "l:2", "l:3"}));
    EXPECT_EQ(mgr_->GetBufferRequestCount(), 0);
    EXPECT_EQ(mgr_->GetBufferedCount(), 0);
    EXPECT_TRUE(Asserted("mBufferRequestCount > 0"));

    // The count never drops below 0, so the next request buffers again.
    request(false);
    EXPECT_EQ(mgr_->GetBufferRequestCount(), 0);
    request(true);
    Send(kID, 4);
    EXPECT_TRUE(Log().empty());
    request(false);
    EXPECT_EQ(Take(), (Strings{"l:4"}));

    // A request without its boolean is logged and ignored.
    MessageRef malformed(kMsgID_BufferMessages);
    mgr_->SendNow(malformed.get(), false);
    EXPECT_EQ(mgr_->GetBufferRequestCount(), 0);
    EXPECT_NE(log_.Text().find("buffer request without its boolean payload"), std::string::npos);
    l.Unregister(kID);
}

TEST_F(MessageMgrTest, RemoteDestinationsReachTheNetworkFirst) {
    PlayThreeSystems(0, true);
    Listener l("l");
    l.Register(kID, KQSenderRights::Anyone());  // the routing, whoever sends

    MessageRef both(kID);
    both->SetDestinationAll(kSystemChannel_Sim);
    IKQGameMessageMgr::Send(both.get(), true);
    EXPECT_EQ(Take(), (Strings{"net:" + std::to_string(kID) + "!", "l"}));

    MessageRef remoteOnly(kID);
    remoteOnly->SetDestinationSystem(2);
    IKQGameMessageMgr::Send(remoteOnly.get());
    EXPECT_EQ(Take(), (Strings{"net:" + std::to_string(kID)})) << "not dispatched here";

    // Posted, the same message is delivered here at the update and never sent.
    IKQGameMessageMgr::Post(remoteOnly.get());
    EXPECT_TRUE(Log().empty());
    mgr_->Update();
    EXPECT_EQ(Take(), (Strings{"l"}));

    // A message from another console is for this one, whatever its destination.
    MessageRef incoming(kID);
    incoming->SetDestinationSystem(2);
    incoming->SetSender(1);
    incoming->SetIncoming();
    IKQGameMessageMgr::Send(incoming.get());
    EXPECT_EQ(Take(), (Strings{"l"}));

    // Without a network manager remote destinations simply go nowhere.
    IKQRemoteSender::Set(nullptr);
    IKQGameMessageMgr::Send(remoteOnly.get());
    EXPECT_TRUE(Take().empty());
    IKQRemoteSender::Set(&network_);
    l.Unregister(kID);
}

TEST_F(MessageMgrTest, AMessageIsRoutedByThisConsolesIdAtTheSend) {
    // A new message names the console it was made on alone; the send compares that with
    // the id the console has when it sends.
    PlayThreeSystems(0, true);
    Listener l("l");
    l.Register(kID);
    MessageRef made(kID);
    IKQGameMessageMgr::Send(made.get());
    EXPECT_EQ(Take(), (Strings{"l"}));

    rules_.SetLocalSystemID(1);
    IKQGameMessageMgr::Send(made.get());
    EXPECT_EQ(Take(), (Strings{"net:" + std::to_string(kID)})) << "system 0 is another console now";

    rules_.SetLocalSystemID(kSystemID_Undefined);
    IKQGameMessageMgr::Send(made.get());
    EXPECT_EQ(Take(), (Strings{"net:" + std::to_string(kID)})) << "a console without an id is named by no set";
    EXPECT_TRUE(asserts_.None());
    l.Unregister(kID);
}

TEST_F(MessageMgrTest, LocalSendsAndPostsNarrowTheDestination) {
    PlayThreeSystems(1, true);
    Listener l("l");
    l.Register(kID);
    MessageRef msg(kID);
    msg->SetDestinationAll(kSystemChannel_Sim);
    IKQGameMessageMgr::SendLocal(msg.get());
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x2u);
    EXPECT_EQ(Take(), (Strings{"l"}));
    msg->SetDestinationAll(kSystemChannel_Sim);
    IKQGameMessageMgr::SendScope0(kSystemChannel_Sim, msg.get());
    EXPECT_EQ(Take(), (Strings{"net:" + std::to_string(kID), "l"}));
    l.Unregister(kID);
}

TEST_F(MessageMgrTest, MasterSendsOnlyOnTheMaster) {
    Listener l("l");
    l.Register(kID);
    const std::string net = "net:" + std::to_string(kID);

    PlayThreeSystems(1, false);  // a client
    MessageRef msg(kID);
    IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg.get());
    EXPECT_EQ(msg->GetDestinationSystemIDSet(), 0x7u) << "the destination is set all the same";
    IKQGameMessageMgr::MasterPostAll(kSystemChannel_Sim, msg.get());
    IKQGameMessageMgr::MasterPostScope0(kSystemChannel_Sim, msg.get());
    mgr_->Update();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(msg->GetRefCount(), 1);

    PlayThreeSystems(0, true);  // the host
    IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg.get());
    EXPECT_EQ(Take(), (Strings{net, "l"}));

    // MasterPost: to the network at once, here at the next update, even when this
    // system is not in the destination.
    msg->SetDestinationSystem(2);
    mgr_->MasterPost(kSystemChannel_Sim, msg.get(), true);
    EXPECT_EQ(Take(), (Strings{net + "!"}));
    mgr_->Update();
    EXPECT_EQ(Take(), (Strings{"l"}));

    // Only the channel asked about counts.
    rules_.SetMaster(kSystemChannel_Players, false);
    IKQGameMessageMgr::MasterSendScope3(kSystemChannel_Players, msg.get());
    EXPECT_TRUE(Take().empty());
    l.Unregister(kID);
}

TEST_F(MessageMgrTest, RegistrationsThatCannotBeStoredAreRefused) {
    Listener l("l");
    l.Register(0);
    l.Register(2357);
    EXPECT_TRUE(Asserted("id > 0"));
    EXPECT_TRUE(Asserted("id <= mMaxMessageID"));
    EXPECT_FALSE(mgr_->IsProcessorRegistered(&l)) << "and the owned handlers deleted (the leak check sees it)";
    l.Register(2356);
    EXPECT_TRUE(mgr_->IsProcessorRegistered(&l));
    l.Unregister(2356);
    l.Unregister(2356);  // nothing left: nothing happens
    EXPECT_FALSE(mgr_->IsProcessorRegistered(&l));
}

TEST_F(MessageMgrTest, ShutdownRemovesEveryRecord) {
    Listener a("a"), b("b");
    a.Register(kID);
    b.Register(kOtherID, 100);
    // A handler the manager does not own survives the shutdown.
    KQGameMessageHandler<Listener> kept(&b, &Listener::Handle);
    mgr_->RegisterProcessorShort(kMsgID_Reset, &kept, 0);
    mgr_->Shutdown();
    EXPECT_TRUE(mgr_->IsShutdown());
    EXPECT_FALSE(mgr_->IsProcessorRegistered(&a));
    EXPECT_FALSE(mgr_->IsProcessorRegistered(&b));
    EXPECT_EQ(mgr_->GetProcessorCount(kMsgID_BufferMessages), 0);
    Send(kID);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(kept.GetObject(), &b);
}

TEST_F(MessageMgrTest, DestroyingTheManagerReleasesQueuedMessages) {
    MessageRef posted(kID);
    IKQGameMessageMgr::Post(posted.get());
    MessageRef open(kMsgID_BufferMessages);
    open->AddPayload(true);
    mgr_->SendNow(open.get(), false);
    MessageRef held(kID);
    IKQGameMessageMgr::Send(held.get());
    EXPECT_EQ(held->GetRefCount(), 3);
    delete mgr_;
    mgr_ = nullptr;
    EXPECT_EQ(IKQGameMessageMgr::Get(), nullptr);
    EXPECT_EQ(posted->GetRefCount(), 1);
    EXPECT_EQ(held->GetRefCount(), 1);
    IKQGameMessageMgr::Send(held.get());  // without a manager nothing happens
}

class RecordingLabels : public IKQPerfLabels {
public:
    std::int32_t FindOrAddLabel(const char* name) override {
        mNames.push_back(name);
        return static_cast<std::int32_t>(mNames.size()) - 1;
    }
    void OpenScope(std::int32_t id) override { Log().push_back("open:" + mNames[static_cast<std::size_t>(id)]); }
    void CloseScope(std::int32_t id) override { Log().push_back("close:" + mNames[static_cast<std::size_t>(id)]); }
    std::vector<std::string> mNames;
};

TEST_F(MessageMgrTest, UpdateIsTimedUnderItsLabel) {
    static RecordingLabels labels;  // labels cache their registry: keep one for the process
    IKQPerfLabels* previous = IKQPerfLabels::Set(&labels);
    Listener l("l");
    l.Register(kID);
    MessageRef msg(kID);
    IKQGameMessageMgr::Post(msg.get());
    mgr_->Update();
    EXPECT_EQ(Take(), (Strings{"open:GameMgr_GameMessageMgr", "l", "close:GameMgr_GameMessageMgr"}));
    IKQPerfLabels::Set(previous);
    mgr_->Update();
    EXPECT_TRUE(Take().empty());
    l.Unregister(kID);
}

}  // namespace

// KQSendMessage makes, fills, routes and releases: each route reaches the processors as the
// static function of its name does, with the payloads the fill added.
TEST_F(MessageMgrTest, SendMessageRoutesLikeTheStaticFunctionOfItsName) {
    Listener l("l");
    l.Register(kID);
    const std::string net = "net:" + std::to_string(kID);
    PlayThreeSystems(0, true);

    struct Case {
        const char* name;
        KQMessageRoute route;
        bool update;  // a post arrives at the next update
        Strings expected;
    };
    const Case cases[] = {
        {"SendLocal", KQMessageRoute::SendLocal(), false, {"l:7"}},
        {"PostLocal", KQMessageRoute::PostLocal(), true, {"l:7"}},
        {"SendAll", KQMessageRoute::SendAll(kSystemChannel_Sim), false, {net, "l:7"}},
        {"MasterSendAll", KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true), false, {net + "!", "l:7"}},
        {"MasterPostScope0", KQMessageRoute::MasterPostScope0(kSystemChannel_Sim), true, {net, "l:7"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(KQSendMessage(kID, c.route, [](KQGameMessage* msg) { msg->AddPayload(7); })) << c.name;
        if (c.update) mgr_->Update();
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
    EXPECT_TRUE(KQSendMessage(kID, KQMessageRoute::SendLocal()));
    EXPECT_EQ(Take(), (Strings{"l"})) << "a message without payloads";

    // On a client the master's route sends nothing, and the message is still released.
    PlayThreeSystems(1, false);
    EXPECT_TRUE(KQSendMessage(kID, KQMessageRoute::MasterSend(kSystemChannel_Sim)));
    EXPECT_TRUE(Take().empty());
    l.Unregister(kID);
}
