// The Live inbox in the running program against the run's own Live service, seeded with three
// messages from Kessa2 to Kessa1 (a text, a friend request, a game invitation): A on the start
// screen signs in pad 0's Kessa1; the features menu's inbox lists the three behind the searching
// box; Y on the text, which can be neither deleted nor declined, asks nothing; the text is
// opened (its details fetched, the service marks it read) and answered with a typed "ZZ",
// verified and sent; the friend request is accepted; the invitation declined; both answered
// messages are gone from the service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/LiveService.h"
#include "services/live/LiveStore.h"
#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::LiveService;
using tavrin::test::ProgramRun;

// Dark pixels (every channel below 120) of an inbox row's name field, over the row's light box
// (or of the field at another top).
int NamePixels(const std::vector<std::uint8_t>& rgba, std::uint32_t width, int row, int at = 142) {
    int count = 0;
    const int top = at + row * 30;
    for (int y = top; y < top + 20; ++y)
        for (int x = 296; x < 420; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (p[0] < 120 && p[1] < 120 && p[2] < 120) ++count;
        }
    return count;
}

struct TraceLine {
    int frame = 0;
    int id = 0;
    nlohmann::json payloads;
};

std::vector<TraceLine> Read(const std::filesystem::path& trace) {
    std::vector<TraceLine> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("id")) continue;
        lines.push_back({j.value("f", 0), j["id"].get<int>(), j.contains("p") ? j["p"] : nlohmann::json::array()});
    }
    return lines;
}

TEST(LiveInboxPlay, TheInboxReadsAnswersAndDeclinesTheSeededMessages) {
    ProgramRun run("play-live-inbox");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.RunDir());
    const std::filesystem::path source(tavrin::test::SourceDir());
    ASSERT_TRUE(service.StartSeeded(source / "tests" / "play" / "live-inbox-seed.txt",
                                    source / "data" / "live" / "blocked-words.txt"))
        << service.Log();
    const std::filesystem::path trace = run.Root() / "trace.jsonl";
    const std::filesystem::path shot = run.Root() / "inbox.png";
    const std::filesystem::path opened = run.Root() / "message.png";
    const int status = run.Run({"--headless", "--fixed-step", "--gfx", "gl", "--trace", trace.string(), "--frames",
                                "2600", "--input-script", (source / "data" / "input" / "live_inbox.txt").string(),
                                "--live-service", service.Address(), "--screenshot", "960:" + shot.string(),
                                "--screenshot", "1250:" + opened.string()},
                               {}, 300);
    EXPECT_EQ(service.Stop(), 0);
    if (status != 0 && run.StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.StandardError();
    ASSERT_EQ(status, 0) << run.StandardError();

    std::vector<std::string> screens;
    int ready = 0, contexts = 0, details = -1, verified = 0, sent = -99;
    for (const TraceLine& line : Read(trace)) {
        if (line.id == 194 && line.payloads.size() == 3)
            screens.push_back(line.payloads[0].get<std::string>() + ">" + line.payloads[1].get<std::string>());
        if (line.id == 1216) ++ready;
        if (line.id == 1215) ++contexts;
        if (line.id == 1212 && details == -1) details = line.payloads[0].get<int>();
        if (line.id == 1220 && line.payloads.size() >= 2 && line.payloads[0] == true && line.payloads[1] == true) ++verified;
        if (line.id == 1214) sent = line.payloads[0].get<int>();
    }
    std::string road;
    for (const std::string& s : screens) road += s + " ";
    EXPECT_NE(road.find("LIVE_FEATURES>LIVE_INBOX"), std::string::npos) << road;
    EXPECT_NE(road.find("LIVE_INBOX>LIVE_MESSAGE"), std::string::npos) << road;
    // Y on the Live message opened no question; on the invitation it asked to decline.
    EXPECT_EQ(road.find("LIVE_INBOX>DIALOG_YESNO"), std::string::npos) << road;
    EXPECT_NE(road.find("LIVE_INBOX>DIALOG_1_2_2TEXT"), std::string::npos) << road;
    EXPECT_EQ(ready, 1);
    EXPECT_GE(contexts, 2) << "the text and the friend request opened";
    EXPECT_EQ(details, 0);
    EXPECT_EQ(verified, 1);
    EXPECT_EQ(sent, 0);

    // Three filled rows above an empty fourth.
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), width, height, rgba)) << shot;
    ASSERT_EQ(width, 640u);
    for (int row = 0; row < 3; ++row) EXPECT_GT(NamePixels(rgba, width, row), 20) << "row " << row << " is filled";
    EXPECT_EQ(NamePixels(rgba, width, 3), 0) << "row 3 is empty";
    // The opened message's header: its dark text on its light band, as on the rows.
    std::vector<std::uint8_t> message;
    ASSERT_TRUE(plat::ReadPng(opened.c_str(), width, height, message)) << opened;
    const std::uint8_t* band = &message[(static_cast<std::size_t>(112) * width + 560) * 4];
    EXPECT_GT(std::min({band[0], band[1], band[2]}), 150) << "the header's band is light";
    EXPECT_GT(NamePixels(message, width, 0, 102), 20) << "the sender's name on it";

    LiveStore store;
    std::string error;
    ASSERT_TRUE(store.Open(service.Database().string(), error)) << error;
    LiveAccount kessa1, kessa2;
    ASSERT_TRUE(store.FindAccountByGamertag("Kessa1", kessa1));
    ASSERT_TRUE(store.FindAccountByGamertag("Kessa2", kessa2));
    LiveMessageRow text;
    ASSERT_TRUE(store.FindMessage(kessa1.userID, 1, text));
    EXPECT_TRUE(text.flags & 0x10) << "read";
    std::vector<LiveMessageRow> replies;
    ASSERT_TRUE(store.ListMessages(kessa2.userID, replies));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].senderID, kessa1.userID);
    EXPECT_EQ(replies[0].text, u"ZZ");
    LiveFriendState state{};
    ASSERT_TRUE(store.FindFriend(kessa1.userID, kessa2.userID, state));
    EXPECT_EQ(state, LiveFriendState::kAccepted);
    ASSERT_TRUE(store.FindFriend(kessa2.userID, kessa1.userID, state));
    EXPECT_EQ(state, LiveFriendState::kAccepted);
    LiveMessageRow request;
    EXPECT_FALSE(store.FindMessage(kessa1.userID, 2, request)) << "the answered request is gone";
    LiveMessageRow invite;
    EXPECT_FALSE(store.FindMessage(kessa1.userID, 3, invite)) << "declined and gone";
}

}  // namespace
