/*
 * Drives the voice engine the way a game loop would and checks what comes back through its
 * callbacks and through the audio mix. Each test builds an engine, registers a talker, puts local
 * ones into a processing mode, then calls DoWork in 20 ms steps, so elapsed time is counted in
 * calls rather than read from a clock. Recognition results and voice mail events collect in a
 * recorder object whose totals run on across the steps of a test. Local input comes from spoken
 * wave files, while clips and remote packets are made with the codec's own encoder.
 */
#include "platform/voice/VoiceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/voice/VoiceCodec.h"
#include "platform/voice/VoiceTestSpeech.h"
#include "support/TestDrives.h"

namespace {

// Records callbacks for the assertions. The counters and lists are not reset between steps, so a
// later check sees the sum of what came before. The engine holds a pointer to this object, which
// is why the tests declare it ahead of the engine: locals are destroyed in reverse order, so the
// engine goes first.
class Heard : public plat::VoiceCallbacks {
public:
    void LocalChatDataReady(std::uint32_t, const std::uint8_t*, std::uint32_t) override { ++chat; }
    void CommunicatorStatusUpdate(std::uint32_t, std::uint32_t) override {}
    void SpeechRecognized(std::uint32_t port, const plat::VoiceSpeechResult* results, std::uint32_t count) override {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Port and word id are joined into one string, so port 1 hearing word 1 gives "1: 1".
            // The confidence goes to the same index in its own list.
            phrases.push_back(std::to_string(port) + ": " + std::to_string(results[i].word));
            confidences.push_back(results[i].confidence);
        }
    }
    void VoiceMailDataReady(std::uint32_t, std::uint32_t milliseconds, std::uint32_t size) override {
        // Sizes add up while the time below is overwritten. The sum equals a clip's length only as
        // long as one recording has been reported, which holds when the first test passes it to
        // VoiceMailPlay.
        mail += size;
        mailTime = milliseconds;
        ++mailReady;
    }
    // Kept as a list rather than a flag, so a second report for the same port would show up in the
    // comparison.
    void VoiceMailStopped(std::uint32_t port) override { stopped.push_back(port); }
    int chat = 0;
    std::uint32_t mail = 0;
    std::uint32_t mailTime = 0;
    int mailReady = 0;
    std::vector<float> confidences;
    std::vector<std::string> phrases;
    std::vector<std::uint32_t> stopped;
};

// Returns null when creation fails, and otherwise hands ownership to the caller. The results of
// enabling the modes are not checked here: an engine without a grammar still comes back, and the
// refusal is tested later through SetProcessingMode.
std::unique_ptr<plat::VoiceEngine> MakeEngine(const plat::VoiceEngineParams& params, Heard& heard) {
    plat::VoiceEngine* engine = nullptr;
    if (plat::CreateVoiceEngine(params, &engine) != plat::kVoiceOk) return nullptr;
    for (plat::VoiceMode mode : {plat::VoiceMode::Chat, plat::VoiceMode::SpeechRecognition, plat::VoiceMode::VoiceMail})
        engine->EnableProcessingMode(mode);
    engine->SetCallbackInterface(&heard);
    return std::unique_ptr<plat::VoiceEngine>(engine);
}

