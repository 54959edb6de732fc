// The vehicle base: set-up from its init message, its file and its model (armour, the
// inventory messages, default turrets, the first firearm), the rights and payloads of its
// messages, its hit-location names, the dead driver, the once-a-run door, and the timing,
// host's check and steering of the state updates it receives, and its saved form.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/equipment/CombatModelFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/VehicleFile.h"
#include "frame/classes/IKQClassUtils.h"
#include "objects/guns/GunFixture.h"
#include "objects/items/ItemClasses.h"
#include "objects/vehicles/SimVehicle.h"
#include "objects/vehicles/StubVehicle.h"
#include "sound/SoundMgrScope.h"
#include "sound/controllers/KQAudioController.h"

namespace objects_test {
namespace {

// Vehicles by path ("truck.vcl" light, "tank.vcl" heavy with two guns and a shell,
// "bare.vcl" without weapons), one gun, one projectile, and the combat model.
class VehicleData : public IVokDataMgr {
public:
    VehicleData() : mPrevious(IVokDataMgr::Set(this)) {
        mTruck.SetType(1);
        mTruck.SetModelName("truck.pob");
        mTruck.AddWeapon(kVehicleWeapon_Firearm, "mg.gun");
        mTank.SetType(SimVehicle::kHeavyVehicleType);
        mTank.SetModelName("tank.pob");
        mTank.AddWeapon(kVehicleWeapon_Projectile, "shell.prj");
        mTank.AddWeapon(kVehicleWeapon_Firearm, "mg.gun");
        mTank.AddWeapon(kVehicleWeapon_Firearm, "nothing.gun");
        mBare.SetType(3);
        mBare.SetModelName("bare.pob");
        mVehicles.Add(&mTruck, "truck.vcl");
        mVehicles.Add(&mTank, "tank.vcl");
        mVehicles.Add(&mBare, "bare.vcl");
        mGuns.Add(&mGun, "mg.gun");
        mShells.Add(&mShell, "shell.prj");
        mCombat.SetValue(CombatModelFile::kHeavyVehicleArmorLevel, 1234.0f);
    }
    ~VehicleData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        if (table == VokTable::Vehicles) return &mVehicles;
        if (table == VokTable::Guns) return &mGuns;
        if (table == VokTable::Projectiles) return &mShells;
        return nullptr;
    }
    CombatModelFile* GetCombatModel() override { return &mCombat; }

    VehicleFile mTruck, mTank, mBare;
    GunFile mGun;
    ProjectileFile mShell;
    CombatModelFile mCombat;
    tavrin::test::FakeDataTable<VehicleFile> mVehicles;
    tavrin::test::FakeDataTable<GunFile> mGuns;
    tavrin::test::FakeDataTable<ProjectileFile> mShells;

private:
    IVokDataMgr* mPrevious;
};

// A kind of vehicle of the test's own; its model has the turret and main-gun nodes the test
// names and a "camerapoint" helper.
class TestVehicle : public objects_test::StubVehicle {
public:
    std::vector<std::string> mNodes = {"<turret1>", "<maingun1>"};
    int mPlaced = 0, mDoors = 0, mDestroyed = 0, mEntered = 0, mExited = 0;

    void PlaceVehicle() override { ++mPlaced; }
    void TriggerDestruction() override { ++mDestroyed; }
    bool SetDoorOpen(bool, std::uint32_t, bool) override { return ++mDoors > 0; }
    void HandleEnterVehicle(VokSimController&, bool) override { ++mEntered; }
    void HandleExitVehicle(VokSimController&) override { ++mExited; }
    void Kill() { GetCurrentState().mTimeOfDeath = 1.0f; }
    using SimVehicle::SetNextBroadcastTime;
    // A seat of the model, taken by a rider when one is given.
    void Seat(std::int32_t type, const char* helper, std::uint32_t rider = 0) {
        AddSeat(type, KQString(helper));
        mSeats[mSeats.Size() - 1].mOccupied = rider != 0;
        mSeats[mSeats.Size() - 1].mRiderID = rider;
    }

protected:
    KQNode* LoadModel(const KQString&) override {
        auto* model = new tavrin::test::FakeRenderModel("vehicle");
        model->AddPoint("camerapoint", KQVector3(0.0f, 0.0f, 2.0f));
        auto* root = new GunModelNode(model, "vehicle.pob");
        for (const std::string& name : mNodes) {
            auto* node = new KQNode();
            node->SetName(KQString(name.c_str()));
            root->AddChild(node);
        }
        return root;
    }
};

class VehicleTest : public simulation_test::SimulationTest {
protected:
    static constexpr std::uint32_t kVehicleID = 90;
    static constexpr std::uint32_t kSoldierID = 80;

