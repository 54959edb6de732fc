/*
 * Plays generated wave bank entries through a stream on an audio device that the tests render by
 * hand. The fixture opens the device, writes both banks and then initializes the heap from which a
 * stream takes its packets. After Play, control alternates between the stream's Update, which
 * submits packets as their reads complete, and the device's Render, which consumes them. Reads
 * finish on another thread, so the loops sleep now and then and have a limit on their rounds. Stop
 * comes before Reset, which gives the memory back.
 */
#include "sound/banks/XBAsyncWaveBankStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMeasure.h"
#include "sound/FixtureBanks.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/heap/XBAudioHeapMgr.h"

namespace {

using tavrin::test::ChannelDb;
using tavrin::test::ChannelHz;
using tavrin::test::PcmEntries;
using tavrin::test::WriteBank;

// Makes an entry with nothing set but its format word. As used below, the channel count is shifted
// by 2 and the rate by 5, the lowest bit selects ADPCM and the top bit 16-bit samples.
WAVEBANKENTRY Format(std::uint32_t word) {
    WAVEBANKENTRY entry;
    entry.mFormat = word;
    return entry;
}

TEST(WaveBankStreamPackets, ThePacketSizeFollowsTheFormat) {
    EXPECT_EQ(XBAsyncWaveBankStream::PacketSize(Format((1u << 2) | (22050u << 5) | 0x80000000u)), 8192u);
    EXPECT_EQ(XBAsyncWaveBankStream::PacketSize(Format((1u << 2) | (8000u << 5))), 2048u);
    // 18432 is 512 * 36, so an ADPCM packet holds whole blocks and never splits one.
    EXPECT_EQ(XBAsyncWaveBankStream::PacketSize(Format(1u | (1u << 2) | (22050u << 5))), 18432u);
}

// The streamed bank (15, ids 666-749) holds a 1 kHz tone of 20000 bytes: two whole packets
// of 8192 and a short last one of 3616.
class WaveBankStreams : public ::testing::Test {
protected:
    void SetUp() override {
        tavrin::test::UseTemporaryDrives();
        mDevice.Open({});
        ASSERT_TRUE(WriteBank("base_fx.xwb", PcmEntries(56, 64)));
        // 84 entries fill the ids 666 to 749. Only the first gets the tone; the others stay at 64
        // bytes.
        std::vector<WaveBankEntrySource> streamed = PcmEntries(84, 64);
        // The duration is written as 10000 / 22050 seconds to get 10000 samples, which at two
        // bytes each are the 20000 bytes the packet sums rely on.
        const std::vector<std::int16_t> tone = tavrin::test::MakeTone(1000.0, 22050, 10000.0 / 22050.0);
        streamed[0].data.assign(reinterpret_cast<const std::uint8_t*>(tone.data()),
                                reinterpret_cast<const std::uint8_t*>(tone.data()) + tone.size() * 2);
        ASSERT_TRUE(WriteBank("streamed_fx.xwb", streamed));
        ASSERT_TRUE(mHeap.Initialize());
    }

    // Runs stream and device in turn until the stream finishes or the rounds run out. The pause on
    // every sixteenth round gives the reading thread time; a caller has to check IsFinished to
    // know which way it ended.
    void Pump(XBAsyncWaveBankStream& stream, int rounds) {
        std::vector<std::int16_t> block(480 * 2);
        for (int i = 0; i < rounds && !stream.IsFinished(); ++i) {
            stream.Update();
            mDevice.Render(480, block.data());
            if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    plat::AudioDevice mDevice;
    XBAudioHeapMgr mHeap;
};

TEST_F(WaveBankStreams, AnEntryPlaysThroughItsPacketsToTheShortLastOne) {
    XBAsyncWaveBankStream stream(&mHeap);
    KQAudioPlayParams params;
    ASSERT_TRUE(stream.Play(666, params));
    EXPECT_EQ(stream.GetBank(), 15);
    EXPECT_EQ(stream.GetPacketSize(), 8192u);
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_FLOAT_EQ(stream.GetMaxPlayTime(), 10.0f);
    std::vector<std::int16_t> out(4800 * 2);
    // The first packet's read completes on the I/O worker.
    for (int i = 0; i < 2000 && stream.GetSubmittedBytes() == 0; ++i) {
        stream.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mDevice.Render(4800, out.data());
    EXPECT_NEAR(ChannelHz(out, 0), 1000.0, 15.0);
    Pump(stream, 20000);
    EXPECT_TRUE(stream.IsFinished());
    EXPECT_FALSE(stream.IsPlaying());
    // 8192 + 8192 + 3616 = 20000: the short packet counts with its real length, not a full
    // packet's.
    EXPECT_EQ(stream.GetSubmittedBytes(), 20000u);
    stream.Stop();
    stream.Reset();
    EXPECT_EQ(mHeap.GetBlocks()->mNext, nullptr) << "the packets' block went back";
}

TEST_F(WaveBankStreams, ALoopingEntryGoesOnFromItsStartAfterTheShortPacket) {
    XBAsyncWaveBankStream stream(&mHeap);
    KQAudioPlayParams params;
    params.mLooping = 1;
    ASSERT_TRUE(stream.Play(666, params));
    // A looping entry gets a limit of 120 where the one played once gets 10.
    EXPECT_FLOAT_EQ(stream.GetMaxPlayTime(), 120.0f);
    Pump(stream, 3000);
    EXPECT_FALSE(stream.IsFinished());
    EXPECT_GT(stream.GetSubmittedBytes(), 40000u);
    // Each pass is two whole packets and the short one, then the entry's start again.
    EXPECT_GE(stream.GetLoops(), 2u);
    const std::uint32_t submitted = stream.GetSubmittedBytes();
    // Bytes are counted a packet at a time, so within a pass the total can only stand at 0, 8192
    // or 16384; the short packet then completes the 20000.
    EXPECT_TRUE(submitted % 20000 == 0 || submitted % 20000 == 8192 || submitted % 20000 == 16384) << submitted;
    stream.Stop();
    stream.Reset();
}

}  // namespace
