// The projectile in flight: its launch (speed cap, slow rockets, its body and filter word),
// the flight of grenades and missiles over a floor, detonation on the master by impact, fuse
// or range, hits on soldiers, and its stream form.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "data/equipment/ProjectileFile.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "objects/PlacedModels.h"
#include "objects/projectile/SimProjectile.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "scene/node/KQNode.h"
#include "simulation/SimulationFixture.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "world/physics/SimScenePhysics.h"

namespace objects_test {
namespace {

// Index 0 a grenade (3 s fuse, detonates on impact), 1 a rocket, 2 a dud grenade that does
// not detonate on impact.
class ProjectileData : public IVokDataMgr {
public:
    // Set hands back the manager that was installed before, and the destructor puts it back.
    // mPrevious is declared last, so the files and the table already exist when this object
    // becomes the current manager.
    ProjectileData() : mPrevious(IVokDataMgr::Set(this)) {
        mGrenade.SetDelayTime(3.0f);
        mGrenade.SetDetonateOnImpact(true);
        mGrenade.SetFileName("grenade.prj");
        mRocket.SetType(kProjectileType_DumbMissile);
        mRocket.SetDelayTime(10.0f);
        mRocket.SetDetonateOnImpact(true);
        mRocket.SetFileName("rocket.prj");
        mDud.SetDelayTime(3.0f);
        mDud.SetDetonateOnImpact(false);
        mDud.SetFileName("dud.prj");
        // The order of these calls gives the indices 0, 1 and 2 that Launch sends. The table is
        // handed pointers to members of this object, so a test can alter a file's data and affect
        // later launches or writes.
        mTable.Add(&mGrenade, "grenade.prj");
        mTable.Add(&mRocket, "rocket.prj");
        mTable.Add(&mDud, "dud.prj");
    }
    ~ProjectileData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Only the projectile table exists here. A request for another table gets null, so a
    // projectile that needs more data would need it added to this class.
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Projectiles ? &mTable : nullptr;
    }

    ProjectileFile mGrenade, mRocket, mDud;
    tavrin::test::FakeDataTable<ProjectileFile> mTable;

private:
    IVokDataMgr* mPrevious;
};

// Keeps the payloads of every detonation sent.
struct Detonations : IKQGameMessageHandler {
    // The three values are the projectile's id, the shooter's id and the id of whatever was hit,
    // the last being 0xFFFFFFFF (-1 as unsigned) when there is nothing to name.
    void HandleMessage(KQGameMessage* msg) override {
        mSent.push_back({msg->GetPayloadUInt(0), msg->GetPayloadUInt(1), msg->GetPayloadUInt(2)});
    }
    bool IsFor(const void* object) const override { return object == this; }
    // Does nothing because the handler is a member of the fixture, which owns its lifetime.
    void Delete() override {}
    const void* GetObject() const override { return this; }
    std::vector<std::vector<std::uint32_t>> mSent;
};

constexpr std::uint32_t kShooter = 40;
// Seconds per physics step. Fly advances the clock by 16 ms alongside it, so the two must change
// together or fuse times and distances flown would drift apart.
constexpr float kStep = 0.016f;

class SimProjectileTest : public simulation_test::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        BeSystem(0);
        // A floor 100 m square at z = 0, made of the triangles 0-1-2 and 0-2-3. Both run
        // counter-clockwise seen from above, which fits the upward contact normal expected in the
        // impact test.
        chunk_.GetVertexArray() = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
        KQCollisionGroup group;
        group.wallProperties = 1;
        group.sixteenBitIndices = true;
        for (std::uint16_t index : {0, 1, 2, 0, 2, 3}) group.indexWords.push_back(index);
        chunk_.GetGroupArray().push_back(group);
        scene_.GetPhysics()->InitializeHavokWorld(&chunk_, 1, KQBoundbox(KQVector3(-50, -50, 0), KQVector3(50, 50, 50)),
                                                  nullptr);
        IKQGameMessageMgr::Get()->RegisterProcessor(kMsgID_DetonateProjectile, &detonations_, 0, false);
        // The flag is static and outlives a test. The launch test leaves it true after its last
        // case, so it is cleared both here and in TearDown.
        SimProjectile::SlowRockets() = false;
    }
    void TearDown() override {
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_DetonateProjectile, &detonations_);
        // The projectiles go while the physics world that holds their bodies still exists; Release
        // comes after.
        projectiles_.clear();
        scene_.GetPhysics()->Release();
        SimProjectile::SlowRockets() = false;
        SimulationTest::TearDown();
    }

    // A projectile of that data index launched from the point with the velocity.
    SimProjectile& Launch(std::uint16_t index, const KQVector3& from, const KQVector3& velocity, float range = 10000.0f) {
        auto projectile = std::make_unique<SimProjectile>();
        // Ids count up from 100 within a test, which keeps them apart from the shooter (40) and
        // the soldier (41).
        projectile->SetGameObjectID(static_cast<std::uint32_t>(100 + projectiles_.size()));
        bus_test::MessageRef init(kMsgID_InitSimProjectile);
        init->AddPayload("Projectile");
        init->AddPayload(static_cast<unsigned short>(index));
        init->AddPayload(from);
        init->AddPayload(velocity);
        // The launch time. The fuse tests count from here: a 3 s fuse has run out after 188 frames
        // of 16 ms (3008 ms), not after 187 (2992 ms).
        init->AddPayload(clock_->GetCurrentTime());
        init->AddPayload(static_cast<unsigned int>(kShooter));
        init->AddPayload(range);
        projectile->Initialize(init.get());
        projectiles_.push_back(std::move(projectile));
        // The reference stays good when later launches grow the vector, since the vector moves
        // only the unique_ptr and not the projectile. It ends with projectiles_.clear().
        return *projectiles_.back();
    }
    // Steps the world and updates every projectile, for that many frames of 16 ms.
    void Fly(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The physics step and the clock come before Update, so each projectile sees the
            // body's new position and the new time in the same frame.
            scene_.GetPhysics()->Step(kStep);
            bus_test::FakeNow() += 16;
            clock_->Update();
            for (auto& p : projectiles_) p->Update();
        }
    }
    static float Speed(const SimProjectile& p) {
        float v[3];
        // Needs a projectile that still has its body: GetRigidBody is null after a detonation or a
        // failed launch.
        p.GetRigidBody()->GetLinearVelocity(v);
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }

    KQCollisionChunk chunk_;
    ProjectileData data_;
    Detonations detonations_;
    std::vector<std::unique_ptr<SimProjectile>> projectiles_;
};

