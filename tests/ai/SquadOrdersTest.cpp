// The player's platoon and the squad orders: the checks an order passes before it is given,
// the splits that form Bravo and Charlie and the merges that fold them back, an order carried
// out, the order messages' feedback, signals and sender rights, and the supervision of the
// squad without orders.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ai/AITestSupport.h"
#include "ai/SquadFixture.h"
#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/console/ConsoleTestSupport.h"
#include "core/console/KQConsole.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/IKQRemoteSender.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/SimulationMgrFixture.h"
#include "support/AssertRecorder.h"
#include "support/DruvoCapture.h"
#include "world/navmesh/NavMeshFixtures.h"
#include "world/scene/SimScene.h"

namespace {

using ai_test::CountingAI;
using ai_test::kPlayer;
using ai_test::SquadOnTheYardTest;
using ai_test::SquadOrdersTest;
using simulation_test::kClass_Soldier;
using simulation_test::TestController;

// The local text chat lines (the squad feedback) this console shows.
class Feedback {
public:
    // Listening lasts exactly as long as the object lives. The tests open one per case or per
    // block, so its list holds just the lines shown in that scope.
    Feedback() { KQGameMessageHandler<Feedback>::Register(this, kMsgID_LocalTextChat, &Feedback::Handle, -100); }
    // Needs the message manager to be still there, so a Feedback has to end before the fixture is
    // torn down; as a local of the test body it does.
    ~Feedback() { IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_LocalTextChat, this); }
    // The line's text is the message's third payload.
    void Handle(KQGameMessage* msg) { mTexts.push_back(msg->GetPayloadUIStr(2)); }
    std::vector<std::u16string> mTexts;
};

// --- Validation

TEST_F(SquadOrdersTest, MoveOrdersFailWithTheirLinesOnlyWhenReporting) {
    MakeSquad(3);
    for (std::uint32_t id = 1; id <= 3; ++id) Body(id).SetPosition(KQVector3(10.0f, 10.0f, 0.0f));
    // A global that other tests change too, so it is set here and not assumed. When false, the
    // vector given to a check is a position in the world; when true, it is a direction.
    gFixedCommandRange = false;
    struct Case {
        KQVector3 target;
        const char* line;
    };
    // The leader stands at (10, 10, 0), so the ranges are target.x - 10: 2, 36 and 35. The first
    // target is 7 m straight above him and still counts as no distance, because height is left
    // out. In the last line, 13 is 10 plus the 3 m at which the search gave up.
    const Case cases[] = {
        {{10.0f, 10.0f, 7.0f}, "Advance command failed: Target area is way too close"},
        {{12.0f, 10.0f, 0.0f}, "Advance command failed: Target area too close (2)"},
        {{46.0f, 10.0f, 0.0f}, "Advance command failed: Target area too far (36)"},
        // 35 m passes the range test; without a navigation mesh no point is found down to 3 m.
        {{45.0f, 10.0f, 0.0f}, "Advance command failed: No nav point found in target area (<13, 10, 0>)"},
    };
    tavrin::test::DruvoCapture link;
    KQVector3 start, nav, dir;
    float range = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        link.Clear();
        // The same request is made twice: the refusal must not depend on the report flag, which
        // decides just whether the line is written.
        EXPECT_FALSE(Platoon().ValidateAdvance(&player_, c.target, &start, &nav, &dir, &range, false));
        EXPECT_TRUE(link.Records(5).empty()) << "no report asked";
        EXPECT_FALSE(Platoon().ValidateAdvance(&player_, c.target, &start, &nav, &dir, &range, true));
        const auto lines = link.Records(5);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(Text(lines[0]), c.line);
    }
    // A fixed range takes the target for its horizontal direction and the advance range.
    gFixedCommandRange = true;
    link.Clear();
    // The height of 5 is dropped and the rest brought to length one, so (0, 2, 5) becomes (0, 1,
    // 0).
    EXPECT_FALSE(Platoon().ValidateAdvance(&player_, KQVector3(0.0f, 2.0f, 5.0f), &start, &nav, &dir, &range, true));
    EXPECT_EQ(dir.x, 0.0f);
    EXPECT_EQ(dir.y, 1.0f);
    EXPECT_EQ(dir.z, 0.0f);
    // rfind with position 0 is a test for a prefix; the coordinates that end the line are left
    // unchecked.
    EXPECT_EQ(Text(link.Records(5).at(0)).rfind("Advance command failed: No nav point found in target area", 0), 0u)
        << "the search shrank the range 20, 16, ... 4 and found nothing";

    // Alone, the player cannot deploy a team; with no Bravo (co-op) every check passes.
    Body(2).mDead = true;
    // With both teammates dead nobody is left to send. There is still no navigation mesh either,
    // so the line below also shows that the team check comes before the search for a point.
    Body(3).mDead = true;
    link.Clear();
    EXPECT_FALSE(Platoon().ValidateAdvance(&player_, KQVector3(0.0f, 1.0f, 0.0f), &start, &nav, &dir, &range, true));
    EXPECT_EQ(Text(link.Records(5).at(0)), "Advance command failed: Cannot deploy Bravo or Charlie Team");
}

