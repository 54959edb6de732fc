// Mission setup entries: the defaults of every kind, clones that share nothing with their
// source, zone geometry, sound points and waypoint links.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "data/mission/SetupFileMapEntries.h"
#include "data/mission/SetupFilePlanEntry.h"
#include "data/mission/SetupFilePointEntries.h"
#include "data/mission/SetupFileUnitEntries.h"
#include "data/mission/SetupFileWaypointEntry.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "support/AssertRecorder.h"

namespace {

// The comparison is exact, which suits defaults that are set and never computed. Negative zero
// counts as zero here, while a NaN in any part makes the answer false.
bool IsOrigin(const KQVector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// Height defaults to 0 so that the plane cases stay short; a test that cares about height passes
// the third value.
KQVector3 V(float x, float y, float z = 0.0f) { return KQVector3(x, y, z); }

// A plan step kind of the tests' own, to see that plans clone their steps.
struct TestStep : SetupFilePlanEntry::Step {
    std::int32_t GetType() const override { return 99; }
    // The copy constructor copies mFile too, so a cloned step holds its own string. The new object
    // goes to the caller, and the tests hand such raw pointers to a plan without ever deleting
    // them.
    Step* Clone() const override { return new TestStep(*this); }
    // The one piece of state in a step. The plan row alters it in the source after cloning, which
    // shows whether both plans point at the same step object.
    KQString mFile;
};

// One row per kind: a fresh entry, a check of its defaults, and a change to every part
// that a copy must own (strings, lists, embedded copies) with the check that the clone
// kept the values from before the change.
struct KindCase {
    const char* kind;
    // Returns a raw new object; the test loop puts it into a unique_ptr at once, so a row must not
    // keep or share what it makes.
    std::function<SetupObjectEntry*()> make;
    // Runs on the untouched entry, before the loop sets any id or name.
    std::function<void(const SetupObjectEntry&)> defaults;
    std::function<void(SetupObjectEntry&)> fill;    // before cloning
    std::function<void(SetupObjectEntry&)> change;  // after cloning, on the source
    // Runs after the source has been destroyed, so it may look at nothing but the clone.
    std::function<void(const SetupObjectEntry&)> keptByClone;
};

// The cast is unchecked. Each row must name the same type in its lambdas as in its make function,
// since a mismatch compiles and is undefined behaviour at run time.
template <typename T>
T& As(SetupObjectEntry& e) {
    return static_cast<T&>(e);
}
// The const overload serves the two checking lambdas of a row, which receive a const entry;
// overload resolution picks it from the argument alone.
template <typename T>
const T& As(const SetupObjectEntry& e) {
    return static_cast<const T&>(e);
}

// Each row lists, in the order of the struct's fields, how to make the entry, its defaults, what
// to fill in before cloning, what to change afterwards and what the clone must still hold. A new
// kind needs just a row here, as the loop in the test treats all rows alike. For a part the copy
// has to own, fill must give it a value and change must alter that same part, or a shared part
// would go unnoticed.
std::vector<KindCase> Kinds() {
    return {
        {"company", [] { return new SetupFileCompanyEntry; },
         [](const SetupObjectEntry& e) {
             const auto& c = As<SetupFileCompanyEntry>(e);
             EXPECT_EQ(c.mAllegiance, kAllegiance_Enemy);
             // Both sizes are unsigned, so a sum of 0 means that both lists are empty.
             EXPECT_EQ(c.mPlatoonIds.Size() + c.mVehicleIds.Size(), 0u);
         },
         [](SetupObjectEntry& e) { As<SetupFileCompanyEntry>(e).mPlatoonIds.Add(4); },
         [](SetupObjectEntry& e) { As<SetupFileCompanyEntry>(e).mPlatoonIds[0] = 5; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileCompanyEntry>(e).mPlatoonIds[0], 4); }},
        {"platoon", [] { return new SetupFilePlatoonEntry; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFilePlatoonEntry>(e).mTeamIds.Size(), 0u); },
         [](SetupObjectEntry& e) { As<SetupFilePlatoonEntry>(e).mTeamIds.Add(7); },
         [](SetupObjectEntry& e) { As<SetupFilePlatoonEntry>(e).mTeamIds.Add(8); },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFilePlatoonEntry>(e).mTeamIds.Size(), 1u); }},
        {"team", [] { return new SetupFileTeamEntry; },
         [](const SetupObjectEntry& e) {
             const auto& t = As<SetupFileTeamEntry>(e);
             // The flag and the id are separate: a fresh team holds id 0 together with a false
             // flag, so the id alone is not the sign of a plan.
             EXPECT_FALSE(t.mPlanValid);
             EXPECT_EQ(t.mPlanId, 0);
             EXPECT_EQ(t.mAllegiance, kAllegiance_Enemy);
         },
         [](SetupObjectEntry& e) { As<SetupFileTeamEntry>(e).mActorIds.Add(9); },
         [](SetupObjectEntry& e) { As<SetupFileTeamEntry>(e).mActorIds[0] = 1; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileTeamEntry>(e).mActorIds[0], 9); }},
        {"actor", [] { return new SetupFileActorEntry; },
         [](const SetupObjectEntry& e) {
             const auto& a = As<SetupFileActorEntry>(e);
             // Both difficulty flags start on. That lets the XML form name just the one that is
             // switched off, as Normal="0" does in the mission of the data tests.
             EXPECT_TRUE(a.mOnNormal && a.mOnHard);
             // The flags are joined into one check, so a failure says that one of them is set but
             // not which.
             EXPECT_FALSE(a.mHidden || a.mDead || a.mCampaignLoad || a.mPositionValid || a.mPlatoonLeader);
             EXPECT_FALSE(a.mUseActorData || a.mSquadMember);
             EXPECT_EQ(a.mOwner, -1);
             EXPECT_EQ(a.mAllegiance, kAllegiance_Enemy);
             EXPECT_TRUE(IsOrigin(a.mPosition));
             EXPECT_TRUE(a.mActorData.GetName().IsEmpty());
         },
         [](SetupObjectEntry& e) {
             auto& a = As<SetupFileActorEntry>(e);
             a.mWeaponSet = "rifle_kit";
             a.mActorData.SetName(KQString("holt"));
             // There is one attachment when the clone is made. The change step adds a second under
             // another name, so a list shared with the source would show 2 where the clone must
             // show 1.
             a.mActorData.AddAttachment(KQString("pack"), KQString("gear\\pack.mdl"));
         },
         [](SetupObjectEntry& e) {
             auto& a = As<SetupFileActorEntry>(e);
             a.mWeaponSet = "other";
             // The actor data is an object embedded in the entry, with a name and a list of its
             // own. Changing both on the source tests the copy one level below the entry itself.
             a.mActorData.SetName(KQString("other"));
             a.mActorData.AddAttachment(KQString("hat"), KQString("gear\\hat.mdl"));
         },
         [](const SetupObjectEntry& e) {
             const auto& a = As<SetupFileActorEntry>(e);
             EXPECT_EQ(a.mWeaponSet, "rifle_kit");
             EXPECT_STREQ(a.mActorData.GetName().CStr(), "holt");
             EXPECT_EQ(a.mActorData.GetNumAttachments(), 1u);
         }},
        {"vehicle", [] { return new SetupFileVehicleEntry; },
         [](const SetupObjectEntry& e) {
             const auto& v = As<SetupFileVehicleEntry>(e);
             EXPECT_TRUE(v.mOnNormal && v.mOnHard);
             EXPECT_FALSE(v.mHidden || v.mPlanValid || v.mPositionValid);
         },
         [](SetupObjectEntry& e) { As<SetupFileVehicleEntry>(e).mFile = "truck"; },
         [](SetupObjectEntry& e) { As<SetupFileVehicleEntry>(e).mFile = "boat"; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileVehicleEntry>(e).mFile, "truck"); }},
        {"zone", [] { return new SetupFileZoneEntry; },
         [](const SetupObjectEntry& e) {
             const auto& z = As<SetupFileZoneEntry>(e);
             // -1 stands for no point and no base, because 0 is a real number for either: the role
             // test below sets each to 0 and expects the zone to become special.
             EXPECT_EQ(z.mPoint, -1);
             EXPECT_EQ(z.mBase, -1);
             // Rooms start with the same tag, and so does the zone embedded in a barrage, so a
             // change of this default touches several rows of the table.
             EXPECT_EQ(z.mEnvTag, 19);
             EXPECT_EQ(z.mType, ztBox);
             EXPECT_FALSE(z.mPolygon || z.IsSpecial());
         },
         [](SetupObjectEntry& e) { As<SetupFileZoneEntry>(e).mPolygonPoints.Add(V(1, 2)); },
         [](SetupObjectEntry& e) { As<SetupFileZoneEntry>(e).mPolygonPoints[0] = V(9, 9); },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileZoneEntry>(e).mPolygonPoints[0].x, 1.0f); }},
        {"waypoint", [] { return new SetupFileWaypointEntry; },
         [](const SetupObjectEntry& e) {
             const auto& w = As<SetupFileWaypointEntry>(e);
             // Counts the slots of mLinks in use. Slots at or beyond this number carry no link.
             EXPECT_EQ(w.mValidLinks, 0);
             EXPECT_EQ(w.mAction, 0);
             EXPECT_EQ(w.mTextId, -1);
             EXPECT_FALSE(w.mPlanValid);
         },
         [](SetupObjectEntry& e) {
             auto& w = As<SetupFileWaypointEntry>(e);
             // The link goes into slot 0, which makes mLinks[0] valid to use on the next line. The
             // points added there lie two levels deep, in a list inside a link inside the
             // waypoint, and the change step overwrites one in place: a shallow copy would read 5
             // instead of 1.
             w.AddLink(3);
             w.mLinks[0].mPoints.Add(V(1, 1));
         },
         [](SetupObjectEntry& e) { As<SetupFileWaypointEntry>(e).mLinks[0].mPoints[0] = V(5, 5); },
         [](const SetupObjectEntry& e) {
             const auto& w = As<SetupFileWaypointEntry>(e);
             // Finds the link by its id, while the next line reads slot 0 directly, so both the
             // link and its points have to survive the copy.
             EXPECT_TRUE(w.IsLinkedTo(3));
             EXPECT_EQ(w.mLinks[0].mPoints[0].x, 1.0f);
         }},
        {"room", [] { return new SetupFileRoomEntry; },
         [](const SetupObjectEntry& e) {
             EXPECT_EQ(As<SetupFileRoomEntry>(e).mEnvTag, 19);
             EXPECT_FALSE(As<SetupFileRoomEntry>(e).mCold);
         },
         [](SetupObjectEntry& e) { As<SetupFileRoomEntry>(e).mRoom = 4; },
         [](SetupObjectEntry& e) { As<SetupFileRoomEntry>(e).mRoom = 5; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileRoomEntry>(e).mRoom, 4); }},
        {"object", [] { return new SetupFileObjectEntry; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileObjectEntry>(e).mFacing, 0.0f); },
         [](SetupObjectEntry& e) { As<SetupFileObjectEntry>(e).mFile = "crate"; },
         [](SetupObjectEntry& e) { As<SetupFileObjectEntry>(e).mFile = "barrel"; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileObjectEntry>(e).mFile, "crate"); }},
        {"effect", [] { return new SetupFileEffectEntry; },
         [](const SetupObjectEntry& e) {
             const auto& f = As<SetupFileEffectEntry>(e);
             // An exact comparison works as long as both sides are the float 0.01f; written as the
             // double 0.01 the expected value would not be equal to it.
             EXPECT_EQ(f.mHeight, 0.01f);
             EXPECT_EQ(f.mScale, 1.0f);
             EXPECT_EQ(f.mFadeInKey, 0.0f);
             // The fade-out key starts at 1, not 0, so a key of 0 is a real setting that the XML
             // form has to spell out.
             EXPECT_EQ(f.mFadeOutKey, 1.0f);
             EXPECT_EQ(f.mSet, -1);
             EXPECT_FALSE(f.mStartup || f.mGrounded);
         },
         [](SetupObjectEntry& e) { As<SetupFileEffectEntry>(e).mFile = "smoke"; },
         [](SetupObjectEntry& e) { As<SetupFileEffectEntry>(e).mFile = "fire"; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileEffectEntry>(e).mFile, "smoke"); }},
        {"station", [] { return new SetupFileStationEntry; },
         [](const SetupObjectEntry& e) {
             // The XML writer relies on this default: a station read with Priority="1" is written
             // without the attribute.
             EXPECT_EQ(As<SetupFileStationEntry>(e).mPriority, 1);
             EXPECT_EQ(As<SetupFileStationEntry>(e).mPlatoon, 0);
         },
         [](SetupObjectEntry& e) { As<SetupFileStationEntry>(e).mCorner1 = V(3, 3); },
         [](SetupObjectEntry& e) { As<SetupFileStationEntry>(e).mCorner1 = V(4, 4); },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileStationEntry>(e).mCorner1.x, 3.0f); }},
        {"note", [] { return new SetupFileNoteEntry; },
         [](const SetupObjectEntry& e) { EXPECT_FALSE(As<SetupFileNoteEntry>(e).mPositionValid); },
         [](SetupObjectEntry& e) { As<SetupFileNoteEntry>(e).mText = "check the stairs"; },
         [](SetupObjectEntry& e) { As<SetupFileNoteEntry>(e).mText = "x"; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileNoteEntry>(e).mText, "check the stairs"); }},
        {"sound", [] { return new SetupFileSoundEntry; },
         [](const SetupObjectEntry& e) {
             const auto& s = As<SetupFileSoundEntry>(e);
             // A fresh sound already owns one point, and the position and level checks below
             // depend on it. The ASSERT leaves this lambda only, so the caller carries on with the
             // rest of the row.
             ASSERT_EQ(s.mPoints.Size(), 1u);
             EXPECT_TRUE(IsOrigin(s.GetPosition()));
             EXPECT_EQ(s.GetLevel(), 0);
             EXPECT_EQ(s.mVolume, 1.0f);
             EXPECT_EQ(s.mSpeed, 1.0f);
             EXPECT_EQ(s.mHeight, 0.01f);
             EXPECT_EQ(s.mMaxPlays, -1);
             EXPECT_TRUE(s.m3D);
             EXPECT_FALSE(s.mPropagationDisabled || s.mGrounded);
         },
         [](SetupObjectEntry& e) { As<SetupFileSoundEntry>(e).SetLevel(2); },
         [](SetupObjectEntry& e) {
             // Two changes at once: the level of the existing point goes from 2 to 3 and the list
             // grows from 1 to 2. The clone must show neither.
             As<SetupFileSoundEntry>(e).SetLevel(3);
             As<SetupFileSoundEntry>(e).mPoints.Add(SetupFileSoundPoint());
         },
         [](const SetupObjectEntry& e) {
             EXPECT_EQ(As<SetupFileSoundEntry>(e).GetLevel(), 2);
             EXPECT_EQ(As<SetupFileSoundEntry>(e).mPoints.Size(), 1u);
         }},
        {"heli grid point", [] { return new SetupFileHeliGridPointEntry; },
         [](const SetupObjectEntry& e) {
             // Speed and nav set both start at -1 rather than 0, unlike the speed of a train car,
             // which starts at 0.
             EXPECT_EQ(As<SetupFileHeliGridPointEntry>(e).mSpeed, -1.0f);
             EXPECT_EQ(As<SetupFileHeliGridPointEntry>(e).mNavSet, -1);
         },
         [](SetupObjectEntry& e) { As<SetupFileHeliGridPointEntry>(e).mConnectedPoints.Add(2); },
         [](SetupObjectEntry& e) { As<SetupFileHeliGridPointEntry>(e).mConnectedPoints[0] = 0; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileHeliGridPointEntry>(e).mConnectedPoints[0], 2); }},
        {"reference point", [] { return new SetupFileReferencePointEntry; },
         [](const SetupObjectEntry& e) { EXPECT_FALSE(As<SetupFileReferencePointEntry>(e).mPositionValid); },
         [](SetupObjectEntry& e) { As<SetupFileReferencePointEntry>(e).mName = "bridge"; },
         [](SetupObjectEntry& e) { As<SetupFileReferencePointEntry>(e).mName = "ford"; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileReferencePointEntry>(e).mName, "bridge"); }},
        {"respawn camera", [] { return new SetupFileRespawnCameraEntry; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileRespawnCameraEntry>(e).mZone.mVeskId, 0); },
         [](SetupObjectEntry& e) { As<SetupFileRespawnCameraEntry>(e).mZone.mPolygonPoints.Add(V(1, 0)); },
         [](SetupObjectEntry& e) { As<SetupFileRespawnCameraEntry>(e).mZone.mPolygonPoints.Clear(); },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileRespawnCameraEntry>(e).mZone.mPolygonPoints.Size(), 1u); }},
        {"supply point", [] { return new SetupFileSupplyPointEntry; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileSupplyPointEntry>(e).mRefills, 2); },
         [](SetupObjectEntry& e) { As<SetupFileSupplyPointEntry>(e).mModelFile = "ammo_box"; },
         [](SetupObjectEntry& e) { As<SetupFileSupplyPointEntry>(e).mModelFile = "x"; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileSupplyPointEntry>(e).mModelFile, "ammo_box"); }},
        {"train car", [] { return new SetupFileTrainCarEntry; },
         [](const SetupObjectEntry& e) {
             EXPECT_FALSE(As<SetupFileTrainCarEntry>(e).mEngine);
             EXPECT_EQ(As<SetupFileTrainCarEntry>(e).mSpeed, 0.0f);
         },
         [](SetupObjectEntry& e) { As<SetupFileTrainCarEntry>(e).mPoint.mName = "depot"; },
         [](SetupObjectEntry& e) { As<SetupFileTrainCarEntry>(e).mPoint.mName = "yard"; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<SetupFileTrainCarEntry>(e).mPoint.mName, "depot"); }},
        {"barrage", [] { return new BarrageEntry; },
         [](const SetupObjectEntry& e) {
             const auto& b = As<BarrageEntry>(e);
             EXPECT_EQ(b.mAirburstPercentage, 0.2f);
             EXPECT_EQ(b.mTubeCount, 4);
             EXPECT_EQ(b.mProximityThreshold, -1.0f);
             // The embedded zone comes with the defaults of a zone made on its own.
             EXPECT_EQ(b.mZone.mEnvTag, 19);
         },
         [](SetupObjectEntry& e) { As<BarrageEntry>(e).mZone.mName = "orchard"; },
         [](SetupObjectEntry& e) { As<BarrageEntry>(e).mZone.mName = "field"; },
         [](const SetupObjectEntry& e) { EXPECT_EQ(As<BarrageEntry>(e).mZone.mName, "orchard"); }},
        {"plan", [] { return new SetupFilePlanEntry; },
         [](const SetupObjectEntry& e) {
             EXPECT_FALSE(As<SetupFilePlanEntry>(e).mParent);
             EXPECT_EQ(As<SetupFilePlanEntry>(e).GetNumSteps(), 0);
         },
         [](SetupObjectEntry& e) {
             // The plan receives a raw pointer and looks after it from then on; nothing in this
             // row deletes the step.
             auto* step = new TestStep;
             step->mFile = "wave";
             As<SetupFilePlanEntry>(e).AddStep(step);
         },
         [](SetupObjectEntry& e) { static_cast<TestStep*>(*As<SetupFilePlanEntry>(e).mSteps.Begin())->mFile = "duck"; },
         [](const SetupObjectEntry& e) {
             // The next line dereferences Begin(), which an empty list would not allow, so the
             // count has to stop the check first. The cast there holds because the fill step added
             // a TestStep and nothing else.
             ASSERT_EQ(As<SetupFilePlanEntry>(e).GetNumSteps(), 1);
             EXPECT_EQ(static_cast<TestStep*>(*As<SetupFilePlanEntry>(e).mSteps.Begin())->mFile, "wave");
         }},
    };
}