TEST_F(SimProjectileTest, LaunchSpeedBodyAndFilterWord) {
    struct Case {
        const char* name;
        std::uint16_t index;
        bool slowRockets;
        KQVector3 velocity;
        float speed;
    };
    // The rows cover the cap and the slow mode apart. 400 m/s is cut to 150, 20 m/s is left alone,
    // and the slow flag brings a rocket from 80 m/s to 0.25 but leaves a grenade at 20.
    const Case cases[] = {
        {"a grenade at 400 m/s flies at 150", 0, false, {400, 0, 0}, 150.0f},
        {"a grenade at 20 m/s keeps it", 0, false, {0, 20, 0}, 20.0f},
        {"a slow rocket", 1, true, {80, 0, 0}, 0.25f},
        {"a grenade is not slowed", 0, true, {20, 0, 0}, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimProjectile::SlowRockets() = c.slowRockets;
        SimProjectile& p = Launch(c.index, KQVector3(0, 0, 10), c.velocity);
        ASSERT_NE(p.GetRigidBody(), nullptr);
        EXPECT_TRUE(p.IsInWorld());
        EXPECT_TRUE(p.GetRigidBody()->IsInWorld());
        EXPECT_NEAR(Speed(p), c.speed, 1e-3f);
        EXPECT_NEAR(p.GetLaunchVelocity().Length(), c.speed, 1e-3f);
        EXPECT_EQ(p.GetRigidBody()->GetFilterWord(), 0x80u);
        EXPECT_EQ(p.GetRigidBody()->GetMotionType(), plat::phys::kMotion_SphereInertia);
        EXPECT_EQ(p.GetRigidBody()->GetMaxLinearVelocity(), 150.0f);
        EXPECT_GT(p.GetRigidBody()->GetSweptRadius(), 0.0f);
        EXPECT_EQ(p.IsBallistic(), c.index == 0);
        // The launch turns the world's x axis onto the flight.
        const KQVector3 nose = p.GetLaunchRotation().Rotate(KQVector3(1, 0, 0));
        // Both vectors have length one, so the dot product is the cosine of the angle between
        // them; 0.999 allows about 2.6 degrees.
        EXPECT_GT(nose.Dot(c.velocity.Normalized()), 0.999f);
    }
    // The projectiles are kept in the order of the cases: 0 is the first grenade, a sphere, and 2
    // is the slow rocket, a box.
    auto* sphere = dynamic_cast<plat::phys::SphereShape*>(projectiles_[0]->GetRigidBody()->GetShape());
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 0.075f);
    auto* box = dynamic_cast<plat::phys::BoxShape*>(projectiles_[2]->GetRigidBody()->GetShape());
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->GetHalfExtents()[0], 0.15f);
}

