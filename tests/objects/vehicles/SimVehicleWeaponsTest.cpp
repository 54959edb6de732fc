// The vehicle's weapons on the sample data: the truck carrying the mounted machine gun (600
// rounds a minute, fully automatic) and the rifle (a three-round option) and the bastion with
// its shell and coaxial gun. The trigger functions by item kind, the round timing, a pull's
// rounds after release, the stop on release, the magazine, tracers, the grace after death,
// throws, locked and aiming turrets, the muzzle points, flashes and a gunner's hand points.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/VehicleFile.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/KQMessageRights.h"
#include "objects/guns/GunFixture.h"
#include "objects/items/Firearm.h"
#include "objects/items/ItemClasses.h"
#include "objects/items/ThrownItem.h"
#include "objects/vehicles/SimVehicle.h"
#include "objects/vehicles/StubVehicle.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "state/IVokSoundMgr.h"
#include "sound/controllers/KQAudioController.h"
#include "support/TestEnvironment.h"

namespace objects_test {
namespace {

namespace fs = std::filesystem;

// The sample files of data/: the truck given two guns (slot 0 the machine gun, slot 1 the
// rifle), the bastion as shipped (slot 0 its shell, slot 1 its coaxial gun).
class SampleData : public IVokDataMgr {
public:
    // Set hands back the data manager it replaces, so the destructor can reinstate it. The swap
    // lasts exactly as long as this object lives.
    SampleData() : mPrevious(IVokDataMgr::Set(this)) {
        const fs::path data = fs::path(tavrin::test::SourceDir()) / "data";
        Load(mTruck, data / "actor/truck.vcl");
        Load(mBastion, data / "actor/bastion.vcl");
        // The order of the two AddWeapon calls decides the slots: the tests take item 0 as the
        // machine gun and item 1 as the rifle. Swapping them would put the round timing tests on
        // the wrong gun.
        mTruck.AddWeapon(kVehicleWeapon_Firearm, "mg_emplacement.gun");
        mTruck.AddWeapon(kVehicleWeapon_Firearm, "harrow_k7.gun");
        mVehicles.Add(&mTruck, "truck.vcl");
        mVehicles.Add(&mBastion, "bastion.vcl");
        // The order counts here too: the tracer test reads mGuns[0] as the machine gun and
        // mGuns[2] as the coaxial gun. A new gun belongs at the end, with the array size and the
        // loop bound raised.
        const char* guns[] = {"mg_emplacement.gun", "harrow_k7.gun", "bastion_coax.gun"};
        for (std::size_t i = 0; i < 3; ++i) {
            Load(mGuns[i], data / "equip" / guns[i]);
            // Load passes on a bare stream, which carries no file name, so the name is set by hand
            // after loading.
            mGuns[i].SetFileName(KQString(guns[i]));
            mGunTable.Add(&mGuns[i], guns[i]);
        }
        Load(mShell, data / "equip/bastion_shell.prj");
        mShell.SetFileName(KQString("bastion_shell.prj"));
        mProjectiles.Add(&mShell, "bastion_shell.prj");
    }
    ~SampleData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Returns null for every table but these three.
    const IVokDataTable* GetTable(VokTable table) const override {
        if (table == VokTable::Vehicles) return &mVehicles;
        if (table == VokTable::Guns) return &mGunTable;
        if (table == VokTable::Projectiles) return &mProjectiles;
        return nullptr;
    }

    // The tables below are given the addresses of these members, so the object has to stay where
    // it was built; a copy's tables would still refer to the first one's files.
    VehicleFile mTruck, mBastion;
    GunFile mGuns[3];
    ProjectileFile mShell;

private:
    template <typename File>
    static void Load(File& file, const fs::path& path) {
        // ASSERT_TRUE returns from the function it stands in, which is why this is a void helper
        // and not code in the constructor. A file that fails ends its own load and marks the test
        // failed, but the constructor goes on to the next file.
        std::ifstream in(path);
        file.SetDefaults();
        ASSERT_TRUE(in && file.LoadFromStream(in)) << path;
    }
    tavrin::test::FakeDataTable<VehicleFile> mVehicles;
    tavrin::test::FakeDataTable<GunFile> mGunTable;
    tavrin::test::FakeDataTable<ProjectileFile> mProjectiles;
    IVokDataMgr* mPrevious;
};

// A vehicle whose model has two turrets 2 m up: "<turret1>" at the middle and "<turret2>"
// 1 m back, each turning a gun node 0.5 m ahead of it. The turret nodes carry the hand
// points, the gun nodes a "WeaponFX<n>" point 2 m along their barrel.
class ArmedVehicle : public objects_test::StubVehicle {
public:

