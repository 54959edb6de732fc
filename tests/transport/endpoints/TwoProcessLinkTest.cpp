// Two consoles in two processes over loopback: A hosts, B finds A's game, joins it and
// both sides send numbered messages reliably and unreliably through a lossy game socket.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "platform/kernel/KernelNetStack.h"
#include "platform/kernel/KernelTime.h"
#include "transport/control/ServerVersionMessage.h"
#include "transport/discovery/DiscoveryConsoles.h"
#include "transport/endpoints/KQClient.h"
#include "transport/endpoints/KQServer.h"
#include "transport/network/KQConnection.h"

namespace {

using namespace tavrin::test;
using Clock = std::chrono::steady_clock;

// Both consoles use this port; they are told apart by the loopback host each one binds.
constexpr std::uint16_t kGamePort = 48330;
constexpr std::uint32_t kGame = 7;
constexpr std::uint32_t kCount = 2000;
// The two signals sit far above the numbered range 0 to 1999, so they cannot be mistaken for
// stream entries.
constexpr std::uint32_t kDone = 0xFFFFFFF0u;     // B has everything A sent reliably
constexpr std::uint32_t kRemoved = 0xFFFFFFF1u;  // B's table no longer lists A
constexpr std::uint16_t kNumberedType = 3101;
constexpr std::uint16_t kPatternSize = 24;

// What arrived in this process: the reliable stream in order, the unreliable indices, and
// the messages whose pattern did not match their index.
std::vector<std::uint32_t> gReliable;
// A multiset, because the lossy socket can double a datagram and repeats should be counted; order
// carries no meaning here.
std::multiset<std::uint32_t> gUnreliable;
int gCorrupted = 0;
bool gVersionReceived = false;

// Type 3101: an index, the stream it was sent on, and bytes that follow from the index.
class NumberedMessage final : public KQMessage {
public:
    NumberedMessage(std::uint32_t index, bool reliable)
        : KQMessage(kNumberedType, kLocalNetworkID), mIndex(index), mReliable(reliable) {}
    NumberedMessage(std::int8_t source, KQCommBuffer* buffer) : KQMessage(source, buffer) { DecodeFields(buffer); }
    NumberedMessage(KQAddress* source, KQCommBuffer* buffer) : KQMessage(source, buffer) { DecodeFields(buffer); }
    NumberedMessage(const NumberedMessage&) = default;
    bool Encode(KQCommBuffer* buffer) const override {
        std::uint8_t pattern[kPatternSize];
        Fill(pattern);
        // DecodeFields reads in this same order: base fields, index, stream flag, pattern. Change
        // both together.
        return KQMessage::Encode(buffer) && buffer->Encode(mIndex) && buffer->Encode(mReliable) &&
               buffer->Encode(pattern, kPatternSize);
    }
    KQMessage* Clone() const override { return new NumberedMessage(*this); }
    // The signals kDone and kRemoved are sent as reliable too, so they land in gReliable behind
    // the 2000 numbered entries.
    void Process(KQConnection*) override {
        if (mReliable) {
            gReliable.push_back(mIndex);
        } else {
            gUnreliable.insert(mIndex);
        }
    }
    // An unknown source is decoded by address, and the address goes to the message. With a known
    // id the address is not needed and is deleted here.
    static KQMessage* Create(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
        if (source == kUnknownNetworkID) return new (std::nothrow) NumberedMessage(address, buffer);
        delete address;
        return new (std::nothrow) NumberedMessage(source, buffer);
    }

private:
    void Fill(std::uint8_t (&pattern)[kPatternSize]) const {
        // The cast keeps the low byte: index 10 gives 310, stored as 54, and the bytes after it
        // run 55, 56 and so on. Neighbouring indices start 31 apart.
        for (std::uint16_t i = 0; i < kPatternSize; ++i) pattern[i] = static_cast<std::uint8_t>(mIndex * 31 + i);
    }
    void DecodeFields(KQCommBuffer* buffer) {
        // If the base class could not decode its part, the fields keep their defaults and nothing
        // is counted as corrupted.
        if (!IsInitialized()) return;
        std::uint8_t got[kPatternSize], want[kPatternSize];
        if (!buffer->Decode(&mIndex) || !buffer->Decode(&mReliable) || !KQDecodeExactBlock(buffer, got, kPatternSize)) {
            ++gCorrupted;
            SetUninitialized();
            return;
        }
        Fill(want);
        // Index 1999 is the last numbered one accepted. 2000 counts as corrupted even when its
        // pattern matches, while the two signals pass.
        if (std::memcmp(got, want, kPatternSize) != 0 || (mIndex >= kCount && mIndex != kDone && mIndex != kRemoved)) {
            ++gCorrupted;
            SetUninitialized();
        }
    }
    std::uint32_t mIndex = 0;
    bool mReliable = false;
};

class TestVersion final : public ServerVersionMessage {
public:
    using ServerVersionMessage::ServerVersionMessage;
    KQMessage* Clone() const override { return new TestVersion(*this); }
    void Process(KQConnection*) override {
        // Must match what HostServer sends from its connection hook. B holds back its numbered
        // messages until this is true.
        gVersionReceived = Version() == KQGameVersion(1, 5, 'B') && RequiredVersion() == KQGameVersion(1, 0, '\0');
    }
    static KQMessage* Create(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
        delete address;
        // Built only when it comes from the server; the address has been deleted by then in either
        // case.
        return source == kServerNetworkID ? new (std::nothrow) TestVersion(source, buffer) : nullptr;
    }
};

class HostServer final : public KQServer {
public:
    explicit HostServer(KQNetworkInfo* info) : KQServer(info, nullptr) {
        RegisterMessageType(kNumberedType, &NumberedMessage::Create);
    }
    void HandleConnection(std::int8_t id) override {
        // Sent from the hook, so the version is queued as soon as a client is connected, before
        // the main loop sends it numbered messages.
        SendReliableAndDelete(new TestVersion(KQGameVersion(1, 5, 'B'), KQGameVersion(1, 0, '\0')), id);
    }
};

class JoiningClient final : public KQClient {
public:
    explicit JoiningClient(KQNetworkInfo* info) : KQClient(info, nullptr) {
        RegisterMessageType(kNumberedType, &NumberedMessage::Create);
        RegisterMessageType(kServerVersionMessage, &TestVersion::Create);
    }
    void HandleDisconnection(std::int8_t id) override { disconnected = id == kServerNetworkID; }
    void HandleConnectionFailure(std::int8_t) override { failed = true; }
    bool disconnected = false;
    bool failed = false;
};

// The game socket of the console is lossy (10 % lost, 5 % doubled, reordered by up to
// three); its broadcast socket is not.
int gSocketsMade = 0;
// Relies on the console making its game socket first. StartConsole sets the count back to 0 so
// that this holds for each console.
KQDatagramSocket* FirstSocketLossy() {
    return gSocketsMade++ == 0 ? static_cast<KQDatagramSocket*>(new LossySocket(7)) : KQCreatePlatformDatagramSocket();
}

std::unique_ptr<QuickConsole> StartConsole(const char* host) {
    // The host is chosen and the remembered local address dropped before the console is built, so
    // that it starts out on this process's own address.
    if (!plat::SetNetBindHost(host)) return nullptr;
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    gSocketsMade = 0;
    KQSetDatagramSocketFactory(&FirstSocketLossy);
    auto console = std::make_unique<QuickConsole>(kGamePort);
    const bool started = console->IsInitialized() && console->StartThread();
    // The factory is in place only while the console is built and its thread started, and is taken
    // out whether or not that worked.
    KQSetDatagramSocketFactory(nullptr);
    return started ? std::move(console) : nullptr;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A few of each kind a pass while the connections' queues are short (queued messages hold
// buffers of the shared pool), until all are sent.
template <typename Network>
void SendSome(Network& network, std::int8_t to, const KQConnection* reliableQueue, const KQConnection* unreliableQueue,
              std::uint32_t& reliable, std::uint32_t& unreliable) {
    // With 32 messages waiting, a pass adds none to that queue, even if it has sent fewer than its
    // share.
    constexpr std::uint32_t kQueued = 32;
    // The counters belong to the caller, so each pass goes on where the last one stopped. A
    // refused send leaves the index as it is and it is tried again, which keeps the stream free of
    // gaps. At 8 a pass, 2000 messages take at least 250 passes.
    for (int i = 0; i < 8 && reliable < kCount && reliableQueue->QueuedOutputCount() < kQueued; ++i) {
        NumberedMessage message(reliable, true);
        if (!network.SendReliable(&message, to)) break;
        ++reliable;
    }
    // At 2 a pass this stream needs at least 1000 passes. The counter tells what was sent, not
    // what arrived.
    for (int i = 0; i < 2 && unreliable < kCount && unreliableQueue->QueuedOutputCount() < kQueued; ++i) {
        NumberedMessage message(unreliable, false);
        if (!network.SendUnreliable(&message, to)) break;
        ++unreliable;
    }
}

// True when the first 2000 entries are exactly 0 to 1999 and at least `extra` more follow. A
// doubled 5 would put 5 at position 6 and fail. With extra = 1, gReliable[kCount] can be read.
bool WholeStream(std::size_t extra) {
    if (gReliable.size() < kCount + extra) return false;
    for (std::uint32_t i = 0; i < kCount; ++i)
        if (gReliable[i] != i) return false;
    return true;
}

// Needs a local `start` and returns from the function that uses it. Each use has its own code, so
// the child's exit status tells the parent which check failed.
#define B_CHECK(condition, code)                                                    \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "console B: %s failed (%.2f s)\n", #condition, Seconds(start)); \
            return code;                                                            \
        }                                                                           \
    } while (0)

