// The soldier's ragdoll: its data file and what it refuses, the bodies built from it, phantom
// and physics modes, impulses on a part of the body, the update's damping, drive and limb
// blend, the push out of the ground, and a doll that falls onto a floor, comes to rest and sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "RagdollSample.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/RagdollController.h"
#include "human/motion/RagdollData.h"
#include "human/motion/RagdollSkeletonFake.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysShapes.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace human_test {
namespace {

constexpr float kStep = 0.016f;

class RagdollTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = SimScene::Install(&scene_);
        chunk_.GetVertexArray() = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
        KQCollisionGroup group;
        group.wallProperties = 1;
        group.sixteenBitIndices = true;
        for (std::uint16_t index : {0, 1, 2, 0, 2, 3}) group.indexWords.push_back(index);
        chunk_.GetGroupArray().push_back(group);
        scene_.GetPhysics()->InitializeHavokWorld(&chunk_, 1, KQBoundbox(KQVector3(-20, -20, 0), KQVector3(20, 20, 20)),
                                                  nullptr);
    }
    void TearDown() override {
        ragdoll_.reset();
        scene_.GetPhysics()->Release();
        SimScene::Install(previous_);
    }
    RagdollController& Make() {
        ragdoll_ = std::make_unique<RagdollController>(skeleton_, nullptr);
        EXPECT_TRUE(ragdoll_->Initialize(MakeSampleRagdoll()));
        return *ragdoll_;
    }
    plat::phys::World& World() { return *scene_.GetPhysics()->GetHavokWorld(); }
    // Steps the world and updates the ragdoll, for that many frames.
    void Run(RagdollController& ragdoll, int frames) {
        for (int i = 0; i < frames; ++i) {
            scene_.GetPhysics()->Step(kStep);
            ragdoll.Update();
        }
    }
    static float Z(const plat::phys::RigidBody* body) {
        float p[3];
        body->GetPosition(p);
        return p[2];
    }

    SimScene scene_;
    KQCollisionChunk chunk_;
    RagdollSkeletonFake skeleton_;
    std::unique_ptr<RagdollController> ragdoll_;

private:
    SimScene* previous_ = nullptr;
};