// The order of steps matters: defaults are read before anything is set, the clone is made from a
// filled entry, the source is changed and then destroyed, and only then is the clone examined. A
// part that both objects shared would show the changed value or point at freed memory.
TEST(SetupEntries, EveryKindHasItsDefaultsAndClonesDeeply) {
    for (const KindCase& c : Kinds()) {
        // Adds the kind to each failure message, including those raised inside the row's lambdas,
        // which have no other way to tell the rows apart.
        SCOPED_TRACE(c.kind);
        std::unique_ptr<SetupObjectEntry> entry(c.make());
        // Ids and names of the common base are checked here for all kinds, so the rows cover only
        // what is their own.
        EXPECT_EQ(entry->mVeskId, 0);
        EXPECT_EQ(entry->mScriptId, 0);
        EXPECT_TRUE(entry->mName.IsEmpty());
        c.defaults(*entry);

        // Id and script id get different numbers, so a copy that mixed them up would fail.
        entry->mVeskId = 12;
        entry->mScriptId = 30;
        entry->mName = "alpha";
        c.fill(*entry);
        std::unique_ptr<SetupObjectEntry> clone(entry->Clone());
        // A null clone would be dereferenced on the next line. The ASSERT ends the whole test, so
        // kinds further down the table are not tried after such a failure.
        ASSERT_NE(clone, nullptr);
        // On dereferenced polymorphic objects typeid gives the run-time type. A kind that merely
        // inherited the Clone of a parent class would return the parent's type and fail here.
        EXPECT_EQ(typeid(*clone), typeid(*entry));
        c.change(*entry);
        // Changed in the loop and not in the rows, as the name in the base is common to all kinds.
        entry->mName = "beta";
        entry.reset();  // the clone outlives its source
        EXPECT_EQ(clone->mVeskId, 12);
        EXPECT_EQ(clone->mScriptId, 30);
        EXPECT_EQ(clone->mName, "alpha");
        c.keptByClone(*clone);
    }
}

