// Destructible objects: their physics built from a destructible-object entry, the master's
// breaking decisions, the break on every system with its push, the stabilising wake-up and
// the mission reset.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/console/ConsoleTestSupport.h"
#include "objects/mapobjects/DestructibleFixture.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysWorld.h"
#include "support/TestDrives.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/SimScenePhysics.h"

namespace objects_test {
namespace {

using plat::phys::kMotion_BoxInertia;
using plat::phys::kMotion_Fixed;

// One section with a fixed post and two boards beside it.
std::vector<SectionLayout> Wall() {
    SectionLayout wall;
    // Each piece gives its half extents and then its place, so a board is 2 x 1 x 0.5 m. The first
    // board reaches from x 0.5 to 2.5 and the post ends at 0.2, which leaves the pieces clear of
    // each other. The order gives the indices used below: 0 is the post, 1 and 2 the boards.
    wall.pieces = {{"post", {0.2f, 0.2f, 1.0f}, {0.0f, 0.0f, 0.0f}},
                   {"board", {1.0f, 0.5f, 0.25f}, {1.5f, 0.0f, 0.0f}},
                   {"board", {1.0f, 0.5f, 0.25f}, {-1.5f, 0.0f, 0.0f}}};
    return {wall};
}

// Names the post alone, with mass 0 and fixed motion, so the wall has an anchor that stays put.
// The boards find no entry and take the defaults, unless a test adds a section for "board".
DestructibleObject WallEntry() {
    DestructibleObject entry = Entry();
    AddSection(entry, "post", 0.0f, kMotion_Fixed);
    return entry;
}

// Builds one section of three pieces without naming any of them in the entry, so the values
// checked on the pieces are defaults. The section's body stands in the world from the start, while
// the pieces' bodies are made but held back.
TEST_F(DestructibleTest, BuildsSectionsPiecesAndTheirBodies) {
    tavrin::test::ChannelCapture artists(2);
    SectionLayout bare;
    bare.name = "bare";
    bare.boxes = false;  // mesh only: the section's body is made of its mesh
    // The two planks share a name but not a size, which lets the lookup at the end show which one
    // it finds. The ghost's last value leaves it without a physics mesh.
    bare.pieces = {{"plank", {1.0f, 0.5f, 0.25f}}, {"plank", {0.5f, 0.5f, 0.5f}}, {"ghost", {0.5f, 0.5f, 0.5f}, {}, false}};
    SimDestructible& object = Make({bare});
    ASSERT_EQ(object.GetNumSections(), 1u);
    object.BuildDestructibleData(Entry(6.0f));
    EXPECT_FLOAT_EQ(object.GetStabilizeTime(), 6.0f);

    const std::string& log = artists.Text();
    std::size_t lines = 0;
    // The search resumes one character past the last match, so it counts the lines instead of
    // finding the same one again. One is expected: the section, made of its mesh, must not add a
    // second to the ghost's.
    for (std::size_t at = log.find(" has no Havok shape!"); at != std::string::npos; at = log.find(" has no Havok shape!", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("Could not find entry for destructible section plank in object shed"), std::string::npos);

    const SimDestructible::Section& section = object.GetSection(0);
    ASSERT_NE(section.mBody, nullptr);
    EXPECT_TRUE(section.mBody->IsInWorld());
    EXPECT_EQ(section.mBody->GetMotionType(), kMotion_Fixed);
    EXPECT_EQ(section.mBody->GetFilterWord(), 0x100u);
    EXPECT_FLOAT_EQ(section.mBody->GetFriction(), 0.8f);
    EXPECT_EQ(section.mBody->GetOwner(), static_cast<ISimBodyOwner*>(&object));
    // The mesh plain as the list, and once more with its surface for the shots.
    ASSERT_NE(section.mShape, nullptr);
    EXPECT_EQ(section.mShape->GetNumChildren(), 1);
    ASSERT_EQ(section.mShape->GetNumPropShapes(), 1);
    EXPECT_EQ(section.mShape->GetPropIndex(0), BoxModel::kSurface);

    // A 2 x 1 x 0.5 piece without an entry: the defaults.
    const plat::phys::RigidBody* plank = section.mPieces[0].mBody;
    ASSERT_NE(plank, nullptr);
    EXPECT_FALSE(plank->IsInWorld()) << "pieces wait for the break";
    // The defaults are a mass of 3.5, box inertia and the dampings, restitution and friction
    // below. Other tests lean on these numbers to tell a default from a value read out of an
    // entry.
    EXPECT_NEAR(plank->GetMass(), 3.5f, 1e-4f);
    EXPECT_EQ(plank->GetMotionType(), kMotion_BoxInertia);
    EXPECT_FLOAT_EQ(plank->GetLinearDamping(), 0.2f);
    EXPECT_FLOAT_EQ(plank->GetAngularDamping(), 0.2f);
    EXPECT_FLOAT_EQ(plank->GetRestitution(), 0.05f);
    EXPECT_FLOAT_EQ(plank->GetFriction(), 0.8f);
    EXPECT_EQ(plank->GetFilterWord(), 0x100u);
    float inertia[3];
    plank->GetLocalInertia(inertia);
    // A box's inertia about x is m / 12 * (y² + z²) over its full sides. With sides of 1 and 0.5
    // that is 3.5 / 12 * 1.25, about 0.365; using the half extents would give a quarter of it.
    EXPECT_NEAR(inertia[0], 3.5f / 12.0f * (1.0f + 0.25f), 1e-3f) << "the volume's inertia";
    // The box of the model's bounds, its mesh for the shots.
    EXPECT_EQ(section.mPieces[0].mShape->GetNumPropShapes(), 1);
    // Where it rests: its place in the section, in the world.
    float p[3];
    plank->GetPosition(p);
    // The plank has no offset of its own in the layout, so the height of 1 comes from where the
    // section stands. A body left in the section's frame would read 0.
    EXPECT_FLOAT_EQ(p[2], 1.0f);
    EXPECT_EQ(section.mPieces[2].mBody, nullptr) << "no physics mesh, no body";
    EXPECT_EQ(object.FindPieceIndex(KQString("plank"), 0), 0) << "the first of two of a name";
    // Names match by exact case, and a section index past the last one gives kNoPiece instead of
    // reading beyond the list.
    EXPECT_EQ(object.FindPieceIndex(KQString("Plank"), 0), SimDestructible::kNoPiece);
    EXPECT_EQ(object.FindPieceIndex(KQString("plank"), 1), SimDestructible::kNoPiece);
}

TEST_F(DestructibleTest, EntryValuesAndTheirDefaults) {
    tavrin::test::ChannelCapture artists(2);
    SimDestructible& object = Make(Wall());
    // A negative stabilise time is refused with a line in the log and replaced by 10 seconds.
    DestructibleObject entry = Entry(-3.0f);
    AddSection(entry, "post", 0.0f, kMotion_Fixed);
    AddSection(entry, "board", 40.0f, 3);  // a stabilised sphere: the layer's sphere
    AddSection(entry, "board", 99.0f, kMotion_Fixed);  // the second of a name is never read
    object.BuildDestructibleData(entry);
    EXPECT_FLOAT_EQ(object.GetStabilizeTime(), 10.0f);
    EXPECT_NE(artists.Text().find("bad StabilizeTime"), std::string::npos);
    EXPECT_EQ(PieceBody(0, 0)->GetMotionType(), kMotion_Fixed);
    const plat::phys::RigidBody* board = PieceBody(0, 1);
    EXPECT_EQ(board->GetMotionType(), plat::phys::kMotion_SphereInertia);
    EXPECT_NEAR(board->GetMass(), 40.0f, 1e-3f);
    // The 0.1 here and the 0.25 below are the entry's own values. The defaults are 0.2 and 0.05,
    // so these two checks show that the entry was really read.
    EXPECT_FLOAT_EQ(board->GetLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(board->GetRestitution(), 0.25f);

    // Values that are not numbers, or a negative mass, take the defaults with a line.
    SimDestructible& again = Make(Wall());
    // PieceBody is given a section and a piece but no object, so the checks below are about the
    // wall made last: its board must weigh 3.5, not the 40 of the first wall.
    DestructibleObject bad = Entry();
    AddSection(bad, "board", -5.0f, kMotion_BoxInertia);
    // NaN fails every ordered comparison, so a test for "less than zero" alone would let it
    // through. The mass and the damping are bad in different ways, and each is replaced and
    // reported by itself.
    bad.mSections[0].mLinearDamping = std::nanf("");
    artists.Clear();
    again.BuildDestructibleData(bad);
    EXPECT_NEAR(PieceBody(0, 1)->GetMass(), 3.5f, 1e-4f);
    EXPECT_FLOAT_EQ(PieceBody(0, 1)->GetLinearDamping(), 0.2f);
    EXPECT_NE(artists.Text().find("has a bad Mass"), std::string::npos);
    EXPECT_NE(artists.Text().find("has a bad LinearDamping"), std::string::npos);
}

// Springs and breakables are parallel lists with one slot for each constraint of the entry, in the
// entry's order. A slot keeps its index even when nothing could be made for it, so code walking
// these lists has to expect null.
TEST_F(DestructibleTest, ConstraintsTieThePiecesTheyName) {
    tavrin::test::ChannelCapture artists(2);
    SimDestructible& object = Make(Wall());
    DestructibleObject entry = WallEntry();
    AddConstraint(entry, "board", "post", -1.0f);
    AddConstraint(entry, "post", "beam", 50.0f);
    AddConstraint(entry, "post", "board", 50.0f);
    object.BuildDestructibleData(entry);
    const SimDestructible::Section& section = object.GetSection(0);
    ASSERT_EQ(section.mSprings.size(), 3u);
    ASSERT_NE(section.mSprings[0], nullptr);
    // A threshold of -1 gives a plain spring with no breakable around it, while the 50 of the
    // third constraint gives one that can part.
    EXPECT_EQ(section.mBreakables[0], nullptr);
    // The name "board" fits two pieces, and the first is taken. Its centre is at x 1.5 and the
    // post's at 0, so the rest length is 1.5.
    EXPECT_NEAR(section.mSprings[0]->GetSpringLength(), 1.5f, 1e-4f) << "between the centres of mass";
    EXPECT_EQ(section.mSprings[1], nullptr) << "a missing piece leaves its slot empty";
    EXPECT_EQ(section.mBreakables[1], nullptr);
    EXPECT_NE(artists.Text().find("Constraint refers to body beam which is not in the object shed"), std::string::npos);
    ASSERT_NE(section.mBreakables[2], nullptr);
    EXPECT_FLOAT_EQ(section.mBreakables[2]->GetThreshold(), 50.0f);
    EXPECT_EQ(scene_.GetPhysics()->GetHavokWorld()->GetNumConstraints(), 0) << "not in the world until the break";
}

// A board of 40 kg swinging down from the fixed post on its rod: the rod's impulse grows as
// it swings, to about 19 a step at the bottom.
TEST_F(DestructibleTest, BreakableSpringsPartAboveTheirThreshold) {
    // Zero and negative thresholds both mean a spring that cannot part; zero does not mean "parts
    // at once". The other two lie on either side of the impulse of about 19: 5 is passed during
    // the swing, 500 is not reached.
    const struct {
        float threshold;
        bool parts;
    } cases[] = {{-1.0f, false}, {0.0f, false}, {5.0f, true}, {500.0f, false}};
    for (const auto& c : cases) {
        SimDestructible& object = Make(Wall());
        DestructibleObject entry = WallEntry();
        AddSection(entry, "board", 40.0f, kMotion_BoxInertia);
        AddConstraint(entry, "post", "board", c.threshold);
        object.BuildDestructibleData(entry);
        // The point is far from the wall and the impulse is zero, so the pieces are released
        // without a push and gravity alone loads the rod.
        Deliver(kMsgID_DestroySimDestructible, KQVector3(50, 50, 50), 0.0f);
        // Sixty steps of 0.016 s give the board almost a second to swing. The physics is stepped
        // directly because the object's own update has no part in a spring parting.
        for (int i = 0; i < 60; ++i) scene_.GetPhysics()->Step(0.016f);
        float post[3], board[3];
        PieceBody(0, 0)->GetPosition(post);
        PieceBody(0, 1)->GetPosition(board);
        const float distance = (KQVector3(board[0], board[1], board[2]) - KQVector3(post[0], post[1], post[2])).Length();
        // The rod holds the centres 1.5 m apart, and the extra 0.2 m leaves room for the solver's
        // stretch. A board that has come loose is well beyond that by now.
        EXPECT_EQ(distance > 1.7f, c.parts) << "threshold " << c.threshold << " at " << distance;
        const plat::phys::BreakableConstraint* breakable = object.GetSection(0).mBreakables[0];
        // The pointer is tested first because a spring that cannot part may have no breakable at
        // all; that counts as not broken.
        EXPECT_EQ(breakable && breakable->IsBroken(), c.parts);
    }
}

// Follows one object through refusal, the BigShot override, permission, the break and its delayed
// push. Deciding and breaking are separate: a shot makes the master send a message, and the object
// breaks when that message is delivered, which the test does by hand.
TEST_F(DestructibleTest, TheMasterDecidesAndEverySystemBreaks) {
    SimDestructible& object = Make(Wall());
    object.BuildDestructibleData(WallEntry());
    // Never allowed: a bullet mark, nothing breaks.
    float energy = 1.0f;
    GunshotHit hit;
    // The point is about 1.6 m from the first board's centre and 4.5 m from the second's, so a
    // reach of 3 m takes in one and not the other. It lies at y -0.5, which makes the push on the
    // first board go towards positive y.
    hit.mPoint = KQVector3(3.0f, -0.5f, 1.0f);
    hit.mNormal = KQVector3(0.0f, -1.0f, 0.0f);
    object.ApplyGunshot(hit, energy);
    EXPECT_EQ(effects_.holes.size(), 1u);
    EXPECT_EQ(sent_.Count(kMsgID_DestroySimDestructible), 0u);
    EXPECT_FALSE(object.CanBeDamaged());
    object.ApplyNearbyExplosion(hit.mPoint, true);
    EXPECT_EQ(sent_.Count(kMsgID_DestroySimDestructible), 0u);

    // BigShot: its impulse, or the one it was given.
    SimDestructible::SetBigShot(true, SimDestructible::kDefaultBigShotImpulse);
    // BigShot overrides the missing permission: the same shot that left a mark a moment ago now
    // sends the destroy message, carrying BigShot's 1500.
    object.ApplyGunshot(hit, energy);
    ASSERT_EQ(sent_.Count(kMsgID_DestroySimDestructible), 1u);
    EXPECT_FLOAT_EQ(sent_.Last(kMsgID_DestroySimDestructible)->GetPayloadFloat(2), 1500.0f);
    KQConsole& console = tavrin::test::ReadyConsole();
    console.SetRestrictionMask(0);
    console.Execute(false, "%s", "BigShot 700");
    // The console command writes the same static impulse that SetBigShot does.
    EXPECT_FLOAT_EQ(SimDestructible::GetBigShotImpulse(), 700.0f);
    // The switch and its impulse are static and outlive this object. Left on, they would let shots
    // break destructibles in the steps and tests that follow.
    SimDestructible::SetBigShot(false, 1500.0f);
    sent_.Clear();

    // Allowed at 400: one destroy message, with the shot's point and that impulse.
    Deliver(kMsgID_ObjectAllowGunshotDamage, KQVector3(), 400.0f);
    // The permission message brings its own impulse of 400, and the destroy message must pass that
    // on instead of BigShot's 1500.
    EXPECT_TRUE(object.CanBeDamaged());
    object.ApplyGunshot(hit, energy);
    ASSERT_EQ(sent_.Count(kMsgID_DestroySimDestructible), 1u);
    const KQGameMessage* destroy = sent_.Last(kMsgID_DestroySimDestructible);
    EXPECT_EQ(destroy->GetPayloadUInt(0), kObjectID);
    EXPECT_FLOAT_EQ(destroy->GetPayloadFloat(2), 400.0f);
    DeliverLastDestroy();
    EXPECT_TRUE(object.IsDestroyed());
    EXPECT_EQ(scripts_.destroyed.size(), 1u);
    const SimDestructible::Section& section = object.GetSection(0);
    // The break trades bodies: the section's whole body leaves the world as the pieces enter it.
    // If both stayed, they would overlap and throw each other apart.
    EXPECT_FALSE(section.mBody->IsInWorld());
    EXPECT_TRUE(PieceBody(0, 0)->IsInWorld());
    EXPECT_TRUE(PieceBody(0, 1)->IsInWorld());
    EXPECT_EQ(section.mNode->GetNode()->GetNumberOfPartGroups(), 1);
    // Broken, a shot marks it and sends nothing.
    object.ApplyGunshot(hit, energy);
    EXPECT_EQ(sent_.Count(kMsgID_DestroySimDestructible), 1u);
    // Two marks from four shots: the one before permission and this one after the break. The two
    // shots that sent a destroy message left none.
    EXPECT_EQ(effects_.holes.size(), 2u);

    // The push comes in the update after the pieces were stepped once: within 3 m of the
    // point, away from it.
    object.Update();
    EXPECT_FLOAT_EQ(Velocity(PieceBody(0, 1)).y, 0.0f) << "not in the update of the break";
    Run(16);
    // Kept for the second delivery below, whose push must add to this velocity.
    const KQVector3 near = Velocity(PieceBody(0, 1));
    EXPECT_GT(near.y, 0.5f) << "pushed away from the shot";
    EXPECT_FLOAT_EQ(Velocity(PieceBody(0, 2)).y, 0.0f) << "3 m and more away";
    // The impulse time is negative once the push has been given, so later updates do not repeat
    // it.
    EXPECT_LT(object.GetImpulseTime(), 0.0f);

    // Another destroy message only pushes again; the scripts hear of one break.
    DeliverLastDestroy();
    EXPECT_GT(Velocity(PieceBody(0, 1)).y, near.y + 0.5f);
    EXPECT_EQ(scripts_.destroyed.size(), 1u);
}

// Plays a client, system 1, receiving the same three messages from another client and then from
// the master, system 0. What a message grants stays granted, so the refused rows have to come
// first or they could not be told from the accepted ones.
TEST_F(DestructibleTest, OnlyTheMasterBreaksAndAllows) {
    SimDestructible& object = Make(Wall());
    object.BuildDestructibleData(WallEntry());
    const struct {
        std::uint16_t id;
        KQSystemIDValue sender;
        bool takes;
    } cases[] = {
        {kMsgID_ObjectAllowExplosionDamage, 2, false}, {kMsgID_ObjectAllowGunshotDamage, 2, false},
        {kMsgID_DestroySimDestructible, 2, false},     {kMsgID_ObjectAllowExplosionDamage, 0, true},
        {kMsgID_ObjectAllowGunshotDamage, 0, true},    {kMsgID_DestroySimDestructible, 0, true},
    };
    BeSystem(1);
    for (const auto& c : cases) {
        Deliver(c.id, KQVector3(1, 0, 1), 300.0f, c.sender);
        const bool took = c.id == kMsgID_DestroySimDestructible ? object.IsDestroyed()
                          : c.id == kMsgID_ObjectAllowExplosionDamage ? object.IsExplosionAllowed()
                                                                      : object.IsGunshotAllowed();
        EXPECT_EQ(took, c.takes) << "message " << c.id << " from system " << c.sender;
    }
    EXPECT_FLOAT_EQ(object.GetExplosionImpulse(), 300.0f);
}

TEST_F(DestructibleTest, BlastsBreakWhereAllowedAndAPieceOnThePointIsNotPushed) {
    SimDestructible& object = Make(Wall());
    object.BuildDestructibleData(WallEntry());
    // This is exactly the first board's centre. The second board's centre is at x -1.5, 3 m away,
    // which puts it on the very edge of the push's reach.
    const KQVector3 onBoard(1.5f, 0.0f, 1.0f);
    object.ApplyExplosion(nullptr, nullptr, 0, false, false, true, true, nullptr, 1.0f, onBoard, KQVector3(), true);
    EXPECT_EQ(sent_.Count(kMsgID_DestroySimDestructible), 0u) << "not allowed";
    Deliver(kMsgID_ObjectAllowExplosionDamage, KQVector3(), 1000.0f);
    // The false says that the blast does not reach the object; permission alone is not enough to
    // break it.
    object.ApplyNearbyExplosion(onBoard, false);
    EXPECT_EQ(sent_.Count(kMsgID_DestroySimDestructible), 0u) << "a nearby blast that does not reach";
    object.ApplyExplosion(nullptr, nullptr, 0, false, false, true, true, nullptr, 1.0f, onBoard, KQVector3(), true);
    ASSERT_EQ(sent_.Count(kMsgID_DestroySimDestructible), 1u);
    DeliverLastDestroy();
    Run(16);
    // The first run steps the new pieces, and the push may wait for the update after it, so a
    // single run would be too early to measure.
    Run(16);
    const KQVector3 centred = Velocity(PieceBody(0, 1));
    // From its own centre there is no direction to push in, and normalising a zero vector would
    // give NaN. The board must come out with no sideways speed.
    EXPECT_NEAR(centred.x, 0.0f, 1e-3f) << "a piece centred on the point gets nothing";
    EXPECT_LT(Velocity(PieceBody(0, 2)).x, -0.5f) << "the far board, 3 m off, is reached";
    EXPECT_FLOAT_EQ(Velocity(PieceBody(0, 0)).x, 0.0f) << "the fixed post stays";
}

TEST_F(DestructibleTest, PiecesWakeAfterTheStabiliseTimeAndWithTheFirst) {
    SimDestructible& object = Make(Wall());
    DestructibleObject entry = WallEntry();
    entry.mStabilizeTime = 10.0f;
    object.BuildDestructibleData(entry);
    // No push and a distant point, so nothing but the stabilise timer can wake the pieces put to
    // sleep below.
    Deliver(kMsgID_DestroySimDestructible, KQVector3(50, 50, 50), 0.0f);
    Run(16);
    // Starts at 1 because piece 0 is the fixed post.
    for (std::uint32_t j = 1; j < 3; ++j) PieceBody(0, j)->Deactivate();
    for (int i = 0; i < 50; ++i) Run(100);
    EXPECT_FALSE(PieceBody(0, 1)->IsActive()) << "still settling";
    // The first fifty runs of 100 ms make 5 s, half the time. These fifty-one bring the total to
    // just over 10.1 s, past the limit whatever the rounding.
    for (int i = 0; i < 51; ++i) Run(100);
    EXPECT_TRUE(PieceBody(0, 1)->IsActive()) << "10 s on, all are woken";
    EXPECT_TRUE(PieceBody(0, 2)->IsActive());
    // Negative means that the settling time is over, after which the waking follows the first
    // piece.
    EXPECT_LT(object.GetDestroyTime(), 0.0f);
    // From then on the first piece's waking wakes them all; switching physics on does too.
    PieceBody(0, 2)->Deactivate();
    Run(16);
    EXPECT_TRUE(PieceBody(0, 2)->IsActive()) << "the fixed first piece counts as awake";
    PieceBody(0, 2)->Deactivate();
    object.ActivatePieces();
    EXPECT_TRUE(PieceBody(0, 2)->IsActive());
}

TEST_F(DestructibleTest, AMissionResetPutsItBackTogether) {
    SimDestructible& object = Make(Wall());
    DestructibleObject entry = WallEntry();
    AddConstraint(entry, "board", "post", 5.0f);
    AddConstraint(entry, "post", "board", -1.0f);
    object.BuildDestructibleData(entry);
    plat::phys::World* world = scene_.GetPhysics()->GetHavokWorld();
    const std::int32_t bodies = world->GetNumBodies();

    // Unbroken: no constraint is in the world to take out; the springs are made again.
    object.RestoreDestructible(entry);
    // Springs of an unbroken object are not in the world, so the reset must replace them without
    // trying to remove them from it.
    EXPECT_EQ(world->GetNumConstraints(), 0);
    EXPECT_EQ(world->GetNumBodies(), bodies);
    ASSERT_NE(object.GetSection(0).mSprings[0], nullptr);

    Deliver(kMsgID_DestroySimDestructible, KQVector3(1.5f, -1.0f, 1.0f), 400.0f);
    EXPECT_EQ(world->GetNumConstraints(), 2);
    // One section body leaves and three pieces enter, so the count rises by two. The two springs
    // join at the same moment.
    EXPECT_EQ(world->GetNumBodies(), bodies - 1 + 3);
    Run(16);
    // Gives the push time to act and the pieces time to move, so that the reset has positions and
    // velocities to undo.
    Run(500);
    const int cleared = effects_.cleared;
    object.RestoreDestructible(entry);
    EXPECT_FALSE(object.IsDestroyed());
    EXPECT_FALSE(object.GetSection(0).mBody->GetFilterWord() != 0x100u);
    EXPECT_TRUE(object.GetSection(0).mBody->IsInWorld());
    EXPECT_EQ(world->GetNumBodies(), bodies);
    EXPECT_EQ(world->GetNumConstraints(), 0);
    EXPECT_GT(effects_.cleared, cleared) << "no effects left on the node";
    const plat::phys::RigidBody* board = PieceBody(0, 1);
    EXPECT_FALSE(board->IsInWorld());
    // The filter word of a piece differs after a reset: 0 here against 0x100 when first built. The
    // section's body keeps 0x100.
    EXPECT_EQ(board->GetFilterWord(), 0u) << "a reset piece's filter word";
    float p[3];
    board->GetPosition(p);
    EXPECT_NEAR(p[0], 1.5f, 1e-4f) << "back at its rest frame";
    EXPECT_NEAR(p[2], 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Velocity(board).LengthSquared(), 0.0f);
    EXPECT_EQ(board->GetOwner(), static_cast<ISimBodyOwner*>(&object));
    // It breaks again as it did the first time, its springs new.
    Deliver(kMsgID_DestroySimDestructible, KQVector3(1.5f, -1.0f, 1.0f), 400.0f);
    EXPECT_TRUE(object.IsDestroyed());
    EXPECT_EQ(world->GetNumConstraints(), 2);
    // The reset clears the destroyed flag, so a second break is reported to the scripts anew,
    // unlike a repeated message to an object still broken.
    EXPECT_EQ(scripts_.destroyed.size(), 2u);
}

TEST_F(DestructibleTest, WithoutSectionsNothingIsBuilt) {
    tavrin::test::ChannelCapture artists(2);
    SimDestructible& object = Make({});
    EXPECT_EQ(object.GetNumSections(), 0u);
    EXPECT_NE(artists.Text().find("Destructible object shed's has no model node children"), std::string::npos);
    object.BuildDestructibleData(Entry());
    EXPECT_NE(artists.Text().find("SimDestructible::BuildHavokData: object shed has no intact nodes"), std::string::npos);
    // With no section there is no first piece to look at, so the break, the push and the waking
    // must all cope with empty lists. The object still counts as destroyed.
    Deliver(kMsgID_DestroySimDestructible, KQVector3(), 100.0f);
    EXPECT_TRUE(object.IsDestroyed());
    object.Update();
}

TEST_F(DestructibleTest, TheStateCarriesItsTimeAndFlag) {
    SimDestructibleState state;
    state.mTime = 2.5f;
    state.mDestroyed = true;
    std::stringstream stream;
    state.Write(stream);
    // Four bytes of float and one byte of flag, with no padding between or after them.
    EXPECT_EQ(stream.str().size(), 5u);
    SimDestructibleState read;
    read.Read(stream);
    EXPECT_FLOAT_EQ(read.mTime, 2.5f);
    EXPECT_TRUE(read.mDestroyed);
    // Two bytes cannot fill the float, so the read must leave the stream failed for the caller to
    // notice.
    std::stringstream shortStream(std::string("\x01\x02", 2));
    read.Read(shortStream);
    EXPECT_TRUE(shortStream.fail());
    bus_test::MessageRef msg(kMsgID_UpdateSimDestructible);
    state.WriteToMessage(msg.get());
    EXPECT_EQ(msg->GetMessageID(), kMsgID_UpdateSimDestructible);
    // The message carries its ID and nothing else; the time and the flag travel in the stream form
    // alone.
    EXPECT_EQ(msg->GetPayloadCount(), 0u);
    EXPECT_FALSE(read.CopyIfChanged(&state));
    read.Clear();
    EXPECT_FALSE(read.mDestroyed);
}

}  // namespace
}  // namespace objects_test
