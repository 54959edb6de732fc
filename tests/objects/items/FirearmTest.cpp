// The firearm: its magazines and their cyclic change, rounds and tracers, fire modes, the
// gun-file answers, and its stream and XML forms with the counts they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/math/KQRandom.h"
#include "core/text/KQXMLParser.h"
#include "core/text/KQXMLTag.h"
#include "data/equipment/GunFile.h"
#include "objects/items/Firearm.h"
#include "objects/items/ThrownItem.h"
#include "data/equipment/ProjectileFile.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace objects_test {
namespace {

// Two guns: index 0 a rifle (30 rounds, 3 fire modes, a tracer every 4th round), index 1 a
// sniper rifle with zoom levels; index 2 a grenade launcher whose projectile is index 7.
class GunData : public IVokDataMgr {
public:
    // Publishes this object as the data manager and keeps the one that Set returns. mPrevious is
    // the last member declared, so the gun files and both tables are already built, though still
    // empty, when Set runs. Moving it up would publish the object before its tables exist.
    GunData() : mPrevious(IVokDataMgr::Set(this)) {
        mRifle.SetMagazineCapacity(30);
        mRifle.SetNumSelectiveOptions(3);
        mRifle.SetModelFileName("rifle.pob");
        mRifle.SetNameToken("GUN_RIFLE");
        mRifle.SetWeaponMotionType(kRifleWeaponMotionType);
        // This gun gets its tracer frequency through the XML loader. The rifle above is given
        // none, and the tracer test relies on that to see a gun without tracers.
        std::istringstream tracer("<GunFile><MagazineCapacity>30</MagazineCapacity><TracerFrequency>4</TracerFrequency>"
                                  "<ModelFileName>t.pob</ModelFileName><Selective><SelectiveOption RateOfFire=\"600\"/>"
                                  "</Selective></GunFile>");
        EXPECT_TRUE(mTracer.LoadFromStream(tracer));
        mSniper.SetMagazineCapacity(5);
        mSniper.SetNumSelectiveOptions(1);
        mSniper.SetModelFileName("sniper.pob");
        mSniper.SetWeaponMotionType(kSniperRifleWeaponMotionType);
        // Levels 0, 1 and 2 get the factors 2, 4 and 6, so the largest factor expected of this gun
        // is 6.
        for (std::uint32_t i = 0; i < 3; ++i) mSniper.SetZoomLevel(i, 2.0f * static_cast<float>(i + 1));
        mLauncher.SetMagazineCapacity(1);
        mLauncher.SetNumSelectiveOptions(1);
        mLauncher.SetModelFileName("launcher.pob");
        mLauncher.SetWeaponMotionType(kGrenadeLauncherWeaponMotionType);
        mLauncher.SetProjectileFileName("grenade.prj");
        // The order of these calls sets the indices the tests compare: rifle 0, sniper 1, launcher
        // 2, tracer 3. A further gun belongs at the end, or the checks of GetDataIndex shift.
        mGuns.Add(&mRifle, "rifle.gun");
        mGuns.Add(&mSniper, "sniper.gun");
        mGuns.Add(&mLauncher, "launcher.gun");
        mGuns.Add(&mTracer, "tracer.gun");
        // The grenade is the table's entry 7.
        for (int i = 0; i < 7; ++i) mProjectiles.Add(&mGrenade, "");
        // Unnamed entries fill 0 to 6. The launcher knows its projectile only by this name, so an
        // answer of 7 can come only from a lookup by name, not from a default of 0 or -1.
        mProjectiles.Add(&mGrenade, "grenade.prj");
    }
    // Puts the earlier manager back, so nothing reaches this object through IVokDataMgr once the
    // test is over.
    ~GunData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Tables other than guns and projectiles come back as null.
    const IVokDataTable* GetTable(VokTable table) const override {
        if (table == VokTable::Guns) return &mGuns;
        if (table == VokTable::Projectiles) return &mProjectiles;
        return nullptr;
    }