    using SimVehicle::SetNextBroadcastTime;
    // Opens a protected turret to the tests. The index is not checked, so it must be that of a
    // turret the vehicle has: 0 or 1 with the model below.
    SimTurret& Turret(std::uint32_t index) { return *mTurret[index]; }
    // Seats a rider by writing to the seat directly, with no boarding message. It relies on
    // AddSeat appending, so that the last seat is the new one.
    void Seat(std::int32_t type, std::uint32_t rider) {
        AddSeat(type, KQString("seat"));
        mSeats[mSeats.Size() - 1].mOccupied = true;
        mSeats[mSeats.Size() - 1].mRiderID = rider;
    }

protected:
    // Ignores the name it is given, so the truck and the bastion get the same model and the
    // expected positions hold for both. Offsets add up from parent to child: with the vehicle at x
    // 5, the gun node of the first turret is at 5 + 0 + 0.5 = 5.5 and that of the second at 5 - 1
    // + 0.5 = 4.5.
    KQNode* LoadModel(const KQString&) override {
        auto* model = new tavrin::test::FakeRenderModel("vehicle");
        model->box = KQBoundbox(KQVector3(-2.0f, -1.0f, 0.0f), KQVector3(2.0f, 1.0f, 2.5f));
        auto* root = new GunModelNode(model, "vehicle.pob");
        for (int n = 1; n <= 2; ++n) {
            auto* base = new tavrin::test::FakeRenderModel("turret");
            base->AddPoint("LeftHandPoint", KQVector3(-0.5f, 0.3f, 0.0f));
            base->AddPoint("RightHandPoint", KQVector3(-0.5f, -0.3f, 0.0f));
            auto* turret = new GunModelNode(base, "turret.pob");
            // Node names count from 1 while turret and item indices count from 0: "<turret1>" is
            // turret 0 to the tests.
            turret->SetName(KQString(n == 1 ? "<turret1>" : "<turret2>"));
            turret->GetLocalTransform().SetTranslation(KQVector3(n == 1 ? 0.0f : -1.0f, 0.0f, 2.0f));
            auto* barrel = new tavrin::test::FakeRenderModel("gun");
            // The effect points do count from 0: the number in the name is the item whose flash
            // leaves there, so the second turret carries "WeaponFX1" for item 1.
            barrel->AddPoint(n == 1 ? "WeaponFX0" : "WeaponFX1", KQVector3(2.0f, 0.0f, 0.0f));
            auto* gun = new GunModelNode(barrel, "gun.pob");
            gun->SetName(KQString(n == 1 ? "<maingun1>" : "<maingun2>"));
            gun->GetLocalTransform().SetTranslation(KQVector3(0.5f, 0.0f, 0.0f));
            turret->AddChild(gun);
            root->AddChild(turret);
        }
        return root;
    }
};

// Flashes started and stopped, by node.
class RecordedFlashes : public IVokEffectsMgr {
public:
    RecordedFlashes() : mPrevious(IVokEffectsMgr::Set(this)) {}
    ~RecordedFlashes() override { IVokEffectsMgr::Set(mPrevious); }
    // Keeps the arguments for comparison and draws nothing; the actor and the rotation are
    // dropped. The node pointer is borrowed from the vehicle's model, so it may be compared while
    // the vehicle lives but does not keep the node alive.
    void AddMuzzleFlash(KQNode* node, IActor*, float scale, float halfPeriod, std::uint32_t count,
                        const KQVector3& offset, const KQQuat&) override {
        mStarts.push_back({node, scale, halfPeriod, count, offset});
    }
    void RemoveMuzzleFlashes(KQNode* node) override { mStops.push_back(node); }

    struct Start {
        const KQNode* node;
        float scale, halfPeriod;
        std::uint32_t count;
        KQVector3 offset;
    };
    std::vector<Start> mStarts;
    std::vector<const KQNode*> mStops;

private:
    IVokEffectsMgr* mPrevious;
};

// A sound manager whose one controller notes the firing sounds it is asked for.
class FiringSounds : public IVokSoundMgr, public KQAudioController {
public:
    FiringSounds() : mPrevious(IVokSoundMgr::Set(this)) {}
    ~FiringSounds() override { IVokSoundMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void Update() override {}
    void StartMenuStream() override {}
    void StopStreams() override {}
    void ApplySoundSettings() override {}
    void SetupSelectiveSounds(SelectiveOption&) override {}
    // The manager is its own controller, so every actor that asks shares this one object and its
    // two lists. With a single vehicle in the test each entry must be that vehicle's.
    KQAudioController* AttachAudioController(IVokSimController*) override { return this; }
    Kind GetKind() const override { return kKind_SimWhVehicle; }
    void StartFiring(const SelectiveOption* option, const KQVector3& point, bool localPlayer, std::uint32_t item) override {
        mStarted.push_back({option, point, localPlayer, item});
    }
    void StopFiring(std::uint32_t item) override { mStopped.push_back(item); }

    struct Start {
        const SelectiveOption* option;
        KQVector3 point;
        bool localPlayer;
        std::uint32_t item;
    };
    std::vector<Start> mStarted;
    std::vector<std::uint32_t> mStopped;

private:
    IVokSoundMgr* mPrevious;
};

// Leeway for float rounding, used alike for distances in metres, parts of unit vectors and turret
// angles.
constexpr float kTolerance = 1e-4f;

class VehicleWeaponsTest : public simulation_test::SimulationTest {
protected:
    static constexpr std::uint32_t kVehicleID = 90;

    void SetUp() override {
        SimulationTest::SetUp();
        // The saved form makes its items through the class registry.
        RegisterItemClasses(*IKQClassUtils::Get());
        // The finding object manager replaces the base fixture's choice, so it goes in after the
        // base SetUp and comes out before the base TearDown.
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        // This console plays system 0, so a vehicle placed with the default owner 0 is owned here
        // and one placed with owner 1 is a copy of another console's.
        BeSystem(0);
        // The recorder notes just these messages, so the counts and the recorded order in the
        // tests speak of them alone. AddInventoryItem is listed for Place, which has to pass those
        // messages on; a new test that counts another message must add it here.
        sent_.Listen({kMsgID_AddInventoryItem, kMsgID_Gunshot, kMsgID_ControllerStartedShooting,
                      kMsgID_ControllerStoppedShooting, kMsgID_ControllerThrewItem});
    }
    // Undoes SetUp in reverse: the recorder stops listening before the managers it ran under are
    // changed back.
    void TearDown() override {
        sent_.Stop();
        IVokObjectMgr::Set(previousObjects_);
        SimulationTest::TearDown();
    }

