// The console's client of the Live service against a service the test plays itself on
// loopback, for the replies our own service never sends.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/KernelSockets.h"
#include "platform/kernel/KernelTime.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineService.h"

namespace {

// The log callback captures nothing, so it reaches its lines through this static. They outlive a
// test and have to be cleared before the next use.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

bool Send(plat::SocketHandle socket, const plat::LiveFrame& frame) {
    std::vector<std::uint8_t> bytes;
    return plat::WriteLiveFrame(frame, bytes) && plat::SocketSendAll(socket, bytes.data(), bytes.size(), 1000);
}

// The console's next request, or false when none comes within 2 s.
bool Receive(plat::SocketHandle socket, plat::LiveFrame& request) {
    // The buffer lives for one call: bytes that arrive behind the first whole frame are gone when
    // it returns, so the two sides must take turns.
    plat::LiveFrameBuffer in;
    std::uint8_t chunk[4096];
    for (int i = 0; i < 200; ++i) {
        const std::uint8_t* body = nullptr;
        std::size_t size = 0;
        bool bad = false;
        // Bytes received in one round are looked at in the next. 200 rounds of a 10 ms wait make
        // up the 2 s.
        if (in.Next(body, size, bad))
            return plat::ReadLiveFrame(body, size, plat::LiveWireSide::kService, request) == plat::LiveWireError::kNone;
        const int got = plat::SocketReceive(socket, chunk, sizeof chunk, 10);
        if (got > 0) in.Append(chunk, static_cast<std::size_t>(got));
    }
    return false;
}

}  // namespace

TEST(OnlineClient, AReplyOfAnotherKindEndsItsRequestFailedAndNothingOfItIsRead) {
    std::uint16_t port = 0;
    // Port 0 lets the system pick a free one, and port then holds the number the client is pointed
    // at below.
    const plat::SocketHandle listener = plat::ListenLoopback(0, &port);
    ASSERT_NE(listener, plat::kInvalidSocket);
    // The service needs its own thread because each side waits for the other. It uses listener by
    // reference, so the socket must stay open until the join.
    std::thread service([&] {
        const plat::SocketHandle console = plat::AcceptConnection(listener, 2000);
        if (console == plat::kInvalidSocket) return;
        plat::LiveFrame hello;
        hello.kind = plat::kLiveNotice_Hello;
        hello.AddInteger(plat::kLiveProtocolVersion);
        const std::uint8_t challenge[plat::kLiveChallengeSize] = {1, 2, 3};
        hello.AddBytes(challenge, sizeof challenge);
        plat::LiveFrame request;
        if (Send(console, hello) && Receive(console, request)) {
            // Offerings in answer to a logon: two entries of another kind's fields.
            plat::LiveFrame reply;
            reply.kind = plat::kLiveKind_Offerings | plat::kLiveReplyBit;
            // The call and the status match a good answer, which leaves the kind and the fields
            // that come with it as the reason to refuse it.
            reply.callID = request.callID;
            reply.status = XONLINETASK_S_SUCCESS;
            reply.AddInteger(2);
            for (std::uint64_t id : {1u, 2u}) {
                reply.AddInteger(id);
                reply.AddText(u"offer");
            }
            Send(console, reply);
            plat::LiveFrame more;
            // Holding the connection open keeps a dropped socket from being what fails the logon.
            Receive(console, more);  // until the console leaves
        }
        plat::CloseSocket(console);
    });
    Lines().clear();
    plat::SetOnlineLog([](const char* line) { Lines().push_back(line); });
    ASSERT_TRUE(plat::OnlineSetServiceAddress(("127.0.0.1:" + std::to_string(port)).c_str()));
    ASSERT_EQ(plat::OnlineStartup(), 0);
    plat::OnlineLogonAccount account;
    account.userID = 0x42;
    const plat::OnlineLogonAccount* ports[plat::kOnlineMaxLogonUsers] = {&account};
    plat::OnlineTaskHandle task = nullptr;
    ASSERT_EQ(plat::OnlineLogon(ports, &task), plat::kOnline_Ok);
    std::int32_t status = XONLINETASK_S_RUNNING;
    for (int i = 0; i < 200 && status == XONLINETASK_S_RUNNING; ++i) {
        status = plat::OnlineTaskContinue(task);
        plat::SleepMs(10);
    }
    EXPECT_EQ(status, XONLINE_E_SERVER_ERROR);
    EXPECT_FALSE(plat::OnlineIsSignedIn(0));
    bool said = false;
    // The status does not say why the logon failed; the log line ties it to the reply's kind.
    for (const std::string& line : Lines()) said = said || line.find("discarded: it answers kind 0x0005") != std::string::npos;
    EXPECT_TRUE(said);
    plat::OnlineTaskClose(task);
    plat::OnlineCleanup();
    // The client is cleaned up before the join, so a service still in its last Receive need not
    // sit out the 2 s.
    service.join();
    plat::CloseSocket(listener);
    plat::SetOnlineLog(nullptr);
}
