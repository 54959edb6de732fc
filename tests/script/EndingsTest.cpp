// The end of the game: the mission ends (once, through the end gate), a company's victory with its
// winners and losers, the marking of companies and the single winner, the end movie.
#include <optional>

#include "frame/messages/KQMessageIDs.h"
#include "script/ScriptWorld.h"
#include "state/records/VokGameInfo.h"

namespace script_test {
namespace {

// Runs the responses that end the game and compares the messages sent, the log and the result that
// is kept. Run loads a script with three literal strings, binds the companies again and executes
// the operations as one block, so a case is just a list of pushes and responses. The recorder
// turns a message into a line of text with its number first, which lets a test compare the whole
// sequence. Ending and marking are separate: a mark sends a company its result without ending the
// game.
enum : std::int32_t {
    kMissionComplete = 20,
    kMissionFailed = 21,
    kEndGameTeamVictory = 24,
    kMarkCompanyWin = 124,
    kMarkCompanyLose = 125,
    kEndGameMovieSet = 130,
    kMissionCompleteB = 236,
};
// The second number is 0xFFFFFFFF, the id that stands in a text message when the text itself is
// literal.
constexpr const char* kLiteralBox = "1112 4294967295";

class EndingTest : public ScriptWorldTest {
protected:
    // Runs the operations as one block run.
    void Run(const std::vector<Op>& ops) {
        // The operations refer to these texts by id: 2 for the winners, 3 for the losers, 4 for
        // the movie. The X makes them literal, so no string table is needed.
        Arm(ScriptBytes().String(2, "XWon").String(3, "XLost").String(4, "Xmovies/end").Block(-1, kBlack, {}, ops));
        for (const auto& [scriptID, unit] : companies_) scripts_->BindUnit(scriptID, unit);
        scripts_->FireBlack();
        scripts_->ExecutePendingBlocks();
    }
    // Company c, with (player set) a player of this console on its platoon.
    void Company(std::uint32_t c, bool player, std::int32_t scriptID) {
        Team(c, 0, 0);
        if (player) rules_->GetCompany(c)->GetPlatoon(0)->AddPlayerToChannel(KQPlayerID::Make(0, c), kSystemChannel_Sim);
        companies_.emplace_back(scriptID, UnitID(c));
    }
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // The recorder sits in an optional so that it can be built after the base has set up its
        // world and removed before that world is taken down.
        sent_.emplace(std::initializer_list<std::uint16_t>{kMsgID_DisplayMessageBox, kMsgID_SetNoHumanDamage,
                                                           kMsgID_SetLocalGameResult, kMsgID_SetEndGameMovie});
    }
    void TearDown() override {
        sent_.reset();
        ScriptWorldTest::TearDown();
    }
    // Binds the company script ids again after a run's load.
    std::vector<std::pair<std::int32_t, std::uint32_t>> companies_;
    std::optional<Sent> sent_;
};

TEST_F(EndingTest, OnlyTheFirstEndCounts) {
    // Both ends are in one run. The second must change neither the result nor the log, yet it
    // still takes its operand, as the empty stack at the end shows.
    Run({Push(2), Respond(kMissionComplete), Push(3), Respond(kMissionFailed)});
    EXPECT_TRUE(scripts_->IsGameEnded());
    EXPECT_EQ(scripts_->GetGameResult(), 1);
    EXPECT_EQ(scripts_->GetEndGameTimer(), 4.0f);
    EXPECT_EQ(sent_->lines, (std::vector<std::string>{kLiteralBox, "877"}));
    EXPECT_NE(log_.Text().find("Script Trace: Mission complete!\n"), std::string::npos);
    const std::size_t said = log_.Text().find("\nMission complete\n");
    EXPECT_NE(said, std::string::npos);
    // The first match begins with a newline, so its words start at said + 1 and a search from said
    // + 2 cannot find them again. The trace line does not match, having an exclamation mark before
    // its newline.
    EXPECT_EQ(log_.Text().find("Mission complete\n", said + 2), std::string::npos) << "said once";
    EXPECT_EQ(log_.Text().find("Mission failed"), std::string::npos);
    EXPECT_EQ(scripts_->GetStackSize(), 0u);
}

TEST_F(EndingTest, TheBFormsEndWithoutTheOverlayFlag) {
    Run({Push(2), Respond(kMissionCompleteB)});
    EXPECT_EQ(scripts_->GetGameResult(), 1);
    Sent overlay{kMsgID_TriggerOverlay};
    // These runs have no players, so the automatic end for an empty game is switched off to keep
    // it from interfering.
    scripts_->SetAutoEndOnNoPlayers(false);
    // Four steps of 0.9 come to 3.6, less than the 4.0 the end timer shows after the plain form.
    for (int i = 0; i < 4; ++i) scripts_->Step(0.9f);
    ASSERT_EQ(overlay.lines.size(), 1u);
}

// The checks are made in the child process and come back as its exit code. It is 0 only if the
// game has not ended, no message was sent and both responses still took their operands from the
// stack.
TEST_F(EndingTest, AfterExploreNothingEnds) {
    // The gate closes for the rest of the process: the test runs in its own.
    EXPECT_EXIT(
        {
            VokScriptMgr::CloseEndGate();
            Run({Push(2), Respond(kMissionComplete), Push(4), Respond(kMarkCompanyWin)});
            std::exit(!scripts_->IsGameEnded() && scripts_->GetStackSize() == 0 && sent_->lines.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(EndingTest, ATeamVictoryForACompanyWithoutPlayersGoesToTheLosersAlone) {
    Company(0, false, 10);
    Company(1, true, 11);
    // The operands are the company's script id, the winners' text and the losers' text, in that
    // order.
    Run({Push(10), Push(2), Push(3), Respond(kEndGameTeamVictory)});
    // Only one box goes out. The winning company 0 has no player to show it to, so the box and the
    // result 2 are those of the losing company 1.
    EXPECT_EQ(sent_->lines, (std::vector<std::string>{kLiteralBox, "245 2", "877"}));
    EXPECT_TRUE(scripts_->IsGameEnded());
    EXPECT_EQ(scripts_->GetWinnerCompany(), 0);
    EXPECT_EQ(scripts_->GetGameResult(), 0) << "kept";
    EXPECT_NE(log_.Text().find("Script Trace: Ending game in victory for company Company 0\n"), std::string::npos);
}

TEST_F(EndingTest, AnUnknownCompanyEndsNothing) {
    // No unit is bound to 77. The first refusal does not stop the run, so the marking after it is
    // reached and logs its own line.
    Run({Push(77), Push(2), Push(3), Respond(kEndGameTeamVictory), Push(77), Push(2), Respond(kMarkCompanyLose)});
    EXPECT_FALSE(scripts_->IsGameEnded());
    EXPECT_TRUE(sent_->lines.empty());
    EXPECT_NE(log_.Text().find("Scripting response EndGameTeamVictory was called for an unknown company\n"), std::string::npos);
    EXPECT_NE(log_.Text().find("Scripting response MarkCompanyLose was called for an unknown company\n"), std::string::npos);
}

TEST_F(EndingTest, TwoMarkedWinnersLeaveNoSingleWinner) {
    Company(0, true, 10);
    Company(1, true, 11);
    Run({Push(10), Push(2), Respond(kMarkCompanyWin), Push(11), Push(2), Respond(kMarkCompanyWin)});
    // Each mark sends its company the winning result 1, so there are two such messages. With two
    // winners, the single-winner query answers -1 and the name stays empty.
    EXPECT_EQ(scripts_->GetWinnerCompany(), -1);
    EXPECT_EQ(scripts_->GetWinnerName().Length(), 0u);
    EXPECT_EQ(sent_->Count("245 1"), 2u);
    EXPECT_FALSE(scripts_->IsGameEnded()) << "marking ends nothing";
    EXPECT_NE(log_.Text().find("Script Trace: Marking Company 1 as winner\n"), std::string::npos);
}

TEST_F(EndingTest, ASoloVictoryForAPlayerWhoLeftNamesNoOne) {
    VokGameInfo game;
    game.SetLobbyConfig(3);
    // The state keeps a bare pointer to this local object, which is why it is cleared at the end
    // of the test, before the fixture is taken down.
    state_.mGameDescription = &game;
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    Company(0, true, 10);
    Run({Push(10), Push(2), Push(3), Respond(kEndGameTeamVictory)});
    EXPECT_NE(log_.Text().find("Solo victory granted to player who left the game\n"), std::string::npos);
    EXPECT_EQ(scripts_->GetWinnerName().Length(), 0u);
    state_.mGameDescription = nullptr;
}

TEST_F(EndingTest, TheEndMovieGoesToAll) {
    // Unlike the victory responses, this one takes a single operand, the id of the string with the
    // movie's path, and sends one message.
    Run({Push(4), Respond(kEndGameMovieSet)});
    EXPECT_EQ(sent_->lines, std::vector<std::string>{"246"});
}

}  // namespace
}  // namespace script_test
