// The vehicle's seats, riders and doors: seat types from helper names, the seats a model's
// helpers give, who sits where, leaving through a door or the truck bed's queue (its order,
// a full queue), riders placed each frame and found again after loading, and doors made from
// their nodes that open and close over one second.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/debug/KQDebugger.h"
#include "data/equipment/VehicleFile.h"
#include "objects/guns/GunFixture.h"
#include "objects/vehicles/FakeRider.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SoldierFixture.h"
#include "objects/vehicles/SimVehicle.h"
#include "objects/vehicles/StubVehicle.h"
#include "objects/vehicles/VehicleDoor.h"
#include "objects/vehicles/VehicleDoorName.h"
#include "platform/physics/PhysBody.h"
#include "support/AssertRecorder.h"

namespace objects_test {
namespace {

// A kind whose model has the seat helpers and door nodes the test names; its doors follow
// the base's routine and its queue's step-off point is 3 m behind it.
class SeatedVehicle : public objects_test::StubVehicle {
public:
    // With model set, LoadModel hangs a render model with a box on the node. Without it the node
    // is bare and yields no door, as driver2 shows in the door tests.
    struct DoorNode {
        std::string name;
        bool model;
    };
    // The order here is the order of the seat indexes, and LoadModel reads the list, so a test
    // fills it before calling Build. A helper whose name does not mark a seat takes no index.
    std::vector<std::pair<std::string, KQVector3>> mHelpers;
    std::vector<DoorNode> mDoorNodes;
    // Each SetHoldStill call is appended, so comparing the whole vector checks both the values and
    // how many calls were made. Tests clear it first to see a single step's calls.
    std::vector<bool> mHoldStill;
    std::vector<std::pair<bool, std::uint32_t>> mDoorsAsked;

    void SetHoldStill(bool hold) override { mHoldStill.push_back(hold); }
    // The request is recorded before MoveDoor decides, so one that is refused still counts as
    // asked. The dismount test needs this, as its van has no door nodes at all.
    bool SetDoorOpen(bool driverSide, std::uint32_t door, bool open) override {
        mDoorsAsked.emplace_back(driverSide, door);
        return MoveDoor(driverSide, door, open);
    }
    void GetWorldSeatPosition(KQVector3& out, std::uint32_t seat) const override { out = SeatPointInWorld(seat); }
    void GetWorldSeatDirection(KQVector3& out, std::uint32_t seat) const override { out = SeatDirectionInWorld(seat); }
    void GetWorldSeatRotation(KQQuat& out, std::uint32_t seat) const override { out = SeatRotationInWorld(seat); }
    // The point is given in the vehicle's own axes, where x runs forward. For a truck standing
    // unturned at the origin it is x = -3 in the world too, which the queue test expects.
    void GetWorldDismountQueuePosition(KQVector3& out) const override { out = LocalToWorld(KQVector3(-3, 0, 0)); }

    // The model loaded, its seats and doors built, as a kind's set-up does.
    void Build(std::uint32_t id = 90) {
        // The order matters: the file needs its model name before InitializeModels uses it, and
        // the seats and doors are made from the nodes and helpers of the model just loaded.
        SetGameObjectID(id);
        mFile.SetModelName("seated.pob");
        mVehicleData = &mFile;
        InitializeModels();
        BuildSeats();
        CreateDoors();
    }
    // A seat of a type no helper name gives, on a helper the model has.
    void AddTypedSeat(std::int32_t type, const char* helper) { AddSeat(type, KQString(helper)); }
    // As a read saved form leaves a seat: its rider's id only.
    void Occupy(std::uint32_t seat, std::uint32_t rider) {
        mSeats[seat].mOccupied = true;
        mSeats[seat].mRiderID = rider;
    }
    // Only the type changes. The helper name stays, so the two may disagree from here on.
    void SetSeatType(std::uint32_t seat, std::int32_t type) { mSeats[seat].mType = type; }
    // Only the flag is cleared and the rider's id stays behind, so an id counts only together with
    // mOccupied, as SeatOf checks.
    void Vacate(std::uint32_t seat) { mSeats[seat].mOccupied = false; }

protected:
    // The asked name is ignored. The root node carries the seat helpers and each door becomes a
    // child of it, which is where the doors are found by node name.
    KQNode* LoadModel(const KQString&) override {
        auto* model = new tavrin::test::FakeRenderModel("seated");
        // This point is not named as a seat and so adds none to the count. The loading test reads
        // it back as the riders' camera height of 2 m.
        model->AddPoint("camerapoint", KQVector3(0.0f, 0.0f, 2.0f));
        for (const auto& [name, at] : mHelpers) model->AddPoint(name.c_str(), at);
        auto* root = new GunModelNode(model, "seated.pob");
        for (const DoorNode& door : mDoorNodes) {
            KQNode* node = nullptr;
            if (door.model) {
                auto* doorModel = new tavrin::test::FakeRenderModel("door");
                // The panel is 1 m long, 1 m high and 0.1 m thick. It starts at x = 0, so it lies
                // to one side of the point the node turns about, like a door on its hinge.
                doorModel->box = KQBoundbox(KQVector3(0.0f, -0.05f, 0.0f), KQVector3(1.0f, 0.05f, 1.0f));
                node = new GunModelNode(doorModel, "door.pob");
            } else {
                node = new KQNode();
            }
            node->SetName(KQString(door.name.c_str()));
            root->AddChild(node);
        }
        return root;
    }

private:
    // Build stores the address of this member in mVehicleData, so it has to live as long as the
    // vehicle does.
    VehicleFile mFile;
};

// The fixture puts its own object manager in place of the global one, so that vehicles find riders
// by id among those Soldier made. Failed assertions are recorded and can be asked for by a part of
// their text.
class VehicleSeatsTest : public simulation_test::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        // Set hands back the manager that was in place. It is kept so that TearDown can restore
        // it, or later tests would reach into a fixture that is gone.
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        BeSystem(0);
    }
    void TearDown() override {
        IVokObjectMgr::Set(previousObjects_);
        SimulationTest::TearDown();
    }
    // The rider is owned by riders_ and entered under his id for lookups. Since each one sits
    // behind a unique_ptr, the returned reference stays valid when the vector grows. Ids should
    // differ within a test, because a second use of one replaces the first entry.
    FakeRider& Soldier(std::uint32_t id) {
        riders_.push_back(std::make_unique<FakeRider>(id));
        objects_.mObjects[id] = riders_.back().get();
        return *riders_.back();
    }
    // The seat a rider holds; -1 for none.
    static std::int32_t SeatOf(const SimVehicle& vehicle, const FakeRider& rider) {
        // Flag and id must both match, since a vacated seat can keep the id of its last rider.
        for (std::uint32_t i = 0; i < vehicle.GetNumSeats(); ++i)
            if (vehicle.GetSeat(i).mOccupied && vehicle.GetSeat(i).mRiderID == rider.GetGameObjectID())
                return static_cast<std::int32_t>(i);
        return -1;
    }
    // A truck: driver, passenger, two truck-bed seats and a standing gunner's seat.
    static void Truck(SeatedVehicle& truck) {
        // The seats get indexes 0 to 4 in this order: driver 0, passenger 1, truck bed 2 and 3,
        // gunner 4. Tests rely on these numbers.
        truck.mHelpers = {{"seat_driver", KQVector3(1.5f, 0.5f, 1.0f)},
                          {"seat_passenger", KQVector3(1.5f, -0.5f, 1.0f)},
                          {"seat_truckbed1", KQVector3(-1.0f, 0.5f, 1.2f)},
                          {"seat_truckbed2", KQVector3(-1.0f, -0.5f, 1.2f)},
                          {"seat_standinggun1", KQVector3(-2.0f, 0.0f, 1.5f)}};
        truck.Build();
    }

