/*
 * Carries QDP datagrams between two non-blocking sockets and one framing buffer, and drives the
 * multiplexer's passes from an input/output thread. That thread holds the recursive lock during
 * each pass and gives it up to sleep, so other threads reach the shared state in between. Game
 * packets travel through one socket behind a two-byte length, broadcasts through the other without
 * it. The thread uses the sockets and the buffer, so it has to end before they are released. A
 * failed construction leaves the object uninitialised, and StartThread then refuses.
 */
#include "transport/qdp/KQXboxQDPMultiplexer.h"

#include <climits>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelDatagrams.h"
#include "platform/kernel/KernelTime.h"
#include "transport/library/KQWendmark.h"
#include "transport/qdp/KQDatagramSocket.h"
#include "transport/settings/KQQDPNetworkInfo.h"

namespace {

// Datagrams passed over in one read of a socket (too short, truncated, of no known
// source) before the read gives up for this cycle.
constexpr int kMostDroppedPerRead = 64;

}  // namespace

KQXboxQDPMultiplexer::KQXboxQDPMultiplexer(KQQDPNetworkInfo* networkInfo, const KQAddress& baseAddress)
    : KQQDPMultiplexer(networkInfo, baseAddress) {
    if (!IsInitialized()) return;
    KQASSERT(networkInfo);
    mPacketSize = networkInfo->MaximumPacketPayloadSize();
    // Two bytes more than the payload, so the length prefix and the packet lie in one block and
    // leave in one send: a 1400-byte payload needs 1402.
    mPacketFramingBuffer = new (std::nothrow) std::uint8_t[mPacketSize + 2u];
    if (!KQVERIFY_TEXT(mPacketFramingBuffer, "mPacketFramingBuffer")) {
        SetUninitialized();
        return;
    }
    KQASSERT_TEXT(baseAddress.Type() == kQDPRaw, "baseAddress.Type() == kQDPRaw");
    if (!OpenSockets()) SetUninitialized();
}

KQXboxQDPMultiplexer::~KQXboxQDPMultiplexer() {
    // Must come first: until it returns, the thread may be filling the buffer or using the
    // sockets.
    if (IsInitialized()) StopThread();
    CloseSockets();
    delete mVDPSocket;
    delete mUDPSocket;
    mVDPSocket = nullptr;
    mUDPSocket = nullptr;
    delete[] mPacketFramingBuffer;
    mPacketFramingBuffer = nullptr;
}

// The sockets report success as 0. Any failure returns false and leaves the socket objects for the
// destructor to delete.
bool KQXboxQDPMultiplexer::OpenSockets() {
    plat::Ipv4Endpoint base{};
    BaseAddress().ToSocketAddress(&base);
    // A console on a loopback address (tests, a second console on one machine) binds to
    // it, and broadcasts on the loopback network; any other binds to every address.
    const bool loopback = plat::IsLoopbackAddress(base.address);
    const plat::Ipv4Address gameHost = loopback ? base.address : plat::kAnyIpv4Address;
    const plat::Ipv4Address broadcastHost = loopback ? plat::kLoopbackBroadcastAddress : plat::kAnyIpv4Address;
    mBroadcastHost = loopback ? plat::kLoopbackBroadcastAddress : plat::kBroadcastIpv4Address;

    mVDPSocket = KQCreateDatagramSocket();
    mUDPSocket = KQCreateDatagramSocket();
    if (!mVDPSocket || !mUDPSocket) return false;
    int error = mVDPSocket->Create();
    if (error != 0) {
        KQChannelLine(0, "Wendmark: VDP socket() call fails with error ", error);
        return false;
    }
    // The thread receives while it holds the lock, so a blocking socket would keep other threads
    // out until a datagram came.
    if ((error = mVDPSocket->SetNonBlocking()) != 0) {
        KQChannelLine(0, "Wendmark: VDP ioctlsocket() ", error);
        CloseSockets();
        return false;
    }
    if ((error = mVDPSocket->Bind(gameHost, base.port)) != 0) {
        KQChannelLine(0, "Wendmark: VDP bind() error ", error, " binding to ", BaseAddress());
        CloseSockets();
        return false;
    }
    if ((error = mUDPSocket->Create()) != 0) {
        KQChannelLine(0, "Wendmark: UDP socket() call fails with error ", error);
        CloseSockets();
        return false;
    }
    if ((error = mUDPSocket->SetBroadcast()) != 0) {
        KQChannelLine(0, "Wendmark: UDP setsockopt() error ", error);
        CloseSockets();
        return false;
    }
    if ((error = mUDPSocket->SetNonBlocking()) != 0) {
        KQChannelLine(0, "Wendmark: UDP ioctlsocket() ", error);
        CloseSockets();
        return false;
    }
    // With a base port of 1000, broadcasts use 1001. WriteNetworkPacket adds the same one and
    // ReadSocket takes it off again, so the three must change together.
    if ((error = mUDPSocket->Bind(broadcastHost, static_cast<std::uint16_t>(base.port + 1))) != 0) {
        KQChannelLine(0, "Wendmark: UDP bind() error ", error, " binding to ", BaseAddress());
        CloseSockets();
        return false;
    }
    return true;
}

