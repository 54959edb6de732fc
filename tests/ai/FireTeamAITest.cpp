// The fire team: its members and their queries, the index messages of a removal, its
// formation slots, rules of engagement, alert state, enemies and its stream form.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/TeamFixture.h"
#include "ai/FireTeamAI.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/SimulationMgrFixture.h"

namespace {

using ai_test::CountingAI;
using FireTeamAITest = ai_test::TeamTest;

TEST_F(FireTeamAITest, AnEmptyTeamHasNoOneToAnswerFor) {
    EXPECT_EQ(team_->GetNumActiveMembers(), 0u);
    // True because there is no member to contradict it, so a caller that needs a player must ask
    // GetPlayerAI() as well.
    EXPECT_TRUE(team_->PlayersOnly());
    EXPECT_EQ(team_->GetPlayerAI(), nullptr);
    EXPECT_EQ(team_->GetClosestMember(KQVector3(1, 2, 3)), nullptr);
    EXPECT_EQ(team_->GetFarthestMember(KQVector3(1, 2, 3)), nullptr);
    EXPECT_EQ(team_->FindNextAvailableMember(-1), -1);
    const KQVector3 at = team_->GetLocation();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(team_->GetMovementROE(), kMovementROEAdvance);
    EXPECT_EQ(team_->GetCombatROE(), kCombatROEAssault);
    EXPECT_EQ(team_->GetFormation(), 2);
    // Before any formation is built, spot 4 has x = 4. Later tests use this starting value to tell
    // that no formation was built.
    EXPECT_EQ(team_->GetFormationSpot(4).x, 4.0f);
    // No expectation follows: the update of a team without members has merely to return.
    team_->Update();
}

TEST_F(FireTeamAITest, MembersJoinOnlyAtTheEndAndNeverPastSixteen) {
    Member(1);
    Member(2);
    // A new member's index must equal the present count. With two members, index 3 would leave a
    // gap and is refused, while index 2 is accepted.
    EXPECT_EQ(team_->CreateHumanAI(0, 3, "late", 30), nullptr) << "index 3 on a team of 2";
    IHumanAI* made = team_->CreateHumanAI(0, 2, "third", 30);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetAI().GetName(), "third");
    EXPECT_EQ(made->GetFireTeam(), team_.get());
    EXPECT_EQ(team_->GetHumanAI(2), made);
    // Ids 4 to 16 add thirteen members to the three already there, which fills the team to
    // sixteen.
    for (std::uint32_t id = 4; id <= 16; ++id) ASSERT_NE(Member(id), nullptr);
    EXPECT_EQ(team_->GetNumMembers(), 16u);
    EXPECT_EQ(Member(17), nullptr) << "the 17th is refused";
    EXPECT_EQ(team_->GetNumMembers(), 16u);
    // Valid indices end at 15, so looking up, setting and removing at 16 must all fail without
    // changing the team.
    EXPECT_EQ(team_->GetHumanAI(16), nullptr);
    EXPECT_FALSE(team_->SetHumanAI(0, 16, made));
    EXPECT_FALSE(team_->RemoveHumanAIAt(16));
}

TEST_F(FireTeamAITest, ARemovalRenumbersTheLaterMembersAndClearsTheLeader) {
    // The ids are 10, 20, 30 and 40 at indices 0 to 3, so an id cannot be mistaken for an index in
    // the messages below.
    for (std::uint32_t id = 1; id <= 4; ++id) Member(id * 10);
    IHumanAI* second = team_->GetHumanAI(1);
    team_->SetFormationLeader(second);
    EXPECT_EQ(team_->GetFormationLeaderID(), 20);
    EXPECT_TRUE(team_->RemoveHumanAIAt(1));
    // Removal takes the member off the team but does not delete him; the test owns him from here
    // and frees him at the end of the scope.
    std::unique_ptr<IHumanAI> removed(second);
    EXPECT_EQ(team_->GetNumMembers(), 3u);
    EXPECT_EQ(team_->GetFormationLeader(), nullptr);
    EXPECT_EQ(team_->GetFormationLeaderID(), -1);
    const auto sent = network_.Of(kMsgID_HumanChangeFireTeamMemberIndex);
    ASSERT_EQ(sent.size(), 2u) << "one for each member that moved";
    // The second value is the new index and the third the id of the member that moved: 30 goes
    // from index 2 to 1, then 40 from 3 to 2.
    EXPECT_EQ(sent[0].mValues, (std::vector<std::int64_t>{1, 1, 30}));
    EXPECT_EQ(sent[1].mValues, (std::vector<std::int64_t>{1, 2, 40}));

    // Drops the first removal's messages, so that the check below sees those of the second one
    // alone.
    network_.mSent.clear();
    IHumanAI* last = team_->GetHumanAI(2);
    team_->RemoveHumanAI(last);
    std::unique_ptr<IHumanAI> removedLast(last);
    EXPECT_EQ(team_->GetNumMembers(), 2u);
    EXPECT_TRUE(network_.Of(kMsgID_HumanChangeFireTeamMemberIndex).empty()) << "nobody moved";
}

