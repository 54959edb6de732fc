// The sound device and the sound heap in the running program: the renderer's start, the
// wave banks named once in the log, the mix rendered by the clock into the capture file (silent until something
// plays), the menu music streamed by the worker in a run without a mission, a broken bank refused by name, a
// capture that cannot be written refused, the player's grenade and the shots of the sample mission heard, the
// steps of the quiet walk heard where they are, a full-auto burst ending with its tail, a walking soldier's
// steps falling off with distance, the Pump Truck's engine heard while Kell sits in it, and the pump house's
// engine ringing with its zone's reverb; and squad orders said into the headset, heard and sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "play/SoundCapture.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::SoundCapture;

constexpr const char* kMission = "m01_kessa_pumphouse";
// m01 whose militia see the squad at once: the mates fire in the first seconds.
constexpr const char* kSeenInsertionMission = "sp_test_seen_insertion";

const char* const kBanks[] = {"base_fx.xwb",   "cached_fx.xwb", "vsupporting.xwb", "vspeech01.xwb",
                              "vspeech02.xwb", "vspeech03.xwb", "vspeech04.xwb",   "vspeech05.xwb",
                              "vspeech06.xwb", "vspeech07.xwb", "vspeech08.xwb",   "vspeech09.xwb",
                              "vspeech10.xwb", "vspeech11.xwb", "music.xwb",       "streamed_fx.xwb"};

// The source data seen through a directory of the run, with the wave banks the build made
// in its sound/ (the banks are made from data/sound/sounds.txt, not kept in data/).
// `breakBank` gets a copy whose entry table is one entry short.
std::filesystem::path DataWithBanks(PlayRun& run, const std::string& breakBank = "") {
    namespace fs = std::filesystem;
    const fs::path overlay = run.Program().Root() / "data-sound";
    fs::remove_all(overlay);
    fs::create_directories(overlay / "sound");
    for (const auto& entry : fs::directory_iterator(fs::path(tavrin::test::SourceDir()) / "data")) {
        if (entry.path().filename() != "sound") fs::create_symlink(entry.path(), overlay / entry.path().filename());
    }
    fs::create_symlink(fs::path(TAVRIN_SOUNDBANK_DIR) / "footsteps.txt", overlay / "sound" / "footsteps.txt");
    for (const char* bank : kBanks) {
        const fs::path built = fs::path(TAVRIN_SOUNDBANK_DIR) / bank;
        if (bank != breakBank) {
            fs::create_symlink(built, overlay / "sound" / bank);
            continue;
        }
        std::string bytes = tavrin::test::ReadFile(built);
        std::uint32_t table = 0;
        std::memcpy(&table, bytes.data() + 20, 4);
        table -= 24;
        std::memcpy(bytes.data() + 20, &table, 4);
        std::ofstream(overlay / "sound" / bank, std::ios::binary) << bytes;
    }
    return overlay;
}

std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(SoundPlay, TheRunNamesTheBanksAndCapturesExactlyItsMilliseconds) {
    PlayRun run("sound-capture");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run);
    const std::filesystem::path capture = run.Program().Root() / "sound.wav";
    ASSERT_EQ(run.Play(kMission, 120, "", {"--data", data.string(), "--sound-capture", capture.string()}), 0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("AUDIO HEAP: bank 0 \"base_fx.xwb\": 56 entries"), std::string::npos) << log;
    EXPECT_NE(log.find("AUDIO HEAP: bank 1 \"cached_fx.xwb\": 600 entries"), std::string::npos);
    EXPECT_NE(log.find("AUDIO HEAP: bank 14 \"music.xwb\": 1 entries"), std::string::npos);
    for (const char* bank : kBanks) {
        const std::string named = std::string("\"") + bank + "\": ";
        const std::size_t first = log.find(named);
        EXPECT_NE(first, std::string::npos) << bank;
        EXPECT_EQ(log.find(named, first + 1), std::string::npos) << bank << " is named once";
    }
    EXPECT_EQ(log.find("no audio device"), std::string::npos) << "the capture is the output";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();

    // The renderer starts the device with its voices and effects.
    EXPECT_NE(log.find("sound: loopback 48000 Hz stereo, 128 voices, 64 mix-in voices, 6 streams, reverb and radio "
                       "effects\n"),
              std::string::npos)
        << log;
    // The mix is 48 sample frames a millisecond of the clock, every frame of the run's.
    const std::size_t count = log.find(" sample frames rendered (");
    ASSERT_NE(count, std::string::npos) << log;
    const std::size_t line = log.rfind("sound: ", count);
    const std::uint64_t frames = std::stoull(log.substr(line + 7));
    const std::uint64_t milliseconds = std::stoull(log.substr(count + 25));
    EXPECT_EQ(frames, milliseconds * 48);
    EXPECT_GE(milliseconds, 2000u);  // 120 frames of 1/60 s at least
    EXPECT_LE(milliseconds, 2100u);
    const std::string wave = tavrin::test::ReadFile(capture);
    ASSERT_EQ(wave.size(), 44 + frames * 4);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Word(wave, 24), 48000u);
    EXPECT_EQ(Word(wave, 40), frames * 4);
    // Silence, exactly, until the first sound plays (the first shot's; its frame's clock may
    // be a frame ahead of the mix).
    double firstPlay = 2.0;
    for (const Json& line : run.Lines()) {
        if (line.contains("sound") && line["sound"] == "play") {
            firstPlay = line["t"].get<double>();
            break;
        }
    }
    const std::size_t heard = wave.find_first_not_of('\0', 44);
    if (heard != std::string::npos) {
        EXPECT_GE(static_cast<double>(heard - 44) / (48000.0 * 4.0), firstPlay - 1.0 / 30.0) << firstPlay;
    }
}

// The RMS in decibels of full scale of the capture's sample frames from `from` for `seconds`.
double WindowDb(const std::string& wave, double from, double seconds) {
    const std::size_t first = static_cast<std::size_t>(from * 48000.0);
    const std::size_t count = static_cast<std::size_t>(seconds * 48000.0);
    double sum = 0.0;
    std::size_t taken = 0;
    for (std::size_t i = first; i < first + count && 44 + i * 4 + 4 <= wave.size(); ++i, ++taken) {
        std::int16_t left = 0;
        std::memcpy(&left, wave.data() + 44 + i * 4, 2);
        sum += static_cast<double>(left) * left;
    }
    if (taken == 0 || sum == 0.0) return -200.0;
    return 10.0 * std::log10(sum / static_cast<double>(taken)) - 20.0 * std::log10(32768.0);
}

TEST(SoundPlay, WithoutAMissionTheMenuMusicFadesInTheSameInEveryRun) {
    std::string waves[2];
    for (int pass = 0; pass < 2; ++pass) {
        PlayRun run("sound-menu-music-" + std::to_string(pass));
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::filesystem::path data = DataWithBanks(run);
        // The start-up movies left out (each is skipped with its line): their own sound would
        // sit over the music's fade.
        std::filesystem::remove(data / "video");
        const std::filesystem::path capture = run.Program().Root() / "menu.wav";
        ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "null", "--frames", "360", "--data",
                                     data.string(), "--sound-capture", capture.string()},
                                    {}, 240),
                  0)
            << run.Program().StandardError();
        const std::string log = run.Program().Log();
        const std::size_t started = log.find("sound: the stream worker runs");
        const std::size_t ended = log.find("sound: the stream worker ended (exit code 0)");
        EXPECT_NE(started, std::string::npos) << log;
        EXPECT_NE(ended, std::string::npos) << log;
        EXPECT_LT(started, ended);
        EXPECT_EQ(log.find("did not fill its queue"), std::string::npos) << log;
        EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
        waves[pass] = tavrin::test::ReadFile(capture);
        ASSERT_GE(waves[pass].size(), 44u + 48000u * 4u * 5u + 48000u * 4u / 10u) << "6 s of the mix";
    }
    const std::string& wave = waves[0];
    // Silent before the menu opens, then from -64 dB up to the music's level over the fade.
    EXPECT_LT(WindowDb(wave, 0.0, 0.01), -80.0);
    const double full = WindowDb(wave, 4.9, 0.2);
    EXPECT_GT(full, -40.0) << "the music is heard";
    EXPECT_NEAR(WindowDb(wave, 1.9, 0.2), full, 2.0);
    EXPECT_LT(WindowDb(wave, 0.1, 0.05), full - 12.0);
    // The worker's refills change nothing that is heard.
    EXPECT_TRUE(waves[0] == waves[1]) << "the two runs' captures differ";
}