TEST(VoiceEngine, AHeadsetsCommandIsRecognisedFromTheGrammar) {
    const std::string root = tavrin::test::UseTemporaryDrives();
    const std::string wave = root + "/command.wav";
    if (!tavrin::test::SpeakToWave("hold position", wave)) GTEST_SKIP() << "espeak-ng and sox make the phrase";
    const std::string grammar = root + "/orders.gram";
    // The temporary stream is closed at the end of this statement, so the grammar is completely on
    // disk before the engine is created. Counting the alternatives from 0, "follow me" is 0 and
    // "hold position" is 1.
    std::ofstream(grammar) << "#JSGF V1.0;\ngrammar orders;\npublic <order> = follow me | hold position | "
                              "move up | cover me | regroup;\n";
    plat::VoiceEngineParams params;
    params.speechGrammar = grammar.c_str();
    Heard heard;
    std::unique_ptr<plat::VoiceEngine> engine = MakeEngine(params, heard);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(plat::SetVoiceInput(1, wave.c_str()));
    ASSERT_EQ(engine->RegisterLocalTalker(1), plat::kVoiceOk);
    ASSERT_EQ(engine->SetProcessingMode(1, plat::VoiceMode::SpeechRecognition), plat::kVoiceOk);
    // 150 steps of 20 ms give the engine three seconds in which to hear the phrase and report it.
    for (int frame = 0; frame < 150; ++frame) engine->DoWork(20);
    ASSERT_EQ(heard.phrases.size(), 1u);
    EXPECT_EQ(heard.phrases[0], "1: 1") << "the word id is the phrase's place in the public rule";
    EXPECT_GT(heard.confidences[0], 40.0f);
    EXPECT_LE(heard.confidences[0], 100.0f);
    EXPECT_EQ(heard.chat, 0) << "recognition sends nothing";

    // Without a grammar no port can be put into recognition; chat and voice mail still work.
    plat::VoiceEngineParams bare;
    Heard other;
    std::unique_ptr<plat::VoiceEngine> plain = MakeEngine(bare, other);
    ASSERT_TRUE(plat::SetVoiceInput(2, wave.c_str()));
    ASSERT_EQ(plain->RegisterLocalTalker(2), plat::kVoiceOk);
    EXPECT_EQ(plain->SetProcessingMode(2, plat::VoiceMode::SpeechRecognition), plat::kVoiceFail);
    ASSERT_EQ(plain->SetProcessingMode(2, plat::VoiceMode::VoiceMail), plat::kVoiceOk);
    // The engine fills this buffer during the later DoWork calls, so the vector must not be
    // resized or destroyed while a recording runs.
    std::vector<std::uint8_t> clip(18842);
    ASSERT_EQ(plain->VoiceMailRecord(2, 15000, static_cast<std::uint32_t>(clip.size()), clip.data()), plat::kVoiceOk);
    for (int frame = 0; frame < 150; ++frame) plain->DoWork(20);
    EXPECT_GT(other.mail, 0u);
    EXPECT_EQ(other.mailReady, 1) << "the recording ends with its input, once";
    EXPECT_GT(other.mailTime, 500u);
    // The recording plays back to its end, which the engine reports once.
    ASSERT_EQ(plain->VoiceMailPlay(2, other.mail, clip.data(), true), plat::kVoiceOk);
    EXPECT_EQ(plain->VoiceMailRecord(2, 15000, 10, clip.data()), plat::kVoiceFail) << "one at a time";
    // Runs slightly past the clip's end. For a clip of 1000 ms the loop goes from 0 to 1040
    // inclusive, which is 53 steps or 1060 ms.
    for (std::uint32_t ms = 0; ms <= other.mailTime + 40; ms += 20) plain->DoWork(20);
    EXPECT_EQ(other.stopped, std::vector<std::uint32_t>{2});
    EXPECT_EQ(plain->VoiceMailStop(2), plat::kVoiceFail) << "nothing runs any more";
    // A recording stops at its time limit, before the input ends.
    plat::ClearVoiceInputs();
    // The earlier recording ran this input to its end, so the port is given the wave afresh.
    ASSERT_TRUE(plat::SetVoiceInput(2, wave.c_str()));
    ASSERT_EQ(plain->VoiceMailRecord(2, 200, static_cast<std::uint32_t>(clip.size()), clip.data()), plat::kVoiceOk);
    // 20 steps make 400 ms, twice the 200 ms limit. The ready count of 2 below includes the first
    // recording.
    for (int frame = 0; frame < 20; ++frame) plain->DoWork(20);
    EXPECT_EQ(other.mailReady, 2);
    EXPECT_EQ(other.mailTime, 200u);
    // Inputs are set by free functions, not on an engine, so they are cleared before another
    // engine is made.
    plat::ClearVoiceInputs();

    // A window run asks for the machine's microphone: without one port 0 has no headset,
    // and nothing fails.
    plat::VoiceEngineParams window;
    window.useMicrophone = true;
    Heard desk;
    std::unique_ptr<plat::VoiceEngine> desktop = MakeEngine(window, desk);
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->RegisterLocalTalker(0), plat::kVoiceOk);
    EXPECT_EQ(desktop->SetProcessingMode(0, plat::VoiceMode::Chat), plat::kVoiceOk);
    EXPECT_EQ(desktop->DoWork(20), plat::kVoiceOk);
    EXPECT_EQ(desktop->GetLocalTalkerStatus(1), plat::kVoiceNoHeadset);
}