TEST_F(SquadOrdersTest, ACoOpPlatoonPassesEveryCheckAndItemChecksSkipTheWrongSoldiers) {
    ASSERT_TRUE(ai_->CreateCompanyAI(0, "Valley Guard"));
    ASSERT_TRUE(ai_->CreatePlatoonAI(0, 0, "_Platoon"));
    // The squad is built by hand because MakeSquad() would create Bravo, and the missing Bravo is
    // what lets the checks pass.
    ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 0, "_Alpha", false));
    Make(1, kClass_Soldier, "p", 0);
    ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 0, 0, "p", 1));
    tavrin::test::AssertRecorder asserts;
    // Odd starting values make any write to the outputs visible. A caller has to be ready for
    // this: in a co-op platoon a check can succeed without filling in a start, a point or a range.
    KQVector3 start(7.0f, 7.0f, 7.0f), nav, dir;
    float range = 3.0f;
    EXPECT_TRUE(Platoon().ValidateAdvance(&player_, KQVector3(1.0f, 0.0f, 0.0f), &start, &nav, &dir, &range, true));
    EXPECT_EQ(start.x, 7.0f) << "outputs untouched";
    EXPECT_EQ(range, 3.0f);
    EXPECT_TRUE(Platoon().ValidateLaze(&player_, KQVector3()));
    EXPECT_TRUE(Platoon().ValidateFlank(&player_, KQVector3(1, 0, 0), true, &nav, &dir, &dir, &start, &range, false));
    EXPECT_TRUE(Platoon().CanDeployTeams());
    // Charlie was never created, yet the answer is yes: a team that does not exist counts as
    // deployed.
    EXPECT_TRUE(Platoon().IsFireTeamDeployed(2));
}