void KQXboxQDPMultiplexer::CloseSockets() {
    if (mVDPSocket) mVDPSocket->Close();
    if (mUDPSocket) mUDPSocket->Close();
}

std::uint8_t* KQXboxQDPMultiplexer::GetPacketBuffer() {
    KQASSERT(IsInitialized());
    return mPacketFramingBuffer ? mPacketFramingBuffer + 2 : nullptr;
}

// Receives until a usable datagram is found, the socket is empty or fails, or the drop limit is
// reached. The limit keeps a stream of unusable datagrams from holding the thread, and the lock
// with it, indefinitely.
KQXboxQDPMultiplexer::Read KQXboxQDPMultiplexer::ReadSocket(bool gameSocket, KQAddress& source,
                                                            std::uint16_t& sizeRead) {
    KQDatagramSocket& socket = gameSocket ? *mVDPSocket : *mUDPSocket;
    for (int dropped = 0; dropped < kMostDroppedPerRead; ++dropped) {
        source.Reset();
        // A game datagram's length prefix fills the first two bytes of the buffer, so either way
        // the packet itself begins where GetPacketBuffer points.
        const plat::DatagramResult result = gameSocket ? socket.Receive(mPacketFramingBuffer, mPacketSize + 2u)
                                                       : socket.Receive(mPacketFramingBuffer + 2, mPacketSize);
        switch (result.status) {
            case plat::DatagramStatus::kWouldBlock: return Read::kNothing;
            case plat::DatagramStatus::kRefused: {
                // The peer refused an earlier datagram: every connection with it is reset.
                KQQDPChannel* channel = FindChannel(KQAddress(kQDPRaw, kAnyLogicalPort, result.peer));
                if (channel) channel->ResetAllPorts();
                return Read::kRefused;
            }
            case plat::DatagramStatus::kError:
                KQChannelLine(1, "KQXboxQDPMultiplexer::ReadNetworkPacket() recfrom() error, value ", result.error,
                              ", ", source);
                return Read::kNothing;
            case plat::DatagramStatus::kTruncated: continue;  // never handed on
            case plat::DatagramStatus::kReceived: break;
        }
        // A game datagram has its 2-byte length and at least one byte more.
        if (result.size > USHRT_MAX || result.size < (gameSocket ? 3u : 1u)) continue;
        if (gameSocket) {
            source = KQAddress(kQDPRaw, kAnyLogicalPort, result.peer);
            sizeRead = static_cast<std::uint16_t>(result.size - 2);
        } else {
            // The sender's broadcast socket sits one above its base port, so 1001 becomes 1000
            // again. The source carries the broadcast host name, not the peer's own IP address.
            source.SetFromHost(kQDPRaw, kUDPBroadcastHostname, static_cast<std::uint16_t>(result.peer.port - 1),
                               kAnyLogicalPort);
            sizeRead = static_cast<std::uint16_t>(result.size);
        }
        const bool built = source.IsInitialized();
        KQASSERT_TEXT(built, "result");
        if (built) return Read::kDatagram;
    }
    return Read::kNothing;
}

// Yields at most one datagram per call. Broadcasts are looked at only when the game socket has
// nothing to give; a refusal ends the call with false even if a broadcast is waiting.
bool KQXboxQDPMultiplexer::ReadNetworkPacket(KQAddress& source, std::uint16_t& sizeRead) {
    KQASSERT(IsInitialized());
    if (!IsInitialized()) return false;
    const Read game = ReadSocket(true, source, sizeRead);
    if (game == Read::kDatagram) return true;
    if (game == Read::kRefused) return false;
    return ReadSocket(false, source, sizeRead) == Read::kDatagram;
}

// Expects the packet in the framing buffer already, data first and voice right behind it. Nothing
// is returned: an oversized packet or a destination without a socket address is dropped, and a
// failed send is at most logged.
void KQXboxQDPMultiplexer::WriteNetworkPacket(const KQAddress& destination, std::uint16_t packetDataSize,
                                              std::uint16_t packetVoiceSize) {
    KQASSERT(IsInitialized());
    KQASSERT_TEXT((packetDataSize + packetVoiceSize) > 0, "(packetDataSize + packetVoiceSize) > 0");
    if (!IsInitialized() || packetDataSize + packetVoiceSize > mPacketSize) return;
    plat::Ipv4Endpoint to{};
    if (!destination.ToSocketAddress(&to)) return;
    int error = 0;
    if (destination.IsXboxBroadcastAddress()) {
        KQASSERT_TEXT(packetVoiceSize == 0, "packetVoiceSize == 0");
        to.address = mBroadcastHost;
        to.port = static_cast<std::uint16_t>(to.port + 1);
        error = mUDPSocket->SendTo(mPacketFramingBuffer + 2, packetDataSize, to);
    } else {
        // The prefix counts the data alone, low byte first, which marks where the voice begins.
        // With 300 bytes of data and 100 of voice it is 0x2C, 0x01, and 402 bytes are sent.
        mPacketFramingBuffer[0] = static_cast<std::uint8_t>(packetDataSize);
        mPacketFramingBuffer[1] = static_cast<std::uint8_t>(packetDataSize >> 8);
        error = mVDPSocket->SendTo(mPacketFramingBuffer, packetDataSize + packetVoiceSize + 2u, to);
    }
    if (error != 0 && WendmarkMessageLogging())
        KQChannelLine(1, "KQXboxQDPMultiplexer::WriteNetworkPacket() to ", destination, ", WSAGetLastError == ", error);
}

