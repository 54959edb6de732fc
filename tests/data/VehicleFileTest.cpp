// Vehicle files: defaults, the weapon entries "WeaponCount" makes and the "Weapon"
// elements that fill them, saving, and the binary form with types out of range.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/equipment/VehicleFile.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// Flattens the weapon list into "type:file " per entry, in list order, so a single string
// comparison covers the count, the order, the types and the names. An entry with no file name
// still prints, as "2: ", and a vehicle without weapons gives "".
std::string Weapons(const VehicleFile& vehicle) {
    std::string out;
    for (std::uint32_t i = 0; i < vehicle.GetNumWeapons(); ++i) {
        out += std::to_string(vehicle.GetWeapon(i).mWeaponType) + ":" + vehicle.GetWeapon(i).mFileName.CStr() + " ";
    }
    return out;
}

// Wraps the children in the root element the loader expects. A failed load is recorded with the
// children that caused it, but does not stop the test: the vehicle comes back in whatever state
// the load left it.
VehicleFile LoadText(const std::string& children) {
    VehicleFile vehicle;
    std::istringstream in("<VehicleFile>" + children + "</VehicleFile>");
    EXPECT_TRUE(vehicle.LoadFromStream(in)) << children;
    return vehicle;
}

TEST(VehicleFile, Defaults) {
    const VehicleFile vehicle = LoadText("<Type>1</Type><ModelName>hauler.pob</ModelName>");
    EXPECT_EQ(vehicle.GetType(), 1);
    EXPECT_EQ(vehicle.GetNumWeapons(), 0u);
    EXPECT_EQ(vehicle.GetBodyMass(), 1000.0f);
    EXPECT_EQ(vehicle.GetMinKillEnergyToDamage(), 100.0f);
    EXPECT_EQ(vehicle.GetKillEnergyForDeath(), 10000.0f);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(vehicle.GetTurretAngle(i), 0.0f);
    // A vehicle that has read no Type holds the count of types, which is also what an out-of-range
    // type in the binary form reads as.
    EXPECT_EQ(VehicleFile().GetType(), kNumberOfVehicleTypes);
    EXPECT_EQ(vehicle.GetClassID(), 114);
}