TEST_F(FireTeamAITest, QueriesSkipTheDeadAndFindThePlayer) {
    Member(1, KQVector3(10, 0, 0));
    Member(2, KQVector3(2, 0, 0));
    Member(3, KQVector3(5, 0, 0));
    // Body() takes the index on the team, Member() the id: this kills the member with id 2, who
    // stands at x = 2.
    Body(1).mDead = true;
    EXPECT_EQ(team_->GetNumActiveMembers(), 2u);
    EXPECT_EQ(team_->FindNextAvailableMember(-1), 0);
    EXPECT_EQ(team_->FindNextAvailableMember(0), 2);
    // Distances from the origin are 10, 2 and 5. With the 2 ruled out, index 2 at 5 is the closest
    // and index 0 at 10 the farthest.
    EXPECT_EQ(team_->GetClosestMember(KQVector3(0, 0, 0)), team_->GetHumanAI(2)) << "the dead one is nearer";
    EXPECT_EQ(team_->GetFarthestMember(KQVector3(0, 0, 0)), team_->GetHumanAI(0));
    EXPECT_FALSE(team_->PlayersOnly());
    EXPECT_EQ(team_->GetPlayerAI(), nullptr);
    // A body that is not AI-driven marks its member as the player.
    Body(2).mAI = false;
    EXPECT_EQ(team_->GetPlayerAI(), team_->GetHumanAI(2));
    EXPECT_EQ(team_->GetLocation().x, 10.0f) << "no leader yet: the first available member";
}

// Entry k of slots is the expected place of spot k + 1, as an offset in the leader's frame: x
// ahead of him, y to his left. Spot 0 is not listed.
struct SlotCase {
    std::int32_t formation;
    float slots[5][2];
};

class FormationTest : public FireTeamAITest, public testing::WithParamInterface<SlotCase> {};

TEST_P(FormationTest, SlotsLieAroundTheLeaderInItsFrame) {
    const SlotCase& c = GetParam();
    // An origin away from zero, with different x and y, shows up a spot that lacks the leader's
    // position or has its axes swapped.
    const KQVector3 origin(10, 20, 0);
    for (int turned = 0; turned < 2; ++turned) {
        // A new team for each facing, so the second pass cannot pass on spots left over from the
        // first.
        team_ = std::make_unique<FireTeamAI>(0, 0, 1);
        bodies_.clear();
        const KQVector3 facing = turned ? KQVector3(0, 1, 0) : KQVector3(1, 0, 0);
        team_->SetFormationLeader(Member(1, origin, facing));
        team_->SetFormation(c.formation);
        team_->UpdateFormation();
        for (std::uint32_t k = 0; k < 5; ++k) {
            // Turned 90 degrees: (x, y) in the leader's frame is (-y, x) in the world.
            const float x = turned ? -c.slots[k][1] : c.slots[k][0];
            const float y = turned ? c.slots[k][0] : c.slots[k][1];
            // Formation 0, spot 1, has the offset (-2, 0). Facing +x it must lie at (8, 20);
            // facing +y the offset becomes (0, -2) and the spot (10, 18).
            EXPECT_NEAR(team_->GetFormationSpot(k + 1).x, origin.x + x, 1e-3f) << "slot " << k + 1 << " turned " << turned;
            EXPECT_NEAR(team_->GetFormationSpot(k + 1).y, origin.y + y, 1e-3f) << "slot " << k + 1 << " turned " << turned;
            EXPECT_EQ(team_->GetFormationSpot(k + 1).z, 0.0f);
        }
    }
}

// Formation 0 is a file with 2 between spots. Formation 1 starts with a pair 3 away at 120
// degrees, then steps 2.1213 on each axis, which is 3 along a diagonal: -1.5 + 2.1213 = 0.6213.
// Formation 2 runs back along both diagonals, at 3, 6 and 9 on the left and 1.5 and 4.5 on the
// right. In formation 3 the first pair is 3.5 away.
INSTANTIATE_TEST_SUITE_P(
    Types, FormationTest,
    testing::Values(SlotCase{0, {{-2, 0}, {-4, 0}, {-6, 0}, {-8, 0}, {-10, 0}}},
                    SlotCase{1, {{-1.5f, 2.598f}, {-1.5f, -2.598f}, {0.6213f, 4.7193f}, {0.6213f, -4.7193f}, {-1.5f, 6.8406f}}},
                    SlotCase{2,
                             {{-2.1213f, 2.1213f},
                              {-1.06065f, -1.06065f},
                              {-4.2426f, 4.2426f},
                              {-3.18195f, -3.18195f},
                              {-6.3639f, 6.3639f}}},
                    SlotCase{3, {{-1.75f, 3.031f}, {-1.75f, -3.031f}, {-5.214f, 1.031f}, {-5.214f, -1.031f}, {-7.3353f, 3.1523f}}}));

