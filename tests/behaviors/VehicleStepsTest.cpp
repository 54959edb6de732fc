// A vehicle plan's one-frame steps on a vehicle AI the test holds: the state change of the
// desired speed (its lock only a line) and of the halt lock, the rotors asked of a vehicle
// that is no helicopter, the helicopter land step on another vehicle, and the state change's
// stream form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "behaviors/BehaviorFixture.h"
#include "behaviors/VehicleStepBehaviors.h"
#include "frame/messages/VokStreamReader.h"
#include "support/AssertRecorder.h"
#include "unitai/HelicopterAI.h"
#include "unitai/JetAI.h"
#include "unitai/VehicleAI.h"

namespace {

class StepAI : public VehicleAI {
public:
    StepAI() : VehicleAI(91) { SetName("Truck"); }
    Kind GetKind() const override { return kGround; }
};

class VehicleStepsTest : public behavior_test::BehaviorPoolsFixture {
protected:
    void TearDown() override {
        ai_.Clear();
        BehaviorPoolsFixture::TearDown();
    }
    // One run of a state change of that kind and value; true when it completed.
    bool Change(std::int32_t kind, float value, bool lock) {
        VehicleStateChange* step = VehicleStateChange::Allocate();
        step->Set(kind, value, lock);
        bool completed = false;
        Behavior* add = nullptr;
        step->ExecuteVehicle(&ai_, completed, add);
        step->Release();
        return completed && !add;
    }
    StepAI ai_;
};

TEST_F(VehicleStepsTest, TheHaltLockFollowsTheSignOfTheValue) {
    struct Case {
        float value;
        bool locked;
    };
    const Case cases[] = {{0.5f, true}, {0.0f, false}, {1.0f, true}, {-1.0f, false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Change(VehicleStateChange::kHaltLock, c.value, false));
        EXPECT_EQ(ai_.IsHaltLocked(), c.locked) << "value " << c.value;
    }
}

TEST_F(VehicleStepsTest, ALockedSpeedChangesTheSpeedAndSaysOnceItIsNotLocked) {
    EXPECT_TRUE(Change(VehicleStateChange::kDesiredSpeed, 7.5f, true));
    EXPECT_FLOAT_EQ(ai_.GetDesiredSpeed(), 7.5f);
    const std::string text = log_.Text();
    const std::string line = "no support for locking speed yet";
    ASSERT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "once";
    log_.Clear();
    EXPECT_TRUE(Change(VehicleStateChange::kDesiredSpeed, 3.0f, false));
    EXPECT_FLOAT_EQ(ai_.GetDesiredSpeed(), 3.0f);
    EXPECT_EQ(log_.Text().find(line), std::string::npos);
}

TEST_F(VehicleStepsTest, RotorsOrAnUnknownKindOnATruckCompleteWithoutAChange) {
    tavrin::test::AssertRecorder asserts;
    ai_.SetDesiredSpeed(4.0f);
    EXPECT_TRUE(Change(VehicleStateChange::kRotors, 1.0f, false));
    EXPECT_TRUE(asserts.Fired("ai->IsHelicopterAI()"));
    EXPECT_TRUE(Change(9, 1.0f, false));
    EXPECT_TRUE(asserts.Fired("0"));
    EXPECT_FLOAT_EQ(ai_.GetDesiredSpeed(), 4.0f);
    EXPECT_FALSE(ai_.IsHaltLocked());
}

TEST_F(VehicleStepsTest, ALandStepOnAVehicleThatIsNoHelicopterCompletesAtOnce) {
    HelicopterLandBehavior* land = HelicopterLandBehavior::Allocate();
    bool completed = false;
    Behavior* add = nullptr;
    land->ExecuteVehicle(&ai_, completed, add);
    land->Release();
    EXPECT_TRUE(completed);
}

TEST_F(VehicleStepsTest, TheStateChangeStreamsItsKindValueAndFlag) {
    VehicleStateChange* written = VehicleStateChange::Allocate();
    written->Set(VehicleStateChange::kRotors, 2e-6f, true);
    ai_.PushBack(written);
    std::ostringstream out;
    ai_.WriteScript(out);
    // The reader holds its engage behaviour from the pool for its life.
    StepAI read;
    const std::int32_t inUse = Behavior::mInUse;
    std::istringstream bytes(out.str());
    VokStreamReader in(bytes, "test");
    ASSERT_TRUE(read.ReadScript(in));
    const auto* got = dynamic_cast<const VehicleStateChange*>(read.TopBehavior());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetKind(), VehicleStateChange::kRotors);
    EXPECT_FLOAT_EQ(got->GetValue(), 2e-6f);
    EXPECT_TRUE(got->GetFlag());
    read.Clear();
    EXPECT_EQ(Behavior::mInUse, inUse);
}

// The air AIs' stream forms hold the AI part twice: the second read replaces the first, so
// a script streamed with one step reads back with that one step and the pools balanced.
TEST_F(VehicleStepsTest, TheAirAIsReadTheirDoubledAIPartBackWithNothingLostOrDoubled) {
    HelicopterAI heli(40);
    heli.SetName("Kite");
    heli.PushBack(VehicleStateChange::Allocate());
    JetAI jet(41);
    jet.SetName("Swift");
    jet.PushBack(VehicleStateChange::Allocate());
    jet.SetNextUpdateTime(12.5f);
    for (AI* written : {static_cast<AI*>(&heli), static_cast<AI*>(&jet)}) {
        std::ostringstream out;
        written->Write(out);
        // The readers hold their engage behaviours from the pool for their lives.
        HelicopterAI heliBack(0);
        JetAI jetBack(0);
        HelicopterAI heliCut(0);
        JetAI jetCut(0);
        const std::int32_t inUse = Behavior::mInUse;
        AI& back = written == &heli ? static_cast<AI&>(heliBack) : static_cast<AI&>(jetBack);
        std::istringstream bytes(out.str());
        VokStreamReader in(bytes, "test");
        ASSERT_TRUE(back.Read(in));
        std::ostringstream again;
        back.Write(again);
        EXPECT_EQ(again.str(), out.str());
        EXPECT_STREQ(back.GetName().CStr(), written->GetName().CStr());
        ASSERT_NE(back.TopBehavior(), nullptr);
        EXPECT_EQ(back.TopBehavior()->GetNext(), nullptr) << "one step, not two";
        EXPECT_EQ(Behavior::mInUse, inUse + 1);
        back.Clear();
        EXPECT_EQ(Behavior::mInUse, inUse);
        // Cut short anywhere, the form is refused.
        const std::string bytesAll = out.str();
        std::istringstream cut(bytesAll.substr(0, bytesAll.size() - 1));
        VokStreamReader shortIn(cut, "test");
        AI& cutBack = written == &heli ? static_cast<AI&>(heliCut) : static_cast<AI&>(jetCut);
        EXPECT_FALSE(cutBack.Read(shortIn));
        cutBack.Clear();
        EXPECT_EQ(Behavior::mInUse, inUse);
    }
    EXPECT_FLOAT_EQ(jet.GetNextUpdateTime(), 12.5f);
    heli.Clear();
    jet.Clear();
}

}  // namespace
