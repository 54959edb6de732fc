/*
 * Runs the service's program as a command and checks its exit status, its output and the accounts
 * file it writes, then checks a keep-alive over a raw socket. The command runs share one database
 * and one seed file in a temporary directory, and the seed file is rewritten before each seeding
 * run. The keep-alive test works on the service object inside the test process, where the
 * fixture's clock now_ stands in for real waiting.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveWire.h"
#include "services/live/LiveServiceTestSupport.h"

namespace {

// Runs tavrin-live with the arguments, its output into out; its exit status.
int RunLive(const std::string& args, std::string& out) {
    const std::string directory = live_test::MakeTempDirectory();
    const std::string file = directory + "/out.txt";
    // The arguments reach the shell as they are, so a caller quotes a gamertag with a space
    // itself. The error stream is joined to the output after the redirection, so both end up in
    // the file.
    const int status = std::system((std::string(TAVRIN_LIVE_PROGRAM) + " " + args + " >'" + file + "' 2>&1").c_str());
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    std::system(("rm -rf '" + directory + "'").c_str());
    // A program that did not exit by itself, for instance ended by a signal, gives -1, which
    // matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(LiveProgram, TheToolFormAndTheFixtureRefuseWhatIsWrongWithALine) {
    const std::string directory = live_test::MakeTempDirectory();
    const std::string db = directory + "/live.db", accounts = directory + "/accounts.txt";
    std::string out;
    ASSERT_EQ(RunLive("--db " + db + " --add-account 'Two Words' --console-accounts " + accounts, out), 0) << out;
    // The name differs from the one just added only in letter case and still counts as taken.
    EXPECT_EQ(RunLive("--db " + db + " --add-account 'two words' --console-accounts " + accounts, out), 1);
    EXPECT_NE(out.find("is taken"), std::string::npos) << out;
    struct stat info {};
    ASSERT_EQ(stat(accounts.c_str(), &info), 0);
    // The file holds the accounts' keys, so only its owner may read or write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(accounts);
    std::string gamertag, id, key;
    in >> gamertag >> id >> key;
    // The gamertag is written in hex, 18 digits for 9 characters, so its space cannot split the
    // line into more fields.
    EXPECT_EQ(gamertag, "54776f20576f726473");  // "Two Words" in hex
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(key.size(), 64u);

    const std::string seed = directory + "/seed.txt";
    std::ofstream(seed) << "# accounts\naccount Kessa1 console-store 0\nclan Kessa1 Kessa2\n";
    EXPECT_EQ(RunLive("--db " + db + " --seed " + seed + " --console-accounts " + accounts, out), 1);
    EXPECT_NE(out.find("seed.txt:3: unknown row kind \"clan\""), std::string::npos) << out;
    // A friend row needs its state, a message a type the platform has and a voice file there.
    std::ofstream(seed) << "account Kessa4\nfriend Kessa4 Kessa1\n";
    EXPECT_EQ(RunLive("--db " + db + " --seed " + seed, out), 1);
    EXPECT_NE(out.find("seed.txt:2: friend takes two gamertags and a state"), std::string::npos) << out;
    std::ofstream(seed) << "account Kessa5\nmessage Kessa5 Kessa1 9 0 0 unread - hi\n";
    EXPECT_EQ(RunLive("--db " + db + " --seed " + seed, out), 1);
    EXPECT_NE(out.find("seed.txt:2: a message's type is 1 to 7"), std::string::npos) << out;
    std::ofstream(seed) << "account Kessa6\nmessage Kessa6 Kessa1 7 0 0 unread missing.raw hi\n";
    EXPECT_EQ(RunLive("--db " + db + " --seed " + seed, out), 1);
    EXPECT_NE(out.find("seed.txt:2: the voice file missing.raw is missing"), std::string::npos) << out;
    std::ofstream(seed) << "account Kessa3 console-store 7\n";
    EXPECT_EQ(RunLive("--db " + db + " --seed " + seed + " --console-accounts " + accounts, out), 1);
    EXPECT_NE(out.find("seed.txt:1: console-store takes a controller port 0 to 3"), std::string::npos) << out;
    // An address without a port is an error of the command line and gives 2, while refused data
    // gives 1.
    EXPECT_EQ(RunLive("--db " + db + " --listen 127.0.0.1", out), 2);
    std::system(("rm -rf '" + directory + "'").c_str());
}

using live_test::LiveServiceTest;

TEST_F(LiveServiceTest, AKeepAliveIsAnsweredAndKeepsTheConnection) {
    plat::SocketHandle socket = plat::ConnectLoopback(service_->Port(), 1000);
    ASSERT_NE(socket, plat::kInvalidSocket);
    Step();
    plat::LiveFrame keepAlive;
    keepAlive.kind = plat::kLiveKind_KeepAlive;
    keepAlive.callID = 9;
    keepAlive.AddInteger(1);
    std::vector<std::uint8_t> wire;
    ASSERT_TRUE(plat::WriteLiveFrame(keepAlive, wire));
    // The frame is sent one millisecond before the idle limit. The second jump of the same length
    // lies past the limit counted from the connection but within it counted from the frame, so the
    // connection stays only if the frame restarted the count.
    now_ += LiveService::kIdleLimitMs - 1;
    ASSERT_TRUE(plat::SocketSendAll(socket, wire.data(), wire.size(), 1000));
    Step();
    now_ += LiveService::kIdleLimitMs - 1;
    Step();
    EXPECT_EQ(service_->Connections(), 1u);
    // The hello, then the reply.
    plat::LiveFrameBuffer in;
    std::uint8_t bytes[512];
    // The hello and the reply were both sent during the steps above, so one receive is expected to
    // bring them together; the frame buffer splits them again.
    const int got = plat::SocketReceive(socket, bytes, sizeof bytes, 1000);
    ASSERT_GT(got, 0);
    in.Append(bytes, static_cast<std::size_t>(got));
    const std::uint8_t* body = nullptr;
    std::size_t size = 0;
    bool bad = false;
    plat::LiveFrame frame;
    ASSERT_TRUE(in.Next(body, size, bad));
    ASSERT_EQ(plat::ReadLiveFrame(body, size, plat::LiveWireSide::kConsole, frame), plat::LiveWireError::kNone);
    EXPECT_EQ(frame.kind, plat::kLiveNotice_Hello);
    ASSERT_TRUE(in.Next(body, size, bad));
    ASSERT_EQ(plat::ReadLiveFrame(body, size, plat::LiveWireSide::kConsole, frame), plat::LiveWireError::kNone);
    EXPECT_EQ(frame.callID, 9u);
    EXPECT_EQ(frame.status, XONLINETASK_S_SUCCESS);
    plat::CloseSocket(socket);
}