TEST_F(FireTeamAITest, IndicesPastFiveShareTheLastSpotUnlessPlayersDriveTheTeam) {
    for (std::uint32_t id = 1; id <= 8; ++id) Member(id, KQVector3(static_cast<float>(id), 0, 0));
    team_->SetFormationLeader(team_->GetHumanAI(0));
    team_->AssignFormationIndices();
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; i < 8; ++i) indices.push_back(team_->GetHumanAI(i)->GetFormationSlot());
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 5, 5}));
    // Formation 4 takes the members' own places as spots. Ids 6, 7 and 8 share index 5, each
    // overwrites the one before, and x = 8 of the last remains.
    team_->SetFormation(4);
    EXPECT_EQ(team_->GetFormationSpot(5).x, 8.0f) << "the last of those sharing spot 5";

    // With players only, the indices run on to 7 instead of stopping at 5, so it is the spot
    // lookup that has to limit them.
    for (std::uint32_t i = 0; i < 8; ++i) Body(i).mAI = false;
    team_->AssignFormationIndices();
    EXPECT_EQ(team_->GetHumanAI(7)->GetFormationSlot(), 7u);
    EXPECT_EQ(team_->GetFormationSpot(7).x, team_->GetFormationSpot(5).x) << "the spots stop at 5";
}

TEST_F(FireTeamAITest, AnOrderedRuleComesIntoForceAfterASecondAndAChangeOfMindCancelsIt) {
    Member(1);
    team_->SetScriptControlled(false);
    team_->SetOrderedMovementROE(kMovementROEHold);
    // 30 frames of 16 ms are 0.48 s, so the hold is still waiting when the order changes back.
    for (int i = 0; i < 30; ++i) {
        Frame(16);
        team_->Update();
    }
    team_->SetOrderedMovementROE(kMovementROEAdvance);
    // Another 1.44 s goes well past the moment the hold would have come into force. Checking in
    // each frame also catches a hold that lasted only briefly.
    for (int i = 0; i < 90; ++i) {
        Frame(16);
        team_->Update();
        ASSERT_EQ(team_->GetMovementROE(), kMovementROEAdvance) << "frame " << i;
    }
    EXPECT_TRUE(team_->IsScriptEmpty()) << "no hold was pushed";

    team_->SetOrderedCombatROE(kCombatROEVale);
    // 50 frames make 0.8 s; the 20 that follow bring it to 1.12 s, past the one-second wait.
    for (int i = 0; i < 50; ++i) {
        Frame(16);
        team_->Update();
    }
    EXPECT_EQ(team_->GetCombatROE(), kCombatROEAssault) << "0.8 s is not yet a second";
    for (int i = 0; i < 20; ++i) {
        Frame(16);
        team_->Update();
    }
    EXPECT_EQ(team_->GetCombatROE(), kCombatROEVale);
}

TEST_F(FireTeamAITest, TheAllClearWaitsForItsTimerAndCombatCancelsIt) {
    Member(1);
    team_->SetAlertState(1, false);
    // Asking for state 0 without the immediate flag does not lower the state at first; it starts a
    // timer, and a later request finds that timer run out.
    team_->SetAlertState(0, false);
    EXPECT_EQ(team_->GetAlertState(), 1) << "the timer starts";
    Advance(1000);
    team_->SetAlertState(0, false);
    EXPECT_EQ(team_->GetAlertState(), 1) << "not yet past the shortest all-clear delay";
    team_->SetAlertState(3, false);
    EXPECT_EQ(team_->GetAlertState(), 3);
    EXPECT_FALSE(team_->IsUndetected());
    // Six seconds have now passed since the first timer started, more than the 5.1 s that suffice
    // below. Had combat not cancelled that timer, this request would already lower the state.
    Advance(5000);
    team_->SetAlertState(0, false);
    EXPECT_EQ(team_->GetAlertState(), 3) << "the old timer was cancelled: a new one starts";
    Advance(5100);
    team_->SetAlertState(0, false);
    EXPECT_EQ(team_->GetAlertState(), 0);
    EXPECT_TRUE(team_->IsUndetected());
    team_->SetAlertState(3, false);
    // The second argument skips the timer, so the state drops within the call.
    team_->SetAlertState(0, true);
    EXPECT_EQ(team_->GetAlertState(), 0) << "immediate";
}

