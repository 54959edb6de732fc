// The campaign road played from the start screen (campaign_start.txt): a profile made on the
// text input circle, a new campaign named and saved on Normal, the loading screen and m01
// played to its win (AI off, the player placed where the walk was written from), the
// after-action report and its way on to m02; a second run from the same directory lists the
// save and goes on with it. Under GL the loading screen and the report are checked by region.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/savegame/KQXSavedGameMgr.h"
#include "core/text/KQString.h"
#include "data/campaign/CampaignStateFile.h"
#include "platform/gfx/PngFile.h"
#include "platform/kernel/KernelDrives.h"
#include "state/statemgr/VokSaveGameHeader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::m01::kPlaceAtScriptStart;

constexpr int kRoadFrames = 1900;
constexpr std::uint32_t kPhaseShell = 3, kPhasePostShell = 4, kPhaseAction = 6, kPhasePostAction = 7;

struct CampaignRun {
    explicit CampaignRun(const std::string& name) : play("campaign-" + name) {
        play.Program().UseSourceDataWithLoadLines({"toggleAI", kPlaceAtScriptStart});
    }
    bool HasSourceData() { return play.HasSourceData(); }
    // The program from the start screen (no mission on the launch line) for the frames.
    int Run(const std::string& script, int frames, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", play.TracePath().string(), "--frames",
                                         std::to_string(frames), "--input-script", script};
        bool gfx = false;
        for (const std::string& a : extra) gfx = gfx || a == "--gfx";
        if (!gfx) args.insert(args.end(), {"--gfx", "null"});
        args.insert(args.end(), extra.begin(), extra.end());
        const int status = play.Program().Run(args, {}, 240);
        play.ReadTrace();
        return status;
    }
    std::string Script(const std::string& name) const { return tavrin::test::SourceDir() + "/data/input/" + name; }
    // The first message line at or after `from` that the test accepts; -1 when none.
    long Find(long from, const std::function<bool(const Json&)>& test) const {
        const std::vector<Json>& lines = play.Lines();
        for (std::size_t i = static_cast<std::size_t>(from < 0 ? 0 : from); i < lines.size(); ++i)
            if (lines[i].contains("msg") && lines[i].contains("p") && test(lines[i])) return static_cast<long>(i);
        return -1;
    }
    long Opened(long from, const std::string& screen) const {
        return Find(from, [&](const Json& j) { return j["id"] == 194 && j["p"].size() == 3 && j["p"][1] == screen; });
    }
    long Message(long from, int id) const {
        return Find(from, [&](const Json& j) { return j["id"] == id; });
    }
    long Lock(long from, const std::string& mission) const {
        return Find(from, [&](const Json& j) { return j["id"] == 636 && !j["p"].empty() && j["p"][0] == mission; });
    }
    // The request of a phase (kMsgID_ChangeGameStates): the trace writes a message when its
    // handling ends, so the change's own messages come before the change's report.
    long Phase(long from, std::uint32_t phase) const {
        return Find(from, [&](const Json& j) {
            return j["id"] == 42 && !j["p"].empty() && (j["p"][0].get<std::uint32_t>() >> 24) == phase;
        });
    }
    int Frame(long line) const { return line < 0 ? -1 : play.Lines()[static_cast<std::size_t>(line)]["f"].get<int>(); }
    std::string Saves() {
        std::string names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(play.Program().RunDir() / "userdata"))
            if (entry.path().filename() == "SaveName.dat") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                // Wide names: their low bytes are enough to recognise them.
                for (std::size_t i = 0; i < bytes.size(); i += 2)
                    if (bytes[i] >= 32 && bytes[i] < 127) names += bytes[i];
                names += "\n";
            }
        return names;
    }

    PlayRun play;
};

// A squad soldier of a campaign record: his game set, status, wounds, kept from healing.
struct SquadSoldier {
    const char* name;
    std::int32_t status;
    std::int32_t wounds;
    bool noHeal;
};

