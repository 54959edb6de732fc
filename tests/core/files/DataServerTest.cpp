/*
 * A fake server on the local machine answers from a script, while the tests call the client's
 * connect, send and receive functions and read its log. The client must be enabled with a port and
 * a root before it can connect, and it then exchanges numbered texts. Each answer is matched to
 * its request by that number. The tests cover absent, silent, slow and vanishing servers, and also
 * stray or overlong answers. The final test needs no server and checks how an answer becomes a
 * path below the root.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeDataServer.h"
#include "core/files/KQDataServer.h"
#include "platform/kernel/KernelSockets.h"
#include "platform/kernel/KernelTime.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::FakeDataServer;

// Answers the connect request; hands every other request to the test's script.
FakeDataServer::Script WithConnect(FakeDataServer::Script requests) {
    // The script is captured by value because the returned function outlives this call.
    return [requests](std::uint32_t number, const std::string& text) -> std::vector<std::string> {
        if (text == "__CONNECT__") return {FakeDataServer::Answer(number, "hello")};
        // The client sends this text once it has its answer to the connect request, and it expects
        // nothing back. Passing it on would make the scripts below answer a message that nobody
        // waits for.
        if (text == "Connection successful!") return {};
        return requests(number, text);
    };
}

class DataServerTest : public testing::Test {
protected:
    // A short timeout keeps the tests quick when a reply is missing. It is a global setting, so
    // TearDown restores the longer one.
    void SetUp() override { KQDataServerSetReplyTimeout(300); }
    void TearDown() override {
        KQDataServerDisable();
        KQDataServerSetReplyTimeout(30000);
    }

    // Turns the two ways to fail into different texts: a request that was refused before sending,
    // and one that went out but brought no usable reply.
    std::string Ask(const char* request) {
        char reply[kDataServerTextSize];
        if (!KQDataServerSend(request)) return "<not sent>";
        return KQDataServerReceive(reply) ? reply : "<no answer>";
    }

    tavrin::test::ChannelCapture log_;
};

TEST_F(DataServerTest, StaysOffUnlessEnabled) {
    // Connecting without enabling first does nothing at all: no link and no line in the log.
    KQDataServerConnect();
    EXPECT_FALSE(KQDataServerIsConnected());
    EXPECT_EQ(Ask("a.xml"), "<not sent>");
    EXPECT_EQ(log_.Text(), "");
}

TEST_F(DataServerTest, GivesUpAtOnceWithoutAServer) {
    std::uint16_t port = 0;
    // Port 0 lets the system choose a free port. Closing the socket at once leaves a port number
    // on which nothing listens, so the connection is refused quickly.
    plat::CloseSocket(plat::ListenLoopback(0, &port));
    KQDataServerEnable(port, "d:");
    const std::uint32_t start = plat::TickCountMs();
    KQDataServerConnect();
    EXPECT_LT(plat::TickCountMs() - start, 1000u);
    EXPECT_FALSE(KQDataServerIsConnected());
    EXPECT_EQ(log_.Text(), "Failed to connect to data server. File access only from local HD....\n\n");
    EXPECT_EQ(Ask("a.xml"), "<not sent>");
}

TEST_F(DataServerTest, GivesUpOnASilentServerAfterElevenChecks) {
    // This server accepts the connection but answers nothing, not even the connect request, so the
    // client has to give up by itself.
    FakeDataServer server([](std::uint32_t, const std::string&) { return std::vector<std::string>{}; });
    KQDataServerEnable(server.Port(), "d:");
    const std::uint32_t start = plat::TickCountMs();
    KQDataServerConnect();
    const std::uint32_t spent = plat::TickCountMs() - start;
    // The wait has to last at least a second, unlike the refused connection above, and must still
    // end within three. Both cases log the same message.
    EXPECT_GE(spent, 1000u);
    EXPECT_LT(spent, 3000u);
    EXPECT_FALSE(KQDataServerIsConnected());
    EXPECT_EQ(log_.Text(), "Failed to connect to data server. File access only from local HD....\n\n");
}

TEST_F(DataServerTest, AnswersRequestsInTurn) {
    FakeDataServer server(WithConnect([](std::uint32_t n, const std::string& text) -> std::vector<std::string> {
        if (text == "town.xmap") return {FakeDataServer::Answer(n, "maps\\town.xmap")};
        if (text == "__FILL__@maps@xmap") {
            // All four answers carry the number of the one request, so they belong together
            // although each takes its own receive call.
            return {FakeDataServer::Answer(n, "__LIST__"), FakeDataServer::Answer(n, "maps\\a.xmap"),
                    FakeDataServer::Answer(n, "NOT FOUND"), FakeDataServer::Answer(n, "__LISTEND__")};
        }
        return {FakeDataServer::Answer(n, "NOT FOUND")};
    }));
    KQDataServerEnable(server.Port(), "d:");
    KQDataServerConnect();
    ASSERT_TRUE(KQDataServerIsConnected());
    EXPECT_EQ(log_.Text(), "Connected to data server\n\n");

    EXPECT_EQ(Ask("town.xmap"), "maps\\town.xmap");
    EXPECT_EQ(Ask("other.xmap"), "NOT FOUND");
    // A list arrives at once; each answer waits in turn until the previous is taken.
    EXPECT_EQ(Ask("__FILL__@maps@xmap"), "__LIST__");
    char reply[kDataServerTextSize];
    std::vector<std::string> rest;
    // "NOT FOUND" is an ordinary entry inside a list and must not end the loop; only the end mark
    // does.
    while (KQDataServerReceive(reply)) {
        rest.push_back(reply);
        if (rest.back() == "__LISTEND__") break;
    }
    EXPECT_EQ(rest, (std::vector<std::string>{"maps\\a.xmap", "NOT FOUND", "__LISTEND__"}));
    // The server's own record shows that each request went out once and in order, with the two
    // handshake texts in front.
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"__CONNECT__", "Connection successful!", "town.xmap",
                                                             "other.xmap", "__FILL__@maps@xmap"}));
}

TEST_F(DataServerTest, NeverTakesAnAnswerMeantForAnEarlierRequest) {
    FakeDataServer server(WithConnect([](std::uint32_t n, const std::string& text) -> std::vector<std::string> {
        if (text == "first.xml") {
            // Two answers to the first request, and one with a number never asked.
            return {FakeDataServer::Answer(n, "first-a"), FakeDataServer::Answer(n, "first-b"),
                    FakeDataServer::Answer(n + 7, "stray")};
        }
        return {FakeDataServer::Answer(n, "answer to " + text)};
    }));
    KQDataServerEnable(server.Port(), "d:");
    KQDataServerConnect();
    ASSERT_TRUE(KQDataServerIsConnected());
    // Ask receives once, so "first-b" and the stray answer are still waiting when the next request
    // is sent. The client has to drop both by their number before it returns the right reply.
    EXPECT_EQ(Ask("first.xml"), "first-a");
    EXPECT_EQ(Ask("second.xml"), "answer to second.xml");
    EXPECT_EQ(Ask("third.xml"), "answer to third.xml");
}

TEST_F(DataServerTest, RefusesOverlongTexts) {
    FakeDataServer server(WithConnect([](std::uint32_t n, const std::string& text) -> std::vector<std::string> {
        if (text == "long.xml") return {FakeDataServer::Answer(n, std::string(600, 'x'))};
        if (text == "huge.xml") return {FakeDataServer::Answer(n, std::string(5000, 'y'))};
        return {FakeDataServer::Answer(n, "ok")};
    }));
    KQDataServerEnable(server.Port(), "d:");
    KQDataServerConnect();
    ASSERT_TRUE(KQDataServerIsConnected());
    // 600 and 5000 characters are both too long for a reply text, and they are refused whole, not
    // cut short.
    EXPECT_EQ(Ask("long.xml"), "<no answer>");
    EXPECT_EQ(Ask("huge.xml"), "<no answer>");
    // Requests have a limit as well: 520 characters are turned down before anything is sent.
    EXPECT_EQ(Ask(std::string(520, 'r').c_str()), "<not sent>");
    // An overlong text costs only its own exchange. The link stays up, and the next request gets
    // its answer, not the remains of a refused one.
    EXPECT_TRUE(KQDataServerIsConnected());
    EXPECT_EQ(Ask("short.xml"), "ok");
}

TEST_F(DataServerTest, DisconnectsAfterATimeout) {
    FakeDataServer server(WithConnect([](std::uint32_t n, const std::string& text) -> std::vector<std::string> {
        if (text == "slow.xml") return {};
        return {FakeDataServer::Answer(n, "ok")};
    }));
    KQDataServerEnable(server.Port(), "d:");
    KQDataServerConnect();
    ASSERT_TRUE(KQDataServerIsConnected());
    // Removes the connect message, so that the log can be compared with the timeout line alone.
    log_.Clear();
    const std::uint32_t start = plat::TickCountMs();
    EXPECT_EQ(Ask("slow.xml"), "<no answer>");
    // The bound lies 10 ms below the timeout of 300, which leaves room for a coarse tick count.
    EXPECT_GE(plat::TickCountMs() - start, 290u);
    EXPECT_EQ(log_.Text(), "Data server TIMED OUT!!!\n");
    EXPECT_FALSE(KQDataServerIsConnected());
    // Once given up, the link sends nothing more: the next request is refused at once.
    EXPECT_EQ(Ask("fast.xml"), "<not sent>");
    // The server's record confirms that the refused request never reached it, which the return
    // value alone would not show.
    const std::vector<std::string> requests = server.Requests();
    EXPECT_TRUE(std::find(requests.begin(), requests.end(), "fast.xml") == requests.end());
}

TEST_F(DataServerTest, NoticesAServerThatGoesAway) {
    FakeDataServer server(WithConnect([](std::uint32_t, const std::string&) { return std::vector<std::string>{}; }));
    KQDataServerEnable(server.Port(), "d:");
    // The timeout is raised well above the two seconds allowed below, so a quick return can only
    // mean that the client noticed the lost connection.
    KQDataServerSetReplyTimeout(5000);
    KQDataServerConnect();
    ASSERT_TRUE(KQDataServerIsConnected());
    ASSERT_TRUE(KQDataServerSend("a.xml"));
    // The request is sent while the link still works, so the loss is met in the receive and not in
    // the send.
    server.Disconnect();
    char reply[kDataServerTextSize];
    const std::uint32_t start = plat::TickCountMs();
    EXPECT_FALSE(KQDataServerReceive(reply));
    EXPECT_LT(plat::TickCountMs() - start, 2000u);
    EXPECT_FALSE(KQDataServerIsConnected());
}

TEST(DataServerPaths, ConfinesAnswersToTheRoot) {
    // Enabling only sets the root here. This test never connects, so the port number plays no
    // part.
    KQDataServerEnable(1, "z:\\dataserver");
    struct Case {
        const char* answer;
        const char* expected;  // null when refused
    } cases[] = {
        {"maps\\town.xmap", "z:\\dataserver\\maps\\town.xmap"},
        {"\\maps/town.xmap", "z:\\dataserver\\maps\\town.xmap"},
        {"a..b\\c", "z:\\dataserver\\a..b\\c"},
        {"..\\secret.txt", nullptr},
        {"maps\\..\\..\\x", nullptr},
        {"maps/../x", nullptr},
        {"c:\\windows\\x", nullptr},
        {"d:x", nullptr},
        {"", nullptr},
        {"\\", nullptr},
    };
    tavrin::test::ChannelCapture log;
    for (const Case& c : cases) {
        // Leading separators are dropped and forward slashes turned round. ".." is refused only as
        // a whole path part, so "a..b" passes, while a drive letter or an answer that names
        // nothing is refused. A refused answer leaves an empty text in the buffer.
        char full[260];
        const bool ok = KQDataServerResolvePath(c.answer, full, sizeof full);
        EXPECT_EQ(ok, c.expected != nullptr) << c.answer;
        EXPECT_STREQ(full, c.expected ? c.expected : "") << c.answer;
    }
    EXPECT_NE(log.Text().find("KQDataServer: refused a path outside its root: ..\\secret.txt"), std::string::npos);
    // Eight characters cannot hold the full path. The call must fail, since a shortened path would
    // name a different file.
    char small[8];
    EXPECT_FALSE(KQDataServerResolvePath("maps\\town.xmap", small, sizeof small));
    // This test does not use the fixture, so it has to switch the client off itself.
    KQDataServerDisable();
}

}  // namespace
