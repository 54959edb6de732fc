// The special effects file: defaults, indexed elements by exact name, combo effects
// appended in document order, and the saved form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/equipment/SpecialEffectsFile.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;
using Medium = SpecialEffectsFile::Medium;

// Joins the combo effects in list order with a blank after each, the last included, so one string
// comparison checks count, order and names together. Three effects a, b and c give "a b c "; an
// empty list gives "".
std::string Combos(const SpecialEffectsFile& file) {
    std::string out;
    for (std::uint32_t i = 0; i < file.GetNumComboEffects(); ++i) out += std::string(file.GetComboEffect(i).CStr()) + " ";
    return out;
}

// The defaults are set first because callers load several texts into one object: each text then
// starts from the defaults, whatever the text before it stored. The answer is the loader's own, so
// a caller has to check it.
bool LoadText(SpecialEffectsFile& file, const std::string& children) {
    file.SetDefaults();
    std::istringstream in("<SpecialEffectsFile>" + children + "</SpecialEffectsFile>");
    return file.LoadFromStream(in);
}

// Both list ends are pinned here. Bullet impact 10 is a real entry whose default is empty, while
// 11 lies past the list; both answer "", and only setting entry 10 tells them apart, as the next
// test does. Explosions run from 0 to 13 in each medium, so 14 answers the empty name instead of
// failing.
TEST(SpecialEffectsFile, Defaults) {
    const SpecialEffectsFile file;
    EXPECT_EQ(file.GetNamedEffect(SpecialEffectsFile::kMuzzleFlash), "");
    EXPECT_EQ(file.GetNamedEffect(SpecialEffectsFile::kTracerEffect), "default_tracer.eft");
    EXPECT_EQ(file.GetNamedEffect(SpecialEffectsFile::kAT4LingeringSmokeEffect), "maaws_forward_blast.cbo");
    EXPECT_EQ(file.GetNamedEffect(SpecialEffectsFile::kHumanRainSplash), "rain_hit.cbo");
    EXPECT_EQ(file.GetNamedEffect(24), "");
    EXPECT_STREQ(SpecialEffectsFile::GetNamedEffectElement(23), "HumanRainSplash");
    EXPECT_EQ(file.GetBulletImpact(3), "spark_hit.cbo");
    EXPECT_EQ(file.GetBulletImpact(8), "water_bullet_hit.cbo");
    EXPECT_EQ(file.GetBulletImpact(10), "");
    EXPECT_EQ(file.GetBulletImpact(11), "");
    EXPECT_EQ(file.GetExplosion(SpecialEffectsFile::kAir, 13), "defualt_explosion.cbo");
    EXPECT_EQ(file.GetExplosion(SpecialEffectsFile::kGround, 0), "defualt_explosion.cbo");
    EXPECT_EQ(file.GetExplosion(SpecialEffectsFile::kWater, 7), "water_grenade_hit.cbo");
    EXPECT_EQ(file.GetExplosion(SpecialEffectsFile::kWater, 14), "");
    EXPECT_EQ(file.GetNumComboEffects(), 0u);
}

TEST(SpecialEffectsFile, ElementsByExactName) {
    // Each row holds the child elements and what four lookups must answer afterwards. Entries the
    // row does not set are expected at their defaults, so an element stored under a wrong index
    // shows up as well.
    struct Case {
        const char* children;
        const char* bulletImpact10;
        const char* air13;
        const char* water0;
        std::string combos;
    };
    // The combo rows traced: ComboEffect0, 1 and 0 arrive at counts 0, 1 and 2, so all are
    // appended and the repeated 0 replaces nothing. In the last row 5 exceeds count 0 and is
    // dropped, 0 is appended, then 2 exceeds count 1 and is dropped, which leaves "a ".
    const std::vector<Case> cases = {
        {"<BulletImpact10>mud.cbo</BulletImpact10>", "mud.cbo", "defualt_explosion.cbo", "water_grenade_hit.cbo", ""},
        // Indices past the lists, leading zeros and no digits name nothing.
        {"<BulletImpact11>x</BulletImpact11><ExplosionAir14>x</ExplosionAir14><ExplosionWater00>x</ExplosionWater00>"
         "<ExplosionAir>x</ExplosionAir><BulletImpact-1>x</BulletImpact-1>",
         "", "defualt_explosion.cbo", "water_grenade_hit.cbo", ""},
        {"<ExplosionAir13>air.cbo</ExplosionAir13><ExplosionWater0>splash.cbo</ExplosionWater0>", "", "air.cbo",
         "splash.cbo", ""},
        // Combo effects append in document order while their number is at most the count so far.
        {"<ComboEffect0>a</ComboEffect0><ComboEffect1>b</ComboEffect1><ComboEffect0>c</ComboEffect0>", "",
         "defualt_explosion.cbo", "water_grenade_hit.cbo", "a b c "},
        {"<ComboEffect5>late</ComboEffect5><ComboEffect0>a</ComboEffect0><ComboEffect2>far</ComboEffect2>", "",
         "defualt_explosion.cbo", "water_grenade_hit.cbo", "a "},
    };
    SpecialEffectsFile file;
    for (const Case& c : cases) {
        // An element that names nothing does not fail the load; it is passed over, so even the row
        // of bad names must load.
        ASSERT_TRUE(LoadText(file, c.children)) << c.children;
        EXPECT_EQ(file.GetBulletImpact(10), c.bulletImpact10) << c.children;
        EXPECT_EQ(file.GetExplosion(SpecialEffectsFile::kAir, 13), c.air13) << c.children;
        EXPECT_EQ(file.GetExplosion(SpecialEffectsFile::kWater, 0), c.water0) << c.children;
        EXPECT_EQ(Combos(file), c.combos) << c.children;
    }
}

