/*
 * Takes a placed object from its model's property text through damage, destruction, reset and the
 * saved-game stream. The text sets the starting values; shots, blasts and impacts are then weighed
 * against them and reported in a damage message with a flags byte. Nothing is destroyed by sending
 * that message: the tests hand it back to an object, standing in for each system's simulation.
 * Most cases run from tables, each row with a new object under its own id, because the fixture
 * keeps the objects until the end and the object manager finds them by id.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/math/KQRandom.h"
#include "data/equipment/ExplosionData.h"
#include "objects/mapobjects/MapObjectFixture.h"
#include "objects/mapobjects/SimDynamic.h"

namespace objects_test {
namespace {

// One property text and the fields it must lead to. Fields the text does not mention are listed
// too, so a key that spills into another field fails its row.
struct PropertyCase {
    const char* text;
    std::int32_t category;
    float hitPoints;
    float resistance;
    float loss;
    CollisionType type2D;
    CollisionType type3D;
    std::uint32_t debris;
};

// The first row has no keys and shows the defaults: category 0, one hit point, no resistance, a
// loss of 1 and no collision. Unknown values such as "granite" and "glass" must leave those
// defaults alone, and a carriage return before the line feed must not become part of the value.
TEST_F(MapObjectTest, ThePropertyTextSetsEachField) {
    const PropertyCase cases[] = {
        {"crate", 0, 1.0f, 0.0f, 1.0f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"destroycatagory=medium\n", 1, 10.0f, 0.0f, 1.0f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"destroycatagory=heavy\r\n", 2, 30.0f, 0.0f, 1.0f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"destroycatagory=extraheavy\n", 3, 60.0f, 0.0f, 1.0f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"destroycatagory=indestructible\n", 4, 100.0f, 0.0f, 1.0f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"destroycatagory=granite\n", 0, 1.0f, 0.0f, 1.0f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"penetrationType=standardGlass\n", 0, 1.0f, 10.0f, 0.05f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"penetrationType=concrete\n", 0, 1.0f, 1500.0f, 100.0f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"penetrationType=hollowThickWood\n", 0, 1.0f, 325.0f, 0.5f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"penetrationType=glass\n", 0, 1.0f, 0.0f, 1.0f, kInvalidCollisionType, kInvalidCollisionType, 0},
        {"collision2d=box\ncollision3d=polygon\n", 0, 1.0f, 0.0f, 1.0f, kBoxCollisionType, kPolygonCollisionType, 0},
        {"collision2d=cylinder\n", 0, 1.0f, 0.0f, 1.0f, kCylinderCollisionType, kInvalidCollisionType, 0},
        {"debris=a.prj\ndebris=b.prj\ndebris=c.prj\n", 0, 1.0f, 0.0f, 1.0f, kInvalidCollisionType,
         kInvalidCollisionType, 3},
    };
    std::uint32_t id = 100;
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.text);
        SimDynamic& object = Make(c.text, KQVector3(2.0f, 0.0f, 0.0f), true, id++);
        EXPECT_EQ(object.GetDestroyCategory(), c.category);
        EXPECT_FLOAT_EQ(object.GetHitPoints(), c.hitPoints);
        EXPECT_FLOAT_EQ(object.GetPenetrationResistance(), c.resistance);
        EXPECT_FLOAT_EQ(object.GetPenetrationLoss(), c.loss);
        EXPECT_EQ(object.Get2DCollisionType(), c.type2D);
        EXPECT_EQ(object.GetCollisionType(), c.type3D);
        EXPECT_EQ(object.GetDebrisNames().Size(), c.debris);
        EXPECT_EQ(object.GetRoom(), room_) << "the actor's room by its name";
        EXPECT_EQ(object.GetNode()->GetNodeFlag(), 1u);
    }
    SimDynamic& cylinder = Make("collision2d=cylinder\n", KQVector3(0.0f, 0.0f, 0.0f), true, id++);
    // Both sizes come from the model's box, which is 1 m high and reaches 0.5 m to each side,
    // since the text gives no numbers for a cylinder.
    EXPECT_FLOAT_EQ(cylinder.GetCollisionHeight(), 1.0f);
    EXPECT_FLOAT_EQ(cylinder.GetCollisionRadius(), 0.5f);
    SimDynamic& debris = Make("debris=a.prj\ndebris=b.prj\n", KQVector3(0.0f, 0.0f, 0.0f), true, id++);
    // Names keep the order of the text, which decides the order of the pieces when the object
    // breaks.
    EXPECT_EQ(debris.GetDebrisNames()[1], "b.prj");
    SimDynamic& disabled = Make("startsdisabled\n", KQVector3(0.0f, 0.0f, 0.0f), true, id++);
    // This key stands alone, without a value. The current state and the starting state are
    // separate, because a reset has to know how the object began.
    EXPECT_TRUE(disabled.IsDisabled());
    EXPECT_TRUE(disabled.StartsDisabled());
}

// The two objects differ in one key, so whatever happens to one and not the other comes from
// "endsdisabled". They go through the same steps, and the difference shows after the animation has
// ended.
TEST_F(MapObjectTest, AnAnimationStartsAndEndsOnTheNextRunThenEndsDisabledDisables) {
    SimDynamic& plain = Make("specialfx=fall.anm\nstartsanimating\n", KQVector3(2.0f, 0.0f, 0.0f), true, 101);
    SimDynamic& ending = Make("specialfx=fall.anm\nstartsanimating\nendsdisabled\n");
    for (SimDynamic* object : {&plain, &ending}) {
        EXPECT_TRUE(object->HasAnimation());
        EXPECT_EQ(object->GetAnimationName(), "fall.anm");
        EXPECT_TRUE(object->IsAnimating()) << "set at start";
        EXPECT_LE(object->GetNextBroadcastTime(), Now()) << "and broadcast at once";
        // Moves the clock on before the update, so the end of the animation is found in a later
        // frame than its start.
        Frame(16);
        object->Update();
        EXPECT_FALSE(object->IsAnimating()) << "no animation data: it ends on the next run";
    }
    EXPECT_FALSE(plain.IsDisabled());
    EXPECT_TRUE(ending.IsDisabled());
}

TEST_F(MapObjectTest, TheFlagsGoOutOnlyWhenTheyChange) {
    SimDynamic& object = Make("crate");
    EXPECT_GT(object.GetNextBroadcastTime(), Now() + 1000.0f) << "no periodic broadcast";
    // Remembered so that setting a flag to the value it already has can be shown to schedule
    // nothing. A real change brings the time forward to now, which sends it at the next chance.
    const float next = object.GetNextBroadcastTime();
    object.SetAnimating(false);
    EXPECT_FLOAT_EQ(object.GetNextBroadcastTime(), next) << "nothing changed";
    object.SetAnimating(true);
    EXPECT_LE(object.GetNextBroadcastTime(), Now());

    // The object manager's snapshot takes the flags only when asked to broadcast.
    SimDynamicState snapshot;
    snapshot.SetOnlyIfChanged(1);
    // The flags do differ at this point, yet the snapshot refuses them and reports no update. With
    // the setting at 0 the same call takes them over.
    EXPECT_FALSE(snapshot.UpdateFrom(object.GetDynamicState()));
    snapshot.SetOnlyIfChanged(0);
    EXPECT_TRUE(snapshot.UpdateFrom(object.GetDynamicState()));
    EXPECT_EQ(snapshot.mFlags, SimDynamicState::kFlag_Animating);
    // The message belongs to the caller, who has to release it; the one made by hand further down
    // is released in the same way.
    KQGameMessage* msg = snapshot.BuildUpdateMessage(kObjectID);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetMessageID(), kMsgID_UpdateSimDynamic);
    EXPECT_EQ(msg->GetPayloadUChar(1), SimDynamicState::kFlag_Animating);
    // Another console takes the update as the registry builds it (the id long) and as a
    // peer may send it (the id in the other 32-bit class).
    SimDynamicState received;
    EXPECT_TRUE(received.IsValid(msg));
    received.ReadFromMessage(msg);
    EXPECT_EQ(received.mFlags, SimDynamicState::kFlag_Animating);
    msg->Release();
    KQGameMessage* other = KQGameMessage::Create(kMsgID_UpdateSimDynamic);
    other->AddPayload(static_cast<unsigned int>(kObjectID));
    // Zero flags here, after the animating flag arrived in the first message, show that a read
    // replaces the old flags and does not add to them.
    other->AddPayload(static_cast<unsigned char>(0));
    EXPECT_TRUE(received.IsValid(other));
    received.ReadFromMessage(other);
    EXPECT_EQ(received.mFlags, 0);
    other->Release();
}

// --- Damage

struct GunshotCase {
    const char* what;
    const char* text;
    float energyIn;
    float energyOut;
    bool sent;
    std::uint8_t flags;
    float hitPoints;
};

TEST_F(MapObjectTest, GunshotsWeighEnergyAgainstResistance) {
    const GunshotCase cases[] = {
        {"a light object, one penetrating shot", "crate", 1.0f, 0.0f, true, 3, 0.0f},
        {"a heavy object loses no hit points", "destroycatagory=heavy\n", 1.0f, 0.0f, true, 2, 30.0f},
        {"medium: one hit point", "destroycatagory=medium\n", 1.0f, 0.0f, true, 2, 9.0f},
        {"not penetrating: stops, still reported", "penetrationType=concrete\n", 1.0f, 0.0f, true, 2, 1.0f},
        {"no energy: nothing", "crate", 0.0f, 0.0f, false, 0, 1.0f},
        {"through standard glass", "penetrationType=standardGlass\ndestroycatagory=heavy\n", 1.0f, 0.95f, true, 2,
         30.0f},
        {"through thick metal: loss 100", "penetrationType=solidThickMetal\ndestroycatagory=heavy\n", 1.0f, 0.0f,
         true, 2, 30.0f},
        {"a spent shot through glass", "penetrationType=standardGlass\ndestroycatagory=heavy\n", 0.03f, 0.0f, true,
         2, 30.0f},
    };
    std::uint32_t id = 100;
    for (const GunshotCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimDynamic& object = Make(c.text, KQVector3(2.0f, 0.0f, 0.0f), true, id++);
        // The log is not cleared between rows, so each row counts from where the last one left it.
        const std::size_t before = sent_.Count(kMsgID_ControllerDamaged);
        float energy = c.energyIn;
        object.ApplyGunshot(Shot(), energy);
        EXPECT_NEAR(energy, c.energyOut, 1e-6f);
        EXPECT_FLOAT_EQ(object.GetHitPoints(), c.hitPoints);
        EXPECT_EQ(sent_.Count(kMsgID_ControllerDamaged), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(LastFlags(), c.flags);
            // The id was already raised when the object was made, so the object under test has the
            // one before.
            EXPECT_EQ(sent_.Last(kMsgID_ControllerDamaged)->GetPayloadUInt(0), id - 1);
        }
    }
}

// The host decides once, and its single message is then applied on system 0, 1 and 2 in turn. Each
// must reach the same result from the message alone, since the two clients' copies were not shot
// at themselves.
TEST_F(MapObjectTest, OneShotDestroysALightObjectOnEverySystem) {
    SimDynamic& host = Make("collision3d=box\n");
    float energy = 1.0f;
    host.ApplyGunshot(Shot(), energy);
    ASSERT_EQ(LastFlags(), 3);
    for (KQSystemIDValue system : {0, 1, 2}) {
        SCOPED_TRACE(system);
        BeSystem(system);
        // System 0 uses the object that was shot; the others get copies with ids 101 and 102, so
        // the host's stays known under its own.
        SimDynamic& copy = system == 0 ? host : Make("collision3d=box\n", KQVector3(2.0f, 0.0f, 0.0f), true, 100 + system);
        // Delivers the last damage message in the log. The removal messages sent by earlier turns
        // do not get in the way, because the search goes by message ID.
        Deliver(copy);
        EXPECT_TRUE(copy.IsDestroyed());
        EXPECT_TRUE(copy.GetNode()->GetStateFlag()) << "hidden";
        EXPECT_EQ(copy.GetCollisionType(), kInvalidCollisionType);
    }
    EXPECT_EQ(scripts_.destroyed.size(), 3u) << "the trigger once on each system";
    EXPECT_EQ(sent_.Count(kMsgID_GameObjectRemoveFromScene), 3u) << "a map object leaves the scene";
    EXPECT_EQ(sent_.Count(kMsgID_DeleteGameObject), 0u);

    // A second destroying message: no second trigger, but a bullet hole on a polygon object
    // (an animated one keeps its collision when destroyed).
    SimDynamic& polygon = Make("collision3d=polygon\nspecialfx=fall.anm\n", KQVector3(2.0f, 0.0f, 0.0f), true, 110);
    // Destroyed directly and without flags, so this first destruction leaves no bullet hole and
    // the one counted below belongs to the second message.
    polygon.Destroy(0, KQVector3(), KQVector3(), KQVector3());
    const std::size_t triggers = scripts_.destroyed.size();
    polygon.ApplyControllerDamage(0, 3, KQVector3(1.5f, 0.0f, 0.5f), KQVector3(-1.0f, 0.0f, 0.0f), KQVector3());
    EXPECT_EQ(scripts_.destroyed.size(), triggers);
    EXPECT_EQ(effects_.holes.size(), 1u);
}

TEST_F(MapObjectTest, AHeavyObjectGetsABulletHoleOnlyOnAPolygon) {
    SimDynamic& polygon = Make("destroycatagory=heavy\ncollision3d=polygon\n");
    SimDynamic& box = Make("destroycatagory=heavy\ncollision3d=box\n", KQVector3(2.0f, 0.0f, 0.0f), true, 101);
    for (SimDynamic* object : {&polygon, &box}) {
        float energy = 1.0f;
        object->ApplyGunshot(Shot(), energy);
        // Has to follow its own shot at once, because the last damage message is the one
        // delivered. After both shots, the first object's message would no longer be the last.
        Deliver(*object);
        EXPECT_FALSE(object->IsDestroyed());
    }
    ASSERT_EQ(effects_.holes.size(), 1u);
    // The shot's point in the world: the box stands at x 2 and reaches 0.5 m towards the shooter,
    // so its face is at 1.5.
    EXPECT_FLOAT_EQ(effects_.holes[0].x, 1.5f);
}

// One blast and the flags it must report. "forced" marks a direct hit, and "fromVehicle" chooses
// who caused the blast.
struct BlastCase {
    const char* what;
    const char* text;
    float radius;
    bool forced;
    bool fromVehicle;
    std::uint8_t flags;
};

// Flag 4 marks a blast. Radius 7 adds 32 and radius 12 adds 64, while radius 5 adds neither; a
// direct hit adds 16, and 1 is added when the object is to be destroyed. Neighbouring rows expect
// different flags (36, 68, 4, 21, 5, 68, 69), so a blast that sends nothing leaves the flags of
// the row before and fails.
TEST_F(MapObjectTest, BlastsSetTheirFlagsAndOnlyAVehicleBreaksTheIndestructible) {
    const BlastCase cases[] = {
        {"radius 7", "destroycatagory=extraheavy\n", 7.0f, false, false, 4 | 32},
        {"radius 12", "destroycatagory=extraheavy\n", 12.0f, false, false, 4 | 64},
        {"radius 5", "destroycatagory=extraheavy\n", 5.0f, false, false, 4},
        {"direct", "destroycatagory=heavy\n", 5.0f, true, false, 4 | 16 | 1},
        {"a light object", "crate", 5.0f, false, false, 4 | 1},
        {"indestructible", "destroycatagory=indestructible\n", 12.0f, false, false, 4 | 64},
        {"indestructible, a vehicle's blast", "destroycatagory=indestructible\n", 12.0f, false, true, 4 | 64 | 1},
    };
    // Answers the one question that sets a vehicle apart. The two indestructible rows are
    // otherwise the same blast on the same object, so the extra 1 comes from this answer.
    struct Vehicle : simulation_test::TestController {
        bool IsSimVehicle() const override { return true; }
    } vehicle;
    std::uint32_t id = 100;
    for (const BlastCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimDynamic& object = Make(c.text, KQVector3(2.0f, 0.0f, 0.0f), true, id++);
        if (c.forced) object.SetHitPoints(30.0f);
        ExplosionData blast;
        blast.SetBlastRadius(c.radius);
        blast.EditCoefficients(0)->mV0 = 1.0f;
        blast.EditCoefficients(0)->mK1 = 5000.0f;
        object.ApplyExplosion(c.fromVehicle ? &vehicle : nullptr, &blast, 0, c.forced, false, false, false, nullptr,
                              1.0f, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), true);
        EXPECT_EQ(LastFlags(), c.flags);
    }
    const std::size_t before = sent_.Count(kMsgID_ControllerDamaged);
    SimDynamic& object = Make("crate", KQVector3(2.0f, 0.0f, 0.0f), true, id++);
    ExplosionData blast;
    // The last argument says whether the damage is applied. When it is false nothing is sent, even
    // for an object light enough to break.
    object.ApplyExplosion(nullptr, &blast, 0, false, false, false, false, nullptr, 1.0f, KQVector3(),
                          KQVector3(1.0f, 0.0f, 0.0f), false);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerDamaged), before) << "not applied";
}

TEST_F(MapObjectTest, ImpactsPenetrateOnlyWithEnergy) {
    SimDynamic& object = Make("penetrationType=solidThinWood\n");
    object.ApplyImpact(0.0f, KQVector3(2.0f, 0.0f, 0.5f), KQVector3(0.0f, 0.0f, 1.0f));
    // 24 is 8 and 16 together, the flags of an impact. The destroying 1 is missing because an
    // impact without energy does not penetrate, and the hit point stays.
    EXPECT_EQ(LastFlags(), 24) << "no division by zero: nothing gets through";
    EXPECT_FLOAT_EQ(object.GetHitPoints(), 1.0f);
    object.ApplyImpact(800.0f, KQVector3(2.0f, 0.0f, 0.5f), KQVector3(0.0f, 0.0f, 1.0f));
    // 25 is the same pair with the destroying 1 added, now that the impact gets through and takes
    // the single hit point.
    EXPECT_EQ(LastFlags(), 25);
    const KQVector3 local = sent_.Last(kMsgID_ControllerDamaged)->GetPayloadFloat3(3);
    // The impact was at x 2 in the world and the object stands at x 2, so the local x is 0. A
    // receiver can place the point on its own copy of the object.
    EXPECT_NEAR(local.x, 0.0f, 1e-5f) << "the point in the object's frame";
}

TEST_F(MapObjectTest, DebrisComesFromTheObjectsOwnStreamAndLeavesTheGeneratorAlone) {
    // Destroys a new object under the given id and returns the names and places of its debris in
    // the order they were sent. The id is the one thing that differs between calls, apart from the
    // clock.
    const auto debrisOf = [&](std::uint32_t id) {
        SimDynamic& object = Make("debris=splinter.prj\ndebris=board.prj\n", KQVector3(2.0f, 0.0f, 0.0f), true, id);
        // Cleared after the object is made, so the messages read below come from its destruction.
        sent_.Clear();
        // The gunshot flag decides the speed of the pieces, which is checked on every one of them
        // below.
        object.Destroy(SimDynamic::kApplyDynamicGunshotDamageFlag, KQVector3(0.0f, 0.0f, 0.5f), KQVector3(),
                       KQVector3());
        std::vector<std::string> names;
        std::vector<KQVector3> positions;
        for (const KQGameMessage* msg : sent_.All()) {
            // Destroying a map object sends other messages too, such as its removal from the
            // scene.
            if (msg->GetMessageID() != kMsgID_SpawnDebrisProjectile) continue;
            names.emplace_back(msg->GetPayloadString(0));
            positions.push_back(msg->GetPayloadFloat3(1));
            EXPECT_NEAR(msg->GetPayloadFloat3(2).Length(), SimDynamic::kGunshotDebrisSpeed, 1e-4f);
            EXPECT_NE(msg->GetPayloadVoidPtr(3), nullptr);
        }
        return std::make_pair(names, positions);
    };
    // A copy of the generator's state, taken before any debris is made. If the debris drew even
    // one number from the generator, the two would give different values when compared.
    KQRandom reference = gRandom;
    const auto [names, positions] = debrisOf(100);
    // Five pieces from two names: the list is gone through in order and starts again at its end,
    // so the names alternate.
    EXPECT_EQ(names, (std::vector<std::string>{"splinter.prj", "board.prj", "splinter.prj", "board.prj",
                                               "splinter.prj"}));
    EXPECT_EQ(gRandom.Next(), reference.Next()) << "the generator's own sequence goes on";
    // The pieces must start inside the object's box: it stands at x 2 with 0.5 m to each side,
    // which gives 1.5 to 2.5, and it is 1 m high from the ground.
    for (const KQVector3& p : positions) {
        EXPECT_GE(p.x, 1.5f);
        EXPECT_LE(p.x, 2.5f);
        EXPECT_GE(p.z, 0.0f);
        EXPECT_LE(p.z, 1.0f);
    }
    const float start = Now();
    Run(100);
    // Guards the point of the comparison. If the 100 ms had crossed into the next second,
    // differing places would say nothing about what seeds them.
    ASSERT_EQ(static_cast<int>(Now()), static_cast<int>(start)) << "the same whole second";
    const auto again = debrisOf(101);
    // Checked before the loop below, which uses one list's length to index both.
    ASSERT_EQ(again.second.size(), positions.size());
    // The clock no longer seeds the pieces: within the same second the stream goes on.
    bool moved = false;
    // One differing place is enough, as single values may happen to agree.
    for (std::size_t i = 0; i < positions.size(); ++i) moved = moved || again.second[i].y != positions[i].y;
    EXPECT_TRUE(moved) << "the pieces come from the object's own stream, not from the second";
    Run(1000);
    const auto later = debrisOf(102);
    EXPECT_NE(later.second[0].y, positions[0].y) << "another second, other places";
}

TEST_F(MapObjectTest, OnlyTheMasterDestroysByMessage) {
    BeSystem(1);
    SimDynamic& object = Make("crate");
    // The other client comes first: destruction lasts, so a message wrongly obeyed from system 2
    // would show before the master's own arrives.
    for (KQSystemIDValue sender : {2, 0}) {
        bus_test::MessageRef msg(kMsgID_TriggerControllerDestruction);
        msg->AddPayload(static_cast<unsigned int>(kObjectID));
        msg->SetSender(sender);
        // Marks the message as one received from another system, which is when the sender's right
        // to give the order matters.
        msg->SetIncoming();
        object.HandleMessage(msg.get());
        EXPECT_EQ(object.IsDestroyed(), sender == 0) << "from system " << sender;
    }
    bus_test::MessageRef play(kMsgID_SimDynamicPlayAnimation);
    play->AddPayload(static_cast<unsigned int>(kObjectID));
    play->AddPayload("wave.anm");
    play->SetSender(0);
    play->SetIncoming();
    object.HandleMessage(play.get());
    // Static, so it needs no object. The direction it sends has 1 as its x.
    SimDynamic::SendLightning();
    const KQGameMessage* lightning = sent_.Last(kMsgID_TriggerLightning);
    ASSERT_NE(lightning, nullptr);
    EXPECT_FLOAT_EQ(lightning->GetPayloadFloat3(2).x, 1.0f);
}

// --- Reset and the saved-game stream

TEST_F(MapObjectTest, ResetRestoresMapObjectsOnly) {
    SimDynamic& map = Make("destroycatagory=medium\ncollision3d=box\nstartsdisabled\n");
    SimDynamic& other = Make("destroycatagory=medium\ncollision3d=box\n", KQVector3(2.0f, 0.0f, 0.0f), false, 101);
    for (SimDynamic* object : {&map, &other}) {
        object->Enable();
        object->Destroy(0, KQVector3(), KQVector3(), KQVector3());
        object->SetHitPoints(3.0f);
        object->ResetDamageState();
    }
    EXPECT_FALSE(map.IsDestroyed());
    EXPECT_FALSE(map.GetNode()->GetStateFlag());
    // Medium starts with 10, so the 3 set above is replaced by the category's value and not merely
    // kept.
    EXPECT_FLOAT_EQ(map.GetHitPoints(), 10.0f);
    EXPECT_EQ(map.GetCollisionType(), kBoxCollisionType);
    EXPECT_TRUE(map.IsDisabled()) << "it starts disabled again";
    EXPECT_TRUE(other.IsDestroyed()) << "not the map's: unchanged";
    EXPECT_FLOAT_EQ(other.GetHitPoints(), 3.0f);
    EXPECT_EQ(sent_.Count(kMsgID_DeleteGameObject), 0u) << "no object manager agrees to delete it here";
}

// A map object whose destroyed model the test gives it (as "specialfx=" with a ".pob" does).
class ModelSwapDynamic : public SimDynamic {
public:
    // Hands the node over to the object. From here the object and its actor share the two models
    // between them, and the caller must not delete this one.
    void GiveDestroyedModel(KQNode* node) { mDestroyedNode = node; }
};

KQNode* DestroyedModel() {
    // Lower than the intact box, 0.3 m against 1 m. The node is newly allocated and has to be
    // given to an object at once, or nothing would delete it.
    return new PropertyNode("collision3d=box\n", KQBoundbox(KQVector3(-0.5f, -0.5f, 0.0f), KQVector3(0.5f, 0.5f, 0.3f)));
}

// The destroyed model takes the intact one's place in the actor, comes back from a saved
// game, and gives it back on a reset; at the end the actor deletes the node it holds and the
// object the other (the run's leak check sees a node left over either way).
TEST_F(MapObjectTest, TheDestroyedModelSwapsInReadsBackAndResetsWithNoNodeLeft) {
    auto& object = Make<ModelSwapDynamic>("collision3d=box\n");
    // Both pointers are kept before the swap, since afterwards GetNode gives the destroyed model
    // and the intact one could no longer be named.
    KQNode* intact = object.GetNode();
    KQNode* destroyed = DestroyedModel();
    object.GiveDestroyedModel(destroyed);
    object.Destroy(0, KQVector3(), KQVector3(), KQVector3());
    EXPECT_EQ(object.GetNode(), destroyed);
    EXPECT_EQ(actors_.back()->GetNode(), destroyed);
    EXPECT_EQ(sent_.Count(kMsgID_GameObjectRemoveFromScene), 0u) << "the destroyed model stays in the scene";

    std::stringstream stream;
    object.Write(stream);
    auto& copy = Make<ModelSwapDynamic>("collision3d=box\n", KQVector3(2.0f, 0.0f, 0.0f), true, 101);
    // The copy needs its own destroyed model before the read, because the record can say that the
    // object is destroyed but cannot carry the node to show.
    copy.GiveDestroyedModel(DestroyedModel());
    copy.Read(stream);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(copy.IsDestroyed());
    EXPECT_EQ(copy.GetNode(), copy.GetDestroyedNode()) << "read back showing its destroyed model";
    // Not hidden, in contrast to a destroyed object without such a model, whose intact node stays
    // in place and is switched off.
    EXPECT_FALSE(copy.GetNode()->GetStateFlag());

    object.ResetDamageState();
    EXPECT_EQ(object.GetNode(), intact);
    // The fixture adds actors in the order the objects are made. The copy's is last, so the first
    // object's is the one before it.
    EXPECT_EQ(actors_[actors_.size() - 2]->GetNode(), intact);
    EXPECT_FALSE(object.IsDestroyed());
}

TEST_F(MapObjectTest, ADestroyedObjectReadsBackHidden) {
    SimDynamic& object = Make("collision3d=box\ndestroycatagory=heavy\n");
    // Different from the 30 a heavy object starts with, so the copy can have 12 only by reading it
    // from the record.
    object.SetHitPoints(12.0f);
    object.Destroy(0, KQVector3(), KQVector3(), KQVector3());
    std::stringstream stream;
    object.Write(stream);
    const std::string bytes = stream.str();

    SimDynamic& copy = Make("collision3d=box\ndestroycatagory=heavy\n", KQVector3(2.0f, 0.0f, 0.0f), true, 101);
    std::istringstream in(bytes);
    copy.Read(in);
    ASSERT_TRUE(in) << "read back";
    EXPECT_TRUE(copy.IsDestroyed());
    EXPECT_TRUE(copy.GetNode()->GetStateFlag()) << "no destroyed model: hidden";
    EXPECT_FLOAT_EQ(copy.GetHitPoints(), 12.0f);
    EXPECT_EQ(copy.GetCollisionType(), kInvalidCollisionType);
    EXPECT_EQ(copy.GetRoom(), room_);

    // Every cut of the record fails the read and changes nothing it has not read.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 3) {
        SimDynamic& target = Make("crate", KQVector3(2.0f, 0.0f, 0.0f), true, 200);
        std::istringstream shortened(bytes.substr(0, cut));
        target.Read(shortened);
        EXPECT_FALSE(shortened) << "cut at " << cut;
        // Drops this round's object and then its actor, in the order the fixture's own teardown
        // uses, because the object refers to the actor. Without this a pair would pile up for each
        // cut, all under the same id.
        objects_made_.pop_back();
        actors_.pop_back();
    }
    // A collision type past 4 fails the read.
    std::string bad = bytes;
    // The collision type is the last byte of the record, and 5 is the first value past the allowed
    // range. The rest of the record is intact, so the failure comes from this byte alone.
    bad[bad.size() - 1] = 5;
    std::istringstream badIn(bad);
    SimDynamic& target = Make("crate", KQVector3(2.0f, 0.0f, 0.0f), true, 201);
    target.Read(badIn);
    EXPECT_FALSE(badIn);
    // The record says destroyed, but the read failed at its very last byte. The object must be as
    // it was, so the values are checked before the destroyed state is put into effect.
    EXPECT_FALSE(target.IsDestroyed());
}

}  // namespace
}  // namespace objects_test
