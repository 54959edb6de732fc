// The equipment shipped in data/: every file loads, and the names the weapon sets and the
// vehicle give lead to files that exist.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/equipment/CombatModelFile.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/SpecialEffectsFile.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponAttachmentFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Answers an empty path when the source directory is unknown, which the test turns into a clear
// failure before it touches any file.
fs::path DataDir() {
    const std::string source = tavrin::test::SourceDir();
    return source.empty() ? fs::path() : fs::path(source) / "data";
}

template <typename File>
bool LoadSample(File& file, const fs::path& path) {
    // Reads straight from the source tree through a standard stream, so no drive or mod system is
    // needed. The defaults are set explicitly because LoadFromStream does not reset a data file. A
    // file that cannot be opened answers false without reaching the parser.
    std::ifstream in(path);
    file.SetDefaults();
    return in && file.LoadFromStream(in);
}

TEST(EquipmentSamples, EveryFileLoadsAndNamesExist) {
    const fs::path data = DataDir();
    ASSERT_FALSE(data.empty()) << "TAVRIN_SOURCE_DIR is not set";
    // Opened before the first load, so the check at the end covers the messages of all of them.
    tavrin::test::ChannelCapture log;

    CombatModelFile model;
    ASSERT_TRUE(LoadSample(model, data / "cmbtmodl.xml"));
    EXPECT_GT(model.GetValue(CombatModelFile::kChestFactor), 0.0f);

    int guns = 0, items = 0, projectiles = 0;
    // Visits the entries of equip/ itself and no subdirectories. Files with other extensions, such
    // as the .waf loaded further down, are passed over.
    for (const fs::directory_entry& entry : fs::directory_iterator(data / "equip")) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".gun") {
            GunFile gun;
            // EXPECT rather than ASSERT, so one bad file does not hide the others; the path in the
            // message tells which one failed.
            EXPECT_TRUE(LoadSample(gun, entry.path())) << entry.path();
            EXPECT_FALSE(gun.GetInfoToken().IsEmpty()) << entry.path();
            ++guns;
        } else if (extension == ".itm") {
            HandHeldItemFile item;
            EXPECT_TRUE(LoadSample(item, entry.path())) << entry.path();
            ++items;
        } else if (extension == ".prj") {
            ProjectileFile projectile;
            EXPECT_TRUE(LoadSample(projectile, entry.path())) << entry.path();
            ++projectiles;
        }
    }
    // Guns and projectiles have a lower limit and may grow freely. The items are counted exactly,
    // so a new .itm file needs this number changed.
    EXPECT_GE(guns, 3);
    EXPECT_EQ(items, 5);  // the grenade, the canister, the charge, the designator and the sensor
    EXPECT_GE(projectiles, 1);

    VehicleFile vehicle;
    ASSERT_TRUE(LoadSample(vehicle, data / "actor" / "bastion.vcl"));
    // Stops the test on a mismatch, so the loop below cannot pass merely because the vehicle has
    // no weapons.
    ASSERT_EQ(vehicle.GetNumWeapons(), 2u);
    for (std::uint32_t i = 0; i < vehicle.GetNumWeapons(); ++i) {
        EXPECT_TRUE(fs::exists(data / "equip" / vehicle.GetWeapon(i).mFileName.CStr())) << i;
    }

    for (const char* name : {"kr_01_no_restrictions.wsf", "npc_rifleman.wsf", "player_rifleman.wsf"}) {
        WeaponSetFile set;
        ASSERT_TRUE(LoadSample(set, data / "kits" / name)) << name;
        for (std::uint32_t slot = 0; slot < set.GetNumSlots(); ++slot) {
            std::uint32_t total = 0;
            for (std::uint32_t i = 0; i < set.GetNumItems(slot); ++i) {
                total += set.GetItem(slot, i).mPercentage;
                EXPECT_TRUE(fs::exists(data / "equip" / set.GetItem(slot, i).mName.CStr())) << name;
            }
            // The percentages of one slot may add up to less than 100 but not more: 60 and 30
            // pass, 60 and 50 make 110 and fail.
            EXPECT_LE(total, 100u) << name << " slot " << slot;
        }
    }
    // Every weapon with attachments is a gun of equip/.
    WeaponAttachmentFile attachments;
    ASSERT_TRUE(LoadSample(attachments, data / "equip" / "weapon_attachments.waf"));
    EXPECT_GE(attachments.GetNumWeapons(), 3u);
    for (std::uint32_t i = 0; i < attachments.GetNumWeapons(); ++i) {
        // The attachment file names a weapon without its extension, whereas the weapon sets and
        // the vehicle give full file names, so ".gun" is added here.
        const std::string gun = std::string(attachments.GetWeapon(i).mWeaponName.CStr()) + ".gun";
        EXPECT_TRUE(fs::exists(data / "equip" / gun)) << gun;
    }

    SpecialEffectsFile effects;
    ASSERT_TRUE(LoadSample(effects, data / "effects" / "special_effects.xml"));
    EXPECT_EQ(effects.GetBulletImpact(5), "stone_hit.cbo");
    EXPECT_EQ(effects.GetBulletImpact(10), "") << "an impact class the sample map does not use names no file";
    EXPECT_EQ(effects.GetNumComboEffects(), 2u);
    // A load can succeed and still complain; an empty log shows that none of the files above did.
    EXPECT_EQ(log.Text(), "");
}

}  // namespace