TEST_F(SquadOrdersTest, LazeAndAttackVehicleAskForTheRightCarriers) {
    MakeSquad(3);
    // The player gives the order and cannot be the one who carries it out, so his designator is
    // passed over until soldier 3 has one too.
    Soldier(kPlayer).mItems[kLaserDesignatorHumanAIItemType] = true;
    EXPECT_FALSE(Platoon().ValidateLaze(&player_, KQVector3())) << "the player's own designator does not count";
    Soldier(3).mItems[kLaserDesignatorHumanAIItemType] = true;
    EXPECT_TRUE(Platoon().ValidateLaze(&player_, KQVector3()));

    TestController* truck = Make(9, 40, "truck");
    truck->SetPosition(KQVector3(100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Platoon().ValidateAttackVehicle(&player_, KQVector3(), nullptr));
    EXPECT_FALSE(Platoon().ValidateAttackVehicle(&player_, KQVector3(), truck)) << "beyond 93.9 m of the player";
    // On the ground the truck is 90 m away, inside the limit of 93.9 m. With the 40 m of height
    // the distance would be about 98.5 m and the check would fail.
    truck->SetPosition(KQVector3(90.0f, 0.0f, 40.0f));
    EXPECT_TRUE(Platoon().ValidateAttackVehicle(&player_, KQVector3(), truck)) << "height does not count";
}

TEST_F(SquadOnTheYardTest, ThePathIsAskedOnceIn0_3sAndMayBeFourTimesTheRange) {
    Place(3);
    ASSERT_NE(factory_.mRoutes, nullptr);
    tavrin::test::DruvoCapture link;
    KQVector3 start, nav, dir;
    float range = 0.0f;
    // The limit is four times the range of 20 m, so 81 m is just too long and 80 m, set further
    // down, is just allowed.
    factory_.mRoutes->mLength = 81.0f;
    // 400 ms is longer than the 0.3 s for which a path answer is kept, so the first request makes
    // a search of its own.
    Frame(400);
    EXPECT_FALSE(Platoon().ValidateAdvance(&player_, KQVector3(1.0f, 0.0f, 0.0f), &start, &nav, &dir, &range, true));
    EXPECT_EQ(range, 20.0f);
    // The leader's x of 10 plus the full range of 20; the point was found without shrinking the
    // range. Point and range are filled in even though the path check then refuses.
    EXPECT_NEAR(nav.x, 30.0f, 1e-4f);
    EXPECT_EQ(Text(link.Records(5).back()), "Advance command failed: No good path from leader to target point");
    // The path is good from here on. The next refusal, 200 ms after the first, can therefore come
    // only from the kept answer, which the unchanged search count confirms.
    factory_.mRoutes->mLength = 80.0f;
    Frame(100);
    Frame(100);
    EXPECT_FALSE(Platoon().ValidateAdvance(&player_, KQVector3(1.0f, 0.0f, 0.0f), &start, &nav, &dir, &range, true));
    EXPECT_EQ(Text(link.Records(5).back()),
              "Advance command failed: No good path from leader to target point (referring to cached check)");
    EXPECT_EQ(factory_.mRoutes->mSearches, 1);
    // Brings the time since the search to 500 ms, past the 0.3 s, so the path is asked for again
    // and its 80 m are accepted.
    for (int i = 0; i < 3; ++i) Frame(100);
    EXPECT_TRUE(Platoon().ValidateAdvance(&player_, KQVector3(1.0f, 0.0f, 0.0f), &start, &nav, &dir, &range, true));
    EXPECT_EQ(factory_.mRoutes->mSearches, 2);
}

// Escort Human: a soldier of another platoon who waits for an escort.
TEST_F(SquadOnTheYardTest, OnlyAWaitingSoldierOfAnotherPlatoonIsEscorted) {
    Place(3);
    ASSERT_TRUE(ai_->CreatePlatoonAI(0, 1, "Hostages"));
    ASSERT_TRUE(ai_->CreateFireTeamAI(0, 1, 0, "Held", true));
    Make(9, kClass_Soldier, "hostage");
    ASSERT_TRUE(ai_->CreateHumanAI(0, 1, 0, 0, "hostage", 9));
    // 15 m from the leader along y, and the path finder's default length of 10 m is a good path,
    // so distance and path do not decide any of the cases.
    Body(9).SetPosition(KQVector3(10.0f, 25.0f, 0.0f));
    Body(kPlayer).mHumanPart.mPlatoonID = 0;
    struct Case {
        const char* name;
        bool escortable;
        std::int32_t platoon;
        bool passes;
    };
    // Each refused case differs from the passing one in a single condition, so a failure points at
    // the check that broke.
    const Case cases[] = {
        {"waiting, another platoon", true, 1, true},
        {"not waiting", false, 1, false},
        {"of the player's own platoon", true, 0, false},
    };
    const std::int32_t hostage = 9;
    KQVector3 start, nav, dir;
    float range = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Soldier(9).mEscortable = c.escortable;
        // The platoon number on the body is changed while his AI stays in platoon 1. The third
        // case is refused on that number alone, so the check goes by the body and not by where the
        // AI is filed.
        Body(9).mHumanPart.mPlatoonID = c.platoon;
        // Lets the kept path answer run out between the cases, so that no case is judged by the
        // search of the one before.
        Frame(400);
        EXPECT_EQ(Platoon().ValidateEscortHuman(&player_, &hostage, KQVector3(10.0f, 25.0f, 0.0f), &start, &nav, &dir,
                                                &range, false),
                  c.passes);
    }
}