// Gives the campaign save of that name in the run's user data this squad, as the current
// roster and as the roster of its current mission, through the game's own readers and
// writers: the save's body is read (the header, the mission and game type names, the
// campaign), the campaign's rosters replaced, and the body written back whole with the rest
// of it as it was. Each soldier's wounds are on body parts 1 up to their count.
bool GiveTheSaveASquad(const std::filesystem::path& runDir, const char16_t* save, const std::vector<SquadSoldier>& squad) {
    const std::string previous = plat::GetDriveRoot('u') ? plat::GetDriveRoot('u') : "";
    if (!plat::SetDriveRoot('u', (runDir / "userdata").c_str())) return false;
    bool ok = false;
    {
        KQXSavedGameMgr store;
        store.Init();
        store.RefreshList();
        const std::int32_t index = store.FindByNameAndType(save, 2);
        std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        if (index >= 0 && store.OpenForRead(static_cast<std::uint32_t>(index)) == kSavedGame_Success &&
            store.ReadRecord(&data, &size) == kSavedGame_Success) {
            store.Close();
            std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
            delete[] data;
            char header[sizeof(VokSaveGameHeader)];
            KQString mission, gameType;
            in.read(header, sizeof header);
            KQString::ReadBinary(in, mission);
            KQString::ReadBinary(in, gameType);
            const int hasCampaign = in.get();
            CampaignStateFile campaign;
            if (in && hasCampaign == 1) campaign.Read(in);
            PersistentRoster* reached = campaign.GetMissionRoster(campaign.GetCurrentMissionNumber());
            PersistentRoster& current = campaign.GetCurrentRoster();
            if (in && reached && current.SetSize(static_cast<std::uint32_t>(squad.size()))) {
                for (std::uint32_t i = 0; i < squad.size(); ++i) {
                    PersistentActor& soldier = current[i];
                    soldier.SetName(KQString(squad[i].name));
                    soldier.SetActive(true);
                    soldier.SetStatus(squad[i].status);
                    soldier.SetWoundCount(squad[i].wounds);
                    for (std::int32_t part = 1; part <= squad[i].wounds; ++part) soldier.SetWounded(static_cast<std::uint32_t>(part), true);
                    soldier.SetNoHeal(squad[i].noHeal);
                }
                campaign.CopyCurrentRosterTo(*reached);
                const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                std::ostringstream out;
                out.write(header, sizeof header);
                KQString::WriteBinary(out, mission);
                KQString::WriteBinary(out, gameType);
                out.put(1);
                campaign.Write(out);
                out << rest;
                const std::string body = out.str();
                ok = store.OpenForWrite(2, save, nullptr, static_cast<std::int32_t>(body.size())) == kSavedGame_Success &&
                     store.WriteRecord(body.data(), static_cast<std::uint32_t>(body.size())) == kSavedGame_Success;
                ok = store.Close() == kSavedGame_Success && ok;
            }
        } else {
            delete[] data;
            store.Close();
        }
    }
    plat::SetDriveRoot('u', previous.c_str());
    return ok;
}

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba) && width == 640; }
    // Pixels of the region with every channel at least `light` (text drawn in white).
    std::uint32_t CountLight(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint8_t light) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (p[0] >= light && p[1] >= light && p[2] >= light) ++n;
            }
        return n;
    }
    // Pixels of the region that differ from the other picture's by more than 24 on a channel.
    std::uint32_t Differing(const Picture& other, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height && y < other.height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
                for (std::size_t c = 0; c < 3; ++c)
                    if (std::abs(rgba[at + c] - other.rgba[at + c]) > 24) {
                        ++n;
                        break;
                    }
            }
        return n;
    }
    // Pixels of the region within 12 of the colour on every channel.
    std::uint32_t CountNear(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, int r, int g, int b) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12) ++n;
            }
        return n;
    }
};

