// The small queries and handlers: the spotting distance's range, the sphere cast over the
// scene's physics world (the ignored object, the shape-key mask), the support projectile,
// observing, and the supply-point, alertness and physics handlers with their refusals.
#include <gtest/gtest.h>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "render/resources/KQCollisionChunk.h"
#include "frame/classes/IKQClassUtils.h"
#include "simulation/CombatFixture.h"
#include "simulation/queries/ISimSupplyPoints.h"
#include "world/physics/SimScenePhysics.h"

namespace simulation_test {
namespace {

// Stands in for the global supply points while a test runs. It reports two points, so 0 and 1 are
// the valid indices, and it records the calls that get past the handlers' checks.
class TwoPoints : public ISimSupplyPoints {
public:
    // Set puts this object in place and hands back the one it replaces, which the destructor
    // restores. Two of these alive at once must therefore be destroyed in reverse order.
    TwoPoints() : mPrevious(ISimSupplyPoints::Set(this)) {}
    ~TwoPoints() override { ISimSupplyPoints::Set(mPrevious); }
    std::uint32_t GetCount() const override { return 2; }
    void MarkUsed(std::uint32_t index) override { mUsed.push_back(index); }
    // Packs index and flag into one number: point 1 shown is 3, point 1 hidden is 2.
    void SetShown(std::uint32_t index, bool shown) override { mShown.push_back(index * 2 + shown); }
    void Create(const KQGameMessage&) override {}
    std::vector<std::uint32_t> mUsed, mShown;

private:
    ISimSupplyPoints* mPrevious;
};

class QueriesTest : public CombatTest {
protected:
    // The base fixture is set up first, and only then does the recorder start listening for the
    // one message that shows a supply-point request was granted.
    void SetUp() override {
        CombatTest::SetUp();
        sent_.Listen({kMsgID_StartUsingSupplyPoint});
    }
    TwoPoints points_;
};

// Both limits are themselves refused, so the loop feeds exactly 20 and 200. The set and the get
// run together before the check, so the test does not say which of them raises the assertion.
TEST_F(QueriesTest, TheSpottingDistanceLiesStrictlyBetween20And200) {
    for (const float metres : {20.0f, 200.0f}) {
        asserts_.Clear();
        sim_->SetSpottingDistance(metres);
        sim_->GetSpottingDistance();
        EXPECT_TRUE(asserts_.Fired("mSpottingDistance > 20.0f && mSpottingDistance < 200.0f")) << metres;
    }
    asserts_.Clear();
    sim_->SetSpottingDistance(100.0f);
    // The scale multiplies what the getter returns by 1.3: 100 reads back as 130, still inside the
    // range, so nothing is asserted.
    sim_->SetSpottingScale(true);
    EXPECT_FLOAT_EQ(sim_->GetSpottingDistance(), 130.0f);
    EXPECT_TRUE(asserts_.None());
}

TEST_F(QueriesTest, TheSphereCastPassesOverTheIgnoredObjectAndMaskedKeys) {
    // The ground of two triangles at z 0, and a crate's box body above it.
    KQCollisionChunk chunk;
    chunk.GetVertexArray() = {KQVector3(-10.0f, -10.0f, 0.0f), KQVector3(10.0f, -10.0f, 0.0f),
                              KQVector3(10.0f, 10.0f, 0.0f), KQVector3(-10.0f, 10.0f, 0.0f)};
    KQCollisionGroup ground;
    ground.SetIndexCount(6, true);
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    for (std::uint32_t i = 0; i < 6; ++i) ground.SetIndex(i, indices[i]);
    chunk.GetGroupArray().push_back(ground);
    // The scene is given this pointer below and nothing in the test deletes it. The test keeps its
    // own copy to add and remove the crate's body.
    auto* physics = new SimScenePhysics();
    physics->InitializeHavokWorld(&chunk, 1, KQBoundbox(KQVector3(-10.0f, -10.0f, -1.0f), KQVector3(10.0f, 10.0f, 5.0f)),
                                  nullptr);
    scene_->SetPhysics(physics);
    CombatController* crate = Make(5, 182, KQVector3(0.0f, 0.0f, 2.0f));
    auto* box = new plat::phys::BoxShape(0.5f, 0.5f, 0.5f);
    plat::phys::BodyDesc desc;
    desc.shape = box;
    desc.position[2] = 2.0f;
    plat::phys::RigidBody body(desc);
    // Gives up the test's own reference, and only after the body has been built from the shape.
    // Released earlier, the shape could be gone while the description still points to it.
    box->RemoveReference();
    // The owner ties the body to its controller: the first cast below gets the crate back through
    // it.
    body.SetOwner(static_cast<ISimBodyOwner*>(crate));
    ASSERT_TRUE(physics->AddRigidBody(&body));

    const KQVector3 from(0.0f, 0.0f, 4.0f), to(0.0f, 0.0f, -1.0f);
    KQVector3 at;
    VokSimController* hit = nullptr;
    // The sphere falls from z 4. The box is centred at z 2 and reaches 0.5 up, so its top is at
    // 2.5, and a sphere of radius 0.3 touches it with its centre at 2.8.
    ASSERT_TRUE(sim_->SphereCast(from, to, at, 0.3f, nullptr, &hit, 0));
    EXPECT_EQ(hit, crate);
    EXPECT_NEAR(at.z, 2.8f, 0.02f) << "the sphere's centre as it meets the top of the box";
    // The same cast with the crate ignored goes on to the ground at z 0 and stops with its centre
    // at 0.3. The hit pointer still holds the crate from the cast before, so the null below proves
    // that the call resets it when the thing hit has no controller.
    ASSERT_TRUE(sim_->SphereCast(from, to, at, 0.3f, crate, &hit, 0));
    EXPECT_EQ(hit, nullptr) << "past the ignored crate onto the ground";
    EXPECT_NEAR(at.z, 0.3f, 0.05f);
    // The crate has no shape key: a mask of its bits skips it, and the ground's triangle 1
    // is skipped when bit 0 is masked; triangle 0 is not.
    ASSERT_TRUE(sim_->SphereCast(from, to, at, 0.3f, nullptr, &hit, 0xFFF00000u));
    EXPECT_EQ(hit, nullptr);
    // The body is a local, while the physics world was handed to the scene and outlives this
    // function. It has to leave the world before it is destroyed.
    physics->RemoveRigidBody(&body);
}

// The refusal shows in two places: the returned id is 0xFFFF, and no projectile was asked of the
// creation side.
TEST_F(QueriesTest, NoSupportProjectileWithoutTheMissionsFile) {
    EXPECT_EQ(sim_->DropSupportProjectile(1, KQVector3(0.0f, 0.0f, 0.0f)), 0xFFFFu);
    EXPECT_TRUE(creation_.mProjectiles.empty());
}

// Each refusal is provoked by a request that would pass the other checks, except the first, which
// is wrong in two ways to show which check runs first. System 2 owns the soldier.
TEST_F(QueriesTest, ASupplyPointRequestIsCheckedInOrder) {
    CombatController* soldier = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f), 2);
    const auto request = [](std::uint32_t id, std::uint8_t index) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_RequestSupplyPointUsage);
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<unsigned char>(index));
        return msg;
    };
    // A dead soldier asks for a bad index. Only the out-of-action line may appear, so his state is
    // checked before the index.
    soldier->mDead = true;
    Deliver(request(1, 255), 2);
    EXPECT_TRUE(Logged("could not use supply point, human obj is out-of-action."));
    EXPECT_FALSE(Logged("is bad."));
    soldier->mDead = false;
    log_.Clear();
    // With two points, 2 is the first index past the end, and 255 is the largest a byte can hold.
    for (const std::uint8_t index : {std::uint8_t{255}, std::uint8_t{2}}) {
        Deliver(request(1, index), 2);
        EXPECT_TRUE(Logged("point index " + std::to_string(index) + " is bad.")) << int(index);
    }
    Deliver(request(1, 1), 1);
    EXPECT_EQ(sent_.Count(kMsgID_StartUsingSupplyPoint), 0u) << "not the soldier's console";
    Deliver(request(1, 1), 2);
    EXPECT_EQ(sent_.Count(kMsgID_StartUsingSupplyPoint), 1u);
    Deliver(request(9, 1), 2);
    EXPECT_TRUE(Logged("HandleRequestSupplyPointUsage(): human 9 does not exist"));

    const auto used = [](std::uint8_t index) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_SupplyPointUsed);
        msg->AddPayload(static_cast<unsigned char>(index));
        return msg;
    };
    // Of these four only the first may be recorded: 7 and 255 are out of range, and 0 is a good
    // index but comes from system 2 instead of the master.
    Deliver(used(1));
    Deliver(used(7));
    Deliver(used(255));
    Deliver(used(0), 2);
    EXPECT_EQ(points_.mUsed, (std::vector<std::uint32_t>{1})) << "in range, from the master";
    KQGameMessage* show = KQGameMessage::Create(kMsgID_SetSupplyPointHideShow);
    // This index travels as a short, so it can exceed a byte. 300 is far past the two points, and
    // SetShown must not be reached.
    show->AddPayload(static_cast<unsigned short>(300));
    show->AddPayload(true);
    Deliver(show);
    EXPECT_TRUE(points_.mShown.empty());
}

