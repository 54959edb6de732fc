// The bone keys: rotation compression, sampling at fractional frames, thinning by rate and
// by tolerance, the memory size and the bank stream form with its shared key pools.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "assets/anim/BoneMotionData.h"
#include "support/AssertRecorder.h"

namespace {

// Where a test stores key i at frame i, this list names the original keys that survived a
// reduction, in order.
std::vector<std::uint16_t> TranslationFrames(const BoneMotionData& bone) {
    std::vector<std::uint16_t> frames;
    for (std::uint16_t i = 0; i < bone.GetNumTranslationKeys(); ++i) frames.push_back(bone.GetTranslationKeys()[i].frame);
    return frames;
}

std::vector<std::uint16_t> RotationFrames(const BoneMotionData& bone) {
    std::vector<std::uint16_t> frames;
    for (std::uint16_t i = 0; i < bone.GetNumRotationKeys(); ++i) frames.push_back(bone.GetRotationKeys()[i].frame);
    return frames;
}

// The frame comes first and the index second in SetTranslationKey; passing i for both makes each
// key's frame its original position.
void FillTranslations(BoneMotionData& bone, const std::vector<KQVector3>& positions) {
    bone.SetNumTranslationKeys(static_cast<std::uint16_t>(positions.size()));
    for (std::uint16_t i = 0; i < positions.size(); ++i) bone.SetTranslationKey(i, i, positions[i]);
}

}  // namespace

