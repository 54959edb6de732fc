// The random streams' part of a saved game: written and read back it puts each owner's stream
// where the saved run had it; a count, key or ring index that does not fit is refused whole,
// and a stream of an unknown owner is skipped with a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/math/KQRandom.h"
#include "core/math/KQRandomStreams.h"
#include "frame/messages/VokStreamReader.h"
#include "state/statemgr/VokSavedStreams.h"
#include "support/TestDrives.h"

namespace {

// The fixture builds saved bytes by hand: Stream makes one record, Part puts a count before
// several, and Read parses the result through a VokStreamReader. This lets a test make bytes that
// Write would not be expected to produce, while log_ holds the lines that skipped streams leave.
class SavedStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The streams are reached through static calls, so they are forgotten before and after a
        // test; otherwise one test's owners could still be there in the next. The fixed seed makes
        // the draws repeatable.
        KQRandomStreams::ForgetAll();
        KQRandomStreams::SetRunSeed(5);
    }
    void TearDown() override { KQRandomStreams::ForgetAll(); }

    // State word i holds the value i, so a test can tell by value that the words landed in place:
    // GetState(7) must answer 7.
    static std::string Stream(const std::string& key, std::uint32_t index) {
        std::ostringstream out;
        VokPutText(out, KQString(key.c_str()));
        VokPut<std::uint32_t>(out, 1);
        VokPut<std::uint32_t>(out, index);
        for (int i = 0; i < KQRandom::kStateSize; ++i) VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(i));
        return out.str();
    }
    // The count is written as given and not taken from the list, so a part can claim more streams
    // than it holds.
    static std::string Part(std::uint32_t count, const std::vector<std::string>& streams) {
        std::ostringstream out;
        VokPut<std::uint32_t>(out, count);
        for (const std::string& s : streams) out << s;
        return out.str();
    }
    static bool Read(VokSavedStreams& saved, const std::string& bytes) {
        std::istringstream in(bytes);
        VokStreamReader reader(in, "test");
        return saved.Read(reader);
    }
    tavrin::test::ChannelCapture log_;
};

TEST_F(SavedStreamsTest, ALoadGoesOnDrawingAsTheSavedRunWould) {
    KQRandom& soldier = KQRandomStreams::ForOwner("soldierai", "Sentry");
    KQRandom& barrage = KQRandomStreams::ForOwner("barrage", "North");
    for (int i = 0; i < 30; ++i) soldier.Next();
    std::ostringstream out;
    VokSavedStreams::Write(out);
    // These copies stand at the save point, soldier 30 draws in and barrage at none, and later
    // serve as the expected course.
    KQRandom soldierAhead = soldier, barrageAhead = barrage;
    // The live streams run 70 draws past the save, so a load that changed nothing would fail the
    // comparison below.
    for (int i = 0; i < 70; ++i) soldier.Next(), barrage.Next();

    VokSavedStreams saved;
    ASSERT_TRUE(Read(saved, out.str()));
    EXPECT_EQ(saved.Count(), 2u);
    saved.Apply();
    // The references were taken before the load, so Apply has to put the state into the streams
    // that their owners already hold.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(soldier.Next(), soldierAhead.Next());
        EXPECT_EQ(barrage.Next(), barrageAhead.Next());
    }
}

TEST_F(SavedStreamsTest, WhatDoesNotFitIsRefusedAndAnUnknownOwnerSkipped) {
    VokSavedStreams saved;
    EXPECT_FALSE(Read(saved, Part(3, {Stream("soldier/A", 0)}))) << "a count past the bytes";
    // Ring indices run from 0 to kStateSize - 1, which makes kStateSize itself the smallest index
    // out of range.
    EXPECT_FALSE(Read(saved, Part(1, {Stream("soldier/A", KQRandom::kStateSize)}))) << "an index past the ring";
    EXPECT_FALSE(Read(saved, Part(1, {Stream(std::string(300, 'x'), 0)}))) << "a key too long";
    EXPECT_EQ(saved.Count(), 0u);

    log_.Clear();
    // The good record sits between two skipped ones, so the reader must step over the whole
    // weather/rain record to find soldier/A.
    ASSERT_TRUE(Read(saved, Part(3, {Stream("weather/rain", 1), Stream("soldier/A", 2), Stream("noslash", 3)})));
    EXPECT_EQ(saved.Count(), 1u);
    EXPECT_NE(log_.Text().find("the random stream of unknown owner \"weather/rain\" skipped"), std::string::npos)
        << log_.Text();
    EXPECT_NE(log_.Text().find("\"noslash\" skipped"), std::string::npos) << log_.Text();
    saved.Apply();
    // SetUp left no streams and this is the first request for soldier/A, so the applied state had
    // to wait for its owner.
    KQRandom& a = KQRandomStreams::ForOwner("soldier", "A");
    EXPECT_EQ(a.GetIndex(), 2u) << "a stream read before its owner is made is the one he binds to";
    EXPECT_EQ(a.GetState(7), 7u);
}

}  // namespace
