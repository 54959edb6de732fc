// The team screens in the running program against the run's own Live service, seeded with a
// team whose General is the account signed in on pad 0 (a Captain, two members and a recruit
// besides): the features menu's team entry opens the roster behind the fetch's wait, which
// lists the five with the General first, each officer by his rank's mark, under the team's
// name and tag; the General promotes the first plain member and edits the motto, and the
// service's rows follow (the new motto in every member's inbox but the recruit's, his own
// too); the competition list shows its empty rows after its wait. An account in no team makes
// the team "Ravens", tag "RVN", by pad on the text input circle and becomes its General, and
// the new team's roster shows him under its title.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
    // Pixels in the rectangle at least 160 in every channel: the light text on the dark scene.
    int Light(int left, int top, int w, int h) const {
        int count = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) {
                const std::uint8_t* p = At(x, y);
                if (p[0] >= 160 && p[1] >= 160 && p[2] >= 160) ++count;
            }
        return count;
    }
};

// The screen's title, the team's name and tag, over the scene at the top left: the scene's
// sky alone has no pixel that light there.
constexpr int kTitleLeft = 40, kTitleTop = 24, kTitleWidth = 160, kTitleHeight = 24;

// A roster line's name field and its rank mark, as the layout places them.
constexpr int kNameLeft = 106, kNameTop = 112, kNameWidth = 180, kLine = 30;
constexpr int kMarkX = 86, kMarkY = 116, kMarkSide = 14;

// The rank marks of the first lines ('G' the General's gold star, 'C' a Captain's blue
// chevrons, '-' none): a picture on the line's own ground, in its rank's colour.
void ExpectMarks(const Shot& shot, const std::string& marks) {
    for (int row = 0; row < static_cast<int>(marks.size()); ++row) {
        const int top = kMarkY + row * kLine;
        const std::uint8_t* ground = shot.At(560, kNameTop + row * kLine + 12);
        int drawn = 0, gold = 0;
        for (int y = top; y < top + kMarkSide; ++y)
            for (int x = kMarkX; x < kMarkX + kMarkSide; ++x) {
                const std::uint8_t* p = shot.At(x, y);
                if (std::abs(p[0] - ground[0]) + std::abs(p[1] - ground[1]) + std::abs(p[2] - ground[2]) > 60) ++drawn;
                if (p[0] > p[2] + 80) ++gold;
            }
        if (marks[row] == '-') {
            EXPECT_EQ(drawn, 0) << "no mark on line " << row;
            continue;
        }
        // A picture, not a filled square, and gold only for the General.
        EXPECT_GT(drawn, 15) << "a mark on line " << row;
        EXPECT_LT(drawn, kMarkSide * kMarkSide * 3 / 4) << "line " << row << "'s mark is a picture";
        if (marks[row] == 'G') EXPECT_GT(gold, 10) << "the General's star on line " << row;
        else EXPECT_EQ(gold, 0) << "a Captain's chevrons on line " << row;
    }
}

// The trace's screen openings ("FROM>TO") and the first payload of each message whose first
// payload is a number, by message id.
struct Trace {
    std::vector<std::string> screens;
    std::map<int, std::vector<int>> results;
    explicit Trace(const std::filesystem::path& path) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object() || !j.contains("id") || !j.contains("p") || !j["p"].is_array()) continue;
            const int id = j["id"];
            const nlohmann::json& p = j["p"];
            if (id == 194 && p.size() == 3 && p[0].is_string() && p[1].is_string())
                screens.push_back(p[0].get<std::string>() + ">" + p[1].get<std::string>());
            if (!p.empty() && p[0].is_number_integer()) results[id].push_back(p[0]);
        }
    }
    bool Opened(const std::string& road) const {
        for (const std::string& s : screens)
            if (s == road) return true;
        return false;
    }
    std::vector<int> Results(int id) const {
        const auto found = results.find(id);
        return found == results.end() ? std::vector<int>{} : found->second;
    }
};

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

    const Trace lines(trace);
    EXPECT_TRUE(lines.Opened("LIVE_FEATURES>TEAM_LIST"));
    EXPECT_TRUE(lines.Opened("TEAM_LIST>TEAM_MOTD"));
    EXPECT_TRUE(lines.Opened("LIVE_FEATURES>COMPETITION_LIST"));
    const std::vector<int> fetched = lines.Results(1206);
    ASSERT_FALSE(fetched.empty()) << "the members fetched";
    EXPECT_EQ(fetched.front(), 0);
    EXPECT_EQ(lines.Results(1210), std::vector<int>{0});
    EXPECT_EQ(lines.Results(1209), std::vector<int>{0});
    // The new motto sent to the team, the General's own copy with it.
    EXPECT_EQ(lines.Results(1214), std::vector<int>{0}) << "the motto reaches every recipient";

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
        // Each member but the recruit, and the General himself, has the motto in his inbox.
        for (const char* gamertag : {"Kessa1", "Kessa2", "Kessa3", "Kessa4", "Kessa5"}) {
            LiveAccount account;
            ASSERT_TRUE(store.FindAccountByGamertag(gamertag, account));
            std::vector<LiveMessageRow> inbox;
            ASSERT_TRUE(store.ListMessages(account.userID, inbox));
            bool motto = false;
            for (const LiveMessageRow& message : inbox) motto = motto || message.text == u"Hold the lin";
            EXPECT_EQ(motto, std::string(gamertag) != "Kessa5") << gamertag;
        }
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
    // The General's mark on the first line, the Captain's on the second, none on the plain
    // members' and the recruit's.
    ExpectMarks(shot, "GC---");
    EXPECT_GT(shot.Light(kTitleLeft, kTitleTop, kTitleWidth, kTitleHeight), 40) << "the title \"Wolves (WLF)\"";

    Shot list;
    ASSERT_TRUE(plat::ReadPng(competitions.c_str(), list.width, list.height, list.rgba)) << competitions;
    // The wait is over: nothing written on the five rows.
    for (int row = 0; row < 5; ++row) {
        const int top = 130 + row * 32;
        const std::uint8_t* background = list.At(560, top + 14);
        EXPECT_EQ(list.Darker(70, top, 500, 24, background), 0) << "competition row " << row << " is empty";
    }
}