    // The vehicle of that file at (5, 6, 0) facing along x, owned by system `owner`, its
    // items delivered; the recorded messages forgotten.
    void Place(ArmedVehicle& vehicle, const char* file, std::uint8_t owner = 0) {
        // The ID, the owner and the entry in the object table are in place before the init message
        // is handled, because the item messages it gives rise to are delivered by that ID further
        // down.
        vehicle.SetGameObjectID(kVehicleID);
        vehicle.SetOwner(owner);
        vehicle.RegisterMessageHandlers();
        objects_.mObjects[kVehicleID] = &vehicle;
        // Payloads are read by position, so their order is fixed. The first is the name, which is
        // why log lines say "Truck 1" for the bastion as well.
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload("Truck 1");
        init->AddPayload(file);
        init->AddPayload(KQVector3(5.0f, 6.0f, 0.0f));
        init->AddPayload(0u);
        init->AddPayload(2u);
        init->AddPayload(3u);
        init->AddPayload(0.0f);
        vehicle.Initialize(init.get());
        // Initialize only announces the items; they reach the vehicle when their messages are
        // delivered. The list is copied and each message given a reference of its own, so that it
        // outlives the clearing of the recorder and can be released once handled.
        const std::vector<KQGameMessage*> items = sent_.All();
        for (KQGameMessage* msg : items) msg->AddRef();
        sent_.Clear();
        for (KQGameMessage* msg : items) {
            if (msg->GetMessageID() == kMsgID_AddInventoryItem) objects_.Deliver(msg, kVehicleID);
            msg->Release();
        }
        // Forgets whatever the deliveries themselves sent, so a test's counts start from zero.
        sent_.Clear();
        vehicle.Update();
    }
    // One frame of that many milliseconds with the item's trigger down or up.
    void Frame(ArmedVehicle& vehicle, std::uint32_t ms, std::uint32_t item, bool down) {
        // The time moves first, then the trigger, then the vehicle, so a pull is seen at the new
        // time with this frame's length. A pull in a 100 ms frame can therefore fire in that very
        // frame. Triggers of other items keep their last position: one left down stays down
        // through later frames for another item.
        bus_test::FakeNow() += ms;
        clock_->Update();
        vehicle.GetCurrentState().SetTrigger(item, down);
        vehicle.Update();
    }
    // The slot must hold a firearm, as the pointer from the cast is used unchecked; for a thrown
    // item such as the bastion's slot 0 it would be null.
    Firearm& Gun(ArmedVehicle& vehicle, std::uint32_t slot) {
        return *dynamic_cast<Firearm*>(vehicle.GetItem(static_cast<std::int32_t>(slot)));
    }
    float Now() const { return clock_->GetCurrentTime(); }
    // Counts from the last Clear and over all items, so a test that fires two items cannot tell
    // them apart by this number.
    std::size_t Shots() const { return sent_.Count(kMsgID_Gunshot); }
    std::size_t Stops() const { return sent_.Count(kMsgID_ControllerStoppedShooting); }