// The mission's map with a rain zone (kind 34, under the trees) over the whole yard: the
// level's sound file of the run's data.
void AddRainZone(const std::filesystem::path& data) {
    namespace fs = std::filesystem;
    const fs::path maps = data / "maps";
    fs::remove(maps);
    fs::create_directories(maps);
    for (const auto& entry : fs::directory_iterator(fs::path(tavrin::test::SourceDir()) / "data" / "maps")) {
        if (entry.path().filename() != "kessa_valley.snd") fs::create_symlink(entry.path(), maps / entry.path().filename());
    }
    std::string sounds = tavrin::test::ReadFile(fs::path(tavrin::test::SourceDir()) / "data" / "maps" / "kessa_valley.snd");
    const std::size_t list = sounds.find("</ZoneList>");
    ASSERT_NE(list, std::string::npos);
    sounds.insert(list, "\t\t<Zone VeskId = \"20090\" Name = \"rain_everywhere\" Pos0 = \"-2000.00;-2000.00;0.00;\" "
                        "Pos1 = \"2000.00;2000.00;0.00;\" Sound = \"1\" EnvTag = \"34\"/>\n");
    std::ofstream(maps / "kessa_valley.snd") << sounds;
}

// The map's sound file of the run's data without its placed sounds (the pump house's engine
// chugs under everything else that is heard).
void RemovePlacedSounds(const std::filesystem::path& data) {
    namespace fs = std::filesystem;
    const fs::path maps = data / "maps";
    fs::remove(maps);
    fs::create_directories(maps);
    for (const auto& entry : fs::directory_iterator(fs::path(tavrin::test::SourceDir()) / "data" / "maps")) {
        if (entry.path().filename() != "kessa_valley.snd") fs::create_symlink(entry.path(), maps / entry.path().filename());
    }
    std::string sounds = tavrin::test::ReadFile(fs::path(tavrin::test::SourceDir()) / "data" / "maps" / "kessa_valley.snd");
    const std::size_t first = sounds.find("<SoundList>");
    const std::size_t last = sounds.find("</SoundList>");
    ASSERT_TRUE(first != std::string::npos && last != std::string::npos);
    sounds.erase(first + 11, last - first - 11);
    std::ofstream(maps / "kessa_valley.snd") << sounds;
}

TEST(SoundPlay, ARainZoneOfTheMapIsHeardFromTheFirstCamera) {
    PlayRun run("sound-rain");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run);
    AddRainZone(data);
    const std::filesystem::path capture = run.Program().Root() / "rain.wav";
    ASSERT_EQ(run.Play(kMission, 240, "", {"--data", data.string(), "--sound-capture", capture.string()}), 0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("sound: 1 rain zones, no wind zones"), std::string::npos) << log;
    EXPECT_NE(log.find("footstep sets from 50 tables"), std::string::npos) << "soundmake's tables are read";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    const std::string wave = tavrin::test::ReadFile(capture);
    ASSERT_GE(wave.size(), 44u + 48000u * 4u * 4u);
    // Silent while the mission loads (until the first voice, the Pump Truck's idling engine
    // at the squad's start), then the loop under the trees fades in over 2 s.
    double firstPlay = 0.1;
    for (const Json& line : run.Lines()) {
        if (line.contains("sound") && line["sound"] == "play") {
            firstPlay = std::min(firstPlay, line["t"].get<double>());
            break;
        }
    }
    if (firstPlay > 1.0 / 60.0) {
        EXPECT_LT(WindowDb(wave, 0.0, firstPlay - 1.0 / 60.0), -90.0);
    }
    EXPECT_GT(WindowDb(wave, 3.5, 0.4), -60.0) << "the rain is heard";
}

TEST(SoundPlay, ABrokenBankIsNamedAndTheRunGoesOn) {
    PlayRun run("sound-broken");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run, "cached_fx.xwb");
    // A microphone file that is no WAV is refused by name as well; the port has no headset.
    const std::string noWave = (run.Program().Root() / "voice.txt").string();
    std::ofstream(noWave) << "not a wave";
    ASSERT_EQ(run.Play(kMission, 60, "", {"--data", data.string(), "--voice-input", "1:" + noWave}), 0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string artists = run.Program().Log("KV2_ARTIST.log");
    EXPECT_NE(artists.find("cached_fx.xwb is refused: its entry table is not 24 bytes an entry"), std::string::npos)
        << artists;
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("AUDIO HEAP: bank 1 \"cached_fx.xwb\": not readable, no entries"), std::string::npos) << log;
    EXPECT_NE(log.find("AUDIO HEAP: bank 0 \"base_fx.xwb\": 56 entries"), std::string::npos);
    EXPECT_NE(log.find("sound: the voice input of port 1 is refused: " + noWave), std::string::npos) << log;
    // Without a capture a headless run has no output: the mix renders for nothing.
    EXPECT_NE(log.find("sound: no audio device, null output"), std::string::npos);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

TEST(SoundPlay, ACaptureThatCannotBeWrittenEndsTheRunBeforeItStarts) {
    PlayRun run("sound-unwritable");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string path = (run.Program().Root() / "missing-directory" / "sound.wav").string();
    EXPECT_EQ(run.Play(kMission, 10, "", {"--sound-capture", path}), 2);
    EXPECT_NE(run.Program().StandardError().find("cannot write the sound capture"), std::string::npos)
        << run.Program().StandardError();
}


bool InRange(const Json& line, std::int32_t first, std::int32_t last) {
    const std::int32_t sid = line["sid"].get<std::int32_t>();
    return sid >= first && sid <= last;
}

