// The Live mailbox through the remote console: one service seeded from data/live/inbox_m01.txt,
// the game signed in silently as Kessa1 on the first mission. The mailbox opens once the
// friends list has come, lists the two seeded messages, reads the first one's text and voice,
// marks it read, answers the invitation (its details fetched first), sends a friend request
// to nobody and asks to delete the first message, which, a Live message, is refused;
// without a sign-in every command refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/LiveService.h"
#include "play/M01Names.h"
#include "services/live/LiveStore.h"
#include "support/TestEnvironment.h"

namespace {

using Json = nlohmann::json;
using tavrin::test::ConsolePlayRun;
using tavrin::test::LiveService;

const char* const kMessage1 = "Message Id:1 unread Sender: Kessa2 Type: Live message text voice";
const char* const kMessage2 = "Message Id:2 unread Sender: Kessa2 Type: game invite";
// The seeded clip: 17600 bytes of 8 kHz samples.
const char* const kVoiceLine = "Voice: 1100 ms";

std::filesystem::path LiveData(const char* name) {
    return std::filesystem::path(tavrin::test::SourceDir()) / "data" / "live" / name;
}

// The trace's messages of that name, in order.
std::vector<Json> Messages(const std::filesystem::path& trace, const std::string& name) {
    std::vector<Json> found;
    std::istringstream in(tavrin::test::ReadFile(trace));
    for (std::string line; std::getline(in, line);) {
        if (line.find(name) == std::string::npos) continue;
        Json parsed = Json::parse(line, nullptr, false);
        if (!parsed.is_discarded() && parsed.contains("msg") && parsed["msg"] == name) found.push_back(parsed);
    }
    return found;
}

// The command's lines once they are not `until` (each try a frame or so apart).
std::vector<std::string> LinesOnce(ConsolePlayRun& run, const std::string& line,
                                   bool (*ready)(const std::vector<std::string>&)) {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) {
        lines = run.Lines(line);
        if (ready(lines)) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

bool SignedIn(const std::vector<std::string>& lines) {
    return !lines.empty() && lines[0] != "Not logged in to live!";
}

// The log's lines of the Live manager and its client.
std::string LiveLines(const std::string& log) {
    std::istringstream in(log);
    std::string lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("Live") != std::string::npos || line.find("Logon") != std::string::npos) lines += line + "\n";
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "|";
    return text;
}

}  // namespace

