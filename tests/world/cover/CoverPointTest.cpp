// Cover points built from a wall and from cylinders of a map built in code: how many points a
// wall of a given length gives and their tiers, the see-over wall, the spacing, the cylinder
// radii and their log lines; the standing place behind a cylinder, the searches and the
// stored body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "support/TestDrives.h"
#include "world/cover/CoverFixtures.h"

namespace {

using tavrin::test::BuiltScene;
using tavrin::test::CodeWorld;

// The points within a metre and a half of the wall piece (x 4 to 4 + length, y 20).
std::vector<const CoverPoint*> AtWall(BuiltScene& built, float length) {
    std::vector<const CoverPoint*> near;
    for (const CoverPoint* p : built.Points()) {
        // The filter goes by x alone, half a metre past each end of the wall, and leaves cylinders
        // out. The y of a point is checked by the tests themselves.
        if (!p->IsCylinder() && p->GetLocation().x > 3.5f && p->GetLocation().x < 4.5f + length) near.push_back(p);
    }
    return near;
}

CodeWorld OpenFloor() {
    CodeWorld map;
    map.AddResource("field.qob", 3);
    // Two columns make a single quad with no wall on it, and the build finds no cover there.
    // Whatever points a test sees come from its own cylinders or its own CreateCoverPoint calls.
    map.AddFloor({0.0f, 30.0f}, 30.0f);
    return map;
}

}  // namespace

TEST(CoverPoints, AWallGivesPairsByItsLength) {
    struct Case {
        float length;
        std::size_t points;
        bool middle;
    };
    // Points come in columns of two tiers. A wall of 0.69 is too short for any, 0.8 has one column
    // at its middle (x 4.4), and from 1.0 there is one column near each end: x 4.3 and 4.7 for
    // 1.0, x 4.3 and 5.7 for 2.0.
    for (const Case& c : {Case{0.69f, 0, false}, Case{0.8f, 2, true}, Case{1.0f, 4, false}, Case{2.0f, 4, false}}) {
        const CodeWorld map = tavrin::test::WallWorld(c.length, 2.5f);
        BuiltScene built(map);
        const auto points = AtWall(built, c.length);
        ASSERT_EQ(points.size(), c.points) << "wall " << c.length;
        for (const CoverPoint* p : points) {
            // The wall's near face is at y 20, so the tiers stand at 20 - 0.6 = 19.4 and 20 - 1.3
            // = 18.7.
            const bool first = std::fabs(p->GetLocation().y - 19.4f) < 1e-3f;
            const bool second = std::fabs(p->GetLocation().y - 18.7f) < 1e-3f;
            EXPECT_TRUE(first || second) << "tiers 0.6 and 1.3 off the wall";
            EXPECT_EQ(p->Crouch(), first) << "a first tier crouches behind a high wall";
            EXPECT_EQ(p->Stand(), second) << "its second tier stands";
            EXPECT_NEAR(p->GetLocation().z, 0.0f, 1e-3f);
            EXPECT_TRUE(p->ProvidesCoverFrom(KQVector3(4.0f + c.length / 2, 40.0f, 0.0f), p->GetLocation()))
                << "shields from a threat beyond the wall";
            // The same x with the threat at y 2 puts it on the floor side, where the wall is
            // behind the soldier and shields nothing.
            EXPECT_FALSE(p->ProvidesCoverFrom(KQVector3(4.0f + c.length / 2, 2.0f, 0.0f), p->GetLocation()));
            if (c.middle) {
                EXPECT_NEAR(p->GetLocation().x, 4.0f + c.length / 2, 1e-3f);
            } else {
                // Taking the smaller of the two end distances lets one check serve both columns.
                // For length 2.0 the point at 5.7 is 1.7 from the left end and 0.3 from the right,
                // so 0.3 is compared.
                const float fromEnd = std::fmin(p->GetLocation().x - 4.0f, 4.0f + c.length - p->GetLocation().x);
                EXPECT_NEAR(fromEnd, 0.3f, 1e-3f) << "walked in 0.30 from an end";
            }
        }
    }
}