TEST_F(SimProjectileTest, AMalformedInitOrUnknownDataMakesNothing) {
    SimProjectile p;
    // Two payloads instead of the seven that Launch sends. The index is a valid one, so it is the
    // missing rest that must stop the body being made.
    bus_test::MessageRef shortInit(kMsgID_InitSimProjectile);
    shortInit->AddPayload("Projectile");
    shortInit->AddPayload(static_cast<unsigned short>(0));
    p.Initialize(shortInit.get());
    EXPECT_EQ(p.GetRigidBody(), nullptr);
    // The table ends at index 2, so 9 finds no data. The projectile object still exists, and its
    // Update must cope without a body and send nothing.
    SimProjectile& unknown = Launch(9, KQVector3(0, 0, 5), KQVector3(1, 0, 0));
    EXPECT_EQ(unknown.GetRigidBody(), nullptr);
    EXPECT_EQ(unknown.GetActor(), nullptr);
    unknown.Update();
    EXPECT_TRUE(detonations_.mSent.empty());
}

TEST_F(SimProjectileTest, AGrenadeFallsBouncesAndGoesOffByItsFuse) {
    SimProjectile& grenade = Launch(2, KQVector3(0, 0, 2), KQVector3(5, 0, 3));
    float lowest = 10.0f;
    // 150 frames are 2.4 s, short of the 3 s fuse, so the grenade must still be in the world after
    // the loop even though it has struck the floor.
    for (int frame = 0; frame < 150 && grenade.IsInWorld(); ++frame) {
        Fly(1);
        lowest = std::min(lowest, grenade.GetFlightState().mPosition.z);
    }
    // It came down to the floor and stayed above it; the node follows the body.
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(lowest, 0.0f);
    EXPECT_TRUE(grenade.HasCollided());
    EXPECT_TRUE(grenade.IsInWorld());  // the dud does not go off on impact
    EXPECT_NEAR(grenade.GetWorldPose().mPosition.x, grenade.GetFlightState().mPosition.x, 1e-4f);
    // 200 frames in all, or 3.2 s.
    Fly(50);  // past the 3 s fuse
    EXPECT_FALSE(grenade.IsInWorld());
    EXPECT_EQ(grenade.GetRigidBody(), nullptr);
    ASSERT_EQ(detonations_.mSent.size(), 1u);
    EXPECT_EQ(detonations_.mSent[0], (std::vector<std::uint32_t>{grenade.GetGameObjectID(), kShooter, 0xFFFFFFFFu}));
    // After the detonation nothing changes and nothing more is sent.
    const KQVector3 at = grenade.GetFlightState().mPosition;
    Fly(10);
    EXPECT_EQ(detonations_.mSent.size(), 1u);
    EXPECT_EQ(grenade.GetFlightState().mPosition.x, at.x);
}