TEST_F(QueriesTest, AlertnessReachesSoldiersOnlyAndPhysicsOnlySoldiers) {
    CombatController* soldier = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f));
    CombatController* crate = Make(2, 182, KQVector3(0.0f, 0.0f, 0.0f));
    // One message carries three pairs of id and level: the soldier, the crate and an id nobody
    // has. The handler has to judge each pair by itself.
    const auto alert = [] {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UpdateAlertness);
        for (std::uint32_t id : {1u, 2u, 9u}) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(4);
        }
        return msg;
    };
    // The client's message goes first, while the level is still the initial 2. After the master's
    // it would already be 4, and a wrongly accepted message would not show.
    Deliver(alert(), 2);
    EXPECT_EQ(soldier->GetAlertLevel(), 2) << "a client's message changes nothing";
    Deliver(alert());
    EXPECT_EQ(soldier->GetAlertLevel(), 4);
    EXPECT_EQ(crate->GetAlertLevel(), 2) << "not a soldier";

    KQGameMessage* physics = KQGameMessage::Create(kMsgID_ActivatePhysics);
    physics->AddPayload(static_cast<unsigned int>(2));
    Deliver(physics);
    EXPECT_TRUE(Logged("controller 2 (obj) is of a type that does not support activating physics"));
    physics = KQGameMessage::Create(kMsgID_ActivatePhysics);
    physics->AddPayload(static_cast<unsigned int>(8));
    Deliver(physics);
    EXPECT_TRUE(Logged("controller 8 does not exist"));
    // A destructible object wakes its pieces.
    IKQClassUtils::Get()->RegisterClass(195, &MakeCombatOf<195>);
    CombatController* wall = Make(3, 195, KQVector3(0.0f, 0.0f, 0.0f));
    // Takes the factory for class 195 away again once the wall exists, so that the registration
    // does not reach later tests. The wall itself is unaffected.
    IKQClassUtils::Get()->RegisterClass(195, nullptr);
    ASSERT_NE(wall, nullptr);
    physics = KQGameMessage::Create(kMsgID_ActivatePhysics);
    physics->AddPayload(static_cast<unsigned int>(3));
    Deliver(physics);
    EXPECT_EQ(wall->mActivatedPieces, 1);
}