void KQXboxQDPMultiplexer::Lock() {
    KQASSERT(IsInitialized());
    const std::uint64_t self = plat::CurrentThreadId();
    if (IsLocked() && mLockingThreadID.load() == self) {
        ++mLockCount;
        return;
    }
    mLockSection.Enter();
    mLockCount = 1;
    // Unlock leaves the old thread id in place, so the id must be replaced before the flag is set.
    // The other way round, an earlier owner could see the flag beside its own leftover id and take
    // the lock for its own.
    mLockingThreadID.store(self);
    mIsLocked.store(true, std::memory_order_release);
}

void KQXboxQDPMultiplexer::Unlock() {
    KQASSERT(IsInitialized());
    KQASSERT_TEXT(IsLocked(), "IsLocked()");
    KQASSERT_TEXT(mLockingThreadID.load() == plat::CurrentThreadId(), "mLockingThreadID == GetCurrentThreadId()");
    if (!IsLocked() || mLockingThreadID.load() != plat::CurrentThreadId() || mLockCount == 0) return;
    if (--mLockCount == 0) {
        // Cleared while the section is still held; after Leave, this store could wipe out the flag
        // a new owner had just set.
        mIsLocked.store(false, std::memory_order_release);
        mLockSection.Leave();
    }
}

bool KQXboxQDPMultiplexer::StartThread() {
    KQASSERT(IsInitialized());
    KQASSERT_TEXT(!IsLocked(), "!IsLocked()");
    if (!IsInitialized()) return false;
    if (mThreadHandle.load() != 0) return true;
    mTerminateThread.store(false);
    const plat::ThreadHandle thread = plat::StartThread("QDP I/O", &IOThreadMain, this);
    KQASSERT_TEXT(thread != 0, "mThreadHandle");
    mJoinHandle = thread;
    mThreadHandle.store(thread);
    return thread != 0;
}

// The caller must not hold the lock: the thread needs it for its last passes, so the wait below
// would never end.
void KQXboxQDPMultiplexer::StopThread() {
    KQASSERT(IsInitialized());
    KQASSERT_TEXT(!mTerminateThread.load(), "!mTerminateThread");
    if (mThreadHandle.load() == 0) return;
    Lock();
    mTerminateThread.store(true);
    Unlock();
    for (;;) {
        Lock();
        const bool ended = mThreadHandle.load() == 0;
        Unlock();
        if (ended) break;
        plat::SleepMs(1);
    }
    mTerminateThread.store(false);
    plat::JoinThread(mJoinHandle);
    mJoinHandle = 0;
}

void KQXboxQDPMultiplexer::IOThreadMain(void* argument) {
    auto* multiplexer = static_cast<KQXboxQDPMultiplexer*>(argument);
    KQASSERT_TEXT(multiplexer, "multiplexer");
    if (!multiplexer || !KQVERIFY_TEXT(multiplexer->NetworkInfo(), "multiplexer->mNetworkInfo")) return;
    // Read once: a change to either setting takes effect when the thread is next started.
    const auto readWriteInterleave = static_cast<std::uint8_t>(multiplexer->NetworkInfo()->ReadWriteInterleave());
    const std::uint32_t sleepTime = multiplexer->NetworkInfo()->ThreadSleepTime();
    std::uint8_t readWriteCycle = 0;
    while (!multiplexer->mTerminateThread.load()) {
        multiplexer->Lock();
        multiplexer->ReadPackets();
        ++multiplexer->mReadPasses;
        ++readWriteCycle;
        KQASSERT_TEXT(readWriteCycle <= readWriteInterleave, "readWriteCycle <= readWriteInterleave");
        // With an interleave of 2, the first pass only reads; the second reads, runs the timers
        // and writes, and the count starts over.
        if (readWriteCycle >= readWriteInterleave) {
            multiplexer->ProcessTimers();
            multiplexer->WritePackets();
            ++multiplexer->mWritePasses;
            readWriteCycle = 0;
        }
        multiplexer->Unlock();
        plat::SleepMs(sleepTime);
    }
    // One more timer and write pass after the stop request gives output queued since the last one
    // its turn.
    multiplexer->Lock();
    multiplexer->ProcessTimers();
    multiplexer->WritePackets();
    ++multiplexer->mWritePasses;
    multiplexer->Unlock();
    // Comes after the last pass, since StopThread takes zero as the sign that the passes are over.
    multiplexer->mThreadHandle.store(0);
}

// Changed under the lock, so the base address stays the same throughout a pass.
void KQXboxQDPMultiplexer::SetKeyId(const XNKID& keyId) {
    Lock();
    const bool result = SetBaseKeyId(keyId);
    KQASSERT_TEXT(result, "result");
    Unlock();
}
