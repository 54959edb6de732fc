// The sample motions in data/motion/ under the motion controller: for each posture the
// sample mission shows, the motion the controller chooses exists in the bank and plays on
// the soldier's skeleton, with no report of a missing motion.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/character/CharacterFixture.h"
#include "assets/character/MotionManager.h"
#include "core/files/KQModSystem.h"
#include "human/motion/FakeClamberOwner.h"
#include "human/motion/FakeHandsOwner.h"
#include "human/motion/FakeMotionOwner.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanRidingOwner.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

// Runs the controller over a real motion manager, a bank read from the sample data and a skeleton
// made up here. The manager is given pointers to the bone list and the bank, which belong to the
// fixture, so a manager has to be released before the test ends.
class MotionDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skeleton is flat: bone type 0 is the root and the other types hang directly from it.
        // The names matter more than the shape, since the character file and the bone list both
        // take them from GetBoneTypeName and so agree with each other.
        charmake::BoneLayout root = tavrin::test::MakeBone(HumanMotion::GetBoneTypeName(0), 0.0f, 0.0f, 0.95f);
        for (std::uint32_t bone = 1; bone < HumanMotion::kNumBoneTypes; ++bone)
            root.children.push_back(tavrin::test::MakeBone(HumanMotion::GetBoneTypeName(bone), 0.0f, 0.0f, 0.1f));
        const std::vector<std::uint8_t> bytes = charmake::WriteCharacter(tavrin::test::kModelMark, root);
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "character/soldier.chr", std::string(bytes.begin(), bytes.end())));
        const std::string source = tavrin::test::SourceDir();
        // An empty source directory would turn the path below into /data/motion/motion.dat at the
        // root of the disk, so set-up stops here with a clear failure.
        ASSERT_FALSE(source.empty());
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/motion/motion.dat", "motion/motion.dat"));
        // The order counts: the character and the bank are already on drive d when the mod is
        // added, and the mod is there before the bank is read by its game path. That path uses a
        // backslash, unlike the host paths above.
        mods_.AddDiscMod();
        // The list gets its size before the names are stored by index.
        bones_.SetNumBones(HumanMotion::kNumBoneTypes);
        for (std::uint16_t i = 0; i < HumanMotion::kNumBoneTypes; ++i)
            bones_.SetBoneName(i, KQString(HumanMotion::GetBoneTypeName(i)));
        ASSERT_TRUE(bank_.ReadMotionDataBank(KQString("motion\\motion.dat")));
    }

    // A motion manager on the sample character and the sample bank; null when it does not load.
    MotionManager* SoldierManager() {
        // The caller owns the result and gives it back with Release, not delete. If loading fails
        // it is released here and the failure is recorded without stopping the test, which is why
        // callers assert that the pointer is not null.
        MotionManager* manager = new MotionManager();
        if (!manager->Load(KQString("character\\soldier.chr"), &bones_)) {
            ADD_FAILURE() << "the sample character does not load";
            manager->Release();
            return nullptr;
        }
        manager->SetMotionBank(&bank_);
        return manager;
    }
    // Frames of the soldier's motion: each the owner's clock, the update and the one after
    // the movement.
    static void Frames(HumanMotion& motion, FakeMotionOwner& owner, int frames) {
        // The owner's previous state is not refreshed here, so it stays as the test set it. Tests
        // that press buttons need their own loop, which copies the state after each frame.
        for (int frame = 0; frame < frames; ++frame) {
            owner.now += owner.frameTime;
            motion.Update();
            motion.UpdateAfterMovement();
        }
    }

    tavrin::test::MarkModelSource models_;
    KQModSystem mods_;
    BoneList bones_;
    MotionBank bank_;
};

