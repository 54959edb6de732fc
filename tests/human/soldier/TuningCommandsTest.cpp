// The soldiers' console tuning: each setter sets its value and prints it (only prints with no
// number), the switches toggle and print, "modelupdate" holds its index to 0-2, the variables
// take their values, and a soldier built afterwards takes the filter times.
#include <gtest/gtest.h>

#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "hud/filters/TimeFilter.h"
#include "human/soldier/SimHuman.h"
#include "human/soldier/SimHumanTuning.h"

namespace {

class TuningCommandsTest : public tavrin::test::ConsoleTest {
protected:
    // Each command writes into the global gSimHumanTuning, which outlives a test, so a copy of the
    // whole struct is taken before the first command runs.
    void SetUp() override {
        ConsoleTest::SetUp();
        saved_ = gSimHumanTuning;
    }
    // Puts the copy back, so values such as gravity 4.5 or the longer filter times don't leak into
    // tests that run later in the same process.
    void TearDown() override {
        gSimHumanTuning = saved_;
        ConsoleTest::TearDown();
    }
    SimHumanTuning saved_;
};

// Runs each setter three ways through the same table: with no number, with a good one and with
// words that must be refused.
TEST_F(TuningCommandsTest, SettersSetAndPrintTheirValues) {
    const struct {
        const char* command;
        float SimHumanTuning::*value;  // null: a component of the shot offset
        float KQVector3::*component;
        const char* label;
    } cases[] = {
        {"setshootx", nullptr, &KQVector3::x, "OTS Shoot Location Offset X"},
        {"setshooty", nullptr, &KQVector3::y, "OTS Shoot Location Offset Y"},
        {"setshootz", nullptr, &KQVector3::z, "OTS Shoot Location Offset Z"},
        {"setturnfilterpositive", &SimHumanTuning::mTurnRiseTime, nullptr, "Turn Filter Positive Time"},
        {"setturnfilternegative", &SimHumanTuning::mTurnFallTime, nullptr, "Turn Filter Negative Time"},
        {"setforwardspeedfilter", &SimHumanTuning::mForwardSpeedTime, nullptr, "Forward Speed Filter Time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // A reference into the live tuning, not a copy, so the reads after each Run see what the
        // command stored.
        float& value = c.value ? gSimHumanTuning.*c.value : gSimHumanTuning.mShootOffset.*c.component;
        const float before = value;
        // std::to_string writes six decimals, so 0.5 is expected as "0.500000"; the command must
        // print in the same form.
        EXPECT_EQ(Run(c.command), std::string(c.label) + " " + std::to_string(before));
        EXPECT_FLOAT_EQ(value, before);
        EXPECT_EQ(Run(std::string(c.command) + " 0.5"), std::string(c.label) + " 0.500000");
        EXPECT_FLOAT_EQ(value, 0.5f);
        // No value reads as infinite or not a number: the old one stays.
        for (const char* word : {" nan", " -inf", " 1e39"})
            EXPECT_EQ(Run(std::string(c.command) + word), std::string(c.label) + " 0.500000") << word;
    }
}

// The toggles depend on the starting values: the forward speed filter starts on, so its first run
// disables it, while the other two start off and are enabled by one run.
TEST_F(TuningCommandsTest, SwitchesToggleAndVariablesTakeTheirValues) {
    EXPECT_EQ(Run("forwardspeedfilter"), "Forward Speed Filter disabled");
    EXPECT_FALSE(gSimHumanTuning.mForwardSpeedFilter);
    EXPECT_EQ(Run("forwardspeedfilter"), "Forward Speed Filter enabled");
    EXPECT_EQ(Run("turnfilter"), "Turn Filter enabled") << "off at start";
    EXPECT_EQ(Run("cameracontrols"), "New Control Settings enabled");
    EXPECT_TRUE(gSimHumanTuning.mNewControlSettings);

    // Index 7 is held to 2 and, below, -4 to 0, so an index out of range still writes to an end
    // slot and not outside the array.
    EXPECT_EQ(Run("modelupdate 7 3.5"), "");
    EXPECT_FLOAT_EQ(gSimHumanTuning.mModelUpdate[2], 3.5f);
    Run("modelupdate -4 1.5");
    EXPECT_FLOAT_EQ(gSimHumanTuning.mModelUpdate[0], 1.5f);
    Run("modelupdate 1");
    EXPECT_FLOAT_EQ(gSimHumanTuning.mModelUpdate[1], 0.1f) << "a value is needed";

    Run("gravity 4.5");
    EXPECT_FLOAT_EQ(gSimHumanTuning.mGravity, 4.5f);
    Run("drawgunshot 1");
    EXPECT_TRUE(gSimHumanTuning.mDrawGunshot);
}

// The filter times are taken while the soldier is built, so both commands have to run before the
// new; the order here is part of what is tested.
TEST_F(TuningCommandsTest, ASoldierBuiltAfterwardsTakesTheFilterTimes) {
    Run("setturnfilterpositive 0.4");
    Run("setturnfilternegative 0.2");
    auto* soldier = new SimHuman();
    ASSERT_NE(soldier->GetTurnFilter(), nullptr);
    EXPECT_FLOAT_EQ(soldier->GetTurnFilter()->GetPositiveTime(), 0.4f);
    EXPECT_FLOAT_EQ(soldier->GetTurnFilter()->GetNegativeTime(), 0.2f);
    soldier->Release();
}

}  // namespace
