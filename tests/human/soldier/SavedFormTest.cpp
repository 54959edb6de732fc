// The soldier's saved form and the mirroring of received state: a round trip of every item,
// a manned gun read back as one to man again, refused records, and the update history and
// look rates of a mirrored soldier.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "human/damage/DamageFixture.h"

namespace {

using human_test::DamageTest;

class SavedFormTest : public DamageTest {
protected:
    static std::string Bytes(const SimHuman& s) {
        std::ostringstream out;
        s.Write(out);
        return out.str();
    }
};

TEST_F(SavedFormTest, EveryItemComesBackAndWritesTheSameBytes) {
    SimHuman& a = Troop(10, kAlly, KQVector3(2.0f, 3.0f, 0.0f));
    a.SetStance(SimHuman::kCrouchStanceType);
    a.SetAttachedToVehicle(true);
    a.SetFallSpeed(2.5f);
    a.SetKitFilename(KQString("kits\\medic.kit"));
    a.SetBodyRotation(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), 0.5f));
    Apply(a, 12, 0x42);
    a.GetCurrentState().SetSelectedItem(-1);
    a.SetLastPositions(KQVector3(-4.0f, 1.5f, 0.25f), KQVector3(7.0f, -2.0f, 3.5f));
    a.SetHumanSpeedMultiplier(0.5f);
    a.SetGrenadeRange(22.0f);
    a.SetTargetRangeOn(true);
    const std::string first = Bytes(a);

    SimHuman& b = Make(11);
    std::istringstream in(first);
    b.Read(in);
    ASSERT_TRUE(in) << "a clean record reads";
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "and is read to its end";
    EXPECT_EQ(b.GetStance(), 1);
    EXPECT_TRUE(b.IsAttachedToVehicle());
    EXPECT_EQ(b.GetFallSpeed(), 2.5f);
    EXPECT_STREQ(b.GetKitFilename().CStr(), "kits\\medic.kit");
    EXPECT_EQ(b.GetWoundCount(), 1u);
    EXPECT_TRUE(b.IsIncapacitated());
    EXPECT_TRUE(b.IsWoundedAt(12));
    EXPECT_EQ(b.GetLastHitBone(), 12);
    EXPECT_EQ(b.GetPlatoonID(), 3);
    EXPECT_EQ(b.GetControlFlags(), kAlly);
    EXPECT_EQ(b.GetGunToManID(), -1) << "no gun manned: 0xFFFFFFFF";
    EXPECT_EQ(b.GetPreviousPosition(), KQVector3(-4.0f, 1.5f, 0.25f));
    EXPECT_EQ(b.GetLastPosition(), KQVector3(7.0f, -2.0f, 3.5f));
    EXPECT_TRUE(b.GetReceivedState().GetLocation().IsEqual(b.GetLocation()));
    // What a script or the player set on him stays set.
    EXPECT_EQ(b.GetHumanSpeedMultiplier(), 0.5f);
    EXPECT_EQ(b.GetGrenadeRange(), 22.0f);
    EXPECT_TRUE(b.IsTargetRangeOn());
    // The second soldier keeps its own id from the record's base part.
    EXPECT_EQ(b.GetGameObjectID(), a.GetGameObjectID());
    EXPECT_EQ(Bytes(b), first);
}

TEST_F(SavedFormTest, AMannedGunIsReadAsOneToManAgain) {
    SimHuman& a = Troop(10, kAlly);
    simulation_test::TestController gun;
    gun.SetGameObjectID(77);
    a.SetStationaryGun(&gun);
    const std::string bytes = Bytes(a);
    a.SetStationaryGun(nullptr);
    SimHuman& b = Make(11);
    std::istringstream in(bytes);
    b.Read(in);
    ASSERT_TRUE(in);
    EXPECT_FALSE(b.IsManningGun());
    EXPECT_EQ(b.GetGunToManID(), 77);
}

// A rider read back keeps his look against his vehicle: the seat's facing comes back with him,
// so his first frame in the seat is no turn of the vehicle (here one facing north). The record
// keeps no riding flag: his seat gives it back, and a soldier read over him on foot loses it.
TEST_F(SavedFormTest, ARiderReadBackKeepsHisLookAgainstHisVehicle) {
    constexpr float kNorth = 1.5707964f;
    const KQQuat seat(KQVector3(0.0f, 0.0f, 1.0f), kNorth);
    const KQVector3 at(5.0f, 5.0f, 1.0f);
    SimHuman& a = Troop(10, kAlly, KQVector3(5.0f, 5.0f, 0.0f));
    a.SetAttachedToVehicle(true);
    a.UpdateStateFromVehicle(at, seat, true);
    a.GetCurrentState().SetLookHorizAngle(kNorth + 0.3f);
    a.UpdateStateFromVehicle(at, seat, false);
    ASSERT_NEAR(a.GetLookHorizAngle(), kNorth + 0.3f, 1e-4f) << "the seat did not turn";
    const std::string bytes = Bytes(a);

    SimHuman& b = Make(11);
    std::istringstream in(bytes);
    b.Read(in);
    ASSERT_TRUE(in);
    EXPECT_TRUE(b.IsRiding()) << "he runs the rider's update again";
    // His shots leave from his seat as they did before the save, not from the world's origin.
    const KQVector3 muzzle = b.GetMuzzlePosition(-1);
    EXPECT_LT((muzzle - a.GetMuzzlePosition(-1)).Length(), 1e-4f) << muzzle.x << " " << muzzle.y << " " << muzzle.z;
    b.UpdateStateFromVehicle(at, seat, false);
    EXPECT_NEAR(b.GetLookHorizAngle(), kNorth + 0.3f, 1e-4f);
    EXPECT_NEAR(b.GetFacingAngle(), kNorth, 1e-4f);
    EXPECT_TRUE(Bytes(b) == Bytes(a)) << "and he writes what he read";

    const std::string walker = Bytes(Troop(12, kAlly));
    std::istringstream over(walker);
    b.Read(over);
    ASSERT_TRUE(over);
    EXPECT_FALSE(b.IsRiding());
    EXPECT_FALSE(b.IsAttachedToVehicle());
}