// Checks the choice and the data together: a motion number that the tables give but the bank lacks
// would either not be playing on channel 0 or leave a report in the recorder.
TEST_F(MotionDataTest, TheChosenMotionsExistAndPlay) {
    constexpr std::uint16_t kForward = SimHumanState::kAction_Forward;
    constexpr std::uint16_t kFast = SimHumanState::kAction_Fast;
    struct Case {
        const char* what;
        std::int32_t alert, stance;
        std::uint16_t flags;
        bool rifle;
        std::function<void(FakeMotionOwner&)> more;
        std::uint16_t played;
    };
    const auto none = [](FakeMotionOwner&) {};
    const Case cases[] = {
        {"alert, standing", 2, 0, 0, false, none, 41},
        {"alert, walking", 2, 0, kForward, false, none, 79},
        {"alert, running", 2, 0, kForward | kFast, false, none, 129},
        {"casual, standing", 1, 0, 0, false, none, 6},
        {"casual, walking", 1, 0, kForward, false, none, 75},
        {"casual, running", 1, 0, kForward | kFast, false, none, 125},
        {"crouched, standing", 2, 1, 0, false, none, 7},
        {"crouched, walking", 2, 1, kForward, false, none, 85},
        {"crouched, running", 3, 1, kForward | kFast, false, none, 131},
        {"prone, still", 2, 2, 0, false, none, 53},
        {"prone, crawling", 2, 2, kForward, false, none, 88},
        {"prone, crawling fast", 2, 2, kForward | kFast, false, none, 135},
        {"rifle, combat, standing", 3, 0, 0, true, none, 32},
        {"rifle, alert, crouched", 2, 1, 0, true, none, 20},
        {"rifle, casual, standing", 1, 0, 0, true, none, 2},
        {"turning left in combat", 3, 0, 0, true, [](FakeMotionOwner& o) { o.turningLeft = true; }, 540},
        {"turning right, crouched", 2, 1, 0, true, [](FakeMotionOwner& o) { o.turningRight = true; }, 552},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created before the manager, so reports made while the character loads are caught too,
        // and anew for each row so that a failure is tied to its own case.
        tavrin::test::AssertRecorder asserts;
        MotionManager* manager = SoldierManager();
        ASSERT_NE(manager, nullptr);
        FakeMotionOwner owner;
        owner.alertLevel = c.alert;
        owner.stance = c.stance;
        if (c.rifle) owner.GiveRifle();
        c.more(owner);
        owner.state.SetActionFlags(c.flags);
        owner.previous.SetActionFlags(c.flags);
        {
            // The inner block ends the controller's life before the manager it refers to is
            // released below.
            HumanMotion motion(owner, *manager);
            Frames(motion, owner, 3);
            EXPECT_TRUE(manager->IsPlayingMotion(c.played, 0));
            // Walking, running and turning are all played from the idle state. Movement changes
            // the motion and not the state.
            EXPECT_EQ(motion.GetCurrentStateID(), HumanMotion::kState_Idle);
        }
        // The first condition is read only if there is one, since indexing an empty list would be
        // undefined.
        EXPECT_TRUE(asserts.None()) << (asserts.Count() ? asserts.Conditions()[0] : "");
        manager->Release();
    }
}