TEST_F(SquadOnTheYardTest, AdvanceAndFlankSplitBravoOffAndSetTheirAreas) {
    Place(7);
    Frame(400);
    // Bravo is empty at this point, so the order first has to form it from Alpha's end before it
    // can send it anywhere.
    EXPECT_TRUE(Platoon().OrderAdvance(&player_, KQVector3(0.0f, 1.0f, 0.0f), true));
    EXPECT_EQ(Members(1), (std::vector<std::uint32_t>{7, 6, 5})) << "7 / 2, never the player";
    EXPECT_EQ(Platoon().GetCurrentOrder(), kOrderAdvance);
    PathArea area;
    ASSERT_TRUE(Platoon().GetOrderArea(area));
    EXPECT_EQ(area.mRadius, 40.0f);
    EXPECT_EQ(area.mKind, 1);
    // The request's second value is the hand signal, here the advance order's 6 and further down
    // the flank left order's 4.
    EXPECT_EQ(network_.Of(kMsgID_RequestHandSignal).back().mValues[1], 6);

    // Bravo still has members: nobody moves, its split time is the attempt's.
    Frame(400);
    const float splitAt = Platoon().GetTeamSplitTime(PlatoonAI::kFTBravo);
    // Moves the clock on, so that the split time can grow and the path is searched anew for the
    // flank.
    Frame(400);
    EXPECT_TRUE(Platoon().OrderFlank(&player_, KQVector3(1.0f, 0.0f, 0.0f), true, true));
    EXPECT_EQ(Members(1).size(), 3u);
    EXPECT_GT(Platoon().GetTeamSplitTime(PlatoonAI::kFTBravo), splitAt);
    EXPECT_EQ(Platoon().GetCurrentOrder(), kOrderFlankLeft);
    EXPECT_EQ(network_.Of(kMsgID_RequestHandSignal).back().mValues[1], 4);
    ASSERT_TRUE(Platoon().GetFlankArea(area));
    // The leader's x of 10 plus 25 m along the ordered direction gives 35. The flank area differs
    // from the order area in its radius of 25 and in its kind, which is 0 and not 1.
    EXPECT_NEAR(area.mCenter.x, 35.0f, 1e-4f);
    EXPECT_EQ(area.mRadius, 25.0f);
    EXPECT_EQ(area.mKind, 0);
}

// --- Reorganisation

TEST_F(SquadOrdersTest, ASplitTakesHalfThePopulationFromTheEndButNeverTheCommanderOrAJoinedSoldier) {
    MakeSquad(7);
    Soldier(7).mJoined = true;
    tavrin::test::DruvoCapture link;
    // The number is an upper limit, and half the population is another; the smaller one wins. With
    // 64 and seven soldiers that leaves 7 / 2 = 3. The choice runs from the end, passes over the
    // joined soldier 7 and takes 6, 5 and 4.
    EXPECT_TRUE(Platoon().SplitFromBaseTeam(&player_, 64, PlatoonAI::kFTBravo));
    EXPECT_EQ(Members(1), (std::vector<std::uint32_t>{6, 5, 4})) << "7 / 2 = 3, the joined soldier skipped";
    EXPECT_EQ(Members(0), (std::vector<std::uint32_t>{1, 2, 3, 7}));
    // An empty team has no leader of its own, so the first soldier to arrive has to take that
    // place.
    EXPECT_EQ(Team(1).GetFormationLeader(), Team(1).GetHumanAI(0));
    // Each move announced with the member index he takes, removed by identity.
    const auto changes = network_.Of(kMsgID_HumanChangeTeams);
    ASSERT_EQ(changes.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Values 2 and 3 are the team he leaves and the one he joins, value 4 his index there and
        // value 5 his controller ID. For i = 0, 1, 2 the IDs are 6, 5, 4, the same order in which
        // Bravo lists them.
        EXPECT_EQ(changes[i].mValues[2], 0);
        EXPECT_EQ(changes[i].mValues[3], 1);
        EXPECT_EQ(changes[i].mValues[4], static_cast<std::int64_t>(i));
        EXPECT_EQ(changes[i].mValues[5], static_cast<std::int64_t>(6 - i));
    }
    EXPECT_EQ(link.Records(2).size(), 3u) << "a status record each";
    EXPECT_FALSE(Platoon().SplitFromBaseTeam(&player_, 64, PlatoonAI::kFTBravo)) << "Bravo has members";
}

