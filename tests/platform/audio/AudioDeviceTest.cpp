/*
 * Renders the sound layer's mix into memory and measures it there, comparing level and frequency
 * per channel with what the voice settings should give. The fixture opens the device, places the
 * listener and fills one tone buffer; a test then sets up a source or a stream, renders blocks by
 * hand and reads the numbers from them. The ADPCM decoder is checked apart from the device,
 * against the tone that was encoded. The last tests look at the device's lifetime: which output it
 * opens on, how many frames it counts and what a capture file holds.
 */
#include "platform/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AdpcmEncoder.h"
#include "platform/audio/AudioAdpcm.h"
#include "platform/audio/AudioBuffer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioMeasure.h"
#include "support/TestDrives.h"

namespace {

using plat::AudioVector;
using tavrin::test::ChannelDb;
using tavrin::test::ChannelHz;
using tavrin::test::MakeTone;

// The game's vector (x, y, z) as the sound code hands it to the layer: (-y, z, x).
AudioVector FromGame(float x, float y, float z) { return AudioVector{-y, z, x}; }

// Sources are locals of the tests, so they are destroyed before mBuffer, which they point to, and
// before mDevice. mDevice is declared first and therefore goes last; keep that order when adding
// members.
class AudioLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running. The tests pull the mix themselves
        // through Render, so they count on the null output.
        ASSERT_EQ(mDevice.Open({}), plat::AudioOutput::Null);
        ASSERT_TRUE(mDevice.HasMixer());
        // The listener at the origin facing the game's +y, its top the game's +z.
        mDevice.SetListener(FromGame(0, 0, 0), FromGame(0, 1, 0), FromGame(0, 0, 1));
        // 1000 whole periods fit in the 22050 samples, so the end meets the start without a step
        // when the tone repeats. Sizes are in bytes: 22050 samples are 44100.
        mTone = MakeTone(1000.0, 22050, 1.0);
        ASSERT_TRUE(mBuffer.Set(Mono22k(), mTone.data(), std::uint32_t(mTone.size() * 2), 0,
                                std::uint32_t(mTone.size() * 2)));
    }

    static plat::AudioFormat Mono22k() { return plat::AudioFormat{plat::AudioFormatTag::Pcm, 1, 22050, 16}; }

    // Renders half a second after a tenth of a second's settling.
    std::vector<std::int16_t> RenderHalfSecond() {
        // This block is thrown away, so a voice's start, or a setting changed just before, does
        // not weigh in the measured half second.
        std::vector<std::int16_t> settle(4800 * 2);
        mDevice.Render(4800, settle.data());
        // Over 24000 frames at 48000 Hz one zero crossing more or less shifts ChannelHz by 2 Hz,
        // well inside the tolerances of the tests.
        std::vector<std::int16_t> out(24000 * 2);
        mDevice.Render(24000, out.data());
        return out;
    }

    // The position is absolute, so the listener set in SetUp decides the side and the distance.
    // The source must outlive the rendering that follows.
    void PlayPositioned(plat::AudioSource& source, const AudioVector& at, float minimum) {
        source.SetBuffer(&mBuffer);
        source.SetRelative(false);
        source.SetDistances(minimum, 1000.0f);
        source.SetPosition(at);
        source.Play(true);
    }

    plat::AudioDevice mDevice;
    std::vector<std::int16_t> mTone;
    plat::AudioBuffer mBuffer;
};

TEST_F(AudioLayer, APlainVoiceOnTheFourSpeakersIsCentredAtItsOwnFrequency) {
    plat::AudioSource source;
    source.SetBuffer(&mBuffer);
    // Bins 0 and 4 belong to the left channel, as the next test shows, with 1 and 5 as their right
    // counterparts.
    const plat::AudioMixBin fourSpeakers[] = {{0, 0}, {1, 0}, {4, 0}, {5, 0}};
    source.SetMixBins(fourSpeakers, 4);
    source.Play(true);
    const std::vector<std::int16_t> out = RenderHalfSecond();
    // Two silent channels would both measure -140 dB and pass the balance check below, so this
    // floor makes sure that something is heard.
    EXPECT_GT(ChannelDb(out, 0), -30.0);
    EXPECT_NEAR(ChannelDb(out, 0), ChannelDb(out, 1), 0.2);
    EXPECT_NEAR(ChannelHz(out, 0), 1000.0, 10.0);

    // The source keeps playing through the change: 33075 / 22050 = 1.5 turns the 1000 Hz tone into
    // 1500 Hz.
    source.SetFrequency(33075);  // pitch 1.5
    const std::vector<std::int16_t> higher = RenderHalfSecond();
    EXPECT_NEAR(ChannelHz(higher, 0), 1500.0, 15.0);
}