float Distance(const Json& a, const Json& b) {
    const float dx = a[0].get<float>() - b[0].get<float>();
    const float dy = a[1].get<float>() - b[1].get<float>();
    const float dz = a[2].get<float>() - b[2].get<float>();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A run's sound lines as the step tests read them: every play line, and the listener of each
// frame (the camera's last kMsgID_NewCameraPosition up to it).
struct PlayTimeline {
    explicit PlayTimeline(const PlayRun& run) {
        for (const Json& line : run.Lines()) {
            if (line.contains("sound") && line["sound"] == "play") plays.push_back(&line);
            if (line.contains("msg") && line["msg"] == "kMsgID_NewCameraPosition") cameras[line["f"].get<int>()] = &line;
        }
    }
    const Json* ListenerAt(int frame) const {
        auto at = cameras.upper_bound(frame);
        return at == cameras.begin() ? at->second : std::prev(at)->second;
    }
    // Nothing else starts from 100 ms before the line (what a step leaves has died away by
    // then) to 70 ms after it, which are measured, but the gear (ids 0-33) of the same step.
    bool Isolated(const Json& line) const {
        const double t = line["t"].get<double>();
        for (const Json* other : plays) {
            const double after = (*other)["t"].get<double>() - t;
            if (other == &line || after <= -0.1 || after >= 0.07) continue;
            if (!((*other)["obj"] == line["obj"] && (*other)["f"] == line["f"] && InRange(*other, 0, 33))) return false;
        }
        return true;
    }
    std::vector<const Json*> plays;
    std::map<int, const Json*> cameras;
};

// The player throws his grenade at the sentry (m01_grenade.txt): the blast's message gives an
// explosion sound at the blast and its tail; the capture hears the blast's onset when its
// sound has come the distance to the listener, louder on the listener's side it lies on; the
// mates' shots give their pass sounds in their own frames; and the capture is the same in
// two runs.
TEST(SoundPlay, TheGrenadeIsHeardWhenItsSoundArrivesAndOnItsSide) {
    std::string waves[2];
    for (int pass = 0; pass < 2; ++pass) {
        PlayRun run("sound-grenade-" + std::to_string(pass));
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::filesystem::path data = DataWithBanks(run);
        const std::filesystem::path capture = run.Program().Root() / "grenade.wav";
        ASSERT_EQ(run.Play(kSeenInsertionMission, 600, "m01_grenade.txt", {"--data", data.string(), "--sound-capture", capture.string()}),
                  0)
            << run.Program().StandardError();
        ASSERT_TRUE(run.ReachedRunningAction());
        EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
        waves[pass] = tavrin::test::ReadFile(capture);
        if (pass == 1) break;

        // The blast, the listener's place before it, and the sounds played.
        const long blastAt = run.FindMessage("kMsgID_DisplaySceneExplosionEffect");
        ASSERT_GE(blastAt, 0) << "the grenade goes off";
        const Json& blastLine = run.Lines()[static_cast<std::size_t>(blastAt)];
        const int blastFrame = blastLine["f"].get<int>();
        const double blastTime = blastLine["t"].get<double>();
        const Json* listener = nullptr;
        const Json* explosion = nullptr;
        const Json* tail = nullptr;
        std::set<int> shotFrames;
        std::vector<const Json*> passes;
        for (const Json& line : run.Lines()) {
            if (line.contains("listener") && line["f"].get<int>() <= blastFrame) listener = &line;
            if (line.contains("msg")) {
                const std::string name = line["msg"].get<std::string>();
                if (name == "kMsgID_GunshotMissed" || name == "kMsgID_GunshotHitWorld" ||
                    name == "kMsgID_GunshotHitController")
                    shotFrames.insert(line["f"].get<int>());
            }
            if (!line.contains("sound") || line["sound"] != "play") continue;
            if (!explosion && InRange(line, 376, 387)) explosion = &line;
            if (explosion && !tail && InRange(line, 406, 415)) tail = &line;
            if (InRange(line, 170, 202) || (InRange(line, 349, 355) && line["kind"].get<int>() == 3)) passes.push_back(&line);
        }
        ASSERT_NE(listener, nullptr);
        ASSERT_NE(explosion, nullptr) << "an explosion sound";
        EXPECT_NE(tail, nullptr) << "the explosion's tail";
        const float distance = Distance((*explosion)["pos"], (*listener)["pos"]);
        EXPECT_GT(distance, 3.0f);
        EXPECT_LT(distance, 60.0f);
        // The voice starts once the sound has come the distance, to the frame.
        EXPECT_NEAR((*explosion)["t"].get<double>(), blastTime + distance / 342.0, 1.5 / 60.0) << explosion->dump();

        // The mix renders each frame's milliseconds after its update: a voice started in frame
        // f is heard from frame f + 1 of the capture on.
        const SoundCapture heard(waves[0]);
        ASSERT_TRUE(heard.IsValid());
        const double expected = (blastFrame + 1) / 60.0 + distance / 342.0;
        // A soldier's line heard when the blast arrives (the militia and the squad talk in the
        // fight) hides its sharp rise and its side: over a voice the blast only raises the mix.
        bool talking = false;
        for (const Json& line : run.Lines()) {
            if (!line.contains("sound") || line["sound"] != "play" || !InRange(line, 750, 2976)) continue;
            const double started = line["t"].get<double>();
            if (started < expected && started > expected - 1.0) talking = true;
        }
        if (talking) {
            EXPECT_GT(heard.Db(expected, 0.2), heard.Db(expected - 0.2, 0.2) + 2.0) << "blast at frame " << blastFrame;
        } else {
            const double onset = heard.Onset(expected - 0.1, expected + 1.0);
            EXPECT_NEAR(onset, expected, 1.0 / 60.0 + SoundCapture::kBlock) << "blast at frame " << blastFrame;
            // The listener's right (facing fwd, z up) and how far to it the blast lies: louder on
            // its side, or alike on both when it lies ahead.
            const Json& fwd = (*listener)["fwd"];
            const float rx = fwd[1].get<float>();
            const float ry = -fwd[0].get<float>();
            const float side = ((*explosion)["pos"][0].get<float>() - (*listener)["pos"][0].get<float>()) * rx +
                               ((*explosion)["pos"][1].get<float>() - (*listener)["pos"][1].get<float>()) * ry;
            const double left = heard.ChannelDb(0, onset, 0.3);
            const double right = heard.ChannelDb(1, onset, 0.3);
            if (side > 0.25f * distance) {
                EXPECT_GT(right, left + 1.0) << "right of the listener: " << side;
            } else if (side < -0.25f * distance) {
                EXPECT_GT(left, right + 1.0) << "left of the listener: " << side;
            } else {
                EXPECT_NEAR(left, right, 1.5) << "ahead of the listener: " << side;
            }
        }

        // Every whiz and crack answers a shot of its frame; the mates fire from frame 54.
        EXPECT_FALSE(shotFrames.empty());
        EXPECT_GE(*shotFrames.begin(), 54);
        for (const Json* line : passes) EXPECT_TRUE(shotFrames.count((*line)["f"].get<int>())) << line->dump();
    }
    EXPECT_TRUE(waves[0] == waves[1]) << "the two runs' captures differ";
}

// The player walks, runs, crouches and fires a shot (m01_walk_fire.txt) while his squad and the
// militia trade fire (the test copy of m01 whose watch sees the squad at its insertion): his footfalls play footstep sounds 2D (he is the listener), his shot his
// rifle's local-player variant, 2D, which the capture hears from the next frame; every other
// shooter's first shot plays his gun's positioned fire in the shot's frame; the mates'
// footsteps are positioned through their mix-in targets. The frames are the run's own.
TEST(SoundPlay, TheWalkAndTheShotsOfTheSampleMissionAreHeard) {
    PlayRun run("sound-walk-fire");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run);
    const std::filesystem::path capture = run.Program().Root() / "walk.wav";
    ASSERT_EQ(run.Play(kSeenInsertionMission, 600, "m01_walk_fire.txt",
                       {"--data", data.string(), "--sound-capture", capture.string()}),
              0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();

    // The footstep sets (walk and run by surface) and the guns' fire and local variants.
    const auto footstep = [](const Json& line) { return InRange(line, 422, 453); };
    std::vector<const Json*> plays;
    std::map<std::int32_t, int> firstShot;
    for (const Json& line : run.Lines()) {
        if (line.contains("sound") && line["sound"] == "play") plays.push_back(&line);
        if (line.contains("msg") && line["msg"] == "kMsgID_Gunshot") {
            const std::int32_t shooter = line["p"][0].get<std::int32_t>();
            firstShot.emplace(shooter, line["f"].get<int>());
        }
    }
    // The player is the soldier whose footsteps are 2D.
    std::int32_t player = -1;
    for (const Json* line : plays)
        if (footstep(*line) && (*line)["kind"].get<int>() == 0) player = (*line)["obj"].get<std::int32_t>();
    ASSERT_GE(player, 0) << "the player's footsteps";
    int playerSteps = 0;
    int mateSteps = 0;
    for (const Json* line : plays) {
        if (!footstep(*line)) continue;
        if ((*line)["obj"].get<std::int32_t>() == player) {
            ++playerSteps;
            EXPECT_EQ((*line)["kind"].get<int>(), 0) << line->dump();
            EXPECT_EQ((*line)["vol"].get<int>(), -500) << line->dump();
        } else {
            ++mateSteps;
            EXPECT_EQ((*line)["kind"].get<int>(), 2) << "through his mix-in target: " << line->dump();
        }
    }
    EXPECT_GE(playerSteps, 6) << "walking and running";
    EXPECT_GT(mateSteps, 0);

    ASSERT_TRUE(firstShot.count(player)) << "the player fires";
    ASSERT_GE(firstShot.size(), 3u) << "the squad and the militia fire too";
    for (const auto& [shooter, frame] : firstShot) {
        const bool local = shooter == player;
        const Json* fire = nullptr;
        for (const Json* line : plays) {
            if ((*line)["obj"].get<std::int32_t>() != shooter || (*line)["f"].get<int>() != frame) continue;
            if (local ? InRange(*line, 604, 665) : InRange(*line, 530, 593)) fire = line;
        }
        ASSERT_NE(fire, nullptr) << "shooter " << shooter << " at frame " << frame;
        EXPECT_EQ((*fire)["kind"].get<int>(), local ? 0 : 3) << fire->dump();
        if (local) {
            EXPECT_EQ((*fire)["vol"].get<int>(), -400) << fire->dump();
        }
    }

    // The player's shot is heard from the next frame of the capture. His rifle's local variant
    // stands above the fight (the others' fire, some 10 m off, is no louder than his mates'
    // steps beside him, and a rise the capture shows by an early shot is often that round
    // striking the ground by him); the mission's placed sounds play under it (some -33 dB at
    // the insertion), so its first block rises about 8 dB above them, not from silence.
    const SoundCapture heard(tavrin::test::ReadFile(capture));
    ASSERT_TRUE(heard.IsValid());
    const int fired = firstShot.at(player);
    const double expected = (fired + 1) / 60.0;
    const double slack = 1.0 / 60.0 + SoundCapture::kBlock;
    EXPECT_NEAR(heard.Onset(expected - slack, expected + 0.5, 6.0), expected, slack)
        << "the player's shot at frame " << fired;
}

// The quiet walk (the squad alone in m01, without the map's sound file: nothing plays but what
// the soldiers do) with the same pad script: each of the player's footfalls is a 2D play line of
// the walk or run set of the yard's ground (type 0: 429 and 428), heard at its frame alike on
// both sides; his shot plays his rifle's local variant (2D, at its level); his mates' steps are
// positioned at them: those to a side of the listener's line by 45 degrees or more are at least
// 3 dB louder on that side, and among one mate's steps that nothing else overlaps the level
// falls with distance as the inverse-distance law has it (full within the footsteps' 2.25 m),
// within 4 dB.
TEST(SoundPlay, TheQuietWalksStepsAndShotAreHeardWhereTheyAre) {
    PlayRun run("sound-quiet-walk");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run);
    const std::filesystem::path capture = run.Program().Root() / "quiet.wav";
    ASSERT_EQ(run.Play("sp_test_quiet_walk", 260, "m01_walk_fire.txt",
                       {"--data", data.string(), "--sound-capture", capture.string()}),
              0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();

    const auto footstep = [](const Json& line) { return InRange(line, 422, 453) && !InRange(line, 446, 447); };
    const PlayTimeline timeline(run);
    const std::vector<const Json*>& plays = timeline.plays;
    const Json* shot = nullptr;
    for (const Json& line : run.Lines())
        if (!shot && line.contains("msg") && line["msg"] == "kMsgID_Gunshot") shot = &line;
    ASSERT_FALSE(timeline.cameras.empty());
    const auto listenerAt = [&](int frame) { return timeline.ListenerAt(frame); };
    const auto isolated = [&](const Json& line) { return timeline.Isolated(line); };

    const SoundCapture heard(tavrin::test::ReadFile(capture));
    ASSERT_TRUE(heard.IsValid());
    const double slack = 1.0 / 60.0 + SoundCapture::kBlock;
    ASSERT_NE(shot, nullptr) << "the player fires";
    const std::int32_t player = (*shot)["p"][0].get<std::int32_t>();

    // The player's footfalls.
    int steps = 0;
    int balanced = 0;
    for (const Json* line : plays) {
        if (!footstep(*line) || (*line)["obj"].get<std::int32_t>() != player) continue;
        ++steps;
        EXPECT_EQ((*line)["kind"].get<int>(), 0) << "2D: " << line->dump();
        EXPECT_EQ((*line)["vol"].get<int>(), -500) << line->dump();
        EXPECT_TRUE(InRange(*line, 428, 429)) << "the yard's steps: " << line->dump();
        if (!isolated(*line)) continue;
        const double expected = ((*line)["f"].get<int>() + 1) / 60.0;
        const double onset = heard.Onset(expected - slack, expected + slack, 6.0);
        EXPECT_NEAR(onset, expected, slack) << line->dump();
        if (onset < 0.0) continue;
        ++balanced;
        const double left = heard.ChannelDb(0, onset, 0.05);
        const double right = heard.ChannelDb(1, onset, 0.05);
        EXPECT_NEAR(left, right, 1.5) << "centred: " << line->dump();
        // Its fall too: about 20 ms on, where a map's placed sounds and a mate's step to one side
        // would tip the balance, nothing but the footfall is heard.
        EXPECT_NEAR(heard.ChannelDb(0, onset + 0.015, 0.02), heard.ChannelDb(1, onset + 0.015, 0.02), 1.5)
            << "centred as it fades: " << line->dump();
    }
    EXPECT_GE(steps, 6) << "walking and running";
    EXPECT_GE(balanced, 3) << "footfalls nothing else overlaps";
    // One footfall a foot a stride, while he breaks into the run as well: a run's footfalls
    // come 10 frames apart.
    int lastStep = -100;
    for (const Json* line : plays) {
        if (!footstep(*line) || (*line)["obj"].get<std::int32_t>() != player) continue;
        EXPECT_GE((*line)["f"].get<int>() - lastStep, 8) << "a second step at once: " << line->dump();
        lastStep = (*line)["f"].get<int>();
    }

    // The shot (a single one: no release cue follows it): the local variant, 2D at its level,
    // heard at its frame alike on both sides when nothing else is.
    const int shotFrame = (*shot)["f"].get<int>();
    const Json* fire = nullptr;
    for (const Json* line : plays)
        if (!fire && (*line)["obj"].get<std::int32_t>() == player && (*line)["f"].get<int>() == shotFrame &&
            InRange(*line, 604, 665))
            fire = line;
    ASSERT_NE(fire, nullptr) << "the rifle's local variant at frame " << shotFrame;
    EXPECT_EQ((*fire)["kind"].get<int>(), 0) << fire->dump();
    EXPECT_EQ((*fire)["vol"].get<int>(), -400) << fire->dump();
    for (const Json* line : plays)
        EXPECT_FALSE(InRange(*line, 604, 665) && (*line)["vol"].get<int>() == -300) << "a tail: " << line->dump();
    if (isolated(*fire)) {
        const double fired = (shotFrame + 1) / 60.0;
        EXPECT_NEAR(heard.Onset(fired - slack, fired + slack, 6.0), fired, slack) << fire->dump();
        EXPECT_NEAR(heard.ChannelDb(0, fired, 0.1), heard.ChannelDb(1, fired, 0.1), 1.5) << "centred";
    }

    // The mates' steps: by side, and one mate's by distance.
    int sided = 0;
    std::map<std::int32_t, std::vector<std::pair<double, double>>> levels;  // a mate's steps: distance, dB
    for (const Json* line : plays) {
        if (!footstep(*line) || (*line)["obj"].get<std::int32_t>() == player) continue;
        EXPECT_EQ((*line)["kind"].get<int>(), 2) << "through his mix-in target: " << line->dump();
        if (!isolated(*line)) continue;
        const Json& camera = *listenerAt((*line)["f"].get<int>());
        const Json& at = camera["p"][0];
        const Json& fwd = camera["p"][1];
        const double dx = (*line)["pos"][0].get<double>() - at[0].get<double>();
        const double dy = (*line)["pos"][1].get<double>() - at[1].get<double>();
        const double ahead = dx * fwd[0].get<double>() + dy * fwd[1].get<double>();
        const double right = dx * fwd[1].get<double>() - dy * fwd[0].get<double>();
        const double azimuth = std::atan2(right, ahead) * 180.0 / M_PI;
        const double from = ((*line)["f"].get<int>() + 1) / 60.0;
        const double leftDb = heard.AddedDb(0, from, 0.06);
        const double rightDb = heard.AddedDb(1, from, 0.06);
        const std::string where = line->dump() + " at azimuth " + std::to_string(azimuth);
        if (azimuth >= 45.0 && azimuth <= 135.0) {
            ++sided;
            EXPECT_GE(rightDb, leftDb + 3.0) << where;
        } else if (azimuth <= -45.0 && azimuth >= -135.0) {
            ++sided;
            EXPECT_GE(leftDb, rightDb + 3.0) << where;
        }
        const float distance = Distance((*line)["pos"], at);
        levels[(*line)["obj"].get<std::int32_t>()].emplace_back(distance, heard.Db(from, 0.06));
    }
    EXPECT_GT(sided, 0) << "a mate's step to a side";
    std::size_t compared = 0;
    for (const auto& [mate, mateSteps] : levels) {
        if (mateSteps.size() < 2) continue;
        compared = std::max(compared, mateSteps.size());
        const auto law = [](double d) { return 20.0 * std::log10(2.25 / std::max(d, 2.25)); };
        const auto& [d0, db0] = mateSteps.front();
        for (const auto& [d, db] : mateSteps)
            EXPECT_NEAR(db - db0, law(d) - law(d0), 4.0) << "mate " << mate << ": " << d << " m against " << d0 << " m";
    }
    EXPECT_GE(compared, 2u) << "one mate's isolated steps";
}

// The player puts his rifle on full auto through the equipment menu and fires a second's burst
// on the quiet walk's yard (m01_full_auto.txt): the selector goes to the rifle's full-auto
// mode; the burst plays the rifle's local variant once, 2D at -4 dB, under all its rounds;
// letting the trigger go plays its tail (the same sound from its release cue, 2D at -3 dB) in
// that frame, and the capture goes on hearing the tail, centred, after the loop's 50 ms fade.
TEST(SoundPlay, AFullAutoBurstEndsWithItsTail) {
    PlayRun run("sound-full-auto");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run);
    const std::filesystem::path capture = run.Program().Root() / "burst.wav";
    ASSERT_EQ(run.Play("sp_test_quiet_walk", 240, "m01_full_auto.txt",
                       {"--data", data.string(), "--sound-capture", capture.string()}),
              0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();

    // The menu's full auto asks for the rifle's third mode (0 single, 1 three rounds, 2 full
    // auto), and the held trigger fires round after round.
    const auto shots = run.Messages("kMsgID_Gunshot");
    ASSERT_GE(shots.size(), 6u) << "a burst of rounds";
    const std::int32_t player = shots.front()["p"][0].get<std::int32_t>();
    const auto selected = run.Messages("kMsgID_NextSelective");
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back()["p"][0].get<std::int32_t>(), player) << selected.back().dump();
    EXPECT_EQ(selected.back()["p"][2].get<int>(), 2) << selected.back().dump();
    const int first = shots.front()["f"].get<int>();
    const int last = shots.back()["f"].get<int>();
    EXPECT_GE(last - first, 40) << "rounds for most of the second the trigger is held";

    std::vector<const Json*> fires;
    for (const Json& line : run.Lines())
        if (line.contains("sound") && line["sound"] == "play" && InRange(line, 604, 665)) fires.push_back(&line);
    ASSERT_EQ(fires.size(), 2u) << "the loop and its tail";
    const Json& loop = *fires[0];
    const Json& tail = *fires[1];
    EXPECT_EQ(loop["f"].get<int>(), first) << loop.dump();
    EXPECT_EQ(loop["obj"].get<std::int32_t>(), player);
    EXPECT_EQ(loop["kind"].get<int>(), 0) << loop.dump();
    EXPECT_EQ(loop["vol"].get<int>(), -400) << loop.dump();
    EXPECT_EQ(tail["sid"], loop["sid"]) << tail.dump();
    EXPECT_EQ(tail["kind"].get<int>(), 0) << tail.dump();
    EXPECT_EQ(tail["vol"].get<int>(), -300) << tail.dump();
    const int released = tail["f"].get<int>();
    EXPECT_GE(released, last);
    EXPECT_LE(released, last + 6) << "the trigger let go after the last round";
    // His brass: one casing as the full-auto burst ends, one more 0.8 s later (standing).
    std::vector<const Json*> brass;
    for (const Json& line : run.Lines())
        if (line.contains("sound") && line["sound"] == "play" && InRange(line, 139, 169)) brass.push_back(&line);
    ASSERT_EQ(brass.size(), 2u);
    EXPECT_EQ((*brass[0])["f"].get<int>(), released) << brass[0]->dump();
    EXPECT_NEAR((*brass[1])["t"].get<double>() - (*brass[0])["t"].get<double>(), 0.8, 1.5 / 60.0) << brass[1]->dump();

    // The loop is heard from its frame over the yard's quiet. Its rounds' hits on the pump
    // house's wall play over it; after the release the tail goes on alone (the brass is over
    // in 50 ms), centred, for seconds.
    const SoundCapture heard(tavrin::test::ReadFile(capture));
    ASSERT_TRUE(heard.IsValid());
    const double slack = 1.0 / 60.0 + SoundCapture::kBlock;
    const double fired = (first + 1) / 60.0;
    EXPECT_NEAR(heard.Onset(fired - slack, fired + slack, 6.0), fired, slack);
    const double quiet = heard.Db(fired - 0.3, 0.25);
    const double stopped = (released + 1) / 60.0;
    const double after = heard.Db(stopped + 0.1, 0.3);
    EXPECT_GT(after, quiet + 15.0) << "the tail: " << after << " dB, the yard " << quiet << " dB";
    EXPECT_GT(heard.Db(stopped + 1.0, 0.3), quiet + 15.0) << "the tail runs on";
    EXPECT_NEAR(heard.ChannelDb(0, stopped + 0.1, 0.3), heard.ChannelDb(1, stopped + 0.1, 0.3), 1.5) << "centred";
}

