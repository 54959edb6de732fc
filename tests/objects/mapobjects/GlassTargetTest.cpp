/*
 * Takes a glass pane and a pop-up target through being shot, having the damage delivered, and
 * recovering. ApplyGunshot settles at once how much energy the bullet keeps, while the object's
 * own state is checked only after Deliver has handed it the damage. Each test is one running story
 * on shared fixture state: the recorded messages, script calls and bullet holes add up, so the
 * expected counts depend on the order of the steps. The pane is also saved and read into another
 * one, and the target is raised by message and hit by explosions.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "data/equipment/ExplosionData.h"
#include "objects/mapobjects/MapObjectFixture.h"
#include "objects/mapobjects/SimGlass.h"
#include "objects/mapobjects/SimTarget.h"

namespace objects_test {
namespace {

TEST_F(MapObjectTest, APaneShattersLeavesTheSceneAndReadsBackBroken) {
    SimGlass& pane = Make<SimGlass>("pane");
    EXPECT_FLOAT_EQ(pane.GetPenetrationResistance(), 10.0f) << "standard glass by default";
    EXPECT_EQ(pane.GetCollisionType(), kPolygonCollisionType);
    // The energy is passed by reference; the pane takes 0.05 of it and the bullet flies on with
    // the rest.
    float energy = 1.0f;
    pane.ApplyGunshot(Shot(), energy);
    EXPECT_FLOAT_EQ(energy, 0.95f);
    ASSERT_EQ(LastFlags(), 3);
    Deliver(pane);
    EXPECT_TRUE(pane.IsDestroyed());
    EXPECT_TRUE(pane.GetNode()->GetStateFlag());
    EXPECT_FLOAT_EQ(pane.GetPenetrationResistance(), 5.0f);
    EXPECT_EQ(scripts_.destroyed.size(), 1u);
    EXPECT_EQ(sent_.Count(kMsgID_GameObjectRemoveFromScene), 0u) << "not before its next run";
    // The same damage is delivered a second time; the script count must stay at 1.
    Deliver(pane);
    EXPECT_TRUE(effects_.holes.empty()) << "a broken pane takes no more damage";
    EXPECT_EQ(scripts_.destroyed.size(), 1u);

    std::stringstream saved;
    // Saved before Update, while the pane is broken but still in the scene. The record therefore
    // carries a pending removal, which the copy takes over below.
    pane.Write(saved);
    pane.Update();
    EXPECT_EQ(sent_.Count(kMsgID_GameObjectRemoveFromScene), 1u);
    EXPECT_EQ(pane.GetCollisionType(), kInvalidCollisionType);

    // The copy is of another glass, with resistance 100 where the pane had 10, so the 5 after the
    // read can only come from the broken state.
    SimGlass& copy = Make<SimGlass>("penetrationType=safetyGlass\n", KQVector3(2.0f, 0.0f, 0.0f), true, 101);
    EXPECT_FLOAT_EQ(copy.GetPenetrationResistance(), 100.0f);
    copy.Read(saved);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(copy.IsRemovePending());
    EXPECT_FLOAT_EQ(copy.GetPenetrationResistance(), 5.0f);
    EXPECT_FLOAT_EQ(copy.GetPenetrationLoss(), 0.05f);
    // The reset goes back to the copy's own 100, not to the 10 of the pane that was saved.
    copy.ResetDamageState();
    EXPECT_FLOAT_EQ(copy.GetPenetrationResistance(), 100.0f) << "the initial values again";
    EXPECT_FALSE(copy.IsDestroyed());
}

TEST_F(MapObjectTest, ATargetPassesShotsWhileDownAndFallsWhenHitRaised) {
    SimTarget& target = Make<SimTarget>("collision3d=polygon\nspecialfx=fall.anm\n");
    EXPECT_EQ(target.GetDestroyCategory(), SimDynamic::kCategory_Indestructible);
    float energy = 0.7f;
    target.ApplyGunshot(Shot(), energy);
    EXPECT_FLOAT_EQ(energy, 0.7f) << "down: the shot passes";
    EXPECT_EQ(sent_.Count(kMsgID_ControllerDamaged), 0u);

    // The test acts as system 1 here, so that a message from the master, system 0, arrives from
    // outside.
    BeSystem(1);
    // Sender 2 has to come first: after the master's message the target would already be up, and a
    // refusal could not be seen.
    for (KQSystemIDValue sender : {2, 0}) {
        bus_test::MessageRef raise(kMsgID_ResetSimTarget);
        raise->AddPayload(static_cast<unsigned int>(kObjectID));
        raise->SetSender(sender);
        raise->SetIncoming();
        target.HandleMessage(raise.get());
        EXPECT_EQ(target.IsRaised(), sender == 0) << "raised only by the master";
    }
    // Back to being the master before the next shot; energy still holds the 0.7 that passed the
    // lowered target.
    BeSystem(0);
    target.ApplyGunshot(Shot(), energy);
    EXPECT_FLOAT_EQ(energy, 0.0f) << "raised: the shot stops";
    ASSERT_EQ(LastFlags(), 3);
    Deliver(target);
    EXPECT_FALSE(target.IsRaised());
    EXPECT_TRUE(target.IsReversed()) << "the fall runs the animation backwards";
    EXPECT_FLOAT_EQ(target.GetHitPoints(), 1.0f);
    EXPECT_FALSE(target.IsDestroyed()) << "never destroyed";
    // The script is told of a destruction although the target itself never counts as destroyed.
    EXPECT_EQ(scripts_.destroyed, std::vector<std::uint32_t>{kObjectID});
    EXPECT_EQ(effects_.holes.size(), 1u) << "a polygon target keeps the hole";

    ExplosionData blast;
    blast.SetBlastRadius(12.0f);
    for (bool direct : {false, true}) {
        // The delivered hit put the target down, so it is raised before a blast is applied.
        target.Raise();
        target.ApplyExplosion(nullptr, &blast, 0, direct, false, false, false, nullptr, 1.0f, KQVector3(),
                              KQVector3(1.0f, 0.0f, 0.0f), false);
        // A direct hit adds 16 to the flags: 69 becomes 85.
        EXPECT_EQ(LastFlags(), direct ? 85 : 69);
    }
}

}  // namespace
}  // namespace objects_test
