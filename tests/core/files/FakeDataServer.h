// A data server for the tests of the data-server link: listens on a free loopback
// port and answers each request line with the lines its script returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::test {

class FakeDataServer {
public:
    // Given the request number and text (after "KQDS!"), the whole lines to send back,
    // each without its end of line. Requests the console sends in reply to the server
    // ("Connection successful!") reach the script too.
    using Script = std::function<std::vector<std::string>(std::uint32_t number, const std::string& text)>;

    explicit FakeDataServer(Script script);
    ~FakeDataServer();
    FakeDataServer(const FakeDataServer&) = delete;
    FakeDataServer& operator=(const FakeDataServer&) = delete;

    std::uint16_t Port() const { return mPort; }
    // Every request text received so far.
    std::vector<std::string> Requests();
    // Drops the connection (the server goes away).
    void Disconnect() { mDisconnect = true; }

    // "<number> KQDS!<text>"
    static std::string Answer(std::uint32_t number, const std::string& text);

private:
    void Run();

    Script mScript;
    int mListener = -1;
    std::uint16_t mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mDisconnect{false};
    std::mutex mMutex;
    std::vector<std::string> mRequests;
    std::thread mThread;
};

}  // namespace tavrin::test