TEST_F(SquadOrdersTest, SmallSquadsAndDistanceAndItemListsChooseAsTheyShould) {
    MakeSquad(3);
    EXPECT_TRUE(Platoon().SplitFromBaseTeam(&player_, 64, PlatoonAI::kFTBravo));
    EXPECT_EQ(Members(1), (std::vector<std::uint32_t>{3})) << "m01's squad: one of the two teammates";

    // Distance: in the ground plane, the radius itself included, the farthest first.
    PlatoonAI::SoldierListEntry list[PlatoonAI::kMaxNumSoldiersToSplit];
    std::int32_t count = 0;
    // In the ground plane soldier 2 is 1 m away; with the height of -10 it would be about 10 m.
    // Soldier 3 stands exactly on the radius of 100 m.
    Body(2).SetPosition(KQVector3(1.0f, 0.0f, -10.0f));
    Body(3).SetPosition(KQVector3(100.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Platoon().BuildSoldierListByDistance(list, KQVector3(0, 0, 0), count, 1, 100.0f));
    // Soldier 3 has been in Bravo since the split, so the list draws on the whole platoon and not
    // on Alpha alone. The player stands at the centre and is left out.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].mHumanAI->GetControllerID(), 3u);
    EXPECT_EQ(list[1].mDistance, 1.0f);

    // Items (AT4, grenades): 175 for both, 75 for grenades alone; only AT4 sets the flag.
    Soldier(2).mItems[kAT4HumanAIItemType] = Soldier(2).mItems[kGrenadeHumanAIItemType] = true;
    Soldier(3).mItems[kGrenadeHumanAIItemType] = true;
    const std::int32_t kinds[] = {kAT4HumanAIItemType, kGrenadeHumanAIItemType};
    bool top = false;
    ASSERT_TRUE(Platoon().BuildSoldierListByItems(list, kinds, 2, top, count, nullptr));
    // Unlike the distance list, this one has the player in it, and it runs the other way: the
    // highest score is last, so the best carrier sits at count - 1.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[1].mScore, 75);
    EXPECT_EQ(list[2].mScore, 175);
    EXPECT_TRUE(top);
    // The flag is still true from the call before, so the next call has to write false itself and
    // not merely leave it alone.
    Soldier(2).mItems[kAT4HumanAIItemType] = false;
    ASSERT_TRUE(Platoon().BuildSoldierListByItems(list, kinds, 2, top, count, nullptr));
    EXPECT_FALSE(top) << "grenades are not the first kind asked for";

    // A squad of one splits nobody.
    Body(2).mDead = true;
    // Only the player is alive now, and he is never split off, so there is nobody to send to
    // Charlie.
    Body(3).mDead = true;
    EXPECT_FALSE(Platoon().SplitByDistance(&player_, KQVector3(), 1, PlatoonAI::kFTCharlie, 65000, 100.0f));
}

TEST_F(SquadOrdersTest, MovesAndMergesGoToAlphaWhenTheDestinationIsEmptyAndAlwaysEnd) {
    MakeSquad(5);
    // Five soldiers allow 5 / 2 = 2, which is also the limit passed.
    ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 2, PlatoonAI::kFTBravo));
    ASSERT_EQ(Members(1), (std::vector<std::uint32_t>{5, 4}));
    // Into an empty Charlie: Alpha takes them instead.
    EXPECT_TRUE(Platoon().MergeFireTeams(PlatoonAI::kFTCharlie, PlatoonAI::kFTBravo));
    EXPECT_TRUE(Members(1).empty());
    // The destination comes first in the call and the source second. The soldiers return in
    // Bravo's order and are appended, so Alpha ends with 5 before 4 and not in its old order.
    EXPECT_EQ(Members(0), (std::vector<std::uint32_t>{1, 2, 3, 5, 4}));
    // A merge whose destination turns out to be its source ends at once.
    tavrin::test::AssertRecorder asserts;
    // Bravo is empty, so Alpha takes its place as destination while also being the source. The
    // call must still return, with five members, none lost and none listed twice.
    EXPECT_TRUE(Platoon().MergeFireTeams(PlatoonAI::kFTBravo, PlatoonAI::kFTAlpha));
    EXPECT_EQ(Members(0).size(), 5u);

    // A move into a team that has members keeps it; his member index there is announced.
    ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTCharlie));
    // Both small teams now hold one soldier each, so the destination of the next move is not empty
    // and Alpha is not put in its place.
    ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTBravo));
    const std::uint32_t charlie = Members(2).at(0);
    const std::uint32_t mover = Members(1).at(0);
    Body(charlie).SetPosition(KQVector3(6.0f, 0.0f, 0.0f));
    Body(mover).SetPosition(KQVector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Platoon().MoveHumanToFireTeam(&Soldier(mover), PlatoonAI::kFTCharlie, PlatoonAI::kFTBravo));
    EXPECT_EQ(Members(2), (std::vector<std::uint32_t>{charlie, mover}));
    // Charlie's own soldier keeps index 0 and the newcomer goes behind him.
    EXPECT_EQ(network_.Of(kMsgID_HumanChangeTeams).back().mValues[4], 1) << "his member index in Charlie";
}