// Console B, in the child process: its exit status.
int RunConsoleB() {
    const Clock::time_point start = Clock::now();
    std::unique_ptr<QuickConsole> console = StartConsole("127.0.0.2");
    B_CHECK(console, 10);
    auto finder = std::make_unique<KQXbLinkGameInfoClient>(kGame, console.get(), &TestGameInfo::Create, true);
    B_CHECK(finder->IsActive(), 11);
    const Clock::time_point searching = Clock::now();
    Clock::time_point lastRequest = searching;
    XNADDR hostAddress{};
    bool listed = false;
    // The two processes start side by side, so A may not be answering yet; the request is repeated
    // every quarter second for up to two seconds.
    while (!listed && Seconds(searching) < 2.0) {
        if (Seconds(lastRequest) >= 0.25) {
            finder->SendRequest();
            lastRequest = Clock::now();
        }
        finder->ProcessOutgoing();
        finder->ProcessIncoming();
        const KQGameInfoTable& games = finder->GetGames();
        if (games.GetCount() > 0) {
            // Kept as the key for the later HasGame query, which notices when A has left the
            // table.
            hostAddress = games.Begin().GetKey().address;
            listed = true;
        }
        plat::SleepMs(1);
    }
    B_CHECK(listed, 12);
    // Copied out of the table, because the finder keeps running below and this entry is expected
    // to disappear.
    const GameInformationData host = *finder->GetGames().Begin().GetValue();
    console->RegisterXboxAddress(host.serverAddress.XboxAddress(), host.key, host.keyID);

    JoiningClient client(console.get());
    B_CHECK(client.ConnectTo(host.serverAddress), 13);
    std::uint32_t reliable = 0, unreliable = 0;
    bool doneSent = false, removedSent = false;
    bool idChecked = false;
    // The normal way out is the server ending the link. A failed connection or the 60 second limit
    // also ends the loop, and the checks after it tell these apart.
    while (!client.disconnected && !client.failed && Seconds(start) < 60) {
        finder->ProcessIncoming();
        finder->ProcessOutgoing();
        client.ProcessIncoming();
        if (client.IsConnected() && !idChecked) {
            B_CHECK(client.MachineNetworkID() == 1, 20);
            idChecked = true;
        }
        if (client.IsConnected() && gVersionReceived && client.UnreliableConnection())
            SendSome(client, kServerNetworkID, client.Connection(), client.UnreliableConnection(), reliable, unreliable);
        // Sent only when B has sent all its own messages and holds A's whole reliable stream. If
        // the send is refused, the flag stays false and the next pass tries again.
        if (!doneSent && reliable == kCount && unreliable == kCount && WholeStream(0)) {
            NumberedMessage done(kDone, true);
            doneSent = client.SendReliable(&done, kServerNetworkID);
        }
        // Waiting for doneSent fixes the order A relies on: kDone at position 2000, kRemoved after
        // it.
        if (doneSent && !removedSent && !finder->HasGame(hostAddress)) {
            NumberedMessage removed(kRemoved, true);
            removedSent = client.SendReliable(&removed, kServerNetworkID);
        }
        client.ProcessOutgoing();
        plat::SleepMs(1);
    }
    B_CHECK(client.disconnected && idChecked, 14);
    B_CHECK(gVersionReceived, 15);
    B_CHECK(doneSent && removedSent, 16);
    // Exactly 2000, since A sends no signals of its own on the numbered stream.
    B_CHECK(WholeStream(0) && gReliable.size() == kCount, 17);
    B_CHECK(gCorrupted == 0, 18);
    // The last element of the multiset is the largest, so this one comparison covers them all.
    B_CHECK(!gUnreliable.empty() && *gUnreliable.rbegin() < kCount, 19);
    std::fprintf(stderr, "console B: %zu of %u unreliable messages arrived\n", gUnreliable.size(), kCount);
    finder->Shutdown();
    return 0;
}

