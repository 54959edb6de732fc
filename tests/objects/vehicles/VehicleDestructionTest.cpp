// A vehicle broken apart: its breakable parts made bodies (mass, damping, filter, the largest
// piece), the model broken and made whole again, the launch (the push by kind of vehicle,
// large pieces sideways and up, rotors spinning, small pieces at a local attacker), when the
// pieces are taken away, and the sample truck destroyed on the sample map, broken apart and
// cleared away.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "core/math/KQRandom.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/VehicleFile.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/SimVehicle.h"
#include "objects/vehicles/VehicleDestructionPieces.h"
#include "platform/physics/PhysBody.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQModelNode.h"
#include "sim/objects/GameObjectFixture.h"
#include "simulation/CombatFixture.h"
#include "simulation/SimPhysicsStepper.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "support/TestEnvironment.h"
#include "world/physics/RigidBodyCollisionFilter.h"
#include "world/physics/SimActions.h"
#include "world/physics/SimScenePhysics.h"
#include "world/physics/VehicleShape.h"
#include "world/scene/SimScene.h"

namespace objects_test {
namespace {

using Pieces = VehicleDestructionPieces;

KQVector3 Velocity(const plat::phys::RigidBody& body) {
    float v[3];
    body.GetLinearVelocity(v);
    return KQVector3(v[0], v[1], v[2]);
}

// A part's model: a box and nothing to draw.
class PartModel : public tavrin::test::FakeModel {
public:
    explicit PartModel(const KQVector3& size) : FakeModel("part") { box = KQBoundbox(size * -0.5f, size * 0.5f); }
    void Draw(KQCamera*, KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {}
};

// A model of breakable nodes built in memory, its pieces and a physics world of no ground.
class PiecesTest : public ::testing::Test {
protected:
    struct Part {
        KQVector3 mAt;
        KQVector3 mSize;
    };

    void SetUp() override {
        physics_.InitializeHavokWorld(nullptr, 0, KQBoundbox(KQVector3(-100, -100, -100), KQVector3(100, 100, 100)),
                                      nullptr);
        root_ = std::make_unique<KQNode>();
    }
    void TearDown() override {
        pieces_.Release(&physics_);
        root_.reset();
    }

    // A breakable node of that name at the offset: its part group 0 the parts, group 1 a wreck.
    KQModelNode* Breakable(const char* name, const std::vector<Part>& parts, const KQVector3& at = KQVector3()) {
        auto* node = new KQModelNode();
        node->SetName(KQString(name));
        node->GetLocalTransform().SetTranslation(at);
        for (const Part& part : parts) node->AddDestructPart(0, new KQDestructNode(Model(part.mSize), Place(part.mAt)));
        node->AddDestructPart(1, new KQDestructNode(Model(KQVector3(4, 2, 0.5f)), Place(KQVector3())));
        root_->AddChild(node);
        return node;
    }
    // A model node that does not break.
    KQModelNode* Plain() {
        auto* node = new KQModelNode();
        root_->AddChild(node);
        return node;
    }
    void Build() {
        root_->Update();
        pieces_.RecordInitialTransforms(*root_);
        pieces_.Build(*root_, nullptr, &physics_);
    }
    // The frames of 0.1 s from frame `from` to frame `to`, as seen by the viewer (none: null);
    // each part's removal time is noted.
    void Frames(int from, int to, const Pieces::Viewer* viewer) {
        for (int frame = from + 1; frame <= to; ++frame) {
            const float since = static_cast<float>(frame) * 0.1f;
            pieces_.Update(viewer, since, 0.1f, &physics_);
            for (std::size_t i = 0; i < parts_.size(); ++i)
                if (removedAt_[i] < 0.0f && parts_[i]->GetStateFlag()) removedAt_[i] = since;
        }
    }
    // The parts of the pieces in building order, to follow them as they go.
    void FollowParts() {
        for (std::uint32_t i = 0; i < pieces_.GetNumPieces(); ++i) parts_.push_back(pieces_.GetPiece(i).mPart);
        removedAt_.assign(parts_.size(), -1.0f);
    }

