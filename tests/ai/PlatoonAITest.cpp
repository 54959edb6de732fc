// The platoon: its fire teams in index order, serials, timed orders, battle stations and its
// stream form, danger areas from its dead, calls for help and the merge of weak teams.
#include <cmath>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "ai/PlatoonAI.h"
#include "ai/TeamBehaviorFakes.h"
#include "ai/TeamFixture.h"
#include "core/console/ConsoleTestSupport.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"

namespace {

using ai_test::CountingAI;

// Googletest builds a new fixture for each test, so platoon_ starts without teams every time, and
// the tests fill it through the helpers. Tests that need an untouched platoon beside it make their
// own local one.
class PlatoonAITest : public ai_test::TeamTest {
protected:
    FireTeamAI& Team(std::uint32_t index) {
        // Creation is refused for an index beyond the current count, so the gap is filled from the
        // bottom: Team(2) on an empty platoon makes 0, 1 and 2. For an index that exists the loop
        // does nothing, so repeated calls give the same team.
        while (platoon_.GetNumberOfFireTeams() <= index)
            platoon_.CreateFireTeamAI(0, platoon_.GetNumberOfFireTeams(), "team");
        return *platoon_.GetFireTeamAI(index);
    }
    // A member of the team who is dead (or not) at the point.
    CountingAI* Soldier(FireTeamAI& team, std::uint32_t id, const KQVector3& at, bool dead) {
        CountingAI* ai = MemberOf(team, id, at);
        // The cast is unchecked: it relies on MemberOf giving its members a Standing body.
        static_cast<ai_test::Standing*>(ai->GetBody())->mDead = dead;
        return ai;
    }