    void SetUp() override {
        SimulationTest::SetUp();
        // The saved form makes its items through the class registry.
        RegisterItemClasses(*IKQClassUtils::Get());
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        BeSystem(0);
        sent_.Listen({kMsgID_AddInventoryItem});
        soldier_.mHuman = true;
        soldier_.SetGameObjectID(kSoldierID);
        soldier_.SetOwner(2);
        objects_.mObjects[kSoldierID] = &soldier_;
    }
    void TearDown() override {
        sent_.Stop();
        IVokObjectMgr::Set(previousObjects_);
        SimulationTest::TearDown();
    }
    // The vehicle of that file at (5, 6, 0) facing 0.5 rad, its items delivered.
    void Place(TestVehicle& vehicle, const char* file) {
        vehicle.SetGameObjectID(kVehicleID);
        vehicle.SetOwner(0);
        vehicle.RegisterMessageHandlers();
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload("Truck 1");
        init->AddPayload(file);
        init->AddPayload(KQVector3(5.0f, 6.0f, 0.0f));
        init->AddPayload(0u);
        init->AddPayload(2u);
        init->AddPayload(3u);
        init->AddPayload(0.5f);
        vehicle.Initialize(init.get());
    }
    void DeliverItems() {
        std::vector<KQGameMessage*> items;
        for (std::size_t i = 0; i < 8; ++i) {
            const KQGameMessage* msg = sent_.Last(kMsgID_AddInventoryItem);
            if (!msg) break;
            items.push_back(const_cast<KQGameMessage*>(msg));
            items.back()->AddRef();
            sent_.Clear();
        }
        for (KQGameMessage* msg : items) {
            objects_.Deliver(msg, kVehicleID);
            msg->Release();
        }
    }
    // A message to the vehicle: its id, then the test's payloads, from that system.
    template <typename Fill>
    void Send(std::uint16_t id, int sender, Fill fill) {
        bus_test::MessageRef msg(id);
        msg->AddPayload(static_cast<unsigned int>(kVehicleID));
        fill(msg.get());
        if (sender >= 0) {
            msg->SetSender(static_cast<KQSystemIDValue>(sender));
            msg->SetIncoming();
        }
        objects_.Deliver(msg.get(), kVehicleID);
    }