    // Members are built before SetUp runs and destroyed after TearDown, so the sample files are
    // installed for the whole of each test, the making of the vehicles included.
    SampleData data_;
    FindingObjects objects_;
    simulation_test::MessageRecorder sent_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
};

TEST_F(VehicleWeaponsTest, TheItemsKindGivesItsTriggerFunctions) {
    ArmedVehicle bastion;
    Place(bastion, "bastion.vcl");
    ASSERT_TRUE(bastion.IsThrownItemAt(0));
    ASSERT_TRUE(bastion.IsFirearmAt(1));
    EXPECT_EQ(bastion.GetItemCount(), 2u);
    EXPECT_NE(log_.Text().find("SimVehicle: Truck 1: Add Item 1 bastion_coax.gun"), std::string::npos);
    struct Case {
        std::int8_t index;
        std::uint8_t selected;
        bool functions;
    };
    // With no item at the index the selection reads 255, which is what -1 becomes in eight
    // unsigned bits. Index 2 is the first one past the bastion's two items.
    const Case cases[] = {{-1, 255, false}, {0, 0, true}, {1, 1, true}, {2, 255, false}, {5, 255, false}};
    for (const Case& c : cases) {
        bastion.SelectInventoryItem(c.index);
        EXPECT_EQ(bastion.GetVehicleState().mSelectedItem, c.selected) << int(c.index);
        EXPECT_EQ(bastion.HasTriggerCallbacks(), c.functions) << int(c.index);
    }
    // Every frame reselects each item; the last stays selected.
    bastion.UpdateTriggers();
    // The last case left 255 selected, so the 1 can only come from UpdateTriggers going through
    // items 0 and 1.
    EXPECT_EQ(bastion.GetVehicleState().mSelectedItem, 1);
}

TEST_F(VehicleWeaponsTest, At600AMinuteEachRoundLeavesOnceItsTimeHasCome) {
    // Round k leaves in the first frame at which (time since the pull + one frame) x 10
    // reaches k: frames of 35 ms reach 0.105 s, 0.21 s, 0.315 s, 0.42 s in frames 2, 5, 8, 11.
    struct Case {
        std::uint32_t pullFrameMs;
        std::vector<std::size_t> shotsAfterEachFrame;
    };
    const Case cases[] = {
        {35, {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4}},
        // A pull frame of 0.1 s (the longest a frame is) fires at once.
        {100, {1, 1, 1, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        // A new truck for each case gives a full magazine and no burst under way.
        ArmedVehicle truck;
        Place(truck, "truck.vcl");
        std::vector<std::size_t> shots;
        for (std::size_t frame = 0; frame < c.shotsAfterEachFrame.size(); ++frame) {
            // Time counts from the beginning of the pull frame. After a 100 ms pull the frames
            // reach 0.1, 0.135, 0.17, 0.205, 0.24 and 0.275 s, and at ten rounds a second that
            // makes 1, 1, 1, 2, 2 and 2 rounds.
            Frame(truck, frame == 0 ? c.pullFrameMs : 35, 0, true);
            shots.push_back(Shots());
        }
        EXPECT_EQ(shots, c.shotsAfterEachFrame) << "pull frame " << c.pullFrameMs << " ms";
        EXPECT_EQ(sent_.Count(kMsgID_ControllerStartedShooting), 1u);
        // The trigger is still down after the last frame, so the burst has not ended.
        EXPECT_EQ(Stops(), 0u);
        EXPECT_EQ(truck.GetVehicleState().mRoundsFired[0], c.shotsAfterEachFrame.back());
        sent_.Clear();
    }
}

TEST_F(VehicleWeaponsTest, EachRoundIsAGunshotFromTheTurretsMuzzleOnThisConsole) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    Frame(truck, 100, 0, true);
    const KQGameMessage* shot = sent_.Last(kMsgID_Gunshot);
    ASSERT_NE(shot, nullptr);
    // The payloads the simulation manager's handler takes.
    ASSERT_TRUE(KQHasPayloads(shot, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQFloat3,
                                     kClassID_KQFloat, kClassID_KQBool}, "test"));
    EXPECT_EQ(shot->GetPayloadUInt(0), kVehicleID);
    EXPECT_EQ(shot->GetPayloadChar(1), 0);
    const KQVector3 muzzle = shot->GetPayloadFloat3(2);
    // 5 for the vehicle plus 0.5 for the gun node. The round leaves from the node itself and not
    // from the "WeaponFX0" point, which lies 2 m further on at x 7.5 and serves the flash.
    const KQVector3 gunNode(5.5f, 6.0f, 2.0f);
    EXPECT_NEAR((muzzle - gunNode).Length(), 0.0f, kTolerance) << "the gun node of turret 0";
    const KQVector3 direction = shot->GetPayloadFloat3(3);
    EXPECT_NEAR(direction.x, 1.0f, kTolerance);
    EXPECT_FLOAT_EQ(shot->GetPayloadFloat(4), 10000.0f);
    EXPECT_TRUE(shot->GetPayloadBool(5));
    EXPECT_FLOAT_EQ(truck.GetVehicleState().mLastShotTime[0], Now());
}

TEST_F(VehicleWeaponsTest, AThreeRoundPullGoesOnAfterReleaseAndStopsOnce) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    // The fire option belongs to the item, so it can be set only after Place has delivered the
    // items.
    ASSERT_TRUE(Gun(truck, 1).SetSelectivePosition(1));
    ASSERT_EQ(Gun(truck, 1).GetSelectiveOption()->mRoundsPerPull, 3);
    Frame(truck, 35, 1, true);
    Frame(truck, 35, 1, false);
    EXPECT_TRUE(truck.IsItemFiring(1)) << "the release does not end the pull";
    // Thirty frames of 35 ms are 1.05 s with the trigger up, time enough for the rest of the burst
    // and for a stray fourth round or second stop to show.
    for (int frame = 0; frame < 30; ++frame) Frame(truck, 35, 1, false);
    EXPECT_EQ(Shots(), 3u);
    EXPECT_EQ(Stops(), 1u) << "a finished burst is announced once";
    EXPECT_FALSE(truck.IsItemFiring(1));
    // The first and last recorded messages show that the start comes before the first round and
    // the stop after the last.
    const std::vector<std::uint16_t> order = sent_.IDs();
    EXPECT_EQ(order.front(), kMsgID_ControllerStartedShooting);
    EXPECT_EQ(order.back(), kMsgID_ControllerStoppedShooting);
}

TEST_F(VehicleWeaponsTest, FullAutomaticFireStopsOnRelease) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    for (int frame = 0; frame < 10; ++frame) Frame(truck, 35, 0, true);
    // Ten frames reach 0.35 s, so the rounds due at 0.1, 0.2 and 0.3 s have left.
    const std::size_t held = Shots();
    EXPECT_GT(held, 2u);
    Frame(truck, 35, 0, false);
    EXPECT_EQ(Stops(), 1u);
    // 0.7 s at ten rounds a second would be seven more rounds if the burst had gone on.
    for (int frame = 0; frame < 20; ++frame) Frame(truck, 35, 0, false);
    EXPECT_EQ(Shots(), held) << "no round after the release";
    EXPECT_EQ(Stops(), 1u);
    // A new pull is a new burst.
    Frame(truck, 100, 0, true);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerStartedShooting), 2u);
    EXPECT_EQ(Shots(), held + 1);
}