TEST(CoverPoints, AWallASoldierSeesOverGivesACrouchOnlyFirstTierAlone) {
    const CodeWorld map = tavrin::test::WallWorld(2.0f, 1.2f);
    BuiltScene built(map);
    const auto points = AtWall(built, 2.0f);
    // The same length at height 2.5 gives four points. At 1.2 both columns keep their first tier
    // and nothing is left at 18.7.
    ASSERT_EQ(points.size(), 2u);
    for (const CoverPoint* p : points) {
        EXPECT_NEAR(p->GetLocation().y, 19.4f, 1e-3f);
        EXPECT_TRUE(p->Crouch());
        EXPECT_FALSE(p->Stand());
    }
    // A wall too low to shield a crouching soldier gives nothing.
    const CodeWorld low = tavrin::test::WallWorld(2.0f, 0.5f);
    // This scene replaces the first one as the singleton while both are alive. Locals are
    // destroyed in reverse order, so the first scene is put back before it restores the one that
    // preceded it.
    BuiltScene lowBuilt(low);
    EXPECT_TRUE(AtWall(lowBuilt, 2.0f).empty());
}

TEST(CoverPoints, ACandidateWithinASoldiersRadiusOfAnotherIsRefusedAndTiersLink) {
    const CodeWorld map = tavrin::test::WallWorld(2.0f, 2.5f);
    BuiltScene built(map);
    CoverPointMgr& cover = built.Cover();
    CoverWall wall;
    wall.mLeft = KQVector3(4, 20, 0);
    wall.mRight = KQVector3(6, 20, 0);
    wall.mCenter = KQVector3(5, 20, 0);
    // The wall is described by hand with the same ends as the built one. SetUpWall supplies the
    // normal, and the completed wall is what TryCoverPoint is given below.
    ASSERT_TRUE(cover.SetUpWall(wall));
    EXPECT_NEAR(wall.mNormalOut.y, 1.0f, 1e-4f) << "into the wall, away from the floor";
    CoverPoint* existing = nullptr;
    ASSERT_TRUE(cover.FindCoverPointAt(KQVector3(4.3f, 19.4f, 0.0f), &existing));
    const std::uint32_t before = cover.GetTotalCoverPoints();
    // The candidate at x 4.5 is 0.2 from the existing point at 4.3, well inside a soldier's
    // radius. An invalid reference and an unchanged total together show that nothing was added.
    EXPECT_FALSE(cover.TryCoverPoint(wall, KQVector3(4.5f, 19.4f, 0.0f), 0.5f, CoverPointMgr::kSide_FromLeft).IsValid());
    EXPECT_EQ(cover.GetTotalCoverPoints(), before);
    // A second tier that turns out crouch-only is removed and the first keeps no flag.
    const auto first = cover.CreateCoverPoint(KQVector3(5, 10, 0), 0.0f, {-1, 0}, {1, 0}, false);
    const auto second = cover.CreateCoverPoint(KQVector3(5, 9, 0), 0.0f, {-1, 0}, {1, 0}, true);
    // Both points were created after the total was read, so before + 1 means that one of the two
    // is gone. The second reference must not be used after this call, while the first still
    // resolves.
    cover.LinkTiers(first, second);
    EXPECT_EQ(cover.GetTotalCoverPoints(), before + 1);
    EXPECT_FALSE(cover.Resolve(first)->Crouch());
    EXPECT_FALSE(cover.Resolve(first)->Stand());
}

TEST(CoverPoints, CylindersAreEnlargedCappedAndLoggedWhenTooSmall) {
    CodeWorld map = OpenFloor();
    map.AddCylinder({15, 15, 0}, 0.5f, 0.5f, 0.5f);
    BuiltScene built(map);
    const auto points = built.Points();
    // The cylinder is in all three stance lists, yet it gives two points: one from the upright
    // pass and one from the crouch pass. The prone list adds none. Uncapped, the first radius
    // would be 0.5 + 1.3 = 1.8.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0]->GetRadius(), 1.65f) << "0.5 + 1.3, capped";
    EXPECT_FALSE(points[0]->Crouch());
    EXPECT_FLOAT_EQ(points[1]->GetRadius(), 1.1f) << "0.5 + 0.6 in the crouch pass";
    EXPECT_TRUE(points[1]->Crouch());

    // The capture starts after the build, so the text compared below holds just the lines of the
    // two direct calls.
    tavrin::test::ChannelCapture log(0);
    KQCollisionCylinder skinny;
    // Each refused cylinder breaks one limit at a time: this one is tall enough but thin, the next
    // has the radius accepted above but is too low. The log shows the radius as given, before any
    // enlargement.
    skinny.mRadius = 0.05f;
    skinny.mHeight = 1.8f;
    EXPECT_FALSE(built.Cover().AddCylinderCoverPoint(skinny, 0));
    KQCollisionCylinder shortOne;
    shortOne.mRadius = 0.5f;
    shortOne.mHeight = 0.5f;
    EXPECT_FALSE(built.Cover().AddCylinderCoverPoint(shortOne, 0));
    EXPECT_EQ(log.Text(), "this cylinder is too skinny (0.05) to be included as a cover point\n"
                          "this cylinder is too short (0.5) to be included as a cover point\n");
}

