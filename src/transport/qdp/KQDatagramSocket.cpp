#include "transport/qdp/KQDatagramSocket.h"

#include <atomic>
#include <new>

namespace {

class PlatformDatagramSocket final : public KQDatagramSocket {
public:
    ~PlatformDatagramSocket() override { Close(); }
    int Create() override {
        int error = 0;
        mSocket = plat::CreateDatagramSocket(&error);
        return mSocket == plat::kInvalidSocket ? (error != 0 ? error : -1) : 0;
    }
    int SetNonBlocking() override { return plat::SetDatagramNonBlocking(mSocket); }
    int SetBroadcast() override { return plat::SetDatagramBroadcast(mSocket); }
    int Bind(const plat::Ipv4Address& host, std::uint16_t port) override {
        return plat::BindDatagramSocket(mSocket, host, port);
    }
    int SendTo(const void* data, std::size_t size, const plat::Ipv4Endpoint& destination) override {
        return plat::SendDatagramTo(mSocket, data, size, destination);
    }
    plat::DatagramResult Receive(void* buffer, std::size_t capacity) override {
        return plat::ReceiveDatagram(mSocket, buffer, capacity);
    }
    void Close() override {
        if (mSocket != plat::kInvalidSocket) plat::CloseSocket(mSocket);
        mSocket = plat::kInvalidSocket;
    }
    bool IsOpen() const override { return mSocket != plat::kInvalidSocket; }

private:
    plat::SocketHandle mSocket = plat::kInvalidSocket;
};

std::atomic<KQDatagramSocketFactory> gFactory{&KQCreatePlatformDatagramSocket};

}  // namespace

KQDatagramSocket* KQCreatePlatformDatagramSocket() { return new (std::nothrow) PlatformDatagramSocket; }

KQDatagramSocket* KQCreateDatagramSocket() { return gFactory.load(std::memory_order_relaxed)(); }

void KQSetDatagramSocketFactory(KQDatagramSocketFactory factory) {
    gFactory.store(factory ? factory : &KQCreatePlatformDatagramSocket, std::memory_order_relaxed);
}
