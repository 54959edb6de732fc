/*
 * Drives two complete consoles over real loopback sockets with faults, first through their
 * multiplexers and then through the comm ports above them, while each console's own thread does
 * the network input and output. The test thread plays both sides in turns and compares counts and
 * contents at the end. Ports are opened before the threads start, and the multiplexer's lock is
 * held around direct calls to it once they run. The last test starts no thread: it follows session
 * keys through registration, replacement and removal, counting them in the platform.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "platform/kernel/KernelNetStack.h"
#include "platform/kernel/KernelTime.h"
#include "support/AssertRecorder.h"
#include "transport/ports/KQQDPCommPorts.h"
#include "transport/qdp/KQDatagramSocket.h"
#include "transport/qdp/KQXboxQDPMultiplexer.h"
#include "transport/qdp/LoopbackConsoles.h"
#include "transport/qdp/QDPConsole.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

using namespace tavrin::test;

// The cast is unchecked: it holds only for a console whose multiplexer is the Xbox one.
KQXboxQDPMultiplexer& MultiplexerOf(QuickConsole& console) {
    return *static_cast<KQXboxQDPMultiplexer*>(console.NetworkMultiplexer());
}

TEST(TwoConsoles, ThreadsAndLossySocketsDeliverEverythingOnceAndInOrder) {
    constexpr std::uint16_t kGamePort = 47800;
    AssertRecorder asserts;
    auto [one, two] = LossyConsoles(kGamePort);
    ASSERT_TRUE(one->IsInitialized());
    ASSERT_TRUE(two->IsInitialized());
    QDPConsole a(one->NetworkMultiplexer(), 2, kGamePort);
    QDPConsole b(two->NetworkMultiplexer(), 1, kGamePort);
    a.Open();
    b.Open();
    // The game-information port of the second console hears broadcasts.
    KQXboxQDPMultiplexer& muxB = MultiplexerOf(*two);
    muxB.Lock();
    const std::uint8_t listening = muxB.OpenPort(kQDPUnreliablePort, kQDPGameInfoPort);
    muxB.Unlock();
    ASSERT_EQ(listening, kQDPGameInfoPort);
    // Both consoles have opened their ports by now, so neither thread can read a packet for a port
    // that is still to be opened.
    ASSERT_TRUE(one->StartThread());
    ASSERT_TRUE(two->StartThread());

    KQAddress broadcast;
    ASSERT_TRUE(one->GetBroadcastAddress(&broadcast));
    std::uint32_t heard = 0;
    // Starts true and can only be cleared, so it says nothing if no broadcast came; the check that
    // heard is above zero covers that case.
    bool heardFromBroadcast = true;
    // Bounded by count, never by time: each turn sleeps a millisecond.
    for (int turn = 0; turn < 60000 && !(a.Done(b) && b.Done(a) && heard > 0); ++turn) {
        a.Play(b);
        b.Play(a);
        // Sent again every 50 turns, from turn 0 on, because a single broadcast may be lost on the
        // way. The turns stop once one has been heard and both streams are complete.
        if (turn % 50 == 0) {
            KQQDPMultiplexer& muxA = *one->NetworkMultiplexer();
            muxA.Lock();
            const std::uint8_t hello[4] = {'h', 'e', 'l', 'o'};
            muxA.SendDatagram(a.unreliable, broadcast, hello, 4);
            muxA.Unlock();
        }
        muxB.Lock();
        KQAddress source;
        std::uint8_t buffer[16];
        // Four is the length of the greeting; any other result, such as an empty queue, ends the
        // loop until the next turn.
        while (muxB.ReceiveFrom(listening, source, buffer, sizeof buffer) == 4) {
            // The source must be the broadcast address with the game port, not the port of the
            // socket that sent it, which lies one higher.
            heardFromBroadcast &= source.IsXboxBroadcastAddress() && source.PhysicalPort() == kGamePort;
            ++heard;
        }
        muxB.Unlock();
        plat::SleepMs(1);
    }
    ExpectEverythingDelivered(a, b);
    EXPECT_GT(heard, 0u);
    EXPECT_TRUE(heardFromBroadcast);
    // Deleting the settings stops and joins both threads.
    EndConsoles(one, two, asserts);
}

// One console's comm ports as a connection layer drives them: its host port at 254, an
// ordered and an unordered client of the peer's host port, the ports it accepted, and an
// unreliable port at 253; a megabyte of numbered 1,000-byte messages on each client.
struct CommPortConsole {
    static constexpr std::uint32_t kMessageSize = 1000;
    // Rounds up, so that a last partial message still counts: 1,000,001 bytes would take 1,001
    // messages.
    static constexpr std::uint32_t kMessages = (kStreamBytes + kMessageSize - 1) / kMessageSize;

    // The title address is one per process, the second console's by now: each console's
    // own addresses come from its multiplexer's base address.
    CommPortConsole(QuickConsole& settings, const KQAddress& peer) {
        // One address variable is refilled for each port in turn. A failed expectation does not
        // leave the constructor, so the test asks Ready before it uses the ports.
        const KQAddress& base = settings.NetworkMultiplexer()->BaseAddress();
        KQAddress address;
        EXPECT_TRUE(address.SetWithTypeAndLogicalPort(base, kQDPOrderedReliable, kQDPHostReliablePort));
        host.reset(settings.CreateHostPort(address));
        EXPECT_TRUE(settings.GetServerOrderedReliableAddress(peer, &address));
        ordered.reset(settings.CreateCommPort(address));
        EXPECT_TRUE(settings.GetServerUnorderedReliableAddress(peer, &address));
        unordered.reset(settings.CreateCommPort(address));
        EXPECT_TRUE(address.SetWithTypeAndLogicalPort(base, kQDPUnreliable, kQDPHostUnreliablePort));
        unreliable.reset(settings.CreateCommPort(address));
        EXPECT_TRUE(settings.GetServerUnreliableAddress(peer, &peerUnreliable));
    }
    bool Ready() const {
        // Each pointer is tested before its port is asked, since creating a port may have yielded
        // null.
        return host && host->IsInitialized() && ordered && ordered->IsInitialized() && unordered &&
               unordered->IsInitialized() && unreliable && unreliable->IsInitialized();
    }

    // The input passes, every waiting message read, new ones sent, the output passes. A
    // client sends at most kAhead messages more than the other console has read, as a
    // connection's budget would hold it: the transport's pool is 128 KB.
    static constexpr std::uint32_t kAhead = 32;
    void Turn(const CommPortConsole& other) {
        // Clients are accepted first, so that a port accepted in this turn already takes part in
        // its input and output passes.
        host->CheckForClient();
        while (host->ClientPending()) {
            KQCommPort* port = nullptr;
            // A client that cannot be connected now may stay pending, and going on would spin
            // here; the next turn tries again.
            if (!host->ConnectClient(&port, kDefaultCommPortBufferSize)) break;
            (dynamic_cast<KQQDPOrderedReliableCommPort*>(port) ? acceptedOrdered : acceptedUnordered).reset(port);
        }
        for (KQCommPort* port : Ports()) port->ProcessPortInput();
        std::uint8_t buffer[kMessageSize];
        std::uint16_t size = 0;
        if (acceptedOrdered) {
            while (acceptedOrdered->ReadMessage(sizeof buffer, &size, buffer)) {
                // The index must equal the count of messages read so far, so a lost, repeated or
                // swapped message clears the flag for good. The size is compared first, before the
                // contents are looked at.
                orderedIntact &= size == kMessageSize && Index(buffer) == orderedReceived && Intact(buffer);
                ++orderedReceived;
            }
        }
        if (acceptedUnordered) {
            while (acceptedUnordered->ReadMessage(sizeof buffer, &size, buffer)) {
                const std::uint32_t index = Index(buffer);
                // Order is free here, but each index may come once. The range test stands before
                // the lookup in seen, which has one entry for each message. A repeated message
                // clears the flag and is still counted, so it shows in the total as well.
                unorderedIntact &= size == kMessageSize && index < kMessages && !seen[index] && Intact(buffer);
                if (index < kMessages) seen[index] = true;
                ++unorderedReceived;
            }
        }
        while (unreliable->ReadMessage(sizeof buffer, &size, buffer)) ++datagramsReceived;
        // Fills the whole window in one turn: while the other side has read nothing, messages 0 to
        // 31 may go out. A refused send ends the loop without advancing the count, so the same
        // message is built again next turn.
        while (orderedSent < kMessages && orderedSent < other.orderedReceived + kAhead &&
               ordered->Send(kQDPDataFlags, kMessageSize, Fill(buffer, orderedSent)))
            ++orderedSent;
        // At most one message a turn, unlike the ordered client above, under the same limit and
        // with the same retry after a refusal.
        if (unorderedSent < kMessages && unorderedSent < other.unorderedReceived + kAhead &&
            unordered->Send(kQDPDataFlags, kMessageSize, Fill(buffer, unorderedSent)))
            ++unorderedSent;
        // Goes out on turns 0, 8, 16 and so on. The receiver only counts these datagrams, so
        // whatever the buffer last held serves as the 40 bytes.
        if (turn++ % 8 == 0) datagramsSent += unreliable->Send(peerUnreliable, kQDPDataFlags, 40, buffer);
        for (KQCommPort* port : Ports()) port->ProcessPortIO();
    }
    // The reliable counts must match exactly, while one datagram is enough on the unreliable port,
    // which promises no delivery.
    bool Done() const { return orderedReceived == kMessages && unorderedReceived == kMessages && datagramsReceived > 0; }

    std::vector<KQCommPort*> Ports() const {
        // Built anew on each call, because the accepted ports are null until the peer's clients
        // have connected.
        std::vector<KQCommPort*> ports{ordered.get(), unordered.get(), unreliable.get()};
        for (KQCommPort* accepted : {acceptedOrdered.get(), acceptedUnordered.get()})
            if (accepted) ports.push_back(accepted);
        return ports;
    }
    // Low byte first: message 1,000 is 0x03E8 and starts with 0xE8, 0x03. Two bytes can number
    // messages up to 65,535.
    static std::uint32_t Index(const std::uint8_t* message) { return message[0] | (message[1] << 8); }
    static bool Intact(const std::uint8_t* message) {
        // Starts behind the two index bytes. The expected byte depends on the message's place in
        // the stream: byte 2 of message 3 is stream byte 3,002, so contents under a wrong index do
        // not match.
        for (std::uint32_t i = 2; i < kMessageSize; ++i)
            if (message[i] != StreamByte(Index(message) * kMessageSize + i)) return false;
        return true;
    }
    static const std::uint8_t* Fill(std::uint8_t* message, std::uint32_t index) {
        message[0] = static_cast<std::uint8_t>(index);
        message[1] = static_cast<std::uint8_t>(index >> 8);
        for (std::uint32_t i = 2; i < kMessageSize; ++i) message[i] = StreamByte(index * kMessageSize + i);
        // Returned so that filling can stand inside the call that sends. It overwrites the buffer
        // used for reading, whose last message has been checked by then.
        return message;
    }

    static constexpr std::uint8_t kQDPDataFlags = KQIOBuffer::PacketFlag(kData) | KQIOBuffer::PacketFlag(kSizeField);
    std::unique_ptr<KQHostPort> host;
    std::unique_ptr<KQCommPort> ordered, unordered, unreliable, acceptedOrdered, acceptedUnordered;
    KQAddress peerUnreliable;
    std::uint32_t orderedSent = 0, unorderedSent = 0, orderedReceived = 0, unorderedReceived = 0;
    std::uint32_t datagramsSent = 0, datagramsReceived = 0, turn = 0;
    std::vector<bool> seen = std::vector<bool>(kMessages);
    bool orderedIntact = true, unorderedIntact = true;
};

TEST(TwoConsoles, CommPortsOverThreadsAndLossySocketsDeliverEveryMessageOnce) {
    constexpr std::uint16_t kGamePort = 47820;
    AssertRecorder asserts;
    auto [one, two] = LossyConsoles(kGamePort);
    ASSERT_TRUE(one->IsInitialized());
    ASSERT_TRUE(two->IsInitialized());
    {
        // The inner scope destroys the comm ports before the consoles that created them are ended.
        CommPortConsole a(*one, QDPRawAddress(2, kGamePort));
        CommPortConsole b(*two, QDPRawAddress(1, kGamePort));
        ASSERT_TRUE(a.Ready());
        ASSERT_TRUE(b.Ready());
        ASSERT_TRUE(one->StartThread());
        ASSERT_TRUE(two->StartThread());
        // Bounded by count, never by time: each turn sleeps a millisecond.
        for (int turn = 0; turn < 60000 && !(a.Done() && b.Done()); ++turn) {
            a.Turn(b);
            b.Turn(a);
            plat::SleepMs(1);
        }
        for (const CommPortConsole* side : {&a, &b}) {
            SCOPED_TRACE(side == &a ? "received by the first console" : "received by the second console");
            EXPECT_EQ(side->orderedReceived, CommPortConsole::kMessages);
            EXPECT_TRUE(side->orderedIntact);
            EXPECT_EQ(side->unorderedReceived, CommPortConsole::kMessages);
            EXPECT_TRUE(side->unorderedIntact);
            EXPECT_GT(side->datagramsReceived, 0u);
            for (KQCommPort* port : side->Ports())
                EXPECT_TRUE(port->Status() == kConnected || port->Status() == kConnectionless) << port->Status();
        }
        // The sockets may double a datagram, so up to two arrivals are allowed for each one sent.
        EXPECT_LE(a.datagramsReceived, 2 * b.datagramsSent);
        // The threads stop while the comm ports still exist, so no pass is running when the scope
        // below closes them.
        one->StopThread();
        two->StopThread();
    }
    EndConsoles(one, two, asserts);
}

TEST(ConsoleKeys, RegistrationsReplaceTheirPredecessors) {
    std::unique_ptr<QuickConsole> console = ConsoleAt("127.0.0.1", 47900);
    ASSERT_TRUE(console->IsInitialized());
    // Later counts are compared with this one, so keys registered before this point do not matter.
    const int before = plat::RegisteredKeyCount();
    XNKID id1{};
    XNKID id2{};
    XNKEY key1{};
    XNKEY key2{};
    ASSERT_EQ(plat::CreateKey(&id1, &key1), 0);
    ASSERT_EQ(plat::CreateKey(&id2, &key2), 0);

    // One peer registered twice: one entry, the first id unregistered.
    XNADDR peer{};
    peer.bytes[0] = 10;
    console->RegisterXboxAddress(peer, key1, id1);
    console->RegisterXboxAddress(peer, key2, id2);
    EXPECT_EQ(console->RegistrationCount(), 1);
    EXPECT_EQ(plat::RegisteredKeyCount(), before + 1);
    // The platform no longer knows the first id, which shows that replacing the entry also
    // unregistered it there. Removing the second id by hand brings the count back to where it
    // started, so the later count of one more is the host session's key alone.
    EXPECT_EQ(plat::UnregisterKey(id1), plat::kKeyNotRegistered);
    EXPECT_EQ(plat::UnregisterKey(id2), 0);

    // The host session replaced: the old id unregistered, the new one in the base address.
    console->CreateHostSession();
    ASSERT_TRUE(console->IsXboxHostSessionRegistered());
    // Kept as a copy, since the next call replaces the console's own id and the old one is still
    // needed to ask the platform about it.
    const XNKID first = console->GetHostKeyId();
    EXPECT_EQ(console->RegisterHostSession(key1, id1), 0);
    EXPECT_EQ(std::memcmp(console->GetHostKeyId().bytes, id1.bytes, 8), 0);
    EXPECT_EQ(plat::UnregisterKey(first), plat::kKeyNotRegistered);
    EXPECT_EQ(std::memcmp(console->NetworkMultiplexer()->BaseAddress().KeyId().bytes, id1.bytes, 8), 0);
    EXPECT_EQ(plat::RegisteredKeyCount(), before + 1);

    // Unregistering zeroes both.
    console->UnregisterHostSession();
    EXPECT_FALSE(console->IsXboxHostSessionRegistered());
    EXPECT_EQ(plat::RegisteredKeyCount(), before);
    AssertRecorder asserts;
    const XNKEY zeroKey{};
    const XNKID zeroId{};
    // Compared with zeroed values because the getters still answer after the session has ended.
    EXPECT_EQ(std::memcmp(console->GetHostKey().bytes, zeroKey.bytes, sizeof zeroKey.bytes), 0);
    EXPECT_EQ(std::memcmp(console->GetHostKeyId().bytes, zeroId.bytes, 8), 0);
    console.reset();
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
}

}  // namespace