TEST(CoverPoints, TheStandingPlaceBehindACylinderFacesAwayFromTheThreat) {
    BuiltScene built(OpenFloor());
    CoverPointMgr& cover = built.Cover();
    // A radius with zero boundaries makes a cylinder point. A radius of 0 with a left and a right
    // boundary, as on the next line, makes a wall point.
    const CoverPoint* tree = cover.Resolve(cover.CreateCoverPoint({10, 10, 0}, 1.1f, {0, 0}, {0, 0}, false));
    const CoverPoint* wall = cover.Resolve(cover.CreateCoverPoint({20, 10, 0}, 0.0f, {-1, 0}, {1, 0}, false));
    KQVector3 out;
    ASSERT_TRUE(cover.GetCoverPosition(tree, KQVector3(0, 10, 0), out));
    // The place lies on the line from the threat through the tree's centre, on the far side. 1.45
    // from the centre is 0.35 beyond the radius of 1.1.
    EXPECT_NEAR(out.x, 11.45f, 1e-3f) << "1.45 east of a threat to the west";
    EXPECT_NEAR(out.y, 10.0f, 1e-3f);
    // With the threat exactly at the centre there is no direction to stand away from, so the call
    // fails instead of choosing one.
    EXPECT_FALSE(cover.GetCoverPosition(tree, KQVector3(10, 10, 0), out)) << "the threat at the point";
    EXPECT_FALSE(cover.GetCoverPosition(nullptr, KQVector3(0, 0, 0), out));
    // A wall point is itself the standing place, so the position of the threat does not change the
    // answer.
    ASSERT_TRUE(cover.GetCoverPosition(wall, KQVector3(0, 0, 0), out));
    EXPECT_TRUE(out.IsEqual(wall->GetLocation()));
    // From behind the tree the threat lies within its shadow; from beside it, not.
    EXPECT_TRUE(tree->ProvidesCoverFrom(KQVector3(0, 10, 0), KQVector3(11.45f, 10, 0)));
    // Seen from the threat the tree is due east, but a soldier at (10, 25) is about 56 degrees to
    // the north of that, far outside the shadow.
    EXPECT_FALSE(tree->ProvidesCoverFrom(KQVector3(0, 10, 0), KQVector3(10, 25, 0)));
    KQVector3 leftToRight, normalOut;
    EXPECT_FALSE(cover.GetCoverWallDirections(*tree, leftToRight, normalOut));
}