TEST(RagdollData, TheSampleRoundTripsAndBadFilesAreRefused) {
    const RagdollData sample = MakeSampleRagdoll();
    std::stringstream out;
    sample.Write(out);
    const std::string bytes = out.str();
    RagdollData read;
    std::istringstream in(bytes);
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.mBodies.size(), 11u);
    EXPECT_EQ(read.mConstraints.size(), 10u);
    EXPECT_EQ(read.mBodies[2].name, "Ragdoll L_calf");

    // Each fault refuses the whole file and keeps nothing.
    struct Case {
        const char* name;
        void (*spoil)(RagdollData&);
    };
    const Case cases[] = {
        {"a body of no bone", [](RagdollData& d) { d.mBodies[3].name = "Ragdoll tail"; }},
        {"a body without the prefix", [](RagdollData& d) { d.mBodies[3].name = "L_calf"; }},
        {"a body named twice", [](RagdollData& d) { d.mBodies[3].name = d.mBodies[2].name; }},
        {"a flat body", [](RagdollData& d) { d.mBodies[0].size[1] = 0.0f; }},
        {"a mass that is not finite", [](RagdollData& d) { d.mBodies[0].mass = NAN; }},
        {"a constraint of a missing body", [](RagdollData& d) { d.mConstraints[0].bodyB = 11; }},
        {"a body joined to itself", [](RagdollData& d) { d.mConstraints[0].bodyB = d.mConstraints[0].bodyA; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RagdollData spoilt = sample;
        c.spoil(spoilt);
        std::stringstream bad;
        spoilt.Write(bad);
        RagdollData refused;
        refused.mBodies.resize(1);
        EXPECT_FALSE(refused.Read(bad));
        EXPECT_TRUE(refused.mBodies.empty());
    }
    // Cut short anywhere, or with a count beyond the limits or the bytes left.
    for (std::size_t cut : {std::size_t{0}, std::size_t{6}, std::size_t{60}, bytes.size() - 1}) {
        std::istringstream shortIn(bytes.substr(0, cut));
        RagdollData refused;
        EXPECT_FALSE(refused.Read(shortIn)) << cut;
    }
    std::string huge = bytes;
    huge[8] = '\xFF';  // the body count's low byte
    std::istringstream hugeIn(huge);
    EXPECT_FALSE(RagdollData().Read(hugeIn));
}

TEST(RagdollData, TheDataFileMatchesItsGenerator) {
    const std::string path = tavrin::test::SourceDir() + "/data/character/ragdoll.hke";
    std::ifstream file(path, std::ios::binary);
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "no source directory";
    ASSERT_TRUE(file) << path;
    std::stringstream stored, made;
    stored << file.rdbuf();
    MakeSampleRagdoll().Write(made);
    EXPECT_EQ(stored.str(), made.str()) << "run tools/ragdollmake data/character/ragdoll.hke";
}

TEST_F(RagdollTest, BodiesTheirShapesParentsAndSharedTables) {
    RagdollController& ragdoll = Make();
    EXPECT_EQ(RagdollController::GetSkeletonCount(), 1);
    const int parents[RagdollController::kNumBodies] = {-1, 0, 1, 0, 3, 0, 5, 6, 5, 5, 9};
    for (int i = 0; i < RagdollController::kNumBodies; ++i) {
        SCOPED_TRACE(i);
        const plat::phys::RigidBody* body = ragdoll.GetBody(i);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(ragdoll.GetParentBody(i), parents[i]);
        EXPECT_EQ(body->GetFilterWord(), 0x800u | (ragdoll.GetSystemGroup() << 20));
        EXPECT_EQ(body->GetNumber(), RagdollController::GetBoneOfBody(i));
        EXPECT_EQ(RagdollController::GetBoneOfRagdollBody(i), RagdollController::GetBoneOfBody(i));
        EXPECT_EQ(ragdoll.GetGains(i)[3], 100.0f);
        EXPECT_EQ(ragdoll.GetDamping(i), 0.95f);
        EXPECT_NE(ragdoll.GetPhantom(i), nullptr);
    }
    EXPECT_NE(ragdoll.GetSystemGroup(), 0u);
    EXPECT_EQ(ragdoll.GetNumConstraints(), 10);
    // The calf: a 0.40 box of 0.12 by 0.13 is a capsule of radius 0.052 along z.
    auto* calf = dynamic_cast<plat::phys::CapsuleShape*>(ragdoll.GetBody(2)->GetShape());
    ASSERT_NE(calf, nullptr);
    EXPECT_NEAR(calf->GetRadius(), 0.5f * 0.13f * 0.8f, 1e-6f);
    EXPECT_NEAR(calf->GetVertex(1)[2], 0.2f - 0.052f, 1e-6f);
    EXPECT_EQ(ragdoll.GetBody(2)->GetMotionType(), plat::phys::kMotion_SphereInertia);
    // A second soldier shares the tables; the last one frees them.
    {
        RagdollSkeletonFake other;
        RagdollController second(other, nullptr);
        ASSERT_TRUE(second.Initialize(MakeSampleRagdoll()));
        EXPECT_EQ(RagdollController::GetSkeletonCount(), 2);
        EXPECT_NE(second.GetSystemGroup(), ragdoll.GetSystemGroup());
    }
    EXPECT_EQ(RagdollController::GetSkeletonCount(), 1);
    ragdoll_.reset();
    EXPECT_EQ(RagdollController::GetSkeletonCount(), 0);
}

TEST_F(RagdollTest, UnsupportedJointsAreSkippedAndAMissingFileSaysSo) {
    RagdollData data = MakeSampleRagdoll();
    data.mConstraints[1].kind = 4;
    tavrin::test::ChannelCapture log(0);
    RagdollController ragdoll(skeleton_, nullptr);
    ASSERT_TRUE(ragdoll.Initialize(data));
    EXPECT_EQ(ragdoll.GetNumConstraints(), 9);
    EXPECT_NE(log.Text().find("kind 4 is not supported"), std::string::npos);
    RagdollController missing(skeleton_, nullptr);
    EXPECT_FALSE(missing.Initialize());
    EXPECT_NE(log.Text().find("RagdollController::Initialize. Unable to find the havok ragdoll data (ragdoll.hke)"),
              std::string::npos);
}

TEST_F(RagdollTest, PhantomModeFollowsTheSkeletonAndASecondAddChangesOnlyTheBlend) {
    RagdollController& ragdoll = Make();
    ragdoll.AddToWorld();
    EXPECT_TRUE(ragdoll.IsInWorld());
    EXPECT_TRUE(ragdoll.IsPhantomMode());
    EXPECT_EQ(World().GetNumPhantoms(), 11);
    skeleton_.mAt = KQVector3(3, 0, 0);
    EXPECT_FALSE(ragdoll.Update());
    EXPECT_TRUE(ragdoll.IsPoseDue()) << "a living soldier's doll waits for a ray that may meet it";
    EXPECT_EQ(scene_.GetDuePoseCount(), 1u);
    // Before its first pose any ray that can meet it poses it; this one passes high over x.
    SimCastRayResult hit;
    const KQVector3 east(1, 0, 0);
    EXPECT_FALSE(scene_.CastRay(KQLine3(KQVector3(-18, 12, 3), east), hit, 4.0f, nullptr, 0, false));
    EXPECT_FALSE(ragdoll.IsPoseDue());
    float p[3];
    ragdoll.GetPhantom(2)->GetPosition(p);
    EXPECT_NEAR(p[0], 3.0f, 1e-4f);
    EXPECT_NEAR(p[1], 0.10f, 1e-4f) << "the left calf, on the left (+y)";
    EXPECT_NEAR(p[2], 0.28f, 1e-4f);

    // Posed once, it waits for a ray within reach of where it stands or where it was posed;
    // rays that leave its filter bit or its owner out pass it by.
    skeleton_.mAt = KQVector3(3, 6, 0);
    EXPECT_FALSE(ragdoll.Update());
    EXPECT_FALSE(scene_.CastRay(KQLine3(KQVector3(-18, 12, 3), east), hit, 4.0f, nullptr, 0, false));
    EXPECT_FALSE(scene_.CastRay(KQLine3(KQVector3(0, 0, 2.2f), east), hit, 6.0f, nullptr, 0x800, false));
    EXPECT_TRUE(ragdoll.IsPoseDue());
    ragdoll.GetPhantom(2)->GetPosition(p);
    EXPECT_NEAR(p[1], 0.10f, 1e-4f) << "not posed yet";
    EXPECT_FALSE(scene_.CastRay(KQLine3(KQVector3(0, 0, 2.2f), east), hit, 6.0f, nullptr, 0, false))
        << "over his head where he was posed";
    EXPECT_FALSE(ragdoll.IsPoseDue());
    EXPECT_EQ(scene_.GetDuePoseCount(), 0u);
    ragdoll.GetPhantom(2)->GetPosition(p);
    EXPECT_NEAR(p[1], 6.10f, 1e-4f) << "posed where he stands now";
    EXPECT_FALSE(ragdoll.Update());
    ragdoll.RemoveFromWorld();
    EXPECT_EQ(scene_.GetDuePoseCount(), 0u) << "a doll out of the world is due nothing";
    ragdoll.AddToWorld();

    ragdoll.Activate();
    ASSERT_TRUE(ragdoll.IsPhysicsEnabled());
    const std::int32_t bodies = World().GetNumBodies();
    ragdoll.AddToWorld();
    EXPECT_FALSE(ragdoll.IsPhysicsEnabled());
    EXPECT_FALSE(ragdoll.IsDrivePending());
    EXPECT_EQ(World().GetNumBodies(), bodies);
    for (int i = 0; i < RagdollController::kNumBodies; ++i) {
        EXPECT_FALSE(ragdoll.IsBodyDriven(i));
        EXPECT_EQ(ragdoll.GetBody(i)->GetMotionType(), plat::phys::kMotion_Keyframed);
        EXPECT_EQ(ragdoll.GetGains(i)[0], 1.0f);
    }
    ragdoll.RemoveFromWorld();
    EXPECT_EQ(World().GetNumBodies(), bodies - 11);
    EXPECT_EQ(World().GetNumConstraints(), 0);
}

TEST_F(RagdollTest, AnImpulseDrivesTheHitPartOnly) {
    RagdollController& ragdoll = Make();
    ragdoll.AddToWorld();
    // A hand has no body: nothing happens.
    ragdoll.ApplyImpulse(15, KQVector3(0, 0.19f, 0.86f), KQVector3(0, 50, 0), 1.0f);
    EXPECT_TRUE(ragdoll.IsPhantomMode());
    EXPECT_FALSE(ragdoll.IsPhysicsEnabled());
    // The left calf: it and the thigh above it are driven, the rest stay keyframed.
    ragdoll.ApplyImpulse(2, KQVector3(0, 0.10f, 0.3f), KQVector3(0, 50, 0), 1.0f);
    EXPECT_FALSE(ragdoll.IsPhantomMode());
    EXPECT_TRUE(ragdoll.IsInWorld());
    EXPECT_TRUE(ragdoll.IsPhysicsEnabled());
    for (int i = 0; i < RagdollController::kNumBodies; ++i) EXPECT_EQ(ragdoll.IsBodyDriven(i), i == 1 || i == 2) << i;
    float v[3];
    ragdoll.GetBody(2)->GetLinearVelocity(v);
    EXPECT_GT(v[1], 1.0f);
    // An impulse on the pelvis drives every body below it.
    ragdoll.ApplyImpulse(0, KQVector3(0, 0, 0.92f), KQVector3(0, 10, 0), 1.0f);
    for (int i = 0; i < RagdollController::kNumBodies; ++i) EXPECT_TRUE(ragdoll.IsBodyDriven(i)) << i;
}

TEST_F(RagdollTest, AHitBeforeTheDriveToThePoseStillPushes) {
    // Killed and shot in one frame: the drive to the animated pose sets the bodies' speeds,
    // and the shot's push comes on top of it.
    float calm[3], pushed[3];
    for (bool shot : {false, true}) {
        RagdollController& ragdoll = Make();
        ragdoll.AddToWorld();
        ragdoll.Activate();
        if (shot) ragdoll.ApplyImpulse(17, KQVector3(0, 0, 1.62f), KQVector3(0, 30, 0), 1.0f);
        Run(ragdoll, 1);
        ragdoll.GetBody(8)->GetLinearVelocity(shot ? pushed : calm);
        ragdoll_.reset();
    }
    EXPECT_NEAR(calm[1], 0.0f, 0.5f);
    EXPECT_GT(pushed[1], 1.0f) << "30 N s on the head, held by the neck";
}

TEST_F(RagdollTest, ActivatingTwiceDrivesAgainAndRestartsTheBlend) {
    RagdollController& ragdoll = Make();
    ragdoll.AddToWorld();
    ragdoll.Activate();
    EXPECT_FALSE(ragdoll.IsPhantomMode());
    EXPECT_EQ(World().GetNumPhantoms(), 0);
    for (int i = 0; i < RagdollController::kNumBodies; ++i) EXPECT_TRUE(ragdoll.IsBodyDriven(i));
    // Placed at the pose at once, not left parked.
    EXPECT_NEAR(Z(ragdoll.GetBody(8)), 1.62f, 1e-3f);
    Run(ragdoll, 5);
    EXPECT_FALSE(ragdoll.IsDrivePending());
    EXPECT_GT(ragdoll.GetBlendTime(), 0.0f);
    ragdoll.Activate();
    EXPECT_TRUE(ragdoll.IsInWorld());
    EXPECT_TRUE(ragdoll.IsDrivePending());
    EXPECT_EQ(ragdoll.GetBlendTime(), 0.0f);
    Run(ragdoll, 1);
    EXPECT_FALSE(ragdoll.IsDrivePending());
    EXPECT_EQ(ragdoll.GetGains(0)[0], 0.0f);
}

TEST_F(RagdollTest, AFallenDollOfALivingSoldierIsNotThrownWhenHeDies) {
    // Shot in the pelvis, a living soldier's whole doll is driven and falls to the floor while
    // his animation goes on posing him standing (put back on his bones before each update).
    // When he is killed, the drive to his pose starts from that pose: it does not throw the
    // doll from the floor up to it (some 50 m/s in one frame, and 30 m up).
    RagdollController& ragdoll = Make();
    const std::vector<RagdollSkeletonFake::Bone> standing(std::begin(skeleton_.mBones), std::end(skeleton_.mBones));
    const auto animate = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            std::copy(standing.begin(), standing.end(), skeleton_.mBones);
            Run(ragdoll, 1);
        }
    };
    ragdoll.AddToWorld();
    ragdoll.ApplyImpulse(0, KQVector3(0, 0, 0.92f), KQVector3(0, 10, 0), 1.0f);
    animate(120);
    ASSERT_LT(Z(ragdoll.GetBody(8)), 0.6f) << "the doll lies on the floor";
    ragdoll.Activate();
    animate(1);
    float fastest = 0.0f;
    for (int i = 0; i < RagdollController::kNumBodies; ++i) {
        float v[3];
        ragdoll.GetBody(i)->GetLinearVelocity(v);
        fastest = std::max(fastest, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    }
    EXPECT_LT(fastest, 5.0f);
    float highest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        Run(ragdoll, 1);
        for (int i = 0; i < RagdollController::kNumBodies; ++i) highest = std::max(highest, Z(ragdoll.GetBody(i)));
    }
    EXPECT_LT(highest, 2.0f) << "the doll falls from his pose, not up into the air";
}

