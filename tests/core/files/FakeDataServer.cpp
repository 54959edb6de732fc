/*
 * Runs a one-client line server on its own thread. The constructor opens the listener and starts
 * Run, which accepts a connection, cuts the received bytes into lines, records each request and
 * sends back what the script returns. Two atomic flags end the loop: the destructor sets one,
 * Disconnect the other.
 */
#include "FakeDataServer.h"

#include "platform/kernel/KernelSockets.h"

namespace tavrin::test {

FakeDataServer::FakeDataServer(Script script) : mScript(std::move(script)) {
    mListener = plat::ListenLoopback(0, &mPort);
    mThread = std::thread([this] { Run(); });
}

FakeDataServer::~FakeDataServer() {
    // The flag comes before the join, or Run would go on polling. The listener is closed last
    // because Run may still be accepting on it.
    mStop = true;
    mThread.join();
    plat::CloseSocket(mListener);
}

std::vector<std::string> FakeDataServer::Requests() {
    std::lock_guard<std::mutex> hold(mMutex);
    return mRequests;
}

std::string FakeDataServer::Answer(std::uint32_t number, const std::string& text) {
    return std::to_string(number) + " KQDS!" + text;
}

void FakeDataServer::Run() {
    plat::SocketHandle client = plat::kInvalidSocket;
    while (!mStop && client == plat::kInvalidSocket) client = plat::AcceptConnection(mListener, 20);
    std::string pending;
    while (!mStop && client != plat::kInvalidSocket) {
        if (mDisconnect) break;
        char buffer[512];
        const int got = plat::SocketReceive(client, buffer, sizeof buffer, 20);
        if (got < 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const std::size_t blank = line.find(' ');
            if (blank == std::string::npos || line.compare(blank + 1, 5, "KQDS!") != 0) continue;
            const std::uint32_t number = static_cast<std::uint32_t>(std::stoul(line.substr(0, blank)));
            // In "12 KQDS!a.txt" the blank is at 2, the five-character mark starts at 3 and the
            // text at 8.
            const std::string text = line.substr(blank + 6);
            {
                // Recording comes before the answer is sent, so a client that holds its answer
                // will find the request in Requests().
                std::lock_guard<std::mutex> hold(mMutex);
                mRequests.push_back(text);
            }
            std::string out;
            for (const std::string& answer : mScript(number, text)) out += answer + "\n";
            if (!out.empty()) plat::SocketSendAll(client, out.data(), out.size(), 1000);
        }
    }
    plat::CloseSocket(client);
}

}  // namespace tavrin::test