    // The tables are given the addresses of these files. Declared before the tables, the files are
    // destroyed after them.
    GunFile mRifle, mSniper, mLauncher, mTracer;
    ProjectileFile mGrenade;
    tavrin::test::FakeDataTable<GunFile> mGuns;
    tavrin::test::FakeDataTable<ProjectileFile> mProjectiles;

private:
    IVokDataMgr* mPrevious;
};

// gtest builds a new fixture for each test, so guns added to the table or asserts recorded in one
// test do not show in the next.
class FirearmTest : public testing::Test {
protected:
    // A rifle with those rounds in its magazines and that current magazine.
    static void Rifle(Firearm& gun, std::vector<std::uint16_t> rounds, std::uint16_t current) {
        // The gun file has to be set before the magazines, because new magazines are filled to
        // that gun's capacity, here 30.
        gun.SetDataFile("rifle.gun");
        EXPECT_TRUE(gun.SetMagazineCount(static_cast<std::uint32_t>(rounds.size())));
        // Empty each magazine down to its count by firing.
        for (std::uint32_t m = 0; m < rounds.size(); ++m) {
            // FireRound takes from the current magazine only, so each one is selected in turn. For
            // {30, 12, 30} magazine 1 fires 18 times and the others not at all. The false matters:
            // a replenishing change would refill the magazines already emptied. A wanted count
            // above 30 cannot be reached this way and leaves the magazine at 30.
            gun.SetCurrentMagazine(m, false);
            while (gun.RoundsInWeapon() > rounds[m]) gun.FireRound();
        }
        gun.SetCurrentMagazine(current, false);
    }