TEST_F(RagdollTest, TheLimbsWithoutBodiesBlendToTheTPoseAndDampingRecovers) {
    RagdollController& ragdoll = Make();
    ragdoll.AddToWorld();
    ragdoll.Activate();
    // The left hand (no body) turned away from the T pose, the neck moved.
    skeleton_.mBones[15].rotation = KQQuat(KQVector3(1, 0, 0), 1.0f);
    skeleton_.mBones[16].position = KQVector3(0, 0.2f, 0.2f);
    Run(ragdoll, 13);  // 0.208 s
    EXPECT_NEAR(skeleton_.mBones[15].rotation.w, 1.0f, 1e-3f);
    EXPECT_NEAR(skeleton_.mBones[16].position.y, 0.0f, 1e-3f);

    ragdoll.OnExtremityContact(ragdoll.GetBody(2));
    EXPECT_EQ(ragdoll.GetDamping(2), 0.2f);
    Run(ragdoll, 125);  // 2.0 s
    EXPECT_NEAR(ragdoll.GetDamping(2), 0.55f, 0.01f);
    Run(ragdoll, 126);  // 4.0 s in all
    EXPECT_NEAR(ragdoll.GetDamping(2), 0.9f, 0.005f);
    EXPECT_LT(ragdoll.GetDamping(2), 0.9f);
    EXPECT_EQ(ragdoll.GetDamping(3), 0.95f);
}