TEST(CoverPoints, TheNearestSearchKeepsItsIncumbentAndShunsTheThreat) {
    BuiltScene built(OpenFloor());
    CoverPointMgr& cover = built.Cover();
    const auto a = cover.CreateCoverPoint({10, 10, 0}, 0.5f, {0, 0}, {0, 0}, false);
    const auto b = cover.CreateCoverPoint({13, 10, 0}, 0.5f, {0, 0}, {0, 0}, false);
    const auto c = cover.CreateCoverPoint({25, 25, 0}, 0.5f, {0, 0}, {0, 0}, false);
    CoverPoint* found = nullptr;
    // The found pointer is read as well as written: whatever it holds on entry is the incumbent to
    // beat. It must be null for a fresh search, which is why the test clears it between the cases.
    EXPECT_TRUE(cover.FindNearestCoverPoint({11, 10, 0}, nullptr, 5.0f, &found, false));
    EXPECT_EQ(found, cover.Resolve(a));
    // An incumbent stays unless a strictly nearer one qualifies.
    found = cover.Resolve(b);
    // True here does not mean that the pointer changed, since the incumbent is kept on a tie.
    // Moving to 11.4 makes it 1.4 against 1.6, and the nearer point takes over.
    EXPECT_TRUE(cover.FindNearestCoverPoint({11.5f, 10, 0}, nullptr, 5.0f, &found, false));
    EXPECT_EQ(found, cover.Resolve(b)) << "1.5 from both: the incumbent stays";
    EXPECT_TRUE(cover.FindNearestCoverPoint({11.4f, 10, 0}, nullptr, 5.0f, &found, false));
    EXPECT_EQ(found, cover.Resolve(a));
    // Within 1.5 of the threat a point never qualifies.
    found = nullptr;
    const KQVector3 threat(9, 10, 0);
    // The nearer point is 1 from the threat at x 9 and is refused, while the one at x 13 is 4 away
    // and qualifies.
    EXPECT_TRUE(cover.FindNearestCoverPoint({11, 10, 0}, &threat, 5.0f, &found, false));
    EXPECT_EQ(found, cover.Resolve(b));
    // Beyond: only points further than the smallest radius; outside the grid nothing.
    found = nullptr;
    // The first two points are 1 and 2 away, inside the smallest radius of 5. The third is about
    // 20.5 away, between 5 and 30.
    EXPECT_TRUE(cover.FindCoverPointBeyond({11, 10, 0}, nullptr, 30.0f, 5.0f, &found, false));
    EXPECT_EQ(found, cover.Resolve(c));
    found = nullptr;
    EXPECT_FALSE(cover.FindNearestCoverPoint({-50, 10, 0}, nullptr, 5.0f, &found, false));
    // A taken point is passed over.
    cover.Resolve(a)->SetTaken(true);
    EXPECT_TRUE(cover.FindNearestCoverPoint({11, 10, 0}, nullptr, 5.0f, &found, false));
    EXPECT_EQ(found, cover.Resolve(b));
}

// A pillar's two stance points stand at one place: the soldier who claims one fills both,
// so a second soldier is sent to the next pillar instead of jostling round the first.
TEST(CoverPoints, APillarsPointsAreClaimedAndFreedTogether) {
    CodeWorld map = OpenFloor();
    map.AddCylinder({15, 15, 0}, 0.5f, 0.5f, 0.5f);
    map.AddCylinder({19, 15, 0}, 0.5f, 0.5f, 0.5f);
    BuiltScene built(map);
    CoverPointMgr& cover = built.Cover();
    ASSERT_EQ(built.Points().size(), 4u);
    CoverPoint* first = nullptr;
    ASSERT_TRUE(cover.FindNearestCoverPoint({14, 15, 0}, nullptr, 10.0f, &first, false));
    // The claim goes through the manager, which fills both stance points. Setting the flag on the
    // point alone would leave its twin free, and the next search would return the same pillar 1
    // away instead of the other one 5 away.
    cover.SetTaken(*first, true);
    CoverPoint* second = nullptr;
    ASSERT_TRUE(cover.FindNearestCoverPoint({14, 15, 0}, nullptr, 10.0f, &second, false));
    EXPECT_NEAR(second->GetLocation().x, 19.0f, 1e-3f) << "the other pillar";
    cover.SetTaken(*first, false);
    second = nullptr;
    ASSERT_TRUE(cover.FindNearestCoverPoint({14, 15, 0}, nullptr, 10.0f, &second, false));
    EXPECT_NEAR(second->GetLocation().x, 15.0f, 1e-3f) << "both freed";
    // A wall's points keep their own claims.
    const auto wallRef = cover.CreateCoverPoint({30, 10, 0}, 0.0f, {-1, 0}, {1, 0}, false);
    // This point has the same location as the one before and differs in its crouch flag. Sharing a
    // place is therefore not enough for a shared claim.
    const auto besideRef = cover.CreateCoverPoint({30, 10, 0}, 0.0f, {-1, 0}, {1, 0}, true);
    cover.SetTaken(*cover.Resolve(wallRef), true);
    EXPECT_FALSE(cover.Resolve(besideRef)->IsTaken());
}