TEST(SpecialEffectsFile, LoadTwiceKeepsTheListSizes) {
    DataDrive drive({{"fx.xml", "<SpecialEffectsFile><TracerEffect>red.eft</TracerEffect></SpecialEffectsFile>"},
                     {"wrong.xml", "<Effects/>"}});
    SpecialEffectsFile file;
    // The second round guards against defaults being appended to lists that are already filled.
    // Impact 11 and ground explosion 14 would then answer a name instead of "".
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(file.Load(KQString("fx.xml")));
        EXPECT_EQ(file.GetNamedEffect(SpecialEffectsFile::kTracerEffect), "red.eft");
        EXPECT_EQ(file.GetNamedEffect(SpecialEffectsFile::kDustEffect), "dust_hit.cbo");
        EXPECT_EQ(file.GetBulletImpact(9), "dust_hit.cbo");
        EXPECT_EQ(file.GetBulletImpact(11), "");
        EXPECT_EQ(file.GetExplosion(SpecialEffectsFile::kGround, 13), "defualt_explosion.cbo");
        EXPECT_EQ(file.GetExplosion(SpecialEffectsFile::kGround, 14), "");
    }
    ChannelCapture log;
    EXPECT_FALSE(file.Load(KQString("wrong.xml")));
    // The failed load does not keep red.eft from the round before: the object is back at its
    // defaults, so a caller cannot count on the old contents after a false answer.
    EXPECT_EQ(file.GetNamedEffect(SpecialEffectsFile::kTracerEffect), "default_tracer.eft");
    EXPECT_NE(log.Text().find("SpecialEffectsFile: Invalid XML root node"), std::string::npos);
}

TEST(SpecialEffectsFile, SaveWritesEveryEntryAndReadsBack) {
    DataDrive drive;
    SpecialEffectsFile file;
    file.SetNamedEffect(SpecialEffectsFile::kMuzzleFlash, KQString("flash.eft"));
    file.AddComboEffect(KQString("one.cbo"));
    file.AddComboEffect(KQString("two.cbo"));
    ASSERT_TRUE(file.Save(KQString("z:\\fx.xml")));
    const std::string text = drive.Read('z', "fx.xml");
    // With a start position of 0, rfind can match only at the very beginning, so this pins the
    // root, the tab and the first element.
    EXPECT_EQ(text.rfind("<SpecialEffectsFile>\n\t<MuzzleFlash>flash.eft</MuzzleFlash>\n", 0), 0u);
    // Each list in its order: impacts, then air, ground and water explosions, then combos.
    const std::size_t impact = text.find("<BulletImpact10");
    const std::size_t air = text.find("<ExplosionAir13>");
    const std::size_t ground = text.find("<ExplosionGround0>");
    const std::size_t water = text.find("<ExplosionWater13>");
    const std::size_t combo = text.find("<ComboEffect1>two.cbo</ComboEffect1>");
    // Only the last position needs this check. A missing text gives npos, the largest value, so a
    // missing impact, air, ground or water entry already fails the comparison that has it on the
    // left.
    ASSERT_NE(combo, std::string::npos);
    EXPECT_LT(impact, air);
    EXPECT_LT(air, ground);
    EXPECT_LT(ground, water);
    EXPECT_LT(water, combo);
    EXPECT_EQ(text.find("VersionNumber"), std::string::npos);

    SpecialEffectsFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\fx.xml")));
    for (std::uint32_t i = 0; i < SpecialEffectsFile::kNumNamedEffects; ++i) {
        EXPECT_EQ(back.GetNamedEffect(i), file.GetNamedEffect(i)) << i;
    }
    // Entry 10 was never set, yet it is written, and it must come back empty.
    EXPECT_EQ(back.GetBulletImpact(10), "");
    EXPECT_EQ(Combos(back), "one.cbo two.cbo ");
}

}  // namespace