    // Holds plain pointers by id. Erasing an entry plays the removal of a soldier from the game,
    // while his FakeRider stays alive in riders_.
    FindingObjects objects_;
    std::vector<std::unique_ptr<FakeRider>> riders_;
    tavrin::test::AssertRecorder asserts_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
};

// The place of a word within the name does not count. In "seat_truckbed_driver" the truck bed is
// named first, yet the result is 0 and not 4, because driver stands earlier in the table. Case
// matters, so "seat_Driver" matches nothing and falls to 12.
TEST(VehicleSeatNames, TheFirstSubstringInTableOrderDecidesTheType) {
    const struct {
        const char* name;
        std::int32_t type;
    } cases[] = {
        {"seat_driver", 0},          {"seat_passenger2", 3},     {"seat_truckbed_left", 4},
        {"seat_wz551_rear", 5},      {"seat_standinggun1", 7},   {"seat_standinggun2", 8},
        {"seat_sittinggun1", 9},     {"seat_sittinggun2", 10},   {"seat_turretgun", 11},
        {"seat_passenger_truckbed", 3}, {"seat_truckbed_driver", 0}, {"seat_bench", 12},
        {"seat_Driver", 12},         {"", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(SimVehicleSeat::TypeOfHelperName(c.name), c.type) << c.name;
    // A null name is treated like one that matches nothing.
    EXPECT_EQ(SimVehicleSeat::TypeOfHelperName(nullptr), 12);
}

TEST_F(VehicleSeatsTest, SeatsComeFromTheHelpersNamedSeatInModelOrder) {
    SeatedVehicle truck;
    // The driver's helper comes last and so gets index 2: the index follows the model and does not
    // depend on the type. The gunner_point between the seats leaves no gap.
    truck.mHelpers = {{"seat_truckbed1", KQVector3(-1.0f, 0.5f, 1.2f)},
                      {"gunner_point", KQVector3(0.0f, 0.0f, 3.0f)},
                      {"seat_bench", KQVector3(0.0f, 0.0f, 1.0f)},
                      {"seat_driver", KQVector3(1.5f, 0.5f, 1.0f)}};
    truck.Build();
    ASSERT_EQ(truck.GetNumSeats(), 3u);
    EXPECT_EQ(truck.GetSeat(0).mHelperName, "seat_truckbed1");
    EXPECT_EQ(truck.GetSeat(0).mType, 4);
    // A seat helper of unknown kind still makes a seat, of type 12. It is not skipped.
    EXPECT_EQ(truck.GetSeat(1).mType, 12);
    EXPECT_EQ(truck.GetSeat(2).mType, 0);
    EXPECT_FLOAT_EQ(truck.GetSeat(2).mPosition.x, 1.5f);
    // A helper that is not turned faces along x, the vehicle's forward direction.
    EXPECT_FLOAT_EQ(truck.GetSeat(2).mDirection.x, 1.0f);
    EXPECT_FALSE(truck.GetSeat(2).mOccupied);
    EXPECT_EQ(truck.GetSeat(2).mHuman, nullptr);
}

TEST_F(VehicleSeatsTest, WhoSitsWhere) {
    SeatedVehicle truck;
    Truck(truck);
    FakeRider& driver = Soldier(10);
    FakeRider& a = Soldier(11);
    FakeRider& b = Soldier(12);
    FakeRider& c = Soldier(13);
    FakeRider& d = Soldier(14);
    FakeRider& e = Soldier(15);

    // Entering as driver does everything in one call: the seat is taken, the vehicle's driver is
    // set, and the rider learns his role, seat type, vehicle, room and place.
    truck.HandleEnterVehicle(driver, true);
    EXPECT_EQ(SeatOf(truck, driver), 0);
    EXPECT_EQ(truck.GetDriver(), &driver);
    EXPECT_TRUE(driver.mDriver);
    EXPECT_EQ(driver.mEntered, 1);
    EXPECT_EQ(driver.mSeatType, 0);
    EXPECT_EQ(driver.mVehicle, 90);
    EXPECT_EQ(driver.mRoomGiven, scene_.GetOutdoorRoom());
    EXPECT_NEAR(driver.mAt.x, 1.5f, 1e-5f);
    // Riders who do not drive take the other seats in order, the truck bed last.
    for (FakeRider* r : {&a, &b, &c, &d}) truck.HandleEnterVehicle(*r, false);
    // With seat 0 taken, the first rider gets seat 1. The second passes over the truck-bed seats 2
    // and 3 to the gunner's seat 4, and only then do the last two fill 2 and 3.
    EXPECT_EQ(SeatOf(truck, a), 1);
    EXPECT_EQ(SeatOf(truck, b), 4);
    EXPECT_EQ(SeatOf(truck, c), 2);
    EXPECT_EQ(SeatOf(truck, d), 3);
    EXPECT_FALSE(a.mDriver);
    EXPECT_EQ(truck.GetDriver(), &driver);
    // A full vehicle seats nobody more; a seated soldier is not seated again.
    EXPECT_FALSE(asserts_.Fired("placed"));
    // The five seats hold five riders by now, so this sixth one changes no seat and the assertion
    // fires. The check just before it shows that none of the earlier entries had fired it.
    truck.HandleEnterVehicle(e, false);
    EXPECT_EQ(SeatOf(truck, e), -1);
    EXPECT_TRUE(asserts_.Fired("placed"));
    // The call leaves his entry count at 1, so he is not told a second time that he got on.
    truck.HandleEnterVehicle(a, false);
    EXPECT_EQ(a.mEntered, 1);
    // Nor is a rider of another vehicle.
    SeatedVehicle other;
    // Truck builds this one with id 90 as well, so the two trucks differ as objects and not by id.
    // All its seats are free, which leaves his ride on the first truck as the ground for the
    // refusal.
    Truck(other);
    other.HandleEnterVehicle(a, false);
    EXPECT_EQ(SeatOf(other, a), -1);
    EXPECT_NE(log_.Text().find("rides another vehicle"), std::string::npos);

    // A second driver is refused with the error line.
    log_.Clear();
    FakeRider& second = Soldier(16);
    // The log was cleared, so the line found below belongs to this call. The refusal leaves the
    // first driver in place.
    truck.HandleEnterVehicle(second, true);
    EXPECT_EQ(SeatOf(truck, second), -1);
    EXPECT_NE(log_.Text().find("is trying to make two different people drive"), std::string::npos);
    EXPECT_EQ(truck.GetDriver(), &driver);
}

TEST_F(VehicleSeatsTest, TheLocalPlayerDrivesFromSeatZeroOnlyWhenItIsFree) {
    // Seat 0 is a passenger seat: the local player still drives from it.
    SeatedVehicle car;
    // No helper here names a driver, so the case rests on the index alone.
    car.mHelpers = {{"seat_passenger1", KQVector3(1, 0, 1)}, {"seat_passenger2", KQVector3(0, 0, 1)},
                    {"seat_truckbed", KQVector3(-1, 0, 1)}};
    car.Build();
    FakeRider& player = Soldier(20);
    player.mLocal = true;
    // The flag passed says he is not to drive. Being the local player overrides it while seat 0 is
    // free, and he is told that he drives.
    car.HandleEnterVehicle(player, false);
    EXPECT_EQ(SeatOf(car, player), 0);
    EXPECT_EQ(car.GetDriver(), &player);
    EXPECT_TRUE(player.mDriver);

    // With seat 0 taken he is seated as anyone who does not drive.
    SeatedVehicle truck;
    Truck(truck);
    FakeRider& driver = Soldier(21);
    truck.HandleEnterVehicle(driver, true);
    FakeRider& other = Soldier(22);
    other.mLocal = true;
    // Being local does not push out the driver in seat 0. The player gets seat 1, as any first
    // passenger would.
    truck.HandleEnterVehicle(other, false);
    EXPECT_EQ(SeatOf(truck, other), 1);
    EXPECT_EQ(SeatOf(truck, driver), 0);

    // A driver never gets a truck-bed seat.
    SeatedVehicle bed;
    bed.mHelpers = {{"seat_truckbed1", KQVector3(-1, 0, 1)}};
    bed.Build();
    FakeRider& wouldDrive = Soldier(23);
    // The one seat is free and still not given: he stays without a seat and the same assertion
    // fires as for a full vehicle.
    bed.HandleEnterVehicle(wouldDrive, true);
    EXPECT_EQ(SeatOf(bed, wouldDrive), -1);
    EXPECT_TRUE(asserts_.Fired("placed"));
}

TEST_F(VehicleSeatsTest, LeavingASeatPlaysTheDismountAndOpensTheSeatsDoor) {
    SeatedVehicle van;
    // These two names match no known type and take indexes 0 and 1. The typed seats added below
    // therefore start at index 2, which is why the loop adds 2 to its counter.
    van.mHelpers = {{"seat_a", KQVector3(1, 0.5f, 1)}, {"seat_b", KQVector3(1, -0.5f, 1)}};
    van.Build();
    // Types 0 to 3 on five seats, then a gunner's: the door by the count of front seats.
    const struct {
        std::int32_t type;
        bool asked, driverSide;
        std::uint32_t door;
    } cases[] = {
        {0, true, true, 0}, {1, true, false, 0}, {2, true, true, 1}, {3, true, false, 2}, {7, false, false, 0},
    };
    // All five share one helper and so one position, which shows that the door follows from the
    // type and not from where the seat is.
    for (const auto& c : cases) van.AddTypedSeat(c.type, "seat_a");
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        FakeRider& rider = Soldier(30 + i);
        // SeatRider fills the named seat directly, without the search for a free one that
        // HandleEnterVehicle makes.
        van.SeatRider(2 + i, rider, false);
        // Both records still hold the calls of the previous round and must be empty before the
        // exit is measured.
        van.mDoorsAsked.clear();
        van.mHoldStill.clear();
        van.HandleExitVehicle(rider);
        // A rider outside the truck bed gets his dismount request at once, without a queue. The
        // gunner of type 7 gets it too, though no door is asked for him.
        EXPECT_EQ(rider.mRequests, std::vector<std::int32_t>{5});
        ASSERT_EQ(van.mDoorsAsked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(van.mDoorsAsked[0].first, c.driverSide);
            EXPECT_EQ(van.mDoorsAsked[0].second, c.door);
        }
        // The vehicle is told to stand still as soon as the exit is asked for, and it is let go
        // only by RemoveRider.
        EXPECT_EQ(van.mHoldStill, std::vector<bool>{true});
        // He keeps his seat until he reports himself off.
        EXPECT_EQ(SeatOf(van, rider), static_cast<std::int32_t>(2 + i));
        van.RemoveRider(rider.GetGameObjectID());
        EXPECT_EQ(SeatOf(van, rider), -1);
        EXPECT_EQ(van.mHoldStill, (std::vector<bool>{true, false})) << "free to go once he is off";
    }
    // The seat of a soldier who rides nothing is none.
    EXPECT_EQ(van.GetPassengerSlotOf(99), nullptr);
    // The type lookup reports -1 for an unknown rider, which cannot be taken for a real type since
    // 0 is the driver's seat.
    EXPECT_EQ(van.GetPassengerSeatType(99), -1);
}

TEST_F(VehicleSeatsTest, TruckBedRidersGetOffOneAfterAnotherInTheOrderTheyAsked) {
    SeatedVehicle truck;
    truck.mHelpers = {{"seat_truckbed1", KQVector3(-1, 0.5f, 1)}, {"seat_truckbed2", KQVector3(-1, -0.5f, 1)},
                      {"seat_truckbed3", KQVector3(-2, 0.5f, 1)}};
    truck.Build();
    FakeRider& a = Soldier(41);
    FakeRider& b = Soldier(42);
    FakeRider& c = Soldier(43);
    for (FakeRider* r : {&a, &b, &c}) truck.HandleEnterVehicle(*r, false);
    // The riders ask in the order c, a, b, although their seats run a, b, c, so the queue is shown
    // to follow the requests. The last call asks for c again and must not add an entry.
    for (FakeRider* r : {&c, &a, &b, &c}) truck.HandleExitVehicle(*r);
    EXPECT_EQ(truck.GetDismountQueueFront(), 43);
    EXPECT_EQ(truck.GetDismountQueueTail(), 3) << "asking twice keeps one place";
    EXPECT_TRUE(a.mRequests.empty()) << "a truck-bed rider waits for the queue";

    const std::vector<FakeRider*> order = {&c, &a, &b};
    for (std::size_t turn = 0; turn < order.size(); ++turn) {
        SCOPED_TRACE(turn);
        // Serving comes before placing: it sends the front rider his request, and PlaceRiders then
        // sets him at the step-off point instead of his seat.
        truck.ServeDismountQueue();
        truck.PlaceRiders();
        FakeRider& front = *order[turn];
        EXPECT_TRUE(front.mDismountFlag);
        EXPECT_EQ(front.mRequests, std::vector<std::int32_t>{5});
        EXPECT_TRUE(front.mLookReset);
        EXPECT_NEAR(front.mAt.x, -3.0f, 1e-5f) << "at the step-off point";
        // Those further back must have received nothing yet. A request sent early would have two
        // riders leaving through the one step-off point together.
        for (std::size_t later = turn + 1; later < order.size(); ++later) {
            EXPECT_TRUE(order[later]->mRequests.empty());
            EXPECT_FALSE(order[later]->mLookReset);
        }
        // Getting off: asked once; he is not placed while his dismount plays.
        front.mMotionState = 5;
        // The fake rider runs no motion of its own, so the test sets the state by hand. His
        // placement count is kept to compare after another full round of serving and placing.
        const int placed = front.mPlaced;
        truck.ServeDismountQueue();
        truck.PlaceRiders();
        // Serving runs again and again while he climbs down, so it must not repeat the request
        // each time.
        EXPECT_EQ(front.mRequests.size(), 1u);
        EXPECT_EQ(front.mPlaced, placed);
        // Cleared so that only what RemoveRider does is compared. While others still wait it makes
        // no call, and after the third rider it makes one with false.
        truck.mHoldStill.clear();
        truck.RemoveRider(front.GetGameObjectID());
        EXPECT_FALSE(truck.IsRiding(front));
        // The vehicle may go once the last of the truck bed is off.
        EXPECT_EQ(truck.mHoldStill, turn + 1 == order.size() ? std::vector<bool>{false} : std::vector<bool>{});
    }
    // Once empty, the queue has head and tail back at 0, so the whole of its space is free for the
    // next riders.
    EXPECT_TRUE(truck.IsDismountQueueEmpty());
    EXPECT_EQ(truck.GetDismountQueueHead(), 0);
    EXPECT_EQ(truck.GetDismountQueueTail(), 0);
}

TEST_F(VehicleSeatsTest, ARiderAFullQueueRefusedJoinsItWhenItHasRoom) {
    SeatedVehicle truck;
    // Eleven truck-bed seats are one more than the queue's ten places.
    for (int i = 0; i < 11; ++i)
        truck.mHelpers.emplace_back("seat_truckbed" + std::to_string(i), KQVector3(-1.0f, 0.1f * i, 1.0f));
    truck.Build();
    std::vector<FakeRider*> riders;
    // The ids run from 50 to 60 in seat order, so rider 60 is the one who will find the queue
    // full.
    for (std::uint32_t i = 0; i < 11; ++i) {
        riders.push_back(&Soldier(50 + i));
        truck.HandleEnterVehicle(*riders.back(), false);
    }
    // Riders 50 to 59 fill the ten places. The request of 60 is refused and fires the assertion,
    // but he stays seated and his wish to leave is not lost.
    for (FakeRider* r : riders) truck.HandleExitVehicle(*r);
    EXPECT_EQ(truck.GetDismountQueueTail(), 10);
    EXPECT_TRUE(asserts_.Fired("mTailOfDismountQueue < kMaxGuysWaitingToDismountVehicle"));
    // Serving also tries to bring in riders who were refused. No place is free yet, so the tail
    // must stay at 10.
    truck.ServeDismountQueue();
    EXPECT_EQ(truck.GetDismountQueueTail(), 10) << "still full";
    // With 50 gone nine riders remain, and the next serving adds 60 as the tenth. The tail reads
    // 10 and not 11, so the place freed at the front has been used again.
    truck.RemoveRider(50);
    truck.ServeDismountQueue();
    EXPECT_EQ(truck.GetDismountQueueTail(), 10);
    EXPECT_EQ(truck.GetDismountQueueFront(), 51);
    // The refused rider is the last in the queue now: once the nine before him are off, he gets off.
    for (std::uint32_t id = 51; id < 60; ++id) truck.RemoveRider(id);
    truck.ServeDismountQueue();
    EXPECT_EQ(truck.GetDismountQueueFront(), 60);
    // Exactly one request shows that neither the refusal nor the long wait sent him one before his
    // turn.
    EXPECT_EQ(riders.back()->mRequests, std::vector<std::int32_t>{5});
}

TEST_F(VehicleSeatsTest, AQueuedIdThatNamesNoSoldierIsDropped) {
    SeatedVehicle truck;
    truck.mHelpers = {{"seat_truckbed1", KQVector3(-1, 0, 1)}};
    truck.Build();
    // The id goes in without a seat or an object behind it. The push accepts it, since the id is
    // looked up only when the queue is served.
    ASSERT_TRUE(truck.PushDismountQueue(77));
    // If the entry stayed at the front, everybody behind it would wait forever. It is dropped and
    // the assertion reports it.
    truck.ServeDismountQueue();
    EXPECT_TRUE(truck.IsDismountQueueEmpty());
    EXPECT_TRUE(asserts_.Fired("obj && obj->GetClassID() == kClassID_SimHuman"));
}

TEST_F(VehicleSeatsTest, RidersAreFoundAgainAfterLoading) {
    SeatedVehicle truck;
    Truck(truck);
    FakeRider& driver = Soldier(61);
    FakeRider& gunner = Soldier(62);
    // Only the flag and the id are set, so the seats have no pointer to their riders until
    // LinkPassengerSlots looks them up.
    truck.Occupy(0, 61);
    truck.Occupy(4, 62);
    // As the vehicle is read, a driver already read knows he drives (his riding motion is
    // chosen in his first update, which may come before the vehicle's); a rider not read yet
    // is left for the linking.
    truck.Occupy(1, 63);
    // Rider 63 is not known to the object manager. Telling the drivers must pass over him without
    // an assertion, because riders may be read later than their vehicle.
    truck.SetSeatType(1, 1);
    truck.TellReadDriversTheyDrive();
    EXPECT_TRUE(driver.mDriver);
    EXPECT_FALSE(gunner.mDriver);
    // Telling a rider that he drives does not set the vehicle's own driver. That happens in the
    // linking.
    EXPECT_EQ(truck.GetDriver(), nullptr);
    EXPECT_FALSE(asserts_.Fired("human"));
    // Rider 63 never arrives in this test, so his seat is emptied before the linking looks up
    // every occupied one.
    truck.Vacate(1);
    // The flag is taken back to show that the linking sets it on its own, whether or not the
    // earlier call reached the driver.
    driver.mDriver = false;
    truck.LinkPassengerSlots();
    EXPECT_EQ(truck.GetDriver(), &driver);
    EXPECT_TRUE(driver.mDriver);
    EXPECT_FALSE(gunner.mDriver);
    // The linking turns the stored id into a pointer and also finds the helper's node again, for a
    // gunner just as for a driver.
    EXPECT_EQ(truck.GetSeat(4).mHuman, &gunner);
    EXPECT_NE(truck.GetSeat(4).mNode, nullptr);
    truck.UpdateRiderRooms();
    EXPECT_EQ(gunner.mRoomGiven, scene_.GetOutdoorRoom());
    // A rider looks from the model's camera point.
    EXPECT_NEAR(truck.GetRiderCameraPoint().z, 2.0f, 1e-5f);
    // A rider the game removed is not reached through his seat.
    objects_.mObjects.erase(62);
    // PlaceRiders looks the id up again before using the pointer. The lookup now fails, so the
    // seat's pointer is cleared and the assertion fires, although the fake object itself still
    // exists.
    truck.PlaceRiders();
    EXPECT_EQ(truck.GetSeat(4).mHuman, nullptr);
    EXPECT_TRUE(asserts_.Fired("mPassengerSlots[ i ].mHuman"));
}

TEST(VehicleDoorName, RotationsAreReadFromTheEndOfTheName) {
    // The sine and cosine of 45 degrees. With z and w both at this value a quaternion is a quarter
    // turn about the vertical axis.
    constexpr float h = 0.70710678f;
    // Index 0 in a name is the closed rotation and index 1 the open one. As an example of the
    // scaling, z = 3 and w = 3 have length 4.243 and become 0.7071 each. Refused are missing keys,
    // a value that is no number, a rotation of length zero, 1e39, which is beyond a float, and
    // keys in reverse order.
    const struct {
        std::string name;
        bool read;
        KQQuat closed, open;
    } cases[] = {
        {"driver1 rot_quatx0=0 rot_quaty0=0 rot_quatz0=0 rot_quatw0=1 rot_quatx1=0 rot_quaty1=0 rot_quatz1=0.70710678 "
         "rot_quatw1=0.70710678",
         true, KQQuat(), KQQuat(0, 0, h, h)},
        {"passenger2_rot_quatx0=0_rot_quaty0=0_rot_quatz0=-0.70710678_rot_quatw0=0.70710678_rot_quatx1=0_rot_quaty1=0_"
         "rot_quatz1=0_rot_quatw1=1",
         true, KQQuat(0, 0, -h, h), KQQuat()},
        // A rotation not of unit length is normalised; a "+" sign is taken.
        {"d rot_quatx0=0 rot_quaty0=0 rot_quatz0=0 rot_quatw0=+2 rot_quatx1=0 rot_quaty1=0 rot_quatz1=3 rot_quatw1=3",
         true, KQQuat(), KQQuat(0, 0, h, h)},
        {"driver1", false, KQQuat(), KQQuat()},
        {"driver1 rot_quatw1=1", false, KQQuat(), KQQuat()},
        {"d rot_quaty0=0 rot_quatz0=0 rot_quatw0=1 rot_quatx1=0 rot_quaty1=0 rot_quatz1=0 rot_quatw1=1", false, KQQuat(),
         KQQuat()},
        {"d rot_quatx0=0 rot_quaty0=0 rot_quatz0=0 rot_quatw0=1 rot_quatx1=0 rot_quaty1=0 rot_quatz1=abc rot_quatw1=1",
         false, KQQuat(), KQQuat()},
        {"d rot_quatx0=0 rot_quaty0=0 rot_quatz0=0 rot_quatw0=0 rot_quatx1=0 rot_quaty1=0 rot_quatz1=0 rot_quatw1=1",
         false, KQQuat(), KQQuat()},
        {"d rot_quatx0=0 rot_quaty0=0 rot_quatz0=0 rot_quatw0=1 rot_quatx1=0 rot_quaty1=0 rot_quatz1=0 rot_quatw1=1e39",
         false, KQQuat(), KQQuat()},
        {"d rot_quatw1 rot_quatz1 rot_quaty1 rot_quatx1 rot_quatw0 rot_quatz0 rot_quaty0 rot_quatx0=1", false, KQQuat(),
         KQQuat()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleDoorRotations r;
        EXPECT_EQ(ReadDoorRotations(c.name.c_str(), c.name.size(), r), c.read);
        // After a refusal the expected values are identities, so a caller that ignores the result
        // still gets a door that does not turn.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r.closed[i], c.closed[i], 1e-5f) << i;
            EXPECT_NEAR(r.open[i], c.open[i], 1e-5f) << i;
        }
    }
    // The length counts, not a terminating zero.
    const std::string cut = "d rot_quatx0=0 rot_quaty0=0 rot_quatz0=0 rot_quatw0=1 rot_quatx1=0 rot_quaty1=0 rot_quatz1=0 "
                            "rot_quatw1=1";
    VehicleDoorRotations r;
    // Dropping two characters removes "=1" from the last key. The text still follows in memory,
    // and reading past the given length would wrongly succeed.
    EXPECT_FALSE(ReadDoorRotations(cut.c_str(), cut.size() - 2, r));
    std::string withZero = cut;
    // The zero replaces the space after "d". Code that stopped at it would see a name of one
    // letter, while reading the full length finds all eight values.
    withZero[1] = '\0';
    EXPECT_TRUE(ReadDoorRotations(withZero.c_str(), withZero.size(), r));
}

// Adds a physics world and a van with doors to the seat fixture. The van is built after the world
// is in the scene, because its doors get their bodies there as they are made.
class VehicleDoorsTest : public VehicleSeatsTest {
protected:
    void SetUp() override {
        VehicleSeatsTest::SetUp();
        auto* physics = new SimScenePhysics();
        physics->InitializeHavokWorld(nullptr, 0, KQBoundbox(KQVector3(-50, -50, -10), KQVector3(50, 50, 10)), nullptr);
        scene_.SetPhysics(physics);
        // Driver-side doors 1 and 3 (2 is no model node, 10 is not 1); passenger-side 1 to 3.
        const std::string swing = " rot_quatx0=0 rot_quaty0=0 rot_quatz0=0 rot_quatw0=1 rot_quatx1=0 rot_quaty1=0 "
                                  "rot_quatz1=0.70710678 rot_quatw1=0.70710678";
        // Doors are indexed without gaps: driver1 and driver3 become driver-side 0 and 1,
        // passenger1 to passenger3 become 0 to 2, and passenger5 makes no door. Only the names
        // ending in the swing text have an open rotation that differs from the closed one.
        van_.mDoorNodes = {{"driver10", true},          {"driver1" + swing, true}, {"driver2", false},
                           {"driver3", true},           {"passenger1" + swing, true}, {"passenger2", true},
                           {"passenger3", true},        {"passenger5", true}};
        van_.Build();
    }
    // One frame of 100 ms for the doors.
    void Frame() {
        // Time moves on first, so UpdateDoors sees 100 ms more than in the frame before.
        Run(100);
        van_.UpdateDoors();
    }
    static float TurnOf(const VehicleDoor* door) {
        KQQuat q;
        q.FromMatrix(door->mNode->GetLocalTransform().GetRotation());
        // The w of a rotation is the cosine of half its angle. The absolute value is taken because
        // q and -q are the same rotation, and the limit of 1 keeps rounding from handing acos a
        // value it has no answer for.
        return 2.0f * std::acos(std::fmin(1.0f, std::fabs(q.w)));
    }

    SeatedVehicle van_;
};

TEST_F(VehicleDoorsTest, DoorsComeFromTheirNumberedModelNodes) {
    ASSERT_EQ(van_.GetNumDoors(true), 2u);
    ASSERT_EQ(van_.GetNumDoors(false), 3u);
    // The space after the digit tells this node from driver10, which stands earlier in the list.
    EXPECT_TRUE(van_.GetDoor(true, 0)->mNode->GetName().StartsWith("driver1 "));
    EXPECT_EQ(van_.GetDoor(true, 1)->mNode->GetName(), "driver3");
    EXPECT_NEAR(van_.GetDoor(true, 0)->mOpenRotation.z, 0.70710678f, 1e-6f);
    EXPECT_FLOAT_EQ(van_.GetDoor(true, 1)->mOpenRotation.w, 1.0f) << "a name without rotations keeps the identity";
    const VehicleDoor* door = van_.GetDoor(false, 0);
    EXPECT_EQ(door->mOpen, 0);
    ASSERT_NE(door->mBody, nullptr);
    // A keyframed body is moved by the code and not pushed by forces, so the physics cannot swing
    // the door away from its node.
    EXPECT_EQ(door->mBody->GetMotionType(), plat::phys::kMotion_Keyframed);
    EXPECT_EQ(door->mBody->GetFilterWord(), 4096u);
    // The owner is stored as the interface pointer, whose address can differ from that of the
    // vehicle object, so the cast comes before the comparison.
    EXPECT_EQ(door->mBody->GetOwner(), static_cast<ISimBodyOwner*>(&van_));
    EXPECT_TRUE(door->mBody->IsInWorld());
}

TEST_F(VehicleDoorsTest, ADoorSwingsOverOneSecondAndIsAskedOnlyWhenItCanGo) {
    EXPECT_FALSE(van_.MoveDoor(true, 0, false)) << "already closed";
    EXPECT_TRUE(van_.MoveDoor(true, 0, true));
    EXPECT_FALSE(van_.MoveDoor(true, 0, true)) << "already moving";
    const VehicleDoor* door = van_.GetDoor(true, 0);
    // Five frames are half a second, so half of the quarter turn is done, about 0.785 rad. The
    // door does not count as open until the swing has ended.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_NEAR(TurnOf(door), 1.5707963f * 0.5f, 0.02f);
    EXPECT_EQ(door->mOpen, 0);
    // Eleven frames in all make 1.1 s, one frame beyond the full swing, so rounding in the time
    // cannot leave the door just short of its end.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(door->mOpen, 1);
    EXPECT_NEAR(TurnOf(door), 1.5707963f, 1e-4f);
    EXPECT_FALSE(van_.MoveDoor(true, 0, true)) << "already open";
    EXPECT_TRUE(van_.MoveDoor(true, 0, false));
    for (int i = 0; i < 11; ++i) Frame();
    EXPECT_EQ(door->mOpen, 0);
    EXPECT_NEAR(TurnOf(door), 0.0f, 1e-3f);

    // A driver-side index past the driver-side doors opens the passenger-side door of it.
    EXPECT_TRUE(van_.MoveDoor(true, 2, true));
    EXPECT_EQ(van_.GetNumMovingDoors(), 1u);
    for (int i = 0; i < 11; ++i) Frame();
    EXPECT_EQ(van_.GetDoor(false, 2)->mOpen, 1);
    // Index 3 is past the end on both sides, with two doors on one and three on the other, so
    // neither call finds a door to move.
    EXPECT_FALSE(van_.MoveDoor(true, 3, true));
    EXPECT_FALSE(van_.MoveDoor(false, 3, true));
}

TEST_F(VehicleDoorsTest, TwoDoorsFinishingInOneFrameBothStop) {
    ASSERT_TRUE(van_.MoveDoor(true, 0, true));
    ASSERT_TRUE(van_.MoveDoor(false, 0, true));
    ASSERT_TRUE(van_.MoveDoor(false, 1, true));
    int frames = 0;
    // The loop ends with the first frame in which any door stops. The limit of 20 frames keeps a
    // door that never finishes from hanging the test.
    while (van_.GetNumMovingDoors() == 3u && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 10);
    // The doors started together and must stop together. Removing a finished door from the moving
    // list while walking it could skip the next one, which would then still be counted here.
    EXPECT_EQ(van_.GetNumMovingDoors(), 0u) << "the three finished in the same frame";
    EXPECT_EQ(van_.GetDoor(true, 0)->mOpen, 1);
    EXPECT_EQ(van_.GetDoor(false, 0)->mOpen, 1);
    EXPECT_EQ(van_.GetDoor(false, 1)->mOpen, 1);
}

TEST_F(VehicleDoorsTest, DoorBodiesFollowTheirNodes) {
    ASSERT_TRUE(van_.MoveDoor(true, 0, true));
    for (int i = 0; i < 11; ++i) Frame();
    van_.UpdateDoorBodies();
    // The body's rotation is read only after a step of the world. The check takes the absolute
    // value because either sign of a quaternion gives the same turn.
    scene_.GetHavokWorld()->Step(0.1f);
    float rotation[4];
    van_.GetDoor(true, 0)->mBody->GetRotation(rotation);
    EXPECT_NEAR(std::fabs(rotation[2]), 0.70710678f, 1e-3f);
}

// A soldier of the game rides a vehicle: seated through its rider side, placed on his seat,
// and off again through his dismount state, which frees the seat.
class SoldierRidesTest : public human_test::SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        // The vehicle finds the soldier, and the soldier his vehicle, by id through this manager.
        // The earlier one is put back in TearDown.
        previousObjects_ = IVokObjectMgr::Set(&objects_);
    }
    void TearDown() override {
        IVokObjectMgr::Set(previousObjects_);
        SoldierTest::TearDown();
    }
    FindingObjects objects_;
    tavrin::test::AssertRecorder asserts_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
};