// --- Messages

TEST_F(SquadOrdersTest, OrderMessagesNeedTheCommandersSystemAndWellFormedPayloads) {
    MakeSquad(3);
    struct Case {
        const char* name;
        std::uint16_t id;
        int from;  // -1: this console
        bool vector;
        bool dropped;
    };
    // The first three cases each break one condition, and the last is well formed and from this
    // console, which shows that the refusals are not caused by the set-up.
    const Case cases[] = {
        {"another system's soldier", kMsgID_OrderAdvance, 1, true, true},
        {"no direction", kMsgID_OrderAdvance, -1, false, true},
        {"hold position without its flag", kMsgID_OrderHoldPos, -1, false, true},
        {"this console's order", kMsgID_OrderAdvance, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feedback feedback;
        KQGameMessage* msg = KQGameMessage::Create(c.id);
        msg->AddPayload(static_cast<unsigned int>(kPlayer));
        if (c.vector) msg->AddPayload(KQVector3(0.0f, 1.0f, 0.0f));
        // Cleared just before delivery, so the text searched below comes from this message alone.
        log_.Clear();
        Deliver(msg, c.from);
        // One line is expected whether or not the order can be carried out; it shows that the
        // message was accepted and acted on.
        EXPECT_EQ(feedback.mTexts.size(), c.dropped ? 0u : 1u);
        if (c.dropped) {
            // Another console's order is refused by the message manager, a malformed one by the AI.
            const char* who = c.from >= 0 ? "KQGameMessageMgr - dropped kMsgID_OrderAdvance" : "VokAIMgr::OnOrder";
            EXPECT_NE(log_.Text().find(who), std::string::npos) << log_.Text();
        }
    }
    // 841: indices that exist, a rule 0-2, never a script team, from the master or an owner.
    struct ROE {
        const char* name;
        std::uint32_t team;
        std::int32_t roe;
        int from;
        std::int32_t expected;
    };
    // The first three rows each break one condition, in turn the team index, the rule's range and
    // the sender, and must leave Bravo's rule alone. The last row has the same team and rule as
    // the third and differs only in its sender.
    const ROE roes[] = {
        {"unknown team", 7, 1, -1, kCombatROEVale},
        {"rule 3", 1, 3, -1, kCombatROEVale},
        {"from a system owning none of them", 1, 2, 2, kCombatROEVale},
        {"the master's", 1, 2, -1, kCombatROESuppress},
    };
    for (const ROE& r : roes) {
        SCOPED_TRACE(r.name);
        // Set back before each message, so that a refused one is seen to leave this value and an
        // accepted one to replace it.
        Team(1).SetOrderedCombatROE(kCombatROEVale);
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_SetCombatROE);
        msg->AddPayload(0u);
        msg->AddPayload(0u);
        msg->AddPayload(static_cast<unsigned int>(r.team));
        msg->AddPayload(static_cast<int>(r.roe));
        Deliver(msg, r.from);
        EXPECT_EQ(Team(1).GetOrderedCombatROE(), r.expected);
    }
}