TEST_F(VehicleWeaponsTest, TwoRoundsLeftOfFiveDueFireTwoAndEndTheBurst) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    Firearm& gun = Gun(truck, 0);
    while (gun.RoundsInWeapon() > 2) gun.FireRound();
    // FireRound empties the gun without sending a Gunshot, as the check after this frame confirms.
    // The frame itself starts the burst but is too short for a round, so the start time can then
    // be moved back.
    Frame(truck, 35, 0, true);
    ASSERT_EQ(Shots(), 0u);
    // Half a second of fire due at once.
    truck.GetCurrentState().mFireStartTime[0] = Now() - 0.5f;
    // The frame brings the time to 0.535 s, which is five rounds at ten a second, with two left in
    // the gun.
    Frame(truck, 35, 0, true);
    EXPECT_EQ(Shots(), 2u);
    EXPECT_EQ(Stops(), 1u);
    // The count is of rounds that left, 2, and not of the five that were due.
    EXPECT_EQ(truck.GetVehicleState().mRoundsFired[0], 2);
    // The trigger has been down all along: an empty gun neither starts a new burst nor announces
    // its end again.
    Frame(truck, 100, 0, true);
    EXPECT_EQ(Shots(), 2u);
    EXPECT_EQ(Stops(), 1u);
}

TEST_F(VehicleWeaponsTest, TheRoundsDueStopAtTheLargestCountInsteadOfWrapping) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    EXPECT_EQ(truck.GetVehicleState().mFireStartTime[0], SimVehicleState::kNeverFired);
    // The pull comes first because it sets the start time and the count of rounds fired; values
    // written before it would be replaced.
    Frame(truck, 35, 0, true);
    // Two hours of fire at 600 a minute are 72000 rounds due, 65530 of them out: five more
    // leave (a wrapped count would owe 6470 and empty the magazine), then none.
    truck.GetCurrentState().mFireStartTime[0] = Now() - 7200.0f;
    truck.GetCurrentState().mRoundsFired[0] = 65530;
    Frame(truck, 35, 0, true);
    EXPECT_EQ(Shots(), 5u);
    EXPECT_EQ(truck.GetVehicleState().mRoundsFired[0], 65535);
    Frame(truck, 35, 0, true);
    EXPECT_EQ(Shots(), 5u);
    EXPECT_EQ(truck.GetVehicleState().mRoundsFired[0], 65535);
    // Reaching the largest count holds back further rounds but does not end the burst: the trigger
    // is down and the magazine is not empty.
    EXPECT_EQ(Stops(), 0u);
}

TEST_F(VehicleWeaponsTest, TracersFollowTheSpentRoundsAndTheTracerFrequency) {
    ArmedVehicle bastion;
    Place(bastion, "bastion.vcl");
    ASSERT_EQ(data_.mGuns[2].GetTracerFrequency(), 4);
    Firearm& coax = Gun(bastion, 1);
    struct Case {
        int spent;
        bool tracer;
    };
    int spent = 0;
    // A tracer goes when the rounds spent are a multiple of the frequency 4: 0, 4 and 8 are, 1 and
    // 3 are not. The rounds are fired from one gun across the cases, so the cases must stay in
    // rising order.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{3, false}, Case{4, true}, Case{8, true}}) {
        for (; spent < c.spent; ++spent) coax.FireRound();
        EXPECT_EQ(bastion.IsTracerRound(1), c.tracer) << c.spent << " spent";
    }
    EXPECT_FALSE(bastion.IsTracerRound(0)) << "the shell";
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    // Frequency 0 means no tracers. It is tried with nothing spent, the very state in which the
    // coaxial gun above gives one.
    ASSERT_EQ(data_.mGuns[0].GetTracerFrequency(), 0);
    EXPECT_FALSE(truck.IsTracerRound(0)) << "a gun without tracers, full magazine";
}

TEST_F(VehicleWeaponsTest, AVehicleFiresAndThrowsOnlyAShortWhileAfterDeath) {
    ArmedVehicle bastion;
    Place(bastion, "bastion.vcl");
    struct Case {
        float deadFor;
        bool fires;
    };
    // A negative time stands for a vehicle that is alive. The other two lie on either side of the
    // grace: 0.2 s after death the weapons still work, 0.35 s after it they do not.
    for (const Case& c : {Case{-1.0f, true}, Case{0.2f, true}, Case{0.35f, false}}) {
        bastion.GetCurrentState().mTimeOfDeath = c.deadFor < 0.0f ? SimVehicleState::kAlive : Now() - c.deadFor;
        log_.Clear();
        EXPECT_EQ(bastion.FireWeapon(1), c.fires) << c.deadFor;
        EXPECT_EQ(bastion.ThrowItem(0), c.fires) << c.deadFor;
        // Checks both ways: the line must be in the log when the shot is refused and absent when
        // it is allowed. Clearing the log for each case keeps an earlier line from answering for a
        // later one.
        EXPECT_EQ(log_.Text().find("SimVehicle: Truck 1: tried to fire weapon but has been dead too long") !=
                      std::string::npos,
                  !c.fires);
        EXPECT_EQ(log_.Text().find("SimVehicle: Truck 1: tried to throw item but has been dead too long") !=
                      std::string::npos,
                  !c.fires);
    }
    bastion.GetCurrentState().mTimeOfDeath = SimVehicleState::kAlive;
    log_.Clear();
    // Each refusal has its own reason and log line: there is no item 3, item 1 is a gun and not a
    // thrown item, and item 0 is the right kind but has none left.
    EXPECT_FALSE(bastion.FireWeapon(3));
    EXPECT_FALSE(bastion.ThrowItem(1));
    dynamic_cast<ThrownItem*>(bastion.GetItem(0))->SetCount(0);
    EXPECT_FALSE(bastion.ThrowItem(0));
    for (const char* line : {"tried to fire weapon but had no gun selected", "tried to throw item but had no thrown item selected",
                             "tried to throw item but had none left"})
        EXPECT_NE(log_.Text().find(line), std::string::npos) << line;
}

