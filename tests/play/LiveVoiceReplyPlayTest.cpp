// A voice reply through the Live service in two runs of the program. The sender: Kessa1 opens
// Kessa2's text message from the inbox, composes a reply, records the headset's espeak-ng
// phrase (the recording ends with it, 1140), plays it back, keeps it and sends it (1214 with
// 0); the service then holds a reply to Kessa2 whose voice attachment decodes to the recorded
// time. The recipient: Kessa2 on another console opens the reply, fetches its attachment
// (1213 with 0) and plays it: the capture, silent before, carries the phrase's energy.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/voice/VoiceCodec.h"
#include "play/LiveService.h"
#include "play/SoundCapture.h"
#include "services/live/LiveSeed.h"
#include "services/live/LiveStore.h"
#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::LiveService;
using tavrin::test::ProgramRun;
using tavrin::test::SoundCapture;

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

// The first line of the message id, or null.
const TraceLine* First(const std::vector<TraceLine>& lines, int id) {
    for (const TraceLine& line : lines)
        if (line.id == id) return &line;
    return nullptr;
}

// The headset's phrase: espeak-ng's en-us voice as the 16 kHz mono WAV --voice-input plays;
// its length in milliseconds, 0 without the tools.
double Say(const std::string& phrase, const std::filesystem::path& wave) {
    const std::string spoken = wave.string() + ".22k.wav";
    const std::string speak = "espeak-ng -v en-us -w '" + spoken + "' '" + phrase + "' >/dev/null 2>&1 && sox -R '" +
                              spoken + "' -r 16000 -c 1 -b 16 '" + wave.string() + "' >/dev/null 2>&1";
    if (std::system(speak.c_str()) != 0) return 0.0;
    const std::string bytes = tavrin::test::ReadFile(wave);
    return bytes.size() > 44 ? static_cast<double>(bytes.size() - 44) / 2.0 / 16.0 : 0.0;
}

// The source data with the build's speech grammar, without which the voice manager stays off.
void UseDataWithGrammar(ProgramRun& run) {
    run.UseSourceDataWithLoadLines({});
    run.OverlayDataFile("sound/speech_en.xsr",
                        tavrin::test::ReadFile(std::filesystem::path(TAVRIN_SOUNDBANK_DIR) / "speech_en.xsr"));
}

