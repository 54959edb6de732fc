// Gun files: the defaults of a minimal gun, fire modes and their sound names (resolved
// later by the sound manager), zoom settings, what saving leaves out, and the binary form with its limits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/equipment/GunFile.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// A failed expectation is only recorded and the gun is still returned, because a fatal ASSERT_
// macro cannot be used in a function that returns a value. Passing false checks that the text is
// refused.
GunFile LoadText(const std::string& children, bool expected = true) {
    GunFile gun;
    std::istringstream in("<GunFile>" + children + "</GunFile>");
    EXPECT_EQ(gun.LoadFromStream(in), expected) << children;
    return gun;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A gun without any fire mode is refused, so bodies that test something else put this in front.
constexpr const char* kOneOption = "<Selective><SelectiveOption RateOfFire=\"600\"/></Selective>";

TEST(GunFile, AMinimalGunHasTheDefaults) {
    const GunFile gun = LoadText(kOneOption);
    // EXPECT_FLOAT_EQ is used for values such as 1.6 that binary floats cannot hold exactly; the
    // whole numbers compare with plain equality.
    EXPECT_FLOAT_EQ(gun.GetVersion(), 1.6f);
    EXPECT_EQ(gun.GetNumSelectiveOptions(), 1u);
    EXPECT_EQ(gun.GetMagazineCapacity(), 0);
    EXPECT_EQ(gun.GetKillCoefficient(0), 1500.0f);
    EXPECT_EQ(gun.GetProjectileCount(), 1);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(gun.GetZoomLevel(i), 1.0f);
    EXPECT_EQ(gun.GetRecoil(), 1.0f);
    EXPECT_EQ(gun.GetStabilizationTime(), 1.0f);
    EXPECT_EQ(gun.GetAccuracy(GunFile::kRun, GunFile::kProne), 1.0f);
    EXPECT_EQ(gun.GetRangeMaxDistance(GunFile::kLongRange), 85.0f);
    EXPECT_FLOAT_EQ(gun.GetAccuracyAtRange(GunFile::kShortRange), 0.8f);
    EXPECT_EQ(gun.GetIconIndex(), -1);
    EXPECT_EQ(gun.GetTurnBandVelocity(4), 100000.0f);
    EXPECT_EQ(gun.GetClassID(), 110);

    ChannelCapture log;
    LoadText("<MagazineCapacity>30</MagazineCapacity>", false);
    // The capture starts after the good load, and the whole text is compared, so one extra line
    // fails the test.
    EXPECT_EQ(log.Text(), "GunFile: file has no selector settings\n");
}

TEST(GunFile, ElementsTable) {
    struct Case {
        const char* children;
        float zoom0, zoom1, zoom2;
        bool silenced;
        const char* info;
    };
    // In the first row 0.5 is dropped without taking a slot, 2, 4 and 6 fill the three slots, and
    // 8 finds no room. Slots without a value stay at 1. Silenced takes "TRUE" but not "true". The
    // info token is the name token with GUN_ turned into IN_, and stays empty when there is no
    // such prefix.
    const std::vector<Case> cases = {
        {"<ZoomSettings><Zoom>0.5</Zoom><Zoom>2</Zoom><Zoom>4</Zoom><Zoom>6</Zoom><Zoom>8</Zoom></ZoomSettings>", 2, 4,
         6, false, ""},
        {"<ZoomSettings><Zoom>3</Zoom></ZoomSettings>", 3, 1, 1, false, ""},
        {"<Silenced>true</Silenced><NameToken>GUN_VESPER</NameToken>", 1, 1, 1, false, "IN_VESPER"},
        {"<Silenced>TRUE</Silenced><NameToken>VESPER</NameToken>", 1, 1, 1, true, ""},
    };
    for (const Case& c : cases) {
        const GunFile gun = LoadText(std::string(kOneOption) + c.children);
        EXPECT_EQ(gun.GetZoomLevel(0), c.zoom0) << c.children;
        EXPECT_EQ(gun.GetZoomLevel(1), c.zoom1) << c.children;
        EXPECT_EQ(gun.GetZoomLevel(2), c.zoom2) << c.children;
        EXPECT_EQ(gun.IsSilenced(), c.silenced) << c.children;
        EXPECT_EQ(gun.GetInfoToken(), c.info) << c.children;
    }
    const GunFile poly = LoadText(std::string(kOneOption) +
                                  "<KillCoefficient0>1000</KillCoefficient0><KillCoefficient1>-2</KillCoefficient1>"
                                  "<KillCoefficient2>0.01</KillCoefficient2>");
    // A polynomial in the argument: 1000 + (-2 * 100) + 0.01 * 100 * 100 = 900.
    EXPECT_FLOAT_EQ(poly.ComputeKillCoefficient(100.0f), 1000.0f - 200.0f + 100.0f);
}

TEST(GunFile, FireModesAndTheirSounds) {
    DataDrive drive;
    GunFile gun = LoadText(
        "<Selective><SelectiveOption RateOfFire=\"700\" IsFullAuto=\"0\" StartSound=\"burst_loop\" EndSound=\"tail\"/>"
        "<SelectiveOption RateOfFire=\"300\" RoundsPerPull=\"3\" StartSound=\"single\" EndSound=\"lost\"/>"
        "<Other/><SelectiveOption RateOfFire=\"0\" RoundsPerPull=\"1\" StartSound=\"x\"/></Selective>");
    // The Other element is passed over, while the option with rate 0 still counts and keeps index
    // 2.
    ASSERT_EQ(gun.GetNumSelectiveOptions(), 3u);
    // The attribute was given as "0" and the mode is full auto all the same; saving then writes
    // "1".
    EXPECT_TRUE(gun.GetSelectiveOption(0).mIsFullAuto);
    EXPECT_EQ(gun.GetSelectiveOption(0).mStartSound, "BURST_LOOP");
    // Reading only names the sounds; the sound manager resolves them afterwards.
    EXPECT_EQ(gun.GetSelectiveOption(0).mSoundID, -1);
    EXPECT_EQ(gun.GetSelectiveOption(1).mRoundsPerPull, 3);

    // These three are given real values, so that their absence from the saved text comes from Save
    // and not from a default being left out.
    gun.SetIconIndex(5);
    gun.SetProjectileFileName(KQString("lobber.prj"));
    gun.SetUnderbarrelWeapon(false, KQString("lobber.gun"));
    ASSERT_TRUE(gun.Save(KQString("z:\\g.gun")));
    const std::string saved = drive.Read('z', "g.gun");
    EXPECT_NE(saved.find("RateOfFire = \"700\" IsFullAuto = \"1\" StartSound = \"BURST_LOOP\" EndSound = \"TAIL\""),
              std::string::npos);
    // The tag closes right after StartSound, which shows that EndSound is not written for this
    // option. The rate 0 option below keeps nothing but its rate.
    EXPECT_NE(saved.find("RateOfFire = \"300\" RoundsPerPull = \"3\" StartSound = \"SINGLE\"/>"), std::string::npos);
    EXPECT_NE(saved.find("<SelectiveOption RateOfFire = \"0\"/>"), std::string::npos);
    for (const char* absent : {"IconNdx", "ProjectileFileName", "UnderbarrelWeaponName", "LOST"}) {
        EXPECT_EQ(saved.find(absent), std::string::npos) << absent;
    }
    EXPECT_EQ(Count(saved, "<Zoom>"), 2u);  // two zoom levels for a pistol

    GunFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\g.gun")));
    EXPECT_EQ(back.GetIconIndex(), -1);
    EXPECT_EQ(back.GetNumSelectiveOptions(), 3u);

    // The motion type decides how many zoom levels are saved: as a sniper rifle the same gun
    // writes its third slot too.
    gun.SetWeaponMotionType(kSniperRifleWeaponMotionType);
    gun.SetZoomLevel(2, 10.0f);
    ASSERT_TRUE(gun.Save(KQString("z:\\g.gun")));
    const std::string sniper = drive.Read('z', "g.gun");
    EXPECT_NE(sniper.find("<Zoom>10</Zoom>"), std::string::npos);
    EXPECT_EQ(Count(sniper, "<Zoom>"), 3u);
    EXPECT_EQ(gun.GetMaxZoomLevel(), 10.0f);
}

TEST(GunFile, BinaryForm) {
    // The two accuracies differ from each other and from the default 1, so a mix-up of stance and
    // movement index would show.
    GunFile gun = LoadText(
        "<Selective><SelectiveOption RateOfFire=\"700\" IsFullAuto=\"1\" StartSound=\"loop\" EndSound=\"tail\"/>"
        "</Selective><NameToken>GUN_HARROW</NameToken><ModelFileName>harrow.pob</ModelFileName>"
        "<WalkCrouchAccuracy>0.7</WalkCrouchAccuracy><StationaryProneAccuracy>0.2</StationaryProneAccuracy>"
        "<TurnBandVelocity1>9</TurnBandVelocity1><FumbleChance>0.05</FumbleChance>"
        "<ReticulePipTop>3</ReticulePipTop><IsAAGun>TRUE</IsAAGun><LongRangeMaxDistance>120</LongRangeMaxDistance>");
    // The icon index is not part of the saved text, but the binary form carries it.
    gun.SetIconIndex(6);
    gun.SetRateOfFire(650);
    gun.SetReticuleTextureName(KQString("ret_cross.tga"));
    std::stringstream stream;
    gun.Write(stream);
    EXPECT_EQ(stream.str().size(), gun.GetStreamSize());
    GunFile back;
    back.Read(stream);
    EXPECT_TRUE(stream);
    EXPECT_EQ(back.GetSelectiveOption(0).mEndSound, "TAIL");
    EXPECT_EQ(back.GetInfoToken(), "IN_HARROW");
    EXPECT_FLOAT_EQ(back.GetAccuracy(GunFile::kWalk, GunFile::kCrouch), 0.7f);
    EXPECT_FLOAT_EQ(back.GetAccuracy(GunFile::kStationary, GunFile::kProne), 0.2f);
    // The elements count from 1 and the getter from 0, so TurnBandVelocity1 is band 0.
    EXPECT_EQ(back.GetTurnBandVelocity(0), 9.0f);
    EXPECT_EQ(back.GetIconIndex(), 6);
    EXPECT_EQ(back.GetRateOfFire(), 650);
    EXPECT_TRUE(back.IsAAGun());
    EXPECT_EQ(back.GetRangeMaxDistance(GunFile::kLongRange), 120.0f);
    EXPECT_EQ(back.GetReticulePip()[1], 3.0f);
    EXPECT_FLOAT_EQ(back.GetFumbleChance(), 0.05f);
    EXPECT_EQ(back.GetReticuleTextureName(), "ret_cross.tga");

    // An option count above 255 fails the read even when the stream could hold it.
    std::string many = stream.str();
    const std::size_t countAt = 8 + gun.GetFileName().Length();
    // The count is stored low byte first: 0 + 1 * 256 = 256, the first value over the limit.
    many[countAt] = 0;
    many[countAt + 1] = 1;  // 256
    // 256 * 13 = 3328 zero bytes are added, so running out of data cannot be the reason for the
    // failure.
    many += std::string(256 * 13, '\0');
    std::istringstream in(many);
    ChannelCapture log;
    GunFile refused;
    refused.Read(in);
    EXPECT_TRUE(in.fail());
    // No partly filled options remain after the refusal.
    EXPECT_EQ(refused.GetNumSelectiveOptions(), 0u);
}

}  // namespace