// The sample's hand-work motions carry their tags: a reload changes the magazine at its
// "reload" tag before it ends, a thrown grenade leaves the hand at "throw", and a change of
// item puts the rifle away and draws the next at the two "swap" tags.
TEST_F(MotionDataTest, TheSampleHandWorkMotionsActAtTheirTags) {
    tavrin::test::AssertRecorder asserts;
    MotionManager* manager = SoldierManager();
    ASSERT_NE(manager, nullptr);
    FakeMotionOwner owner;
    FakeHandsOwner hands;
    owner.hands = &hands;
    owner.alertLevel = 3;
    owner.GiveRifle();
    HumanMotion motion(owner, *manager);
    // Returns the index of the frame that reached idle, or the full limit if idle was not reached,
    // so a result below the limit means the action ended. With a limit of 1 it runs exactly one
    // frame and returns 1. The first frame is not tested for idle, which gives a new action time
    // to begin.
    const auto runUntilIdle = [&](int frames) {
        int used = 0;
        for (; used < frames; ++used) {
            owner.now += owner.frameTime;
            motion.Update();
            motion.UpdateAfterMovement();
            // Makes this frame's buttons the last frame's, so a button held down differs from the
            // previous state on its first frame only.
            owner.previous = owner.state;
            if (used > 0 && motion.GetCurrentStateID() == HumanMotion::kState_Idle) break;
        }
        return used;
    };

    owner.state.SetActionButton(SimHumanState::kButton_Reload, true);
    runUntilIdle(1);
    ASSERT_EQ(motion.GetCurrentStateID(), HumanMotion::kState_Reload);
    int frames = 1;
    while (hands.magazineChanges == 0 && frames < 200) frames += runUntilIdle(1);
    // The loop above steps single frames, so it stops on the very frame of the tag. That makes it
    // possible to see that the reload state is still active at the change.
    EXPECT_EQ(hands.magazineChanges, 1);
    // The tag sits mid-way: the motion still plays when it comes.
    EXPECT_EQ(motion.GetCurrentStateID(), HumanMotion::kState_Reload);
    EXPECT_LT(runUntilIdle(200), 200);
    // Still one after the motion has played out: the tag acts once in a reload.
    EXPECT_EQ(hands.magazineChanges, 1);

    IHumanMotionOwner::HandItem grenade;
    grenade.kind = IHumanMotionOwner::HandItem::kThrown;
    grenade.count = 2;
    owner.items[1] = grenade;
    // The change is described by the pending slot together with changingItem. The grenade has to
    // be in slot 1 before the next frame runs, as that is what will be drawn.
    hands.pendingSlot = 1;
    owner.changingItem = true;
    runUntilIdle(1);
    ASSERT_EQ(motion.GetCurrentStateID(), HumanMotion::kState_ChangeInventory);
    EXPECT_LT(runUntilIdle(300), 300);
    EXPECT_EQ(hands.holsters, 1);
    ASSERT_EQ(hands.selectedSlots.size(), 1u);
    EXPECT_EQ(hands.selectedSlots[0], 1);

    // The request is withdrawn and slot 1 selected by hand, so the throw below starts with the
    // grenade in hand whatever the fake hands did with the recorded slot.
    owner.changingItem = false;
    owner.state.SetSelectedItem(1);
    owner.state.SetActionButton(SimHumanState::kButton_UseItem, true);
    owner.previous = owner.state;
    runUntilIdle(1);
    ASSERT_EQ(motion.GetCurrentStateID(), HumanMotion::kState_ThrowItem);
    // Strength and hold are set once the throw state is active, and then the button is let go so
    // that the throw can go through. Strength 1 reaches the hands as 25.
    motion.SetThrowStrength(1);
    motion.SetThrowHeld(true);
    owner.state.SetActionButton(SimHumanState::kButton_UseItem, false);
    EXPECT_LT(runUntilIdle(300), 300);
    ASSERT_EQ(hands.throws.size(), 1u);
    EXPECT_FLOAT_EQ(hands.throws[0], 25.0f);
    EXPECT_TRUE(asserts.None()) << (asserts.Count() ? asserts.Conditions()[0] : "");
    manager->Release();
}

// The sample's motions of the world's equipment play in their states: a mounted gun, the
// gun camera, a supply point, riding as driver and passenger, and getting off the truck bed,
// which ends the ride when its motion has played out.
TEST_F(MotionDataTest, TheEquipmentMotionsExistAndPlay) {
    // Stands in for the vehicle and counts the exits. The seat type is the same for driver and
    // passenger, so the driver flag alone accounts for motion 546 against 545.
    class Riding : public IHumanRidingOwner {
    public:
        bool IsRidingDriver() const override { return driver; }
        std::int32_t GetRidingSeatType() const override { return 4; }
        bool IsInVehicleWeaponSeat() const override { return false; }
        void SetRidingDismounting(bool) override {}
        void ExitRidingVehicle() override { ++exits; }
        bool driver = false;
        int exits = 0;
    };
    struct Case {
        const char* what;
        std::function<void(FakeMotionOwner&, Riding&)> set;
        std::int32_t state;
        std::uint16_t played;
    };
    const Case cases[] = {
        {"manning a gun", [](FakeMotionOwner& o, Riding&) { o.manning = true; }, HumanMotion::kState_StationaryGun, 538},
        {"the gun camera up and left",
         [](FakeMotionOwner& o, Riding&) {
             o.gunCamera = true;
             o.state.SetActionFlags(SimHumanState::kAction_GunCameraRaised | SimHumanState::kAction_GunCameraLeft);
         },
         HumanMotion::kState_GunCamera, 513},
        {"a supply point, crouched",
         [](FakeMotionOwner& o, Riding&) {
             o.supplyPoint = true;
             o.stance = 1;
         },
         HumanMotion::kState_SupplyPoint, 459},
        {"driving", [](FakeMotionOwner& o, Riding& r) { o.attached = r.driver = true; }, HumanMotion::kState_RidingVehicle,
         546},
        {"riding", [](FakeMotionOwner& o, Riding&) { o.attached = true; }, HumanMotion::kState_RidingVehicle, 545},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrin::test::AssertRecorder asserts;
        MotionManager* manager = SoldierManager();
        ASSERT_NE(manager, nullptr);
        FakeMotionOwner owner;
        FakeHandsOwner hands;
        Riding riding;
        owner.hands = &hands;
        // Set for all rows, also for those not riding. Those rows leave attached false and expect
        // other states, so having a riding owner does not by itself put the soldier in a vehicle.
        owner.riding = &riding;
        c.set(owner, riding);
        {
            HumanMotion motion(owner, *manager);
            Frames(motion, owner, 3);
            EXPECT_EQ(motion.GetCurrentStateID(), c.state);
            EXPECT_TRUE(manager->IsPlayingMotion(c.played, 0));
            if (c.state == HumanMotion::kState_RidingVehicle) {
                motion.RequestState(HumanMotion::kState_DismountVehicle);
                int frames = 0;
                // Stops on the frame of the first exit, or after 200 frames if none comes. Because
                // the counter also goes up after that frame, it holds the number of frames run,
                // and more than 30 shows that the exit did not come as soon as the state was
                // entered.
                for (; frames < 200 && riding.exits == 0; ++frames) {
                    owner.now += owner.frameTime;
                    motion.Update();
                    motion.UpdateAfterMovement();
                    if (frames == 2) {
                        EXPECT_TRUE(manager->IsPlayingMotion(548, 0));
                    }
                }
                EXPECT_EQ(riding.exits, 1);
                EXPECT_GT(frames, 30) << "the getting-off motion plays out first";
            }
        }
        EXPECT_TRUE(asserts.None()) << (asserts.Count() ? asserts.Conditions()[0] : "");
        manager->Release();
    }
}