TEST_F(VehicleWeaponsTest, AShotAfterTheGraceIsRefusedByTheTrigger) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    truck.GetCurrentState().mTimeOfDeath = Now();
    Run(300);
    bus_test::FakeNow() += 10;
    clock_->Update();
    truck.GetCurrentState().SetTrigger(0, true);
    // The trigger path is tried here without a direct call to FireWeapon. The refusal comes before
    // the burst begins, so not even the start is announced.
    truck.UpdateTriggers();
    EXPECT_EQ(sent_.Count(kMsgID_ControllerStartedShooting), 0u);
    EXPECT_EQ(Shots(), 0u);
}

TEST_F(VehicleWeaponsTest, ABurstUnderWayEndsWhenTheVehicleDies) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    Frame(truck, 100, 0, true);
    truck.GetCurrentState().mTimeOfDeath = Now();
    // The truck has been dead for 0.035 s, well within the grace, and the trigger is still down.
    // The stop therefore follows from the death, not from a release or from the grace running out.
    Frame(truck, 35, 0, true);
    EXPECT_EQ(Stops(), 1u);
    EXPECT_FALSE(truck.IsItemFiring(0));
}

TEST_F(VehicleWeaponsTest, EachPressThrowsOneShellAndTellsTheOtherConsoles) {
    ArmedVehicle bastion;
    Place(bastion, "bastion.vcl");
    auto* shells = dynamic_cast<ThrownItem*>(bastion.GetItem(0));
    ASSERT_NE(shells, nullptr);
    ASSERT_EQ(shells->GetCount(), 100u);
    // Puts the next broadcast 10 s off, so that it can be due after one frame only if the throw
    // brought it forward.
    bastion.SetNextBroadcastTime(Now() + 10.0f);
    Frame(bastion, 35, 0, true);
    ASSERT_EQ(sent_.Count(kMsgID_ControllerThrewItem), 1u);
    const KQGameMessage* threw = sent_.Last(kMsgID_ControllerThrewItem);
    ASSERT_TRUE(KQHasPayloads(threw, {kClassID_KQUInt, kClassID_KQChar, kClassID_KQFloat3, kClassID_KQFloat3,
                                      kClassID_KQFloat, kClassID_KQFloat}, "test"));
    EXPECT_EQ(threw->GetPayloadUInt(0), kVehicleID);
    EXPECT_EQ(threw->GetPayloadChar(1), 0);
    EXPECT_NEAR((threw->GetPayloadFloat3(2) - KQVector3(5.5f, 6.0f, 2.0f)).Length(), 0.0f, kTolerance);
    EXPECT_NEAR(threw->GetPayloadFloat3(3).x, 1.0f, kTolerance);
    EXPECT_FLOAT_EQ(threw->GetPayloadFloat(4), 0.0f);
    EXPECT_FLOAT_EQ(threw->GetPayloadFloat(5), 10000.0f);
    EXPECT_EQ(shells->GetCount(), 99u);
    EXPECT_TRUE(bastion.IsBroadcastDue(Now())) << "the state goes out at once";
    // Held, nothing more; a new press throws again; with none left nothing goes.
    Frame(bastion, 35, 0, true);
    Frame(bastion, 35, 0, false);
    Frame(bastion, 35, 0, true);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerThrewItem), 2u);
    shells->SetCount(0);
    // The trigger goes up and down again, so that it is the empty count that prevents the throw
    // and not a trigger still held.
    Frame(bastion, 35, 0, false);
    Frame(bastion, 35, 0, true);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerThrewItem), 2u);
    EXPECT_EQ(Shots(), 0u);
}

TEST_F(VehicleWeaponsTest, ALockedTurretBlocksItsItem) {
    ArmedVehicle bastion;
    Place(bastion, "bastion.vcl");
    bastion.LockTurret(0, true);
    bastion.LockTurret(1, true);
    Frame(bastion, 100, 0, true);
    Frame(bastion, 100, 1, true);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerThrewItem), 0u);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerStartedShooting), 0u);
    EXPECT_EQ(Shots(), 0u);
    // A locked turret does not turn either.
    bastion.SetTurretTarget(KQVector3(5.0f, 20.0f, 2.0f), 1);
    // The target lies to the vehicle's left, so in this second a free turret would have turned and
    // the angle would no longer be 0.
    for (int frame = 0; frame < 10; ++frame) Frame(bastion, 100, 1, true);
    EXPECT_FLOAT_EQ(bastion.Turret(1).GetComponent(0).mAngle, 0.0f);
    bastion.LockTurret(1, false);
    // The trigger was held all through the lock, so it goes up once to make the next frame a new
    // pull; the single start counted below is that pull's.
    Frame(bastion, 35, 1, false);
    Frame(bastion, 100, 1, true);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerStartedShooting), 1u);
    bastion.LockTurret(7, true);
    EXPECT_TRUE(Asserted("The turret at the given index doesn't exist."));
}

