// The simulation manager over the real message bus and game-object registry (this console
// hosts the simulation): the fixed physics step, the frame step's gates, the controller list
// and its name table, deletions, the split-screen cameras and the messages a peer may not send.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/VokObjectMgr.h"
#include "simulation/SimulationFixture.h"
#include "simulation/SimulationMgrFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "state/IVokStateMgr.h"
#include "support/AssertRecorder.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace simulation_test {
namespace {

// --- The fixed step

TEST(SimPhysicsStepper, StepsWholeStepsAndCarriesTheRest) {
    // A new stepper already carries 0.026 s, so a frame of 0.001 s makes 0.027, enough for one
    // step of 0.016, and leaves 0.011.
    SimPhysicsStepper stepper;
    float stepped = 0.0f;
    const auto step = [&stepped](float length) { stepped += length; };
    EXPECT_FLOAT_EQ(stepper.GetAccumulator(), 0.026f);
    EXPECT_EQ(stepper.Advance(0.001f, step), 1) << "the first tiny frame steps once";
    EXPECT_FLOAT_EQ(stepped, 0.016f);

    // A step is taken while the time carried is more than 0.016 s. First row: 0.004 + 0.2 = 0.204,
    // less 12 steps (0.192) leaves 0.012. Last row: 1.0 less the 20 steps allowed (0.32) leaves
    // 0.68, which is kept and not thrown away.
    const struct {
        float carried;
        float frame;
        std::int32_t steps;
        float left;
    } cases[] = {
        {0.004f, 0.2f, 12, 0.012f},
        {0.0f, 0.016f, 0, 0.016f},  // equal to the step: no step
        {0.0f, 0.01f, 0, 0.01f},
        {0.0f, 1.0f, 20, 0.68f},  // at most 20 a frame; the backlog stays
    };
    for (const auto& c : cases) {
        stepper.SetAccumulator(c.carried);
        EXPECT_EQ(stepper.Advance(c.frame, step), c.steps) << c.frame;
        EXPECT_NEAR(stepper.GetAccumulator(), c.left, 1e-4f) << c.frame;
    }
    // The backlog of the second is worked off in the following frames.
    EXPECT_EQ(stepper.Advance(0.0f, step), 20);
    EXPECT_EQ(stepper.Advance(0.0f, step), 20);
    EXPECT_EQ(stepper.Advance(0.0f, step), 2);
    EXPECT_EQ(stepper.Advance(0.0f, step), 0);
}

// --- The manager: SimulationMgrFixture.h

TEST_F(SimulationMgrTest, OnlySimulatedClassesJoinTheList) {
    for (std::uint16_t id : {26, 30, 39, 40, 41, 46, 47, 50, 52, 54, 55, 182, 195, 212}) Make(id, id);
    EXPECT_EQ(sim_->CountControllers(), 14u) << "the movable map objects (41, 47, 50, 55) run too";
    std::vector<std::uint16_t> order;
    // The list runs between two markers: the tail ends the walk and is not counted, and the head's
    // next is the first object made.
    for (const VokSimController* c = sim_->GetFirstController(); c != sim_->GetTail(); c = c->GetNext())
        order.push_back(c->GetClassID());
    EXPECT_EQ(order, (std::vector<std::uint16_t>{26, 30, 39, 40, 41, 46, 47, 50, 52, 54, 55, 182, 195, 212}));
    EXPECT_EQ(sim_->GetControllerListHead()->GetNextController()->GetGameObjectID(), 26u);
    // A delete queues the object, and its removal takes it off the list.
    Deliver(IDMessage(kMsgID_DeleteGameObject, 41));
    EXPECT_EQ(sim_->GetPendingRemovalCount(), 1u);
    Frame();
    EXPECT_EQ(sim_->GetPendingRemovalCount(), 0u);
    EXPECT_EQ(sim_->CountControllers(), 13u);
}

TEST_F(SimulationMgrTest, ALocalPlayersSoldierIsHandedToItsPlayer) {
    Make(1, kClass_Soldier, "ai");
    EXPECT_TRUE(avatars_.mAvatars.empty()) << "an AI soldier is no player's";
    // The player byte travels as payload 1 of the init message, where Initialize stores it and
    // clears mAI. The soldier made above had no such byte, so it stayed AI controlled and was
    // announced to nobody.
    Make(2, kClass_Soldier, "mine", KQPlayerID::Make(0, 0).GetByte());
    EXPECT_EQ(avatars_.mAvatars, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(sim_->CountControllers(), 2u);
}

TEST_F(SimulationMgrTest, TheFrameStepRunsOnlyWithTheMapInTheActionPhase) {
    TestController* soldier = Make(1, kClass_Soldier);
    ASSERT_NE(soldier, nullptr);
    const SimScene* scene = SimScene::Get();
    ASSERT_NE(scene, nullptr);

    Frame(100);
    EXPECT_EQ(soldier->mUpdates, 1);
    EXPECT_TRUE(sim_->IsSimulationRunning());
    EXPECT_EQ(scene->GetStepCount(), 7u) << "0.026 carried + 0.1 s: seven steps of 0.016";
    EXPECT_EQ(sim_->GetAwarenessMgr()->GetUpdateCount(), 1u);
    EXPECT_EQ(sim_->GetCounts().mActiveHumans, 1);

    // Without the map nothing runs, not even the registry's deletions.
    sim_->SetMapLoaded(false);
    // The registry still makes objects and takes the delete without the map, but the deletion
    // waits for its update. The object therefore survives this frame and goes in the next, once
    // the map is back.
    Make(2, kClass_Projectile);
    Deliver(IDMessage(kMsgID_DeleteGameObject, 2));
    Frame(100);
    EXPECT_EQ(soldier->mUpdates, 1);
    EXPECT_EQ(scene->GetStepCount(), 7u);
    EXPECT_NE(objects_->GetGameObject(2), nullptr);

    // Outside the Action phase the registry is updated; nothing is stepped.
    sim_->SetMapLoaded(true);
    state_.SetGameState(kGameStatePhase_PostAction, kGameStateMode_SinglePlayer);
    Frame(100);
    EXPECT_EQ(soldier->mUpdates, 1);
    EXPECT_EQ(scene->GetStepCount(), 7u);
    EXPECT_EQ(objects_->GetGameObject(2), nullptr);

    // Back in action, without object updates: physics only.
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    Activate(false);
    Frame(100);
    EXPECT_EQ(soldier->mUpdates, 1);
    EXPECT_GT(scene->GetStepCount(), 7u);

    // A paused clock stops the step at once.
    Activate(true);
    // Object updates were just switched on again, so the clock is what holds the soldier here: the
    // fake tick advances by 100 ms, game time does not.
    clock_->Suspend();
    Frame(100);
    EXPECT_EQ(soldier->mUpdates, 1);
}

TEST_F(SimulationMgrTest, TheFixedStepsDriveTheScenesPhysicsWorld) {
    // A flat ground of two triangles, 20 m square, and a ball 1 m above it at rest.
    KQCollisionChunk chunk;
    chunk.GetVertexArray() = {KQVector3(-10.0f, -10.0f, 0.0f), KQVector3(10.0f, -10.0f, 0.0f),
                          KQVector3(10.0f, 10.0f, 0.0f), KQVector3(-10.0f, 10.0f, 0.0f)};
    KQCollisionGroup ground;
    ground.SetIndexCount(6, true);
    // The two triangles share the diagonal from corner 0 to corner 2. Both run counter-clockwise
    // seen from above, so their normals point up, towards the ball.
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    for (std::uint32_t i = 0; i < 6; ++i) ground.SetIndex(i, indices[i]);
    chunk.GetGroupArray().push_back(ground);
    auto* physics = new SimScenePhysics();
    physics->InitializeHavokWorld(&chunk, 1, KQBoundbox(KQVector3(-10.0f, -10.0f, -1.0f), KQVector3(10.0f, 10.0f, 5.0f)),
                                  nullptr);
    SimScene::Get()->SetPhysics(physics);
    plat::phys::SphereShape* sphere = new plat::phys::SphereShape(0.2f);
    plat::phys::BodyDesc desc;
    desc.shape = sphere;
    desc.motion = plat::phys::kMotion_SphereInertia;
    desc.mass = 1.0f;
    desc.position[2] = 1.0f;
    plat::phys::RigidBody ball(desc);
    // The body holds its own reference from its construction, so the test gives up its own here.
    // Done before the body was built, desc.shape would point to a deleted shape.
    sphere->RemoveReference();
    ASSERT_TRUE(physics->AddRigidBody(&ball));
    // 30 frames of 33 ms are 0.99 s. The ball's centre falls from 1 to its radius above the
    // ground, 0.2, which takes about 0.4 s under ordinary gravity; the rest is for it to settle.
    for (int i = 0; i < 30; ++i) Frame(33);
    float p[3];
    ball.GetPosition(p);
    EXPECT_NEAR(p[2], 0.2f, 0.06f) << "fallen onto the ground in about a second of steps";
    // The ball is on the stack and goes before TearDown ends the mission, so the world must let go
    // of it first.
    physics->RemoveRigidBody(&ball);
}

TEST_F(SimulationMgrTest, DisabledObjectsAreCountedButNotUpdated) {
    TestController* a = Make(1, kClass_Soldier);
    TestController* b = Make(2, kClass_Soldier);
    b->Disable();
    b->mDead = true;
    // Both are dead, but the counts differ: the dead soldier a is still updated and counts as
    // active, while the disabled b appears among the loaded ones alone, leaving one dead.
    a->mDead = true;
    Frame();
    EXPECT_EQ(a->mUpdates, 1);
    EXPECT_EQ(b->mUpdates, 0);
    EXPECT_EQ(sim_->GetCounts().mLoadedHumans, 2);
    EXPECT_EQ(sim_->GetCounts().mActiveHumans, 1);
    EXPECT_EQ(sim_->GetCounts().mDeadHumans, 1);
}

TEST_F(SimulationMgrTest, ADeletedSoldierIsUpdatedOnceMoreAndLeavesItsHandler) {
    TestController* handler = Make(1, kClass_Soldier, "handler");
    TestController* handled = Make(2, kClass_Soldier, "handled");
    // A plain pointer without a reference. If the delete left it, the handler would point to a
    // freed object once the registry let it go, so it has to be cleared as soon as the message is
    // handled.
    handler->mTarget = handled;
    Deliver(IDMessage(kMsgID_DeleteGameObject, 2));
    EXPECT_EQ(handler->mTarget, nullptr) << "cleared in the same dispatch";
    EXPECT_EQ(sim_->CountControllers(), 2u);
    handled->AddRef();  // the test's own, to look at it after the registry let it go
    Frame();
    EXPECT_EQ(handled->mUpdates, 1) << "updated in the pass before its removal";
    EXPECT_EQ(handled->GetPrev(), nullptr);
    handled->Release();
    EXPECT_EQ(sim_->CountControllers(), 1u);
    EXPECT_EQ(sim_->FindControllerByName("handled"), nullptr);
    EXPECT_EQ(sim_->FindControllerByName("handler"), handler);
    EXPECT_EQ(objects_->GetGameObject(2), nullptr) << "the registry let it go after the step";
}

TEST_F(SimulationMgrTest, ASecondDeleteRemovesOnceAndNamesalikeKeepTheirEntries) {
    TestController* first = Make(1, kClass_Projectile, "twin");
    TestController* second = Make(2, kClass_Projectile, "twin");
    EXPECT_EQ(sim_->FindControllerByName("twin"), first);
    tavrin::test::AssertRecorder asserts;
    Deliver(IDMessage(kMsgID_DeleteGameObject, 1));
    // Two deletes arrive before a frame runs. Were the object taken off twice, its reference would
    // be given up twice, and its twin's entry in the name table could go with it.
    Deliver(IDMessage(kMsgID_DeleteGameObject, 1));
    Frame();
    EXPECT_EQ(sim_->CountControllers(), 1u);
    EXPECT_EQ(sim_->FindControllerByName("twin"), second) << "the entry of the other twin stays";
    EXPECT_EQ(second->GetRefCount(), 2) << "the registry's reference and the list's";
    // The text after the check is built only when the check fails, so front is not asked of an
    // empty list.
    EXPECT_TRUE(asserts.None()) << asserts.Conditions().front();
}

TEST_F(SimulationMgrTest, PeersMayNotDeleteOrAnnounceObjects) {
    Make(1, kClass_Projectile);
    // From system 1, which is not the simulation's master.
    Deliver(IDMessage(kMsgID_DeleteGameObject, 1), 1);
    EXPECT_EQ(sim_->GetPendingRemovalCount(), 0u);
    // kMsgID_GameObjectCreated is this console's own.
    TestController stray;
    stray.mClassID = kClass_Projectile;
    KQGameMessage* created = KQGameMessage::Create(kMsgID_GameObjectCreated);
    // stray is an object of a listed class, so its sender is what keeps it off the list. It is on
    // the stack and declared before the message, so it outlives the pointer the message carries.
    created->AddPayload(static_cast<KQObject*>(&stray));
    Deliver(created, 2);
    EXPECT_EQ(sim_->CountControllers(), 1u);
    // A removal from the scene names an object that does not exist: a line, nothing else.
    Deliver(IDMessage(kMsgID_GameObjectRemoveFromScene, 77));
    EXPECT_NE(log_.Text().find("HandleGameObjectRemoveFromScene - no game object 77"), std::string::npos);
}

TEST_F(SimulationMgrTest, ARemovalFromTheSceneWaitsForTheRenderUpdate) {
    TestController* crate = Make(3, kClass_Projectile);
    // The outdoors, the first room a map reports.
    SimScene::Get()->AddRoom(new KQSimRoom(KQString("outdoors"), nullptr));
    crate->Enable();
    ASSERT_NE(crate->GetRoom(), nullptr);
    Deliver(IDMessage(kMsgID_GameObjectRemoveFromScene, 3));
    EXPECT_NE(crate->GetRoom(), nullptr);
    sim_->CameraDraw();
    EXPECT_EQ(crate->GetRoom(), nullptr);
    EXPECT_EQ(sim_->CountControllers(), 1u) << "it stays listed";
    EXPECT_EQ(sim_->GetSimCamera(0)->GetDrawCount(), 1u);
}

TEST_F(SimulationMgrTest, CamerasAreNumberedInTheOrderOfTheirPlayers) {
    state_.PlayerAt(2).mActive = true;
    // Cameras are made in Startup from the players then active, so the change of players needs a
    // restart. A camera is kept at its player's index, but its view number counts the cameras:
    // player 2 gets view 1, since player 1 has none.
    sim_->Shutdown();
    EXPECT_EQ(SimScene::Get(), nullptr) << "the end of a mission deletes the collision scene";
    ASSERT_EQ(sim_->Startup(), 0);
    ASSERT_NE(sim_->GetSimCamera(0), nullptr);
    ASSERT_NE(sim_->GetSimCamera(2), nullptr);
    EXPECT_EQ(sim_->GetSimCamera(1), nullptr);
    EXPECT_EQ(sim_->GetSimCamera(0)->GetViewNumber(), 0u);
    EXPECT_EQ(sim_->GetSimCamera(2)->GetViewNumber(), 1u);
    EXPECT_EQ(sim_->GetSimCamera(7), nullptr) << "an index outside the views names no camera";

    // Without a player there is no camera: a restart says so and draws nothing.
    state_.PlayerAt(0).mActive = false;
    state_.PlayerAt(2).mActive = false;
    TestController* crate = Make(5, kClass_Soldier);
    crate->AddRef();
    tavrin::test::AssertRecorder asserts;
    sim_->ResetMission();
    EXPECT_EQ(crate->mDamageResets, 1) << "every object's damage state is reset before the objects go";
    crate->Release();
    EXPECT_TRUE(asserts.Fired("simCameraCreated"));
    EXPECT_NE(log_.Text().find("End of VokSimulationMgr::ResetMission - Startup() failed. Likely, no cameras are available"),
              std::string::npos);
    EXPECT_FALSE(sim_->IsSimulationRunning());
    sim_->SetMapLoaded(true);
    sim_->CameraDraw();
    for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i) EXPECT_EQ(sim_->GetSimCamera(i), nullptr);
}

TEST_F(SimulationMgrTest, TheEndOfObservingGivesTheViewItsTargetAgain) {
    TestController* soldier = Make(5, kClass_Soldier);
    // The soldier was made without a player, so no announcement has come before: the 5 below comes
    // from the camera's target through the observer message.
    sim_->GetSimCamera(0)->SetTarget(soldier);
    KQGameMessage* end = KQGameMessage::Create(kMsgID_DeactivateObserverMode);
    end->AddPayload(static_cast<unsigned char>(0));
    Deliver(end);
    EXPECT_EQ(avatars_.mAvatars, (std::vector<std::uint32_t>{5}));
    // A view out of range or without a camera is refused.
    tavrin::test::AssertRecorder asserts;
    // Only player 0 is active, so view 1 has no camera although its number is a valid one. Each of
    // the three raises one assertion and sends no avatar message.
    for (unsigned char view : {1, 4, 200}) {
        KQGameMessage* bad = KQGameMessage::Create(kMsgID_DeactivateObserverMode);
        bad->AddPayload(view);
        Deliver(bad);
    }
    EXPECT_EQ(avatars_.mAvatars.size(), 1u);
    EXPECT_EQ(asserts.Count(), 3u);
}

TEST_F(SimulationMgrTest, TheRegistryIsAChildUpdatedAfterTheStep) {
    EXPECT_EQ(sim_->GetChildCount(), 1);
    EXPECT_EQ(sim_->GetChild(0), objects_);
    // SetUp has initialised the manager once already; this second call has to succeed without
    // adding the registry again, or it would be updated twice a frame.
    ASSERT_EQ(sim_->Initialize(), 0);
    EXPECT_EQ(sim_->GetChildCount(), 1) << "a second initialisation adds it once";
    EXPECT_EQ(sim_->GetName(), std::string("Simulation"));
    EXPECT_EQ(sim_->GetClassID(), 148);
}

}  // namespace
}  // namespace simulation_test