    SimScenePhysics physics_;
    std::vector<std::unique_ptr<PartModel>> models_;
    std::unique_ptr<KQNode> root_;
    Pieces pieces_;
    std::vector<IKQDestructNode*> parts_;
    std::vector<float> removedAt_;

private:
    KQModel* Model(const KQVector3& size) {
        models_.push_back(std::make_unique<PartModel>(size));
        return models_.back().get();
    }
    static KQTransform Place(const KQVector3& at) {
        KQTransform placed;
        placed.SetTranslation(at);
        return placed;
    }
};

TEST_F(PiecesTest, EachPartOfGroupZeroBecomesABoxBodyOutOfTheWorld) {
    Breakable("body", {{KQVector3(1, 0, 0), KQVector3(0.4f, 0.5f, 0.6f)},
                       {KQVector3(0, 2, 0), KQVector3(1.5f, 0.8f, 2.0f)},
                       {KQVector3(0, 0, 3), KQVector3(1.2f, 1.1f, 1.3f)},
                       {KQVector3(0, 0, 5), KQVector3(2.0f, 2.0f, 2.0f)}},
              KQVector3(10, 0, 0));
    Plain();
    Build();
    ASSERT_EQ(pieces_.GetNumPieces(), 4u) << "the wreck of group 1 and the plain node make no piece";
    const Pieces::Piece& first = pieces_.GetPiece(0);
    EXPECT_FLOAT_EQ(first.mBody->GetMass(), 0.4f + 0.5f + 0.6f);
    EXPECT_EQ(first.mBody->GetFilterWord(), 8192u);
    EXPECT_EQ(first.mBody->GetMotionType(), plat::phys::kMotion_BoxInertia);
    EXPECT_FALSE(first.mBody->IsInWorld());
    EXPECT_EQ(physics_.GetHavokWorld()->GetNumBodies(), 0);
    const KQVector3 placed = first.mPart->GetWorldTransform().GetPosition();
    EXPECT_NEAR(placed.x, 11.0f, 1e-5f) << "the part stands where its node puts it";
    float p[3];
    first.mBody->GetPosition(p);
    EXPECT_NEAR(p[0], 11.0f, 1e-5f);
    const auto* box = dynamic_cast<const plat::phys::BoxShape*>(first.mBody->GetShape());
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->GetHalfExtents()[2], 0.6f * 0.5f * 0.9f);

