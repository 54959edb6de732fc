// The online search's quick match in the running program against the run's own Live
// service: signed in on the start screen, "LIVE_SEARCH" opened through the console searches
// by query 1 with the game type and the game's version word. Without a session the progress
// line tells the player to press B; with a session of that game type and version the first
// one is selected and the front end moves on as a client (42 with mode 3, screen 25).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/ConsolePlayRun.h"
#include "play/LiveService.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ConsolePlayRun;
using tavrin::test::LiveService;

struct SearchRun {
    std::vector<nlohmann::json> searches, results, changes;
    std::string serviceLog, gameLog;
    bool shot = false;
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
};

bool WaitFor(const std::function<bool()>& done, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Signs in, opens the search, waits for its answer and takes a picture; the trace's search
// messages and the service's log.
SearchRun Search(const std::string& name, const std::string& seedText) {
    SearchRun out;
    ConsolePlayRun game("play-live-search-" + name);
    const std::filesystem::path root = game.Program().Root();
    std::filesystem::create_directories(root);
    const std::filesystem::path seed = root / "seed.txt", trace = root / "trace.jsonl";
    std::ofstream(seed) << seedText;
    LiveService service(game.Program().RunDir());
    const std::filesystem::path source(tavrin::test::SourceDir());
    EXPECT_TRUE(service.StartSeeded(seed, source / "data" / "live" / "blocked-words.txt")) << service.Log();
    const bool started = game.Start({"--gfx", "gl", "--trace", trace.string(), "--input-script",
                                     (source / "data" / "input" / "live_quick_match.txt").string(), "--live-service",
                                     service.Address()});
    EXPECT_TRUE(started) << game.Program().StandardError();
    if (started) {
        EXPECT_TRUE(WaitFor([&] { return service.Log().find("Kessa1 signed in on port 0") != std::string::npos; }, 60))
            << service.Log();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        game.Send("openScreen LIVE_SEARCH");
        WaitFor([&] { return service.Log().find("match search by query 1") != std::string::npos; }, 30);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        game.Send("screenshot search.png");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        game.Stop();
    }
    EXPECT_EQ(service.Stop(), 0);
    out.serviceLog = service.Log();
    out.gameLog = game.Program().Log();
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("id")) continue;
        const int id = j["id"];
        if (id == 1192) out.searches.push_back(j["p"]);
        if (id == 1194) out.results.push_back(j["p"]);
        if (id == 42 && !out.searches.empty()) out.changes.push_back(j["p"]);
    }
    out.shot = plat::ReadPng((game.Program().RunDir() / "search.png").c_str(), out.width, out.height, out.rgba);
    return out;
}

// Light pixels of the progress line's box.
int ProgressPixels(const SearchRun& run) {
    int count = 0;
    for (std::uint32_t y = 330; y < 354; ++y)
        for (std::uint32_t x = 120; x < 520; ++x) {
            const std::uint8_t* p = &run.rgba[(static_cast<std::size_t>(y) * run.width + x) * 4];
            if (p[0] > 170 && p[1] > 170 && p[2] > 170) ++count;
        }
    return count;
}

constexpr const char* kAccounts = "account Kessa1 console-store 0\naccount Kessa2\n";

TEST(LiveSearchPlay, AQuickMatchWithoutASessionThenWithOne) {
    if (!ConsolePlayRun("play-live-search-probe").HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const SearchRun none = Search("none", kAccounts);
    if (!none.shot && none.searches.empty()) GTEST_SKIP() << "the game did not run headless with GL";
    ASSERT_EQ(none.searches.size(), 1u);
    EXPECT_EQ(none.searches[0][0], 0) << "quick match";
    const int gameType = none.searches[0][1];
    // "match search by query 1: <game type> <version>"
    const std::string asked = "match search by query 1: ";
    const std::size_t at = none.serviceLog.find(asked);
    ASSERT_NE(at, std::string::npos) << none.serviceLog;
    std::istringstream words(none.serviceLog.substr(at + asked.size()));
    int askedType = -1;
    std::string version;
    ASSERT_TRUE(static_cast<bool>(words >> askedType >> version)) << none.serviceLog;
    EXPECT_EQ(askedType, gameType) << "the game type";
    EXPECT_EQ(none.results.size(), 1u);
    EXPECT_TRUE(none.changes.empty()) << "nothing to join";
    ASSERT_TRUE(none.shot);
    EXPECT_GT(ProgressPixels(none), 50) << "No sessions available. Press B to continue";

    // Kessa2's session of that game type and version, with room, its probes answered.
    const std::string session = "session Kessa2 1 7 0 0 127.0.0.9 probed 0=" + std::to_string(gameType) + " 1=0 2=" + version +
                                " 3=0 4=8 5=1 6=0 7=0 8=\"Ridge\" 9=0 10=0 11=0 12=0\n";
    const SearchRun found = Search("found", std::string(kAccounts) + session);
    ASSERT_EQ(found.searches.size(), 1u);
    ASSERT_EQ(found.results.size(), 1u);
    ASSERT_FALSE(found.changes.empty()) << found.serviceLog << found.gameLog;
    const std::uint32_t word = found.changes[0][0];
    EXPECT_EQ((word >> 16) & 0xFF, 3u) << "a client";
    EXPECT_EQ((word >> 8) & 0xFF, 25u) << "the search's screen";
}

}  // namespace
