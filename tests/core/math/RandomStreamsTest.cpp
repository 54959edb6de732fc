// The owned random streams: one per owner, seeded from the run's seed and the owner's name,
// so what one owner draws moves no other; a state put back goes on as the saved one would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/KQRandom.h"
#include "core/math/KQRandomStreams.h"

namespace {

class RandomStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KQRandomStreams::ForgetAll();
        KQRandomStreams::SetRunSeed(1);
    }
    void TearDown() override { KQRandomStreams::ForgetAll(); }

    static std::vector<std::uint32_t> Draws(KQRandom& r, int n) {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < n; ++i) out.push_back(r.Next());
        return out;
    }
};

TEST_F(RandomStreamsTest, AnOwnersDrawsDependOnItsNameAndTheRunsSeedOnly) {
    const std::vector<std::uint32_t> alone = Draws(KQRandomStreams::ForOwner("soldierai", "Rifleman"), 50);
    KQRandomStreams::ForgetAll();
    // Other owners made first and drawing in between change nothing of his.
    KQRandom& other = KQRandomStreams::ForOwner("soldierai", "Grenadier");
    KQRandomStreams::ForOwner("team", "Rifleman").Next();
    KQRandom& rifleman = KQRandomStreams::ForOwner("soldierai", "Rifleman");
    std::vector<std::uint32_t> crowded;
    for (int i = 0; i < 50; ++i) {
        other.Next();
        gRandom.Next();
        crowded.push_back(rifleman.Next());
    }
    EXPECT_EQ(alone, crowded);
    EXPECT_NE(Draws(KQRandomStreams::ForOwner("team", "Rifleman"), 5), Draws(rifleman, 5)) << "each kind its own";
    // Another run seed, other draws.
    KQRandomStreams::ForgetAll();
    KQRandomStreams::SetRunSeed(2);
    EXPECT_NE(Draws(KQRandomStreams::ForOwner("soldierai", "Rifleman"), 50), alone);
}

TEST_F(RandomStreamsTest, AnOwnerKeepsOneStreamAndUnknownKindsDrawTheSharedOne) {
    KQRandom& first = KQRandomStreams::ForOwner("barrage", "North Barrage");
    EXPECT_EQ(&first, &KQRandomStreams::ForOwner("barrage", "North Barrage"));
    EXPECT_EQ(&first, KQRandomStreams::ForKey("barrage/North Barrage", 21));
    EXPECT_EQ(KQRandomStreams::Count(), 1u);
    EXPECT_STREQ(KQRandomStreams::KeyAt(0), "barrage/North Barrage");
    EXPECT_EQ(&KQRandomStreams::ForOwner("weather", "rain"), &gRandom);
    EXPECT_EQ(&KQRandomStreams::ForOwner(nullptr, "x"), &gRandom);
    // Keys of the saved form: a known kind, a slash, no nul.
    EXPECT_EQ(KQRandomStreams::ForKey("weather/rain", 12), nullptr);
    EXPECT_EQ(KQRandomStreams::ForKey("soldier", 7), nullptr);
    EXPECT_EQ(KQRandomStreams::ForKey("soldier/a\0b", 11), nullptr);
    EXPECT_EQ(KQRandomStreams::ForKey("", 0), nullptr);
    EXPECT_EQ(KQRandomStreams::Count(), 1u);
    // A key made by a load is the stream its owner binds to when it comes.
    KQRandom* loaded = KQRandomStreams::ForKey("soldier/Medic", 13);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, &KQRandomStreams::ForOwner("soldier", "Medic"));
}

TEST_F(RandomStreamsTest, AStatePutBackGoesOnAsTheSavedStreamWould) {
    KQRandom& saved = KQRandomStreams::ForOwner("script", "m01");
    Draws(saved, 77);
    std::uint32_t words[KQRandom::kStateSize];
    for (int i = 0; i < KQRandom::kStateSize; ++i) words[i] = saved.GetState(i);
    const std::uint32_t index = saved.GetIndex();
    const std::vector<std::uint32_t> onward = Draws(saved, 100);

    KQRandom restored;
    ASSERT_TRUE(restored.SetState(saved.GetSeed(), words, index));
    EXPECT_EQ(Draws(restored, 100), onward);
    EXPECT_EQ(restored.GetSeed(), saved.GetSeed());
    const std::uint32_t at = restored.GetIndex();
    KQRandom twin = restored;
    EXPECT_FALSE(restored.SetState(0, words, KQRandom::kStateSize)) << "an index past the ring";
    EXPECT_EQ(restored.GetIndex(), at);
    EXPECT_EQ(Draws(restored, 10), Draws(twin, 10)) << "left as it was";
}

TEST_F(RandomStreamsTest, OwnedDrawsRouteTheSharedGeneratorAndPutItBack) {
    KQRandom shadow = gRandom;
    const std::vector<std::uint32_t> sharedNext = Draws(shadow, 5);
    std::vector<std::uint32_t> owned;
    {
        const KQOwnedDraws kit("kit", "Rifleman");
        owned = Draws(gRandom, 5);
    }
    EXPECT_EQ(Draws(gRandom, 5), sharedNext) << "the shared sequence as if nothing was drawn";
    KQRandomStreams::ForgetAll();
    KQRandom& fresh = KQRandomStreams::ForOwner("kit", "Rifleman");
    EXPECT_EQ(Draws(fresh, 5), owned);
}

}  // namespace