TEST(TwoProcessLink, AFoundGameIsJoinedAndCarriesBothStreams) {
    // Empties the stdio buffers first; otherwise the child would inherit pending output and print
    // it a second time.
    std::fflush(nullptr);
    // The fork comes before either console exists, so each process makes its own sockets and
    // thread, and the g... counters are separate copies.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int status = RunConsoleB();
        std::fflush(nullptr);
        // Leaves without running the test program's exit handlers in the child, which is why the
        // output is flushed by hand just before.
        _exit(status);
    }
    const Clock::time_point start = Clock::now();
    gReliable.clear();
    gUnreliable.clear();
    gCorrupted = 0;
    {
        std::unique_ptr<QuickConsole> console = StartConsole("127.0.0.1");
        ASSERT_TRUE(console);
        console->CreateHostSession();
        ASSERT_TRUE(console->IsXboxHostSessionRegistered());
        auto discovery = std::make_unique<KQXbLinkGameInfoServer>(kGame, &BuildTestGameInfo<kGame>, console.get());
        ASSERT_TRUE(discovery->IsActive());
        HostServer server(console.get());
        server.AcceptConnections();
        ASSERT_TRUE(server.IsAcceptingConnections());

        std::uint32_t reliable = 0, unreliable = 0;
        bool associated = false;
        // WholeStream(1) is tested first and guarantees 2001 entries, so reading position 2000 is
        // within bounds.
        while (Seconds(start) < 60 && !(WholeStream(1) && gReliable[kCount] == kDone)) {
            discovery->ProcessIncoming();
            discovery->ProcessOutgoing();
            server.ProcessIncoming();
            // Stays true once seen, so the check after the loop still holds if the client has
            // gone; sending asks IsClient again on every pass.
            associated = associated || (server.IsClient(1) && server.ClientData(1)->mUnreliableRegistered);
            if (associated && server.IsClient(1))
                SendSome(server, 1, server.ClientData(1)->mConnection, server.UnreliableConnection(), reliable, unreliable);
            server.ProcessOutgoing();
            plat::SleepMs(1);
        }
        EXPECT_TRUE(associated);
        EXPECT_EQ(server.NumClients(), 1);
        // Stops the test here if the stream is short, so gReliable is not empty when back() is
        // read below.
        ASSERT_TRUE(WholeStream(1)) << gReliable.size() << " reliable messages from B";
        EXPECT_EQ(reliable, kCount);
        EXPECT_EQ(unreliable, kCount);

        // The discovery host shuts down: B's table loses A, and B says so.
        discovery->Shutdown();
        discovery.reset();
        // The game server keeps running without discovery: the link to B has to outlive the table
        // entry, as kRemoved travels over it.
        while (Seconds(start) < 60 && gReliable.back() != kRemoved) {
            server.ProcessIncoming();
            server.ProcessOutgoing();
            plat::SleepMs(1);
        }
        EXPECT_EQ(gReliable.back(), kRemoved);
        // The server's shutdown ends B's link; its reset needs a few passes to leave.
        server.Shutdown();
        // Output passes only, with a sleep of a millisecond each, so this lasts about 0.3 seconds
        // or more.
        for (int i = 0; i < 300; ++i) {
            server.ProcessOutgoing();
            plat::SleepMs(1);
        }
        EXPECT_EQ(gCorrupted, 0);
        EXPECT_FALSE(gUnreliable.empty());
        EXPECT_LT(*gUnreliable.rbegin(), kCount);
        // Doubled datagrams can raise the count, so the bound is 4000 arrivals and not 2000.
        EXPECT_LT(gUnreliable.size(), 2 * kCount);
        std::fprintf(stderr, "console A: %zu of %u unreliable messages arrived\n", gUnreliable.size(), kCount);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    // Any other value is a B_CHECK code: 12, for example, means that no game was listed within two
    // seconds.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Later tests in this process should not start with the address remembered from this console.
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
}

}  // namespace
