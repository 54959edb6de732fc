// The colour-remap presets and states: the ".remap" file by position and its failures, the
// fade-in and fade-out ramps of a request, the queue (highest preset first, one request at a
// time, preset 0 never shown), and the parameter record blended from base and active.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/text/KQXMLFile.h"
#include "effects/kinds/EffectKindFixture.h"
#include "effects/registry/EffectRemapState.h"
#include "effects/registry/RemapPreset.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

// Runs the remap preset table and EffectRemapState on generated .remap files: Row writes a file
// and adds it to the table, Trigger queues a request for that row, and WeightAt updates the state
// and reads its weight. The table is one shared object, so it is cut back to three default base
// rows before and after each test. Rows a test adds therefore start at index 3. Trigger times and
// WeightAt take seconds, while Update takes milliseconds.
class RemapStateTest : public tavrin::test::EffectKindTest {
protected:
    void SetUp() override {
        table.CutToBase();
        for (std::int32_t row = 0; row < 3; ++row) table.GetRow(row) = RemapPreset{};
    }
    void TearDown() override { SetUp(); }

    // A row of that duration and fade percentage, remap values all v.
    std::int32_t Row(float duration, float percent, float v = 0.5f) {
        // The counter gives every row its own file, so a later row does not overwrite an earlier
        // one within a test.
        const std::string name = "r" + std::to_string(rows++) + ".remap";
        // In colorremap the first value is the selector and the next three are the remap values;
        // in timing the first is the duration in seconds and the second the fade in per cent.
        Write(name, "<preset><colorremap><a>3</a><b>" + std::to_string(v) + "</b><c>" + std::to_string(v) + "</c><d>" +
                        std::to_string(v) + "</d></colorremap><combine><a>0.5</a><b>0.25</b></combine><timing><a>" +
                        std::to_string(duration) + "</a><b>" + std::to_string(percent) + "</b></timing></preset>");
        return table.AddRow(name.c_str());
    }
    // The state's weight at t seconds.
    float WeightAt(EffectRemapState& state, float t) {
        // This advances the state, as Update can end a request and start the next, so calls must
        // be made in order of time.
        state.Update(t * 1000.0f, table);
        return state.GetWeight();
    }

    RemapPresetTable& table = RemapPresetTable::Get();
    int rows = 0;
};

TEST_F(RemapStateTest, TheFileIsReadByPositionAndAFailureIsTheArtistsLine) {
    const struct {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"all four", "<preset><colorremap><a>2</a><b>0.1</b><c>0.2</c><d>0.3</d></colorremap>"
                     "<lightbloom><a>4</a><b>1</b><c>2</c><d>3</d></lightbloom>"
                     "<combine><a>0.5</a><b>0.6</b></combine><timing><a>2.5</a><b>40</b></timing></preset>",
         true},
        {"only the required two", "<preset><combine><a>1</a><b>2</b></combine><timing><a>-1</a><b>150</b></timing></preset>",
         true},
        {"no timing", "<preset><combine><a>1</a><b>2</b></combine></preset>", false},
        {"a combine of one value", "<preset><combine><a>1</a></combine><timing><a>1</a><b>1</b></timing></preset>", false},
        {"the required two swapped", "<preset><timing><a>1</a><b>1</b></timing><combine><a>1</a><b>2</b></combine></preset>",
         false},
        {"another root", "<remap><combine><a>1</a><b>2</b></combine><timing><a>1</a><b>1</b></timing></remap>", false},
        {"not XML", "<preset><combine>", false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The names case0.remap, case1.remap and so on follow the table's order. The checks after
        // the loop reload the first two by name, so new cases belong at the end.
        const std::string name = "case" + std::to_string(i++) + ".remap";
        Write(name, c.text);
        tavrin::test::ChannelCapture artists(2);
        RemapPreset preset;
        EXPECT_EQ(preset.Load(name.c_str()), c.loads);
        // The name is kept whether or not the load succeeds.
        EXPECT_EQ(preset.mName, KQString(name.c_str()));
        // The flag follows the success of the load: it is 1 even for the case that has no
        // colorremap element.
        EXPECT_EQ(preset.mRemapOn, c.loads ? 1 : 0);
        EXPECT_EQ(artists.Text(), c.loads ? "" : "ARTIST_OUT: Failed to load remap effect " + name + "\n");
    }
    RemapPreset full;
    ASSERT_TRUE(full.Load("case0.remap"));
    EXPECT_EQ(full.mRemapSelector, 2);
    // Index 2 is the element d, because a went to the selector and b, c and d fill the array from
    // 0.
    EXPECT_FLOAT_EQ(full.mRemap[2], 0.3f);
    EXPECT_EQ(full.mBloomSelector, 4);
    EXPECT_FLOAT_EQ(full.mBloom[0], 1.0f);
    EXPECT_FLOAT_EQ(full.mCombine[1], 0.6f);
    EXPECT_FLOAT_EQ(full.mDuration, 2.5f);
    // The file gives per cent and the preset holds a fraction: 40 becomes 0.4.
    EXPECT_FLOAT_EQ(full.mFadeShare, 0.4f);
    RemapPreset clamped;
    ASSERT_TRUE(clamped.Load("case1.remap"));
    EXPECT_EQ(clamped.mDuration, 0.0f) << "a negative duration is 0";
    EXPECT_EQ(clamped.mFadeShare, 1.0f) << "150 per cent is all of it";
    // A missing file: false without a line, the name kept for a later reload.
    tavrin::test::ChannelCapture artists(2);
    RemapPreset missing;
    EXPECT_FALSE(missing.Load("nowhere.remap"));
    EXPECT_EQ(artists.Text(), "");
    EXPECT_EQ(missing.mName, KQString("nowhere.remap"));
    // 0 is also the index of the first base row, so a caller that triggers a failed row asks for
    // preset 0, which shows nothing.
    EXPECT_EQ(table.AddRow("nowhere.remap"), 0) << "a row that does not load is not added";
    EXPECT_EQ(table.GetNumRows(), 3u);
}