TEST(CoverPoints, TheCorridorSearchTakesTheBestScoredPointOnce) {
    BuiltScene built(OpenFloor());
    CoverPointMgr& cover = built.Cover();
    const auto near = cover.CreateCoverPoint({8, 12, 0}, 0.5f, {0, 0}, {0, 0}, false);
    cover.CreateCoverPoint({20, 12, 0}, 0.5f, {0, 0}, {0, 0}, false);
    CoverCorridor corridor;
    corridor.mA = KQVector2(2, 10);
    corridor.mB = KQVector2(28, 10);
    // Both limits are squared: 4 means 2 from either end and 9 means 3 from the segment. The
    // points at y 12 are 2 off the path and well clear of the ends, so both qualify and the score
    // decides.
    corridor.mMinDistanceSquaredFromEnds = 4.0f;
    corridor.mMaxDistanceSquaredFromSegment = 9.0f;
    corridor.mSearchBox = KQBoundbox(KQVector3(0, 0, -5), KQVector3(30, 30, 5));
    corridor.mAcceptBox = corridor.mSearchBox;
    CoverPoint* choice = nullptr;
    const KQVector3 threat(15, 28, 0);
    EXPECT_TRUE(cover.FindCoverInCorridor(corridor, threat, &choice));
    EXPECT_EQ(choice, cover.Resolve(near)) << "nearest to A, beside the path";
    // The same corridor and choice go back in, so false means no improvement on the earlier
    // result, not an absence of cover.
    EXPECT_FALSE(cover.FindCoverInCorridor(corridor, threat, &choice)) << "nothing better the second time";
}

TEST(CoverPoints, TheStoredBodyComesBackAndAPointOutOfItsCellIsRefused) {
    BuiltScene built(OpenFloor());
    CoverPointMgr& cover = built.Cover();
    cover.CreateCoverPoint({10, 10, 0}, 0.0f, {-1, 0.5f}, {1, 0.5f}, true);
    cover.CreateCoverPoint({25, 5, 0}, 1.2f, {0, 0}, {0, 0}, false);
    CoverPoint* cylinder = nullptr;
    ASSERT_TRUE(cover.FindCoverPointAt({24, 6, 0}, &cylinder)) << "a cylinder matches within 2.5";
    // The claim is set before writing so that the check after reading can show it does not survive
    // the round trip.
    cylinder->SetTaken(true);
    std::ostringstream out;
    cover.Write(out);
    // The copy is not attached to any scene, so its cell layout has to come from the stored body
    // itself.
    CoverPointMgr copy;
    std::istringstream in(out.str());
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(copy.GetNumCells(), cover.GetNumCells());
    EXPECT_EQ(copy.GetCellsAcross(), cover.GetCellsAcross());
    ASSERT_EQ(copy.GetTotalCoverPoints(), 2u);
    CoverPoint* wall = nullptr;
    ASSERT_TRUE(copy.FindCoverPointAt({10, 10, 0}, &wall));
    EXPECT_TRUE(wall->Crouch());
    EXPECT_FLOAT_EQ(wall->GetRightBoundry().y, 0.5f);
    for (std::uint32_t cell = 0; cell < copy.GetNumCells(); ++cell) {
        for (std::uint32_t i = 0; i < copy.GetNumCoverPoints(static_cast<std::int32_t>(cell)); ++i) {
            EXPECT_FALSE(copy.GetCoverPoint(static_cast<std::int32_t>(cell), i)->IsTaken());
        }
    }
    // Moving the wall point's x far away files it in the wrong cell.
    std::string bytes = out.str();
    const float at[2] = {10.0f, 10.0f}, far = 25.0f;
    // The search relies on x and y being stored as adjacent floats in memory order. Overwriting
    // the first four bytes changes x from 10 to 25 and leaves y and the cell it is filed under as
    // they were.
    const std::size_t x = bytes.find(std::string(reinterpret_cast<const char*>(at), 8));
    ASSERT_NE(x, std::string::npos);
    std::memcpy(bytes.data() + x, &far, 4);
    std::istringstream bad(bytes);
    EXPECT_FALSE(copy.Read(bad));
    // The copy held two points from the earlier read. A failed read leaves it empty, not with the
    // old contents or a partial load.
    EXPECT_EQ(copy.GetNumCells(), 0u);
    std::istringstream cut(out.str().substr(0, 40));
    EXPECT_FALSE(copy.Read(cut));
}