// The sample's clamber motions play out in the clamber state by the obstacle's height (the
// sample map's low wall is 0.85 m high: the knee clamber) and leave him on the other side.
TEST_F(MotionDataTest, TheClamberMotionsPlayOutAndPutHimOverTheWall) {
    struct Case {
        const char* what;
        float height;
        std::uint16_t played;
        int frames;  // the motion's own length at 60 a second
    };
    // The heights fall into three different bands, each with its own motion: 0.85 gives 499, 1.0
    // gives 500 and 1.2 gives 501. The higher the wall, the longer the motion.
    const Case cases[] = {{"the low wall: knee", 0.85f, 499, 61}, {"waist", 1.0f, 500, 76}, {"chest", 1.2f, 501, 91}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrin::test::AssertRecorder asserts;
        MotionManager* manager = SoldierManager();
        ASSERT_NE(manager, nullptr);
        FakeMotionOwner owner;
        FakeHandsOwner hands;
        FakeClamber clamber;
        owner.hands = &hands;
        owner.clamber = &clamber;
        clamber.height = c.height;
        clamber.ground = 0.0f;
        clamber.point = KQVector3(1.07f, 0.0f, 0.0f);
        {
            HumanMotion motion(owner, *manager);
            // The state is requested directly, so the test does not depend on how a clamber is
            // started from the soldier's input.
            motion.RequestState(HumanMotion::kState_Clamber);
            int frames = 0;
            for (; frames < 300; ++frames) {
                owner.now += owner.frameTime;
                motion.Update();
                motion.UpdateAfterMovement();
                if (frames == 2) {
                    EXPECT_EQ(motion.GetCurrentStateID(), HumanMotion::kState_Clamber);
                    EXPECT_TRUE(manager->IsPlayingMotion(c.played, 0));
                }
                // The first three frames are let through so that the request has taken effect
                // before leaving the state counts as the end.
                if (frames > 2 && motion.GetCurrentStateID() != HumanMotion::kState_Clamber) break;
            }
            // Turns frames run into sixtieths of a second, the unit of the expected length. At
            // 1/30 second a frame, 30 frames make 60, within 8 of the 61 expected for the low
            // wall. A clamber that never ended would run to 300 frames and fail here.
            EXPECT_NEAR(static_cast<float>(frames) * owner.frameTime * 60.0f, static_cast<float>(c.frames), 8.0f);
            EXPECT_NEAR(clamber.at.x, 1.07f, 1e-5f) << "over the wall";
        }
        EXPECT_TRUE(asserts.None()) << (asserts.Count() ? asserts.Conditions()[0] : "");
        manager->Release();
    }
}

}  // namespace