TEST_F(AudioLayer, APlainVoiceOnOneSideIsLouderThere) {
    plat::AudioSource source;
    source.SetBuffer(&mBuffer);
    const plat::AudioMixBin leftOnly[] = {{0, 0}, {4, 0}};
    source.SetMixBins(leftOnly, 2);
    source.Play(true);
    const std::vector<std::int16_t> out = RenderHalfSecond();
    // 20 dB is a factor of ten in amplitude. A silent right channel measures -140 dB and passes,
    // but silence on both sides fails.
    EXPECT_GT(ChannelDb(out, 0), ChannelDb(out, 1) + 20.0);
}

// The game's axes: a sound on the game's +x of a listener facing +y (top +z) is on its
// right; on -x on its left. This is what a wrong handedness turns round.
TEST_F(AudioLayer, APositionedVoiceIsHeardOnTheSideTheGamesAxesPutIt) {
    // The game's (5, 0, 0) reaches the layer as (0, 0, 5), with the listener facing (-1, 0, 0) and
    // its top at (0, 1, 0). Testing both signs catches a mix that favours one channel whatever the
    // position.
    struct Case {
        float x;
        int louder;
    } cases[] = {{5.0f, 1}, {-5.0f, 0}};
    for (const Case& c : cases) {
        // A source per case, gone at the end of the pass, keeps the voice of the first side out of
        // the second measurement.
        plat::AudioSource source;
        PlayPositioned(source, FromGame(c.x, 0, 0), 1.0f);
        const std::vector<std::int16_t> out = RenderHalfSecond();
        EXPECT_GT(ChannelDb(out, c.louder), ChannelDb(out, 1 - c.louder) + 6.0) << "x " << c.x;
        EXPECT_NEAR(ChannelHz(out, c.louder), 1000.0, 10.0);
    }
}

// The gain is the minimum distance over the distance: 2/2 = 1 for the first pass and 2/4 = 0.5 for
// the second, and 20 * log10(0.5) is about -6 dB.
TEST_F(AudioLayer, TwiceTheMinimumDistanceIsSixDecibelsDown) {
    double level[2] = {};
    const float distances[2] = {2.0f, 4.0f};
    for (int i = 0; i < 2; ++i) {
        plat::AudioSource source;
        PlayPositioned(source, FromGame(0, distances[i], 0), 2.0f);  // straight ahead
        const std::vector<std::int16_t> out = RenderHalfSecond();
        level[i] = ChannelDb(out, 0);
        EXPECT_NEAR(ChannelDb(out, 0), ChannelDb(out, 1), 0.5);
    }
    EXPECT_NEAR(level[0] - level[1], 6.0, 1.0);
}

// The first pass is the reference. The second lowers the volume by 1200 hundredths, which is 12
// dB, and the third leaves the volume at 0 and sets 600 of headroom, which must cost 6 dB.
TEST_F(AudioLayer, VolumeIsHundredthsOfADecibelAndHeadroomTakesSixOff) {
    double level[3] = {};
    const std::int32_t volumes[3] = {0, -1200, 0};
    for (int i = 0; i < 3; ++i) {
        plat::AudioSource source;
        source.SetBuffer(&mBuffer);
        const plat::AudioMixBin centre[] = {{2, 0}};
        source.SetMixBins(centre, 1);
        source.SetVolume(volumes[i]);
        source.SetHeadroom(i == 2 ? 600 : 0);
        source.Play(true);
        level[i] = ChannelDb(RenderHalfSecond(), 0);
    }
    EXPECT_NEAR(level[0] - level[1], 12.0, 0.5);
    EXPECT_NEAR(level[0] - level[2], 6.0, 0.5);
    // The lowest volume has to be real silence: a plain conversion of -100 dB would give 0.00001
    // and fail here.
    EXPECT_FLOAT_EQ(plat::AudioVolumeToGain(-10000), 0.0f);
}