    // The first piece above 1 m along every axis is the largest: not the second (0.8 m deep),
    // the third; the fourth, as large, is an ordinary piece.
    EXPECT_EQ(pieces_.GetLargestPiece(), pieces_.GetPiece(2).mBody);
    EXPECT_TRUE(pieces_.HasCollisionListener());
    EXPECT_NEAR(pieces_.GetPiece(2).mBody->GetLinearDamping(), 0.9f, 1e-6f);
    for (std::uint32_t i : {0u, 1u, 3u}) EXPECT_NEAR(pieces_.GetPiece(i).mBody->GetLinearDamping(), 0.7f, 1e-6f) << i;
    EXPECT_NEAR(first.mBody->GetAngularDamping(), 0.8f, 1e-6f);
}

TEST_F(PiecesTest, TheModelBreaksIntoGroupOneAndComesBackWhole) {
    KQModelNode* body = Breakable("body", {{KQVector3(1, 0, 0), KQVector3(1, 1, 1)}});
    KQModelNode* wheel = Plain();
    Build();
    EXPECT_FALSE(body->IsUsingPartGroups()) << "the intact model draws until it breaks";
    pieces_.BreakModel(*root_);
    EXPECT_TRUE(body->IsUsingPartGroups());
    EXPECT_EQ(body->GetCurrentPartGroup(), 1u);
    EXPECT_TRUE(wheel->GetStateFlag()) << "a node that does not break disappears";
    Pieces::RestoreIntactLook(*root_);
    EXPECT_EQ(body->GetCurrentPartGroup(), 0u);
    EXPECT_FALSE(wheel->GetStateFlag());
}

TEST_F(PiecesTest, AModelWithoutPartGroupsHasNoPieces) {
    KQModelNode* plain = Plain();
    Build();
    EXPECT_EQ(pieces_.GetNumPieces(), 0u);
    EXPECT_FALSE(pieces_.HasInitialTransforms());
    pieces_.BreakModel(*root_);
    EXPECT_TRUE(plain->GetStateFlag());
}

TEST_F(PiecesTest, BuildingAgainMakesNoSecondSetAndShowsRemovedParts) {
    Breakable("body", {{KQVector3(1, 0, 0), KQVector3(0.3f, 0.3f, 0.3f)}, {KQVector3(-1, 0, 0), KQVector3(3, 1, 1)}});
    Build();
    pieces_.LaunchPieces(Pieces::Launch(), &physics_);
    FollowParts();
    Frames(0, 460, nullptr);
    EXPECT_EQ(pieces_.GetNumPieces(), 0u);
    EXPECT_TRUE(parts_[0]->GetStateFlag());
    pieces_.Build(*root_, nullptr, &physics_);
    EXPECT_EQ(pieces_.GetNumPieces(), 2u);
    EXPECT_FALSE(parts_[0]->GetStateFlag());
    EXPECT_EQ(physics_.GetHavokWorld()->GetNumBodies(), 0);
}

// The push from the explosion at the origin on a piece 2 m along x, neither small nor large
// (0.8 m along x, mass 2.4), on a vehicle moving at 1 m/s up.
TEST_F(PiecesTest, PiecesArePushedAwayFromTheExplosionByTheKindOfVehicle) {
    struct Case {
        bool helicopter;
        float push;
    };
    for (const Case& c : {Case{false, 30.0f}, Case{true, 2.0f}}) {
        Pieces pieces;
        root_ = std::make_unique<KQNode>();
        Breakable("body", {{KQVector3(2, 0, 0), KQVector3(0.8f, 0.8f, 0.8f)}});
        root_->Update();
        pieces.RecordInitialTransforms(*root_);
        pieces.Build(*root_, nullptr, &physics_);
        Pieces::Launch launch;
        launch.mExplosionCenter = KQVector3(0, 0, 0);
        launch.mHelicopter = c.helicopter;
        launch.mVelocity = KQVector3(0, 0, 1);
        pieces.LaunchPieces(launch, &physics_);
        const Pieces::Piece& piece = pieces.GetPiece(0);
        EXPECT_TRUE(piece.mBody->IsInWorld());
        const KQVector3 v = Velocity(*piece.mBody);
        EXPECT_NEAR(v.x, c.push / 2.4f, 1e-4f) << c.helicopter;
        EXPECT_NEAR(v.z, 1.0f, 1e-4f);
        EXPECT_EQ(piece.mSanityAction, nullptr);
        pieces.Release(&physics_);
        EXPECT_EQ(physics_.GetHavokWorld()->GetNumBodies(), 0);
    }
}

TEST_F(PiecesTest, LargePiecesGoSidewaysAndUpAndRotorsSpin) {
    Breakable("body", {{KQVector3(2, 0, 0), KQVector3(3.0f, 1.2f, 1.2f)}});
    Breakable("blade_top_1", {{KQVector3(0, 0, 3), KQVector3(0.8f, 0.2f, 0.1f)}});
    Build();
    Pieces::Launch launch;
    launch.mExplosionCenter = KQVector3(0, 0, 0);
    launch.mVelocity = KQVector3(1, 0, 0);
    launch.mFacing = KQVector3(1, 0, 0);
    pieces_.LaunchPieces(launch, &physics_);
    const Pieces::Piece& large = pieces_.GetPiece(0);
    const KQVector3 v = Velocity(*large.mBody);
    EXPECT_NEAR(v.x, 1.0f, 1e-4f) << "the push is replaced by the sideways throw";
    EXPECT_NEAR(std::fabs(v.y), 3.0f, 1e-4f);
    EXPECT_NEAR(v.z, 3.0f, 1e-4f);
    ASSERT_NE(large.mSanityAction, nullptr);
    EXPECT_EQ(large.mSanityAction->GetBody(), large.mBody);
    EXPECT_FLOAT_EQ(large.mSanityAction->GetValue(), 0.1f);

    const Pieces::Piece& rotor = pieces_.GetPiece(1);
    EXPECT_TRUE(rotor.mRotor);
    EXPECT_FALSE(large.mRotor);
    float spin[3];
    rotor.mBody->GetAngularVelocity(spin);
    EXPECT_FLOAT_EQ(spin[2], 30.0f);
    EXPECT_FLOAT_EQ(spin[0], 0.0f);
}

// Sixty small pieces 2 m along x from the explosion, an attacker 10 m along y facing y.
TEST_F(PiecesTest, SmallPiecesFlyAtALocalAttackerOneTimeInSix) {
    std::vector<Part> parts(60, Part{KQVector3(2, 0, 0), KQVector3(0.3f, 0.3f, 0.3f)});
    Breakable("body", parts);
    Build();
    const float mass = 0.9f;
    for (bool attacker : {false, true}) {
        gRandom.Seed(1234);
        Pieces::Launch launch;
        launch.mExplosionCenter = KQVector3(0, 0, 0);
        launch.mHasAttacker = attacker;
        launch.mAttackerPosition = KQVector3(2, 10, 0);
        launch.mAttackerFacing = KQVector3(0, 1, 0);
        pieces_.LaunchPieces(launch, &physics_);
        int thrown = 0;
        for (std::uint32_t i = 0; i < pieces_.GetNumPieces(); ++i) {
            const KQVector3 v = Velocity(*pieces_.GetPiece(i).mBody);
            if (v.y > 0.0f) {
                ++thrown;
                // At him, a little to his right (his facing turned so that x goes to -y),
                // at 50 / mass.
                const KQVector3 expected = (KQVector3(0, 1, 0) + KQVector3(1, 0, 0) * 0.2f).Normalized() * 50.0f;
                EXPECT_NEAR(v.x, expected.x / mass, 1e-3f);
                EXPECT_NEAR(v.y, expected.y / mass, 1e-3f);
            } else {
                EXPECT_NEAR(v.x, 30.0f / mass, 1e-3f);
            }
        }
        if (attacker) {
            EXPECT_GT(thrown, 3);
            EXPECT_LT(thrown, 20);
        } else {
            EXPECT_EQ(thrown, 0);
        }
        pieces_.RemoveFromWorld(&physics_);
    }
}

// A viewer at the origin looking along x: pieces at +x are in front of him, at -x behind.
// The small one (1 m along x) and the large one (3 m) behind him are built first, so that
// each piece's rule is its own after the other has gone.
TEST_F(PiecesTest, PiecesGoWhenLookedAwayFromLongEnoughOrAfterFortyFiveSeconds) {
    Breakable("body", {{KQVector3(-5, 0, 0), KQVector3(1, 1, 1)},
                       {KQVector3(-5, 3, 0), KQVector3(3, 1, 1)},
                       {KQVector3(5, 0, 0), KQVector3(1, 1, 1)},
                       {KQVector3(5, 3, 0), KQVector3(3, 1, 1)}});
    Build();
    FollowParts();
    const Pieces::Viewer viewer{KQVector3(0, 0, 0), KQVector3(1, 0, 0)};
    Frames(0, 460, &viewer);
    const float expected[] = {10.1f, 20.1f, 45.1f, 45.1f};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(removedAt_[i], expected[i], 0.05f) << "piece " << i;
    EXPECT_EQ(pieces_.GetNumPieces(), 0u);
}

TEST_F(PiecesTest, LookingBackStartsTheWaitAgainAndNoViewerKeepsTheTimers) {
    Breakable("body", {{KQVector3(-5, 0, 0), KQVector3(1, 1, 1)}, {KQVector3(-5, 3, 0), KQVector3(1, 1, 1)}});
    Build();
    FollowParts();
    const Pieces::Viewer away{KQVector3(0, 0, 0), KQVector3(1, 0, 0)};
    const Pieces::Viewer towards{KQVector3(0, 0, 0), KQVector3(-1, 0, 0)};
    // Away for 4 s, then no local soldier for 20 s: 4 s stay, and 1.1 s more away is enough.
    Frames(0, 40, &away);
    Frames(40, 240, nullptr);
    EXPECT_EQ(pieces_.GetNumPieces(), 2u);
    EXPECT_NEAR(pieces_.GetPiece(0).mLookingAwayTime, 4.0f, 1e-3f);
    Frames(240, 251, &away);
    EXPECT_NEAR(removedAt_[0], 25.1f, 0.15f);
    EXPECT_NEAR(removedAt_[1], 25.1f, 0.15f);

    // Looking back sets the time to zero.
    Pieces again;
    root_ = std::make_unique<KQNode>();
    Breakable("body", {{KQVector3(-5, 0, 0), KQVector3(1, 1, 1)}});
    root_->Update();
    again.RecordInitialTransforms(*root_);
    again.Build(*root_, nullptr, &physics_);
    again.Update(&away, 11.0f, 4.0f, &physics_);
    again.Update(&towards, 11.1f, 0.1f, &physics_);
    EXPECT_FLOAT_EQ(again.GetPiece(0).mLookingAwayTime, 0.0f);
    again.Update(&away, 11.2f, 4.0f, &physics_);
    EXPECT_EQ(again.GetNumPieces(), 1u);
    again.Update(&away, 11.3f, 1.1f, &physics_);
    EXPECT_EQ(again.GetNumPieces(), 0u);
}

// The sample truck of data/ (truck.vcl over truck.pob, a ground vehicle) on the sample map:
// an anti-tank blast destroys it, it breaks into its pieces, and the pieces fall, lie, and
// are gone 45 s later (no local soldier looks at them).
class TruckData : public IVokDataMgr {
public:
    TruckData() : mPrevious(IVokDataMgr::Set(this)) {
        std::ifstream in(tavrin::test::SourceDir() + "/data/actor/truck.vcl");
        mLoaded = mTruck.LoadFromStream(in);
        mVehicles.Add(&mTruck, "truck.vcl");
    }
    ~TruckData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Vehicles ? &mVehicles : nullptr;
    }
    VehicleFile mTruck;
    bool mLoaded = false;
    tavrin::test::FakeDataTable<VehicleFile> mVehicles;

private:
    IVokDataMgr* mPrevious;
};

class SampleMapTest : public sim_test::GameObjectTest {
protected:
    void SetUp() override {
        GameObjectTest::SetUp();
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        ASSERT_TRUE(data_.mLoaded);
        const std::string data = tavrin::test::SourceDir() + "/data";
        world_ = std::make_unique<shtmake::MapWorld>(data);
        ASSERT_TRUE(world_->LoadMap("kessa_valley.map")) << world_->GetError();
        std::ifstream sht(data + "/maps/kessa_valley.sht", std::ios::binary);
        ASSERT_TRUE(world_->ReadCache(sht));
        BeSystem(0);
        sent_.Listen({kMsgID_VehicleDamaged});
    }
    void TearDown() override {
        sent_.Stop();
        truck_.reset();
        world_.reset();
        GameObjectTest::TearDown();
    }
    // One frame of 100 ms: the clock, the physics in the game's steps, the truck.
    void Frame() {
        bus_test::FakeNow() += 100;
        clock_->Update();
        stepper_.Advance(0.1f, [](float dt) { SimScene::Get()->GetPhysics()->Step(dt); });
        truck_->Update();
    }

