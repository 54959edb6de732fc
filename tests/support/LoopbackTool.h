// A development tool's end of a loopback TCP link, for tests of the debug monitor and the
// remote console: connect, send raw bytes, read line by line with a time-out.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace tavrin::test {

class LoopbackTool {
public:
    explicit LoopbackTool(std::uint16_t port) {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LoopbackTool() { close(mSocket); }
    LoopbackTool(const LoopbackTool&) = delete;
    LoopbackTool& operator=(const LoopbackTool&) = delete;

    bool Connected() const { return mConnected; }
    bool SendRaw(const std::string& bytes) {
        return send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // The next line without its line feed, or "" when none comes within timeoutMs.
    std::string ReadLine(int timeoutMs = 2000) {
        for (;;) {
            if (std::size_t feed = mBuffer.find('\n'); feed != std::string::npos) {
                std::string line = mBuffer.substr(0, feed);
                mBuffer.erase(0, feed + 1);
                return line;
            }
            pollfd fd{mSocket, POLLIN, 0};
            if (poll(&fd, 1, timeoutMs) <= 0) return "";
            char chunk[4096];
            const ssize_t got = recv(mSocket, chunk, sizeof chunk, 0);
            if (got <= 0) return "";
            mBuffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    int mSocket = -1;
    bool mConnected = false;
    std::string mBuffer;
};

}  // namespace tavrin::test
