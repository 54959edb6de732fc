// The frame's message world for one test: class registry, clock on a fake tick, a
// message manager, rules that can play master or client, a network that records, and
// recorders of the assertions and fatal errors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/streams/KQStreamIO.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQRemoteSender.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace bus_test {

// Everything the processors and the network see, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Each message the network was handed, in order: its id and the systems it named.
struct RemoteSend {
    std::uint16_t id;
    KQSystemIDSet systems;
};
inline std::vector<RemoteSend>& RemoteSends() {
    static std::vector<RemoteSend> sends;
    return sends;
}
// The systems named by each message of the id handed to the network, in order.
inline std::vector<KQSystemIDSet> RemoteSystemsOf(std::uint16_t id) {
    std::vector<KQSystemIDSet> sets;
    for (const RemoteSend& send : RemoteSends())
        if (send.id == id) sets.push_back(send.systems);
    return sets;
}

// A network that records what the bus hands it, over the remote sender or an interface
// derived from it (the network manager's, in the tests of the layers above).
template <typename Sender>
class RecordingSender : public Sender {
public:
    void SendRemote(KQGameMessage* msg, bool immediate) override {
        Log().push_back(std::string("net:") + std::to_string(msg->GetMessageID()) + (immediate ? "!" : ""));
        RemoteSends().push_back({msg->GetMessageID(), msg->GetDestinationSystemIDSet()});
    }
};
using RecordingNetwork = RecordingSender<IKQRemoteSender>;

inline std::uint32_t& FakeNow() {
    static std::uint32_t now = 1000;
    return now;
}

// The bus over a system directory set by hand and a recording network; the layers above
// give their own kinds of both (the rules and the network manager as they see them).
template <typename Directory, typename Network>
class BusTestWith : public testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        RemoteSends().clear();
        FakeNow() = 1000;
        previousTicks_ = KQClockMgr::SetTickSource([] { return FakeNow(); });
        KQClassUtils::Create()->Initialize();
        clock_ = KQClockMgr::Create();
        previousRules_ = Directory::Set(&rules_);
        previousNetwork_ = Network::Set(&network_);
        mgr_ = KQGameMessageMgr::Create();
        ASSERT_EQ(mgr_->Initialize(), 0);
    }

    void TearDown() override {
        delete mgr_;
        delete clock_;
        Network::Set(previousNetwork_);
        Directory::Set(previousRules_);
        KQClockMgr::SetTickSource(previousTicks_);
    }

    bool Asserted(const std::string& condition) const { return asserts_.Fired(condition); }

    // Rules of a game of three systems 0, 1 and 2, each with the player on controller
    // 0; this console is `local`, master of every channel when `master`.
    void PlayThreeSystems(KQSystemIDValue local, bool master) { PlaySystems(3, local, master); }
    // The same with systems 0 to count - 1.
    void PlaySystems(KQSystemIDValue count, KQSystemIDValue local, bool master) {
        KQPlayerIDSet all;
        for (KQSystemIDValue s = 0; s < count; ++s) all.SetSystemPlayers(s, 0x1);
        rules_.SetAllPlayerIDSets(all);
        rules_.SetLocalSystemID(local);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMaster(c, master);
    }
    tavrin::test::ChannelCapture log_{0};
    Directory rules_;
    Network network_;
    KQClockMgr* clock_ = nullptr;
    KQGameMessageMgr* mgr_ = nullptr;
    // Every assertion and fatal error of the test is recorded, not reported.
    tavrin::test::AssertRecorder asserts_;
    tavrin::test::FatalErrorRecorder fatal_;

private:
    KQTickSource previousTicks_ = nullptr;
    decltype(Directory::Set(nullptr)) previousRules_ = nullptr;
    decltype(Network::Set(nullptr)) previousNetwork_ = nullptr;
};
using BusTest = BusTestWith<KQSystemDirectoryStandIn, RecordingNetwork>;

// Owns one message reference for the scope of a test.
class MessageRef {
public:
    explicit MessageRef(std::uint16_t id) : mMsg(KQGameMessage::Create(id)) {}
    ~MessageRef() {
        if (mMsg) mMsg->Release();
    }
    MessageRef(const MessageRef&) = delete;
    MessageRef& operator=(const MessageRef&) = delete;
    KQGameMessage* operator->() const { return mMsg; }
    KQGameMessage* get() const { return mMsg; }

private:
    KQGameMessage* mMsg;
};

}  // namespace bus_test