// A voice mail clip may come from another player: one that decodes to the longest the title
// records plays; one a frame longer, or one that does not decode, is refused whole.
TEST(VoiceEngine, AVoiceMailClipLongerThanTheLongestOrUndecodableIsRefused) {
    plat::VoiceEngineParams params;
    Heard heard;
    std::unique_ptr<plat::VoiceEngine> engine = MakeEngine(params, heard);
    ASSERT_TRUE(engine);
    ASSERT_EQ(engine->RegisterLocalTalker(0), plat::kVoiceOk);
    ASSERT_EQ(engine->SetProcessingMode(0, plat::VoiceMode::VoiceMail), plat::kVoiceOk);
    plat::VoiceEncoder encoder;
    ASSERT_TRUE(encoder.IsValid());
    // A 300 Hz tone, a 20 ms frame a packet behind its length byte.
    auto clip = [&](std::uint32_t frames) {
        std::vector<std::uint8_t> bytes;
        std::int16_t samples[plat::kVoiceFrameSamples];
        std::uint8_t packet[plat::kVoiceMaxPacketBytes];
        for (std::uint32_t f = 0; f < frames; ++f) {
            // The sine's phase uses the sample's position in the whole clip, not in the frame, so
            // the tone runs on without a jump at frame borders.
            for (std::uint32_t i = 0; i < plat::kVoiceFrameSamples; ++i)
                samples[i] = static_cast<std::int16_t>(
                    8000.0 * std::sin(2.0 * M_PI * 300.0 * (f * plat::kVoiceFrameSamples + i) / plat::kVoiceRate));
            const std::uint32_t size = encoder.Encode(samples, packet, sizeof packet);
            bytes.insert(bytes.end(), packet, packet + size);
        }
        return bytes;
    };
    // 750 frames of 20 ms are 15 s, so the clip with one frame more lasts 15.02 s and is the
    // shortest that whole frames can make too long.
    const std::uint32_t longest = plat::kVoiceMaxMailSamples / plat::kVoiceFrameSamples;
    EXPECT_EQ(longest, 750u) << "15 s";
    const std::vector<std::uint8_t> full = clip(longest), over = clip(longest + 1);
    ASSERT_EQ(engine->VoiceMailPlay(0, static_cast<std::uint32_t>(full.size()), full.data(), true), plat::kVoiceOk);
    // Playback has to end here: with the port still busy, the next call could fail for that reason
    // and prove nothing about the clip's length.
    ASSERT_EQ(engine->VoiceMailStop(0), plat::kVoiceOk);
    EXPECT_EQ(engine->VoiceMailPlay(0, static_cast<std::uint32_t>(over.size()), over.data(), true), plat::kVoiceFail);
    const std::uint8_t noise[] = {3, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(engine->VoiceMailPlay(0, sizeof noise, noise, true), plat::kVoiceFail);
    // With nothing to stop, this shows that neither refused clip left a playback running.
    EXPECT_EQ(engine->VoiceMailStop(0), plat::kVoiceFail) << "nothing plays";
}

// A second of a remote talker's voice arriving in one bunch (a network bundle, a slow frame:
// more packets than the talker's stream has buffers) is all heard: the mix, rendered a 20 ms
// frame at a time, carries its tone for the whole second, not for the first few packets.
TEST(VoiceEngine, ARemoteTalkersBunchOfPacketsIsAllHeard) {
    // The null output plays nothing by itself, so the test draws the mix through Render at its own
    // pace.
    plat::AudioDevice device;
    ASSERT_EQ(device.Open({}), plat::AudioOutput::Null);
    if (!device.HasMixer()) GTEST_SKIP() << "no mixer";
    Heard heard;
    plat::VoiceEngineParams params;
    params.maxRemoteTalkers = 1;
    std::unique_ptr<plat::VoiceEngine> engine = MakeEngine(params, heard);
    ASSERT_TRUE(engine);
    const plat::VoiceTalkerId talker{42, 0};
    ASSERT_EQ(engine->RegisterRemoteTalker(talker), plat::kVoiceOk);
    ASSERT_EQ(engine->SetPlaybackPriority(talker, plat::kVoiceSpeakers, 0), plat::kVoiceOk);
    std::vector<std::int16_t> tone(plat::kVoiceRate);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / plat::kVoiceRate));
    plat::VoiceEncoder encoder;
    std::uint8_t packet[plat::kVoiceMaxPacketBytes];
    constexpr int kPackets = 50;
    // DoWork is not called between submissions, so all 50 packets are waiting at once. Together
    // they cover 50 x 320 = 16000 samples, exactly the tone's length. The packet array is
    // overwritten on each pass, so the engine cannot count on it after the call returns.
    for (int i = 0; i < kPackets; ++i) {
        const std::uint32_t bytes = encoder.Encode(tone.data() + i * plat::kVoiceFrameSamples, packet, sizeof packet);
        ASSERT_GT(bytes, 0u);
        ASSERT_EQ(engine->SubmitIncomingChatData(talker, packet, bytes), plat::kVoiceOk);
    }
    // 960 sample frames of two channels, 20 ms at 48 kHz.
    std::vector<std::int16_t> out(960 * 2);
    int heardFrames = 0;
    // The 15 extra rounds, 300 ms, leave room for a late start and would also reveal a tone that
    // goes on too long.
    for (int frame = 0; frame < kPackets + 15; ++frame) {
        engine->DoWork(20);
        device.Render(960, out.data());
        double sum = 0.0;
        for (std::int16_t sample : out) sum += static_cast<double>(sample) * sample;
        // Level relative to 16-bit full scale. The tone's RMS is about 8000 / 1.414 = 5657, or -15
        // dB, well over the threshold if mixed at full volume. Adding 1 keeps the logarithm
        // finite: a silent frame gives about -90 dB.
        if (10.0 * std::log10(sum / static_cast<double>(out.size()) + 1.0) - 20.0 * std::log10(32768.0) > -40.0)
            ++heardFrames;
    }
    // Between 46 and 52 loud frames pass, which allows for quiet or partly filled frames at the
    // edges but not for dropped or repeated packets in any number.
    EXPECT_GE(heardFrames, kPackets - 4);
    EXPECT_LE(heardFrames, kPackets + 2);
}

}  // namespace
