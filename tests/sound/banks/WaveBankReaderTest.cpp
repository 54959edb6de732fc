/*
 * Writes small wave banks to temporary drives and opens them with the reader, checking lookups,
 * reads and refusals. The drives must be set up first, then the bank written, then Initialize
 * called, before any entry is asked for. A bank is opened either with a buffer that takes all the
 * wave data at once, or with the streaming flag, where entries are fetched by requests that finish
 * during Update. The last test damages single words of a sound bank and expects Initialize to turn
 * each one down.
 */
#include "sound/banks/XBAsyncWaveBankReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sound/FixtureBanks.h"

namespace {

using tavrin::test::PcmEntries;
using tavrin::test::WriteBank;
using tavrin::test::WriteBankBytes;

TEST(WaveBankReader, ReadsTheTableAndDecodesTheFormatWord) {
    tavrin::test::UseTemporaryDrives();
    std::vector<WaveBankEntrySource> entries = PcmEntries(3, 1000);
    entries[1].adpcm = true;
    entries[1].channels = 2;
    entries[1].rate = 44100;
    entries[2].bits = 8;
    entries[2].rate = 8000;
    ASSERT_TRUE(WriteBank("fixture.xwb", entries));
    XBAsyncWaveBankReader reader;
    std::vector<std::uint8_t> data(1 << 16);
    // The size goes in as the room in the buffer and is written back by Initialize, so it must be
    // a variable of its own.
    std::uint32_t size = std::uint32_t(data.size());
    // With a base of 100 the three entries answer to ids 100, 101 and 102.
    ASSERT_TRUE(reader.Initialize("d:\\sound\\fixture.xwb", 100, false, data.data(), &size));
    EXPECT_EQ(reader.GetEntryCount(), 3u);
    EXPECT_EQ(reader.GetEntryLength(101), 1000);
    const WAVEBANKENTRY* pcm = reader.GetEntry(100);
    const WAVEBANKENTRY* adpcm = reader.GetEntry(101);
    const WAVEBANKENTRY* narrow = reader.GetEntry(102);
    ASSERT_TRUE(pcm && adpcm && narrow);
    EXPECT_FALSE(pcm->IsAdpcm());
    EXPECT_EQ(pcm->GetChannels(), 1u);
    EXPECT_EQ(pcm->GetRate(), 22050u);
    EXPECT_TRUE(pcm->Is16Bit());
    // One channel of two-byte samples: 22050 * 2 = 44100.
    EXPECT_EQ(pcm->GetBytesPerSecond(), 44100u);
    EXPECT_TRUE(adpcm->IsAdpcm());
    EXPECT_EQ(adpcm->GetChannels(), 2u);
    EXPECT_EQ(adpcm->GetRate(), 44100u);
    // ADPCM is counted in whole blocks of 64 samples, 36 bytes a channel. 44100 / 64 is 689 in
    // integers, so the result is 689 * 2 * 36 = 49608; the part block is dropped.
    EXPECT_EQ(adpcm->GetBytesPerSecond(), (44100u / 64u) * 2u * 36u);
    EXPECT_FALSE(narrow->Is16Bit());
    EXPECT_EQ(narrow->GetBytesPerSecond(), 8000u);
    // The wave data came whole; entry 1's bytes are where its offset says.
    EXPECT_EQ(data[adpcm->mPlayOffset + 5], std::uint8_t(1 + 5));
    // Outside the bank, below the base too (the comparison is unsigned).
    EXPECT_EQ(reader.GetEntry(99), nullptr);
    EXPECT_EQ(reader.GetEntry(103), nullptr);
    EXPECT_EQ(reader.GetEntryLength(99), -1);
    // Too little room for the wave data: the size becomes 0.
    XBAsyncWaveBankReader small;
    // Room for 100 bytes against three entries of 1000 each.
    std::uint32_t room = 100;
    EXPECT_FALSE(small.Initialize("d:\\sound\\fixture.xwb", 0, false, data.data(), &room));
    EXPECT_EQ(room, 0u);
}

TEST(WaveBankReader, AtMostEighteenEntryReadsAreInFlight) {
    tavrin::test::UseTemporaryDrives();
    ASSERT_TRUE(WriteBank("many.xwb", PcmEntries(20, 65536)));
    XBAsyncWaveBankReader reader;
    ASSERT_TRUE(reader.Initialize("d:\\sound\\many.xwb", 0, true, nullptr, nullptr));
    // Each request has its own buffer, and both vectors are sized once and never grown, since the
    // reads in flight write through pointers into them.
    std::vector<std::vector<std::uint8_t>> buffers(19, std::vector<std::uint8_t>(65536));
    std::vector<WaveReadRequest> requests(19);
    for (std::uint32_t i = 0; i < 19; ++i) {
        requests[i].mSoundID = i;
        requests[i].mDestination = buffers[i].data();
        requests[i].mSize = 65536;
        // No Update runs between the requests. The first 18 are taken and the nineteenth is
        // refused.
        EXPECT_EQ(reader.RequestRead(&requests[i]), i < 18) << i;
    }
    // The loop has an upper limit, so a read that never finishes fails the next check instead of
    // hanging the run.
    for (int i = 0; i < 100000 && reader.GetReadsInFlight() > 0; ++i) reader.Update();
    EXPECT_EQ(reader.GetReadsInFlight(), 0u);
    EXPECT_EQ(requests[7].mStatus, 0u);
    EXPECT_EQ(requests[7].mCompleted, 65536u);
    EXPECT_EQ(buffers[7][3], std::uint8_t(7 + 3));
    WaveReadRequest below;
    // With a base of 0 this is the largest possible index, far past the 20 entries.
    below.mSoundID = 0xFFFFFFFFu;
    EXPECT_FALSE(reader.RequestRead(&below));
}

TEST(WaveBankReader, RefusesABankWhoseRecordsLieOutsideIt) {
    tavrin::test::UseTemporaryDrives();
    const std::vector<std::uint8_t> good = WriteWaveBank("broken.xwb", PcmEntries(4, 600));
    // Overwrites four bytes in place. The position plus 4 must lie within the vector, as nothing
    // checks it.
    auto put = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
    };
    // Each case spoils one word. The first claims 3 * 24 = 72 bytes of entry table where four
    // entries need 96. The last is at 40 + 36 + 24 + 12 = 112: past the header, the bank record
    // and entry 0, and 12 bytes into entry 1. Its value of 0x100000 is far beyond the 4 * 600
    // bytes of wave data.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"a short entry table", 20, 3 * 24},
        {"an entry table past the end", 16, 0x7FFFFFF0u},
        {"wave data past the end", 36, 0x10000000u},
        {"an entry past its wave data", 40 + 36 + 24 + 12, 0x100000u},
    };
    tavrin::test::ChannelCapture artists(2);
    for (const Case& c : cases) {
        // A fresh copy each time keeps the faults from adding up, so a refusal belongs to its own
        // case.
        std::vector<std::uint8_t> bytes = good;
        put(bytes, c.at, c.value);
        ASSERT_TRUE(WriteBankBytes("broken.xwb", bytes));
        XBAsyncWaveBankReader reader;
        EXPECT_FALSE(reader.Initialize("d:\\sound\\broken.xwb", 0, true, nullptr, nullptr)) << c.what;
        // After a refused Initialize the reader must hold no entries, not even the first.
        EXPECT_EQ(reader.GetEntry(0), nullptr) << c.what;
    }
    EXPECT_NE(artists.Text().find("d:\\sound\\broken.xwb is refused"), std::string::npos) << artists.Text();
    // A bank record longer than 36 bytes is read as far as its 36.
    std::vector<std::uint8_t> longer = good;
    put(longer, 12, 60);
    ASSERT_TRUE(WriteBankBytes("broken.xwb", longer));
    XBAsyncWaveBankReader reader;
    EXPECT_TRUE(reader.Initialize("d:\\sound\\broken.xwb", 0, false, nullptr, nullptr));
    EXPECT_EQ(reader.GetEntryCount(), 4u);
}

}  // namespace