TEST(LiveVoiceReplyPlay, AVoiceReplyIsRecordedSentStoredAndHeardByItsRecipient) {
    if (std::system("espeak-ng --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "espeak-ng speaks the phrase";
    ProgramRun sender("play-live-voice-send");
    UseDataWithGrammar(sender);
    if (!sender.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path source(tavrin::test::SourceDir());
    const std::filesystem::path phrase = sender.Root() / "phrase.wav";
    const double spokenMs = Say("meet me at the pumphouse", phrase);
    ASSERT_GT(spokenMs, 500.0) << "espeak-ng and sox make the phrase";

    // The sender's run.
    std::filesystem::path database;
    {
        LiveService service(sender.RunDir());
        ASSERT_TRUE(service.StartSeeded(source / "tests" / "play" / "live-voice-seed.txt",
                                        source / "data" / "live" / "blocked-words.txt"))
            << service.Log();
        const std::filesystem::path trace = sender.Root() / "trace.jsonl";
        const int status =
            sender.Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", trace.string(), "--frames", "2200",
                        "--input-script", (source / "data" / "input" / "live_voice_reply.txt").string(),
                        "--live-service", service.Address(), "--voice-input", "0:" + phrase.string()},
                       {}, 300);
        EXPECT_EQ(service.Stop(), 0);
        ASSERT_EQ(status, 0) << sender.StandardError();
        database = service.Database();

        const std::vector<TraceLine> lines = Read(trace);
        std::string road;
        for (const TraceLine& line : lines)
            if (line.id == 194 && line.payloads.size() == 3)
                road += line.payloads[0].get<std::string>() + ">" + line.payloads[1].get<std::string>() + " ";
        const TraceLine* recorded = First(lines, 1140);
        ASSERT_NE(recorded, nullptr) << "the recording ended; screens: " << road << "\n" << sender.Log();
        ASSERT_FALSE(recorded->payloads.empty());
        const double recordedMs = recorded->payloads[0].get<double>();
        EXPECT_NEAR(recordedMs, spokenMs, 100.0) << "the recording is the phrase";
        const TraceLine* sent = First(lines, 1214);
        ASSERT_NE(sent, nullptr) << "the reply was sent";
        EXPECT_EQ(sent->payloads[0].get<int>(), 0);
        EXPECT_GT(sent->frame, recorded->frame);
        const std::string log = sender.Log();
        EXPECT_NE(log.find("Trying to play voice clip of"), std::string::npos) << "the recording played back";

        // The service holds the reply with the recording, decoding to the recorded time.
        LiveStore store;
        std::string error;
        ASSERT_TRUE(store.Open(database.string(), error)) << error;
        LiveAccount kessa1, kessa2;
        ASSERT_TRUE(store.FindAccountByGamertag("Kessa1", kessa1));
        ASSERT_TRUE(store.FindAccountByGamertag("Kessa2", kessa2));
        std::vector<LiveMessageRow> replies;
        ASSERT_TRUE(store.ListMessages(kessa2.userID, replies));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].senderID, kessa1.userID);
        EXPECT_TRUE(replies[0].flags & 0x04) << "a voice attachment";
        ASSERT_FALSE(replies[0].voice.empty());
        EXPECT_NEAR(static_cast<double>(replies[0].voiceDuration), recordedMs, 100.0);
        plat::VoiceDecoder decoder;
        std::vector<std::int16_t> samples(plat::kVoiceMaxMailSamples);
        std::uint32_t refused = 0;
        const std::uint32_t decoded =
            decoder.Decode(replies[0].voice.data(), static_cast<std::uint32_t>(replies[0].voice.size()), samples.data(),
                           static_cast<std::uint32_t>(samples.size()), &refused);
        EXPECT_EQ(refused, 0u);
        EXPECT_NEAR(decoded * 1000.0 / plat::kVoiceRate, recordedMs, 100.0);

        // The recipient's console keeps Kessa2 for its pad 0; its run is against the same store.
        ProgramRun receiver("play-live-voice-hear");
        UseDataWithGrammar(receiver);
        LiveService hearing(receiver.RunDir());
        ASSERT_TRUE(AppendConsoleAccount(hearing.ConsoleAccounts().string(), kessa2, error, 0)) << error;
        store.Close();
        std::filesystem::copy_file(database, hearing.Database(), std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(hearing.Serve({})) << hearing.Log();
        const std::filesystem::path heardTrace = receiver.Root() / "trace.jsonl";
        const std::filesystem::path capture = receiver.Root() / "heard.wav";
        const int heardStatus =
            receiver.Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", heardTrace.string(), "--frames",
                          "1800", "--input-script", (source / "data" / "input" / "live_voice_hear.txt").string(),
                          "--live-service", hearing.Address(), "--sound-capture", capture.string()},
                         {}, 300);
        EXPECT_EQ(hearing.Stop(), 0);
        ASSERT_EQ(heardStatus, 0) << receiver.StandardError();
        const std::vector<TraceLine> heardLines = Read(heardTrace);
        const TraceLine* details = First(heardLines, 1212);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->payloads[0].get<int>(), 0);
        const TraceLine* attachment = First(heardLines, 1213);
        ASSERT_NE(attachment, nullptr) << "the attachment was fetched";
        EXPECT_EQ(attachment->payloads[0].get<int>(), 0);
        const std::string heardLog = receiver.Log();
        EXPECT_NE(heardLog.find("Trying to play voice clip of"), std::string::npos) << heardLog;

        // X at frame 1560 plays the clip: the capture carries it, over the quiet before.
        const SoundCapture heard(tavrin::test::ReadFile(capture));
        ASSERT_TRUE(heard.IsValid());
        const double start = 1560.0 / 60.0;
        const double before = heard.Db(start - 1.0, 0.8);
        const double during = heard.Db(start + 0.1, spokenMs / 1000.0 - 0.2);
        EXPECT_GT(during, -60.0) << "the clip is heard";
        EXPECT_GT(during, before + 20.0) << "over the quiet before it: " << before;
    }
}

}  // namespace
