// The objective responses with their message boxes, the objective targets and colours, the company
// scores that the host's own handler changes inside the send, and the award rules of decorations.
#include "data/script/ScriptData.h"
#include "script/ScriptWorld.h"
#include "sim/objects/DecorationRecord.h"
#include "state/records/VokGameInfo.h"

namespace script_test {
namespace {

// Arguments are pushed straight onto the script stack and the response is performed at once,
// without a script block. What follows is read from the recorded messages, the log and the rules.
// SetUp registers the rules' own message handlers, so that a message sent by one response has
// changed the rules' state before the next response reads it; the score and decoration tests
// depend on this. Script id 30 stands for company 0 throughout.
enum : std::int32_t {
    kCompanyScoreSet = 45,
    kCompanyScoreIncrement = 46,
    kCompanyScoreDecrement = 47,
    kObjectiveAdd = 54,
    kObjectiveRemove = 55,
    kObjectiveComplete = 56,
    kObjectiveFailed = 57,
    kAwardDecoration = 58,
    kAwardDecorationPlatoon = 100,
    kObjectiveCompleteForCompany = 122,
    kObjectiveColorSet = 253,
    kObjectiveSetTargetActor = 254,
    kObjectiveSetTargetZone = 269,
    kObjectiveClearTarget = 270,
};

class ObjectivesTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        ASSERT_EQ(rules_->RegisterMessageHandlers(), 0);
        // The text matters: a mission lost after this objective has failed is logged with it.
        script_.AddObjective(1, KQString("Secure the pumps"), true, false, -1, 0);
        scripts_->SetScriptData(&script_);
        Team(0, 0, 0);
        scripts_->BindUnit(30, UnitID(0));
    }
    void TearDown() override {
        // The script manager was given a pointer to a member of this fixture, so it is taken back
        // before the fixture goes.
        scripts_->SetScriptData(nullptr);
        // The decoration test points this at a local of its own body, which is gone by now.
        state_.mGameDescription = nullptr;
        ScriptWorldTest::TearDown();
    }
    void Respond(std::int32_t id, std::initializer_list<std::int32_t> args) {
        // The last argument ends on top of the stack, so the order in the braces is the order in
        // which a script would push them.
        for (std::int32_t a : args) scripts_->Push(static_cast<std::uint32_t>(a));
        EXPECT_TRUE(scripts_->PerformResponse(id));
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << "response " << id;
    }
    bool LogHas(const std::string& line) const { return log_.Text().find(line + "\n") != std::string::npos; }

    ScriptData script_;
};

TEST_F(ObjectivesTest, CompleteAndFailSendTheirMessageThenTheSameBox) {
    Sent sent({kMsgID_ObjectiveAdd, kMsgID_ObjectiveRemove, kMsgID_ObjectiveComplete, kMsgID_ObjectiveFail,
              kMsgID_DisplayMessageBox},
             true);
    Respond(kObjectiveAdd, {1});
    Respond(kObjectiveComplete, {1});
    Respond(kObjectiveFailed, {1});
    Respond(kObjectiveRemove, {1});
    // An assertion, because the checks below index the list. Add and remove send one message each,
    // complete and fail a message and a box each: 1 + 2 + 2 + 1.
    ASSERT_EQ(sent.lines.size(), 6u);
    EXPECT_EQ(sent.lines[0], "858 1");
    EXPECT_EQ(sent.lines[1], "860 1");
    EXPECT_EQ(sent.lines[2].rfind("1112 ", 0), 0u) << "the box after the message";
    EXPECT_EQ(sent.lines[3], "861 1");
    EXPECT_EQ(sent.lines[4], sent.lines[2]) << "completed and failed show one box";
    EXPECT_EQ(sent.lines[5], "859 1");
    EXPECT_TRUE(LogHas("Script Trace: Add Objective 1"));
    EXPECT_TRUE(LogHas("Script Trace: Complete Objective 1"));
    EXPECT_TRUE(LogHas("Script Trace: Fail Objective 1"));
    EXPECT_TRUE(LogHas("Script Trace: Remove Objective 1"));
    // An objective the script data lacks: the message stands, no box.
    sent.lines.clear();
    Respond(kObjectiveComplete, {8});
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"860 8"}));
    // The missing objective is also noticed by an assertion in the code, which the fixture
    // records.
    EXPECT_TRUE(Asserted("false"));
}

// The end line names the objective that failed, not the end box's text, and is said once.
TEST_F(ObjectivesTest, AMissionLostAfterAFailedObjectiveSaysTheObjective) {
    constexpr std::int32_t kMissionFailed = 21, kMissionComplete = 20;
    Respond(kObjectiveAdd, {1});
    // Has to come before the end of the mission: the line that is logged takes its text from the
    // objective that failed earlier.
    Respond(kObjectiveFailed, {1});
    Respond(kMissionFailed, {7});
    Respond(kMissionComplete, {7});
    EXPECT_TRUE(LogHas("Mission failed: Secure the pumps"));
    EXPECT_EQ(log_.Text().find("Mission complete\n"), std::string::npos) << "only the first end is said";
}