    TruckData data_;
    std::unique_ptr<shtmake::MapWorld> world_;
    SimPhysicsStepper stepper_;
    simulation_test::MessageRecorder sent_;
    std::unique_ptr<SimGroundVehicle> truck_;
};

TEST_F(SampleMapTest, ADestroyedTruckBreaksIntoPiecesThatAreLaterRemoved) {
    SimScenePhysics* physics = SimScene::Get()->GetPhysics();
    const std::int32_t staticBodies = physics->GetHavokWorld()->GetNumBodies();
    truck_ = std::make_unique<SimGroundVehicle>();
    truck_->SetGameObjectID(90);
    truck_->SetOwner(0);
    bus_test::MessageRef init(kMsgID_InitSimVehicle);
    init->AddPayload("Truck 1");
    init->AddPayload("truck.vcl");
    init->AddPayload(KQVector3(4.0f, -6.0f, 0.0f));
    init->AddPayload(0u);
    init->AddPayload(1u);
    init->AddPayload(0u);
    init->AddPayload(0.0f);
    truck_->Initialize(init.get());
    for (int i = 0; i < 10; ++i) Frame();
    const Pieces& pieces = truck_->GetDestructionPieces();
    ASSERT_EQ(pieces.GetNumPieces(), 5u) << "bed, cab, front and two doors";
    EXPECT_NE(pieces.GetLargestPiece(), nullptr) << "the bed";
    const std::int32_t intact = physics->GetHavokWorld()->GetNumBodies();
    EXPECT_GT(intact, staticBodies) << "the chassis and its wheels";

    // An anti-tank missile strikes it; every console hears of it.
    ExplosionData missile;
    missile.SetVisualType(2);
    missile.EditCoefficients(0)->mV0 = 1.0f;
    missile.EditCoefficients(0)->mK1 = 5000.0f;
    const KQVector3 blast(4.0f, -7.5f, 0.8f);
    truck_->ApplyExplosion(nullptr, &missile, 0, true, false, true, true, nullptr, 1.0f, blast, KQVector3(0, 1, 0), true);
    EXPECT_TRUE(truck_->IsDestructionStarted());
    const KQGameMessage* damaged = sent_.Last(kMsgID_VehicleDamaged);
    ASSERT_NE(damaged, nullptr);
    truck_->ApplyVehicleDamage(damaged->GetPayloadUInt(1), damaged->GetPayloadUShort(2), damaged->GetPayloadFloat3(3),
                               damaged->GetPayloadFloat3(4));
    EXPECT_TRUE(truck_->IsDead());
    EXPECT_FALSE(truck_->GetChassisBody()->IsInWorld()) << "the hull leaves the world to its pieces";

    const float start = clock_->GetCurrentTime();
    Frame();
    EXPECT_TRUE(truck_->IsModelBroken());
    EXPECT_TRUE(truck_->ArePiecesLaunched());
    EXPECT_EQ(truck_->Get2DCollisionType(), kInvalidCollisionType);
    EXPECT_FALSE(truck_->GetVehicleShape()->IsDetailRayCastEnabled());
    EXPECT_EQ(physics->GetHavokWorld()->GetNumBodies(), staticBodies + 5);
    auto* body = dynamic_cast<KQModelNode*>(truck_->GetNode()->FindNode(KQString("body")));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetCurrentPartGroup(), 1u) << "the burnt frame";