// The three packets are consecutive pieces of the tone, each 100 whole periods long, so a gap or a
// packet out of place would disturb the measured frequency.
TEST_F(AudioLayer, AStreamPlaysItsQueuedPacketsAndGivesThemBack) {
    plat::AudioStream stream;
    ASSERT_TRUE(stream.IsValid());
    ASSERT_TRUE(stream.SetFormat(Mono22k()));
    const std::uint32_t packet = 2205 * 2;  // a tenth of a second
    for (std::uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(stream.Queue(mTone.data() + i * 2205, packet));
    stream.Play();
    // 9600 frames are 0.2 s of the 0.3 s queued. At least one packet must be finished by then,
    // which leaves at most two in the queue.
    std::vector<std::int16_t> out(48000 * 2 / 5);
    mDevice.Render(48000 / 5, out.data());
    EXPECT_NEAR(ChannelHz(out, 0), 1000.0, 15.0);
    EXPECT_GE(stream.Reclaim(), 1u);
    EXPECT_LE(stream.GetQueued(), 2u);
}

// The decoded tone's RMS level lies within 1 % of the source's, and the error of the
// 4-bit format stays 25 dB below the signal.
TEST(AudioAdpcm, AnEncodedToneDecodesToWithinOnePercentOfItsLevel) {
    const std::vector<std::int16_t> tone = MakeTone(1000.0, 22050, 0.5);
    const std::vector<std::uint8_t> encoded = AdpcmEncode(tone.data(), std::uint32_t(tone.size()), 1);
    ASSERT_EQ(encoded.size() % 36, 0u);
    const std::uint32_t frames = plat::AdpcmFrameCount(std::uint32_t(encoded.size()), 1);
    // The encoder works in whole blocks, so decoding can give more frames than went in. The
    // comparison below stops at the tone's own length.
    ASSERT_GE(frames, tone.size());
    std::vector<std::int16_t> decoded(frames);
    ASSERT_EQ(plat::AdpcmDecode(encoded.data(), std::uint32_t(encoded.size()), 1, decoded.data()), frames);
    double error = 0.0;
    double source = 0.0;
    double back = 0.0;
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // One factor is made a double before multiplying, because the square of a large difference
        // between two 16-bit samples does not fit an int.
        error += double(decoded[i] - tone[i]) * (decoded[i] - tone[i]);
        source += double(tone[i]) * tone[i];
        back += double(decoded[i]) * decoded[i];
    }
    EXPECT_NEAR(std::sqrt(back / source), 1.0, 0.01);
    // These are sums of squares, hence 10 and not 20 before the logarithm. -25 dB means an error
    // energy below about 1/316 of the signal's.
    EXPECT_LT(10.0 * std::log10(error / source), -25.0);

    // Stereo interleaves the two channels' nibbles four bytes at a time.
    std::vector<std::int16_t> stereo(tone.size() * 2);
    // The right channel is the left at half size and inverted, so swapped channels show: at frame
    // 1000 the left is near 12850 and the right near -6430, far more apart than the tolerance of
    // 1200.
    for (std::size_t i = 0; i < tone.size(); ++i) {
        stereo[2 * i] = tone[i];
        stereo[2 * i + 1] = static_cast<std::int16_t>(-tone[i] / 2);
    }
    const std::vector<std::uint8_t> both = AdpcmEncode(stereo.data(), std::uint32_t(tone.size()), 2);
    std::vector<std::int16_t> pair(plat::AdpcmFrameCount(std::uint32_t(both.size()), 2) * 2);
    plat::AdpcmDecode(both.data(), std::uint32_t(both.size()), 2, pair.data());
    EXPECT_NEAR(pair[2 * 1000], tone[1000], 1200);
    EXPECT_NEAR(pair[2 * 1000 + 1], -tone[1000] / 2, 1200);
}

TEST(AudioDeviceOutput, WithoutADeviceTheMixStillRendersToTheNullOutput) {
    plat::AudioDevice device;
    EXPECT_EQ(device.Open({}), plat::AudioOutput::Null);
    EXPECT_EQ(plat::AudioDevice::Get(), &device);
    device.RenderFrame(17);
    device.RenderFrame(16);
    // 17 ms and 16 ms make 33 ms, at 48 frames each 1584 frames.
    EXPECT_EQ(device.GetRenderedFrames(), 33u * 48u);
    EXPECT_LE(device.GetOutputLevel(), -99.0f);  // nothing plays
    device.Close();
    EXPECT_EQ(plat::AudioDevice::Get(), nullptr);
}

TEST(AudioDeviceOutput, TheCaptureIsAWaveOfExactlyTheRenderedFrames) {
    const std::string path = tavrin::test::UseTemporaryDrives() + "/capture.wav";
    int error = 0;
    // A failed open has to report an error number and must not stand in the way of the open that
    // follows.
    EXPECT_FALSE(plat::OpenAudioCapture("/nonexistent-directory/capture.wav", &error));
    EXPECT_NE(error, 0);
    ASSERT_TRUE(plat::OpenAudioCapture(path.c_str(), &error));
    {
        plat::AudioDevice device;
        // The capture was opened before the device, and that makes Open choose it over the null
        // output.
        EXPECT_EQ(device.Open({}), plat::AudioOutput::Capture);
        for (int frame = 0; frame < 60; ++frame) device.RenderFrame(frame % 3 == 0 ? 16 : 17);
    }  // closing the device finishes the file
    EXPECT_FALSE(plat::IsAudioCaptureOpen());
    const std::string bytes = tavrin::test::ReadHostFile(path);
    // Frames 0, 3, 6 and so on to 57 last 16 ms, the other 40 last 17 ms: 1000 ms in all, or 48000
    // frames. At four bytes each, after a header of 44, the file is 192044 bytes long.
    const std::uint32_t frames = (20 * 16 + 40 * 17) * 48;
    ASSERT_EQ(bytes.size(), 44u + frames * 4u);
    // Reads a little-endian 32-bit value. Each char goes through uint8_t first, because a signed
    // char such as the 0x80 in 48000 (80 BB 00 00) would otherwise extend its sign over the upper
    // bytes.
    auto word = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(word(24), 48000u);
    EXPECT_EQ(word(40), frames * 4u);
}

}  // namespace