// Kell walks away from the standing squad on the yard (sp_test_far_steps: nobody else, no map
// sounds), from 2.5 m ahead of the player to 16.5 m (some 4 to 18 m from the listener, the
// camera behind him): each of his steps that nothing else overlaps is positioned through his
// mix-in target, and its level falls with the distance as the inverse-distance law has it,
// full within the footsteps' minimum distance of 2.25 m and 20 dB a tenfold distance beyond
// it, within 4 dB (the nearest step the reference).
TEST(SoundPlay, AWalkingSoldiersStepsFallOffWithDistance) {
    PlayRun run("sound-far-steps");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run);
    const std::filesystem::path capture = run.Program().Root() / "far.wav";
    ASSERT_EQ(run.Play("sp_test_far_steps", 720, "", {"--data", data.string(), "--sound-capture", capture.string()}), 0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    const std::uint32_t kell = run.ObjectID("Kell");
    ASSERT_NE(kell, 0xFFFFFFFFu);

    const auto footstep = [](const Json& line) { return InRange(line, 422, 453) && !InRange(line, 446, 447); };
    const PlayTimeline timeline(run);
    const std::vector<const Json*>& plays = timeline.plays;
    ASSERT_FALSE(timeline.cameras.empty());
    const auto listenerAt = [&](int frame) { return timeline.ListenerAt(frame); };
    const auto isolated = [&](const Json& line) { return timeline.Isolated(line); };

    const SoundCapture heard(tavrin::test::ReadFile(capture));
    ASSERT_TRUE(heard.IsValid());
    std::vector<std::pair<double, double>> steps;  // distance, dB
    for (const Json* line : plays) {
        if (!footstep(*line) || (*line)["obj"].get<std::uint32_t>() != kell) continue;
        EXPECT_EQ((*line)["kind"].get<int>(), 2) << "through his mix-in target: " << line->dump();
        if (!isolated(*line)) continue;
        const double distance = Distance((*line)["pos"], (*listenerAt((*line)["f"].get<int>()))["p"][0]);
        steps.emplace_back(distance, heard.Db(((*line)["f"].get<int>() + 1) / 60.0, 0.06));
    }
    ASSERT_GE(steps.size(), 6u) << "Kell's isolated steps";
    const auto nearest = std::min_element(steps.begin(), steps.end());
    const auto farthest = std::max_element(steps.begin(), steps.end());
    EXPECT_LT(nearest->first, 6.0);
    EXPECT_GT(farthest->first, 12.0);
    const auto law = [](double d) { return 20.0 * std::log10(2.25 / std::max(d, 2.25)); };
    for (const auto& [d, db] : steps)
        EXPECT_NEAR(db - nearest->second, law(d) - law(nearest->first), 4.0)
            << d << " m against " << nearest->first << " m";
}