TEST_F(VehicleWeaponsTest, TurretsTurnTowardsTheirTargetAtTheirSpeedWithinTheirLimits) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    SimTurret& turret = truck.Turret(0);
    // Straight to the left and a little up: 90 degrees round, about 5.7 degrees up.
    const KQVector3 target(5.0f, 26.0f, 4.0f);
    truck.SetTurretTarget(target, 0);
    truck.SetTurretTolerance(0.2f, 0);
    Frame(truck, 100, 0, false);
    EXPECT_NEAR(turret.GetComponent(0).mAngle, SimVehicle::kTurretSpeed * 0.1f, kTolerance) << "one frame's turn";
    EXPECT_FALSE(truck.IsTurretOnTarget(0));
    EXPECT_FALSE(truck.IsTurretWithinTolerance(0));
    // Fifteen seconds, enough to finish the quarter turn that one frame only began.
    for (int frame = 0; frame < 150; ++frame) Frame(truck, 100, 0, false);
    EXPECT_TRUE(truck.IsTurretOnTarget(0));
    EXPECT_TRUE(truck.IsTurretWithinTolerance(0));
    EXPECT_TRUE(truck.IsTurretTargetInLimits(0));
    const KQVector3 muzzle = truck.GetTurretMuzzlePosition(0);
    KQVector3 towards = target - muzzle;
    towards.Normalize();
    // The dot product of two unit vectors is the cosine of the angle between them, so being
    // greater than the cosine of 0.035 radians means being less than about 2 degrees apart.
    EXPECT_GT(truck.GetFireDirection(0).Dot(towards), std::cos(0.035f)) << "within 2 degrees";
    // The gun raises at most 45 degrees: a point overhead is out of its limits.
    truck.SetTurretTarget(truck.GetTurretMuzzlePosition(0) + KQVector3(0.1f, 0.0f, 50.0f), 0);
    for (int frame = 0; frame < 250; ++frame) Frame(truck, 100, 0, false);
    EXPECT_FALSE(truck.IsTurretTargetInLimits(0));
    EXPECT_FALSE(truck.IsTurretOnTarget(0));
    // Component 0 is the turn and component 1 the raising of the gun. The gun goes as far as it
    // can and stays at its limit instead of giving up the target.
    EXPECT_NEAR(turret.GetComponent(1).mAngle, SimVehicle::kMainGunMaxAngle, kTolerance);
    // The gun's rotation is its node's: raised 45 degrees about -y.
    const KQQuat raised = truck.GetTurretGunRotation(0);
    // Turning the x axis by the gun's rotation gives the barrel's direction, whose height is the
    // sine of the angle raised: about 0.707 at 45 degrees.
    EXPECT_NEAR(raised.Rotate(KQVector3(1.0f, 0.0f, 0.0f)).z, std::sin(SimVehicle::kMainGunMaxAngle), 1e-3f);
}

TEST_F(VehicleWeaponsTest, ACopyNotOwnedHereAimsAtTheReplicatedAimPointAndADeadOneStaysStill) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl", 1);
    ASSERT_FALSE(truck.IsLocalOwner());
    // The owner's burst announcements reach this copy through the simulation manager.
    truck.StartedShooting();
    truck.StoppedShooting();
    EXPECT_FALSE(Asserted("false"));
    SimVehicleState& state = truck.GetCurrentState();
    state.mAimLocation = KQVector3(5.0f, -30.0f, 2.0f);
    Frame(truck, 100, 0, false);
    // The replicated aim point alone gives a turret no target; the aiming flag set next is needed
    // as well.
    EXPECT_FALSE(truck.GetTurret(0)->HasTarget()) << "no aiming asked";
    state.SetTurretAiming(0, true);
    for (int frame = 0; frame < 150; ++frame) Frame(truck, 100, 0, false);
    EXPECT_NEAR(truck.GetFireDirection(0).y, -1.0f, 1e-3f);
    EXPECT_NEAR(truck.GetFireDirection(1).y, -1.0f, 1e-3f) << "every turret takes item 0's aim point";
    state.mAimLocation = KQVector3(30.0f, 6.0f, 2.0f);
    state.mTimeOfDeath = Now();
    // The aim point has just moved from the vehicle's right to straight ahead, so a live turret
    // would have a quarter turn to make. An unchanged angle shows that death stops it.
    const float before = truck.Turret(0).GetComponent(0).mAngle;
    for (int frame = 0; frame < 10; ++frame) Frame(truck, 100, 0, false);
    EXPECT_FLOAT_EQ(truck.Turret(0).GetComponent(0).mAngle, before);
}

TEST_F(VehicleWeaponsTest, MuzzlePointsAndDirectionsComeFromTheEmittersOrTheVehicle) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    ASSERT_EQ(truck.GetNumWeaponFXEmitters(), 2u);
    EXPECT_EQ(truck.GetWeaponFXEmitter(1).mItem, 1);
    // "WeaponFX0" 2 m along the gun of turret 0 (at x 5.5, 2 m up); "WeaponFX1" on turret 1.
    EXPECT_NEAR((truck.GetMuzzlePoint(0) - KQVector3(7.5f, 6.0f, 2.0f)).Length(), 0.0f, kTolerance);
    // 5 for the vehicle, -1 for the turret, 0.5 for the gun node and 2 for the point along the
    // barrel make 6.5.
    EXPECT_NEAR((truck.GetMuzzlePoint(1) - KQVector3(6.5f, 6.0f, 2.0f)).Length(), 0.0f, kTolerance);
    EXPECT_NEAR(truck.GetWeaponFXDirection(0).x, 1.0f, kTolerance);
    // Items without an emitter or a turret: the vehicle's place and facing.
    EXPECT_NEAR((truck.GetMuzzlePoint(4) - truck.GetWorldPosition()).Length(), 0.0f, kTolerance);
    EXPECT_NEAR((truck.GetWeaponFXDirection(4) - truck.GetFacingDirection()).Length(), 0.0f, kTolerance);
    EXPECT_NEAR((truck.GetMuzzlePosition(3) - truck.GetWorldPosition()).Length(), 0.0f, kTolerance);
    EXPECT_TRUE(Asserted("You can ignore this, but this vehicle has a real problem with it's ShootFromLocation!"));
    // A saved vehicle read back finds the same emitters on its model.
    std::stringstream saved;
    truck.Write(saved);
    // The copy never goes through Place, so its position and items come from the stream alone. The
    // muzzle point at x 6.5 fits only if the vehicle's place was read back too.
    ArmedVehicle copy;
    copy.Read(saved);
    ASSERT_FALSE(saved.fail());
    copy.Update();
    ASSERT_EQ(copy.GetNumWeaponFXEmitters(), 2u);
    EXPECT_NEAR((copy.GetMuzzlePoint(1) - KQVector3(6.5f, 6.0f, 2.0f)).Length(), 0.0f, kTolerance);
}