TEST(BoneRotationKey, CompressesByTruncationAndDecodesWithoutRenormalising) {
    struct Case {
        float component;
        std::int16_t stored;
    };
    // Truncation toward zero; the 16-bit range bounds what a broken quaternion stores.
    const Case cases[] = {{0.0f, 0}, {1.0f, 10000}, {0.70710677f, 7071}, {-0.70710677f, -7071},
                          {0.70709997f, 7070}, {-1.0f, -10000}, {-4.0f, -32768}, {9.0f, 32767}};
    tavrin::test::AssertRecorder asserts;
    for (const Case& c : cases) {
        BoneRotationKey key;
        key.SetRotation(KQQuat(c.component, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(key.x, c.stored) << c.component;
    }
    // The 9.0 case exceeds the upper limit, so it fires the assert and still stores a clamped
    // value. The string has to match the text of the asserted expression.
    EXPECT_TRUE(asserts.Fired("rotation.x * kConversionFactor <= kDataMaxValue"));

    BoneRotationKey identity;
    identity.SetRotation(KQQuat());
    EXPECT_EQ(identity.w, 10000);
    KQQuat back;
    identity.GetRotation(back);
    EXPECT_EQ(back.w, 1.0f);
    EXPECT_EQ(back.x, 0.0f);
    BoneRotationKey half;
    // Only x is set, and 7071 / 10000 has to come back as exactly that quotient, with no rescaling
    // to unit length.
    half.x = 7071;
    half.GetRotation(back);
    EXPECT_EQ(back.x, 0.70709997f);
}

TEST(BoneMotionData, SamplesBetweenKeysAndHoldsTheEnds) {
    BoneMotionData bone;
    bone.SetNumTranslationKeys(2);
    bone.SetTranslationKey(2, 0, KQVector3(0.0f, 0.0f, 0.0f));
    bone.SetTranslationKey(12, 1, KQVector3(10.0f, -20.0f, 4.0f));
    const KQQuat turned(KQVector3(0.0f, 0.0f, 1.0f), 1.0f);
    bone.SetNumRotationKeys(2);
    bone.SetRotationKey(2, 0, KQQuat());
    bone.SetRotationKey(12, 1, turned);
    struct Case {
        float frame;
        KQVector3 expected;
    };
    // Frame 4.5 lies (4.5 - 2) / (12 - 2) = 0.25 of the way between the keys, hence 2.5, -5 and 1.
    // Frames 0 and 40 lie outside the keys and take the nearest end without extrapolation.
    const Case cases[] = {{0.0f, {0.0f, 0.0f, 0.0f}}, {2.0f, {0.0f, 0.0f, 0.0f}}, {4.5f, {2.5f, -5.0f, 1.0f}},
                          {12.0f, {10.0f, -20.0f, 4.0f}}, {40.0f, {10.0f, -20.0f, 4.0f}}};
    for (const Case& c : cases) {
        KQVector3 v;
        bone.GetTranslation(c.frame, v);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.frame;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.frame;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.frame;
    }
    KQQuat first, last, middle, expected, a, b;
    bone.GetRotation(-3.0f, first);
    bone.GetRotation(99.0f, last);
    bone.GetRotation(7.0f, middle);
    // The expected value is built from the stored keys, not from the quaternions passed in.
    // Compression can shift a component by nearly 0.0001, which would swamp the 1e-6 tolerance.
    // Frame 7 is halfway from 2 to 12, so the weight is 0.5.
    bone.GetRotationKey(0, a);
    bone.GetRotationKey(1, b);
    KQQuat::Nlerp(expected, a, b, 0.5f);
    EXPECT_EQ(first.w, a.w);
    EXPECT_EQ(last.z, b.z);
    EXPECT_NEAR(middle.z, expected.z, 1e-6f);
    EXPECT_NEAR(middle.w, expected.w, 1e-6f);
}

TEST(BoneMotionData, ThinsByRateKeepingEveryRthKeyAndTheLast) {
    struct Case {
        std::uint16_t keys;
        std::int32_t rate;
        std::vector<std::uint16_t> kept;
    };
    // Ten keys at rate 4 keep 0, 4 and 9: the last key takes the final place and 8 is dropped. Two
    // keys both stay even at a larger rate, and rates of 1, 0 or below leave the keys untouched.
    const Case cases[] = {
        {10, 4, {0, 4, 9}}, {11, 5, {0, 5, 10}}, {2, 4, {0, 1}}, {5, 0, {0, 1, 2, 3, 4}}, {3, 1, {0, 1, 2}}, {7, -2, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        BoneMotionData bone;
        bone.Allocate(c.keys, c.keys);
        for (std::uint16_t i = 0; i < c.keys; ++i) {
            bone.SetTranslationKey(i, i, KQVector3(static_cast<float>(i * i), 0.0f, 0.0f));
            bone.SetRotationKey(i, i, KQQuat(KQVector3(0.0f, 0.0f, 1.0f), 0.1f * i));
        }
        bone.ReduceTranslationKeysByRate(c.rate);
        bone.ReduceRotationKeysByRate(c.rate);
        EXPECT_EQ(TranslationFrames(bone), c.kept) << c.keys << " keys at rate " << c.rate;
        EXPECT_EQ(RotationFrames(bone), c.kept) << c.keys << " keys at rate " << c.rate;
    }
    // The kept rotations pass through the stored form twice: 7071 comes back as 7069.
    BoneMotionData bone;
    bone.SetNumRotationKeys(3);
    // 0.70710677 is stored as 7071 and decodes to 0.70709997. Storing that truncates to 7070,
    // which decodes just under 0.707 and truncates again to 7069.
    for (std::uint16_t i = 0; i < 3; ++i) bone.SetRotationKey(i, i, KQQuat(0.70710677f, 0.0f, 0.0f, 0.70710677f));
    bone.ReduceRotationKeysByRate(2);
    ASSERT_EQ(bone.GetNumRotationKeys(), 2);
    EXPECT_EQ(bone.GetRotationKeys()[0].x, 7069);
}

TEST(BoneMotionData, RemovesKeysTheSegmentsAroundThemGive) {
    struct Case {
        const char* what;
        std::vector<KQVector3> positions;
        float tolerance;
        std::vector<std::uint16_t> kept;
    };
    // A key goes when interpolating between its kept neighbours lands within the tolerance.
    // Between (0,0,0) and (2,0,0) the middle is (1,0,0), so a y of 1 is too far off at 0.5 while
    // 0.4 is not. The first and last keys stay even when all positions are equal.
    const Case cases[] = {
        {"on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0.000001f, {0, 3}},
        {"all at the first", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 0.000001f, {0, 3}},
        {"one off the line", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 0.5f, {0, 1, 2}},
        {"off within tolerance", {{0, 0, 0}, {1, 0.4f, 0}, {2, 0, 0}}, 0.5f, {0, 2}},
        {"a return to the start", {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}}, 0.1f, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        BoneMotionData bone;
        FillTranslations(bone, c.positions);
        bone.RemoveRedundantTranslationKeys(c.tolerance);
        EXPECT_EQ(TranslationFrames(bone), c.kept) << c.what;
    }
    BoneMotionData still;
    still.SetNumRotationKeys(6);
    for (std::uint16_t i = 0; i < 6; ++i) still.SetRotationKey(i, i, KQQuat(KQVector3(1.0f, 0.0f, 0.0f), 0.5f));
    still.RemoveRedundantRotationKeys(0.000001f);
    EXPECT_EQ(RotationFrames(still), (std::vector<std::uint16_t>{0, 5}));
    BoneMotionData turning;
    turning.SetNumRotationKeys(3);
    // Both end keys hold no turn, so interpolating them gives none at frame 1. The middle key's
    // one radian would be lost if comparing the ends were enough to drop it.
    for (std::uint16_t i = 0; i < 3; ++i) turning.SetRotationKey(i, i, KQQuat(KQVector3(1.0f, 0.0f, 0.0f), i == 1 ? 1.0f : 0.0f));
    turning.RemoveRedundantRotationKeys(0.000001f);
    EXPECT_EQ(RotationFrames(turning), (std::vector<std::uint16_t>{0, 1, 2}));
}

TEST(BoneMotionData, CountsTheArraysItHolds) {
    BoneMotionData bone;
    EXPECT_EQ(bone.GetMemorySize(), sizeof(BoneMotionData));
    // Allocate takes the translation count first, then the rotation count.
    bone.Allocate(3, 5);
    EXPECT_EQ(bone.GetMemorySize(), sizeof(BoneMotionData) + 3 * sizeof(BoneTranslationKey) + 5 * sizeof(BoneRotationKey));
}

TEST(BoneMotionData, ReadsBankRecordsIntoAdjacentPoolSlices) {
    std::ostringstream out;
    BoneMotionData source;
    source.Allocate(2, 3);
    source.SetTranslationKey(0, 0, KQVector3(1, 2, 3));
    source.SetTranslationKey(7, 1, KQVector3(4, 5, 6));
    for (std::uint16_t i = 0; i < 3; ++i) source.SetRotationKey(static_cast<std::uint16_t>(i * 3), i, KQQuat(0.0f, 0.6f, 0.0f, 0.8f));
    source.Write(out);
    source.Write(out);
    // A record is a 2-byte count and 14 bytes per translation key (frame and three floats), then a
    // 2-byte count and 10 bytes per rotation key (frame and four 16-bit components): 62 bytes
    // here, 124 for both.
    EXPECT_EQ(out.str().size(), 2 * (2 + 2 * 14 + 2 + 3 * 10u));

    // The rotation count comes first here, the reverse of Allocate. Two records of three rotations
    // and two translations need exactly 6 and 4. Read is not handed the pools, so they must be set
    // up before it is called.
    auto pools = BoneMotionData::AllocateKeyPools(6, 4);
    std::istringstream in(out.str());
    BoneMotionData first, second;
    ASSERT_TRUE(first.Read(in));
    ASSERT_TRUE(second.Read(in));
    EXPECT_EQ(first.GetTranslationKeys(), pools->translationKeys.get());
    // Each successful read claims the next free slice, so the second bone starts right after the
    // first one's 2 translation and 3 rotation keys.
    EXPECT_EQ(second.GetTranslationKeys(), first.GetTranslationKeys() + 2);
    EXPECT_EQ(second.GetRotationKeys(), first.GetRotationKeys() + 3);
    EXPECT_EQ(second.GetTranslationKeys()[1].frame, 7);
    EXPECT_EQ(second.GetRotationKeys()[2].y, 6000);

    // A third record would run past the pools the header promised: it fails.
    std::istringstream again(out.str());
    // The stream is fresh and complete, so the failure can only come from the used-up pools.
    BoneMotionData third;
    EXPECT_FALSE(third.Read(again));
    // Still holding the returned pointer does not help: once the pools are released, Read has
    // nowhere to put keys and fails.
    BoneMotionData::ReleaseKeyPools();
    std::istringstream none(out.str());
    BoneMotionData fourth;
    EXPECT_FALSE(fourth.Read(none));
}

TEST(BoneMotionData, ShortRecordFailsWithoutReadingPastTheEnd) {
    std::ostringstream out;
    BoneMotionData source;
    source.Allocate(4, 0);
    source.Write(out);
    // The full record takes 2 + 4 * 14 + 2 = 60 bytes. The cut leaves the count of 4 intact but
    // only 18 bytes of key data, enough for one key and part of the next.
    const std::string bytes = out.str().substr(0, 20);
    auto pools = BoneMotionData::AllocateKeyPools(0, 4);
    tavrin::test::AssertRecorder asserts;
    std::istringstream in(bytes);
    BoneMotionData bone;
    EXPECT_FALSE(bone.Read(in));
    // A failed read must not move the pool position, or the slice for the missing keys would stay
    // claimed.
    EXPECT_EQ(pools->translationPosition, 0u);
    BoneMotionData::ReleaseKeyPools();
}