// 0 and 11 are the values just outside the range on either side. Section 3 is valid, so its
// refusal can only be due to the sender, system 2.
TEST_F(QueriesTest, NavMeshSectionsComeFromTheMasterWithinOneToTen) {
    const auto section = [](std::uint16_t id, std::uint8_t value) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(static_cast<unsigned char>(value));
        return msg;
    };
    Deliver(section(kMsgID_DeactivateNavMeshSection, 11));
    EXPECT_TRUE(Logged("section 11 out of range, ignored"));
    Deliver(section(kMsgID_ActivateNavMeshSection, 0));
    EXPECT_TRUE(Logged("section 0 out of range, ignored"));
    Deliver(section(kMsgID_DeactivateNavMeshSection, 3), 2);
    EXPECT_TRUE(Logged("dropped kMsgID_DeactivateNavMeshSection (912) from system 2"));
}

TEST_F(QueriesTest, APlayerTheNetworkDoesNotListCannotObserve) {
    // 0x45 is 64 + 5 and is logged as 5:1, which fits a 5 in the low bits and a 1 from bit 6.
    EXPECT_FALSE(sim_->CanObserveAnyone(0x45));
    EXPECT_TRUE(Logged("VokSimulationMgr::CanObserveAnyone: Player ID 5:1 is not in my list of players."));
}

}  // namespace
}  // namespace simulation_test