    VehicleData data_;
    FindingObjects objects_;
    simulation_test::TestController soldier_{"Rider"};
    simulation_test::MessageRecorder sent_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
};

// What a respawn reads of the vehicle to build its init message again: its file, its place in
// its company and its awareness number, a short at the mission's load and an int at a respawn.
TEST_F(VehicleTest, KeepsWhatItsRespawnSendsAgain) {
    TestVehicle truck;
    truck.SetGameObjectID(kVehicleID);
    truck.SetOwner(0);
    truck.RegisterMessageHandlers();
    const ISimVehicleRespawn& facts = truck;
    for (const bool loaded : {true, false}) {
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload("Truck 1");
        init->AddPayload("truck.vcl");
        init->AddPayload(KQVector3(5.0f, 6.0f, 0.0f));
        if (loaded) init->AddPayload(static_cast<unsigned short>(4));
        else init->AddPayload(9);
        init->AddPayload(2u);
        init->AddPayload(3u);
        init->AddPayload(0.5f);
        truck.Initialize(init.get());
        EXPECT_EQ(facts.GetVehicleFileName(), "truck.vcl");
        EXPECT_EQ(facts.GetAwarenessNumber(), loaded ? 4 : 9);
        EXPECT_EQ(facts.GetCompanyIndex(), 2u);
        EXPECT_EQ(facts.GetIndexInCompany(), 3u);
    }
    // A vehicle read back from a saved game keeps it for a respawn after the load; its saved
    // form ends with it, and one out of range (below none, past a short) is refused.
    std::ostringstream saved;
    truck.Write(saved);
    const std::string bytes = saved.str();
    const struct {
        std::int32_t number;
        bool read;
    } cases[] = {{9, true}, {-1, true}, {0xFFFF, true}, {-2, false}, {0x10000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        std::string edited = bytes;
        edited.replace(bytes.size() - 4, 4, reinterpret_cast<const char*>(&c.number), 4);
        TestVehicle copy;
        std::istringstream in(edited);
        copy.Read(in);
        EXPECT_EQ(static_cast<bool>(in), c.read);
        if (c.read) {
            EXPECT_EQ(static_cast<const ISimVehicleRespawn&>(copy).GetAwarenessNumber(), c.number);
        }
    }
}

TEST_F(VehicleTest, InitializesFromItsMessageFileAndModel) {
    TestVehicle truck;
    Place(truck, "truck.vcl");
    EXPECT_EQ(truck.mPlaced, 1);
    EXPECT_EQ(truck.GetActorName(), "Truck 1");
    EXPECT_EQ(truck.GetTeam(), 2);
    EXPECT_EQ(truck.GetVehicleNumber(), 3);
    EXPECT_EQ(truck.GetVehicleData(), &data_.mTruck);
    EXPECT_EQ(truck.GetVehicleType(), 1);
    EXPECT_FLOAT_EQ(truck.GetArmorLevel(), 500.0f);
    EXPECT_FLOAT_EQ(truck.GetDamageEnergy(), 20.0f);
    EXPECT_NEAR(truck.GetVehiclePosition().y, 6.0f, 1e-6f);
    EXPECT_NEAR(truck.GetFacingDirection().x, std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(truck.GetVehicleState().mTurretAngle, 0.5f, 1e-6f);
    EXPECT_EQ(truck.Get2DCollisionType(), kBoxCollisionType);
    EXPECT_NE(truck.GetCameraPointOwnerNode(), nullptr);
    EXPECT_TRUE(truck.IsSimVehicle());
    EXPECT_EQ(truck.GetSimVehicleInterface(), static_cast<ISimVehicle*>(&truck));
    // One inventory message per weapon entry, from which the firearm arrives.
    ASSERT_EQ(sent_.Count(kMsgID_AddInventoryItem), 1u);
    const KQGameMessage* item = sent_.Last(kMsgID_AddInventoryItem);
    EXPECT_EQ(item->GetPayloadUInt(0), kVehicleID);
    EXPECT_EQ(item->GetPayloadUChar(1), 0);
    EXPECT_EQ(item->GetPayloadUShort(2), 34);
    EXPECT_EQ(item->GetPayloadUShort(3), 0);
    DeliverItems();
    EXPECT_TRUE(truck.IsFirearmAt(0));
    EXPECT_EQ(truck.GetFirstFirearmIndex(), 0);
    EXPECT_TRUE(truck.HasTriggerCallbacks());
    EXPECT_EQ(truck.ExpendRound(0), 2);
}

// The vehicle's audio controller: its kind by the vehicle's type, taken again after a saved read,
// given back with the vehicle.
class VehicleAudioTest : public VehicleTest {
protected:
    sound_test::SoundMgrScope sound_;
};

TEST_F(VehicleAudioTest, AVehicleTakesTheControllerOfItsTypeAndGivesItBack) {
    const struct {
        const char* file;
        KQAudioController::Kind kind;
    } cases[] = {
        {"truck.vcl", KQAudioController::kKind_SimWhVehicle},
        {"tank.vcl", KQAudioController::kKind_SimTrVehicle},
        {"bare.vcl", KQAudioController::kKind_SimTrVehicle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        {
            TestVehicle vehicle;
            Place(vehicle, c.file);
            KQAudioController* audio = vehicle.GetAudioController();
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->GetKind(), c.kind);
            EXPECT_EQ(audio->GetAttachedObject(),
                      static_cast<IVokSimController*>(static_cast<VokSimController*>(&vehicle)));
            // A vehicle read from a saved game takes its own.
            std::stringstream saved;
            vehicle.Write(saved);
            TestVehicle copy;
            copy.Read(saved);
            ASSERT_TRUE(saved) << log_.Text();
            ASSERT_NE(copy.GetAudioController(), nullptr);
            EXPECT_NE(copy.GetAudioController(), audio);
            EXPECT_EQ(copy.GetAudioController()->GetKind(), c.kind);
            vehicle.UnregisterMessageHandlers();
        }
        EXPECT_EQ(sound_.Controllers().GetCount(), 0u);
    }
}

TEST_F(VehicleTest, AHeavyVehicleTakesItsArmourFromTheCombatModel) {
    TestVehicle tank;
    Place(tank, "tank.vcl");
    EXPECT_FLOAT_EQ(tank.GetArmorLevel(), 1234.0f);
    EXPECT_FLOAT_EQ(tank.GetDamageEnergy(), 100.0f);
    // The shell (class 35) and the gun (34); the entry naming no known gun is left out.
    ASSERT_EQ(sent_.Count(kMsgID_AddInventoryItem), 2u);
    EXPECT_NE(log_.Text().find("nothing.gun"), std::string::npos);
    DeliverItems();
    EXPECT_TRUE(tank.IsFirearmAt(1));
    EXPECT_EQ(tank.GetFirstFirearmIndex(), 1) << "the thrown item in slot 0 is not one";
}

TEST_F(VehicleTest, WithoutWeaponsNothingIsSelectedAndNoItemIsAFirearm) {
    TestVehicle bare;
    Place(bare, "bare.vcl");
    EXPECT_EQ(sent_.Count(kMsgID_AddInventoryItem), 0u);
    EXPECT_FALSE(bare.HasTriggerCallbacks());
    EXPECT_EQ(bare.GetVehicleState().mSelectedItem, SimVehicleState::kNoItem);
    EXPECT_EQ(bare.GetFirstFirearmIndex(), 0) << "the item count";
}

TEST_F(VehicleTest, DefaultTurretsComeInTurretAndMainGunPairs) {
    struct Case {
        std::vector<std::string> nodes;
        std::uint32_t turrets;
    };
    const Case cases[] = {
        {{"<turret1>"}, 0},
        {{"<turret1>", "<maingun1>", "<turret2>"}, 1},
        {{"<turret1>", "<maingun1>", "<turret2>", "<maingun2>"}, 2},
        {{"<turret2>", "<maingun2>"}, 0},
    };
    for (const Case& c : cases) {
        TestVehicle truck;
        truck.mNodes = c.nodes;
        Place(truck, "truck.vcl");
        EXPECT_EQ(truck.GetNumTurrets(), c.turrets) << c.nodes.size();
        EXPECT_EQ(truck.HasTurrets(), c.turrets > 0);
        if (c.turrets == 0) continue;
        const SimTurret* turret = truck.GetTurret(0);
        ASSERT_EQ(turret->GetNumComponents(), 2u);
        EXPECT_FLOAT_EQ(turret->GetComponent(0).mSpeed, 0.1308997f);
        EXPECT_FLOAT_EQ(turret->GetComponent(0).mMaxAngle, 3.1415927f);
        EXPECT_FLOAT_EQ(turret->GetComponent(1).mRotAxis.y, -1.0f);
        EXPECT_FLOAT_EQ(turret->GetComponent(1).mMinAngle, -0.2617994f);
        EXPECT_FLOAT_EQ(turret->GetComponent(1).mMaxAngle, 0.7853982f);
    }
}

TEST_F(VehicleTest, AMissingFileOrModelLeavesTheVehicleUnplaced) {
    tavrin::test::ChannelCapture artists(2);
    TestVehicle lost;
    Place(lost, "lost.vcl");
    EXPECT_EQ(lost.mPlaced, 0);
    EXPECT_EQ(lost.GetActor(), nullptr);
    EXPECT_NE(artists.Text().find("SimVehicle: Load: could not parse lost.vcl"), std::string::npos);
    // A mission's setup data names the file by its base name.
    TestVehicle truck;
    Place(truck, "Truck");
    EXPECT_EQ(truck.GetVehicleData(), &data_.mTruck);
    EXPECT_EQ(truck.mPlaced, 1);
}

TEST_F(VehicleTest, HitLocationsAreNamedAndPastThirtySevenUnknown) {
    TestVehicle truck;
    const std::pair<std::uint32_t, const char*> names[] = {
        {0, "Vehicle Body"}, {1, "Right Wheel 0"}, {2, "Left Wheel 0"}, {16, "Left Wheel 7"},
        {17, "Engine Block 1"}, {25, "Engine Block 9"}, {26, "Gas tank 1"}, {34, "Gas tank 9"},
        {35, "Treads"}, {36, "Turret"}, {37, "Barrel"}, {38, "UNKNOWN"}, {0x1FF, "UNKNOWN"},
        {0x0100, "Vehicle Body"},
    };
    for (const auto& [location, name] : names) EXPECT_EQ(truck.GetHitLocationName(location), name) << location;
    std::uint32_t word = 0;
    truck.PackModelIndex(36, word);
    truck.PackPropIndex(2, word);
    EXPECT_EQ(word, 0x0224u);
    EXPECT_EQ(truck.UnpackPropIndex(word), 2u);
}

TEST_F(VehicleTest, ADeadDriverMakesTheVehicleDead) {
    TestVehicle truck;
    Place(truck, "truck.vcl");
    EXPECT_FALSE(truck.IsDead());
    truck.SetDriver(&soldier_);
    EXPECT_FALSE(truck.IsDead());
    soldier_.mDead = true;
    EXPECT_TRUE(truck.IsDead()) << "with an intact hull";
    truck.SetDriver(nullptr);
    EXPECT_FALSE(truck.IsDead());
    truck.Kill();
    EXPECT_TRUE(truck.IsDead());
}

TEST_F(VehicleTest, ItsMessagesComeOnlyFromThoseWhoMaySendThem) {
    TestVehicle truck;
    Place(truck, "truck.vcl");
    sent_.Clear();
    const auto item = [](std::uint8_t slot, std::uint16_t cls, std::uint16_t id) {
        return [=](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned char>(slot));
            msg->AddPayload(static_cast<unsigned short>(cls));
            msg->AddPayload(static_cast<unsigned short>(id));
        };
    };
    // Inventory items: from the master only, a slot of the inventory, a known class and file.
    Send(kMsgID_AddInventoryItem, 1, item(2, 34, 0));
    Send(kMsgID_AddInventoryItem, -1, item(6, 34, 0));
    Send(kMsgID_AddInventoryItem, -1, item(2, 0, 0));
    Send(kMsgID_AddInventoryItem, -1, item(2, 34, 7));
    Send(kMsgID_AddInventoryItem, -1, [](KQGameMessage* msg) { msg->AddPayload(2.0f); });
    for (std::int32_t slot = 0; slot < 6; ++slot) EXPECT_EQ(truck.GetItem(slot), nullptr) << slot;
    Send(kMsgID_AddInventoryItem, -1, item(2, 34, 0));
    EXPECT_TRUE(truck.IsFirearmAt(2));

    // Riders: asked for by the master (where the AI and the scripts decide), for a live
    // soldier; not even the soldier's owner may.
    const auto rider = [](std::uint32_t soldier) {
        return [=](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(soldier));
            msg->AddPayload(true);
        };
    };
    Send(kMsgID_EnterVehicle, 1, rider(kSoldierID));
    Send(kMsgID_EnterVehicle, 2, rider(kSoldierID));
    Send(kMsgID_EnterVehicle, -1, rider(99));
    soldier_.mDead = true;
    Send(kMsgID_EnterVehicle, -1, rider(kSoldierID));
    soldier_.mDead = false;
    EXPECT_EQ(truck.mEntered, 0);
    Send(kMsgID_EnterVehicle, -1, rider(kSoldierID));
    EXPECT_EQ(truck.mEntered, 1);
    Send(kMsgID_ExitVehicle, 2, rider(kSoldierID));
    EXPECT_EQ(truck.mExited, 0);
    Send(kMsgID_ExitVehicle, -1, rider(kSoldierID));
    EXPECT_EQ(truck.mExited, 1);

    // Destruction: from the master only.
    Send(kMsgID_TriggerControllerDestruction, 2, [](KQGameMessage*) {});
    EXPECT_EQ(truck.mDestroyed, 0);
    Send(kMsgID_TriggerControllerDestruction, -1, [](KQGameMessage*) {});
    EXPECT_EQ(truck.mDestroyed, 1);
}

TEST_F(VehicleTest, TheDoorOpensOnceForTheWholeRun) {
    SimVehicle::ResetDoorClock();
    TestVehicle a, b;
    Place(a, "truck.vcl");
    Place(b, "bare.vcl");
    for (int frame = 0; frame < 140; ++frame) {
        Run(100);
        a.Update();
        b.Update();
    }
    EXPECT_EQ(a.mDoors + b.mDoors, 1);
    EXPECT_NEAR(a.GetViewPosition().z, a.GetWorldPosition().z, 1e-4f) << "a model without height";
}

// --- State replication

class VehicleReplicationTest : public VehicleTest {
protected:
    // An update placing the vehicle at that point, from that system.
    void Update(const KQVector3& position, KQSystemIDValue sender, const KQVector3& velocity = KQVector3(0, 0, 0)) {
        SimVehicleState state;
        state.mPosition = position;
        state.mVelocity = velocity;
        state.mFacingAngle = 1.0f;
        state.mTurretAngle = 2.0f;
        state.mControl = 0x3;
        KQGameMessage* msg = state.BuildUpdateMessage(kVehicleID);
        msg->SetSender(sender);
        msg->SetIncoming();
        objects_.Deliver(msg, kVehicleID);
        msg->Release();
    }
    static float Now() { return KQClockMgr::Get()->GetCurrentTime(); }
};

TEST_F(VehicleReplicationTest, ArrivalsTimeTheUpdatesOverTheLastSixteen) {
    BeSystem(1);
    TestVehicle truck;
    Place(truck, "truck.vcl");
    truck.SetOwner(2);
    Run(3000);
    Update(KQVector3(5.0f, 6.0f, 0.0f), 2);
    // Fewer than sixteen: the oldest entry is still 0.
    EXPECT_NEAR(truck.GetUpdateInterval(), Now() / 15.0f, 1e-4f);
    EXPECT_NEAR(truck.GetNextUpdateTime(), Now() + Now() / 15.0f, 1e-4f);
    for (int i = 0; i < 15; ++i) {
        Run(100);
        Update(KQVector3(5.0f, 6.0f, 0.0f), 2);
    }
    EXPECT_NEAR(truck.GetUpdateInterval(), 0.1f, 1e-3f) << "sixteen arrivals 100 ms apart";
    EXPECT_FLOAT_EQ(truck.GetUpdateTimes()[0], Now());
    // A malformed update is no arrival.
    Run(100);
    Send(kMsgID_UpdateSimVehicle, 2, [](KQGameMessage* msg) { msg->AddPayload(true); });
    EXPECT_LT(truck.GetUpdateTimes()[0], Now());
}

TEST_F(VehicleReplicationTest, TheHostRefusesAnImplausibleJumpAndAnswersWithItsOwnState) {
    BeSystem(0);
    TestVehicle truck;
    Place(truck, "truck.vcl");
    truck.SetOwner(2);
    Run(3000);
    const KQVector3 start = truck.GetVehicleState().mPosition;
    truck.SetNextBroadcastTime(1e6f);
    // 30 m away: refused whatever the time stamp (here older than the state's), and the
    // host's state goes out at once.
    truck.GetCurrentState().SetTimeStamp(1e6f);
    Update(start + KQVector3(30.0f, 0.0f, 0.0f), 2);
    EXPECT_EQ(truck.GetVehicleState().mPosition, start);
    EXPECT_EQ(truck.GetRemoteState().mPosition, start) << "not read";
    EXPECT_FLOAT_EQ(truck.GetNextBroadcastTime(), Now());
    // Within reach: read and steered towards, the facing left to the turn rate.
    truck.SetNextBroadcastTime(1e6f);
    Run(100);
    Update(start + KQVector3(2.0f, 0.0f, 0.0f), 2, KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(truck.GetRemoteState().mPosition.x, start.x + 2.0f, 1.0f / 64.0f);
    EXPECT_EQ(truck.GetVehicleState().mPosition, start);
    EXPECT_GT(truck.GetVehicleState().mVelocity.x, 2.0f / truck.GetUpdateInterval());
    EXPECT_GT(truck.GetVehicleState().mTurnRate, 0.0f);
    EXPECT_FLOAT_EQ(truck.GetVehicleState().mFacingAngle, 0.5f);
    EXPECT_NEAR(truck.GetVehicleState().mTurretAngle, 2.0f, 0.03f);
    EXPECT_EQ(truck.GetVehicleState().mControl, 0x3);
    EXPECT_FLOAT_EQ(truck.GetNextBroadcastTime(), Now());
}

TEST_F(VehicleReplicationTest, AClientSnapsOnlyBeyondFortyMetres) {
    BeSystem(1);
    TestVehicle truck;
    Place(truck, "truck.vcl");
    truck.SetOwner(2);
    Run(3000);
    const KQVector3 start = truck.GetVehicleState().mPosition;
    Update(start + KQVector3(39.0f, 0.0f, 0.0f), 2);
    EXPECT_EQ(truck.GetVehicleState().mPosition, start) << "steered, not moved";
    Update(start + KQVector3(41.0f, 0.0f, 0.0f), 2);
    EXPECT_NEAR(truck.GetVehicleState().mPosition.x, start.x + 41.0f, 1.0f / 64.0f);
    EXPECT_EQ(truck.GetLastFrameState().mPosition, truck.GetVehicleState().mPosition);
    // A dead vehicle does not move on.
    truck.Kill();
    Update(start + KQVector3(42.0f, 0.0f, 0.0f), 2, KQVector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(truck.GetVehicleState().mVelocity, KQVector3(0.0f, 0.0f, 0.0f));
}


TEST_F(VehicleTest, TheSavedFormReadsBackAndChecksSeatsAndTheQueue) {
    TestVehicle truck;
    Place(truck, "truck.vcl");
    DeliverItems();
    truck.Seat(0, "driver");
    truck.Seat(7, "passenger1", kSoldierID);
    truck.GetCurrentState().mVelocity = KQVector3(2.0f, 0.0f, 0.0f);
    truck.GetCurrentState().mRoundsFired[1] = 3;
    std::stringstream stream;
    truck.Write(stream);
    const std::string bytes = stream.str();

    const auto read = [](const std::string& form, TestVehicle& copy) {
        copy.Seat(12, "driver");
        copy.Seat(12, "passenger1");
        std::istringstream in(form);
        copy.Read(in);
        return static_cast<bool>(in);
    };
    TestVehicle copy;
    ASSERT_TRUE(read(bytes, copy)) << log_.Text();
    EXPECT_EQ(copy.GetVehicleData(), &data_.mTruck);
    EXPECT_EQ(copy.GetVehicleNumber(), 3);
    EXPECT_TRUE(copy.IsFirearmAt(truck.GetFirstFirearmIndex()));
    EXPECT_EQ(copy.GetRemoteState().mPosition, truck.GetVehicleState().mPosition);
    EXPECT_EQ(copy.GetVehicleState().mRoundsFired[1], 3);
    EXPECT_EQ(copy.GetVehicleState().mSelectedItem, truck.GetVehicleState().mSelectedItem);
    EXPECT_NEAR(copy.GetWorldPosition().x, 5.0f, 1e-4f);
    ASSERT_EQ(copy.GetNumSeats(), 2u);
    EXPECT_FALSE(copy.GetSeat(0).mOccupied);
    EXPECT_EQ(copy.GetSeat(1).mRiderID, kSoldierID);
    EXPECT_EQ(copy.GetSeat(1).mType, 7);
    EXPECT_TRUE(copy.PassengerSlotsNeedLinking());
    // The rotation goes through the actor's transform, so its last bits may move: it
    // reads back within 1e-6, every other byte exactly. It ends before the name flag, the
    // two seats (1 and 23 bytes), the flag byte, the queue (48 bytes) and the awareness number.
    std::stringstream again;
    copy.Write(again);
    ASSERT_EQ(again.str().size(), bytes.size());
    const std::size_t rotationAt = bytes.size() - 4 - 48 - 1 - 24 - 1 - 16;
    for (std::size_t i = 0; i < 4; ++i) {
        float before, after;
        std::memcpy(&before, &bytes[rotationAt + 4 * i], 4);
        std::memcpy(&after, &again.str()[rotationAt + 4 * i], 4);
        EXPECT_NEAR(after, before, 1e-6f) << i;
    }
    std::string masked = again.str(), expected = bytes;
    masked.replace(rotationAt, 16, 16, '\0');
    expected.replace(rotationAt, 16, 16, '\0');
    EXPECT_EQ(masked, expected);

    // The rider's seat type, then the queue's head and tail, sit before the awareness number
    // at the end: 12 for the seat type, 11 for a queue position and a head past the tail are
    // refused, as are shorter forms.
    const std::size_t queueHead = bytes.size() - 12, seatType = queueHead - 1 - 40 - 10 - 4 - 4;
    const auto patchedIn = [](std::string form, std::size_t at, std::uint32_t value) {
        std::memcpy(&form[at], &value, 4);
        return form;
    };
    const auto patched = [&](std::size_t at, std::uint32_t value) { return patchedIn(bytes, at, value); };
    ASSERT_EQ(std::memcmp(&bytes[seatType], "\x07\0\0\0", 4), 0);
    const struct {
        std::string form;
        bool ok;
    } cases[] = {
        {patched(seatType, 11), true}, {patched(seatType, 12), false}, {patched(seatType, 0xFFFFFFFFu), false},
        {patchedIn(patched(queueHead, 10), queueHead + 4, 10), true}, {patched(queueHead, 11), false},
        {patched(queueHead + 4, 0x80000000u), false},
        // A head past the tail would make the queue's front the id past its end.
        {patched(queueHead, 10), false}, {patchedIn(patched(queueHead, 3), queueHead + 4, 2), false},
        {bytes.substr(0, bytes.size() - 1), false}, {bytes.substr(0, bytes.size() / 2), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        TestVehicle other;
        EXPECT_EQ(read(cases[i].form, other), cases[i].ok) << i;
        if (!cases[i].ok) {
            EXPECT_EQ(other.GetDismountQueueHead(), 0) << i;
        }
    }
    // A file the data manager does not know stops the read before any model loads.
    data_.mVehicles = tavrin::test::FakeDataTable<VehicleFile>();
    TestVehicle unknown;
    EXPECT_FALSE(read(bytes, unknown));
    EXPECT_EQ(unknown.GetVehicleData(), nullptr);
}

}  // namespace
}  // namespace objects_test
