/*
 * Checks the bookkeeping that effects inherit from EffectsBase and its static helpers for keyed
 * values, colours, fades and moving points. The helpers take a time and a period in the same unit,
 * wrap the time at the period and work on the resulting fraction from 0 to 1, in which key times
 * and fade limits are also given. They need no effect object, so only the first two tests create
 * effects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/effect/EffectsBase.h"
#include "scene/objects/KQInstanceObject.h"

namespace {

class PlainEffect final : public EffectsBase {};

// Serves only as a carrier for a transform, so its bounds are left alone.
class PlacedObject final : public KQInstanceObject {
public:
    void UpdateBoundingSphere() override {}
};

// Remembers the last child that reported itself done, so a test can see that the parent was told
// and by which child.
class CombinationEffect final : public EffectsBase {
public:
    void OnChildDone(EffectsBase* child) override { done = child; }
    EffectsBase* done = nullptr;
};

TEST(EffectsBaseTest, ANewEffectHasTheDefaultsAndTheNextSerialNumber) {
    PlainEffect first;
    PlainEffect second;
    EXPECT_EQ(second.GetEffectType(), kEffectType_Base);
    EXPECT_EQ(second.GetParentEffect(), nullptr);
    EXPECT_EQ(second.GetHold(), 0);
    EXPECT_FALSE(second.IsProtected());
    EXPECT_TRUE(second.GetFlag());
    // Numbers are handed out one by one, so this holds only while no other effect is made between
    // the two.
    EXPECT_EQ(second.GetSerialNumber(), first.GetSerialNumber() + 1);
    second.SetValue(255);
    EXPECT_FLOAT_EQ(second.GetValue(), 255.0f);
}

TEST(EffectsBaseTest, AReleasedEntryTellsItsParentAndStartsAgainUnheldAndUnprotected) {
    // Declared before the entry, so it is destroyed after it and the parent pointer stays valid
    // throughout.
    CombinationEffect parent;
    PlainEffect entry;
    entry.SetValue(1);
    entry.SetProtected(true);
    entry.SetParentEffect(&parent);
    const std::uint32_t serial = entry.GetSerialNumber();
    // The parent hears of the release through OnChildDone before the link to it is gone. The
    // serial number is the one thing checked here that survives.
    entry.ReleaseBase();
    EXPECT_EQ(parent.done, &entry);
    EXPECT_EQ(entry.GetParentEffect(), nullptr);
    EXPECT_EQ(entry.GetHold(), 0);
    EXPECT_FALSE(entry.IsProtected());
    EXPECT_EQ(entry.GetSerialNumber(), serial);
}

TEST(EffectsBaseTest, KeyedValuesInterpolateOverTheWrappedTime) {
    const float values[2] = {2.0f, 4.0f};
    const float times[2] = {0.0f, 1.0f};
    // 1250 wraps to 250, a fraction of 0.25, and 2 + 0.25 * (4 - 2) is 2.5. With a single key the
    // time plays no part.
    EXPECT_FLOAT_EQ(EffectsBase::ComputeKeyedValue(1250.0f, 2, values, times, 1000.0f), 2.5f);
    EXPECT_FLOAT_EQ(EffectsBase::ComputeKeyedValue(777.0f, 1, values, times, 1000.0f), 2.0f);
    // No interval holds the time: the default pair 1 to 1.
    const float late[2] = {0.5f, 0.6f};
    EXPECT_FLOAT_EQ(EffectsBase::ComputeKeyedValue(100.0f, 2, values, late, 1000.0f), 1.0f);
    // Equal key times and a period of 0 give a value, never a division by zero.
    const float jump[3] = {0.0f, 0.5f, 0.5f};
    const float jumpValues[3] = {1.0f, 3.0f, 7.0f};
    // The fraction 0.5 is the end of the first interval as well as the place of the jump. The
    // first interval that holds it wins, so the result is 3 and not 7.
    EXPECT_FLOAT_EQ(EffectsBase::ComputeKeyedValue(500.0f, 3, jumpValues, jump, 1000.0f), 3.0f);
    const float same[2] = {0.0f, 0.0f};
    EXPECT_TRUE(std::isfinite(EffectsBase::ComputeKeyedValue(0.0f, 2, values, same, 1000.0f)));
    // A period of 0 counts as time 0 and gives the first key's value.
    EXPECT_FLOAT_EQ(EffectsBase::ComputeKeyedValue(300.0f, 2, values, times, 0.0f), 2.0f);

    const KQColor colours[2] = {KQColor(0.0f, 0.0f, 0.0f, 0.3f), KQColor(1.0f, 0.5f, 0.2f, 0.9f)};
    // A blended alpha would be 0.6 here, so 0.3 shows that only red, green and blue are
    // interpolated.
    const KQColor mid = EffectsBase::ComputeKeyedColor(500.0f, 2, colours, times, 1000.0f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.25f);
    EXPECT_FLOAT_EQ(mid.b, 0.1f);
    EXPECT_FLOAT_EQ(mid.a, 0.3f) << "alpha is always the first key's";
}

TEST(EffectsBaseTest, IntensityFadesInAndOutAndNeverGoesBelowZero) {
    struct Case {
        float time, period, fadeIn, fadeOut, expected;
    };
    // Fading in gives fraction / fadeIn, so 0.1 / 0.2 is 0.5. Between the keys the result is 1.
    // Fading out divides by the fade-out key and not by the time left: 1 - (0.9 - 0.8) / 0.8 is
    // 0.875.
    const Case cases[] = {
        {100.0f, 1000.0f, 0.2f, 0.8f, 0.5f},
        {500.0f, 1000.0f, 0.2f, 0.8f, 1.0f},
        {900.0f, 1000.0f, 0.2f, 0.8f, 0.875f},
        {900.0f, 1000.0f, 0.0f, 0.4f, 0.0f},  // 1 - 0.5 / 0.4 would be negative
        {500.0f, 1000.0f, 0.0f, 0.0f, 0.0f},  // a fade-out key of 0 never divides
        {500.0f, 0.0f, 0.2f, 0.8f, 0.0f},     // period 0: time 0, still fading in
    };
    for (const Case& c : cases) {
        const float i = EffectsBase::ComputeIntensity(c.time, c.period, c.fadeIn, c.fadeOut);
        EXPECT_NEAR(i, c.expected, 1e-5f) << c.time << " " << c.fadeIn << " " << c.fadeOut << " " << c.period;
    }
}

TEST(EffectsBaseTest, PositionsMoveFromStartToEndAndNodesTakeThemIntoTheWorld) {
    // Not const, because ComputePosition writes world positions back into both points when nodes
    // are given.
    KQVector3 start(0.0f, 0.0f, 0.0f), end(10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(EffectsBase::ComputePosition(1000.0f, 1000.0f, start, nullptr, end, nullptr).IsEqual(start))
        << "the time wraps to 0 at the period";
    EXPECT_TRUE(EffectsBase::ComputePosition(500.0f, 1000.0f, start, nullptr, end, nullptr)
                    .IsEqual(KQVector3(5.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(EffectsBase::ComputePosition(500.0f, 0.0f, start, nullptr, end, nullptr).IsEqual(start));

    PlacedObject node;
    KQTransform placed;
    placed.SetTranslation(KQVector3(0.0f, 0.0f, 5.0f));
    node.SetLocalTransform(placed);
    // Brings the world transform in line with the new local one before the node is used.
    node.UpdateTransform();
    // Both points are moved by the node first and interpolated afterwards. Passing the same
    // variables with the nodes again would move them by another 5 in z, so a caller that repeats
    // the call needs fresh copies.
    const KQVector3 moved = EffectsBase::ComputePosition(0.0f, 1000.0f, start, &node, end, &node);
    EXPECT_TRUE(moved.IsEqual(KQVector3(0.0f, 0.0f, 5.0f)));
    EXPECT_TRUE(start.IsEqual(KQVector3(0.0f, 0.0f, 5.0f))) << "the caller's points are now world points";
    EXPECT_TRUE(end.IsEqual(KQVector3(10.0f, 0.0f, 5.0f)));

    KQVector3 same(1.0f, 2.0f, 3.0f), sameEnd(1.0f, 2.0f, 3.0f);
    // The result is still moved into the world, 3 + 5 = 8 in z, even though the inputs are not
    // written.
    EXPECT_TRUE(EffectsBase::ComputePosition(300.0f, 1000.0f, same, &node, sameEnd, &node)
                    .IsEqual(KQVector3(1.0f, 2.0f, 8.0f)));
    EXPECT_TRUE(same.IsEqual(KQVector3(1.0f, 2.0f, 3.0f))) << "equal points are left as they were";
}

}  // namespace
