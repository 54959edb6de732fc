// The simulated-object base: rooms and the enable messages, alert level and inaccuracy, the
// 2D controller collision, the explosion fan-out, collision-type names, packed locations,
// the log form and the stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "data/equipment/ExplosionData.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "render/shadow/KQProjectedShadowManager.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "simulation/SimulationFixture.h"
#include "simulation/druvo/DruvoAccess.h"
#include "support/AssertRecorder.h"
#include "world/physics/RigidBodyCollisionFilter.h"

namespace simulation_test {
namespace {

using VokSimControllerTest = SimulationTest;

// The object's ID goes in as payload 0; a handler's own arguments are added after it by the
// caller. The caller also owns the message and has to release it.
KQGameMessage* ControllerMessage(std::uint16_t id, std::uint32_t object) {
    KQGameMessage* msg = KQGameMessage::Create(id);
    msg->AddPayload(static_cast<unsigned int>(object));
    return msg;
}

TEST_F(VokSimControllerTest, RoomsEnableAndDisable) {
    TestController a("a");
    a.SetRoom(room_);
    // The fixture's room has ID 3. Setting it changes three things together: the controller's own
    // room, the room of its actor in the scene and the room's count of controllers.
    EXPECT_EQ(a.GetRoomID(), 3);
    EXPECT_EQ(a.GetRoomNumber(), 3) << "the leading digits of the room's name";
    EXPECT_EQ(a.mActorObject.GetRoom(), &sceneRoom_);
    EXPECT_EQ(room_->GetNumControllers(), 1u);
    a.SetRoom(room_);
    EXPECT_EQ(room_->GetNumControllers(), 1u) << "the same room changes nothing";
    EXPECT_EQ(a.mActorObject.GetRoom(), &sceneRoom_);

    // Disable then enable: room 0 whatever the room was before.
    a.Disable();
    // Disabling takes the object out of its room as well, so the ID falls back to 0xFFFF, the
    // number to 0, and the room no longer counts it.
    EXPECT_TRUE(a.IsDisabled());
    EXPECT_EQ(a.GetRoom(), nullptr);
    EXPECT_EQ(a.GetRoomID(), 0xFFFF);
    EXPECT_EQ(a.GetRoomNumber(), 0);
    EXPECT_EQ(room_->GetNumControllers(), 0u);
    a.Enable();
    EXPECT_FALSE(a.IsDisabled());
    EXPECT_EQ(a.GetRoom(), scene_.GetRoom(0));

    // The same from the network, through the per-object handlers.
    a.SetGameObjectID(4);
    // Handlers are registered under the object's ID, so the ID has to be set before this call.
    a.RegisterMessageHandlers();
    KQGameMessage* off = ControllerMessage(kMsgID_DisableController, 4);
    EXPECT_TRUE(handlers_.Deliver(off, 4));
    EXPECT_TRUE(a.IsDisabled());
    KQGameMessage* hide = ControllerMessage(kMsgID_SetControllerDetectable, 4);
    // The flag to set follows the object ID as payload 1.
    hide->AddPayload(false);
    handlers_.Deliver(hide, 4);
    EXPECT_FALSE(a.IsDetectable());
    KQGameMessage* on = ControllerMessage(kMsgID_EnableController, 4);
    handlers_.Deliver(on, 4);
    EXPECT_FALSE(a.IsDisabled());
    a.UnregisterMessageHandlers();
    // With the handlers gone nobody takes the message, and Deliver says so by returning false. It
    // is the same message as before: delivering does not use it up.
    EXPECT_FALSE(handlers_.Deliver(on, 4));
    // Delivery left the messages with this test, so each is released once here, after its last
    // use.
    for (KQGameMessage* msg : {off, hide, on}) msg->Release();
}

// For an object with a parent, SetRoom records the room on the controller but does not move its
// actor object into it, in contrast to the test before this one.
TEST_F(VokSimControllerTest, AChildKeepsItsActorWhereItIs) {
    TestController parent("p");
    TestController child("c");
    parent.AddChild(&child);
    child.SetRoom(room_);
    EXPECT_EQ(child.GetRoom(), room_);
    EXPECT_EQ(child.mActorObject.GetRoom(), nullptr);
    child.SetRoom(nullptr);
}

TEST_F(VokSimControllerTest, ThePoseFollowsTheActor) {
    TestController a("a");
    a.SetPosition(KQVector3(1.0f, 2.0f, 3.0f));
    // This read matters beyond its own check: it fills the cached pose, so the move after it shows
    // whether SetPosition drops the old one.
    EXPECT_FLOAT_EQ(a.GetWorldPosition().y, 2.0f);
    a.SetPosition(KQVector3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(a.GetPosition().x, 4.0f) << "writing the transform makes the cached pose stale";
    EXPECT_FLOAT_EQ(a.GetViewPosition().z, 6.0f);
}

// Placing starts both of the last two positions where the object stands; each recorded
// move shifts the last into the previous; an object without an actor keeps its record.
TEST_F(VokSimControllerTest, TheLastTwoPositionsFollowTheMoves) {
    TestController a("a");
    a.SetPosition(KQVector3(1.0f, 2.0f, 3.0f));
    a.ResetLastPositions();
    EXPECT_TRUE(a.GetPreviousPosition().IsEqual(KQVector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(a.GetLastPosition().IsEqual(KQVector3(1.0f, 2.0f, 3.0f)));
    a.SetPosition(KQVector3(4.0f, 5.0f, 6.0f));
    // Recording comes before the move. It takes the present place (4, 5, 6) as the last position
    // and pushes (1, 2, 3) down to the previous one; the SetPosition after it changes neither.
    a.RecordLastPosition();
    a.SetPosition(KQVector3(7.0f, 8.0f, 9.0f));
    EXPECT_TRUE(a.GetPreviousPosition().IsEqual(KQVector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(a.GetLastPosition().IsEqual(KQVector3(4.0f, 5.0f, 6.0f))) << "where it stood before the move";

    TestController bare;
    bare.SetLastPositions(KQVector3(1.0f, 0.0f, 0.0f), KQVector3(2.0f, 0.0f, 0.0f));
    // Taking the actor away leaves both calls below without a place to read, so the two positions
    // set by hand have to survive them.
    bare.SetActor(nullptr, nullptr);
    bare.RecordLastPosition();
    bare.ResetLastPositions();
    EXPECT_TRUE(bare.GetPreviousPosition().IsEqual(KQVector3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(bare.GetLastPosition().IsEqual(KQVector3(2.0f, 0.0f, 0.0f)));
}

// The notification sink is a plain function pointer without a context, so the texts are gathered
// in a global; a test has to clear it before use.
std::vector<std::string> gToolTexts;
std::uint32_t CollectToolText(const char* text) {
    gToolTexts.emplace_back(text);
    return 0;
}

// A little-endian s32 of an escaped record, at a byte offset of the record.
std::int32_t ToolRecordS32(const std::string& text, std::size_t at) {
    // Five characters come before the record, and each byte of the record takes two characters, so
    // byte n starts at 5 + 2n; record byte 9 is at 23. A lead character of 1 marks an escape,
    // whose second character picks the byte from kCodes; with another lead the second character is
    // the byte itself.
    std::uint32_t value = 0;
    for (std::size_t b = 0; b < 4; ++b) {
        const std::size_t i = 5 + 2 * (at + b);
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const auto code = static_cast<std::uint8_t>(text[i + 1]);
        static const std::uint8_t kCodes[] = {0, 0x00, 0x08, 0x09, 0x0A, 0x0D};
        // Codes past the end of kCodes read entry 0. The byte is widened to unsigned before the
        // shift so that the top one can go into bit 31 without overflowing a signed int.
        value |= std::uint32_t{lead == 1 ? kCodes[code < 6 ? code : 0] : code} << (8 * b);
    }
    return static_cast<std::int32_t>(value);
}

TEST_F(VokSimControllerTest, AlertLevelIsReportedForSoldiersThatChange) {
    // The sink is process-wide; the old one is kept and put back at the end of the test.
    const DruvoAccess::NotificationSink previous = DruvoAccess::SetNotificationSink(&CollectToolText);
    gToolTexts.clear();
    TestController crate("crate");
    // A changed level on an object that isn't human is stored but not reported.
    crate.SetAlertLevel(3);
    EXPECT_EQ(crate.GetAlertLevel(), 3);
    EXPECT_TRUE(gToolTexts.empty()) << "no record for other objects";
    TestController soldier("soldier");
    soldier.mHuman = true;
    soldier.SetGameObjectID(9);
    // A controller starts at level 2, so this call changes nothing and sends no record. Only the
    // step to 1 does.
    soldier.SetAlertLevel(2);
    EXPECT_TRUE(gToolTexts.empty()) << "level 2 is the start level";
    soldier.SetAlertLevel(1);
    ASSERT_EQ(gToolTexts.size(), 1u);
    // Five leading characters and two for each of the 20 bytes make 45.
    EXPECT_EQ(gToolTexts[0].size(), 5u + 2 * 20) << "a type-8 record is 20 bytes";
    // Offset 4 holds the record type, offset 8 the object's ID and offset 16 the new alert level.
    EXPECT_EQ(ToolRecordS32(gToolTexts[0], 4), 8);
    EXPECT_EQ(ToolRecordS32(gToolTexts[0], 8), 9);
    EXPECT_EQ(ToolRecordS32(gToolTexts[0], 16), 1);
    DruvoAccess::SetNotificationSink(previous);
}

TEST_F(VokSimControllerTest, InaccuracyRisesByNearMissesAndDecaysToItsFloor) {
    TestController a("a");
    EXPECT_FLOAT_EQ(a.GetInaccuracy(), 20.0f) << "starts at rest";
    // A near miss can only raise the value: 15 is below the 20 it already has, so nothing changes.
    a.AddInaccuracy(15.0f);
    EXPECT_FLOAT_EQ(a.GetInaccuracy(), 20.0f) << "never lowered";
    // The new value comes out 3 below the amount passed, here 43 to 40; the stream test further
    // down sees the same with 30 and 27.
    a.AddInaccuracy(43.0f);
    EXPECT_FLOAT_EQ(a.GetInaccuracy(), 40.0f);
    Run(100);  // frames of 0.1 s: 3 units each
    a.DecayInaccuracy();
    EXPECT_NEAR(a.GetInaccuracy(), 37.0f, 1e-3f);
    // Ten more frames at 3 units would take 37 down to 7, so the value must have been stopped at
    // 20 on the way.
    for (int i = 0; i < 10; ++i) a.DecayInaccuracy();
    EXPECT_FLOAT_EQ(a.GetInaccuracy(), 20.0f) << "not below the resting value";
    a.DecayInaccuracy();
    EXPECT_FLOAT_EQ(a.GetInaccuracy(), 20.0f);
}

TEST_F(VokSimControllerTest, ShadowLevelsFadeTowardTheLastSample) {
    TestController a("a");
    // The switch for objects that receive shadows; it is on, so the first update samples nothing
    // only because there is no room.
    a.mShadows = true;
    a.UpdateShadowing();
    EXPECT_EQ(scene_.mMasks.size(), 0u) << "no room: nothing sampled";
    // From here on the object has a room to sample in, and the roof makes the samples come out as
    // shadowed.
    a.SetRoom(room_);
    scene_.mRoof = true;
    // Frames of 0.1 s with the default fade time of 0.5 s: a fifth of the way each frame.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float level : expected) {
        // The clock has to move before each update, since the fade is worked out from the frame
        // time: 0.1 s of 0.5 s is 0.2 a frame. The fifth frame reaches 1.0 and the sixth shows
        // that it stops there.
        Run(100);
        a.UpdateShadowing();
        EXPECT_NEAR(a.GetShadowLevel(), level, 1e-4f);
    }
    EXPECT_GE(scene_.mMasks.size(), 5u) << "sampled about every 0.1 s while the node's flag is clear";
    // No effects manager is lighting the node, so full shadow takes away half of the visibility.
    EXPECT_NEAR(a.GetShadowVisibility(), 0.5f, 1e-4f);
    scene_.mRoof = false;
    Run(100);
    // The fade out runs at the same rate as the fade in: one frame takes 1.0 down to 0.8.
    a.UpdateShadowing();
    EXPECT_NEAR(a.GetShadowLevel(), 0.8f, 1e-4f) << "back out of the shadow";
    // A reset drops the level to 0 at once, with no fade.
    a.ResetShadowing();
    EXPECT_EQ(a.GetShadowLevel(), 0.0f);
}

// The effects' lighting of a node, as the effects manager would give it.
class LightingEffects : public IVokEffectsMgr {
public:
    // Records what it was given and answers 0.25. Sun-only lighting stays between 0.5 and 1, so a
    // visibility of 0.25 can only have come from this call.
    float LightNode(KQNode* node, float shadowFactor) override {
        mLit = node;
        mShadow = shadowFactor;
        return 0.25f;
    }
    KQNode* mLit = nullptr;
    // Starts outside the range of a shadow level, so a call that never came can't pass for a level
    // of 0.
    float mShadow = -1.0f;
};

// The renderer's shadow table holds a shadowed object's node while it is in a room, with its
// shadow level; the visibility factor comes from the effects' lighting when they are there.
TEST_F(VokSimControllerTest, AShadowedObjectsNodeIsInTheRenderersTableWhileInARoom) {
    plat::RecordingGfxSystem system;
    // The recording system has to be in place before the renderer is created and initialized,
    // since that is when the renderer gets its device.
    plat::SetGfxSystemOverride(&system);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->Initialize(0, 8, "white.kqb"));
    // A reference into the renderer's own table, so it follows each change below, and it must not
    // be used once the renderer is deleted.
    const auto& casters = renderer->GetProjectedShadowManager()->GetCasters();
    {
        // The inner block ends the two controllers' lives while the renderer still exists; the
        // check after the block needs that to see the destructor take the node out.
        TestController shadowed("a"), plain("b");
        shadowed.mShadows = true;
        shadowed.SetRoom(room_);
        plain.SetRoom(room_);
        ASSERT_EQ(casters.size(), 1u) << "only the object that receives shadows";
        // The table is keyed by the node's interface pointer, so the node is converted to that
        // type before the two are compared.
        EXPECT_EQ(casters.begin()->first, static_cast<IKQNode*>(shadowed.GetNode()));
        scene_.mRoof = true;
        Run(100);
        LightingEffects effects;
        // The stub lives in this block and the manager pointer is process-wide, so it is set for
        // the one update and put back directly after it.
        IVokEffectsMgr* before = IVokEffectsMgr::Set(&effects);
        shadowed.UpdateShadowing();
        IVokEffectsMgr::Set(before);
        EXPECT_NEAR(casters.begin()->second, shadowed.GetShadowLevel(), 1e-6f);
        EXPECT_GT(shadowed.GetShadowLevel(), 0.0f);
        EXPECT_EQ(effects.mLit, shadowed.GetNode());
        // An exact comparison: the level passed to the lighting is the one the same update has
        // just faded to, not the one from the frame before.
        EXPECT_EQ(effects.mShadow, shadowed.GetShadowLevel());
        EXPECT_EQ(shadowed.GetShadowVisibility(), 0.25f);
        shadowed.SetRoom(nullptr);
        EXPECT_TRUE(casters.empty()) << "out of its room the node leaves the table";
        // Goes back into the room so that the destructor has an entry to remove; otherwise the
        // empty table after the block would prove nothing.
        shadowed.SetRoom(room_);
        EXPECT_EQ(casters.size(), 1u);
    }
    EXPECT_TRUE(casters.empty()) << "an object that goes takes its node out first";
    // The renderer goes before the override is cleared, as it still uses the recording system's
    // device.
    delete renderer;
    plat::SetGfxSystemOverride(nullptr);
}

// The effects manager's node lighting, as it would answer for a lit node.
class NodeLightingEffects : public IVokEffectsMgr {
public:
    explicit NodeLightingEffects(float answer) : mAnswer(answer) {}
    // Gives the chosen answer unchanged, even outside [0, 1], so that holding it in range is left
    // to the controller under test.
    float LightNode(KQNode* node, float shadowFactor) override {
        mLit = node;
        mShadowFactor = shadowFactor;
        return mAnswer;
    }
    float mAnswer;
    KQNode* mLit = nullptr;
    float mShadowFactor = -1.0f;
};

// Without an object-effects filler the actor's lighting is the effects manager's lighting of
// the actor's node at the object's shadow level, held to [0, 1]; with no effects manager, the
// sun alone (half as visible in full shadow).
TEST_F(VokSimControllerTest, TheActorsNodeIsLitByTheEffectsManager) {
    TestController shadowed("a");
    shadowed.mShadows = true;
    shadowed.SetRoom(room_);
    scene_.mRoof = true;
    Run(100);
    struct Case {
        float answer;
        float visibility;
    };
    // 0.4 passes through as it is, 1.7 is cut to 1 and -0.2 is raised to 0.
    for (const Case& c : {Case{0.4f, 0.4f}, Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}}) {
        NodeLightingEffects effects(c.answer);
        IVokEffectsMgr* before = IVokEffectsMgr::Set(&effects);
        // Each case moves the clock on, so the shadow level differs from case to case and the stub
        // must be given the current one.
        Run(100);
        shadowed.UpdateShadowing();
        IVokEffectsMgr::Set(before);
        EXPECT_EQ(effects.mLit, shadowed.GetNode()) << c.answer;
        EXPECT_NEAR(effects.mShadowFactor, shadowed.GetShadowLevel(), 1e-6f);
        EXPECT_NEAR(shadowed.GetShadowVisibility(), c.visibility, 1e-6f) << c.answer;
    }
    // The null manager leaves the sun-only formula, 1 - 0.5 * level: a level of 0.8 would give
    // 0.6.
    IVokEffectsMgr* before = IVokEffectsMgr::Set(nullptr);
    Run(100);
    shadowed.UpdateShadowing();
    IVokEffectsMgr::Set(before);
    EXPECT_NEAR(shadowed.GetShadowVisibility(), 1.0f - 0.5f * shadowed.GetShadowLevel(), 1e-6f);
    shadowed.SetRoom(nullptr);
}

// --- Controller collision

TEST_F(VokSimControllerTest, CoincidentCylindersArePushedAlongPlusYWithALine) {
    TestController mover("mover");
    TestController other("other");
    // The mover's own place at the origin plays no part in the result; what is tested is the
    // projected point, which lies exactly on the other cylinder's axis. The previous point is the
    // same, so neither gives a direction to push in.
    mover.Cylinder(0.5f, 2.0f, KQVector3(0.0f, 0.0f, 0.0f));
    other.Cylinder(0.25f, 2.0f, KQVector3(3.0f, 4.0f, 0.0f));
    KQVector3 projected(3.0f, 4.0f, 0.0f);
    const KQVector3 previous(3.0f, 4.0f, 0.0f);
    EXPECT_TRUE(mover.ControllerCollision(&other, projected, previous, true));
    EXPECT_FLOAT_EQ(projected.x, 3.0f);
    // Pushed out by the two radii, 0.5 + 0.25, and a gap of 0.005, which puts y at 4.755.
    EXPECT_NEAR(projected.y, 4.0f + 0.75f + 0.005f, 1e-5f);
    const std::string& text = log_.Text();
    EXPECT_NE(text.find("SIMController::CylinderCollision: Controllers mover and other are both in the same XY spot "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(", moving a default direction"), std::string::npos);
}

TEST_F(VokSimControllerTest, ACylinderOfNoSizeIsNeverHit) {
    TestController a("a");
    TestController b("b");
    // The axes are 0.2 apart, well within the other's radius of 0.5, so only the radius of 0 can
    // explain the miss.
    a.Cylinder(0.5f, 2.0f, KQVector3(0.0f, 0.0f, 0.0f));
    b.Cylinder(0.0f, 2.0f, KQVector3(0.2f, 0.0f, 0.0f));
    KQVector3 at(0.2f, 0.0f, 0.0f);
    EXPECT_FALSE(a.ControllerCollision(&b, at, at, true));
    EXPECT_FALSE(b.ControllerCollision(&a, at, at, true)) << "in either role";
    // A proper radius now leaves the negative height as the only reason for no hit.
    b.SetCollisionRadius(0.5f);
    b.SetCollisionHeight(-1.0f);
    EXPECT_FALSE(a.ControllerCollision(&b, at, at, true));
}

TEST_F(VokSimControllerTest, LongMovesAreSubSteppedAtMostTenTimes) {
    TestController mover("mover");
    TestController post("post");
    // With the post's 0.2 the two touch at 1.2 between their axes; the distances in this test are
    // to be read against that.
    mover.Cylinder(1.0f, 2.0f, KQVector3(0.0f, 0.0f, 0.0f));
    post.Cylinder(0.2f, 2.0f, KQVector3(4.0f, 0.05f, 0.0f));
    // 0 to 20 along x: the post at x = 4 is found by a sub-step (0.9 each), not jumped over.
    KQVector3 projected(20.0f, 0.0f, 0.0f);
    // The steps end at 0.9, 1.8, 2.7 and 3.6. At 2.7 the post is still 1.3 away, at 3.6 only 0.4,
    // so the fourth step finds it, while the end of the move lies 16 m beyond it.
    EXPECT_TRUE(mover.ControllerCollision(&post, projected, KQVector3(0.0f, 0.0f, 0.0f), true));
    EXPECT_LT(projected.x, 5.0f) << "stopped at the sub-step that met the post";
    // A post beyond ten sub-steps (9 m) and short of the end is missed.
    post.SetPosition(KQVector3(11.5f, 0.05f, 0.0f));
    KQVector3 far(20.0f, 0.0f, 0.0f);
    // The tenth step ends at 9, which is 2.5 short of the post, and the end at 20 is 8.5 past it;
    // both are more than the 1.2 needed to touch.
    EXPECT_FALSE(mover.ControllerCollision(&post, far, KQVector3(0.0f, 0.0f, 0.0f), true));
    // A short move is tested at its end only.
    post.SetPosition(KQVector3(0.5f, 0.0f, 0.0f));
    KQVector3 shortMove(0.1f, 0.0f, 0.0f);
    // The last argument asks for the hit to be resolved. With false the overlap, 0.4 between the
    // axes, is reported but the projected point stays as it was.
    EXPECT_TRUE(mover.ControllerCollision(&post, shortMove, KQVector3(0.0f, 0.0f, 0.0f), false));
    EXPECT_FLOAT_EQ(shortMove.x, 0.1f) << "not resolved";
}

TEST_F(VokSimControllerTest, CylindersMeetBoxes) {
    TestController walker("walker");
    TestController crate("crate");
    walker.Cylinder(0.5f, 2.0f, KQVector3(0.0f, 0.0f, 0.0f));
    crate.Set2DCollisionType(kBoxCollisionType);
    // The bounds are relative to the object, so placed at x = 5 the box covers 4 to 6.
    crate.SetBoundingBox(KQBoundbox(KQVector3(-1.0f, -1.0f, 0.0f), KQVector3(1.0f, 1.0f, 1.0f)));
    crate.SetPosition(KQVector3(5.0f, 0.0f, 0.0f));
    // Walking from the left into the box's left face at x = 4.
    KQVector3 projected(3.7f, 0.0f, 0.0f);
    // At 3.7 the walker's edge reaches 4.2, past the face at 4. It is set back by its radius and
    // the 0.005 gap, to 3.495.
    EXPECT_TRUE(walker.ControllerCollision(&crate, projected, KQVector3(3.0f, 0.0f, 0.0f), true));
    EXPECT_NEAR(projected.x, 4.0f - 0.5f - 0.005f, 1e-4f);
    KQVector3 clear(2.0f, 0.0f, 0.0f);
    // The edge at 2.5 is well short of the face.
    EXPECT_FALSE(walker.ControllerCollision(&crate, clear, KQVector3(1.5f, 0.0f, 0.0f), true));
    // Above the box: no collision.
    KQVector3 above(3.7f, 0.0f, 1.5f);
    // The same x as the hit above, but the feet at 1.5 are higher than the top of the box at 1.
    EXPECT_FALSE(walker.ControllerCollision(&crate, above, KQVector3(3.0f, 0.0f, 1.5f), true));
    // A box against a box overlaps without resolution.
    TestController other("other");
    other.Set2DCollisionType(kBoxCollisionType);
    other.SetBoundingBox(KQBoundbox(KQVector3(-1.0f, -1.0f, 0.0f), KQVector3(1.0f, 1.0f, 1.0f)));
    other.SetPosition(KQVector3(6.5f, 0.0f, 0.0f));
    KQVector3 here(6.5f, 0.0f, 0.0f);
    // This box covers 5.5 to 7.5 and the crate 4 to 6, so they share half a metre.
    EXPECT_TRUE(other.ControllerCollision(&crate, here, here, false));
    other.SetPosition(KQVector3(9.5f, 0.0f, 0.0f));
    // The projected point is still 6.5, yet there is no hit: for two boxes it is the object's own
    // position, now 9.5, that decides.
    EXPECT_FALSE(other.ControllerCollision(&crate, here, here, false));
}

// --- Explosions

struct ExplosionCase {
    const char* name;
    float radius;
    bool forced;
    std::size_t blasts;
};

TEST_F(VokSimControllerTest, ExplosionsReachLocationsInRangeAndInSight) {
    // Two locations in the open at 2 m and 3 m, one behind the wall at x = 10.
    const ExplosionCase cases[] = {
        {"front radius 0 reaches nothing", 0.0f, false, 0},
        {"in range and in sight", 20.0f, false, 2},
        {"short range", 2.5f, false, 1},
        {"the forced target takes every location, walls or not", 0.0f, true, 3},
    };
    for (const ExplosionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each row, so no blasts or serial are left over from the row before.
        TestController target("target");
        // The radius is measured to each location: 2.5 reaches the one at 2 m only, and 20 would
        // also reach the one at 12 m if the wall weren't in the way.
        target.mLocations = {KQVector3(2.0f, 0.0f, 0.0f), KQVector3(3.0f, 0.0f, 0.0f), KQVector3(12.0f, 0.0f, 0.0f)};
        ExplosionData blast;
        blast.SetBlastRadius(c.radius);
        scene_.mMasks.clear();
        target.ApplyExplosionToLocations(nullptr, c.forced, room_, KQVector3(0.0f, 0.0f, 0.0f), &blast, 7);
        ASSERT_EQ(target.mBlasts.size(), c.blasts);
        for (std::size_t i = 0; i < target.mBlasts.size(); ++i) {
            EXPECT_EQ(target.mBlasts[i].mFirst, i == 0) << "only the first location is first";
            EXPECT_EQ(target.mBlasts[i].mForced, c.forced);
        }
        // The serial passed, 7, is kept only when at least one location was hit; otherwise it
        // stays at -1.
        EXPECT_EQ(target.GetLastExplosionSerial(), c.blasts ? 7 : -1);
        // Soldiers, their limbs and debris shelter nothing from a blast.
        for (std::uint32_t mask : scene_.mMasks) EXPECT_EQ(mask, 257u | RigidBodyCollisionFilter::kFlag_RagdollBone);
    }
}

TEST_F(VokSimControllerTest, ASoldiersBlastCarriesTheBoneOfTheLocation) {
    TestController soldier("soldier");
    soldier.mHuman = true;
    soldier.mLocations = {KQVector3(1.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 1.0f)};
    ExplosionData blast;
    blast.SetBlastRadius(5.0f);
    soldier.ApplyExplosionToLocations(nullptr, false, nullptr, KQVector3(0.0f, 0.0f, 0.0f), &blast, 1);
    ASSERT_EQ(soldier.mBlasts.size(), 2u);
    // The second location has index 1 and is reported as 2, so this number is not the index into
    // the list.
    EXPECT_EQ(soldier.mBlasts[1].mLocation, 2u);
    // The distance goes to the location, 1 m along and 1 m up, and not to the soldier's origin.
    EXPECT_NEAR(soldier.mBlasts[1].mDistance, std::sqrt(2.0f), 1e-4f);
}

// --- Names, packing, log and stream forms

TEST(VokSimControllerForms, CollisionTypeNamesAreCaseSensitive) {
    const struct {
        const char* word;
        CollisionType type;
    } cases[] = {{"box", kBoxCollisionType},         {"cylinder", kCylinderCollisionType},
                 {"polygon", kPolygonCollisionType}, {"sphere", kSphereCollisionType},
                 {"Box", kInvalidCollisionType},     {"", kInvalidCollisionType}};
    // The word has to match exactly, so "Box" with a capital is an invalid type and not a box.
    for (const auto& c : cases) EXPECT_EQ(VokSimController::ParseCollisionType(KQString(c.word)), c.type) << c.word;
}

TEST(VokSimControllerForms, LocationWordsPackModelAndProp) {
    TestController a;
    std::uint32_t word = 0;
    a.PackModelIndex(5, word);
    a.PackPropIndex(7, word);
    // The model takes the low byte and the prop the one above it, so 5 and 7 make 0x0705. The
    // second call leaves the first byte as it was.
    EXPECT_EQ(word, 0x0705u);
    EXPECT_EQ(a.UnpackModelIndex(word), 5u);
    EXPECT_EQ(a.UnpackPropIndex(word), 7u);
    // Notes the asserts that fire, so the out-of-range call below can be checked for both its
    // assert and its result.
    tavrin::test::AssertRecorder asserts;
    std::uint32_t big = 0;
    a.PackModelIndex(300, big);
    EXPECT_TRUE(asserts.Fired("modelIndex <= 255"));
    // Of 300 only the low byte, 44, is stored, so an index that is too large can't spill into the
    // prop's byte.
    EXPECT_EQ(big, 300u & 0xFF);
}

TEST(VokSimControllerForms, TheLogFormNamesTheObjectAndItsID) {
    TestController a;
    a.SetGameObjectID(12);
    // The default name is built from the object's ID, so the ID has to be set first.
    a.SetDefaultName();
    std::ostringstream out;
    // The cast picks the output operator of the base class, whose form is tested here.
    out << static_cast<const VokSimController&>(a);
    EXPECT_EQ(out.str(), "[ AI_12 (12) ]");
}

TEST(VokSimControllerForms, TheStreamFormRoundTripsAndRefusesShortStreams) {
    TestController a("Sgt Rock");
    a.SetGameObjectID(33);
    a.SetTeam(2);
    // The values are chosen to differ from those of a new controller, so b can only show them if
    // they came through the stream.
    a.SetAlertLevel(3);
    a.SetAwarenessIndex(5);
    a.SetAwarenessPoint(KQVector3(1.0f, 2.0f, 3.0f));
    a.SetVulnerable(false);
    a.SetLastAttackerID(17);
    a.AddInaccuracy(30.0f);
    a.Disable();
    std::ostringstream out;
    a.Write(out);
    const std::string bytes = out.str();
    // 52 bytes in all. The 8 is the length of "Sgt Rock", so a longer name makes a longer stream,
    // and the 12 is the awareness point's three floats.
    EXPECT_EQ(bytes.size(), 4u + 4u + 8u + 4u + 4u + 4u + 4u + 12u + 4u + 4u);
    TestController b;
    std::istringstream in(bytes);
    b.Read(in);
    EXPECT_TRUE(in);
    EXPECT_EQ(b.GetGameObjectID(), 33u);
    EXPECT_EQ(b.GetActorName(), "Sgt Rock");
    // The value written is the stored one, 27, and not the 30 passed in above.
    EXPECT_FLOAT_EQ(b.GetInaccuracy(), 27.0f);
    EXPECT_EQ(b.GetTeam(), 2);
    EXPECT_EQ(b.GetAlertLevel(), 3);
    EXPECT_EQ(b.GetAwarenessIndex(), 5);
    EXPECT_FLOAT_EQ(b.GetAwarenessPoint().z, 3.0f);
    EXPECT_TRUE(b.IsDisabled());
    // Only disabled and vulnerable were changed before writing. Detectable and potent must still
    // read as true, which shows that the four flags don't run into each other.
    EXPECT_TRUE(b.IsDetectable());
    EXPECT_FALSE(b.IsVulnerable());
    EXPECT_TRUE(b.IsPotent());
    EXPECT_EQ(b.GetLastAttackerID(), 17);
    // Every cut of the stream fails it and leaves the fields alone.
    for (std::size_t cut = 1; cut < bytes.size() - 4; ++cut) {
        TestController c("keep");
        std::istringstream part(bytes.substr(0, bytes.size() - cut));
        c.Read(part);
        EXPECT_FALSE(part) << cut;
        // Even when the ID and name are still whole in the stream, they must not be taken over if
        // something after them is missing: Read may change the object only once it has everything.
        EXPECT_EQ(c.GetActorName(), "keep") << cut;
        // -1 is the team of a new controller, so it shows that none was read in.
        EXPECT_EQ(c.GetTeam(), -1) << cut;
    }
}

}  // namespace
}  // namespace simulation_test