    // Data manager for the whole test body. Firearms are locals of the body, so they are gone
    // before it is.
    GunData data_;
    tavrin::test::AssertRecorder asserts_;
    tavrin::test::ChannelCapture log_;
};

TEST_F(FirearmTest, ANewFirearmHasThreeMagazinesButNoRoundsUntilItsCountIsSet) {
    Firearm gun;
    // Three is only the default number here. No magazine stands behind it yet, which is why the
    // gun has no rounds, cannot fire and stays at magazine 0.
    EXPECT_EQ(gun.GetCount(), 3u);
    EXPECT_FALSE(gun.HasRounds());
    EXPECT_EQ(gun.TotalRounds(), 0u);
    EXPECT_FALSE(gun.FireRound()) << "no magazine to take a round from";
    EXPECT_EQ(gun.ChangeMagazine(), 0);
    EXPECT_EQ(gun.GetClassID(), 34);
    EXPECT_TRUE(gun.IsFirearm());
    EXPECT_FALSE(gun.IsThrownItem());

    gun.SetDataFile("rifle.gun");
    ASSERT_TRUE(gun.SetMagazineCount(4));
    // Four magazines of the rifle's 30 rounds make 120.
    EXPECT_EQ(gun.TotalRounds(), 120u) << "every magazine full";
    EXPECT_EQ(gun.CountNonEmptyMagazines(), 4);
    EXPECT_EQ(gun.GetNameToken(), "GUN_RIFLE");
    // The rifle's file names no projectile, and -1 stands for none.
    EXPECT_EQ(gun.GetProjectileIndex(), -1);
}

TEST_F(FirearmTest, MagazineCountsOutsideOneTo65534AreRefused) {
    Firearm gun;
    gun.SetDataFile("rifle.gun");
    ASSERT_TRUE(gun.SetMagazineCount(2));
    // 0 and 65535 are the nearest values outside the range. 70000 shows that the count is checked
    // before it is narrowed: cut to 16 bits it would be 4464, which is in range.
    for (std::uint32_t count : {0u, 65535u, 70000u}) {
        EXPECT_FALSE(gun.SetMagazineCount(count)) << count;
        EXPECT_EQ(gun.GetCount(), 2u) << "the magazines stay";
    }
    // The assertion is looked up by the text of its condition, so rewording that condition in the
    // firearm means changing it here too.
    EXPECT_TRUE(asserts_.Fired("count > 0 && count < (MagazineCountType)0xffff"));
    EXPECT_TRUE(gun.SetMagazineCount(65534));
    // Magazines are numbered from 0, so with 65534 of them the last valid index is 65533.
    EXPECT_FALSE(gun.SetCurrentMagazine(65534, false));
    EXPECT_TRUE(gun.SetCurrentMagazine(65533, false));
}

TEST_F(FirearmTest, ChangeMagazinePicksTheFirstFullOneCyclicallyElseTheFullest) {
    // The search starts after the current magazine and wraps round. In the first row, from
    // magazine 1, both 0 and 2 are full and 2 is met first. In the last row none is full, so the
    // fullest wins: 29 in magazine 0 beats 28 in magazine 2, although 2 is met earlier.
    const struct {
        std::vector<std::uint16_t> rounds;
        std::uint16_t current;
        std::uint16_t chosen;
    } cases[] = {
        {{30, 12, 30}, 1, 2},
        {{5, 12, 12}, 0, 1},  // among equally full ones the first after the current
        {{0, 0, 0}, 1, 1},    // all empty: the current stays
        {{30, 30, 30}, 1, 1}, // a full current magazine is kept
        {{29, 3, 28}, 1, 0},
    };
    for (const auto& c : cases) {
        Firearm gun;
    Rifle(gun, c.rounds, c.current);
        // ChangeMagazine returns the index it chose and also makes it current. Both are checked,
        // since a caller may use either.
        EXPECT_EQ(gun.ChangeMagazine(), c.chosen) << c.current;
        EXPECT_EQ(gun.GetCurrentMagazine(), c.chosen);
    }
}

TEST_F(FirearmTest, FiringTakesRoundsFromTheCurrentMagazineOnly) {
    Firearm gun;
    // Only two rounds in the current magazine and a full one beside it, so a shot that wrongly
    // fell through to the next magazine would show in its count.
    Rifle(gun, {2, 30}, 0);
    EXPECT_TRUE(gun.FireRound());
    EXPECT_TRUE(gun.FireRound());
    EXPECT_FALSE(gun.FireRound()) << "an empty magazine gives nothing";
    EXPECT_EQ(gun.RoundsInWeapon(), 0);
    EXPECT_EQ(gun.GetMagazineRounds(1), 30);
    EXPECT_TRUE(gun.HasFired());
    EXPECT_EQ(gun.CountNonEmptyMagazines(), 1);
    // The text is the rounds in the weapon, then the rounds in all magazines together, the current
    // one included.
    EXPECT_EQ(gun.GetCountText(), "0/30");

    // 17 in the current magazine, 77 in all.
    Firearm mixed;
    Rifle(mixed, {17, 30, 30}, 0);
    EXPECT_EQ(mixed.GetCountText(), "17/77");
    // The total goes from 77 to 3 x 30 = 90, so the magazine left behind with 17 rounds is filled
    // as well as the one changed to.
    mixed.SetCurrentMagazine(1, true);
    EXPECT_EQ(mixed.TotalRounds(), 90u) << "a replenishing change refills every magazine";
}

TEST_F(FirearmTest, SelectiveCyclesThroughTheGunsOptionsAndRefusesOthers) {
    Firearm gun;
    Rifle(gun, {30}, 0);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // The position is read before each change, so the four readings hold the start, both steps
        // and the wrap from 2 back to 0.
        seen.push_back(gun.GetSelectivePosition());
        gun.CycleSelective();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    // Three options have positions 0 to 2, so 3 is the first one out of range. The setter refuses
    // it and GetSelectiveOptionAt answers null for it.
    EXPECT_FALSE(gun.SetSelectivePosition(3));
    EXPECT_TRUE(gun.SetSelectivePosition(2));
    EXPECT_EQ(gun.GetSelectivePosition(), 2);
    EXPECT_NE(gun.GetSelectiveOption(), nullptr);
    EXPECT_EQ(gun.GetSelectiveOptionAt(3), nullptr);
}

TEST_F(FirearmTest, GunQueriesZoomLevelsLauncherProjectileAndTracers) {
    Firearm rifle, sniper, launcher, tracer;
    Rifle(rifle, {30}, 0);
    sniper.SetDataFile("sniper.gun");
    launcher.SetDataFile("launcher.gun");
    // Nothing in the rifle's data sets a zoom level, yet it counts two. A count above zero is
    // therefore no sign that levels were set.
    EXPECT_EQ(rifle.GetZoomLevelCount(), 2u);
    EXPECT_EQ(sniper.GetZoomLevelCount(), 3u);
    EXPECT_FLOAT_EQ(sniper.GetMaxZoomFactor(), 6.0f);
    EXPECT_EQ(launcher.GetProjectileIndex(), 7);
    EXPECT_FALSE(rifle.IsAT4());

    tracer.SetDataFile("tracer.gun");
    ASSERT_TRUE(tracer.SetMagazineCount(1));
    std::vector<bool> tracers;
    for (int i = 0; i < 9; ++i) {
        // Asked before the shot, so each entry speaks of the round about to be fired and the first
        // one of a full magazine.
        tracers.push_back(tracer.IsTracerRound());
        tracer.FireRound();
    }
    // The tracers fall at 30, 26 and 22 rounds left, which is after 0, 4 and 8 shots. The cycle
    // runs from the full magazine; 30 itself is not a multiple of 4.
    EXPECT_EQ(tracers, (std::vector<bool>{true, false, false, false, true, false, false, false, true}));
    EXPECT_EQ(rifle.IsTracerRound(), false) << "a frequency of 0 fires no tracers";
}

// What the weapon-handling states read through the firearm's interface: the reload type and
// fumble chance of its gun file, and the launcher under a rifle's barrel, which is known by
// the gun file the rifle names (a name no data holds, or another gun, is no launcher of it).
TEST_F(FirearmTest, TheHandlingFieldsAndTheUnderbarrelLauncherComeFromTheGunFiles) {
    std::istringstream xml("<GunFile><MagazineCapacity>30</MagazineCapacity><ModelFileName>c.pob</ModelFileName>"
                           "<Selective><SelectiveOption RateOfFire=\"600\"/></Selective><ReloadMotionType>3</ReloadMotionType>"
                           "<FumbleChance>0.25</FumbleChance><HasUnderbarrelWeapon>TRUE</HasUnderbarrelWeapon>"
                           "<UnderbarrelWeaponName>launcher.gun</UnderbarrelWeaponName></GunFile>");
    GunFile carbine;
    ASSERT_TRUE(carbine.LoadFromStream(xml));
    // The gun has to be in the table before a firearm asks for it by name. The fixture's table is
    // public for such additions, and they come after its own four guns.
    data_.mGuns.Add(&carbine, "carbine.gun");
    std::istringstream stray("<GunFile><ModelFileName>o.pob</ModelFileName><Selective><SelectiveOption RateOfFire=\"600\"/>"
                             "</Selective><HasUnderbarrelWeapon>TRUE</HasUnderbarrelWeapon>"
                             "<UnderbarrelWeaponName>nowhere.gun</UnderbarrelWeaponName></GunFile>");
    // This gun claims an underbarrel weapon but names a file that is in no table, which keeps the
    // flag and the lookup of the name apart.
    GunFile odd;
    ASSERT_TRUE(odd.LoadFromStream(stray));
    data_.mGuns.Add(&odd, "odd.gun");

    Firearm withLauncher, launcher, rifle, oddGun;
    withLauncher.SetDataFile("carbine.gun");
    launcher.SetDataFile("launcher.gun");
    rifle.SetDataFile("rifle.gun");
    oddGun.SetDataFile("odd.gun");
    // Read through a const IFirearm, so these answers have to be part of the interface and const,
    // not extras of the concrete class.
    const IFirearm& gun = withLauncher;
    EXPECT_EQ(gun.GetReloadMotionType(), 3);
    EXPECT_FLOAT_EQ(gun.GetFumbleChance(), 0.25f);
    EXPECT_TRUE(gun.HasUnderbarrelWeapon());
    EXPECT_TRUE(gun.HasAttachedWeapon()) << "the launcher rides in the next slot";
    EXPECT_EQ(rifle.GetFumbleChance(), 0.0f) << "the default";

    // The object is the launcher and the argument the gun that carries it, so the relation holds
    // in one direction only.
    EXPECT_TRUE(launcher.IsUnderbarrelWeaponOf(withLauncher));
    EXPECT_FALSE(withLauncher.IsUnderbarrelWeaponOf(launcher)) << "the launcher carries nothing";
    EXPECT_FALSE(rifle.IsUnderbarrelWeaponOf(withLauncher)) << "another gun";
    EXPECT_FALSE(launcher.IsUnderbarrelWeaponOf(rifle)) << "a rifle without one";
    EXPECT_FALSE(launcher.IsUnderbarrelWeaponOf(oddGun)) << "a name no data holds";
    // A name that finds nothing must match no gun, not even the one that names it.
    EXPECT_FALSE(oddGun.IsUnderbarrelWeaponOf(oddGun));
    EXPECT_EQ(asserts_.Count(), 0u) << "an unknown name is no fault of ours";
}

TEST_F(FirearmTest, RandomPortionIsAWholeNumberOfMagazinesAndNeverZero) {
    Firearm gun;
    // Four magazines but only 90 rounds, which is three magazines' worth. That is why the portion
    // may reach 3 and not 4.
    Rifle(gun, {30, 30, 30, 0}, 0);
    KQRandom random;
    random.Seed(5);
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t p = gun.GetRandomPortion(random, 0.0f, 1.0f);
        EXPECT_GE(p, 1u);
        EXPECT_LE(p, 3u);
    }
    // A share of zero rounds still gives one magazine.
    EXPECT_EQ(gun.GetRandomPortion(random, 0.0f, 0.0f), 1u);
}