// These two kinds declare an mName of their own that hides the one in the base. Code that holds
// them as SetupObjectEntry reads the other string, which stays empty here. For the same reason the
// loop above can set "alpha" through the base while the reference point row sets "bridge" without
// either overwriting the other.
TEST(SetupEntries, NamedPointKindsKeepTheirNameApartFromTheBase) {
    SetupFileReferencePointEntry point;
    point.mName = "bridge";
    EXPECT_TRUE(static_cast<const SetupObjectEntry&>(point).mName.IsEmpty());
    SetupFileTrainCarEntry car;
    car.mName = "engine";
    EXPECT_TRUE(static_cast<const SetupObjectEntry&>(car).mName.IsEmpty());
}

// The target already holds one step before the assignment. The result must be 2 steps, not 3, so
// assignment replaces the old list and does not append to it.
TEST(SetupEntries, PlansCopiedByAssignmentOwnTheirSteps) {
    SetupFilePlanEntry first;
    first.AddStep(new TestStep);
    first.AddStep(new TestStep);
    first.mParent = true;
    SetupFilePlanEntry second;
    second.AddStep(new TestStep);
    second = first;
    EXPECT_EQ(second.GetNumSteps(), 2);
    EXPECT_TRUE(second.mParent);
    // Different addresses show that the steps were cloned. With the same addresses, deleting the
    // steps of one plan would leave the other with dangling pointers.
    EXPECT_NE(*second.mSteps.Begin(), *first.mSteps.Begin());
    // Deletes the steps of the source alone; the copy must still count its 2.
    first.DeleteSteps();
    EXPECT_EQ(first.GetNumSteps(), 0);
    EXPECT_EQ(second.GetNumSteps(), 2);
}

