#include "platform/voice/VoiceCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/voice/VoiceTestSpeech.h"
#include "support/TestDrives.h"

namespace {

// RMS of consecutive 50 ms windows (800 samples at 16 kHz), from `lag` on.
std::vector<double> Envelope(const std::vector<std::int16_t>& samples, std::size_t lag = 0) {
    std::vector<double> windows;
    for (std::size_t at = lag; at + 800 <= samples.size(); at += 800) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + 800; ++i) sum += double(samples[i]) * samples[i];
        windows.push_back(std::sqrt(sum / 800.0));
    }
    return windows;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    double ma = 0.0, mb = 0.0;
    for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= double(n);
    mb /= double(n);
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

TEST(VoiceCodec, ASpokenPhraseKeepsItsEnvelopeInPacketsOfAtMost81Bytes) {
    const std::string path = tavrin::test::UseTemporaryDrives() + "/phrase.wav";
    if (!tavrin::test::SpeakToWave("Squad, hold your fire and move to the pump house", path)) {
        GTEST_SKIP() << "espeak-ng and sox make the phrase";
    }
    const std::vector<std::int16_t> phrase = tavrin::test::ReadWaveSamples(path);
    ASSERT_GT(phrase.size(), 16000u);
    plat::VoiceEncoder encoder;
    plat::VoiceDecoder decoder;
    ASSERT_TRUE(encoder.IsValid() && decoder.IsValid());
    std::vector<std::int16_t> back;
    std::vector<std::uint8_t> stream;
    std::uint32_t largest = 0;
    for (std::size_t at = 0; at + plat::kVoiceFrameSamples <= phrase.size(); at += plat::kVoiceFrameSamples) {
        std::uint8_t packet[plat::kVoiceMaxPacketBytes + 8];
        const std::uint32_t bytes = encoder.Encode(phrase.data() + at, packet, sizeof packet);
        ASSERT_GT(bytes, 1u);
        ASSERT_EQ(packet[0] + 1u, bytes);
        largest = bytes > largest ? bytes : largest;
        stream.insert(stream.end(), packet, packet + bytes);
        std::int16_t out[plat::kVoiceMaxPacketSamples];
        ASSERT_EQ(decoder.Decode(packet, bytes, out, plat::kVoiceMaxPacketSamples), plat::kVoiceFrameSamples);
        back.insert(back.end(), out, out + plat::kVoiceFrameSamples);
    }
    EXPECT_LE(largest, 81u);
    // The codec's delay is a few milliseconds: the best of the lags up to 30 ms.
    const std::vector<double> source = Envelope(phrase);
    double best = 0.0;
    for (std::size_t lag = 0; lag <= 480; lag += 16) best = std::max(best, Correlation(source, Envelope(back, lag)));
    EXPECT_GT(best, 0.9);

    // Several packets in one buffer decode one after another.
    plat::VoiceDecoder again;
    std::vector<std::int16_t> all(back.size() + plat::kVoiceMaxPacketSamples);
    std::uint32_t refused = 7;
    EXPECT_EQ(again.Decode(stream.data(), std::uint32_t(stream.size()), all.data(), std::uint32_t(all.size()), &refused),
              back.size());
    EXPECT_EQ(refused, 0u);
}

TEST(VoiceCodec, TheDecoderRefusesWhatIsNoWholeFrame) {
    plat::VoiceEncoder encoder;
    plat::VoiceDecoder decoder;
    std::vector<std::int16_t> tone(plat::kVoiceFrameSamples);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::int16_t(8000.0 * std::sin(i * 0.2));
    std::uint8_t packet[plat::kVoiceMaxPacketBytes];
    const std::uint32_t bytes = encoder.Encode(tone.data(), packet, sizeof packet);
    ASSERT_GT(bytes, 1u);
    std::int16_t out[4 * plat::kVoiceMaxPacketSamples];
    const std::uint32_t capacity = 4 * plat::kVoiceMaxPacketSamples;
    std::uint32_t refused = 0;

    // A length byte with fewer bytes behind it: nothing is read from it.
    EXPECT_EQ(decoder.Decode(packet, bytes - 1, out, capacity, &refused), 0u);
    EXPECT_EQ(refused, 1u);
    // A zero length, and an empty buffer.
    const std::uint8_t zero[] = {0, 1, 2};
    EXPECT_EQ(decoder.Decode(zero, 3, out, capacity, &refused), 0u);
    EXPECT_EQ(decoder.Decode(packet, 0, out, capacity, &refused), 0u);
    // A frame longer than 60 ms (code 3 with 6 frames of 20 ms: 120 ms) is refused and the
    // good packet after it still plays.
    std::vector<std::uint8_t> run = {3, std::uint8_t(1 << 3 | 3), 6, 0};
    run.insert(run.end(), packet, packet + bytes);
    EXPECT_EQ(decoder.Decode(run.data(), std::uint32_t(run.size()), out, capacity, &refused),
              plat::kVoiceFrameSamples);
    EXPECT_EQ(refused, 1u);
    // No room for the frame's samples: refused, not written past the end.
    EXPECT_EQ(decoder.Decode(packet, bytes, out, plat::kVoiceFrameSamples - 1, &refused), 0u);
    EXPECT_EQ(refused, 1u);
}

}  // namespace