// The share is the owner's draw: the stream given goes on, the same for the same state, and
// the shared stream is left where it was. A gun shares magazines, any other item its count.
TEST_F(FirearmTest, RandomPortionDrawsFromTheOwnersStreamAlone) {
    Firearm gun;
    Rifle(gun, {30, 30, 30, 30, 30, 30, 30, 30}, 0);
    ThrownItem grenades;
    grenades.SetCount(40);
    // A full copy of the shared generator, taken before any draw, to compare with at the end.
    const KQRandom shared = gRandom;
    // Both items are asked through their common base, so each answers with its own form of
    // GetRandomPortion.
    for (const InventoryItem* item : {static_cast<const InventoryItem*>(&gun), static_cast<const InventoryItem*>(&grenades)}) {
        KQRandom owner;
        owner.Seed(11);
        // Copied after seeding, so both streams start in the same state and this one foretells
        // what the item will draw from the other.
        KQRandom again = owner;
        for (int i = 0; i < 20; ++i) {
            const std::uint32_t portion = item->GetRandomPortion(owner, 0.25f, 0.75f);
            const float r = again.FloatRange(0.25f, 0.75f);
            // Eight magazines of 30 rounds; forty grenades.
            const float share = item == &gun ? std::floor(r * 240.0f / 30.0f) : std::floor(r * 40.0f);
            EXPECT_EQ(portion, std::max<std::uint32_t>(1u, static_cast<std::uint32_t>(share))) << i;
        }
        EXPECT_EQ(owner.GetIndex(), again.GetIndex()) << "one draw a share";
    }
    // State words and index are both compared, because a draw may move the index without touching
    // the words.
    for (int i = 0; i < KQRandom::kStateSize; ++i) EXPECT_EQ(gRandom.GetState(i), shared.GetState(i));
    EXPECT_EQ(gRandom.GetIndex(), shared.GetIndex()) << "the shared stream drew nothing";
}

