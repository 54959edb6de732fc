// A vehicle's route in its script: the location behaviours a plan queues (each handing the
// vehicle AI its point and the one after it), the recorded routes driven back and forth or
// round, the restart step that loops a vehicle's plan, and their stream forms.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ai/MissionPlans.h"
#include "behaviors/BehaviorFixture.h"
#include "behaviors/PlanStepBehaviors.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/SetupFixture.h"
#include "state/IVokDataMgr.h"
#include "support/DruvoCapture.h"
#include "unitai/VehicleAI.h"

namespace {

using tavrin::test::DruvoCapture;

// A vehicle AI without a vehicle: the tests place it and run its script themselves.
class RouteAI : public VehicleAI {
public:
    // The name and the number 90 are checked later: the captured lines begin with "Truck", and the
    // captured record carries 90. The kind is a parameter so that one test can run the same script
    // as a helicopter.
    explicit RouteAI(Kind kind = kGround) : VehicleAI(90), mKind(kind) { SetName("Truck"); }
    Kind GetKind() const override { return mKind; }
    void Place(const KQVector3& at) { mLocation = at; }
    // Stands in for the vehicle's own report of arrival. The flag does not carry over to the next
    // point: after a completed point the next one's first run still answers "not there", so a test
    // sets it again for each point.
    void Arrive(bool on) { mArrived = on; }
    Kind mKind;
};

// The data manager's mission: plan 5 holds the steps the test gives.
class MissionData : public IVokDataMgr {
public:
    // Installs itself as the current manager and keeps the one it displaced, which the destructor
    // puts back. Members are built in declaration order, so mMission already exists when Set
    // publishes this object.
    MissionData() : mPrevious(IVokDataMgr::Set(this)) {}
    ~MissionData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    MissionFile* GetMission() override { return &mMission; }
    MissionFile mMission;

private:
    IVokDataMgr* mPrevious;
};

class VehicleRouteTest : public behavior_test::BehaviorPoolsFixture {
protected:
    void TearDown() override {
        // The fixture's members are destroyed only after TearDown, so behaviours still queued are
        // handed back here, before the base fixture takes its turn.
        ai_.Clear();
        BehaviorPoolsFixture::TearDown();
    }
    void Plan(const std::string& steps) {
        // Clearing first lets a test call this twice: the second plan replaces the first instead
        // of standing beside it under the same id 5.
        data_.mMission.GetSetupFileData().Clear();
        simulation_test::ReadSetup(data_.mMission.GetSetupFileData(),
                                   "<Engine><PlanList><Plan VeskId=\"5\" ScriptId=\"50\" Name=\"p\">" + steps +
                                       "</Plan></PlanList></Engine>");
    }
    // The destinations of the script's location behaviours, head first (x only).
    std::vector<float> Route() const {
        std::vector<float> xs;
        for (const Behavior* b = ai_.TopBehavior(); b; b = b->GetNext())
            if (b->Type() == kVehicleLocationBehaviorType)
                xs.push_back(static_cast<const VehicleLocationBehavior*>(b)->GetDestination().x);
        return xs;
    }
    // Runs the head once; true when it completed (was popped).
    bool Step() {
        // Completion is judged by the head's address alone. An empty script gives false, and a
        // step that put another in front of itself would also read as completed, so this suits
        // heads that add nothing.
        const Behavior* head = ai_.TopBehavior();
        ai_.Execute(&ai_);
        return ai_.TopBehavior() != head;
    }
    // Only x varies, which lets Route name each point by a single number.
    static VehicleRoutePoint Point(float x, float speed = 4.0f, std::int32_t mode = 0) {
        return VehicleRoutePoint{KQVector3(x, 0.0f, 0.0f), speed, 0.0f, KQString(), mode};
    }