TEST_F(VehicleWeaponsTest, ABurstFlashesAndSoundsItsEmitterUntilItStops) {
    RecordedFlashes flashes;
    FiringSounds sounds;
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    Frame(truck, 35, 0, true);
    // The flash starts with the pull: at 35 ms no round is due yet.
    ASSERT_EQ(flashes.mStarts.size(), 1u);
    const RecordedFlashes::Start& start = flashes.mStarts[0];
    EXPECT_EQ(start.node, truck.GetWeaponFXEmitter(0).mNode);
    EXPECT_NEAR(start.halfPeriod, 0.05f, 1e-6f) << "600 a minute: half of the interval";
    EXPECT_FLOAT_EQ(start.scale, data_.mGuns[0].GetMuzzleFlashScale());
    // A count far beyond any magazine, so the flashes go on until the burst's end removes them.
    EXPECT_EQ(start.count, 1000000u);
    EXPECT_NEAR((start.offset - KQVector3(2.0f, 0.0f, 0.0f)).Length(), 0.0f, kTolerance);
    EXPECT_TRUE(flashes.mStops.empty());
    ASSERT_EQ(sounds.mStarted.size(), 1u);
    EXPECT_EQ(sounds.mStarted[0].option, Gun(truck, 0).GetSelectiveOption());
    // The sound is given the muzzle in world space, while the flash above takes an offset within
    // its gun node.
    EXPECT_NEAR((sounds.mStarted[0].point - truck.GetMuzzlePoint(0)).Length(), 0.0f, kTolerance);
    EXPECT_FALSE(sounds.mStarted[0].localPlayer);
    EXPECT_EQ(sounds.mStarted[0].item, 0u);
    Frame(truck, 35, 0, false);
    ASSERT_EQ(flashes.mStops.size(), 1u) << "only item 0's emitter";
    EXPECT_EQ(flashes.mStops[0], truck.GetWeaponFXEmitter(0).mNode);
    EXPECT_EQ(sounds.mStopped, std::vector<std::uint32_t>{0});
}

TEST_F(VehicleWeaponsTest, AGunnersHandsHoldTheGunOfHisSeat) {
    ArmedVehicle truck;
    Place(truck, "truck.vcl");
    truck.Seat(0, 70);   // the driver
    truck.Seat(9, 71);   // sitting at the first gun
    truck.Seat(8, 72);   // standing at the second
    // A speed of 20 makes 2 radians in the 0.1 s frame below, more than the quarter turn of about
    // 1.57, so turret 1 arrives in that one frame.
    truck.Turret(1).SetComponentSpeed(0, 20.0f);
    truck.SetTurretTarget(KQVector3(4.0f, 30.0f, 2.0f), 1);
    Frame(truck, 100, 0, false);
    struct Case {
        std::uint32_t rider;
        bool hands;
        KQVector3 left, right;
    };
    // The hand points of the turret node (0.5 m behind its gun node, 0.3 m to either side)
    // placed by the gun node: turret 0 faces x, turret 1 (at x 4) turned to face y. A turret
    // aims from the origin of its parent's frame (the vehicle's, 1 m ahead of turret 1), so
    // turret 1 turns a little short of facing y.
    const Case cases[] = {
        {71, true, KQVector3(5.0f, 6.3f, 2.0f), KQVector3(5.0f, 5.7f, 2.0f)},
        {72, true, KQVector3(3.7f, 6.0f, 2.0f), KQVector3(4.3f, 6.0f, 2.0f)},
        {70, false, {}, {}},
        {99, false, {}, {}},
    };
    for (const Case& c : cases) {
        // Places far from any expected hand point, so a call that reports success without filling
        // them in fails the comparison.
        KQVector3 left(-9, -9, -9), right(-9, -9, -9);
        KQQuat leftTurn, rightTurn;
        EXPECT_EQ(truck.GetMannedWeaponAttachPoints(c.rider, left, leftTurn, right, rightTurn), c.hands) << c.rider;
        if (!c.hands) continue;
        // The wider tolerance covers turret 1's aim: 1 m aside over 24 m is about 0.042 radians,
        // which moves a hand 0.3 m from the axis by about 0.0125 m.
        EXPECT_NEAR((left - c.left).Length(), 0.0f, 0.02f) << c.rider;
        EXPECT_NEAR((right - c.right).Length(), 0.0f, 0.02f) << c.rider;
    }
    // The driver (70) sits at no gun and 99 has no seat at all; both get false.
    EXPECT_TRUE(Asserted("Hey! calling SimVehicle::GetMannedWeaponAttachPoints with guy who isn't using a gun!"));
}

}  // namespace
}  // namespace objects_test