struct ContainsCase {
    const char* what;
    SetupFileZoneEntry zone;
    KQVector3 point;
    bool inside;
};

// The corners are stored as given, without sorting, so a test can pass them in either order. The
// type stays at its default, ztBox.
SetupFileZoneEntry Box(KQVector3 a, KQVector3 b) {
    SetupFileZoneEntry zone;
    zone.mCorner0 = a;
    zone.mCorner1 = b;
    return zone;
}

// A circle reuses the two corners: corner 0 is the centre and corner 1 any point on the rim, so
// the radius is the distance between them.
SetupFileZoneEntry Circle(KQVector3 centre, KQVector3 rim) {
    SetupFileZoneEntry zone = Box(centre, rim);
    zone.mType = ztRadius;
    return zone;
}

// The corners span a box from -1000 to 1000 on purpose. Were the polygon flag ignored, the notch
// at (3, 3) would lie inside that box and its row would fail. The points are added in the given
// order, which is the order of the edges, and the first is not repeated at the end.
SetupFileZoneEntry Polygon(std::initializer_list<KQVector3> points, std::int32_t type = ztBox) {
    SetupFileZoneEntry zone = Box(V(-1000, -1000), V(1000, 1000));
    zone.mType = type;
    zone.mPolygon = true;
    for (const KQVector3& p : points) zone.mPolygonPoints.Add(p);
    return zone;
}