    // Declared before ai_, so the mission outlives the AI whose restart step looks its plan up
    // there.
    MissionData data_;
    RouteAI ai_;
};

TEST_F(VehicleRouteTest, RecordedRoutesRunBackAndForthOrRound) {
    DruvoCapture link;
    for (const bool loop : {false, true}) {
        ai_.Clear();
        ai_.BeginRouteRecording(loop);
        for (float x : {1.0f, 2.0f, 3.0f}) ai_.AddRoutePoint(Point(x));
        // Between Begin and End the points are only collected; EndRouteRecording is what queues
        // the legs.
        EXPECT_TRUE(ai_.IsScriptEmpty()) << "recorded, not queued";
        ai_.EndRouteRecording();
        const std::vector<float> forward = {1, 2, 3}, reverse = {3, 2, 1};
        EXPECT_EQ(Route(), forward);
        for (int round = 0; round < 2; ++round) {
            // Clear empties the script but not the recording, so RepeatRoute can queue the points
            // again. Without looping the passes go 1 2 3, then 3 2 1, then 1 2 3; with looping
            // each pass goes 1 2 3.
            ai_.Clear();
            ai_.RepeatRoute();
            EXPECT_EQ(Route(), loop || round == 1 ? forward : reverse) << "loop " << loop << " round " << round;
        }
    }
    const auto texts = link.Records(5);
    ASSERT_FALSE(texts.empty());
    // In these records the AI's number is at byte 8 and its text, ending in a zero, starts at byte
    // 12.
    EXPECT_EQ(DruvoCapture::S32(texts[0], 8), 90);
    EXPECT_STREQ(reinterpret_cast<const char*>(texts[1].data() + 12), "Truck repeating path in reverse order");
}

TEST_F(VehicleRouteTest, ALocationHandsOnItsPointAndTheNextOne) {
    // The last point of a looping route steers on to the first recorded one.
    ai_.BeginRouteRecording(true);
    ai_.AddRoutePoint(Point(10.0f, 6.0f));
    ai_.AddRoutePoint(Point(20.0f, 3.0f, 2));
    ai_.EndRouteRecording();
    ASSERT_EQ(ai_.GetPendingRoutePoints(), 2);
    // The first run of a location only hands over the targets and the speed; completing takes a
    // later run that finds the vehicle arrived.
    EXPECT_FALSE(Step());
    EXPECT_EQ(ai_.GetMoveTarget().x, 10.0f);
    EXPECT_EQ(ai_.GetNextTarget().x, 20.0f);
    EXPECT_FLOAT_EQ(ai_.GetMoveSpeed(), 6.0f);
    ai_.Arrive(true);
    EXPECT_TRUE(Step()) << "arrived";
    EXPECT_FLOAT_EQ(ai_.GetDesiredSpeed(), 6.0f);
    EXPECT_EQ(ai_.GetPendingRoutePoints(), 1) << "each completion counts the point off";
    EXPECT_FALSE(Step());
    EXPECT_EQ(ai_.GetMoveTarget().x, 20.0f);
    // The second point has no successor left in the script, so the next target is taken from the
    // recording: 10, the first point.
    EXPECT_EQ(ai_.GetNextTarget().x, 10.0f) << "round to the first point";
    EXPECT_EQ(ai_.GetPathMode(), 2);

    // Standing on the point: done at once, with its line.
    DruvoCapture link;
    ai_.Place(KQVector3(20.0f, 0.0f, 0.0f));
    // Arrive is not called again here. Being at the destination, x = 20, is enough to complete the
    // point.
    EXPECT_TRUE(Step());
    EXPECT_EQ(ai_.GetPendingRoutePoints(), 0);
    // The capture was opened after the first point was finished, so a count of one means this
    // point alone wrote its line, and wrote it once.
    ASSERT_EQ(link.Records(5).size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(link.Records(5)[0].data() + 12), "Truck has reached his spot");
}

TEST_F(VehicleRouteTest, AHuntingVehicleNeverCompletesItsPoint) {
    ai_.SetHuntMode(true);
    // Outside a recording, AddRoutePoint queues the point straight away, with no closing call.
    ai_.AddRoutePoint(Point(10.0f));
    ai_.Arrive(true);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Step());
    EXPECT_FALSE(ai_.HasMoveTarget()) << "the move target is left alone";
}

TEST_F(VehicleRouteTest, AHelicoptersHoverPointKeepsItsSpeed) {
    RouteAI heli(VehicleAIBase::kHelicopter);
    heli.SetDesiredSpeed(12.0f);
    // A speed of 0 leaves the desired speed as it was: 12 stays 12, where the truck's point with
    // speed 6 set it to 6. The first Execute hands over the target, the second completes the
    // point.
    heli.AddRoutePoint(Point(10.0f, 0.0f));
    heli.Execute(&heli);
    heli.Arrive(true);
    heli.Execute(&heli);
    EXPECT_TRUE(heli.IsScriptEmpty());
    EXPECT_FLOAT_EQ(heli.GetDesiredSpeed(), 12.0f);
}