    // The pieces fly apart and come down on the yard's ground.
    std::vector<KQVector3> before;
    for (std::uint32_t i = 0; i < pieces.GetNumPieces(); ++i)
        before.push_back(pieces.GetPiece(i).mPart->GetWorldTransform().GetPosition());
    for (int i = 0; i < 100; ++i) Frame();
    ASSERT_EQ(pieces.GetNumPieces(), 5u);
    for (std::uint32_t i = 0; i < pieces.GetNumPieces(); ++i) {
        const KQVector3 at = pieces.GetPiece(i).mPart->GetWorldTransform().GetPosition();
        EXPECT_GT((at - before[i]).Length(), 0.5f) << "piece " << i << " flew";
        EXPECT_GT(at.z, -1.0f) << "piece " << i << " rests on the ground";
        EXPECT_LT(at.z, 4.0f) << "piece " << i;
    }
    for (int i = 0; i < 350 && pieces.GetNumPieces() > 0; ++i) Frame();
    EXPECT_EQ(pieces.GetNumPieces(), 0u);
    EXPECT_GT(clock_->GetCurrentTime() - start, 45.0f);
    EXPECT_EQ(physics->GetHavokWorld()->GetNumBodies(), staticBodies);

    // Initialised again, as after loading a saved game, the truck looks whole.
    EXPECT_TRUE(truck_->InitializeModels());
    EXPECT_EQ(body->GetCurrentPartGroup(), 0u);
    EXPECT_FALSE(truck_->IsModelBroken());
}

}  // namespace
}  // namespace objects_test