TEST_F(RagdollTest, APushOutOfTheGroundIsMeasuredAndClamped) {
    EXPECT_NEAR(RagdollCollisionListener::PushDistance(-0.1f), 0.33f, 1e-6f);
    EXPECT_NEAR(RagdollCollisionListener::PushDistance(0.1f), 0.36f, 1e-6f);
    RagdollController& ragdoll = Make();
    plat::phys::RigidBody* calf = ragdoll.GetBody(2);
    RagdollCollisionListener listener(calf, &ragdoll);
    const float at[3] = {0, 0, -0.5f};
    calf->SetPosition(at);
    // The floor's triangle faces up; the calf's centre lies below it and the contact
    // pushes it further down: it is moved up by the push distance.
    plat::phys::ContactEvent event;
    event.bodyA = calf;
    event.hasTriangle = true;
    const float triangle[3][3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i) event.triangle[c][i] = triangle[c][i];
    event.normal[2] = -1.0f;
    event.distance = -0.1f;
    listener.ContactPointDetail(event);
    EXPECT_NEAR(Z(calf), -0.5f + 0.33f, 1e-5f);
    EXPECT_EQ(ragdoll.GetDamping(2), 0.2f);
    // A deep sink moves less than 1.0 on any axis.
    event.distance = -3.0f;
    listener.ContactPointDetail(event);
    EXPECT_NEAR(Z(calf), -0.17f + 0.99f, 1e-5f);
    // A body in front of the triangle, or a contact pushing it out already: left alone.
    calf->SetPosition(at);
    event.normal[2] = 1.0f;
    listener.ContactPointDetail(event);
    EXPECT_NEAR(Z(calf), -0.5f, 1e-6f);
    const float above[3] = {0, 0, 0.5f};
    calf->SetPosition(above);
    event.normal[2] = -1.0f;
    listener.ContactPointDetail(event);
    EXPECT_NEAR(Z(calf), 0.5f, 1e-6f);
}