TEST(VehicleFile, WeaponEntries) {
    struct Case {
        const char* children;
        std::string weapons;
    };
    // Weapon elements match entries by position. In the first case three entries are made and two
    // filled, so the third keeps type 2 and an empty name. In the third case the Weapon ahead of
    // the count still uses up position 0, so second.prj falls at position 1, past the single
    // entry, which stays empty. A later count of 0 drops the entries made before it, and a
    // negative count makes none.
    const std::vector<Case> cases = {
        {"<WeaponCount>3</WeaponCount><Weapon WeaponType=\"0\" WeaponFilename=\"coax.gun\"/>"
         "<Weapon WeaponType=\"1\" WeaponFilename=\"shell.prj\"/>",
         "0:coax.gun 1:shell.prj 2: "},
        {"<WeaponCount>1</WeaponCount><Weapon WeaponFilename=\"coax.gun\" Other=\"x\"/>", "2:coax.gun "},
        // Before the count, and beyond it: ignored.
        {"<Weapon WeaponType=\"0\" WeaponFilename=\"early.gun\"/><WeaponCount>1</WeaponCount>"
         "<Weapon WeaponType=\"1\" WeaponFilename=\"second.prj\"/>",
         "2: "},
        {"<WeaponCount>1</WeaponCount><Weapon WeaponType=\"0\" WeaponFilename=\"a.gun\"/>"
         "<Weapon WeaponType=\"0\" WeaponFilename=\"b.gun\"/>",
         "0:a.gun "},
        {"<WeaponCount>2</WeaponCount><WeaponCount>0</WeaponCount>", ""},
        {"<WeaponCount>-4</WeaponCount>", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Weapons(LoadText(c.children)), c.weapons) << c.children;

    ChannelCapture log;
    // The count comes straight from the file, so it is capped at kMaxWeapons before entries are
    // made, and the cap is reported. The capture has to exist before the load to catch that
    // message.
    EXPECT_EQ(LoadText("<WeaponCount>2000000000</WeaponCount>").GetNumWeapons(), VehicleFile::kMaxWeapons);
    EXPECT_NE(log.Text().find("VehicleFile: "), std::string::npos);

    std::ostringstream listing;
    LoadText(cases[0].children).Print(listing);
    // The searched text spans two lines of the listing: the end of the second entry, then the
    // whole third one, which begins with the comma because its file name is empty.
    EXPECT_NE(listing.str().find("shell.prj, Projectile weapon\n, Unknown weapon\n"), std::string::npos);
}

TEST(VehicleFile, SaveLoadAndStream) {
    DataDrive drive;
    VehicleFile vehicle;
    vehicle.SetType(2);
    vehicle.SetModelName(KQString("bastion.pob"));
    vehicle.SetTreadsFile(KQString("bastion.trd"));
    vehicle.AddWeapon(kVehicleWeapon_Projectile, KQString("bastion_shell.prj"));
    vehicle.AddWeapon(kVehicleWeapon_Firearm, KQString("coax.gun"));
    vehicle.SetBodyMass(0.5f);
    // Turret index 3 is the one saved as MaxHorizAngleMMTurret, as the element list below expects.
    vehicle.SetTurretAngle(3, 90.0f);
    ASSERT_TRUE(vehicle.Save(KQString("z:\\bastion.vcl")));
    const std::string saved = drive.Read('z', "bastion.vcl");
    for (const char* element : {"<Type>2</Type>", "<WeaponCount>2</WeaponCount>", "<BodyMass>0.5</BodyMass>",
                                "<KillEnergyForDeath>10000</KillEnergyForDeath>",
                                "<MaxHorizAngleMMTurret>90</MaxHorizAngleMMTurret>"}) {
        EXPECT_NE(saved.find(element), std::string::npos) << element;
    }
    VehicleFile back;
    // A value set before loading shows that Load replaces old state: angle 0 was never set on the
    // saved vehicle, so it must come back as 0 and not stay 15.
    back.SetTurretAngle(0, 15.0f);
    ASSERT_TRUE(back.Load(KQString("z:\\bastion.vcl")));
    EXPECT_EQ(Weapons(back), "1:bastion_shell.prj 0:coax.gun ");
    EXPECT_EQ(back.GetTreadsFile(), "bastion.trd");
    EXPECT_EQ(back.GetTurretAngle(0), 0.0f);
    EXPECT_EQ(back.GetTurretAngle(3), 90.0f);

    // The file name is part of the binary form, so its length shifts every offset worked out
    // below.
    vehicle.SetFileName(KQString("bastion.vcl"));
    std::stringstream stream;
    vehicle.Write(stream);
    EXPECT_EQ(stream.str().size(), vehicle.GetStreamSize());
    VehicleFile streamed;
    streamed.Read(stream);
    EXPECT_TRUE(stream);
    EXPECT_EQ(Weapons(streamed), Weapons(vehicle));
    EXPECT_EQ(streamed.GetBodyMass(), 0.5f);
    EXPECT_EQ(streamed.GetTurretAngle(3), 90.0f);

    // Types out of range read as none; a count the stream cannot hold fails.
    const std::string good = stream.str();
    // Eight bytes and the file name come before the type. With "bastion.vcl" (11 characters) the
    // type is at 19; the type, then two names of 11 characters, each behind a 4-byte length, put
    // the weapon count at 19 + 4 + 15 + 15 = 53.
    const std::size_t typeAt = 8 + vehicle.GetFileName().Length();
    const std::size_t countAt = typeAt + 4 + 4 + vehicle.GetModelName().Length() + 4 + vehicle.GetTreadsFile().Length();
    std::string badTypes = good;
    badTypes[typeAt] = 11;
    // The four bytes after the count are the first weapon's type.
    badTypes[countAt + 4] = 7;
    std::istringstream in(badTypes);
    VehicleFile odd;
    odd.Read(in);
    // A bad type is replaced, not treated as damage, so the stream must stay good.
    EXPECT_TRUE(in);
    EXPECT_EQ(odd.GetType(), kNumberOfVehicleTypes);
    EXPECT_EQ(odd.GetWeapon(0).mWeaponType, kNumberWeaponTypes);

    std::string badCount = good;
    // Sets the top byte of the little-endian count, turning 2 into 0x40000002, over a billion
    // entries. Read has to refuse it before making any.
    badCount[countAt + 3] = 0x40;
    std::istringstream countIn(badCount);
    ChannelCapture log;
    VehicleFile refused;
    refused.Read(countIn);
    EXPECT_TRUE(countIn.fail());
    EXPECT_EQ(refused.GetNumWeapons(), 0u);
}

}  // namespace
