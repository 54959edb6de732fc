/*
 * Checks the Xbox multiplexer against plain sockets on loopback addresses: how game and broadcast
 * datagrams are laid out, what a refused destination does to a port, how a failed bind is cleaned
 * up, and how the lock and the thread behave. The layout and refusal tests start no thread and
 * call the read and write functions themselves under the lock; the thread tests compare pass
 * counts after the thread has stopped. Each test that opens real sockets has its own port numbers,
 * so that none meets another's datagrams.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/KernelDatagrams.h"
#include "platform/kernel/KernelTime.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "transport/library/KQWendmark.h"
#include "transport/qdp/KQDatagramSocket.h"
#include "transport/qdp/KQXboxQDPMultiplexer.h"
#include "transport/qdp/QDPTestPipe.h"

namespace {

using namespace tavrin::test;
using Bytes = std::vector<std::uint8_t>;

// Settings whose thread sleeps 1 ms between cycles.
class FastSettings : public QDPTestSettings {
public:
    std::uint32_t ThreadSleepTime() const override { return 1; }
};

// A plain socket of the test on 127.0.0.host:port (the broadcast option on when asked).
struct PeerSocket {
    PeerSocket(plat::Ipv4Address host, std::uint16_t port, bool broadcast = false) {
        int error = 0;
        socket = plat::CreateDatagramSocket(&error);
        // Receive polls with a sleep between tries, so the socket must not block; otherwise a
        // missing datagram would hang the test.
        plat::SetDatagramNonBlocking(socket);
        if (broadcast) plat::SetDatagramBroadcast(socket);
        // The result is kept for the test to assert on, since a constructor cannot stop the test
        // itself.
        bound = plat::BindDatagramSocket(socket, host, port) == 0;
    }
    ~PeerSocket() { plat::CloseSocket(socket); }
    void Send(const Bytes& bytes, plat::Ipv4Address host, std::uint16_t port) {
        ASSERT_EQ(plat::SendDatagramTo(socket, bytes.data(), bytes.size(), plat::Ipv4Endpoint{host, port}), 0);
    }
    // The next datagram, waiting up to a second for it.
    Bytes Receive() {
        std::uint8_t buffer[2048];
        for (int i = 0; i < 1000; ++i) {
            const plat::DatagramResult result = plat::ReceiveDatagram(socket, buffer, sizeof buffer);
            if (result.status == plat::DatagramStatus::kReceived) return Bytes(buffer, buffer + result.size);
            plat::SleepMs(1);
        }
        // Empty after a thousand tries; the caller's check of the size then fails.
        return {};
    }
    plat::SocketHandle socket;
    bool bound = false;
};

constexpr plat::Ipv4Address kHost1{{127, 0, 0, 1}};
constexpr plat::Ipv4Address kHost2{{127, 0, 0, 2}};

// Reads until a datagram comes (up to a second): false when none came.
bool ReadOne(KQXboxQDPMultiplexer& mux, KQAddress& source, std::uint16_t& size) {
    for (int i = 0; i < 1000; ++i) {
        // The lock is taken for each try and released before the sleep, so it is not held while
        // waiting.
        mux.Lock();
        const bool read = mux.ReadNetworkPacket(source, size);
        mux.Unlock();
        if (read) return true;
        plat::SleepMs(1);
    }
    return false;
}

TEST(XboxQDPMultiplexer, GameAndBroadcastDatagramsKeepTheirLayouts) {
    QDPTestSettings settings;
    KQXboxQDPMultiplexer mux(&settings, QDPRawAddress(1, 47100));
    ASSERT_TRUE(mux.IsInitialized());
    PeerSocket peer(kHost2, 47110);
    ASSERT_TRUE(peer.bound);

    // 103 game bytes: a packet of 101 from the peer's raw address.
    Bytes game(103);
    // Each byte holds its own position, so the first packet byte shows how much was cut off in
    // front: it is 2, behind a two-byte prefix. Those two bytes would read as 256, yet the size is
    // 101, so the size follows from the datagram's length.
    for (std::size_t i = 0; i < game.size(); ++i) game[i] = static_cast<std::uint8_t>(i);
    // Two- and one-byte game datagrams and a truncated one are dropped before it.
    peer.Send({1, 2}, kHost1, 47100);
    peer.Send({1}, kHost1, 47100);
    peer.Send(Bytes(1400), kHost1, 47100);
    peer.Send(game, kHost1, 47100);
    KQAddress source;
    std::uint16_t size = 0;
    ASSERT_TRUE(ReadOne(mux, source, size));
    EXPECT_EQ(size, 101);
    EXPECT_EQ(source, QDPRawAddress(2, 47110));
    EXPECT_EQ(mux.GetPacketBuffer()[0], 2);

    // 101 broadcast bytes from port P: the broadcast address with port P - 1.
    PeerSocket broadcaster(kHost2, 47120, true);
    // Broadcasts arrive one port above the game port, and the source port is lowered by one in
    // return: 47120 is reported as 47119. There is no prefix, so all 101 bytes are the packet.
    broadcaster.Send(Bytes(101, 7), plat::kLoopbackBroadcastAddress, 47101);
    ASSERT_TRUE(ReadOne(mux, source, size));
    EXPECT_EQ(size, 101);
    EXPECT_TRUE(source.IsXboxBroadcastAddress());
    EXPECT_EQ(source.PhysicalPort(), 47119);

    // Out: the length prefix and data + voice on the game socket; the data alone one port
    // up on the broadcast socket.
    mux.Lock();
    // Bytes 100 to 129, which makes each place in the sent datagram recognizable.
    for (int i = 0; i < 30; ++i) mux.GetPacketBuffer()[i] = static_cast<std::uint8_t>(100 + i);
    mux.WriteNetworkPacket(QDPRawAddress(2, 47110), 20, 10);
    mux.Unlock();
    Bytes out = peer.Receive();
    // Two prefix bytes, 20 of data and 10 of voice. The prefix holds 20, low byte first, so it
    // counts the data without the voice; the last byte is 100 + 29 = 129.
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[31], 129);
    // Bound one above the 47130 used as the destination below, because the multiplexer adds one
    // for a broadcast.
    PeerSocket listener(plat::kLoopbackBroadcastAddress, 47131, true);
    ASSERT_TRUE(listener.bound);
    KQAddress broadcast;
    broadcast.SetFromHost(kQDPRaw, kUDPBroadcastHostname, 47130, kAnyLogicalPort);
    mux.Lock();
    mux.WriteNetworkPacket(broadcast, 20, 0);
    mux.Unlock();
    out = listener.Receive();
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(out[0], 100);
}

TEST(XboxQDPMultiplexer, ARefusedDestinationResetsThatPeersPorts) {
    QDPTestSettings settings;
    KQXboxQDPMultiplexer mux(&settings, QDPRawAddress(1, 47200));
    ASSERT_TRUE(mux.IsInitialized());
    mux.Lock();
    const std::uint8_t port = mux.OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort);
    KQAddress peer;
    peer.SetWithTypeAndLogicalPort(QDPRawAddress(2, 47210), kQDPOrderedReliable, 254);
    ASSERT_TRUE(mux.ConnectTo(port, peer));
    // The send itself goes through; the refusal comes back later and is met by a read on the same
    // socket.
    mux.WriteNetworkPacket(QDPRawAddress(2, 47210), 16, 0);  // nobody listens there
    mux.Unlock();
    KQAddress source;
    std::uint16_t size = 0;
    // Each read must report no packet, even the one that meets the refusal; the reset shows only
    // in the port's state. The loop gives the refusal up to a thousand tries to arrive.
    for (int i = 0; i < 1000 && mux.PortState(port) != kQDPReset; ++i) {
        mux.Lock();
        EXPECT_FALSE(mux.ReadNetworkPacket(source, size));
        mux.Unlock();
        plat::SleepMs(1);
    }
    EXPECT_EQ(mux.PortState(port), kQDPReset);
}

// Sockets that fail the step they are told to, and remember whether they were closed.
struct FailingSocket : KQDatagramSocket {
    static inline int created = 0;
    static inline int failBindOf = -1;  // the nth socket made fails its bind
    // Points to a list owned by the test, so the record outlives the sockets, which the
    // multiplexer may already have deleted.
    static inline std::vector<bool>* closed = nullptr;
    // Sockets are numbered in the order they are made. Create adds one entry to the list, so the
    // number finds the right entry only if sockets are also created in that order.
    int index = created++;
    bool open = false;
    int Create() override {
        open = true;
        closed->push_back(false);
        return 0;
    }
    int SetNonBlocking() override { return 0; }
    int SetBroadcast() override { return 0; }
    // A nonzero result means failure; 98 is the number the test looks for in the log text.
    int Bind(const plat::Ipv4Address&, std::uint16_t) override { return index == failBindOf ? 98 : 0; }
    int SendTo(const void*, std::size_t, const plat::Ipv4Endpoint&) override { return 0; }
    plat::DatagramResult Receive(void*, std::size_t) override { return {}; }
    void Close() override {
        // Only a socket that was opened is marked, so closing one that never opened cannot pass
        // for a cleanup, nor index an entry that does not exist.
        if (open) (*closed)[static_cast<std::size_t>(index)] = true;
        open = false;
    }
    bool IsOpen() const override { return open; }
    static KQDatagramSocket* Make() { return new FailingSocket; }
};

TEST(XboxQDPMultiplexer, AFailedBroadcastBindClosesBothSockets) {
    std::vector<bool> closed;
    // The counter is static and must restart at zero, or the socket that is to fail would have
    // another number.
    FailingSocket::created = 0;
    FailingSocket::failBindOf = 1;  // the game socket is made first, the broadcast one second
    FailingSocket::closed = &closed;
    KQSetDatagramSocketFactory(&FailingSocket::Make);
    // Capturing starts before the multiplexer is made, because the message is written while it is
    // being constructed.
    ChannelCapture channel0(0);
    {
        QDPTestSettings settings;
        KQXboxQDPMultiplexer mux(&settings, QDPRawAddress(1, 47300));
        EXPECT_FALSE(mux.IsInitialized());
        // Checked while the multiplexer still exists, so the closing is the work of the failed
        // start and not of the destructor.
        EXPECT_EQ(closed, (std::vector<bool>{true, true}));
    }
    // Null takes the failing factory away, so later tests do not get these sockets.
    KQSetDatagramSocketFactory(nullptr);
    EXPECT_NE(channel0.Text().find("Wendmark: UDP bind() error 98 binding to Raw Address (127.000.000.001)"),
              std::string::npos);
}

TEST(XboxQDPMultiplexer, TheLockIsRecursiveForItsOwnerOnly) {
    QDPTestSettings settings;
    KQXboxQDPMultiplexer mux(&settings, QDPRawAddress(1, 47400));
    ASSERT_TRUE(mux.IsInitialized());
    mux.Lock();
    mux.Lock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        mux.Lock();
        taken = true;
        mux.Unlock();
    });
    // Gives the other thread time to reach the lock. If it is slower than that, the check passes
    // all the same, so a busy machine cannot make it fail.
    plat::SleepMs(20);
    EXPECT_FALSE(taken);
    // Two locks need two unlocks: after this one the owner still holds the lock and the other
    // thread keeps waiting.
    mux.Unlock();
    EXPECT_TRUE(mux.IsLocked());
    plat::SleepMs(20);
    EXPECT_FALSE(taken);
    mux.Unlock();
    other.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(mux.IsLocked());
}

TEST(XboxQDPMultiplexer, TheThreadInterleavesItsPassesAndEndsWithOneMore) {
    FastSettings settings;
    KQXboxQDPMultiplexer mux(&settings, QDPRawAddress(1, 47500));
    ASSERT_TRUE(mux.IsInitialized());
    ASSERT_TRUE(mux.StartThread());
    EXPECT_TRUE(mux.StartThread());  // already running
    // Waits for enough passes to show the pattern, with a limit on the tries in case the thread
    // makes no progress.
    for (int i = 0; i < 10000 && mux.ReadPassCount() < 7; ++i) plat::SleepMs(1);
    mux.StopThread();
    EXPECT_FALSE(mux.IsThreadRunning());
    const std::uint32_t reads = mux.ReadPassCount();
    EXPECT_GE(reads, 7u);
    // One write for every two reads and a last one at the end: 7 reads give 3 + 1 = 4 writes, 8
    // give 5. The counts are read after the stop, when they no longer move.
    EXPECT_EQ(mux.WritePassCount(), reads / 2 + 1);
    // It starts again after a stop.
    ASSERT_TRUE(mux.StartThread());
    mux.StopThread();
    EXPECT_FALSE(mux.IsThreadRunning());
}

TEST(XboxQDPMultiplexer, StopThreadEndsDuringAFlood) {
    FastSettings settings;
    KQXboxQDPMultiplexer mux(&settings, QDPRawAddress(1, 47600));
    ASSERT_TRUE(mux.IsInitialized());
    PeerSocket flooder(kHost2, 47610);
    const Bytes datagram(40, 1);
    ASSERT_TRUE(mux.StartThread());
    // Sent without a pause, so datagrams may still be waiting when the stop is asked for; the
    // thread must end without first emptying the socket.
    for (int i = 0; i < 10000; ++i) flooder.Send(datagram, kHost1, 47600);
    mux.StopThread();
    EXPECT_FALSE(mux.IsThreadRunning());
    // The rhythm of reads and writes holds under load too, including the last write.
    EXPECT_EQ(mux.WritePassCount(), mux.ReadPassCount() / 2 + 1);
}

}  // namespace