TEST(SetupZone, ContainsWorksInTheHorizontalPlane) {
    // An L-shaped polygon: the notch at (3, 3) is outside.
    const auto ell = Polygon({V(0, 0), V(4, 0), V(4, 2), V(2, 2), V(2, 4), V(0, 4)});
    // Taking the segment that the rows below speak of as running to the right: from (5, 5) it
    // meets one edge, from (15, 5) none and from (-5, 5) two. An odd number means inside.
    const auto square = Polygon({V(0, 0), V(10, 0), V(10, 10), V(0, 10)});
    // Bounds belong to the zone, and height plays no part. With centre (1, 1) and rim (4, 5) the
    // squared radius is 9 + 16 = 25, so (6, 1) is exactly on the rim and inside, while (6.1, 1)
    // gives 26.01 and is outside. The point (-0.9, 0) lies outside the box of its circle's corners
    // yet within radius 1. A rim at height 7 still gives radius 5, from 3 and 4 alone.
    const std::vector<ContainsCase> cases = {
        {"box inside", Box(V(0, 0), V(10, 5)), V(5, 2, 100), true},
        {"box bound included", Box(V(0, 0), V(10, 5)), V(10, 5), true},
        {"box corners in either order", Box(V(10, 5), V(0, 0)), V(0, 0), true},
        {"box outside", Box(V(0, 0), V(10, 5)), V(10.01f, 2), false},
        {"circle on the rim", Circle(V(1, 1), V(4, 5)), V(6, 1), true},
        {"circle height ignored", Circle(V(1, 1, 0), V(4, 5, 0)), V(1, 1, 500), true},
        {"circle outside", Circle(V(1, 1), V(4, 5)), V(6.1f, 1), false},
        {"circle not the box of its corners", Circle(V(0, 0), V(1, 0)), V(-0.9f, 0), true},
        {"polygon arm", ell, V(1, 3), true},
        {"polygon notch", ell, V(3, 3), false},
        {"polygon beyond the far side", ell, V(-1, 1), false},
        {"polygon before the radius type", Polygon({V(0, 0), V(1, 0), V(0, 1)}, ztRadius), V(0.2f, 0.2f), true},
        {"polygon without points", Polygon({}), V(0, 0), false},
        {"square centre", square, V(5, 5), true},
        {"square right of it", square, V(15, 5), false},
        {"square left of it", square, V(-5, 5), false},
        // The bottom edge lies along the segment and does not count; the right edge
        // touches it at (10, 0) and does.
        {"square bottom edge", square, V(5, 0), true},
        // Both edges at the corner (10, 5) meet the segment.
        {"corner on the segment", Polygon({V(0, 0), V(10, 5), V(0, 10)}), V(5, 5), false},
        {"farther left than the segment reaches", square, V(-10001, 5), false},
        {"radius of height-free rim", Circle(V(0, 0, 0), V(3, 4, 7)), V(5, 0), true},
        {"radius just outside", Circle(V(0, 0, 0), V(3, 4, 7)), V(5, 0.1f), false},
        {"rectangle far corner", Box(V(10, 10), V(0, 0)), V(10, 10), true},
        {"rectangle middle", Box(V(10, 10), V(0, 0)), V(5, 5), true},
        {"rectangle past its edge", Box(V(10, 10), V(0, 0)), V(10.01f, 5), false},
    };
    // EXPECT lets the loop go on after a failure, so one run reports all failing rows by their
    // text.
    for (const ContainsCase& c : cases) EXPECT_EQ(c.zone.Contains(c.point), c.inside) << c.what;
}