TEST(LiveTeamScreensPlay, AnAccountInNoTeamMakesOneByPadAndSeesItsRoster) {
    ProgramRun run("play-live-team-create");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.RunDir());
    const std::filesystem::path source(tavrin::test::SourceDir());
    ASSERT_TRUE(service.StartSeeded(source / "tests" / "play" / "live-team-create-seed.txt",
                                    source / "data" / "live" / "blocked-words.txt"))
        << service.Log();
    const std::filesystem::path trace = run.Root() / "trace.jsonl";
    const std::filesystem::path roster = run.Root() / "roster.png";
    const int status = run.Run({"--headless", "--fixed-step", "--gfx", "gl", "--trace", trace.string(), "--frames",
                                "1400", "--input-script", (source / "data" / "input" / "live_team_create.txt").string(),
                                "--live-service", service.Address(), "--screenshot", "1390:" + roster.string()},
                               {}, 300);
    EXPECT_EQ(service.Stop(), 0);
    if (status != 0 && run.StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.StandardError();
    ASSERT_EQ(status, 0) << run.StandardError();

    const Trace lines(trace);
    EXPECT_TRUE(lines.Opened("LIVE_FEATURES>CREATE_TEAM"));
    EXPECT_TRUE(lines.Opened("CREATE_TEAM>TEAM_LIST"));
    EXPECT_EQ(lines.Results(1204), std::vector<int>{0}) << "the team made";
    const std::vector<int> fetched = lines.Results(1206);
    ASSERT_FALSE(fetched.empty()) << "the new team's members fetched";
    EXPECT_EQ(fetched.front(), 0);

    // The service holds the team as typed, with Kessa6 its General and only member.
    {
        LiveStore store;
        std::string error;
        ASSERT_TRUE(store.Open(service.Database().string(), error)) << error;
        LiveAccount kessa6;
        ASSERT_TRUE(store.FindAccountByGamertag("Kessa6", kessa6));
        LiveTeamMemberRow general;
        ASSERT_TRUE(store.FindTeamMember(kessa6.userID, general));
        EXPECT_EQ(general.privileges, 0xFFFFFFFFu);
        LiveTeamRow team;
        ASSERT_TRUE(store.FindTeam(general.teamID, team));
        EXPECT_EQ(team.name, u"Ravens");
        std::u16string tag;
        for (std::size_t i = 0; i + 1 < team.data.size() && (team.data[i] || team.data[i + 1]); i += 2)
            tag += static_cast<char16_t>(team.data[i] | team.data[i + 1] << 8);
        EXPECT_EQ(tag, u"RVN");
        std::vector<LiveTeamMemberRow> members;
        ASSERT_TRUE(store.ListTeamMembers(general.teamID, members));
        EXPECT_EQ(members.size(), 1u);
    }

    // The roster: the General's line and nine empty ones, his mark on the first.
    Shot shot;
    ASSERT_TRUE(plat::ReadPng(roster.c_str(), shot.width, shot.height, shot.rgba)) << roster;
    ASSERT_EQ(shot.width, 640u);
    for (int row = 0; row < 10; ++row) {
        const std::uint8_t* background = shot.At(560, kNameTop + row * kLine + 12);
        const int text = shot.Darker(kNameLeft, kNameTop + row * kLine, kNameWidth, 24, background);
        if (row == 0) EXPECT_GT(text, 20) << "the General's line holds his name";
        else EXPECT_EQ(text, 0) << "line " << row << " is empty";
    }
    ExpectMarks(shot, "G-");
    EXPECT_GT(shot.Light(kTitleLeft, kTitleTop, kTitleWidth, kTitleHeight), 40) << "the title \"Ravens (RVN)\"";
}

}  // namespace