// --- Stream and XML forms

std::string Bytes(const Firearm& gun) {
    std::ostringstream out;
    gun.Write(out);
    return out.str();
}

TEST_F(FirearmTest, TheStreamFormRoundTrips) {
    Firearm gun;
    // Three different counts and a middle current magazine, so that swapped or skipped fields show
    // after reading.
    Rifle(gun, {30, 7, 0}, 1);
    gun.SetSelectivePosition(2);
    gun.SetExtraAmmo(45);
    gun.SetGrenadeLauncher(true);
    const std::string bytes = Bytes(gun);
    // Name (4 + 9), count, current, three magazines, mode, extra, two flags.
    EXPECT_EQ(bytes.size(), 13u + 2 + 2 + 6 + 1 + 2 + 1 + 1);

    Firearm copy;
    std::istringstream in(bytes);
    copy.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(copy.GetItemFileName(), "rifle.gun");
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.GetCurrentMagazine(), 1);
    EXPECT_EQ(copy.GetMagazineRounds(1), 7);
    EXPECT_EQ(copy.GetMagazineRounds(2), 0);
    EXPECT_EQ(copy.GetSelectivePosition(), 2);
    EXPECT_EQ(copy.GetExtraAmmo(), 45);
    EXPECT_TRUE(copy.HasGrenadeLauncher());
    // The helper fired 23 and 30 rounds to reach these counts, so the fired flag was set before
    // writing.
    EXPECT_TRUE(copy.HasFired());
    // The stream has no room for an index, as the size above shows. The reader finds it again from
    // the file name.
    EXPECT_EQ(copy.GetDataIndex(), 0);
    // Writing the copy again also covers fields that have no check of their own above.
    EXPECT_EQ(Bytes(copy), bytes);
}