TEST_F(VehicleRouteTest, AStreamedRouteKeepsItsPointsAndLegs) {
    ai_.BeginRouteRecording(false);
    // Every field has a value of its own, so one that is lost or swapped in the stream shows up in
    // the checks below.
    ai_.AddRoutePoint(VehicleRoutePoint{KQVector3(1, 2, 3), 7.5f, 30.0f, KQString("Pump House"), 1});
    ai_.EndRouteRecording();
    ai_.SetHaltLocked(true);
    std::ostringstream out;
    ai_.Write(out);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    RouteAI back;
    ASSERT_TRUE(back.Read(reader));
    std::ostringstream again;
    back.Write(again);
    // Comparing the bytes of a second write covers fields that have no getter checked here.
    EXPECT_EQ(again.str(), out.str());
    ASSERT_NE(back.GetRecordedRoutePoint(0), nullptr);
    EXPECT_STREQ(back.GetRecordedRoutePoint(0)->mFaceObjectName.CStr(), "Pump House");
    EXPECT_EQ(back.GetRouteRepeatMode(), VehicleAIBase::kRepeatBackAndForth);
    // Already false although RepeatRoute was never called, in keeping with a first repeat that
    // runs in reverse.
    EXPECT_FALSE(back.IsRepeatingForward());
    EXPECT_TRUE(back.IsHaltLocked());
    // The loaded leg drives on at its own speed and mode.
    ASSERT_TRUE(back.IsTopBehavior(kVehicleLocationBehaviorType));
    back.Execute(&back);
    EXPECT_FLOAT_EQ(back.GetMoveSpeed(), 7.5f);
    EXPECT_EQ(back.GetPathMode(), 1);
    back.Clear();
    // Cut anywhere, the form is refused.
    for (std::size_t cut : {out.str().size() - 1, out.str().size() / 2}) {
        std::istringstream part(out.str().substr(0, cut));
        VokStreamReader short_(part, "test");
        RouteAI none;
        EXPECT_FALSE(none.Read(short_)) << cut;
        // A refused read may have queued behaviours before the bytes ran out, so they are handed
        // back even after a failure.
        none.Clear();
    }
}

TEST_F(VehicleRouteTest, ARestartStepLoopsThePlan) {
    DruvoCapture link;
    Plan("<Path Action=\"0\"><Point Pos=\"5;0;0;\" Speed=\"4\"/></Path><Path Action=\"0\"><Point Pos=\"9;0;0;\" "
         "Speed=\"4\"/></Path><Restart/>");
    AssignVehiclePlan(ai_, data_.mMission.GetSetupFileData(), 5);
    for (int lap = 0; lap < 2; ++lap) {
        const std::vector<float> route = {5, 9};
        // The second lap finds the same 5, 9 although nothing was assigned in between: the restart
        // step alone brought the points back.
        EXPECT_EQ(Route(), route);
        for (int point = 0; point < 2; ++point) {
            EXPECT_FALSE(Step()) << "a new target: not there yet";
            ai_.Arrive(true);
            EXPECT_TRUE(Step());
        }
        ASSERT_TRUE(ai_.IsTopBehavior(kVehicleRestartPlanType));
        ai_.Execute(&ai_);
        // Two points and a new restart step make 3. A restart left behind after its run would make
        // 4.
        EXPECT_EQ(ai_.GetNumBehaviors(), 3u) << "the plan again, whole";
    }
    bool looped = false;
    for (const auto& text : link.Records(5))
        looped |= std::string(reinterpret_cast<const char*>(text.data() + 12)) == "Truck: looping this plan back to start";
    EXPECT_TRUE(looped);

    // A plan of the restart alone gives itself again each frame.
    Plan("<Restart/>");
    // The script still holds the three steps of the last lap. The count of 1 below shows that
    // assigning a plan replaces what was queued.
    AssignVehiclePlan(ai_, data_.mMission.GetSetupFileData(), 5);
    for (int frame = 0; frame < 3; ++frame) {
        ai_.Execute(&ai_);
        ASSERT_EQ(ai_.GetNumBehaviors(), 1u);
        EXPECT_TRUE(ai_.IsTopBehavior(kVehicleRestartPlanType));
    }
}

TEST_F(VehicleRouteTest, TheStepsStreamTheirFields) {
    VehicleRestartPlan* restart = VehicleRestartPlan::Allocate();
    // No plan 12 exists in this test. The step is only streamed, not run, so the index just has to
    // survive the trip.
    restart->SetPlanIndex(12);
    ai_.PushBack(restart);
    ai_.AddRoutePoint(VehicleRoutePoint{KQVector3(4, 5, 6), 2.5f, 0.0f, KQString("Gate"), 3});
    std::ostringstream out;
    ai_.WriteScript(out);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    RouteAI back;
    ASSERT_TRUE(back.ReadScript(reader));
    ASSERT_TRUE(back.IsTopBehavior(kVehicleRestartPlanType));
    EXPECT_EQ(static_cast<VehicleRestartPlan*>(back.TopBehavior())->GetPlanIndex(), 12);
    // The cast relies on script order: the restart was pushed first and the point queued behind
    // it.
    const auto* location = static_cast<const VehicleLocationBehavior*>(back.TopBehavior()->GetNext());
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->GetDestination(), KQVector3(4, 5, 6));
    EXPECT_FLOAT_EQ(location->GetRoutePoint().mSpeed, 2.5f);
    EXPECT_STREQ(location->GetRoutePoint().mFaceObjectName.CStr(), "Gate");
    EXPECT_EQ(location->GetRoutePoint().mPathMode, 3);
    back.Clear();
}

}  // namespace