// The Pump Truck's engine (sp_test_truck_engine: nobody but the squad and Kell, no map sounds,
// the squad 5 m east of the truck, facing north): the wheeled controller runs the engine from
// its attach, the Truck's main loop (513) panned by hand at the truck; Kell boards it at the
// start and sits at its wheel, and the capture hears the engine all the while, steady and
// louder on the listener's left, where the truck stands.
TEST(SoundPlay, ThePumpTrucksEngineIsHeardWhileKellSitsInIt) {
    PlayRun run("sound-truck-engine");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run);
    const std::filesystem::path capture = run.Program().Root() / "truck.wav";
    ASSERT_EQ(run.Play("sp_test_truck_engine", 300, "", {"--data", data.string(), "--sound-capture", capture.string()}), 0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    const std::uint32_t truck = run.ObjectID("Pump Truck");
    const std::uint32_t kell = run.ObjectID("Kell");
    ASSERT_NE(truck, 0xFFFFFFFFu);
    ASSERT_NE(kell, 0xFFFFFFFFu);

    // Kell at the wheel from the start to the end.
    const auto boarded = run.Messages("kMsgID_EnterVehicle");
    ASSERT_EQ(boarded.size(), 1u);
    EXPECT_EQ(boarded[0]["p"][0].get<std::uint32_t>(), truck);
    EXPECT_EQ(boarded[0]["p"][1].get<std::uint32_t>(), kell);
    EXPECT_TRUE(boarded[0]["p"][2].get<bool>()) << "the driver";
    const std::vector<Json> truckLines = run.Object("Pump Truck");
    ASSERT_FALSE(truckLines.empty());
    for (const Json& line : run.Object("Kell"))
        EXPECT_LT(Distance(line["pos"], truckLines.front()["pos"]), 2.0f) << "in the truck: " << line.dump();

    // The engine's one loop, started as the truck comes into the world.
    const Json* engine = nullptr;
    int engines = 0;
    for (const Json& line : run.Lines()) {
        if (!line.contains("sound") || line["sound"] != "play" || line["sid"] != 513) continue;
        ++engines;
        engine = &line;
    }
    ASSERT_EQ(engines, 1) << "one looped engine";
    EXPECT_EQ((*engine)["obj"].get<std::uint32_t>(), truck) << engine->dump();
    EXPECT_EQ((*engine)["kind"].get<int>(), 0) << "panned by hand: " << engine->dump();
    EXPECT_LE((*engine)["f"].get<int>(), boarded[0]["f"].get<int>() + 2) << engine->dump();
    EXPECT_LT(Distance((*engine)["pos"], truckLines.front()["pos"]), 0.5f) << engine->dump();

    // Heard from the next frame to the end, each second alike, on the left.
    const long camera = run.FindMessage("kMsgID_NewCameraPosition");
    ASSERT_GE(camera, 0);
    const Json& view = run.Lines()[static_cast<std::size_t>(camera)]["p"];
    const double dx = truckLines.front()["pos"][0].get<double>() - view[0][0].get<double>();
    const double dy = truckLines.front()["pos"][1].get<double>() - view[0][1].get<double>();
    const double right = dx * view[1][1].get<double>() - dy * view[1][0].get<double>();
    ASSERT_LT(right, -3.0) << "the truck on the listener's left";
    const SoundCapture heard(tavrin::test::ReadFile(capture));
    ASSERT_TRUE(heard.IsValid());
    const double from = ((*engine)["f"].get<int>() + 1) / 60.0 + 0.1;
    const double level = heard.Db(from, 0.5);
    EXPECT_GT(level, -40.0) << "the engine is heard";
    for (double t = from + 1.0; t + 0.5 < heard.Seconds(); t += 1.0) {
        EXPECT_NEAR(heard.Db(t, 0.5), level, 3.0) << "at " << t << " s";
        EXPECT_GT(heard.ChannelDb(0, t, 0.5), heard.ChannelDb(1, t, 0.5) + 3.0) << "on the left at " << t << " s";
    }
}