    PlatoonAI platoon_{0, 0};
};

TEST_F(PlatoonAITest, FireTeamsAreMadeInIndexOrderWithTheirOwnerIDs) {
    EXPECT_EQ(platoon_.CreateFireTeamAI(0, 1, "Bravo"), nullptr) << "team 1 on an empty platoon";
    EXPECT_EQ(platoon_.GetNumberOfFireTeams(), 0u);
    EXPECT_FALSE(platoon_.PlayerControlled());
    EXPECT_EQ(platoon_.GetNumActiveSoldiers(), 0u);
    for (std::uint32_t team = 0; team < 3; ++team) {
        FireTeamAI* made = platoon_.CreateFireTeamAI(0, team, "team");
        ASSERT_NE(made, nullptr);
        // The team index sits in the upper 16 bits and the lower half is all ones, so team 2 gives
        // 0x2FFFF, which is 196607.
        EXPECT_EQ(static_cast<std::uint32_t>(made->GetOwnerID()), (team << 16) + 0xFFFFu);
    }
    // One team out of script control is enough; teams 1 and 2 are left as they were made.
    Team(0).SetScriptControlled(false);
    EXPECT_TRUE(platoon_.PlayerControlled());
}

TEST_F(PlatoonAITest, TheTeamMovingOffComesFirstAndTheOthersKeepTheirOrder) {
    const std::int32_t serials[3] = {7, 9, 12};
    for (std::uint32_t i = 0; i < 3; ++i) Team(i).SetTeamSerialNumber(serials[i]);
    // The moving team drops from 9 to 0. The others shift down together by 6, so the lowest lands
    // on 1 (7 to 1, 12 to 6) and their gap of 5 stays instead of being closed up.
    platoon_.RenumberTeamSerials(KQVector3(0, 0, 0), &Team(1));
    EXPECT_EQ(Team(0).GetTeamSerialNumber(), 1);
    EXPECT_EQ(Team(1).GetTeamSerialNumber(), 0);
    EXPECT_EQ(Team(2).GetTeamSerialNumber(), 6);
}

TEST_F(PlatoonAITest, ATimedOrderEndsOnceThePlatoonRunsPastIt) {
    ai_test::FakeBehaviorTable behaviors;
    CountingAI* member = MemberOf(Team(0), 1);
    platoon_.SetBehavior(BehaviorClassTable::AllocateByType(kPlatoonDefendBehaviorType));
    const ai_test::FakeBehavior* defend = ai_test::FakeBehaviorTable::Head(platoon_);
    Frame(100);
    // The order ends at the present time and the clock then moves on by 100, so it has already run
    // out when Update is called. It survives only because the disabled platoon does not look at
    // it.
    platoon_.SetTimedOrder(3, KQClockMgr::GameTime());
    platoon_.DisableAI();
    Frame(100);
    platoon_.Update();
    EXPECT_EQ(member->mUpdates, 0) << "a disabled platoon runs nothing";
    EXPECT_EQ(defend->mRuns, 0);
    EXPECT_EQ(platoon_.GetCurrentOrder(), 3);
    platoon_.EnableAI();
    // The first end time is now in the past, so the order is given again to test the boundary: an
    // end time equal to the clock still counts as running, and the Frame(16) below takes the clock
    // past it.
    platoon_.SetTimedOrder(3, KQClockMgr::GameTime());
    platoon_.Update();
    EXPECT_EQ(platoon_.GetCurrentOrder(), 3) << "ending exactly now";
    EXPECT_EQ(member->mUpdates, 1);
    EXPECT_EQ(defend->mRuns, 1) << "the platoon's own behaviour runs, and stays";
    EXPECT_EQ(ai_test::FakeBehaviorTable::Head(platoon_), defend);
    Frame(16);
    platoon_.Update();
    EXPECT_EQ(platoon_.GetCurrentOrder(), 0);
}

TEST_F(PlatoonAITest, TheStreamFormPadsItsRecordsWithZerosAndRebuildsTheDeadlyList) {
    platoon_.AddBattleStation(41, KQVector3(1, 2, 3), KQVector3(0, 0, 0), 2.5f, 6, 7);
    EXPECT_EQ(platoon_.FindBattleStation(41)->mFacing.x, 1.0f) << "no facing faces +x";
    // The facing is stored at unit length, so (0, 3, 0) comes back with y = 1.
    platoon_.AddBattleStation(42, KQVector3(0, 0, 0), KQVector3(0, 3, 0), 1.0f, 1, 0);
    EXPECT_EQ(platoon_.FindBattleStation(42)->mFacing.y, 1.0f);
    // The two levels lie on either side of the deadly limit: 3 is deadly, 2 is not. The form is
    // read back below into a platoon that must sort them again, leaving just the area at x = 5 in
    // its deadly list.
    platoon_.AddDangerArea(KQVector3(5, 5, 0), 3.0f);
    platoon_.AddDangerArea(KQVector3(9, 9, 0), 2.0f);
    std::ostringstream out;
    platoon_.Write(out);
    const std::string form = out.str();
    std::ostringstream head;
    // The qualified call writes the base class part alone, which gives its length without fixing a
    // number here. The 12 added to it covers three four-byte values.
    platoon_.AI::Write(head);
    // The AI part, the company index, no fire teams, the station count, then the records.
    const std::size_t station = head.str().size() + 12;
    ASSERT_GT(form.size(), station + 2 * PlatoonAI::kBattleStationBytes);
    EXPECT_EQ(form[station + 28], 7) << "the flag";
    // The count constructor is needed because a literal of zero characters would convert to an
    // empty string. Zeroed padding also keeps the form repeatable, which the byte for byte
    // comparison after the round trip depends on.
    EXPECT_EQ(form.substr(station + 29, 3), std::string(3, '\0')) << "its padding";
    std::int32_t id = 0;
    // Copied out with memcpy because an offset into a string need not be aligned for an int32.
    std::memcpy(&id, form.data() + station + 40, 4);
    EXPECT_EQ(id, 41);

    PlatoonAI read(0, 0);
    std::istringstream in(form);
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(reader.Left(), 0u);
    EXPECT_EQ(read.GetNumBattleStations(), 2u);
    ASSERT_EQ(read.GetNumDeadlyDangerAreas(), 1u);
    EXPECT_EQ(read.GetDeadlyDangerArea(0).mPosition.x, 5.0f);
    std::ostringstream again;
    read.Write(again);
    EXPECT_EQ(again.str(), form);

    // One cut falls in the middle and one takes off just the last byte, so even the final field
    // has to be checked for length. Each try reads into a new platoon.
    for (std::size_t cut : {form.size() / 2, form.size() - 1}) {
        std::istringstream short_(form.substr(0, cut));
        VokStreamReader shortReader(short_, "test");
        PlatoonAI refused(0, 0);
        EXPECT_FALSE(refused.Read(shortReader)) << "cut at " << cut;
    }

    // The four timers after the stations and the three flags: a time that is not a number
    // fails the record.
    const std::size_t timers = station + 2 * PlatoonAI::kBattleStationBytes + 3;
    // Each pass starts from an intact copy and spoils one timer, at offsets 0, 4, 8 and 12, so a
    // failure can come from that field alone. Every ordered comparison with NaN is false, so a
    // check such as "less than zero" would let it through.
    for (int field = 0; field < 4; ++field) {
        std::string broken = form;
        const float bad = std::nanf("");
        std::memcpy(broken.data() + timers + 4 * field, &bad, 4);
        std::istringstream brokenIn(broken);
        VokStreamReader brokenReader(brokenIn, "test");
        PlatoonAI refused(0, 0);
        EXPECT_FALSE(refused.Read(brokenReader)) << "timer " << field;
    }
}

TEST_F(PlatoonAITest, TheConsoleTogglesTheCommandRangeAndTheSuppressMode) {
    KQConsole& console = tavrin::test::ReadyConsole();
    // Cleared after the console is ready, so the exact comparison at the end sees only the output
    // of the four commands.
    log_.Clear();
    ASSERT_TRUE(console.Execute(false, "%s", "commandmode"));
    EXPECT_FALSE(gFixedCommandRange);
    // Each command runs twice, which also puts the global flags back to their starting values;
    // they outlive this test.
    ASSERT_TRUE(console.Execute(false, "%s", "commandmode"));
    ASSERT_TRUE(console.Execute(false, "%s", "suppressmode"));
    EXPECT_TRUE(gSuppressMode);
    ASSERT_TRUE(console.Execute(false, "%s", "suppressmode"));
    EXPECT_EQ(log_.Text(),
              "Fixed command range = 0\nFixed command range = 1\nToggled suppress mode = 1\nToggled suppress mode = 0\n");
}

TEST_F(PlatoonAITest, DeathsCloseTogetherMarkADangerAreaThatGrowsDeadly) {
    // Everyone starts alive, so each kill can only be matched with the deaths before it.
    FireTeamAI& team = Team(0);
    CountingAI* first = Soldier(team, 1, KQVector3(0, 0, 0), false);
    CountingAI* second = Soldier(team, 2, KQVector3(4, 0, 0), false);
    CountingAI* third = Soldier(team, 3, KQVector3(2, 3, 0), false);
    CountingAI* far = Soldier(Team(1), 4, KQVector3(40, 0, 0), false);
    auto kill = [&](CountingAI* soldier) {
        // The body is marked dead before the report, so the platoon already finds the soldier dead
        // when OnMemberShotAt runs.
        static_cast<ai_test::Standing*>(soldier->GetBody())->mDead = true;
        platoon_.OnMemberShotAt(soldier);
    };
    kill(first);
    EXPECT_EQ(platoon_.GetNumDangerAreas(), 0u) << "no dead comrade near the first";
    kill(second);
    ASSERT_EQ(platoon_.GetNumDangerAreas(), 1u);
    EXPECT_FLOAT_EQ(platoon_.GetDangerArea(0).mPosition.x, 2.0f) << "the midpoint";
    EXPECT_FLOAT_EQ(platoon_.GetDangerArea(0).mLevel, 2.0f);
    EXPECT_EQ(platoon_.GetNumDeadlyDangerAreas(), 0u);
    // The third death joins the existing area instead of opening a second. The centre becomes ((0
    // + 4 + 2) / 3, (0 + 0 + 3) / 3) = (2, 1), and the level rises by one to 3, which puts the
    // area on the deadly list.
    kill(third);
    ASSERT_EQ(platoon_.GetNumDangerAreas(), 1u);
    EXPECT_FLOAT_EQ(platoon_.GetDangerArea(0).mPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(platoon_.GetDangerArea(0).mPosition.y, 1.0f) << "the mean of the three";
    EXPECT_FLOAT_EQ(platoon_.GetDangerArea(0).mLevel, 3.0f);
    EXPECT_EQ(platoon_.GetNumDeadlyDangerAreas(), 1u);
    kill(far);
    EXPECT_EQ(platoon_.GetNumDangerAreas(), 1u) << "a death far from all others leaves no trace";

    // A separate platoon has no earlier areas or deaths to join. Two dead 4 apart made an area
    // above; here 6 apart is too far, so the limit lies between.
    PlatoonAI apart(0, 0);
    apart.CreateFireTeamAI(0, 0, "team");
    CountingAI* a = Soldier(*apart.GetFireTeamAI(0), 11, KQVector3(0, 0, 0), true);
    Soldier(*apart.GetFireTeamAI(0), 12, KQVector3(6, 0, 0), true);
    apart.OnMemberShotAt(a);
    EXPECT_EQ(apart.GetNumDangerAreas(), 0u) << "6 m apart";
}

TEST_F(PlatoonAITest, HelpIsAnsweredOnceInTenSecondsAndOnlyAdvancingTeamsGoToLook) {
    FireTeamAI& screamer = Team(0);
    FireTeamAI& holding = Team(1);
    FireTeamAI& advancing = Team(2);
    screamer.SetFormationLeader(MemberOf(screamer, 1, KQVector3(0, 0, 0)));
    holding.SetFormationLeader(MemberOf(holding, 2, KQVector3(5, 0, 0)));
    advancing.SetFormationLeader(MemberOf(advancing, 3, KQVector3(-5, 0, 0)));
    holding.SetMovementROE(kMovementROEHold);
    const KQVector3 threat(30, 0, 0);
    platoon_.RequestHelp(&screamer, threat);
    EXPECT_EQ(holding.GetHumanAI(0)->GetBody()->GetAlertLevel(), 3);
    EXPECT_FALSE(holding.HasPendingInvestigation()) << "a holding team only raises its alert";
    EXPECT_EQ(advancing.GetHumanAI(0)->GetBody()->GetAlertLevel(), 3);
    EXPECT_TRUE(advancing.HasPendingInvestigation());
    EXPECT_NE(screamer.GetHumanAI(0)->GetBody()->GetAlertLevel(), 3) << "the caller is not called";

    // Lowered by hand so that a level of 3 seen later can only come from a new call.
    advancing.GetHumanAI(0)->GetBody()->SetAlertLevel(0);
    Advance(9000);
    platoon_.RequestHelp(&screamer, threat);
    EXPECT_EQ(advancing.GetHumanAI(0)->GetBody()->GetAlertLevel(), 0) << "9 s after the last";
    // The wait counts from the last answered call. Had the refused one at 9000 started it again,
    // this request, only 1000 later, would be refused too.
    Advance(1000);
    platoon_.RequestHelp(&screamer, threat);
    EXPECT_EQ(advancing.GetHumanAI(0)->GetBody()->GetAlertLevel(), 3) << "10 s after the last";
}

TEST_F(PlatoonAITest, TheBiggerWeakTeamTakesTheOthersLivingIntoItsDeadSlots) {
    FireTeamAI& small = Team(0);
    FireTeamAI& big = Team(1);
    // The small team has two living (11 and 13), the big one three (20, 23 and 25) with dead in
    // slots 1, 2 and 4.
    const bool smallDead[4] = {true, false, true, false};
    const bool bigDead[6] = {false, true, true, false, true, false};
    for (std::uint32_t i = 0; i < 4; ++i) Soldier(small, 10 + i, KQVector3(0, 0, 0), smallDead[i]);
    for (std::uint32_t i = 0; i < 6; ++i) Soldier(big, 20 + i, KQVector3(0, 0, 0), bigDead[i]);
    platoon_.MergeWeakTeams();
    const auto swaps = network_.Of(kMsgID_SwapTeamMembers);
    ASSERT_EQ(swaps.size(), 2u);
    // Living and dead are paired in slot order, and the last two values name the pair: 11 for 21,
    // then 13 for 22. The dead 24 in slot 4 finds no partner, so the big team ends with 3 + 2 = 5
    // active.
    EXPECT_EQ(swaps[0].mValues, (std::vector<std::int64_t>{0, 0, 0, 1, 11, 21}));
    EXPECT_EQ(swaps[1].mValues, (std::vector<std::int64_t>{0, 0, 0, 1, 13, 22}));
    EXPECT_EQ(big.GetHumanAI(1)->GetControllerID(), 11u);
    EXPECT_EQ(big.GetHumanAI(2)->GetControllerID(), 13u);
    EXPECT_EQ(big.GetNumActiveMembers(), 5u) << "one dead left";
    EXPECT_EQ(small.GetNumActiveMembers(), 0u);
    // A swap moves both soldiers, so the dead man now in the small team's slot 1 must point to
    // that team as well.
    EXPECT_EQ(small.GetHumanAI(1)->GetFireTeam(), &small);
    EXPECT_EQ(big.GetHumanAI(1)->GetFireTeam(), &big);
}

TEST_F(PlatoonAITest, TheNearestAvailableLauncherIsAnotherSoldiersAndAnyDistanceWillDo) {
    CountingAI* asking = Soldier(Team(0), 1, KQVector3(0, 0, 0), false);
    asking->mAT4 = true;
    EXPECT_EQ(platoon_.FindNearestLauncher(asking), nullptr) << "not his own";
    CountingAI* far = Soldier(Team(1), 2, KQVector3(3000, 0, 0), false);
    CountingAI* down = Soldier(Team(1), 3, KQVector3(5, 0, 0), true);
    Soldier(Team(0), 4, KQVector3(2, 0, 0), false);
    // Soldier 4, at 2 m, gets no launcher, and the one at 5 m is dead, which leaves the man 3000 m
    // away.
    far->mAT4 = down->mAT4 = true;
    EXPECT_EQ(platoon_.FindNearestLauncher(asking), far) << "the nearer one is down, the nearest has none";
    CountingAI* near = Soldier(Team(2), 5, KQVector3(50, 0, 0), false);
    near->mAT4 = true;
    EXPECT_EQ(platoon_.FindNearestLauncher(asking), near);
}

}  // namespace
