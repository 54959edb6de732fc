/*
 * Binds wave-bank entries to a voice over a heap holding one generated tone, then checks either
 * the values the voice computed (region, loop, mix bins, frequency) or the level and pitch of what
 * the device renders. The fixture opens the device, places the listener and fills the heap before
 * each test. BindEntry fixes region and rate, Play applies the parameters, and Render moves the
 * sound on; a setter called during playback must show in the next rendering without another Play.
 */
#include "sound/device/XBAudioVoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMeasure.h"
#include "sound/device/KQAudioEmitter.h"
#include "sound/device/XB3DMixinVoice.h"

namespace {

using tavrin::test::ChannelDb;
using tavrin::test::ChannelHz;

// The format word packs the channel count from bit 2 and the sample rate from bit 5; the low two
// bits stay 0 for PCM and the top bit marks 16-bit samples. Offset and length are in bytes, so
// 44100 bytes at 22050 Hz last one second.
WAVEBANKENTRY PcmEntry(std::uint32_t offset, std::uint32_t length, std::uint32_t rate = 22050) {
    WAVEBANKENTRY entry;
    entry.mFormat = (1u << 2) | (rate << 5) | 0x80000000u;
    entry.mPlayOffset = offset;
    entry.mPlayLength = length;
    entry.mLoopStart = 0;
    entry.mLoopLength = length;
    return entry;
}

WAVEBANKENTRY AdpcmEntry(std::uint32_t offset, std::uint32_t length) {
    WAVEBANKENTRY entry;
    entry.mFormat = 1u | (1u << 2) | (22050u << 5);
    entry.mPlayOffset = offset;
    entry.mPlayLength = length;
    entry.mLoopLength = length;
    return entry;
}

class Voices : public ::testing::Test {
protected:
    void SetUp() override {
        mDevice.Open({});
        // The listener at the origin facing the game's +y, its top +z (the sound code's
        // (-y, z, x)).
        mDevice.SetListener({}, plat::AudioVector{-1, 0, 0}, plat::AudioVector{0, 1, 0});
        // The heap: a second of a 1 kHz tone at 22050 Hz, 16-bit mono, at offset 4096.
        mHeap.assign(4096 + 44100, 0);
        const std::vector<std::int16_t> tone = tavrin::test::MakeTone(1000.0, 22050, 1.0);
        // 22050 samples of two bytes are 44100 bytes, so the tone ends exactly where the heap
        // does; a longer one would be copied past its end.
        std::memcpy(mHeap.data() + 4096, tone.data(), tone.size() * 2);
        ASSERT_TRUE(mVoice.Initialize(mHeap.data(), std::uint32_t(mHeap.size())));
    }

    // Returns 24000 stereo frames as interleaved samples, hence buffers of twice the frame count.
    // The 4800 frames before them are thrown away, so the moment right after a start or a change
    // is left out of the measurement. Each call moves playback on by 28800 frames.
    std::vector<std::int16_t> Render() {
        std::vector<std::int16_t> settle(4800 * 2);
        mDevice.Render(4800, settle.data());
        std::vector<std::int16_t> out(24000 * 2);
        mDevice.Render(24000, out.data());
        return out;
    }