TEST_F(SoldierRidesTest, ASoldierGetsOnAndOffAGunnersSeat) {
    SeatedVehicle car;
    car.mHelpers = {{"seat_driver", KQVector3(1, 0.5f, 1)}, {"seat_sittinggun1", KQVector3(-1, 0, 1.5f)}};
    car.Build(90);
    // The car must be registered like the soldier, since he knows the vehicle he rides by its id.
    objects_.mObjects[90] = &car;
    SimHuman& s = Make(7);
    // He starts 5 m in front of the car, so the position of x = -1 found later can only come from
    // being placed on the seat.
    SimHumanInitData init = Record(KQVector3(5.0f, 0.0f, 0.0f), 0.0f);
    s.Initialize(&init);
    objects_.mObjects[7] = &s;

    // He does not drive, so seat 0 stays free although it comes first, and he gets the gunner's
    // seat of type 9.
    car.HandleEnterVehicle(s, false);
    EXPECT_TRUE(s.IsAttachedToVehicle());
    EXPECT_EQ(s.GetRiddenSeatType(), 9);
    EXPECT_TRUE(s.IsOnVehicleGunSeat());
    EXPECT_FALSE(s.IsDriver());
    car.PlaceRiders();
    EXPECT_NEAR(s.GetCurrentState().GetLocation().x, -1.0f, 1e-4f);
    EXPECT_NEAR(s.GetCurrentState().GetLocation().z, 1.5f, 1e-4f);

    // With a real soldier the exit only leaves a request pending. He is still attached until his
    // state machine runs and acts on it.
    car.HandleExitVehicle(s);
    HumanMotion* motion = s.GetHumanMotion();
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->GetPendingRequest(), HumanMotion::kState_DismountVehicle);
    // A gunner's seat has no getting-off motion: the state takes him off at once.
    motion->UpdateStateMachine();
    // The release runs from the soldier's side: his state detaches him and also frees the seat in
    // the car, so neither is left pointing at the other.
    EXPECT_FALSE(s.IsAttachedToVehicle());
    EXPECT_EQ(s.GetRiddenSeatType(), -1);
    EXPECT_FALSE(car.IsRiding(s.GetGameObjectID()));
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_Idle);
}

}  // namespace
}  // namespace objects_test