TEST_F(SimProjectileTest, ImpactRangeAndTheMasterDecide) {
    // On impact with the floor: hit id -1 (the static world has no owner).
    SimProjectile& grenade = Launch(0, KQVector3(0, 0, 1), KQVector3(0, 0, -10));
    // 0.32 s, while at 10 m/s or more the 1 m drop takes at most 0.1 s. The 3 s fuse is far off,
    // so only the impact can have set it off.
    Fly(20);
    EXPECT_FALSE(grenade.IsInWorld());
    ASSERT_EQ(detonations_.mSent.size(), 1u);
    EXPECT_EQ(detonations_.mSent[0][2], 0xFFFFFFFFu);
    EXPECT_GT(grenade.GetCollisionNormal().z, 0.9f);
    // By range: a rocket flying level (no gravity on it) goes off after 5 m.
    SimProjectile& rocket = Launch(1, KQVector3(0, 0, 10), KQVector3(50, 0, 0), 5.0f);
    // At 50 m/s a frame covers 0.8 m: five frames make 4 m, inside the 5 m range, and seven make
    // 5.6 m, past it.
    Fly(5);
    EXPECT_TRUE(rocket.IsInWorld());  // 4 m
    Fly(2);
    EXPECT_FALSE(rocket.IsInWorld());
    EXPECT_NEAR(rocket.GetFlightState().mPosition.z, 10.0f, 0.01f);
    EXPECT_EQ(detonations_.mSent.size(), 2u);
    // A console that is not the master flies the projectile but never detonates it.
    BeSystem(1);
    SimProjectile& remote = Launch(0, KQVector3(0, 0, 1), KQVector3(0, 0, -10));
    // 4 s, so both the impact and the 3 s fuse have passed, and neither may detonate it here.
    Fly(250);
    EXPECT_TRUE(remote.IsInWorld());
    EXPECT_TRUE(remote.HasCollided());
    EXPECT_EQ(detonations_.mSent.size(), 2u);
}

TEST_F(SimProjectileTest, HitsOnSoldiersIgnoreTheShooter) {
    simulation_test::TestController shooter("shooter"), target("target");
    shooter.SetGameObjectID(kShooter);
    target.SetGameObjectID(41);
    SimProjectile& grenade = Launch(0, KQVector3(0, 0, 10), KQVector3(20, 0, 0));
    // OnHit is called directly, with no contact in the physics world. The shooter's own id must
    // leave the grenade with no hit controller and its full speed; another soldier is latched and
    // stops it dead.
    grenade.OnHit(&shooter);
    EXPECT_EQ(grenade.GetHitController(), nullptr);
    EXPECT_NEAR(Speed(grenade), 20.0f, 1e-3f);
    grenade.OnHit(&target);
    EXPECT_EQ(grenade.GetHitController(), &target);
    EXPECT_NEAR(Speed(grenade), 0.0f, 1e-6f);
    Fly(1);
    ASSERT_EQ(detonations_.mSent.size(), 1u);
    EXPECT_EQ(detonations_.mSent[0][2], 41u);
    // A dud that struck a soldier passes -1 and waits for its fuse.
    SimProjectile& dud = Launch(2, KQVector3(0, 0, 10), KQVector3(20, 0, 0));
    dud.OnHit(&target);
    Fly(1);
    EXPECT_TRUE(dud.IsInWorld());
    // 201 frames since the launch are 3.2 s, past the fuse. The soldier's id, 41, must not appear
    // in the message although he was latched.
    Fly(200);
    ASSERT_EQ(detonations_.mSent.size(), 2u);
    EXPECT_EQ(detonations_.mSent[1][2], 0xFFFFFFFFu);
}

TEST_F(SimProjectileTest, TheStreamFormRestartsAFlightAndNeverRemakesADetonatedOne) {
    SimProjectile& rocket = Launch(1, KQVector3(0, 0, 10), KQVector3(30, 0, 0));
    Fly(10);
    std::stringstream flying;
    rocket.Write(flying);
    const KQVector3 savedAt = rocket.GetFlightState().mPosition;
    // Not in projectiles_, so Fly does not update it. Being local, it is destroyed when the test
    // body ends, before TearDown releases the physics.
    SimProjectile restored;
    restored.Read(flying);
    ASSERT_TRUE(flying);
    ASSERT_NE(restored.GetRigidBody(), nullptr);
    float p[3], v[3];
    restored.GetRigidBody()->GetPosition(p);
    restored.GetRigidBody()->GetLinearVelocity(v);
    EXPECT_NEAR(p[0], savedAt.x, 1e-4f);
    EXPECT_NEAR(v[0], 30.0f, 0.1f);
    EXPECT_EQ(restored.GetProjectileFile(), &data_.mRocket);
    EXPECT_EQ(restored.GetShooterID(), kShooter);
    EXPECT_FALSE(restored.IsBallistic());

    SimProjectile& grenade = Launch(0, KQVector3(0, 0, 1), KQVector3(0, 0, -10));
    Fly(20);
    ASSERT_FALSE(grenade.IsInWorld());
    std::stringstream gone;
    grenade.Write(gone);
    SimProjectile after;
    after.Read(gone);
    // A detonated projectile is a valid record: the stream stays good and only the body is absent.
    // Unknown data, further down, fails the stream instead.
    EXPECT_TRUE(gone);
    EXPECT_EQ(after.GetRigidBody(), nullptr);
    EXPECT_FALSE(after.IsInWorld());

    // Cut short at every length, or naming data that is not there: not restored.
    std::stringstream whole;
    rocket.Write(whole);
    const std::string bytes = whole.str();
    // Three bytes, half, and all but the last byte. The final cut shows that a body is not made
    // until the whole record has been read.
    for (std::size_t cut : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
        std::istringstream in(bytes.substr(0, cut));
        SimProjectile partial;
        partial.Read(in);
        EXPECT_EQ(partial.GetRigidBody(), nullptr) << cut;
    }
    // Only the file's own name changes; the table entry was added as "rocket.prj". The stream
    // therefore names data that the table cannot find.
    data_.mRocket.SetFileName("renamed.prj");
    std::stringstream renamed;
    rocket.Write(renamed);
    SimProjectile unknown;
    unknown.Read(renamed);
    EXPECT_FALSE(renamed);
    EXPECT_EQ(unknown.GetRigidBody(), nullptr);
}