TEST(PlayCampaign, TheRoadFromTheStartScreenThroughM01ToM02) {
    CampaignRun run("road");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Run(run.Script("campaign_start.txt"), kRoadFrames), 0) << run.play.Program().StandardError();
    // Single player without a profile: the question, YES, the profile screen (in name entry:
    // the text typed there makes the profile), back to the main menu, the campaign.
    const long question = run.Opened(0, "DIALOG_YESNO");
    ASSERT_GE(question, 0) << run.play.TraceText().substr(0, 3000);
    const long profile = run.Opened(question, "SELECT_PROFILE");
    ASSERT_GE(profile, 0);
    const long single = run.Opened(profile, "SINGLE_PLAYER");
    ASSERT_GE(single, 0);
    const long campaign = run.Opened(single, "NEW_CAMPAIGN");
    ASSERT_GE(campaign, 0);
    // Normal chosen: the first mission's lock, the save of the campaign, the post-shell phase.
    const long lock = run.Lock(campaign, "m01_kessa_pumphouse.mis");
    ASSERT_GE(lock, 0);
    const long save = run.Message(lock, 64);
    ASSERT_GE(save, 0);
    const Json& saved = run.play.Lines()[static_cast<std::size_t>(save)]["p"];
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].get<std::string>().rfind("C_", 0), 0u) << saved.dump();
    EXPECT_EQ(saved[1], true);
    EXPECT_EQ(saved[2], 2);
    const long postShell = run.Phase(save, kPhasePostShell);
    ASSERT_GE(postShell, 0);
    // The loading screen opens, the load's steps run, then the action with the screen closed.
    const long loading = run.Opened(postShell, "LOADING");
    ASSERT_GE(loading, 0);
    const long step = run.Message(loading, 885);
    ASSERT_GE(step, 0);
    EXPECT_GE(run.Message(step, 205), 0);
    const long action = run.Phase(step, kPhaseAction);
    ASSERT_GE(action, 0);
    // The mission opens on the kit screen, whose A without a change only closes it.
    const long kitScreen = run.Opened(action, "EQUIP_SETUP");
    ASSERT_GE(kitScreen, 0) << "the kit screen at the mission's start";
    EXPECT_LE(run.Frame(kitScreen) - run.Frame(action), 3);
    const long kitOpen = run.Message(kitScreen, 262);
    ASSERT_GE(kitOpen, 0);
    EXPECT_EQ(run.play.Lines()[static_cast<std::size_t>(kitOpen)]["p"][0], true);
    const long kitDone = run.Message(kitOpen + 1, 262);
    ASSERT_GE(kitDone, 0);
    EXPECT_EQ(run.play.Lines()[static_cast<std::size_t>(kitDone)]["p"][0], false);
    const long kitSent = run.Message(kitScreen, 127);
    EXPECT_TRUE(kitSent < 0 || kitSent > kitDone) << "no kit sent";
    // m01 won: the report, A and YES: the next mission requested, the campaign saved again.
    const long postAction = run.Phase(action, kPhasePostAction);
    ASSERT_GE(postAction, 0) << "m01 did not end";
    const long report = run.Opened(postAction, "AFTER_ACTION");
    ASSERT_GE(report, 0);
    EXPECT_GE(run.Opened(report, "DIALOG_YESNO"), 0) << "the continue question";
    const long next = run.Lock(report, "m02_quarry_road.mis");
    ASSERT_GE(next, 0);
    EXPECT_GE(run.Message(next, 64), 0) << "the campaign saved after the advance";
    // The save box's second, then the shell left again for m02 through the loading screen.
    const long again = run.Opened(next, "LOADING");
    ASSERT_GE(again, 0);
    EXPECT_GE(run.Frame(again) - run.Frame(next), 55);
    EXPECT_GE(run.Phase(again, kPhaseAction), 0);
    const std::string log = run.play.Program().Log();
    EXPECT_NE(log.find("Script Trace: Mission complete!"), std::string::npos);

    // The run directory holds the profile and the campaign save.
    const std::string saves = run.Saves();
    EXPECT_NE(saves.find("RecruitZ"), std::string::npos) << saves;
    EXPECT_NE(saves.find("C_Campaign"), std::string::npos) << saves;

    // A second run: the profile is there, so single player opens its menu at once; the new
    // campaign lists the save, and A on it goes on with the next mission, m02.
    const std::filesystem::path second = run.play.Program().Root() / "second.txt";
    std::ofstream(second) << "frame 300 pad 0 press a\nframe 304 pad 0 release a\n"
                             "frame 360 pad 0 press a\nframe 366 pad 0 release a\n"
                             "frame 420 pad 0 press up\nframe 426 pad 0 release up\n"
                             "frame 480 pad 0 press a\nframe 486 pad 0 release a\n"
                             "frame 540 pad 0 press a\nframe 546 pad 0 release a\n";
    ASSERT_EQ(run.Run(second.string(), 600), 0) << run.play.Program().StandardError();
    const long listed = run.Opened(run.Opened(0, "SINGLE_PLAYER"), "NEW_CAMPAIGN");
    ASSERT_GE(listed, 0) << run.play.TraceText().substr(0, 3000);
    EXPECT_GE(run.Lock(listed, "m02_quarry_road.mis"), 0) << "the listed save goes on with its next mission";
    EXPECT_GE(run.Opened(listed, "LOADING"), 0);
}