    // Members are destroyed in reverse order, so the voice goes first, while the heap and device
    // it was used with still exist.
    plat::AudioDevice mDevice;
    std::vector<std::uint8_t> mHeap;
    XBAudioVoice mVoice;
};

TEST_F(Voices, BindEntryPlaysTheRegionTheStartAndEndGive) {
    struct Case {
        bool adpcm;
        std::uint32_t start, end;
        std::uint32_t offset, length;
    } cases[] = {
        {false, 0, 0, 4096, 44100},        // end 0: the whole entry
        {false, 100, 0, 4196, 44000},      // to the entry's end
        {false, 100, 1100, 4196, 1000},    // start to end
        {false, 500, 500, 4596, 43600},    // start not below end: to the entry's end
        {true, 40, 0, 4096 + 36, 36 * 99}, // ADPCM: start down to its block, whole blocks
        {true, 0, 100, 4096, 72},
    };
    for (const Case& c : cases) {
        // With ADPCM, start 40 falls in the second 36-byte block and drops to 36, leaving 99 of
        // the 100 blocks; end 100 is cut to two blocks, 72 bytes.
        const WAVEBANKENTRY entry = c.adpcm ? AdpcmEntry(4096, 36 * 100) : PcmEntry(4096, 44100);
        mVoice.BindEntry(entry, c.start, c.end);
        EXPECT_EQ(mVoice.GetPlayOffset(), c.offset) << c.start << " " << c.end;
        EXPECT_EQ(mVoice.GetPlayLength(), c.length) << c.start << " " << c.end;
    }
    // A region shorter than the entry's loop loops over the whole region.
    WAVEBANKENTRY looped = PcmEntry(4096, 44100);
    looped.mLoopStart = 2000;
    looped.mLoopLength = 40000;
    mVoice.BindEntry(looped, 0, 1000);
    EXPECT_EQ(mVoice.GetLoopStart(), 0u);
    EXPECT_EQ(mVoice.GetLoopLength(), 1000u);
    mVoice.BindEntry(looped, 0, 0);
    EXPECT_EQ(mVoice.GetLoopStart(), 2000u);
    EXPECT_EQ(mVoice.GetLoopLength(), 40000u);
    EXPECT_FLOAT_EQ(mVoice.GetDuration(), 1.0f);
    // ADPCM bytes a second: rate / 64 x channels x 36.
    mVoice.BindEntry(AdpcmEntry(4096, 36 * 100), 0, 0);
    // The division by 64 is a whole-number one: 22050 / 64 gives 344, so 12384 bytes a second and
    // about 0.29 s for 3600 bytes.
    EXPECT_NEAR(mVoice.GetDuration(), 3600.0f / (344.0f * 36.0f), 1e-5f);
}

TEST_F(Voices, TheRoutingFlagsGiveTheMixBinsByChannelCount) {
    // Pairs of bin and volume in list order: the speaker bins of 0x40 come before those of the
    // lower bits 0x02, 0x04 and 0x08. With two channels bins 2, 3 and 10 appear twice, but the
    // speaker bins of 0x40 do not.
    struct Case {
        std::uint32_t flags;
        std::uint32_t channels;
        std::vector<std::pair<std::uint32_t, std::int32_t>> bins;
    } cases[] = {
        {0x40, 1, {{0, 0}, {1, 0}, {4, 0}, {5, 0}}},
        {0x80, 1, {{0, 0}, {1, 0}, {4, -600}, {5, -600}}},
        {0x20, 1, {{0, 0}, {1, 0}}},
        {0x10, 1, {{6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {0x100, 1, {{6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {0x01, 1, {{2, 0}}},
        {0x01, 2, {{2, 0}, {2, 0}}},
        {0x01 | 0x02 | 0x04, 2, {{2, 0}, {2, 0}, {3, 0}, {3, 0}, {10, -300}, {10, -300}}},
        {0x40 | 0x08, 1, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {25, 0}}},
        // Four speakers, two low-frequency and two reverb pairs and the effect bin would be
        // nine: the list stops at its eight.
        {0x40 | 0x02 | 0x04 | 0x08, 2, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {3, 0}, {3, 0}, {10, -300}, {10, -300}}},
    };
    for (const Case& c : cases) {
        WAVEBANKENTRY entry = PcmEntry(4096, 44100);
        entry.mFormat = (c.channels << 2) | (22050u << 5) | 0x80000000u;
        mVoice.BindEntry(entry, 0, 0);
        KQAudioPlayParams params;
        params.mRoutingFlags = c.flags;
        ASSERT_TRUE(mVoice.Play(params));
        std::uint32_t count = 0;
        const plat::AudioMixBin* bins = mVoice.GetMixBins(count);
        // Has to stop the test on a mismatch: the loop below indexes c.bins with the voice's count
        // and could read past it.
        ASSERT_EQ(count, c.bins.size()) << "flags " << c.flags << " channels " << c.channels;
        for (std::uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(bins[i].bin, c.bins[i].first) << "flags " << c.flags << " pair " << i;
            EXPECT_EQ(bins[i].volume, c.bins[i].second) << "flags " << c.flags << " pair " << i;
        }
        EXPECT_EQ(mVoice.GetHeadroom(), c.flags & 0x100 ? 0u : 600u);
    }
    // The volume overrides replace the list: low frequency, then centre.
    mVoice.BindEntry(PcmEntry(4096, 44100), 0, 0);
    KQAudioPlayParams params;
    // Slots 4 and 5 carry bins 2 and 3, yet the voice lists slot 5 first. Slots left at their
    // defaults add nothing, so two entries come out.
    params.mMixBins[4] = {2, -500};
    params.mMixBins[5] = {3, -700};
    params.mNoHeadroom = 1;
    mVoice.Play(params);
    std::uint32_t count = 0;
    const plat::AudioMixBin* bins = mVoice.GetMixBins(count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(bins[0].bin, 3u);
    EXPECT_EQ(bins[0].volume, -700);
    EXPECT_EQ(bins[1].bin, 2u);
    EXPECT_EQ(mVoice.GetHeadroom(), 0u);
}

// The two scales are added less 1: 1.5 + 1 - 1 gives 33075 Hz from 22050. It matters when both are
// away from 1: 0.1 and 0.5 would multiply to about 1102 Hz, but their sum less 1 is -0.4, so the
// floor of 100 Hz answers.
TEST_F(Voices, FrequencyIsTheWaveRateTimesBothPitchScales) {
    mVoice.BindEntry(PcmEntry(4096, 44100), 0, 0);
    mVoice.SetPitch(1.5f, 0);
    EXPECT_EQ(mVoice.GetAppliedFrequency(), 33075u);
    mVoice.SetPitch(1.0f, 0);
    mVoice.SetPitchScale(5.0f);  // clamped to 2.0
    EXPECT_EQ(mVoice.GetAppliedFrequency(), 44100u);
    mVoice.SetPitchScale(0.0f);  // clamped to 0.1
    EXPECT_EQ(mVoice.GetAppliedFrequency(), 2205u);
    mVoice.SetPitch(0.5f, 0);    // 0.1 + 0.5 - 1 is below zero: 100 Hz
    EXPECT_EQ(mVoice.GetAppliedFrequency(), 100u);
    mVoice.SetPitchScale(1.0f);
    mVoice.SetPitch(1.0f, 11025);
    EXPECT_EQ(mVoice.GetAppliedFrequency(), 11025u);
    mVoice.SetFrequency(0);  // the entry's own rate again
    EXPECT_EQ(mVoice.GetAppliedFrequency(), 22050u);
}

TEST(VoiceFilter, CoefficientsFollowTheCutoffAndResonanceFormulas) {
    // At 29 Hz the formula gives about -32937, under the 16-bit minimum, so the answer is 0x8000,
    // which is -32768; 30 Hz would still fit at about -32737. At 8000 Hz 2 sin(pi / 6) is 1 and
    // its logarithm 0, so the upper limit joins the curve without a step.
    EXPECT_EQ(XBAudioVoice::CutoffCoefficient(29), 0x8000);
    EXPECT_EQ(XBAudioVoice::CutoffCoefficient(8001), 0);
    EXPECT_EQ(XBAudioVoice::CutoffCoefficient(8000), 0);
    // 4096 x log2(2 sin(pi 1000 / 48000)) = -12019.x, truncated, two's complement.
    EXPECT_EQ(XBAudioVoice::CutoffCoefficient(1000), std::uint16_t(-12019));
    EXPECT_EQ(XBAudioVoice::ResonanceCoefficient(0), 32768);
    EXPECT_EQ(XBAudioVoice::ResonanceCoefficient(-5), 32768);
    // 32768 x 10^(-6 / 20) is 16422.9, truncated. Input under 0 counts as 0, and 40 counts as 22.
    EXPECT_EQ(XBAudioVoice::ResonanceCoefficient(6), 16422);
    EXPECT_EQ(XBAudioVoice::ResonanceCoefficient(40), XBAudioVoice::ResonanceCoefficient(22));
}

// A true result does not mean that sound is running; IsPlaying is what tells that.
TEST_F(Voices, SuppressedPlaybackAnswersTrueAndStaysSilent) {
    mVoice.BindEntry(PcmEntry(4096, 44100), 0, 0);
    KQAudioPlayParams params;
    params.mSuppressPlayback = 1;
    EXPECT_TRUE(mVoice.Play(params));
    EXPECT_FALSE(mVoice.IsPlaying());
    EXPECT_LT(ChannelDb(Render(), 0), -100.0);
}

TEST_F(Voices, APlainVoiceIsCentredAndPitchScalesItsTone) {
    mVoice.BindEntry(PcmEntry(4096, 44100), 0, 0);
    KQAudioPlayParams params;
    params.mLooping = 1;
    ASSERT_TRUE(mVoice.Play(params));
    EXPECT_TRUE(mVoice.IsPlaying());
    std::vector<std::int16_t> out = Render();
    EXPECT_GT(ChannelDb(out, 0), -30.0);
    EXPECT_NEAR(ChannelDb(out, 0), ChannelDb(out, 1), 0.2);
    EXPECT_NEAR(ChannelHz(out, 0), 1000.0, 10.0);
    mVoice.SetPitch(1.5f, 0);
    EXPECT_NEAR(ChannelHz(Render(), 0), 1500.0, 15.0);
    mVoice.Pause(true);
    EXPECT_FALSE(mVoice.IsPlaying());
    mVoice.Pause(false);
    EXPECT_TRUE(mVoice.IsPlaying());
}

// The game's (5, 0, 0) is on the right of a listener facing +y; twice the minimum
// distance is 6 dB below the minimum distance.
TEST_F(Voices, AVoiceWithItsOwnMixinVoiceIsHeardWhereTheGamePutsIt) {
    // A local, so it is destroyed before the fixture's mVoice; the voice has to let go of it with
    // SetMixinTarget(nullptr) before the test ends.
    XB3DMixinVoice target;
    ASSERT_TRUE(target.Initialize());
    mVoice.SetType(kqv3D);
    mVoice.SetMixinTarget(&target);
    EXPECT_EQ(target.GetRefCount(), 1);
    mVoice.BindEntry(PcmEntry(4096, 44100), 0, 0);
    KQAudioPlayParams params;
    params.mLooping = 1;
    params.mPosition = KQVector3(5.0f, 0.0f, 0.0f);
    params.mMinDistance = 5.0f;
    ASSERT_TRUE(mVoice.Play(params));
    std::vector<std::int16_t> out = Render();
    EXPECT_GT(ChannelDb(out, 1), ChannelDb(out, 0) + 6.0);
    EXPECT_NEAR(ChannelHz(out, 1), 1000.0, 10.0);

    mVoice.SetPosition(KQVector3(0.0f, 5.0f, 0.0f), true);  // straight ahead at the minimum distance
    // Both levels are taken straight ahead, so panning does not enter and just the distance
    // differs: 10 / 5 is a factor of 2, or 20 log10(2) = 6.02 dB.
    const double near = ChannelDb(Render(), 0);
    mVoice.SetPosition(KQVector3(0.0f, 10.0f, 0.0f), true);
    EXPECT_NEAR(near - ChannelDb(Render(), 0), 6.0, 1.0);

    mVoice.SetMixinTarget(nullptr);
    EXPECT_EQ(target.GetRefCount(), 0);
    target.Release();  // more releases than references stay at 0
    EXPECT_EQ(target.GetRefCount(), 0);
}

// Play itself must call the owner, as the checks follow it with no rendering between. The fields
// start at 0, so a missing call shows.
TEST_F(Voices, TheOwnerHearsOfTheStartWhenAsked) {
    struct Owner : KQAudioEmitter {
        void OnVoiceStarted(std::uint32_t offset, float duration, std::uint32_t rate) override {
            mOffset = offset;
            mDuration = duration;
            mRate = rate;
        }
        std::uint32_t mOffset = 0;
        float mDuration = 0.0f;
        std::uint32_t mRate = 0;
    } owner;
    mVoice.SetOwner(&owner);
    mVoice.BindEntry(PcmEntry(4096, 44100), 0, 0);
    KQAudioPlayParams params;
    params.mNotifyOwner = 1;
    mVoice.Play(params);
    EXPECT_EQ(owner.mOffset, 4096u);
    EXPECT_FLOAT_EQ(owner.mDuration, 1.0f);
    EXPECT_EQ(owner.mRate, 22050u);
}

}  // namespace