// Unlike the containment test, the centre does take height into account; the radius does not.
TEST(SetupZone, CentreAndRadius) {
    struct Case {
        const char* what;
        SetupFileZoneEntry zone;
        KQVector3 centre;
    };
    // Type 7 is neither box nor radius. Corner 0 is expected as it stands, (2, 3, 4), where a box
    // with the same corners would give the midpoint (5, 6, 7).
    SetupFileZoneEntry other = Box(V(2, 3, 4), V(8, 9, 10));
    other.mType = 7;
    // The box centre is the mean of its corners, (0 + 4) / 2 = 2 and so on. The polygon centre is
    // the mean of its points and ignores the corners: x is (0 + 3 + 0) / 3 = 1 and z is (0 + 3 +
    // 6) / 3 = 3. Without points there is nothing to divide by, and the origin is expected.
    const std::vector<Case> cases = {
        {"box midpoint", Box(V(0, 0, 0), V(4, 6, 2)), V(2, 3, 1)},
        {"circle centre", Circle(V(2, 3, 4), V(8, 9, 10)), V(2, 3, 4)},
        {"other type gives corner 0", other, V(2, 3, 4)},
        {"polygon mean", Polygon({V(0, 0, 0), V(3, 0, 3), V(0, 3, 6)}), V(1, 1, 3)},
        {"polygon without points", Polygon({}), V(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const KQVector3 centre = c.zone.GetCenter();
        // The float comparison allows a few units in the last place, as a mean involves a division
        // that may round.
        EXPECT_FLOAT_EQ(centre.x, c.centre.x) << c.what;
        EXPECT_FLOAT_EQ(centre.y, c.centre.y) << c.what;
        EXPECT_FLOAT_EQ(centre.z, c.centre.z) << c.what;
    }
    // (4 - 1) squared plus (5 - 1) squared is 25. The heights 0 and 99 would add 9801 if they
    // counted.
    EXPECT_FLOAT_EQ(Circle(V(1, 1, 0), V(4, 5, 99)).GetRadiusSquared(), 25.0f);
    // Created after the valid call above, so what it records can come only from the call on the
    // box.
    tavrin::test::AssertRecorder asserts;
    Box(V(0, 0), V(3, 4)).GetRadiusSquared();
    // The text has to match the asserted condition letter for letter, so rewording that condition
    // means changing this line too.
    EXPECT_TRUE(asserts.Fired("mType == ztRadius"));
}

TEST(SetupZone, EachRoleMakesAZoneSpecial) {
    // Each entry sets a single role, so no role can hide behind another. Point and base are set to
    // 0, which has to count as set because their empty value is -1. The number in a failure
    // message is the position in this list, read left to right from 0: role 2 is the point, role 3
    // the base.
    const std::vector<std::function<void(SetupFileZoneEntry&)>> roles = {
        [](SetupFileZoneEntry& z) { z.mAssaultPlatoonSet = true; }, [](SetupFileZoneEntry& z) { z.mFirefightSpawn = true; },
        [](SetupFileZoneEntry& z) { z.mPoint = 0; },                [](SetupFileZoneEntry& z) { z.mBase = 0; },
        [](SetupFileZoneEntry& z) { z.mCentralArea = true; },       [](SetupFileZoneEntry& z) { z.mValeIn = true; },
        [](SetupFileZoneEntry& z) { z.mValeOut = true; },           [](SetupFileZoneEntry& z) { z.mSound = true; },
        [](SetupFileZoneEntry& z) { z.mBarrage = true; },
    };
    for (std::size_t i = 0; i < roles.size(); ++i) {
        SetupFileZoneEntry zone;
        roles[i](zone);
        EXPECT_TRUE(zone.IsSpecial()) << "role " << i;
    }
    SetupFileZoneEntry plain;
    // Three flags that are no special role, set together: not even all of them at once may turn
    // the answer.
    plain.mInsertion = plain.mExtraction = plain.mCoopBase = true;
    EXPECT_FALSE(plain.IsSpecial());
}

TEST(SetupWaypoint, LinksKeepInsertionOrderAndStopAtEight) {
    SetupFileWaypointEntry waypoint;
    // Fills all eight slots with the ids 10 to 80, so slot i holds (i + 1) * 10.
    for (std::int32_t id = 1; id <= 8; ++id) waypoint.AddLink(id * 10);
    {
        // The inner block ends this recorder before the second one is created further down, which
        // keeps the two expected assertions apart.
        tavrin::test::AssertRecorder asserts;
        // The ninth link is refused: beyond the assertion, the count stays at 8 and id 90 is not
        // found afterwards.
        waypoint.AddLink(90);
        EXPECT_TRUE(asserts.Fired("mValidLinks < kMaxWaypointLinks"));
    }
    EXPECT_EQ(waypoint.mValidLinks, 8);
    EXPECT_FALSE(waypoint.IsLinkedTo(90));

    // Id 30 sits in slot 2. Its removal moves the later links down by one, so 40 goes from slot 3
    // to slot 2.
    waypoint.RemoveLink(30);
    EXPECT_EQ(waypoint.mValidLinks, 7);
    // Order is part of the check: filling the gap with the last link would put 80 in slot 2 and
    // fail.
    const std::vector<std::int32_t> expected = {10, 20, 40, 50, 60, 70, 80};
    for (std::int32_t i = 0; i < 7; ++i) EXPECT_EQ(waypoint.mLinks[i].mVeskId, expected[i]);
    EXPECT_FALSE(waypoint.IsLinkedTo(30));

    tavrin::test::AssertRecorder asserts;
    // Removing an id that is no longer linked raises the assertion and must leave the count at 7.
    waypoint.RemoveLink(30);
    EXPECT_TRUE(asserts.Fired("found"));
    EXPECT_EQ(waypoint.mValidLinks, 7);
}

}  // namespace