// m01 lost on the console ("autolose"): the report's A does nothing, B retries at once (m01
// requested again, the loading screen, the mission from its start); the retry is then won
// and the campaign goes on to m02.
TEST(PlayCampaign, ALostMissionIsRetriedFromTheReportAndThenWon) {
    CampaignRun run("retry");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Run(run.Script("campaign_retry.txt"), 2000), 0) << run.play.Program().StandardError();
    const long first = run.Phase(run.Lock(0, "m01_kessa_pumphouse.mis"), kPhaseAction);
    ASSERT_GE(first, 0) << run.play.TraceText().substr(0, 3000);
    // The console's loss: the game ends failed, the report opens.
    const long lost = run.Find(first, [](const Json& j) { return j["id"] == 244 && j["p"][0] == 2; });
    ASSERT_GE(lost, 0) << "m01 not lost";
    const long report = run.Opened(lost, "AFTER_ACTION");
    ASSERT_GE(report, 0);
    // A (frame 1000) asks nothing after a lost campaign mission; B (frame 1040) retries.
    const long retry = run.Lock(report, "m01_kessa_pumphouse.mis");
    ASSERT_GE(retry, 0) << "B did not retry m01";
    EXPECT_EQ(run.Frame(retry), 1040);
    const long asked = run.Opened(report, "DIALOG_YESNO");
    EXPECT_TRUE(asked < 0 || asked > retry) << "A asked to go on after a loss";
    const long save = run.Message(report, 64);
    EXPECT_TRUE(save < 0 || save > retry) << "a lost mission saved the campaign";
    // The retry: the shell, the loading screen, the action again from the mission's start.
    const long shell = run.Phase(retry, kPhaseShell);
    ASSERT_GE(shell, 0);
    // Back in the shell a second time, the root names the models the mission left loaded
    // beside the shell's own.
    EXPECT_NE(run.play.Program().Log().find("KQModelManager: DiffLoadedModels"), std::string::npos);
    const long loading = run.Opened(shell, "LOADING");
    ASSERT_GE(loading, 0);
    EXPECT_GE(run.Message(loading, 885), 0);
    const long second = run.Phase(loading, kPhaseAction);
    ASSERT_GE(second, 0);
    EXPECT_GE(run.Opened(second, "EQUIP_SETUP"), 0) << "the retried mission opens on the kit screen";
    // Played on: the walk wins it, the report's A asks and YES goes on to m02.
    const long won = run.Find(second, [](const Json& j) { return j["id"] == 244 && j["p"][0] == 1; });
    ASSERT_GE(won, 0) << "the retried m01 was not won";
    const long wonReport = run.Opened(won, "AFTER_ACTION");
    ASSERT_GE(wonReport, 0);
    EXPECT_GE(run.Opened(wonReport, "DIALOG_YESNO"), 0) << "the continue question after the win";
    const long next = run.Lock(wonReport, "m02_quarry_road.mis");
    ASSERT_GE(next, 0);
    EXPECT_GE(run.Message(next, 64), 0);
    EXPECT_GE(run.Opened(next, "LOADING"), 0);
}