TEST_F(SimProjectileTest, UpdatesFromTheFlyingConsoleAreTaken) {
    SimProjectile& grenade = Launch(0, KQVector3(0, 0, 10), KQVector3(1, 0, 0));
    SimProjectileState sent;
    sent.mPosition = KQVector3(3, 4, 5);
    sent.mVelocity = KQVector3(1, 1, 1);
    bus_test::MessageRef update(kMsgID_UpdateSimProjectile);
    // The id comes first and the state's own payloads follow it, in the order WriteToMessage gives
    // them.
    update->AddPayload(static_cast<unsigned int>(grenade.GetGameObjectID()));
    sent.WriteToMessage(update.get());
    grenade.HandleMessage(update.get());
    EXPECT_EQ(grenade.GetFlightState().mPosition.y, 4.0f);
    // Taking an update keeps the state it replaces: the launch height of 10 is now the previous
    // state.
    EXPECT_EQ(grenade.GetPreviousState().mPosition.z, 10.0f);
    // A malformed one (the rotation missing) changes nothing.
    bus_test::MessageRef bad(kMsgID_UpdateSimProjectile);
    // The id, scalar, position and velocity are all readable. The y of 4 must survive, so the
    // position may not be taken before the whole message has proved complete.
    bad->AddPayload(static_cast<unsigned int>(grenade.GetGameObjectID()));
    bad->AddPayload(0.0f);
    bad->AddPayload(KQVector3(9, 9, 9));
    bad->AddPayload(KQVector3(9, 9, 9));
    grenade.HandleMessage(bad.get());
    EXPECT_EQ(grenade.GetFlightState().mPosition.y, 4.0f);
}

TEST(SimProjectileState, TheChangeTestAndStreamForm) {
    // The live state moved by moveTo, its velocity from sentVelocity to velocity.
    struct Case {
        const char* name;
        KQVector3 moveTo;
        KQVector3 sentVelocity;
        KQVector3 velocity;
        bool changed;
    };
    // The distance that counts as a change grows with speed: at 0.5 m/s it lies between 0.9 and
    // 1.1 m, at 20 m/s between 1.9 and 4.1 m. A velocity change counts by itself from 0.1, as the
    // last two rows show with no movement.
    const Case cases[] = {
        {"slow, moved 0.9", {0.9f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}, false},
        {"slow, moved 1.1", {1.1f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}, true},
        {"fast, moved 1.9", {1.9f, 0, 0}, {20, 0, 0}, {20, 0, 0}, false},
        {"fast, moved 4.1", {4.1f, 0, 0}, {20, 0, 0}, {20, 0, 0}, true},
        {"velocity within 0.1", {0, 0, 0}, {0, 0, 0}, {0, 0.09f, 0}, false},
        {"velocity by 0.1", {0, 0, 0}, {0, 0, 0}, {0, 0, 0.1f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimProjectileState sent, live;
        sent.SetOnlyIfChanged(1);
        sent.mVelocity = c.sentVelocity;
        live.mPosition = c.moveTo;
        live.mVelocity = c.velocity;
        EXPECT_EQ(sent.CopyIfChanged(&live), c.changed);
        // The position is copied only when a change is reported. Rows that do not move have equal
        // positions either way, hence the second condition.
        EXPECT_EQ(sent.mPosition.x == live.mPosition.x, c.changed || c.moveTo.x == 0.0f);
    }
    // A first send is always due.
    SimProjectileState first, still;
    first.SetOnlyIfChanged(0);
    EXPECT_TRUE(first.CopyIfChanged(&still));

    SimProjectileState a;
    a.mScalar = 2.5f;
    a.mPosition = KQVector3(1, 2, 3);
    a.mVelocity = KQVector3(4, 5, 6);
    a.mRotation = KQQuat(0, 0, 0.6f, 0.8f);
    std::stringstream out;
    a.Write(out);
    // Eleven floats of 4 bytes: one scalar, three each for position and velocity, four for the
    // rotation.
    EXPECT_EQ(out.str().size(), 44u);
    SimProjectileState b;
    b.Read(out);
    EXPECT_EQ(b.mScalar, 2.5f);
    EXPECT_EQ(b.mVelocity.y, 5.0f);
    EXPECT_EQ(b.mRotation.z, 0.6f);
}

}  // namespace
}  // namespace objects_test