TEST_F(FirearmTest, TheStreamReadRefusesBadCountsMagazinesAndModesAndChangesNothing) {
    Firearm good;
    Rifle(good, {30, 30}, 1);
    const std::string bytes = Bytes(good);
    // The name takes bytes 0 to 12, the count 13 and 14, the current magazine 15 and 16. Two
    // magazines fill 17 to 20, so the mode is byte 21. The offsets hold only for this gun: a
    // longer name or a third magazine moves them.
    const std::size_t count = 13, current = 15, mode = 21;
    // Numbers are stored low byte first. The mode is a single byte, so it is patched with wide
    // off, or the extra ammo after it would change too.
    const auto patched = [&](std::size_t at, std::uint16_t value, bool wide) {
        std::string b = bytes;
        b[at] = static_cast<char>(value & 0xFF);
        if (wide) b[at + 1] = static_cast<char>(value >> 8);
        return b;
    };
    // A count of 60000 is itself allowed and fails only because the bytes for so many magazines
    // are not there. The current index 2 and the mode 3 are each the first value out of range.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"count 0", patched(count, 0, true)},
        {"count 0xFFFF", patched(count, 0xFFFF, true)},
        {"count beyond the bytes", patched(count, 60000, true)},
        {"current = count", patched(current, 2, true)},
        {"mode beyond the options", patched(mode, 3, false)},
        {"short", bytes.substr(0, bytes.size() - 1)},
    };
    for (const auto& c : cases) {
        Firearm gun;
    // Count, current magazine and rounds all differ from those in the stream, so a read that
    // stored some fields before failing would be seen.
    Rifle(gun, {5, 6, 7}, 2);
        std::istringstream in(c.bytes);
        gun.Read(in);
        // Read returns nothing; a refusal is told through the stream's fail state.
        EXPECT_TRUE(in.fail()) << c.what;
        EXPECT_EQ(gun.GetCount(), 3u) << c.what;
        EXPECT_EQ(gun.GetCurrentMagazine(), 2) << c.what;
        EXPECT_EQ(gun.GetMagazineRounds(2), 7) << c.what;
    }
}