// A campaign save whose squad has soldiers (a wounded one, a healthy one, one kept from
// healing): continued from the new campaign's list, m01 won on the console ("autowin"), A and
// YES on the report: the advance heals the two and leaves the third, and m02 is requested
// and the campaign saved. m02, the last mission, is won the same way: the report plays the
// outro, and after it A and YES save the campaign and end it in the main menu.
TEST(PlayCampaign, TheAdvanceHealsTheSquadAndTheLastWinPlaysTheOutro) {
    CampaignRun run("healing");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // The road as far as the start of m01: the profile and the campaign saved at mission 0.
    ASSERT_EQ(run.Run(run.Script("campaign_start.txt"), 830), 0) << run.play.Program().StandardError();
    ASSERT_TRUE(GiveTheSaveASquad(run.play.Program().RunDir(), u"C_Campaign",
                                  {{"rifleman_holt.cgs", kPersistentActor_Wounded, 2, false},
                                   {"gunner_irre.cgs", kPersistentActor_Healthy, 0, false},
                                   {"rifleman_vane.cgs", kPersistentActor_Wounded, 1, true}}));
    const std::filesystem::path script = run.play.Program().Root() / "healing.txt";
    std::ofstream(script) << "frame 300 pad 0 press a\nframe 304 pad 0 release a\n"      // on to the main menu
                             "frame 360 pad 0 press a\nframe 366 pad 0 release a\n"      // single player
                             "frame 420 pad 0 press up\nframe 426 pad 0 release up\n"    // to the campaign
                             "frame 480 pad 0 press a\nframe 486 pad 0 release a\n"      // the saves listed
                             "frame 540 pad 0 press a\nframe 546 pad 0 release a\n"      // go on with the save
                             "frame 600 pad 0 press a\nframe 606 pad 0 release a\n"      // the kit as it is
                             "frame 660 key grave\nframe 670 type autowin\nframe 690 key enter\n"
                             "frame 760 pad 0 press a\nframe 766 pad 0 release a\n"      // go on?
                             "frame 820 pad 0 press a\nframe 826 pad 0 release a\n"      // YES
                             "frame 960 pad 0 press a\nframe 966 pad 0 release a\n"      // m02's kit as it is
                             "frame 1000 key grave\nframe 1010 type autowin\nframe 1030 key enter\n"
                             "frame 1200 pad 0 press a\nframe 1206 pad 0 release a\n"    // after the outro
                             "frame 1260 pad 0 press a\nframe 1266 pad 0 release a\n";   // YES
    ASSERT_EQ(run.Run(script.string(), 1400), 0) << run.play.Program().StandardError();
    // The save goes on with its mission, m01, which the console wins.
    const long resumed = run.Lock(run.Opened(0, "NEW_CAMPAIGN"), "m01_kessa_pumphouse.mis");
    ASSERT_GE(resumed, 0) << run.play.TraceText().substr(0, 3000);
    const long won = run.Find(resumed, [](const Json& j) { return j["id"] == 244 && j["p"][0] == 1; });
    ASSERT_GE(won, 0) << "m01 not won";
    const long report = run.Opened(won, "AFTER_ACTION");
    ASSERT_GE(report, 0);
    const long next = run.Lock(report, "m02_quarry_road.mis");
    ASSERT_GE(next, 0) << "the advance";
    EXPECT_GE(run.Message(next, 64), 0);
    const std::string log = run.play.Program().Log();
    EXPECT_NE(log.find("AfterAction::UpdateStatPoints: healing rifleman_holt.cgs\n"), std::string::npos) << log;
    EXPECT_NE(log.find("AfterAction::UpdateStatPoints: healing gunner_irre.cgs\n"), std::string::npos);
    EXPECT_EQ(log.find("AfterAction::UpdateStatPoints: healing rifleman_vane.cgs"), std::string::npos);
    EXPECT_EQ(log.find("PersistentActor::LoadActor: Could not"), std::string::npos) << "the squad loads with the save";

    // The last mission's win: the outro plays over the report and closes by itself.
    const long last = run.Find(next, [](const Json& j) { return j["id"] == 244 && j["p"][0] == 1; });
    ASSERT_GE(last, 0) << "m02 not won";
    const long outro = run.Opened(last, "INTRO_MOVIE");
    ASSERT_GE(outro, 0) << "no outro";
    EXPECT_LE(run.Frame(outro) - run.Frame(last), 2);
    EXPECT_EQ(log.find("AfterAction: no end movie"), std::string::npos);
    const long outroEnd = run.Find(outro, [](const Json& j) { return j["id"] == 195 && j["p"][0] == "INTRO_MOVIE"; });
    ASSERT_GE(outroEnd, 0);
    // Then the campaign's end: the question, the save, and once its box has closed, the menu.
    const long asked = run.Opened(outroEnd, "DIALOG_YESNO");
    ASSERT_GE(asked, 0);
    EXPECT_LT(run.Lock(asked, "m02_quarry_road.mis"), 0) << "no mission after the last";
    const long saved = run.Message(asked, 64);
    ASSERT_GE(saved, 0);
    const long menu = run.Opened(saved, "MAIN");
    ASSERT_GE(menu, 0) << "the save box never let the campaign end";
    EXPECT_GE(run.Frame(menu) - run.Frame(saved), 55);
}