TEST_F(FireTeamAITest, AnAllDeadTeamOnlyStepsItsMembers) {
    CountingAI* a = Member(1);
    CountingAI* b = Member(2);
    Body(0).mDead = Body(1).mDead = true;
    team_->Update();
    EXPECT_EQ(a->mUpdates, 1);
    EXPECT_EQ(b->mUpdates, 1);
    EXPECT_EQ(team_->GetFormationLeader(), nullptr) << "nobody to lead";
    // Spot 1 still has the x = 1 it had in a new team.
    EXPECT_EQ(team_->GetFormationSpot(1).x, 1.0f) << "no formation is built";
}

TEST_F(FireTeamAITest, AnIncapacitatedLeaderWithNobodyElseStillLeads) {
    CountingAI* leader = Member(1, KQVector3(5, 5, 0));
    CountingAI* other = Member(2, KQVector3(9, 9, 0));
    team_->SetFormationLeader(leader);
    // The leader is down but his body lives, while the other body is dead. No one can take over,
    // so the leader must be kept rather than cleared.
    leader->mDown = true;
    Body(1).mDead = true;
    team_->Update();
    EXPECT_EQ(team_->GetFormationLeader(), leader);
    EXPECT_FLOAT_EQ(team_->GetFormationSpot(0).x, 5.0f) << "the formation is built on him";
    EXPECT_EQ(leader->mUpdates, 1);
    EXPECT_EQ(other->mUpdates, 1);
}

TEST_F(FireTeamAITest, ACrowdedScatterTakesTheLeadersRoutePoints) {
    CountingAI* leader = Member(1, KQVector3(0, 0, 0));
    Member(2, KQVector3(0.5f, 0, 0));
    Member(3, KQVector3(0, 0.5f, 0));
    // The route has two points, 0 and 1. Index 1 finds a point there, index 2 does not.
    leader->mRoute = {KQVector3(0, 0, 0), KQVector3(-4, 1, 0)};
    team_->SetFormationLeader(leader);
    // Indices come first, because each decides which route point a member is given when the
    // formation is built.
    team_->AssignFormationIndices();
    team_->SetFormation(4);
    team_->UpdateFormation();
    EXPECT_FLOAT_EQ(team_->GetFormationSpot(1).x, -4.0f) << "index 1: the leader's route point 1";
    EXPECT_FLOAT_EQ(team_->GetFormationSpot(2).y, 0.5f) << "index 2: past his route, its own spot";
}

TEST_F(FireTeamAITest, TheStreamFormCarriesEveryFieldAndRefusesMoreThanSixteen) {
    Member(5, KQVector3(3, 4, 0));
    Member(6, KQVector3(1, 1, 0));
    team_->SetName("Alpha");
    team_->SetFormationLeader(team_->GetHumanAI(1));
    team_->SetFormation(1);
    team_->UpdateFormation();
    team_->SetAlertState(3, false);
    team_->SetHoldFire(true);
    team_->SetInvestigateSounds(true);
    team_->SetOrderInProgress(true);
    const std::string form = Written();

    // Starts out without the settings made above, so what the checks find in it came from the
    // stream.
    FireTeamAI read(0, 0, 1);
    {
        std::istringstream in(form);
        VokStreamReader reader(in, "test");
        ASSERT_TRUE(read.Read(reader));
        // Unread bytes would mean that Read and Write disagree on the layout even where the fields
        // happen to match.
        EXPECT_EQ(reader.Left(), 0u);
    }
    std::ostringstream again;
    read.Write(again);
    EXPECT_EQ(again.str(), form) << "what is read writes the same bytes";
    EXPECT_EQ(read.GetNumMembers(), 2u);
    EXPECT_EQ(read.GetFormationLeader(), read.GetHumanAI(1));
    EXPECT_EQ(read.GetAlertState(), 3);
    EXPECT_TRUE(read.IsHoldFire());
    EXPECT_FALSE(read.HasPendingInvestigation());

    // A pending sound adds its spot and time, 16 bytes, and nothing else.
    team_->InvestigateThisNow(KQVector3(30, 0, 0));
    ASSERT_TRUE(team_->HasPendingInvestigation());
    EXPECT_EQ(Written().size(), form.size() + 16);

    // The member count follows the AI part (name and an empty script) and the two indices.
    std::ostringstream head;
    // Writes the base part alone to learn its length. This fits the saved form because neither
    // name nor script has changed since it was taken.
    team_->AI::Write(head);
    std::string seventeen = form;
    // Skips the two four-byte indices after the base part. The byte there held the count 2 and now
    // holds 17, one above the limit.
    seventeen[head.str().size() + 8] = 17;
    std::istringstream in(seventeen);
    VokStreamReader reader(in, "test");
    FireTeamAI refused(0, 0, 1);
    EXPECT_FALSE(refused.Read(reader));
}

}  // namespace