TEST_F(RagdollTest, AKilledSoldiersDollFallsOntoTheFloorAndRests) {
    RagdollController& ragdoll = Make();
    ragdoll.AddToWorld();
    ragdoll.Activate();
    ragdoll.ApplyImpulse(17, KQVector3(0, 0, 1.62f), KQVector3(0, 30, 0), 1.0f);
    Run(ragdoll, 300);
    for (int i = 0; i < RagdollController::kNumBodies; ++i) {
        EXPECT_GT(Z(ragdoll.GetBody(i)), 0.0f) << i;
        EXPECT_LT(Z(ragdoll.GetBody(i)), 0.6f) << i;
    }
    // The skeleton follows the bodies: the pelvis is down near the floor.
    EXPECT_LT(skeleton_.mBones[0].position.z, 0.5f);
    // At rest on the floor: over a further second no body moves faster than 1 m/s.
    float fastest = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        Run(ragdoll, 1);
        for (int i = 0; i < RagdollController::kNumBodies; ++i) {
            float v[3];
            ragdoll.GetBody(i)->GetLinearVelocity(v);
            fastest = std::max(fastest, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        }
    }
    EXPECT_LT(fastest, 1.0f);
    // Lying still, within a few seconds more the doll falls asleep: the Death state's "the
    // body is done".
    Run(ragdoll, 240);
    EXPECT_FALSE(ragdoll.IsActive());
    EXPECT_GE(ragdoll.GetRestTime(), RagdollController::kRestSeconds);
    const float pelvis = Z(ragdoll.GetBody(0));
    Run(ragdoll, 60);
    EXPECT_FALSE(ragdoll.IsActive());
    EXPECT_EQ(Z(ragdoll.GetBody(0)), pelvis);
    // A shot wakes it and starts the rest over.
    ragdoll.ApplyImpulse(17, KQVector3(0, 0, 0.2f), KQVector3(0, 0, 40), 1.0f);
    EXPECT_TRUE(ragdoll.IsActive());
    EXPECT_EQ(ragdoll.GetRestTime(), 0.0f);
    Run(ragdoll, 10);
    EXPECT_TRUE(ragdoll.IsActive());
    EXPECT_GT(Z(ragdoll.GetBody(8)), 0.3f) << "the head was thrown up";
}

