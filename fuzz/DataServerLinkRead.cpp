// The data-server link's socket fed with arbitrary bytes: a loopback server answers the
// console's handshake and then each request with "<request number> " and the input as it
// stands (lines, numbers, names and lengths all the fuzzer's). The link may refuse or
// drop what it gets, but never reads past its inbox, and an answer it takes is a
// terminated text whose resolved path stays below the link's root.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "core/files/KQDataServer.h"
#include "platform/kernel/KernelSockets.h"

namespace {

std::mutex gLock;
std::string gInput;  // what the server sends for the next request

void Serve(plat::SocketHandle listener) {
    for (;;) {
        const plat::SocketHandle client = plat::AcceptConnection(listener, 100);
        if (client == plat::kInvalidSocket) continue;
        std::string pending;
        char buffer[1024];
        for (;;) {
            const int got = plat::SocketReceive(client, buffer, sizeof buffer, 100);
            if (got < 0) break;
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const std::string line = pending.substr(0, end);
                const std::string number = line.substr(0, line.find(' '));
                std::string answer;
                if (line.find("KQDS!__CONNECT__") != std::string::npos) {
                    answer = number + " KQDS!hello\n";
                } else {
                    std::lock_guard<std::mutex> hold(gLock);
                    answer = number + " " + gInput;
                }
                if (!plat::SocketSendAll(client, answer.data(), answer.size(), 100)) break;
            }
        }
        plat::CloseSocket(client);
    }
}

bool SetUp() {
    std::uint16_t port = 0;
    const plat::SocketHandle listener = plat::ListenLoopback(0, &port);
    if (listener == plat::kInvalidSocket) return false;
    std::thread(Serve, listener).detach();
    KQDataServerEnable(port, "d:");
    KQDataServerSetReplyTimeout(30);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool ready = SetUp();
    if (!ready) return 0;
    {
        std::lock_guard<std::mutex> hold(gLock);
        gInput.assign(reinterpret_cast<const char*>(data), size);
    }
    if (!KQDataServerIsConnected()) KQDataServerConnect();
    char reply[kDataServerTextSize];
    if (KQDataServerSend("weapons.gun") && KQDataServerReceive(reply)) {
        if (std::memchr(reply, 0, sizeof reply) == nullptr) std::abort();
        char path[kDataServerTextSize + 270];
        if (KQDataServerResolvePath(reply, path, sizeof path) && std::strncmp(path, "d:", 2) != 0) std::abort();
    }
    return 0;
}