// How far a sound pulsing every `period` seconds fills its gaps over `seconds` from `from`:
// the power of 100 to 200 ms after its loudest 10 ms, against that loudest, in dB, with the
// period's 10 ms blocks added up over the window. A room's reverb fills the gaps with the
// pulses' tail, so the more reverb, the higher.
double TailDb(const SoundCapture& heard, double from, double seconds, double period) {
    const std::size_t phases = static_cast<std::size_t>(period * 100.0 + 0.5);
    std::vector<double> power(phases, 0.0);
    for (std::size_t block = 0; block < static_cast<std::size_t>(seconds * 100.0); ++block) {
        const double db = heard.Db(from + static_cast<double>(block) / 100.0, 0.01);
        if (db > SoundCapture::kSilence) power[block % phases] += std::pow(10.0, db / 10.0);
    }
    const std::size_t peak = static_cast<std::size_t>(std::max_element(power.begin(), power.end()) - power.begin());
    double tail = 0.0;
    for (std::size_t k = 10; k < 20; ++k) tail += power[(peak + k) % phases] / 10.0;
    return power[peak] > 0.0 && tail > 0.0 ? 10.0 * std::log10(tail / power[peak]) : SoundCapture::kSilence;
}

// The pump house's engine (the map's placed sound A_GENERATOR_02 at (13, 11), chugging four
// times a second) with the AI off: a listener put 2.5 m from it inside the pump house's zone
// hears it through the zone's reverb (the concert hall, preset 7: a trace line of the
// environment's change), its gaps filled by the tail; one put 3.3 m from it, just outside the
// zone, under the valley's (19), hears it drier: a tail 6 dB higher inside. (The listener is
// the camera, a metre behind the soldier the load line puts there.)
TEST(SoundPlay, ThePumpEngineRingsInsideThePumpHouseZone) {
    double tail[2] = {0.0, 0.0};
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside" : "outside");
        PlayRun run(inside ? "sound-pump-inside" : "sound-pump-outside");
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::filesystem::path data = DataWithBanks(run);
        std::ofstream(data / "autoexecSimulationConsole.txt")
            << "toggleAI\n" << (inside ? "teleport 11.5 11.25\n" : "teleport 10.7 11.25\n");
        const std::filesystem::path capture = run.Program().Root() / "pump.wav";
        ASSERT_EQ(run.Play(kMission, 420, "", {"--data", data.string(), "--sound-capture", capture.string()}), 0)
            << run.Program().StandardError();
        ASSERT_TRUE(run.ReachedRunningAction());
        EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
        const Json* engine = nullptr;
        bool hall = false;
        for (const Json& line : run.Lines()) {
            if (!line.contains("sound")) continue;
            if (line["sound"] == "play" && line["sid"] == 100 && !engine) engine = &line;
            if (line["sound"] == "environment" && line["preset"] == 7) hall = true;
        }
        ASSERT_NE(engine, nullptr) << "the pump engine plays";
        EXPECT_EQ(hall, inside);
        const SoundCapture heard(tavrin::test::ReadFile(capture));
        ASSERT_TRUE(heard.IsValid());
        const double from = ((*engine)["f"].get<int>() + 1) / 60.0 + 2.0;
        ASSERT_GT(heard.Seconds(), from + 2.0);
        EXPECT_GT(heard.Db(from, 2.0), -50.0) << "the engine is heard";
        tail[inside ? 0 : 1] = TailDb(heard, from, 2.0, 0.25);
    }
    EXPECT_GT(tail[0], tail[1] + 6.0) << "inside " << tail[0] << " dB, outside " << tail[1] << " dB";
}

}  // namespace