TEST_F(SquadOrdersTest, SinglePlayerShowsFeedbackAndMultiplayerOnlySignals) {
    MakeSquad(3);
    // Builds the payloads in the order the handlers read them: the commander, then what the order
    // itself needs, then the flag. For a flank the flag picks the side, true for left and false
    // for right.
    const auto send = [&](std::uint16_t id, bool flag) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(static_cast<unsigned int>(kPlayer));
        if (id == kMsgID_OrderFlank) msg->AddPayload(KQVector3(0.0f, 1.0f, 0.0f));
        if (id == kMsgID_OrderSendMedic) msg->AddPayload(3u);
        msg->AddPayload(flag);
        Deliver(msg);
    };
    {
        Feedback feedback;
        send(kMsgID_OrderHoldPos, true);
        send(kMsgID_OrderHoldPos, false);
        send(kMsgID_SetHoldFireOrder, true);
        send(kMsgID_SetHoldFireOrder, false);
        // This fixture lays no navigation mesh, so no target point can be found and the line shown
        // is the refusal.
        send(kMsgID_OrderFlank, false);
        EXPECT_EQ(feedback.mTexts, (std::vector<std::u16string>{u"All: Holding Position", u"All: Move Freely",
                                                                  u"All Teams: Holding Fire", u"All Teams: Weapons Free",
                                                                  u"Cannot flank right"}));
        // Move Freely was sent second, and it set the rule even for Bravo, which has no members
        // here.
        EXPECT_EQ(Team(1).GetOrderedMovementROE(), kMovementROEAdvance);
    }
    // Drops what the single player orders sent, so that the signal count below covers the
    // multiplayer ones alone.
    network_.mSent.clear();
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    {
        Feedback feedback;
        send(kMsgID_OrderSendMedic, false);
        send(kMsgID_OrderFlank, true);
        EXPECT_TRUE(feedback.mTexts.empty());
        const auto signals = network_.Of(kMsgID_RequestHandSignal);
        ASSERT_EQ(signals.size(), 1u) << "the medic has no signal";
        EXPECT_EQ(signals[0].mValues[1], 4) << "flank left";
    }
    EXPECT_TRUE(ai_->CanIssueOrder(player_, KQVector3(), nullptr, kOrderNone));
    // The same commander passes with no order at all, so it is the number 15 that is refused here
    // and not the sender.
    EXPECT_FALSE(ai_->CanIssueOrder(player_, KQVector3(), nullptr, 15));
    // No soldier has this ID. The manager must answer no, and name no current order, instead of
    // failing on the lookup.
    const std::int32_t stranger = 44;
    EXPECT_FALSE(ai_->CanIssueOrder(stranger, KQVector3(), nullptr, kOrderNone));
    EXPECT_EQ(ai_->GetCurrentOrder(stranger), kOrderNone);
    EXPECT_EQ(ISimSquadOrderAI::Get(), ai_) << "the simulation asks the manager";
}

// --- Supervision