// Flattens the children to name=value pairs in their order, so the comparisons also fix the order
// of the fields and show at once a field that should have been left out.
std::string Xml(const Firearm& gun) {
    KQXMLTag* element = KQXMLTag::Create("Item");
    gun.WriteXml(*element);
    std::string text;
    for (const KQXMLTag* c = element->GetFirstChild(); c; c = c->GetNext())
        text += std::string(c->GetName().CStr()) + "=" + c->GetContent().CStr() + ";";
    return text;
}

TEST_F(FirearmTest, TheXmlFormWritesOptionalFieldsOnlyWhenSetAndRoundTrips) {
    Firearm gun;
    Rifle(gun, {30, 30}, 0);
    // Extra ammo and the launcher are still at their defaults and are not written. The rounds in
    // each magazine are not part of this form, only the number of magazines.
    EXPECT_EQ(Xml(gun), "VersionNumber=1.000000;ItemFileName=rifle.gun;MagazineCount=2;");
    gun.SetExtraAmmo(12);
    gun.SetGrenadeLauncher(true);
    EXPECT_EQ(Xml(gun), "VersionNumber=1.000000;ItemFileName=rifle.gun;MagazineCount=2;ExtraAmmo=12;GrenadeLauncher=1;");

    KQXMLParser parser;
    std::istringstream in("<Item><VersionNumber>1.0</VersionNumber><ItemFileName>sniper.gun</ItemFileName>"
                          "<MagazineCount>4</MagazineCount><ExtraAmmo>12</ExtraAmmo><Other>x</Other>"
                          "<GrenadeLauncher>0</GrenadeLauncher></Item>");
    ASSERT_TRUE(parser.Parse(in));
    Firearm read;
    // The element named Other is passed over without failing the read.
    ASSERT_TRUE(read.ReadXml(*parser.GetRoot()));
    EXPECT_EQ(read.GetDataIndex(), 1);
    EXPECT_EQ(read.GetCount(), 4u);
    // The XML gives no rounds, so the four magazines are filled to the sniper rifle's capacity: 4
    // x 5 = 20.
    EXPECT_EQ(read.TotalRounds(), 20u);
    EXPECT_EQ(read.GetExtraAmmo(), 12);
    EXPECT_TRUE(read.HasGrenadeLauncher()) << "whatever its text";
}

TEST_F(FirearmTest, TheXmlReadRefusesAMissingOrOutOfRangeCount) {
    // In turn: no count at all, the nearest value on each side of the range, a negative number and
    // a word that is no number.
    for (const char* count : {"", "<MagazineCount>0</MagazineCount>", "<MagazineCount>65535</MagazineCount>",
                              "<MagazineCount>-3</MagazineCount>", "<MagazineCount>two</MagazineCount>"}) {
        KQXMLParser parser;
        std::istringstream in(std::string("<Item><ItemFileName>sniper.gun</ItemFileName>") + count + "</Item>");
        ASSERT_TRUE(parser.Parse(in));
        Firearm gun;
    // The gun starts as a rifle while the element names the sniper rifle, so a reader that applied
    // the name before checking the count would leave index 1.
    Rifle(gun, {30}, 0);
        EXPECT_FALSE(gun.ReadXml(*parser.GetRoot())) << count;
        EXPECT_EQ(gun.GetCount(), 1u) << count;
        EXPECT_EQ(gun.GetDataIndex(), 0) << "the gun is not switched either";
        EXPECT_EQ(gun.RoundsInWeapon(), 30);
    }
}

}  // namespace
}  // namespace objects_test