namespace {

// The squad's orders by the pad in m01 (m01_squad_orders.txt), with the militia fighting: the
// player's soldier, the command voice, repeats each order in a 2D line of its command cue in
// the order's frame, and a squad mate acknowledges it over the radio 0.75-1.25 s later with
// his voice's cue 11, positioned at him; the AI's enemy voice clips give their cue's lines or
// none. In the capture each line that no other voice overlaps is heard at its time as speech
// (a 50 ms window of its first syllable voiced at a pitch of 100-400 Hz), the command voice alike on both sides, a
// mate louder on his side.
TEST(SoundPlay, TheSquadsOrdersAreRepeatedAcknowledgedAndHeard) {
    PlayRun run("sound-squad-orders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path data = DataWithBanks(run);
    // Nothing else is heard under the lines: the map's placed sounds are left out.
    RemovePlacedSounds(data);
    const std::filesystem::path capture = run.Program().Root() / "orders.wav";
    ASSERT_EQ(run.Play(kMission, 600, "m01_squad_orders.txt", {"--data", data.string(), "--sound-capture", capture.string()}),
              0)
        << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();

    std::vector<const Json*> plays;
    const Json* listener = nullptr;
    for (const Json& line : run.Lines()) {
        if (line.contains("sound") && line["sound"] == "play") plays.push_back(&line);
        if (!listener && line.contains("listener")) listener = &line;
    }
    ASSERT_NE(listener, nullptr);
    const auto speech = [](const Json& line) { return InRange(line, 750, 2976); };
    // A line no other voice overlaps within a quarter second.
    const auto alone = [&](const Json& line) {
        for (const Json* other : plays)
            if (other != &line && speech(*other) &&
                std::fabs((*other)["t"].get<double>() - line["t"].get<double>()) < 0.25)
                return false;
        return true;
    };

    // Order, its command cue's two ids in the command voice.
    const struct {
        const char* message;
        std::int32_t first;
    } orders[] = {{"kMsgID_OrderAdvance", 2840}, {"kMsgID_OrderSquadSuppress", 2848}, {"kMsgID_OrderRegroup", 2846}};
    std::vector<std::pair<const Json*, bool>> heardLines;  // a line and whether it is the command voice
    for (const auto& order : orders) {
        const auto sent = run.Messages(order.message);
        ASSERT_EQ(sent.size(), 1u) << order.message;
        const int frame = sent[0]["f"].get<int>();
        const double at = sent[0]["t"].get<double>();
        const std::int32_t player = static_cast<std::int32_t>(sent[0]["p"][0].get<std::uint32_t>());
        const Json* repeated = nullptr;
        const Json* ack = nullptr;
        for (const Json* line : plays) {
            if ((*line)["f"].get<int>() == frame && InRange(*line, order.first, order.first + 1)) repeated = line;
            // A mate's cue 11 (voice sets 1 and 2) about when this order's is due.
            const double after = (*line)["t"].get<double>() - at;
            if (!ack && after > 0.7 && after < 1.3 && (InRange(*line, 1007, 1007) || InRange(*line, 1158, 1158)))
                ack = line;
        }
        ASSERT_NE(repeated, nullptr) << order.message << " is repeated";
        EXPECT_EQ((*repeated)["kind"].get<int>(), 0) << "2D: " << repeated->dump();
        EXPECT_EQ((*repeated)["obj"].get<std::int32_t>(), player);
        ASSERT_NE(ack, nullptr) << order.message << " is acknowledged";
        const double after = (*ack)["t"].get<double>() - at;
        EXPECT_GE(after, 0.75 - 1e-3) << ack->dump();
        EXPECT_LE(after, 1.25 + 1.0 / 60.0) << ack->dump();
        EXPECT_EQ((*ack)["kind"].get<int>(), 3) << "positioned: " << ack->dump();
        EXPECT_NE((*ack)["obj"].get<std::int32_t>(), player);
        heardLines.emplace_back(repeated, true);
        heardLines.emplace_back(ack, false);
    }

    // The enemy clips: at most one line of the speaker, among his cue's ids (sets 0, 1, 2), or none.
    const std::map<std::int32_t, std::vector<std::pair<std::int32_t, std::int32_t>>> enemyCues = {
        {3, {{2553, 2556}, {2650, 2653}, {2747, 2750}}},  {13, {{2579, 2582}, {2676, 2679}, {2773, 2776}}},
        {15, {{2551, 2552}, {2648, 2649}, {2745, 2746}}}, {17, {{2587, 2590}, {2684, 2687}, {2781, 2784}}},
        {20, {{2571, 2572}, {2668, 2669}, {2765, 2766}}}, {21, {{2591, 2594}, {2688, 2691}, {2785, 2788}}},
        {22, {{2573, 2578}, {2670, 2675}, {2767, 2772}}}, {23, {{2529, 2529}, {2626, 2626}, {2723, 2723}}}};
    int clips = 0;
    for (const Json& clip : run.Messages("kMsgID_PlayVoiceClip")) {
        if (clip["p"][0].get<bool>()) continue;
        ++clips;
        const std::int32_t speaker = static_cast<std::int32_t>(clip["p"][1].get<std::uint32_t>());
        const std::int32_t cue = clip["p"][2].get<std::int32_t>();
        const int from = clip["f"].get<int>();
        const int until = from + static_cast<int>(std::ceil(clip["p"][3].get<float>() * 60.0f)) + 2;
        int said = 0;
        for (const Json* line : plays) {
            const int f = (*line)["f"].get<int>();
            if (f < from || f > until || (*line)["obj"].get<std::int32_t>() != speaker || !InRange(*line, 2529, 2818))
                continue;
            ++said;
            const auto found = enemyCues.find(cue);
            ASSERT_NE(found, enemyCues.end()) << "cue " << cue << " has no line: " << line->dump();
            bool inCell = false;
            for (const auto& [first, last] : found->second) inCell = inCell || InRange(*line, first, last);
            EXPECT_TRUE(inCell) << "cue " << cue << ": " << line->dump();
        }
        EXPECT_LE(said, 1) << clip.dump();
    }
    EXPECT_GT(clips, 0) << "the militia's fire teams speak";

    // The capture: each line alone is heard at its time, as speech, on its side.
    const SoundCapture heard(tavrin::test::ReadFile(capture));
    ASSERT_TRUE(heard.IsValid());
    const Json& fwd = (*listener)["fwd"];
    int checked = 0;
    for (const auto& [line, command] : heardLines) {
        if (!alone(*line)) continue;
        ++checked;
        const double expected = ((*line)["f"].get<int>() + 1) / 60.0;
        const double onset = heard.Onset(expected - 0.01, expected + 0.1, 3.0);
        ASSERT_GE(onset, 0.0) << line->dump();
        // Its first syllable: the best of the 50 ms windows of its first 0.2 s.
        double voiced = 0.0;
        for (double t = onset; t < onset + 0.2; t += 0.05) voiced = std::max(voiced, heard.Voicing(t, 0.05, 100.0, 400.0));
        EXPECT_GT(voiced, 0.6) << "speech: " << line->dump();
        const double left = heard.AddedDb(0, expected, 0.2);
        const double right = heard.AddedDb(1, expected, 0.2);
        if (command) {
            EXPECT_NEAR(left, right, 1.5) << "centred: " << line->dump();
            continue;
        }
        const float side = ((*line)["pos"][0].get<float>() - (*listener)["pos"][0].get<float>()) * fwd[1].get<float>() -
                           ((*line)["pos"][1].get<float>() - (*listener)["pos"][1].get<float>()) * fwd[0].get<float>();
        const float distance = Distance((*line)["pos"], (*listener)["pos"]);
        if (side > 0.25f * distance) {
            EXPECT_GT(right, left + 1.0) << "right: " << line->dump();
        } else if (side < -0.25f * distance) {
            EXPECT_GT(left, right + 1.0) << "left: " << line->dump();
        }
    }
    EXPECT_GE(checked, 2) << "lines no other voice overlaps";
}

}  // namespace

namespace {

// The sample mission's data with the speech grammar soundmake writes beside the banks.
std::filesystem::path DataWithGrammar(PlayRun& run) {
    const std::filesystem::path data = DataWithBanks(run);
    std::filesystem::create_symlink(std::filesystem::path(TAVRIN_SOUNDBANK_DIR) / "speech_en.xsr",
                                    data / "sound" / "speech_en.xsr");
    return data;
}

// A phrase of espeak-ng's en-us voice said into port 0's headset after `lead` seconds of a
// quiet line (sox's repeatable dither); false without espeak-ng or sox.
bool SayAfter(const std::string& phrase, double lead, const std::filesystem::path& wave) {
    const std::string spoken = wave.string() + ".22k.wav";
    const std::string speak = "espeak-ng -v en-us -w '" + spoken + "' '" + phrase + "' >/dev/null 2>&1 && sox -R '" +
                              spoken + "' -r 16000 -c 1 -b 16 '" + wave.string() + "' pad " + std::to_string(lead) +
                              " 0 >/dev/null 2>&1";
    return std::system(speak.c_str()) == 0;
}

// A spoken "advance" in m01, said a few seconds after the port went into speech recognition,
// is recognised confidently as its word (3) and sent as the pad's Advance is: the player's
// order message, his command voice repeating it in that frame and a mate acknowledging it
// 0.75-1.25 s later. A word outside the grammar gives no order.
TEST(SoundPlay, ASpokenOrderIsRecognisedSentAndAcknowledged) {
    if (std::system("espeak-ng --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "espeak-ng speaks the order";
    const auto orders = [](const PlayRun& run) {
        std::size_t count = 0;
        for (const Json& line : run.Lines())
            if (line.contains("msg") && line["msg"].get<std::string>().rfind("kMsgID_Order", 0) == 0) ++count;
        return count;
    };
    {
        PlayRun run("sound-spoken-order");
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::filesystem::path wave = run.Program().Root() / "advance.wav";
        ASSERT_TRUE(SayAfter("advance", 6.0, wave));
        ASSERT_EQ(run.Play(kMission, 900, "", {"--data", DataWithGrammar(run).string(), "--voice-input", "0:" + wave.string()}),
                  0)
            << run.Program().StandardError();
        ASSERT_TRUE(run.ReachedRunningAction());
        const std::string log = run.Program().Log();
        const std::size_t said = log.find("^^^SPEECH: WORD: 3 WITH CONF: ");
        ASSERT_NE(said, std::string::npos) << log;
        EXPECT_GT(std::atof(log.c_str() + said + std::strlen("^^^SPEECH: WORD: 3 WITH CONF: ")), 40.0);

        const auto sent = run.Messages("kMsgID_OrderAdvance");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(orders(run), 1u) << "only the spoken order";
        const int frame = sent[0]["f"].get<int>();
        const double at = sent[0]["t"].get<double>();
        const std::int32_t player = static_cast<std::int32_t>(sent[0]["p"][0].get<std::uint32_t>());
        const Json* repeated = nullptr;
        const Json* ack = nullptr;
        for (const Json& line : run.Lines()) {
            if (!line.contains("sound") || line["sound"] != "play") continue;
            if (line["f"].get<int>() == frame && InRange(line, 2840, 2841)) repeated = &line;
            const double after = line["t"].get<double>() - at;
            if (!ack && after > 0.7 && after < 1.3 && (InRange(line, 1007, 1007) || InRange(line, 1158, 1158))) ack = &line;
        }
        ASSERT_NE(repeated, nullptr) << "the command voice repeats the order";
        EXPECT_EQ((*repeated)["obj"].get<std::int32_t>(), player);
        ASSERT_NE(ack, nullptr) << "a mate acknowledges the order";
        EXPECT_NE((*ack)["obj"].get<std::int32_t>(), player);
        EXPECT_EQ((*ack)["kind"].get<int>(), 3) << "positioned: " << ack->dump();
    }
    {
        PlayRun run("sound-spoken-banana");
        const std::filesystem::path wave = run.Program().Root() / "banana.wav";
        ASSERT_TRUE(SayAfter("banana", 6.0, wave));
        ASSERT_EQ(run.Play(kMission, 900, "", {"--data", DataWithGrammar(run).string(), "--voice-input", "0:" + wave.string()}),
                  0)
            << run.Program().StandardError();
        ASSERT_TRUE(run.ReachedRunningAction());
        EXPECT_EQ(orders(run), 0u);
    }
}

// The fallen driver (sp_test_protect_friendly): the player, put at (5, -8) as the mission loads,
// faces east, his three squad mates some 4 m behind him, and Kell of the motor pool (another
// platoon's only soldier) walks up past him and falls incapacitated 2.5 m ahead of him three
// seconds in (the walk leaves him a trail of two points, the places of a formation of two). The
// player looks down onto him and says "protect him" (the command voice's own words): heard as
// Protect (word 11), it is the order the aim offers, for Kell cannot be escorted and has no team
// left in action, so Protect Friendly goes out for him and the command voice repeats it. Bravo takes two
// squad mates (half the squad, never the player), the team is given the protect-friendly
// behaviour and each mate a formation on Kell, and both come up to the fallen man, the second
// behind the first; lying down is no death, so the protection goes on to the end.
TEST(SoundPlay, ASpokenProtectHimSetsBravoToProtectTheFallenFriendly) {
    using tavrin::test::DruvoCapture;
    constexpr std::int32_t kMoveInFormationType = 2;
    constexpr std::int32_t kTeamProtectFriendlyType = 50;
    constexpr std::int32_t kPushBack = 2;
    constexpr std::int32_t kPopFront = 3;
    if (std::system("espeak-ng --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "espeak-ng speaks the order";
    PlayRun run("sound-spoken-protect");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path wave = run.Program().Root() / "protect.wav";
    ASSERT_TRUE(SayAfter("protect him", 5.0, wave));
    const std::filesystem::path data = DataWithGrammar(run);
    std::ofstream(data / "autoexecSimulationConsole.txt") << "teleport 5 -8 0\n";
    const tavrin::test::DebugLinkReader heard = tavrin::test::ListenToMission(
        run, "sp_test_protect_friendly", [](const tavrin::test::DebugLinkReader& h) { return h.Time() > 10.0f; }, 150,
        {"--data", data.string(), "--voice-input", "0:" + wave.string(), "--input-script",
         tavrin::test::SourceDir() + "/data/input/protect_friendly_look.txt"});
    const std::string all = heard.All();
    run.ReadTrace();
    const std::string log = run.Program().Log();
    const std::size_t said = log.find("^^^SPEECH: WORD: 11 WITH CONF: ");
    ASSERT_NE(said, std::string::npos) << log;
    EXPECT_GT(std::atof(log.c_str() + said + std::strlen("^^^SPEECH: WORD: 11 WITH CONF: ")), 40.0);

    const std::uint32_t player = run.ObjectID("_Ora Vane");
    const std::uint32_t kell = run.ObjectID("Kell");
    const std::vector<Json> sent = run.Messages("kMsgID_OrderProtectFriendly");
    ASSERT_EQ(sent.size(), 1u) << all;
    EXPECT_EQ(sent[0]["p"][0].get<std::uint32_t>(), player);
    EXPECT_EQ(sent[0]["p"][1].get<std::uint32_t>(), kell) << "the man under the reticule";
    std::size_t orders = 0;
    for (const Json& line : run.Lines())
        if (line.contains("msg") && line["msg"].get<std::string>().rfind("kMsgID_Order", 0) == 0) ++orders;
    EXPECT_EQ(orders, 1u) << "only the spoken order";
    const int frame = sent[0]["f"].get<int>();
    const float at = sent[0]["t"].get<float>();
    bool repeated = false;
    for (const Json& line : run.Lines())
        repeated = repeated || (line.contains("sound") && line["sound"] == "play" && line["f"].get<int>() == frame &&
                                InRange(line, 2844, 2845) && line["obj"].get<std::uint32_t>() == player);
    EXPECT_TRUE(repeated) << "the command voice repeats the order";
    const std::vector<Json> fallen = run.Object("Kell");
    ASSERT_FALSE(fallen.empty());
    for (const Json& line : fallen) {
        if (line["t"].get<float>() < at - 1.0f || line["t"].get<float>() < 4.0f) continue;
        EXPECT_EQ(line["health"].get<int>(), 2) << "he lies incapacitated: " << line.dump();
        EXPECT_FALSE(line["dead"].get<bool>()) << line.dump();
    }
    const std::vector<Json> chats = run.Messages("kMsgID_LocalTextChat");
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]["p"][2], "Bravo: Protecting Friendly");
    EXPECT_GE(heard.Find("Protect Friendly command initiated: range = 2.4"), 0) << all;
    EXPECT_LT(heard.Find("Protect Friendly target dead"), 0) << all;
    EXPECT_LT(heard.Find("already being protected"), 0) << all;

    // Two squad mates into Bravo (platoon 1, team 1): half the squad of four, never the player;
    // the team's behaviour, and each mate's formation on Kell, given with the order and kept to
    // the end. Kell's formation has a place only for as many men as his trail has points: his
    // walk left him two. The first mate walks up to him, the second to the place behind.
    std::vector<std::int32_t> bravo(2, -1);
    std::size_t joined = 0;
    for (const Json& change : run.Messages("kMsgID_HumanChangeTeams")) {
        if (change["p"][3].get<int>() != 1) continue;
        ++joined;
        const std::size_t index = change["p"][4].get<std::size_t>();
        ASSERT_LT(index, bravo.size()) << change.dump();
        bravo[index] = change["p"][5].get<std::int32_t>();
    }
    ASSERT_EQ(joined, 2u) << all;
    ASSERT_GE(bravo[0], 0);
    ASSERT_GE(bravo[1], 0);
    EXPECT_NE(bravo[0], bravo[1]);
    std::int32_t team = -1;
    bool ended = false;
    std::vector<bool> formed(bravo.size(), false);
    for (const std::vector<std::uint8_t>& r : heard.StackChanges()) {
        if (DruvoCapture::Float(r, 0) < at - 0.01f) continue;
        const std::int32_t owner = DruvoCapture::S32(r, 8), change = DruvoCapture::S32(r, 16);
        const std::int32_t type = DruvoCapture::S32(r, 20);
        if (team < 0 && type == kTeamProtectFriendlyType && change == kPushBack) team = owner;
        for (std::size_t m = 0; m < bravo.size(); ++m)
            formed[m] = formed[m] || (owner == bravo[m] && type == kMoveInFormationType);
        ended = ended || (owner == team && type == kTeamProtectFriendlyType && change == kPopFront);
    }
    EXPECT_GE(team, 0) << all;
    EXPECT_FALSE(ended) << all;
    const auto fromKell = [](const Json& line) {
        return std::hypot(line["pos"][0].get<float>() - 7.5f, line["pos"][1].get<float>() + 8.0f);
    };
    std::vector<float> ends(bravo.size(), 0.0f);
    for (std::size_t m = 0; m < bravo.size(); ++m) {
        EXPECT_NE(static_cast<std::uint32_t>(bravo[m]), player);
        EXPECT_TRUE(formed[m]) << "mate " << bravo[m] << ": " << all;
        std::string name;
        for (const char* squad : {"_Bram Holt", "_Tova Irre", "_Militia Rifleman"})
            if (run.ObjectID(squad) == static_cast<std::uint32_t>(bravo[m])) name = squad;
        ASSERT_FALSE(name.empty()) << bravo[m];
        const std::vector<Json> mates = run.Object(name);
        const Json* before = nullptr;
        for (const Json& line : mates)
            if (line["t"].get<float>() <= at) before = &line;
        ASSERT_NE(before, nullptr) << name;
        const Json& last = mates.back();
        EXPECT_GT(last["t"].get<float>(), at + 3.0f) << name;
        EXPECT_GT(fromKell(*before), 5.5f) << before->dump();
        ends[m] = fromKell(last);
        if (m == 0) {
            EXPECT_LT(fromKell(last), 4.5f) << "up to him: " << last.dump();
        }
        EXPECT_LT(fromKell(last), fromKell(*before) - 0.5f) << "nearer him: " << last.dump();
    }
    EXPECT_GT(ends[1], ends[0] + 0.5f) << "the second stands behind the first";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