TEST(LiveMailPlay, TheMailboxCommandsReadAnswerAndDeleteTheSeededInbox) {
    ConsolePlayRun run("live-mail");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.StartSeeded(LiveData("inbox_m01.txt"), LiveData("blocked-words.txt"))) << service.Log();
    const std::filesystem::path trace = run.Program().Root() / "trace.jsonl";
    const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data/input/live_mail.txt").string();
    ASSERT_TRUE(run.Start({"--trace", trace.string(), "--input-script", script, "--live-service", service.Address(),
                           "--live-logon", "silent", "-mission", tavrin::test::m01::kMission}))
        << run.Program().StandardError();

    // Signed in once "getMsgText" no longer refuses.
    ASSERT_TRUE(SignedIn(LinesOnce(run, "getMsgText", SignedIn))) << LiveLines(run.Program().Log()) << service.Log();
    EXPECT_TRUE(run.Lines("initMailbox").empty());
    const std::vector<std::string> inbox = LinesOnce(run, "dumpInBox", [](const std::vector<std::string>& lines) {
        return lines.size() == 2;
    });
    ASSERT_EQ(inbox.size(), 2u) << Joined(inbox);
    EXPECT_EQ(inbox[0], kMessage1);
    EXPECT_EQ(inbox[1], kMessage2);

    EXPECT_TRUE(run.Lines("getMsgDetails 1").empty());
    const std::vector<std::string> text = LinesOnce(run, "getMsgText", [](const std::vector<std::string>& lines) {
        return !lines.empty() && lines[0] != "No detailed message!";
    });
    ASSERT_EQ(text.size(), 1u) << Joined(text);
    EXPECT_EQ(text[0], "Text: Meet me at the pumphouse at dawn.");
    const std::vector<std::string> voice = run.Lines("getMsgVoice");
    ASSERT_EQ(voice.size(), 1u) << Joined(voice);
    EXPECT_EQ(voice[0], kVoiceLine);

    EXPECT_TRUE(run.Lines("setMsgRead 1").empty());
    const std::vector<std::string> read = LinesOnce(run, "dumpInBox", [](const std::vector<std::string>& lines) {
        return !lines.empty() && lines[0].rfind("Message Id:1 read ", 0) == 0;
    });
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read[0], "Message Id:1 read Sender: Kessa2 Type: Live message text voice");

    EXPECT_TRUE(run.Lines("answerGameInvite 2 yes").empty());
    EXPECT_TRUE(run.Lines("sendFriendRequest").empty());
    EXPECT_EQ(run.Lines("answerGameInvite 2 maybe"), std::vector<std::string>{"answerGameInvite msgID <yes|no|never>"});
    EXPECT_EQ(run.Lines("answerGameInvite 1 no"), std::vector<std::string>{"message is not a game invite!"});
    EXPECT_EQ(run.Lines("getMsgDetails"), std::vector<std::string>{"getMsgDetails <msgID>"});
    // A Live message cannot be deleted: the manager refuses it and the inbox keeps both.
    EXPECT_TRUE(run.Lines("deleteMsg 1").empty());
    const std::vector<std::string> left = run.Lines("dumpInBox");
    ASSERT_EQ(left.size(), 2u) << Joined(left);
    EXPECT_EQ(left[0].rfind("Message Id:1 ", 0), 0u) << left[0];
    // Let the last tasks end before the game stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.Lines("shutdownMailbox");
    run.Stop();
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_NE(run.Program().Log().find("cannot be deleted, refused"), std::string::npos) << "the refusal's line";

    // The friends list came, then the mailbox was ready, once.
    const auto friends = Messages(trace, "kMsgID_FriendsListUpdated");
    const auto ready = Messages(trace, "kMsgID_LiveMailboxReady");
    ASSERT_FALSE(friends.empty());
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_LE(friends[0]["f"].get<int>(), ready[0]["f"].get<int>());
    // Details of message 1 only: the invitation's were fetched for its answer, without 1212.
    const auto details = Messages(trace, "kMsgID_GetMessageDetailsComplete");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]["p"][0], 0);
    const auto voiceDone = Messages(trace, "kMsgID_GetMessageAttachmentsComplete");
    ASSERT_EQ(voiceDone.size(), 1u);
    EXPECT_EQ(voiceDone[0]["p"][0], 0);
    const auto marked = Messages(trace, "kMsgID_MessageMarkReadComplete");
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0]["p"][0], 0);
    const auto answered = Messages(trace, "kMsgID_AnswerGameInviteComplete");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0]["p"][0], 0);
    // The friend request to a zero user: refused by the service.
    const auto sent = Messages(trace, "kMsgID_MessageSendComplete");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["p"][0], -1);

    // The service's rows: the invitation holds the answer, message 1 is still there.
    LiveStore store;
    std::string error;
    ASSERT_TRUE(store.Open(service.Database().string(), error)) << error;
    LiveAccount kessa1;
    ASSERT_TRUE(store.FindAccountByGamertag("Kessa1", kessa1));
    LiveMessageRow row;
    EXPECT_TRUE(store.FindMessage(kessa1.userID, 1, row));
    ASSERT_TRUE(store.FindMessage(kessa1.userID, 2, row));
    EXPECT_EQ(row.answer, 1);
    EXPECT_TRUE(row.flags & 0x10);
}

TEST(LiveMailPlay, WithoutASignInEveryMailboxCommandRefuses) {
    ConsolePlayRun run("live-mail-none");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.StartSeeded(LiveData("inbox_m01.txt"), LiveData("blocked-words.txt"))) << service.Log();
    const std::filesystem::path trace = run.Program().Root() / "trace.jsonl";
    ASSERT_TRUE(run.Start({"--trace", trace.string(), "--live-service", service.Address(), "-mission",
                           tavrin::test::m01::kMission}))
        << run.Program().StandardError();
    for (const char* line : {"initMailbox", "dumpInBox", "getMsgDetails 1", "getMsgText", "getMsgSessionID",
                             "getMsgVoice", "setMsgRead 1", "answerGameInvite 2 yes", "sendFriendRequest",
                             "deleteMsg 1", "shutdownMailbox"})
        EXPECT_EQ(run.Lines(line), std::vector<std::string>{"Not logged in to live!"}) << line;
    run.Stop();
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_TRUE(Messages(trace, "kMsgID_XboxOnlineStatusUpdate").empty());
    EXPECT_TRUE(Messages(trace, "kMsgID_FriendsListUpdated").empty());
    EXPECT_EQ(service.Log().find("signed in"), std::string::npos) << service.Log();
}