TEST_F(RagdollTest, ALivingSoldiersHitLimbDoesNotSleep) {
    RagdollController& ragdoll = Make();
    ragdoll.AddToWorld();
    ragdoll.ApplyImpulse(2, KQVector3(0, 0.10f, 0.3f), KQVector3(0, 5, 0), 1.0f);
    Run(ragdoll, 300);
    EXPECT_TRUE(ragdoll.IsActive());
    EXPECT_EQ(ragdoll.GetRestTime(), 0.0f);
}

TEST_F(RagdollTest, ALivingSoldiersHitUpperBodyCaughtOnAWallComesBackToHim) {
    // Shot in the stomach, he walks on through a wall his own collision lets him pass (the
    // planning ground crosses it): the hit upper body meets the wall and its joint to the
    // animated pelvis tears. The skeleton never takes a body left metres behind him.
    RagdollController& ragdoll = Make();
    auto* slab = new plat::phys::BoxShape(0.1f, 5.0f, 2.0f);
    plat::phys::BodyDesc desc;
    desc.shape = slab;
    desc.position[0] = 1.0f;
    desc.position[2] = 2.0f;
    plat::phys::RigidBody wall(desc);
    slab->RemoveReference();
    World().AddBody(&wall);
    ragdoll.AddToWorld();
    ragdoll.ApplyImpulse(9, KQVector3(0, 0, 1.1f), KQVector3(0, 20, 0), 1.0f);
    float farthest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        skeleton_.mAt.x += 3.0f * kStep;
        Run(ragdoll, 1);
        KQVector3 position;
        KQQuat rotation;
        skeleton_.GetBoneLocal(9, position, rotation);
        farthest = std::max(farthest, position.Length());
    }
    EXPECT_LT(farthest, 0.6f) << "the stomach bone stays on the pelvis";
    float pelvis[3], stomach[3];
    ragdoll.GetBody(0)->GetPosition(pelvis);
    ragdoll.GetBody(5)->GetPosition(stomach);
    EXPECT_GT(pelvis[0], 3.0f);
    const float dx = stomach[0] - pelvis[0], dy = stomach[1] - pelvis[1], dz = stomach[2] - pelvis[2];
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 0.6f) << "the upper body went on with him";
    EXPECT_TRUE(ragdoll.IsBodyDriven(5)) << "still the hit part";
    World().RemoveBody(&wall);
}

}  // namespace
}  // namespace human_test