TEST_F(ObjectivesTest, CompanyObjectivesNeedTheCompany) {
    Sent sent({kMsgID_ObjectiveComplete, kMsgID_DisplayMessageBox}, true);
    // Script id 31 is not bound, so neither the message nor the box goes out.
    Respond(kObjectiveCompleteForCompany, {1, 31});
    EXPECT_TRUE(LogHas("Scripting response ObjectiveCompleteForCompany could not find company 31"));
    EXPECT_TRUE(sent.lines.empty());
    Respond(kObjectiveCompleteForCompany, {1, 30});
    // The trace shows the script id 30, not the company's index 0.
    EXPECT_TRUE(LogHas("Script Trace: Complete Objective 1 for company 30"));
}

TEST_F(ObjectivesTest, TargetsAndColours) {
    Sent sent({kMsgID_ObjectiveSetTargetFromScripting, kMsgID_ObjectiveSetTargetZoneFromScripting,
              kMsgID_ObjectiveClearTargetFromScripting, kMsgID_ChangeObjectiveColor},
             true);
    scripts_->BindObject(7, 500);
    AddZone(12, 0, KQVector3(0, 0, 0), KQVector3(4, 4, 0));
    // The zone message carries this VeskId and not the script id 12, so the expected line is built
    // from it.
    const std::int32_t editorID = SetupData().GetZone(0).mVeskId;
    scripts_->BindZone(13, 12);
    Respond(kObjectiveSetTargetActor, {1, 7});
    // Actor 9, zone 99 and the colour 3 are the arguments that do not fit. None of them leaves a
    // line among the four expected ones, and the actor is reported in the log.
    Respond(kObjectiveSetTargetActor, {1, 9});
    Respond(kObjectiveSetTargetZone, {1, 13});
    Respond(kObjectiveSetTargetZone, {1, 99});
    Respond(kObjectiveClearTarget, {1});
    Respond(kObjectiveColorSet, {1, 2});
    Respond(kObjectiveColorSet, {1, 3});
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"855 1 500", "924 1 " + std::to_string(editorID), "925 1",
                                                    "751 1 2"}));
    EXPECT_TRUE(LogHas("Scripting Error: Actor 9 not found for response ObjectiveSetTargetActor."));
}

TEST_F(ObjectivesTest, ScoreStepsSeeTheScoreTheFirstStepSet) {
    Respond(kCompanyScoreIncrement, {30});
    // Starts from the score the first step left. If the handler had not yet applied that step,
    // both would start from 0 and the score would end at 1.
    Respond(kCompanyScoreIncrement, {30});
    EXPECT_EQ(rules_->GetCompany(0)->GetScore(), 2);
    Respond(kCompanyScoreSet, {30, 10});
    Respond(kCompanyScoreDecrement, {30});
    EXPECT_EQ(rules_->GetCompany(0)->GetScore(), 9);
    Respond(kCompanyScoreIncrement, {31});
    EXPECT_TRUE(LogHas("Scripting response CompanyScoreIncrement could not find company 31"));
}

TEST_F(ObjectivesTest, DecorationsFollowTheAwardRules) {
    Sent sent({kMsgID_AwardDecoration}, true);
    DecorationRecord record;
    record.SetCount(7, 1);
    record.SetCount(2, 1);
    // The soldier points to the record above, while soldier 501 is left as AddSoldier made him.
    AddSoldier(500, 0, 0, 0, KQVector3(0, 0, 0)).mDecorations = &record;
    AddSoldier(501, 0, 0, 0, KQVector3(0, 0, 0));
    scripts_->BindObject(7, 500);
    scripts_->BindUnit(40, UnitID(0, 0));
    // A decoration his record already counts is given once across missions; 0 to 3 are not tested.
    Respond(kAwardDecoration, {7, 7});
    EXPECT_TRUE(sent.lines.empty());
    EXPECT_TRUE(LogHas("Script Trace: Awarding decoration 7 to actor 7"));
    // His record counts decoration 2 as well, but it lies in the untested range from 0 to 3, so it
    // is sent.
    Respond(kAwardDecoration, {2, 7});
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"870 500 2"}));
    // Now the rules list (500, 2).
    Respond(kAwardDecoration, {2, 7});
    EXPECT_EQ(sent.lines.size(), 1u);
    // The platoon's members, then the actor's own decoration in place of the platoon's.
    sent.lines.clear();
    // Script id 40 is the platoon of both soldiers, so one response sends two messages, in the
    // order they were added.
    Respond(kAwardDecorationPlatoon, {9, 40});
    Respond(kAwardDecoration, {4, 7});
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"870 500 9", "870 501 9", "870 500 4"}));
    Respond(kAwardDecoration, {4, 8});
    EXPECT_TRUE(LogHas("Script Error: Actor 8 not found for response AwardDecoration"));
    // A solo multiplayer game writes the trace and awards nothing.
    sent.lines.clear();
    VokGameInfo game;
    game.SetLobbyConfig(3);
    state_.mGameDescription = &game;
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    log_.Clear();
    // Decoration 5 is neither in his record nor awarded earlier in this test, so the kind of game
    // is what holds it back.
    Respond(kAwardDecoration, {5, 7});
    EXPECT_TRUE(sent.lines.empty());
    EXPECT_TRUE(LogHas("Script Trace: Awarding decoration 5 to actor 7"));
}

}  // namespace
}  // namespace script_test
