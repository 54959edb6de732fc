// KQXboxQDPMultiplexer: the console's binding of the QDP multiplexer: the game socket on
// the base port and the broadcast socket one above it, the recursive lock, and the
// input/output thread that runs the passes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/kernel/KernelNetStack.h"
#include "platform/kernel/KernelSync.h"
#include "platform/kernel/KernelThreads.h"
#include "transport/qdp/KQQDPMultiplexer.h"

class KQDatagramSocket;

// Game datagrams carry the game data's length (2 bytes, low first), the game data and
// the voice data; broadcast datagrams the packet alone.
class KQXboxQDPMultiplexer final : public KQQDPMultiplexer {
public:
    KQXboxQDPMultiplexer(KQQDPNetworkInfo* networkInfo, const KQAddress& baseAddress);
    ~KQXboxQDPMultiplexer() override;

    // True when the thread runs (already, or now).
    bool StartThread() override;
    // Returns once the thread has run its last passes and ended.
    void StopThread() override;
    void Lock() override;
    void Unlock() override;
    std::uint8_t* GetPacketBuffer() override;
    bool ReadNetworkPacket(KQAddress& source, std::uint16_t& sizeRead) override;
    void WriteNetworkPacket(const KQAddress& destination, std::uint16_t packetDataSize,
                            std::uint16_t packetVoiceSize) override;

    // The key id of the registered host session, in the console's own base address.
    void SetKeyId(const XNKID& keyId);

    bool IsThreadRunning() const { return mThreadHandle.load() != 0; }
    // The passes the thread has run: read passes, and timers-and-write passes.
    std::uint32_t ReadPassCount() const { return mReadPasses.load(); }
    std::uint32_t WritePassCount() const { return mWritePasses.load(); }

private:
    enum class Read { kDatagram, kNothing, kRefused };
    // One datagram of one socket into the framing buffer, or why there is none.
    Read ReadSocket(bool gameSocket, KQAddress& source, std::uint16_t& sizeRead);
    bool OpenSockets();
    void CloseSockets();
    static void IOThreadMain(void* multiplexer);

    KQDatagramSocket* mVDPSocket = nullptr;
    KQDatagramSocket* mUDPSocket = nullptr;
    std::uint8_t* mPacketFramingBuffer = nullptr;
    std::uint16_t mPacketSize = 0;
    plat::CriticalSection mLockSection;
    std::uint32_t mLockCount = 0;
    std::atomic<bool> mTerminateThread{false};
    std::atomic<plat::ThreadHandle> mThreadHandle{0};
    std::atomic<std::uint64_t> mLockingThreadID{0};
    // The thread to join once it has cleared mThreadHandle.
    plat::ThreadHandle mJoinHandle = 0;
    // Where broadcasts go: the loopback network's broadcast address for a console bound to
    // a loopback address, else the limited broadcast address.
    plat::Ipv4Address mBroadcastHost{};
    std::atomic<std::uint32_t> mReadPasses{0};
    std::atomic<std::uint32_t> mWritePasses{0};
};