TEST_F(SavedFormTest, ACutOrBloatedRecordIsRefused) {
    SimHuman& a = Troop(10, kAlly);
    a.SetKitFilename(KQString("kits\\rifleman.kit"));
    const std::string bytes = Bytes(a);
    for (std::size_t cut : {bytes.size() - 1, bytes.size() - 40, bytes.size() / 2, bytes.size() / 4}) {
        SCOPED_TRACE(cut);
        SimHuman& b = Make(static_cast<std::uint32_t>(100 + cut % 1000));
        std::istringstream in(bytes.substr(0, cut));
        b.Read(in);
        EXPECT_FALSE(in);
    }
    // A kit name longer than any kit file's: its length word is the 4 bytes before the name.
    std::string bloated = bytes;
    const std::size_t at = bloated.find("kits\\rifleman.kit");
    ASSERT_NE(at, std::string::npos);
    const std::uint32_t huge = 100000;
    bloated.replace(at - 4, 4, reinterpret_cast<const char*>(&huge), 4);
    SimHuman& c = Make(12);
    std::istringstream in(bloated);
    c.Read(in);
    EXPECT_FALSE(in);
}

TEST_F(SavedFormTest, TheUpdateHistoryGivesTheMeanInterval) {
    SimHuman& s = Troop(10, kAlly);
    s.Reset();
    for (std::uint32_t i = 0; i < SimHuman::kNumUpdateTimes; ++i)
        EXPECT_NEAR(s.GetUpdateTime(i), -0.1f * static_cast<float>(i), 1e-6f);
    s.RecordUpdateTime(3.0f);
    EXPECT_NEAR(s.GetAvgUpdateInterval(), (3.0f + 1.4f) / 15.0f, 1e-6f);
    EXPECT_NEAR(s.GetExtrapolatedStateTime(), 3.0f + (3.0f + 1.4f) / 15.0f, 1e-6f);
    s.Reset();
    for (int i = 1; i <= 16; ++i) s.RecordUpdateTime(0.1f * static_cast<float>(i));
    EXPECT_NEAR(s.GetAvgUpdateInterval(), 0.1f, 1e-6f);
    s.RecordUpdateTime(std::nanf(""));
    EXPECT_NEAR(s.GetUpdateTime(0), 1.6f, 1e-6f) << "a time that is not finite is refused";
    s.RecordUpdateTime(-50.0f);
    EXPECT_EQ(s.GetAvgUpdateInterval(), 0.1f) << "a clock that went backwards";
}

TEST_F(SavedFormTest, AReceivedLookTurnsTheShortWay) {
    SimHuman& s = Troop(10, kAlly);
    s.GetCurrentState().SetLookHorizAngle(6.2f);
    s.GetReceivedStateForUpdate() = s.GetCurrentState();
    s.GetReceivedStateForUpdate().SetLookHorizAngle(0.1f);
    s.GetReceivedStateForUpdate().SetLocation(KQVector3(1.0f, 0.0f, 0.0f));
    s.RecordUpdateTime(10.0f);
    for (int i = 1; i < 16; ++i) s.RecordUpdateTime(10.0f + 0.1f * static_cast<float>(i));
    s.ApplyReceivedState(false);
    EXPECT_GT(s.GetCurrentState().GetLookHorizRate(), 0.0f);
    EXPECT_LT(s.GetCurrentState().GetLookHorizRate(), 2.0f);
    EXPECT_NEAR(s.GetLocation().x, 0.0f, 1e-5f) << "a glide, not a jump";
    // Without a known interval every update snaps.
    s.Reset();
    for (int i = 0; i < 16; ++i) s.RecordUpdateTime(5.0f);
    EXPECT_EQ(s.GetAvgUpdateInterval(), 0.0f);
    s.ApplyReceivedState(false);
    EXPECT_NEAR(s.GetLocation().x, 1.0f, 1e-5f);
}

}  // namespace

// A loaded soldier given back to the player starts with no move held, but the idle fidget he
// was dealt stays his: the run after the load fidgets as the unbroken one does.
TEST_F(SavedFormTest, AControlResetKeepsTheIdleFidget) {
    SimHuman& a = Troop(10, kAlly, KQVector3(2.0f, 3.0f, 0.0f));
    a.GetCurrentState().SetActionFlags(static_cast<std::uint16_t>((3u << SimHumanState::kFidgetShift) |
                                                                  SimHumanState::kAction_Forward));
    a.ResetControlState(false);
    EXPECT_EQ(a.GetCurrentState().GetFidgetVariant(), 3);
    EXPECT_FALSE(a.GetCurrentState().IsActionFlag(SimHumanState::kAction_Forward));
}
