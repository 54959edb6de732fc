// The team screens in the running program against the run's own Live service, seeded with a
// team whose General is the account signed in on pad 0 (a Captain, two members and a recruit
// besides): the features menu's team entry opens the roster behind the fetch's wait, which
// lists the five with the General first; the General promotes the first plain member and edits
// the motto, and the service's rows follow; the competition list shows its empty rows after
// its wait.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

struct Shot {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // Pixels in the rectangle darker by 60 or more in every channel than the reference pixel:
    // the text drawn on a light row.
    int Darker(int left, int top, int w, int h, const std::uint8_t* reference) const {
        int count = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) {
                const std::uint8_t* p = At(x, y);
                if (p[0] + 60 < reference[0] && p[1] + 60 < reference[1] && p[2] + 60 < reference[2]) ++count;
            }
        return count;
    }
};

// A roster line's name field and its rank mark, as the layout places them.
constexpr int kNameLeft = 106, kNameTop = 112, kNameWidth = 180, kLine = 30;
constexpr int kMarkX = 93, kMarkY = 124;

bool SameColour(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

TEST(LiveTeamScreensPlay, TheGeneralSeesHisRosterPromotesAMemberAndEditsTheMotto) {
    ProgramRun run("play-live-team-screens");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.RunDir());
    const std::filesystem::path source(tavrin::test::SourceDir());
    ASSERT_TRUE(service.StartSeeded(source / "tests" / "play" / "live-team-seed.txt",
                                    source / "data" / "live" / "blocked-words.txt"))
        << service.Log();
    const std::filesystem::path trace = run.Root() / "trace.jsonl";
    const std::filesystem::path roster = run.Root() / "roster.png";
    const std::filesystem::path competitions = run.Root() / "competitions.png";
    const int status = run.Run({"--headless", "--fixed-step", "--gfx", "gl", "--trace", trace.string(), "--frames",
                                "1900", "--input-script", (source / "data" / "input" / "live_team.txt").string(),
                                "--live-service", service.Address(), "--screenshot", "700:" + roster.string(),
                                "--screenshot", "1890:" + competitions.string()},
                               {}, 300);
    EXPECT_EQ(service.Stop(), 0);
    if (status != 0 && run.StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.StandardError();
    ASSERT_EQ(status, 0) << run.StandardError();

    std::vector<std::string> screens;
    std::vector<int> fetched, updated, motto;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("id")) continue;
        const int id = j["id"];
        const bool result = j.contains("p") && j["p"].is_array() && !j["p"].empty() && j["p"][0].is_number();
        if (id == 194 && j["p"].size() == 3) screens.push_back(j["p"][0].get<std::string>() + ">" + j["p"][1].get<std::string>());
        if (id == 1206 && result) fetched.push_back(j["p"][0]);
        if (id == 1210 && result) updated.push_back(j["p"][0]);
        if (id == 1209 && result) motto.push_back(j["p"][0]);
    }
    auto opened = [&](const std::string& road) {
        for (const std::string& s : screens)
            if (s == road) return true;
        return false;
    };
    EXPECT_TRUE(opened("LIVE_FEATURES>TEAM_LIST"));
    EXPECT_TRUE(opened("TEAM_LIST>TEAM_MOTD"));
    EXPECT_TRUE(opened("LIVE_FEATURES>COMPETITION_LIST"));
    ASSERT_FALSE(fetched.empty()) << "the members fetched";
    EXPECT_EQ(fetched.front(), 0);
    EXPECT_EQ(updated, std::vector<int>{0});
    EXPECT_EQ(motto, std::vector<int>{0});

    // The service's rows: Kessa3, the first plain member, a Captain; the motto one letter shorter.
    {
        LiveStore store;
        std::string error;
        ASSERT_TRUE(store.Open(service.Database().string(), error)) << error;
        LiveAccount kessa3;
        ASSERT_TRUE(store.FindAccountByGamertag("Kessa3", kessa3));
        LiveTeamMemberRow member;
        ASSERT_TRUE(store.FindTeamMember(kessa3.userID, member));
        EXPECT_EQ(member.privileges, 0x1Eu);
        LiveTeamRow team;
        ASSERT_TRUE(store.FindTeam(member.teamID, team));
        EXPECT_EQ(team.motto, u"Hold the lin");
    }

    Shot shot;
    ASSERT_TRUE(plat::ReadPng(roster.c_str(), shot.width, shot.height, shot.rgba)) << roster;
    ASSERT_EQ(shot.width, 640u);
    // Each line's name against the line's own background at its right end.
    for (int row = 0; row < 10; ++row) {
        const std::uint8_t* background = shot.At(560, kNameTop + row * kLine + 12);
        const int text = shot.Darker(kNameLeft, kNameTop + row * kLine, kNameWidth, 24, background);
        if (row < 5) EXPECT_GT(text, 20) << "line " << row << " holds a name";
        else EXPECT_EQ(text, 0) << "line " << row << " is empty";
    }
    // The General's mark on the first line: neither the Captain's on the second nor the bare
    // row of a plain member on the third.
    const std::uint8_t* general = shot.At(kMarkX, kMarkY);
    EXPECT_FALSE(SameColour(general, shot.At(kMarkX, kMarkY + kLine)));
    EXPECT_FALSE(SameColour(general, shot.At(kMarkX, kMarkY + 2 * kLine)));
    EXPECT_TRUE(SameColour(general, shot.At(kMarkX + 4, kMarkY + 4))) << "the mark is one colour";

    Shot list;
    ASSERT_TRUE(plat::ReadPng(competitions.c_str(), list.width, list.height, list.rgba)) << competitions;
    // The wait is over: nothing written on the five rows.
    for (int row = 0; row < 5; ++row) {
        const int top = 130 + row * 32;
        const std::uint8_t* background = list.At(560, top + 14);
        EXPECT_EQ(list.Darker(70, top, 500, 24, background), 0) << "competition row " << row << " is empty";
    }
}

}  // namespace
