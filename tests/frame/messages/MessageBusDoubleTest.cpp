// The message bus through its interface alone: a second implementation of IKQGameMessageMgr
// installed in the slot receives every static send and post, the handlers' registrations and
// KQSendMessage's routes, with the destinations those functions set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/classes/KQClassUtils.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"

namespace {

constexpr std::uint16_t kID = kMsgID_Quit;

// Records each operation with the message's id and destination set.
class RecordingBus final : public IKQGameMessageMgr {
public:
    // One entry per call, in order, as operation:id:destination mask, with a trailing ! when the
    // call was immediate. Registrations carry the priority instead of the mask.
    std::vector<std::string> mCalls;

    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    std::int32_t ProcessMessage(KQGameMessage* msg, bool immediate) override {
        Note("process", msg, immediate);
        return 0;
    }
    void SendNow(KQGameMessage* msg, bool immediate) override { Note("now", msg, immediate); }
    void PostMessage(KQGameMessage* msg) override { Note("post", msg, false); }
    void HandleNoRef(KQGameMessage* msg) override { Note("noref", msg, false); }
    void RegisterProcessor(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority, bool ownsHandler,
                           KQSenderRights) override {
        mCalls.push_back("register:" + std::to_string(id) + ":" + std::to_string(priority) +
                         (ownsHandler ? ":owned" : ""));
        mHandler = handler;
    }
    void RegisterProcessorShort(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority,
                                KQSenderRights rights) override {
        // The short form never hands over ownership, so its entry lacks the :owned ending.
        RegisterProcessor(id, handler, priority, false, rights);
    }
    void UnregisterProcessor(std::uint16_t id, const void*) override {
        mCalls.push_back("unregister:" + std::to_string(id));
        // Deletes the handler and clears the pointer, so a second call finds nothing to delete and
        // IsProcessorRegistered turns false.
        if (mHandler) mHandler->Delete();
        mHandler = nullptr;
    }
    bool IsProcessorRegistered(const void* object) const override { return mHandler && mHandler->IsFor(object); }
    std::uint16_t GetMaxMessageID() const override { return 10; }
    const char* GetMessageName(std::uint32_t) const override { return "recorded"; }
    void MasterSendMessage(std::uint8_t channel, KQGameMessage* msg, bool immediate) override {
        Note("master" + std::to_string(channel), msg, immediate);
    }
    void MasterPost(std::uint8_t channel, KQGameMessage* msg, bool immediate) override {
        Note("masterpost" + std::to_string(channel), msg, immediate);
    }

    // Room for a single handler: a later registration replaces the pointer to the one before.
    IKQGameMessageHandler* mHandler = nullptr;

private:
    // The destination is turned into text at the time of the call, so the entry keeps it even when
    // the same message is given another destination afterwards.
    void Note(const std::string& what, const KQGameMessage* msg, bool immediate) {
        mCalls.push_back(what + ":" + std::to_string(msg->GetMessageID()) + ":" +
                         std::to_string(msg->GetDestinationSystemIDSet()) + (immediate ? "!" : ""));
    }
};

struct Counter {
    int mCount = 0;
    void Handle(KQGameMessage*) { ++mCount; }
};

class MessageBusDoubleTest : public testing::Test {
protected:
    void SetUp() override {
        KQClassUtils::Create()->Initialize();
        // Set returns what was in the slot before. TearDown puts that back while bus_ still
        // exists, so the slot never points at a destroyed bus.
        previous_ = IKQGameMessageMgr::Set(&bus_);
    }
    void TearDown() override { IKQGameMessageMgr::Set(previous_); }
    // Empties the record as it returns it, so the next check sees only the calls made since.
    std::vector<std::string> Take() {
        std::vector<std::string> calls = bus_.mCalls;
        bus_.mCalls.clear();
        return calls;
    }

    RecordingBus bus_;
    IKQGameMessageMgr* previous_ = nullptr;
};

TEST_F(MessageBusDoubleTest, TheStaticFunctionsReachTheInstalledImplementation) {
    const std::string local = std::to_string(IKQSystemDirectory::Get()->GetLocalSystemAlone());
    // One message serves all six calls; each static function sets the destination it needs before
    // the bus sees it.
    KQGameMessage* msg = KQGameMessage::Create(kID);
    ASSERT_NE(msg, nullptr);
    IKQGameMessageMgr::Send(msg, true);
    IKQGameMessageMgr::Post(msg);
    IKQGameMessageMgr::SendLocal(msg);
    IKQGameMessageMgr::PostLocal(msg);
    IKQGameMessageMgr::MasterSend(kSystemChannel_Sim, msg, true);
    IKQGameMessageMgr::MasterPostAll(kSystemChannel_Sim, msg);
    const std::string id = std::to_string(kID);
    const std::string sim = std::to_string(kSystemChannel_Sim);
    // Read only after MasterPostAll, whose destination is still on the message. Any earlier and it
    // would hold the local mask of the calls before.
    const std::string all = std::to_string(msg->GetDestinationSystemIDSet());
    EXPECT_EQ(Take(), (std::vector<std::string>{"process:" + id + ":" + local + "!", "post:" + id + ":" + local,
                                                "process:" + id + ":" + local, "post:" + id + ":" + local,
                                                "master" + sim + ":" + id + ":" + local + "!",
                                                "masterpost" + sim + ":" + id + ":" + all}));
    // Nothing reaches a bus for a null message.
    IKQGameMessageMgr::Send(nullptr);
    IKQGameMessageMgr::Post(nullptr);
    EXPECT_TRUE(Take().empty());
    msg->Release();
}

TEST_F(MessageBusDoubleTest, HandlersAndRoutesGoThroughTheInterface) {
    Counter counter;
    KQGameMessageHandler<Counter>::Register(&counter, kID, &Counter::Handle, 5);
    ASSERT_NE(bus_.mHandler, nullptr);
    EXPECT_TRUE(bus_.IsProcessorRegistered(&counter));
    // The handler's direct call is what a manager keeps beside it.
    KQGameMessage* msg = KQGameMessage::Create(kID);
    // The call is a plain function that takes the handler itself as its first argument. Through it
    // the message reaches Counter::Handle without passing the bus, so no entry is recorded.
    bus_.mHandler->GetCall()(bus_.mHandler, msg);
    EXPECT_EQ(counter.mCount, 1);
    msg->Release();

    // The caller supplies only an id and a route, and the message is made inside. The true in the
    // route is what appears as ! in the entry.
    EXPECT_TRUE(KQSendMessage(kID, KQMessageRoute::SendNow(true)));
    EXPECT_TRUE(KQSendMessage(kID, KQMessageRoute::Post()));
    // This also deletes the handler made by Register, so bus_.mHandler must not be used after it.
    IKQGameMessageMgr::Get()->UnregisterProcessor(kID, &counter);
    const std::vector<std::string> calls = Take();
    // An assertion that ends the test, because the lines below index all four entries.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "register:" + std::to_string(kID) + ":5:owned");
    // rfind with position 0 tests for a prefix. The destination mask after it is left open.
    EXPECT_EQ(calls[1].rfind("now:" + std::to_string(kID) + ":", 0), 0u) << calls[1];
    EXPECT_EQ(calls[1].back(), '!');
    EXPECT_EQ(calls[2].rfind("post:" + std::to_string(kID) + ":", 0), 0u) << calls[2];
    EXPECT_EQ(calls[3], "unregister:" + std::to_string(kID));
}

}  // namespace
