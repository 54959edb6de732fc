// The list of one kind's controllers: growth past its first slots, whole-list operations that
// reach every entry, one controller per object, the detach answers, and the manager's pooled
// kinds with their vehicle classes.
#include <gtest/gtest.h>

#include "sound/FakeSimObject.h"
#include "sound/controllers/AudioControllerList.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "support/AssertRecorder.h"

namespace {

using sound_test::FakeSimObject;

// The list keeps controllers in slots that do not move when others leave. It is closed by
// RemoveAll and opened again by the next Attach, and its answers differ between the two states.
TEST(AudioControllerList, GrowsOnTheSixthAndTheWholeListOperationsReachAll) {
    tavrin::test::AssertRecorder asserts;
    KQAudioControllerMgr mgr;
    AudioControllerList list(&mgr, KQAudioController::kKind_SimGun, 5);
    EXPECT_EQ(list.GetCapacity(), 5u);
    FakeSimObject guns[6] = {{1, FakeSimObject::kGun}, {2, FakeSimObject::kGun}, {3, FakeSimObject::kGun},
                             {4, FakeSimObject::kGun}, {5, FakeSimObject::kGun}, {6, FakeSimObject::kGun}};
    // The first five guns fill the list. The sixth Attach adds ten slots, 5 + 10 = 15, and still
    // succeeds.
    for (FakeSimObject& gun : guns) ASSERT_NE(list.Attach(&gun), nullptr);
    EXPECT_EQ(asserts.Count(), 1u) << "the full list grows with an assertion";
    EXPECT_EQ(list.GetCapacity(), 15u);
    EXPECT_EQ(list.GetCount(), 6u);
    list.SetPausedAll(true);
    // The sixth gun matters most here: its controller sits beyond the first five slots, where a
    // walk bound to the old capacity would miss it.
    for (FakeSimObject& gun : guns) EXPECT_TRUE(list.FindByObject(&gun)->IsPaused()) << gun.mId;
    EXPECT_EQ(list.FindByID(6), list.FindByObject(&guns[5]));
    EXPECT_EQ(list.FindIndexByID(6), 5);

    // One controller an object: the second attach answers the first.
    asserts.Clear();
    KQAudioController* first = list.FindByObject(&guns[2]);
    // A repeated Attach returns the existing controller and asserts. The count stays at 6.
    EXPECT_EQ(list.Attach(&guns[2]), first);
    EXPECT_EQ(list.GetCount(), 6u);
    EXPECT_EQ(asserts.Count(), 1u);

    // A walk that releases entries leaves none behind.
    EXPECT_TRUE(list.Detach(&guns[0]));
    EXPECT_EQ(list.GetCount(), 5u);
    FakeSimObject stranger(40, FakeSimObject::kGun);
    asserts.Clear();
    // While the list is open, detaching an object it does not hold is an error: false and one
    // assertion.
    EXPECT_FALSE(list.Detach(&stranger));
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_FALSE(list.ReleaseAt(-1));
    EXPECT_FALSE(list.ReleaseAt(0)) << "an empty slot";
    // 400 is past the capacity of 15. Bad indices are answered with false, like the empty slot.
    EXPECT_FALSE(list.ReleaseAt(400));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(list.IsClosed());
    // The same call that would fail on an open list succeeds here, and so does a null object. This
    // lets objects detach after a RemoveAll without being reported.
    EXPECT_TRUE(list.Detach(&guns[1])) << "a closed list detaches nothing and says so";
    EXPECT_TRUE(list.Detach(nullptr));
    ASSERT_NE(list.Attach(&guns[1]), nullptr);
    EXPECT_FALSE(list.IsClosed());
    // No kind answers a forwarded request.
    asserts.Clear();
    // One object is attached and the other is not, yet both get false with an assertion, hence 2.
    EXPECT_FALSE(list.Forward(&guns[1], 3));
    EXPECT_FALSE(list.Forward(&stranger, 3));
    EXPECT_EQ(asserts.Count(), 2u);
    list.RemoveAll();
}

// The object's kind and, for vehicles, its type number choose the controller. Types 0 and 1 share
// one kind, 2 to 4 share another, and 5 and 6 each have their own.
TEST(AudioControllerList, EveryObjectKindHasItsPooledControllers) {
    KQAudioControllerMgr mgr;
    const struct {
        FakeSimObject::Kind kind;
        std::int32_t type;
        KQAudioController::Kind expected;
    } cases[] = {
        {FakeSimObject::kGun, 0, KQAudioController::kKind_SimGun},
        {FakeSimObject::kHuman, 0, KQAudioController::kKind_SimHuman},
        {FakeSimObject::kVehicle, 6, KQAudioController::kKind_SimJet},
        {FakeSimObject::kVehicle, 5, KQAudioController::kKind_SimHelicopter},
        {FakeSimObject::kVehicle, 0, KQAudioController::kKind_SimWhVehicle},
        {FakeSimObject::kVehicle, 1, KQAudioController::kKind_SimWhVehicle},
        {FakeSimObject::kVehicle, 2, KQAudioController::kKind_SimTrVehicle},
        {FakeSimObject::kVehicle, 3, KQAudioController::kKind_SimTrVehicle},
        {FakeSimObject::kVehicle, 4, KQAudioController::kKind_SimTrVehicle},
    };
    // The ids run from 10 to 18, one for each case, so a controller left over from an earlier case
    // could not pass for the right one.
    std::uint32_t id = 10;
    for (const auto& c : cases) {
        FakeSimObject object(id++, c.kind, c.type);
        KQAudioController* controller = mgr.Attach(&object);
        ASSERT_NE(controller, nullptr) << object.mId;
        EXPECT_EQ(controller->GetKind(), c.expected) << object.mId;
        EXPECT_EQ(controller->GetGameObjectID(), static_cast<std::int32_t>(object.mId));
        // Detaching within the loop brings the total back to 0 each time, which shows that every
        // kind can be found again by its object.
        mgr.Detach(&object);
        EXPECT_EQ(mgr.GetCount(), 0u);
    }
    // This controller is created without an object, so there is none to detach it by; RemoveAll
    // releases it.
    PeriodicCombatController* combat = mgr.CreatePeriodicCombatController();
    ASSERT_NE(combat, nullptr);
    EXPECT_EQ(mgr.GetCount(KQAudioController::kKind_Combat), 1u);
    mgr.RemoveAll();
    EXPECT_EQ(mgr.GetCount(), 0u);
}

}  // namespace