TEST_F(SquadOrdersTest, DetachedTeamsAreCalledBackAndAlphaFollowsThePlayer) {
    MakeSquad(4);
    ASSERT_TRUE(Platoon().SplitFromBaseTeam(&player_, 1, PlatoonAI::kFTBravo));
    const std::uint32_t bravo = Members(1).at(0);
    struct Case {
        float distance;
        bool onOrder;
        std::uint32_t waitMs;
        bool regroup;
    };
    // The rows run on one clock and build on each other: after the second, Bravo has been idle for
    // about 1 s, after the third for about 22 s. The last row has waited longest but stands at 8
    // m, which no longer counts as near, so time alone does not call a team back.
    const Case cases[] = {
        {45.0f, true, 0, true},     // beyond the leash, even on an order
        {6.0f, false, 1000, false},  // near, idle, but not for 20 s
        {6.0f, false, 21000, true},
        {8.0f, false, 21000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Body(bravo).SetPosition(KQVector3(0.0f, c.distance, 3.0f));
        Team(1).SetOrderInProgress(c.onOrder);
        // Steps the clock in frames of 100 ms: the 21000 of the third row takes 210 frames.
        for (std::uint32_t ms = 0; ms < c.waitMs; ms += 100) Frame(100);
        EXPECT_EQ(Platoon().ShouldRegroupTeam(PlatoonAI::kFTBravo), c.regroup);
    }
    Body(bravo).mDead = true;
    // The same 8 m at which the last row stayed out, so the yes below can come only from his
    // death.
    Body(bravo).SetPosition(KQVector3(0.0f, 8.0f, 0.0f));
    EXPECT_TRUE(Platoon().ShouldRegroupTeam(PlatoonAI::kFTBravo)) << "all dead";
    EXPECT_FALSE(Platoon().ShouldRegroupTeam(PlatoonAI::kFTCharlie)) << "Charlie has nobody";

    // Alpha holds while its member 1 walks off: released beyond 40 m.
    Team(0).SetScriptControlled(true);
    // The rule in force is set under script control, so that Alpha is holding now and not merely
    // ordered to.
    Team(0).SetMovementROE(kMovementROEHold);
    Team(0).SetScriptControlled(false);
    // Soldier 2 is Alpha's member 1, and the player is still at the origin. 41 m and 39 m lie on
    // either side of the 40 m limit.
    Body(2).SetPosition(KQVector3(41.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Platoon().ShouldReleaseAlphaHold());
    Body(2).SetPosition(KQVector3(39.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Platoon().ShouldReleaseAlphaHold());
}

TEST_F(SquadOrdersTest, TheSquadStaysAlertForTheCooldownAfterTheFighting) {
    MakeSquad(3);
    Team(0).SetAlertState(1, true);
    // The alert level reaches the bodies through the platoon's update, so the loops below call it
    // after every frame.
    Platoon().Update();
    EXPECT_EQ(Body(2).GetAlertLevel(), 3) << "fighting";
    Team(0).SetAlertState(0, true);
    // 190 frames of 100 ms make 19 s, just short of the cooldown. The 20 frames of the next loop
    // bring it to 21 s, just past it, and the level then drops by one step, from 3 to 2.
    for (int i = 0; i < 190; ++i) {
        Frame(100);
        Platoon().Update();
    }
    EXPECT_EQ(Body(2).GetAlertLevel(), 3) << "19 s after";
    for (int i = 0; i < 20; ++i) {
        Frame(100);
        Platoon().Update();
    }
    EXPECT_EQ(Body(2).GetAlertLevel(), 2) << "past the 20 s cooldown";
}

// --- Console

TEST_F(SquadOrdersTest, TheConsoleSteersThePlayersSquad) {
    KQConsole& console = tavrin::test::ReadyConsole();
    log_.Clear();
    // The command is passed as an argument to "%s", so a percent sign in it would not be read as a
    // format. Execute() returns true even when there is nothing to report.
    ASSERT_TRUE(console.Execute(false, "%s", "report"));
    EXPECT_EQ(log_.Text(), "") << "no companies, nothing";
    // Two of the three coordinates are given, so the command answers with its format and does not
    // search.
    ASSERT_TRUE(console.Execute(false, "%s", "findcover 1 2"));
    EXPECT_EQ(log_.Text(), "format:  findcover x y z [radius]\n");

    MakeSquad(4);
    // The commands find the squad through the game state: the first active player's avatar is
    // soldier 1, who stands in Alpha.
    state_.PlayerAt(0).mAvatarID = kPlayer;
    state_.SetFirstActivePlayerNdx(0);
    // In a team of four with member 1 dead, the first three indices are visited, the player's
    // skipped.
    Body(2).mDead = true;
    ASSERT_TRUE(console.Execute(false, "%s", "peekleft"));
    ASSERT_TRUE(console.Execute(false, "%s", "peekright"));
    // One entry for each command, true for the left and false for the right, in the order they
    // were given.
    EXPECT_EQ(Soldier(2).mPeeks, (std::vector<bool>{true, false}));
    EXPECT_EQ(Soldier(3).mPeeks, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Soldier(4).mPeeks.empty());
    EXPECT_TRUE(Soldier(kPlayer).mPeeks.empty());

    log_.Clear();
    // No radius is given, and the answer shows the default of 5.
    ASSERT_TRUE(console.Execute(false, "%s", "findcover 10 0 0"));
    EXPECT_EQ(log_.Text(), "s found no cover within 5\n");

    // Alive again, he brings the population back to four, so the split takes 4 / 2 = 2 soldiers;
    // with three it would take one.
    Body(2).mDead = false;
    ASSERT_TRUE(console.Execute(false, "%s", "splitteam"));
    EXPECT_EQ(Members(1), (std::vector<std::uint32_t>{4, 3}));
    ASSERT_TRUE(console.Execute(false, "%s", "mergeteam"));
    EXPECT_EQ(Platoon().GetCurrentOrder(), kOrderNone) << "a regroup without a signal";
}

}  // namespace
