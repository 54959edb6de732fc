/*
 * Tests the service's connections and limits from both ends: through the game's client, and
 * through raw sockets where a console must misbehave or send more than the client would. The
 * service runs only when a test steps or polls it, so a request stays in flight for as long as a
 * test wants. Time limits are reached by moving the fixture's clock now_. What the service did is
 * read from its open connections and its log, and what the console saw from its tasks and the
 * client's lines.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineMatch.h"
#include "services/live/LiveServiceTestSupport.h"

namespace {

using live_test::LiveServiceTest;

// The search is only started here. Its request waits until the service is stepped, which the tests
// below use to close a task or drop the connection before the answer comes. The caller closes the
// returned task.
plat::OnlineTaskHandle Search(std::uint32_t procedure) {
    const plat::OnlineQueryParameter params[] = {{7, false}, {0, true}};
    plat::OnlineTaskHandle task = nullptr;
    EXPECT_EQ(plat::OnlineMatchSearch(procedure, 25, params, 2, 1000, &task), plat::kOnline_Ok);
    return task;
}

}  // namespace

TEST_F(LiveServiceTest, AConsoleIsGreetedAndItsSearchesAnswered) {
    StartConsole();
    ASSERT_TRUE(plat::OnlineIsConnected());
    const std::uint8_t* challenge = plat::OnlineServiceChallenge();
    ASSERT_NE(challenge, nullptr);
    // A block of zeros to compare with: the greeting must have brought a challenge that is not
    // blank.
    const std::uint8_t zero[plat::kLiveChallengeSize] = {};
    EXPECT_NE(std::memcmp(challenge, zero, sizeof zero), 0);
    EXPECT_EQ(service_->Connections(), 1u);
    EXPECT_NE(Log().find("opened (1 open)"), std::string::npos);

    // No sessions yet: a search succeeds without results; an unknown procedure fails.
    plat::OnlineTaskHandle task = Search(1);
    // The service has not been stepped since the search began, so the task must still be running.
    EXPECT_EQ(plat::OnlineTaskContinue(task), XONLINETASK_S_RUNNING);
    EXPECT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
    // Asked again, the same answer.
    EXPECT_EQ(plat::OnlineTaskContinue(task), XONLINETASK_S_SUCCESS);
    const plat::OnlineSearchResult* const* results = nullptr;
    // It starts at 7 so that the 0 below is known to come from the call.
    std::uint32_t count = 7;
    EXPECT_EQ(plat::OnlineMatchSearchGetResults(task, &results, &count), plat::kOnline_Ok);
    EXPECT_EQ(count, 0u);
    plat::OnlineTaskClose(task);
    task = Search(99);
    // The unknown procedure is found out by the service, so starting the search succeeds and the
    // error arrives through the task.
    EXPECT_EQ(Finish(task), XONLINE_E_QUERY_PROCEDURE_NOT_FOUND);
    plat::OnlineTaskClose(task);
    plat::OnlineTaskHandle byID = nullptr;
    ASSERT_EQ(plat::OnlineMatchSessionFindFromID(0x1234, &byID), plat::kOnline_Ok);
    // An id that belongs to no session is not an error; the lookup ends in success.
    EXPECT_EQ(Finish(byID), XONLINETASK_S_SUCCESS);
    plat::OnlineTaskClose(byID);

    // The service answers a probe of itself; hosts only their consoles can answer.
    const plat::ConsoleAddress host{};
    const plat::ConsoleAddress* hosts[] = {&host};
    const plat::Ipv4Address serviceAddress{};
    const std::uint32_t serviceID = 0;
    plat::QosResults* qos = nullptr;
    // One host and one service address are asked about, so two entries come back, the host first.
    // The host's entry ends without being completed and the service's is completed with the
    // bandwidth passed in, 64000.
    ASSERT_EQ(plat::NetQosLookup(1, hosts, nullptr, nullptr, 1, &serviceAddress, &serviceID, 4, 64000, &qos),
              plat::kOnline_Ok);
    // Polling and stepping take turns because the service in this same process has to answer the
    // probe. The loop ends when nothing is pending or after 200 rounds.
    for (int i = 0; i < 200 && qos->pending; ++i) {
        plat::NetQosPoll(qos);
        Step(1);
    }
    EXPECT_EQ(qos->pending, 0u);
    ASSERT_EQ(qos->entries.size(), 2u);
    EXPECT_EQ(qos->entries[0].completed, 0);
    EXPECT_EQ(qos->entries[1].completed, 1);
    EXPECT_EQ(qos->entries[1].upBitsPerSecond, 64000u);
    plat::NetQosRelease(qos);

    plat::OnlineCleanup();
    // The service learns that the console has gone only when it runs again, hence the step before
    // the count.
    Step();
    EXPECT_EQ(service_->Connections(), 0u);
    EXPECT_NE(Log().find("closed by the console"), std::string::npos);
}

TEST_F(LiveServiceTest, WithoutAServiceTheStartUpFailsWithALine) {
    // The address is well formed and accepted; the failure comes when the start-up tries to
    // connect to it.
    ASSERT_TRUE(plat::OnlineSetServiceAddress("127.0.0.1:1"));
    EXPECT_LT(plat::OnlineStartup(), 0);
    EXPECT_FALSE(plat::OnlineIsConnected());
    EXPECT_TRUE(ClientSaid("no Live service answers at 127.0.0.1:1"));
    plat::OnlineTaskHandle task = nullptr;
    EXPECT_LT(plat::OnlineMatchSessionFindFromID(1, &task), 0);
    // Without a connection the call fails at once and leaves no task behind, so there is nothing
    // to close.
    EXPECT_EQ(task, nullptr);
}

TEST_F(LiveServiceTest, ALostConnectionEndsTheRunningTasksAndALateReplyIsDiscarded) {
    StartConsole();
    // Sent while the service is not looking: both are in flight.
    plat::OnlineTaskHandle closed = Search(2);
    plat::OnlineTaskHandle running = Search(1);
    EXPECT_EQ(plat::OnlineTaskContinue(running), XONLINETASK_S_RUNNING);
    plat::OnlineTaskClose(closed);
    Step();
    // The reply to the closed task is dropped; the other one's arrives.
    EXPECT_EQ(Finish(running), XONLINETASK_S_SUCCESS);
    EXPECT_TRUE(ClientSaid("discarded: no task waits for it"));
    plat::OnlineTaskClose(running);

    // A request in flight when the connection drops ends lost.
    running = Search(1);
    // The service closes before it has been stepped, so the search has no answer yet and can only
    // end as lost.
    service_->Close();
    EXPECT_EQ(Finish(running), XONLINE_E_LOGON_CONNECTION_LOST);
    EXPECT_EQ(plat::OnlineTaskContinue(running), XONLINE_E_LOGON_CONNECTION_LOST);
    EXPECT_FALSE(plat::OnlineIsConnected());
    int lostLines = 0;
    // The comparison adds 1 for each matching line. The loss is reported once, even though the
    // task was asked again after it had ended.
    for (const std::string& line : live_test::ClientLines()) lostLines += line.find("connection lost") != std::string::npos;
    EXPECT_EQ(lostLines, 1);
    plat::OnlineTaskClose(running);
}

TEST_F(LiveServiceTest, AConsoleSilentForSixtySecondsIsClosed) {
    StartConsole();
    // This tests the edge of the limit: one millisecond short of it the connection stays, and with
    // the next millisecond, exactly at the limit, it is closed.
    now_ += LiveService::kIdleLimitMs - 1;
    Step();
    EXPECT_EQ(service_->Connections(), 1u);
    now_ += 1;
    service_->Poll(0);
    EXPECT_EQ(service_->Connections(), 0u);
    EXPECT_NE(Log().find("no frame for 60 s"), std::string::npos);
}

TEST_F(LiveServiceTest, AConsoleThatBreaksTheWireIsClosedWithALine) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* line;
    };
    // The numbers are little-endian, and the first word is the length without itself, so 12
    // announces the three words that follow. The kind comes first, 0x77 and 0x07 giving 0x0777,
    // then the call id and the count of fields. The third case sends only a length, 65537, and is
    // refused without any body. In the fourth the last word is 2 but no bytes come after it.
    const Case cases[] = {
        {"unknown kind", {12, 0, 0, 0, 0x77, 0x07, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, "malformed frame of kind 0x0777"},
        {"a reply from a console", {12, 0, 0, 0, 0x01, 0x80, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, "kind 0x8001"},
        {"a frame too long", {0x01, 0x00, 0x01, 0x00}, "length out of range"},
        {"a count past the frame", {16, 0, 0, 0, 0x01, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, "bad field"},
    };
    for (const Case& c : cases) {
        plat::SocketHandle socket = plat::ConnectLoopback(service_->Port(), 1000);
        ASSERT_NE(socket, plat::kInvalidSocket);
        // The service takes the connection during this step, so the check that follows starts from
        // one open connection and the bytes are judged in the next step.
        Step();
        ASSERT_EQ(service_->Connections(), 1u) << c.what;
        ASSERT_TRUE(plat::SocketSendAll(socket, c.bytes.data(), c.bytes.size(), 1000));
        Step();
        EXPECT_EQ(service_->Connections(), 0u) << c.what;
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.what;
        EXPECT_NE(Log().find("connection from 127.0.0.1:"), std::string::npos);
        plat::CloseSocket(socket);
    }
}

TEST_F(LiveServiceTest, TheSixtyFifthConnectionIsClosedAtOnce) {
    std::vector<plat::SocketHandle> sockets;
    // The loop runs to the limit inclusive, which makes one connection more than allowed, 65
    // against 64. The step after each one lets the service take them one at a time.
    for (std::size_t i = 0; i <= LiveService::kMaxConnections; ++i) {
        sockets.push_back(plat::ConnectLoopback(service_->Port(), 1000));
        Step(1);
    }
    Step();
    EXPECT_EQ(service_->Connections(), LiveService::kMaxConnections);
    EXPECT_NE(Log().find("refused: 64 connections open"), std::string::npos);
    // The refused socket is in the list too: the console's end of it still has to be closed.
    for (plat::SocketHandle socket : sockets) plat::CloseSocket(socket);
    Step();
    EXPECT_EQ(service_->Connections(), 0u);
}

TEST_F(LiveServiceTest, PastTwoHundredFiftySixRequestsInFlightTheRestAreRefused) {
    // A console that sends 300 requests in one write, before the service has answered any of
    // them: they arrive together, so all 300 are in flight at once.
    constexpr std::size_t kSent = LiveService::kMaxRequestsInFlight + 44;
    plat::SocketHandle socket = plat::ConnectLoopback(service_->Port(), 1000);
    ASSERT_NE(socket, plat::kInvalidSocket);
    Step();
    std::vector<std::uint8_t> requests;
    for (std::size_t i = 0; i < kSent; ++i) {
        plat::LiveFrame request;
        request.kind = plat::kLiveKind_MatchSessionFindFromID;
        request.callID = static_cast<std::uint32_t>(i + 1);
        request.AddInteger(i + 1);
        // Each call adds its frame to the end of the same buffer, so a single send carries them
        // all. The call ids run from 1 to 300, which lets the replies be matched to the requests.
        ASSERT_TRUE(plat::WriteLiveFrame(request, requests));
    }
    // Reads the replies until `count` have come, stepping the service between tries.
    plat::LiveFrameBuffer in;
    // The frame buffer lives outside the lambda, so a frame received only in part is kept for the
    // next read or the next call.
    const auto replies = [&](std::size_t count) {
        std::vector<plat::LiveFrame> got;
        std::uint8_t buffer[16384];
        for (int tries = 0; tries < 400 && got.size() < count; ++tries) {
            Step(1);
            const int n = plat::SocketReceive(socket, buffer, sizeof buffer, 5);
            // A negative result ends the reading. With zero the loop goes on to the next try, up
            // to 400 of them.
            if (n < 0) break;
            in.Append(buffer, static_cast<std::size_t>(n));
            const std::uint8_t* body = nullptr;
            std::size_t size = 0;
            bool bad = false;
            // One receive may bring many replies or end in the middle of one, so whole frames are
            // taken out until none is left.
            while (in.Next(body, size, bad)) {
                plat::LiveFrame frame;
                EXPECT_EQ(plat::ReadLiveFrame(body, size, plat::LiveWireSide::kConsole, frame),
                          plat::LiveWireError::kNone);
                if (!frame.IsNotice()) got.push_back(frame);  // the hello comes first
            }
            EXPECT_FALSE(bad);
        }
        return got;
    };
    ASSERT_TRUE(plat::SocketSendAll(socket, requests.data(), requests.size(), 1000));
    const std::vector<plat::LiveFrame> got = replies(kSent);
    ASSERT_EQ(got.size(), kSent);
    std::size_t answered = 0, refused = 0;
    for (std::size_t i = 0; i < kSent; ++i) {
        EXPECT_EQ(got[i].callID, i + 1) << "the replies keep the requests' order";
        // The places go to the requests in the order they arrived: indexes 0 to 255 succeed and
        // 256 to 299, 44 of them, get the server error. A refused request still gets a reply, and
        // the connection is not closed for it.
        const std::int32_t expected =
            i < LiveService::kMaxRequestsInFlight ? XONLINETASK_S_SUCCESS : XONLINE_E_SERVER_ERROR;
        EXPECT_EQ(got[i].status, expected) << "request " << i;
        answered += got[i].status == XONLINETASK_S_SUCCESS;
        refused += got[i].status == XONLINE_E_SERVER_ERROR;
    }
    EXPECT_EQ(answered, LiveService::kMaxRequestsInFlight);
    EXPECT_EQ(refused, kSent - LiveService::kMaxRequestsInFlight);

    // Once the replies are out the console is served again, on the same connection.
    EXPECT_EQ(service_->Connections(), 1u);
    // The buffer still holds the 300 frames and the writer adds to its end, so without this they
    // would be sent again.
    requests.clear();
    plat::LiveFrame again;
    again.kind = plat::kLiveKind_MatchSessionFindFromID;
    again.callID = 1000;
    again.AddInteger(7);
    ASSERT_TRUE(plat::WriteLiveFrame(again, requests));
    ASSERT_TRUE(plat::SocketSendAll(socket, requests.data(), requests.size(), 1000));
    const std::vector<plat::LiveFrame> last = replies(1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].callID, 1000u);
    EXPECT_EQ(last[0].status, XONLINETASK_S_SUCCESS);
    plat::CloseSocket(socket);
}