TEST_F(RemapStateTest, ARequestFadesInAndOutOverItsPresetsShare) {
    // The fade share is split evenly between the two ends: 2 s at 50 per cent gives 2 * 0.5 / 2 =
    // 0.5 s of rise and 0.5 s of fall.
    const std::int32_t half = Row(2.0f, 50.0f);
    const std::int32_t all = Row(2.0f, 150.0f);
    ASSERT_EQ(half, 3);
    EffectRemapState state;
    state.Trigger(half, 0.8f, 10.0f);
    // With a start of 10 and a peak of 0.8, the rise ends at 10.5 and the fall runs from 11.5 to
    // 12. At 11.99 there is 0.01 s of 0.5 left, so the weight is 0.8 * 0.02 = 0.016.
    const struct {
        float t, weight;
    } ramp[] = {{10.25f, 0.4f}, {10.5f, 0.8f}, {11.0f, 0.8f}, {11.5f, 0.8f}, {11.75f, 0.4f}, {11.99f, 0.016f}};
    for (const auto& r : ramp) EXPECT_NEAR(WeightAt(state, r.t), r.weight, 1e-4f) << r.t;
    EXPECT_EQ(WeightAt(state, 12.01f), 0.0f);
    EXPECT_EQ(state.GetActive().mPreset, 0) << "over after its duration";

    // 150 per cent is held to 1, which makes each ramp 2 * 1 / 2 = 1 s. The weight peaks at 21 and
    // falls at once, with no level part between.
    state.Trigger(all, 1.0f, 20.0f);
    EXPECT_NEAR(WeightAt(state, 20.5f), 0.5f, 1e-4f) << "rising for the whole first second";
    EXPECT_NEAR(WeightAt(state, 21.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(WeightAt(state, 21.5f), 0.5f, 1e-4f);

    // A preset of no duration shows nothing.
    const std::int32_t none = Row(0.0f, 50.0f);
    // The weight is 0 even at the moment of the start, so a zero duration must not lead to a
    // division by it.
    state.Trigger(none, 1.0f, 30.0f);
    EXPECT_EQ(WeightAt(state, 30.0f), 0.0f);
}

TEST_F(RemapStateTest, RequestsShowOneAtATimeHighestPresetFirstAndPresetZeroNever) {
    table.GetRow(RemapPresetTable::kWounded).mDuration = 1.0f;
    // No fade, so the flash has its full weight for the whole half second.
    const std::int32_t flash = Row(0.5f, 0.0f);
    EffectRemapState state;
    // Two wounds in a row: the second waits, then shows what is left of its second.
    state.Trigger(RemapPresetTable::kWounded, 1.0f, 0.0f);
    state.Trigger(RemapPresetTable::kWounded, 1.0f, 0.4f);
    EXPECT_EQ(WeightAt(state, 0.5f), 1.0f);
    EXPECT_EQ(state.GetNumPending(), 1u);
    // The first wound ended at 1.0. The second keeps its trigger time of 0.4, so it ends at 1.4
    // and not a full second after it came up.
    EXPECT_EQ(WeightAt(state, 1.1f), 1.0f);
    EXPECT_FLOAT_EQ(state.GetActive().mStart, 0.4f) << "the second with its own start";
    EXPECT_EQ(WeightAt(state, 1.5f), 0.0f);

    // A wound and an explosion flash waiting together: the flash first.
    state.Trigger(RemapPresetTable::kWounded, 1.0f, 5.0f);
    // The order goes by preset index and not by weight: the flash has the higher index and goes
    // first although its weight is 0.5 against 1.
    state.Trigger(flash, 0.5f, 5.0f);
    WeightAt(state, 5.1f);
    EXPECT_EQ(state.GetActive().mPreset, flash);
    // The flash ended at 5.5, and the wound from 5.0 still has until 6.0 to show.
    WeightAt(state, 5.6f);
    EXPECT_EQ(state.GetActive().mPreset, RemapPresetTable::kWounded);

    // Preset 0 counts as no request: the next update takes the next one.
    state.Reset();
    // A duration of 5 s proves that preset 0 is passed over for its index and not for having run
    // out; it would otherwise hold the state until 15.
    table.GetRow(0).mDuration = 5.0f;
    state.Trigger(0, 1.0f, 10.0f);
    EXPECT_EQ(WeightAt(state, 10.1f), 0.0f);
    state.Trigger(flash, 1.0f, 10.1f);
    EXPECT_EQ(WeightAt(state, 10.2f), 1.0f);
    EXPECT_EQ(state.GetActive().mPreset, flash);
    // The base preset itself blends nothing.
    state.Reset();
    // Base and active are then the same row, so the weight is 0 although the request is well
    // within its time.
    state.SetBase(flash);
    state.Trigger(flash, 1.0f, 20.0f);
    EXPECT_EQ(WeightAt(state, 20.1f), 0.0f);
}

TEST_F(RemapStateTest, TheParametersBlendBaseAndActiveUnlessTheWeightIsZeroOrOne) {
    const std::int32_t base = Row(1.0f, 0.0f, 0.2f);
    const std::int32_t active = Row(2.0f, 100.0f, 0.6f);
    EffectRemapState state;
    state.SetBase(base);
    state.Trigger(active, 1.0f, 0.0f);
    // The active row rises for 2 * 1 / 2 = 1 s. At 0.5 its weight is 0.5, and the remap value is
    // 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
    const struct {
        float t, weight, remap;
        std::int32_t selectorA, selectorB;
    } cases[] = {
        {0.5f, 0.5f, 0.4f, 3, 3},  // both rows have selector 3: blended halfway
        {1.0f, 1.0f, 0.6f, 3, 3},  // the active row unblended
        {2.5f, 0.0f, 0.2f, 3, 3},  // over: the base row
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(WeightAt(state, c.t), c.weight, 1e-5f) << c.t;
        const EffectRemapParameters p = state.GetParameters(table);
        EXPECT_EQ(p.mWeight, p.mBloomWeight);
        // Row writes the same number into all three remap values, so one index stands for the
        // rest.
        EXPECT_NEAR(p.mRemap[1], c.remap, 1e-5f) << c.t;
        EXPECT_EQ(p.mRemapOn, 1);
        // Both rows have 0.5 here, so the result must be 0.5 at every weight.
        EXPECT_FLOAT_EQ(p.mCombine[0], 0.5f);
    }
}

// The sample data's presets load as the base rows and the explosion flash's trigger row.
TEST_F(RemapStateTest, TheSampleDataPresetsLoadWithoutComplaint) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (const char* name : {"default.remap", "nightvision.remap", "wounded.remap", "explosion_flash.remap"}) {
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/effects/" + name, std::string("effects/") + name));
    }
    Write("unused.txt", "");
    tavrin::test::ChannelCapture artists(2);
    table.GetRow(0).mName = "";
    table.LoadBaseRows();
    EXPECT_EQ(table.GetRow(RemapPresetTable::kNightVision).mRemapSelector, 1) << "the grade's night-vision row";
    EXPECT_FLOAT_EQ(table.GetRow(RemapPresetTable::kWounded).mDuration, 1.5f);
    // The bare name is enough although the file was copied under effects/. Index 3 is the first
    // after the three base rows.
    EXPECT_EQ(table.AddRow("explosion_flash.remap"), 3);
    EXPECT_EQ(table.GetRow(3).mBloomOn, 1);
    EXPECT_EQ(artists.Text(), "");
}

}  // namespace