// Under GL: the profile selection shows the made profile's soldier at the right, where name
// entry showed none; the loading screen's first picture (the frame the campaign starts on)
// holds the mission line and the four bar frames; a later picture of that frame, drawn by the
// load's fifth step, shows the first bar full and one step of the second; the report shows
// its score.
TEST(PlayCampaign, TheLoadingScreenAndTheReportDraw) {
    CampaignRun run("pictures");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path loadingShot = run.play.Program().Root() / "loading.png";
    const std::filesystem::path entryShot = run.play.Program().Root() / "entry.png";
    const std::filesystem::path profileShot = run.play.Program().Root() / "profile.png";
    const std::filesystem::path stepsShot = run.play.Program().Root() / "steps.png";
    const std::filesystem::path reportShot = run.play.Program().Root() / "report.png";
    // Frame 821 draws the screen three times before the load's first step, then once a step.
    const int status = run.Run(run.Script("campaign_start.txt"), 1556,
                               {"--gfx", "gl", "--screenshot", "450:" + entryShot.string(), "--screenshot",
                                "530:" + profileShot.string(), "--screenshot", "821:" + loadingShot.string(),
                                "--screenshot", "821.8:" + stepsShot.string(), "--screenshot",
                                "1550:" + reportShot.string()});
    if (status != 0 && run.play.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.play.Program().StandardError();
    ASSERT_EQ(status, 0) << run.play.Program().StandardError();
    ASSERT_EQ(run.Frame(run.Opened(0, "LOADING")), 821) << "the campaign starts on the frame of the picture";
    Picture entry, profile, loading, steps, report;
    ASSERT_TRUE(entry.Read(entryShot));
    ASSERT_TRUE(profile.Read(profileShot));
    ASSERT_TRUE(loading.Read(loadingShot));
    ASSERT_TRUE(steps.Read(stepsShot));
    ASSERT_TRUE(report.Read(reportShot));
    EXPECT_GT(profile.Differing(entry, 470, 130, 560, 330), 3000u) << "the profile's soldier";
    EXPECT_EQ(run.play.Program().Log().find("UIHuman: Could not"), std::string::npos);
    EXPECT_GT(loading.CountLight(70, 324, 400, 344, 200), 40u) << "the mission line";
    // The bars' frames in colour 117 (0.35 0.35 0.3) under the line.
    for (std::uint32_t bar = 0; bar < 4; ++bar)
        EXPECT_GT(loading.CountNear(70 + bar * 122, 370, 70 + bar * 122 + 120, 390, 89, 89, 76), 1500u) << "bar " << bar + 1;
    // The count at 5: its steps (27 by 16 pixels, 29 apart) in colour 115 (0.55 0.7 0.35).
    const auto filled = [&](std::uint32_t bar, std::uint32_t step) {
        const std::uint32_t x = 72 + bar * 122 + step * 29;
        return steps.CountNear(x, 372, x + 27, 388, 140, 179, 89);
    };
    for (std::uint32_t bar = 0; bar < 4; ++bar)
        for (std::uint32_t step = 0; step < 4; ++step) {
            const bool lit = bar == 0 || (bar == 1 && step == 0);
            if (lit) EXPECT_GT(filled(bar, step), 380u) << "bar " << bar + 1 << " step " << step + 1;
            else EXPECT_EQ(filled(bar, step), 0u) << "bar " << bar + 1 << " step " << step + 1;
        }
    EXPECT_GT(steps.CountLight(70, 324, 400, 344, 200), 40u) << "the mission line stays";
    EXPECT_GT(report.CountLight(380, 360, 500, 384, 200), 10u) << "the score";
    EXPECT_GT(report.CountLight(120, 74, 520, 96, 200), 40u) << "the mission line";
}

// A campaign of m01 alone: its win ends the campaign, so the report plays the outro; once it
// has played out the report takes its updates back, and the save of the finished campaign
// closes its box after a second and goes on to the main menu.
TEST(PlayCampaign, TheOutroOfTheLastMissionHandsTheReportBackItsUpdates) {
    CampaignRun run("outro");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.play.Program().OverlayDataFile(
        "campaign.xml", "<Campaign>\n\t<Mission>\n\t\t<Filename>m01_kessa_pumphouse.mis</Filename>\n\t</Mission>\n</Campaign>\n");
    // The road's script up to m01's win; on the report nothing is pressed while the outro plays
    // (a button would skip it after its first second).
    std::ifstream road(run.Script("campaign_start.txt"));
    std::string script, line;
    while (std::getline(road, line))
        if (line.rfind("frame ", 0) != 0 || std::stoi(line.substr(6)) < 1500) script += line + "\n";
    script += "frame 1760 pad 0 press a\nframe 1766 pad 0 release a\n"   // the report: go on?
              "frame 1820 pad 0 press a\nframe 1826 pad 0 release a\n";  // YES: saved, then the main menu
    const std::filesystem::path path = run.play.Program().Root() / "outro.txt";
    std::ofstream(path) << script;
    ASSERT_EQ(run.Run(path.string(), 2000), 0) << run.play.Program().StandardError();

    const long postAction = run.Phase(0, kPhasePostAction);
    const long report = run.Opened(postAction, "AFTER_ACTION");
    ASSERT_GE(report, 0) << "m01 did not end";
    // The report opens the outro as it shows (the trace writes the inner open first).
    const long outro = run.Opened(postAction, "INTRO_MOVIE");
    ASSERT_GE(outro, 0) << run.play.Program().Log();
    EXPECT_EQ(run.Frame(outro), run.Frame(report));
    const long outroEnd = run.Find(outro, [](const Json& j) { return j["id"] == 195 && j["p"][0] == "INTRO_MOVIE"; });
    ASSERT_GE(outroEnd, 0);
    // The outro of data/video/movies.txt plays its two seconds.
    EXPECT_GE(run.Frame(outroEnd) - run.Frame(outro), 118);
    EXPECT_LE(run.Frame(outroEnd) - run.Frame(outro), 124);
    EXPECT_LT(run.Frame(outroEnd), 1760);
    const long question = run.Opened(outroEnd, "DIALOG_YESNO");
    ASSERT_GE(question, 0) << "the continue question";
    const long save = run.Message(question, 64);
    ASSERT_GE(save, 0) << "the finished campaign saved";
    const long box = run.Opened(question, "DIALOG_INFO_NO_OK");
    ASSERT_GE(box, 0);
    const long menu = run.Opened(box, "MAIN");
    ASSERT_GE(menu, 0) << "the saving box never closed";
    EXPECT_GE(run.Frame(menu) - run.Frame(box), 58);
    EXPECT_LE(run.Frame(menu) - run.Frame(box), 64);
    EXPECT_LT(run.Lock(report, "m01_kessa_pumphouse.mis"), 0) << "no mission follows the last";
}

}  // namespace