namespace objects_test {
namespace {

class ProjectileModelTest : public SimProjectileTest {
protected:
    void SetUp() override {
        SimProjectileTest::SetUp();
        models_ = std::make_unique<PlacedModels>();
    }
    void TearDown() override {
        // The projectiles, whose nodes can hold placed models, go before models_. The base
        // TearDown then clears an empty vector.
        projectiles_.clear();
        models_.reset();
        SimProjectileTest::TearDown();
    }
    std::unique_ptr<PlacedModels> models_;
};

TEST_F(ProjectileModelTest, APlacedObjectModelHangsUnderTheProjectilesNode) {
    // Must be set before Launch, which loads the model. The loader is expected to be asked for the
    // .xpob name instead of the .pob given here.
    data_.mGrenade.SetModelFileName(KQString("grenade.pob"));
    // Drops what the set-up logged, so the search below sees only messages from this launch.
    log_.Clear();
    SimProjectile& p = Launch(0, KQVector3(0, 0, 5), KQVector3(5, 0, 0));
    EXPECT_EQ(models_->loader.names, std::vector<std::string>{"grenade.xpob"});
    ASSERT_NE(p.GetNode(), nullptr);
    EXPECT_EQ(p.GetNode()->GetNumberOfChildren(), 1u);
    EXPECT_EQ(log_.Text().find("Could not load model"), std::string::npos) << log_.Text();
}

}  // namespace
// The world's limits: the map's bounds widened by the margin in x and y and below; the sky
// has none; a world without bounds keeps every projectile.
TEST(SimProjectileWorldLimits, PastTheMarginOrBelowTheGroundIsOutsideAndTheSkyIsNot) {
    // The rows at the margin lie 1 m to either side of it and follow kWorldMargin if it changes.
    // The row at y = -1247 is fixed: it lies 1151 m past the edge at -96, so a margin that large
    // would break it.
    const KQBoundbox map(KQVector3(-96.0f, -96.0f, -5.0f), KQVector3(96.0f, 96.0f, 30.0f));
    constexpr float m = SimProjectile::kWorldMargin;
    const struct {
        KQVector3 at;
        bool outside;
    } cases[] = {
        {KQVector3(0.0f, 0.0f, 1.0f), false},
        {KQVector3(96.0f + m - 1.0f, 0.0f, 1.0f), false},
        {KQVector3(96.0f + m + 1.0f, 0.0f, 1.0f), true},
        {KQVector3(0.0f, -96.0f - m - 1.0f, 1.0f), true},
        {KQVector3(-738.0f, -1247.0f, 66.0f), true},
        {KQVector3(0.0f, 0.0f, 900.0f), false},
        {KQVector3(0.0f, 0.0f, -5.0f - m - 1.0f), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SimProjectile::IsOutsideWorld(map, c.at), c.outside) << c.at.x << ", " << c.at.y << ", " << c.at.z;
        // A default box stands for a world without bounds, so even the points outside the map must
        // count as inside.
        EXPECT_FALSE(SimProjectile::IsOutsideWorld(KQBoundbox(), c.at)) << "no world";
    }
}

}  // namespace objects_test
