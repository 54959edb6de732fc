// Projectiles and hand-held items: the info token derived from the name token, the
// elements handed to the embedded explosion, saving, and the binary forms with damage.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// Works for both file types, as each offers LoadFromStream; the root has to be the one that type
// expects. A failed load is recorded without stopping, so the caller still gets an object, and the
// children in the message tell which case it was.
template <typename File>
File LoadText(const std::string& root, const std::string& children) {
    File file;
    std::istringstream in("<" + root + ">" + children + "</" + root + ">");
    EXPECT_TRUE(file.LoadFromStream(in)) << children;
    return file;
}

TEST(EquipmentTokens, InfoTokenFollowsTheNameToken) {
    struct Case {
        const char* children;
        const char* info;
    };
    // The info token is "IN" plus the name from its first underscore on: PRJ_LOBBER_40 gives
    // IN_LOBBER_40. Without an underscore nothing is derived. An info token already present is
    // kept, so in the last case A_B_C gives IN_B_C and the later X_Y changes nothing, while an
    // explicit InfoToken element replaces a derived one.
    const std::vector<Case> cases = {
        {"<NameToken>PRJ_LOBBER_40</NameToken>", "IN_LOBBER_40"},
        {"<NameToken>PRJ_LOBBER</NameToken><InfoToken>IN_OTHER</InfoToken>", "IN_OTHER"},
        {"<InfoToken>IN_FIRST</InfoToken><NameToken>PRJ_LOBBER</NameToken>", "IN_FIRST"},
        {"<NameToken>LOBBER</NameToken>", ""},
        {"<NameToken>A_B_C</NameToken><NameToken>X_Y</NameToken>", "IN_B_C"},
    };
    for (const Case& c : cases) {
        // Both types must follow the same rule, so every case runs through each of them.
        EXPECT_EQ(LoadText<ProjectileFile>("ProjectileFile", c.children).GetInfoToken(), c.info) << c.children;
        EXPECT_EQ(LoadText<HandHeldItemFile>("HandHeldItemFile", c.children).GetInfoToken(), c.info) << c.children;
    }
}

TEST(ProjectileFile, DefaultsAndElements) {
    const ProjectileFile defaults;
    // 2.1 has no exact binary form and is compared with a tolerance; 20 is exact, so the velocity
    // can use plain equality.
    EXPECT_FLOAT_EQ(defaults.GetVersion(), 2.1f);
    EXPECT_EQ(defaults.GetType(), kProjectileType_Ballistic);
    EXPECT_EQ(defaults.GetInitialVelocity(), 20.0f);
    EXPECT_EQ(defaults.GetIconIndex(), -1);
    EXPECT_FALSE(defaults.GetDetonateOnImpact());
    EXPECT_EQ(defaults.GetClassID(), 113);

    struct Case {
        const char* children;
        bool detonate;
        float blastRadius;
        std::int32_t icon;
    };
    // The flag is read as a number: 2 counts as true and the word TRUE as false. Mission files
    // differ here, since only 1 is true in them. The unknown element in the last case must not
    // make the load fail.
    const std::vector<Case> cases = {
        {"<DetonateOnImpact>2</DetonateOnImpact>", true, 0.0f, -1},
        {"<DetonateOnImpact>TRUE</DetonateOnImpact>", false, 0.0f, -1},
        {"<BlastRadius>6</BlastRadius><IconNdx>4</IconNdx><Unknown>1</Unknown>", false, 6.0f, 4},
    };
    for (const Case& c : cases) {
        const ProjectileFile file = LoadText<ProjectileFile>("ProjectileFile", c.children);
        EXPECT_EQ(file.GetDetonateOnImpact(), c.detonate) << c.children;
        // BlastRadius stands directly under the projectile's root but ends up in the embedded
        // explosion, which is where it has to be looked up.
        EXPECT_EQ(file.GetExplosionData().GetBlastRadius(), c.blastRadius) << c.children;
        EXPECT_EQ(file.GetIconIndex(), c.icon) << c.children;
    }
}

TEST(ProjectileFile, SaveLoadAndStream) {
    DataDrive drive;
    ProjectileFile file;
    file.SetType(kProjectileType_DumbMissile);
    file.SetNameToken(KQString("PRJ_LOBBER_40"));
    file.SetModelFileName(KQString("lobber_round.pob"));
    file.SetWeight(0.25f);
    file.SetDetonateOnImpact(true);
    file.SetInitialVelocity(76.0f);
    file.SetIconIndex(3);
    file.EditExplosionData().SetBlastRadius(5.0f);
    file.EditExplosionData().SetVisualType(1);

    ProjectileFile defaults;
    ASSERT_TRUE(defaults.Save(KQString("z:\\default.prj")));
    const std::string saved = drive.Read('z', "default.prj");
    // These show how values are written: numbers in their shortest form, flags as 0 or 1, and an
    // empty text as an empty element instead of being left out.
    for (const char* element : {"<VersionNumber>2.1</VersionNumber>", "<Type>0</Type>", "<NameToken/>",
                                "<Weight>0</Weight>", "<DetonateOnImpact>0</DetonateOnImpact>",
                                "<InitialVelocity>20</InitialVelocity>"}) {
        EXPECT_NE(saved.find(element), std::string::npos) << element;
    }

    ASSERT_TRUE(file.Save(KQString("z:\\lobber.prj")));
    ProjectileFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\lobber.prj")));
    EXPECT_EQ(back.GetType(), kProjectileType_DumbMissile);
    EXPECT_EQ(back.GetInfoToken(), "");  // the saved empty "InfoToken" follows the name and wins
    EXPECT_TRUE(back.GetDetonateOnImpact());
    EXPECT_EQ(back.GetInitialVelocity(), 76.0f);
    EXPECT_EQ(back.GetIconIndex(), 3);
    // The squared radius is not an element of its own but follows from the radius that was read: 5
    // * 5 = 25.
    EXPECT_EQ(back.GetExplosionData().GetBlastRadiusSquared(), 25.0f);

    // The name is part of the binary form, so setting it makes the size check cover a text of some
    // length and moves the fields behind it.
    file.SetFileName(KQString("lobber.prj"));
    std::stringstream stream;
    file.Write(stream);
    EXPECT_EQ(stream.str().size(), file.GetStreamSize());
    ProjectileFile streamed;
    streamed.Read(stream);
    EXPECT_TRUE(stream);
    EXPECT_EQ(streamed.GetType(), kProjectileType_DumbMissile);
    EXPECT_EQ(streamed.GetModelFileName(), "lobber_round.pob");
    EXPECT_EQ(streamed.GetIconIndex(), 3);
    EXPECT_EQ(streamed.GetExplosionData().GetVisualType(), 1);

    // A type past the two kinds is refused.
    std::string damaged = stream.str();
    // The type comes after two four-byte values and the name, so with the ten characters of
    // "lobber.prj" its lowest byte is at 18. The string still holds the whole form, although the
    // read above has already consumed the stream.
    damaged[8 + file.GetFileName().Length()] = 2;
    std::istringstream in(damaged);
    ChannelCapture log;
    ProjectileFile refused;
    refused.Read(in);
    EXPECT_TRUE(in.fail());
    // The refused value is not stored; the type stays at its default.
    EXPECT_EQ(refused.GetType(), kProjectileType_Ballistic);

    std::ostringstream listing;
    file.Print(listing);
    EXPECT_NE(listing.str().find("Type: Dumb Missile\n"), std::string::npos);
    EXPECT_NE(listing.str().find("Visual Explosion Type: Frag Grenade\n"), std::string::npos);
}

TEST(HandHeldItemFile, DefaultsSaveAndStream) {
    DataDrive drive({{"wrong.itm", "<ProjectileFile/>"}});
    const HandHeldItemFile only = LoadText<HandHeldItemFile>("HandHeldItemFile", "<NameToken>ITM_FLARE</NameToken>");
    EXPECT_EQ(only.GetInfoToken(), "IN_FLARE");
    EXPECT_EQ(only.GetWeight(), 0.0f);
    EXPECT_EQ(only.GetIconIndex(), -1);
    EXPECT_EQ(only.GetItemType(), -1);
    EXPECT_EQ(only.GetExplosionData().GetBackZone().mLength, 1.0f);
    EXPECT_EQ(only.GetClassID(), 111);

    HandHeldItemFile defaults;
    ASSERT_TRUE(defaults.Save(KQString("z:\\default.itm")));
    const std::string saved = drive.Read('z', "default.itm");
    // Unlike projectiles, items write their numbers with six decimals, so the expected texts of
    // the two tests cannot be shared.
    for (const char* element : {"<VersionNumber>1.100000</VersionNumber>", "<NameToken/>", "<InfoToken/>",
                                "<ModelFileName/>", "<Weight>0.000000</Weight>", "<Type>-1</Type>"}) {
        EXPECT_NE(saved.find(element), std::string::npos) << element;
    }

    HandHeldItemFile item;
    item.SetNameToken(KQString("ITM_THUMPER"));
    item.SetWeight(0.6f);
    item.SetIconIndex(9);
    item.SetItemType(2);
    item.EditExplosionData().SetDirectional(true);
    // EditCoefficients hands out a pointer into the item's own explosion, so the assignment
    // changes the item itself. Entry 3 is read back after the save to show that the index
    // survives.
    item.EditExplosionData().EditCoefficients(3)->mK1 = 40.0f;
    ASSERT_TRUE(item.Save(KQString("z:\\thumper.itm")));
    HandHeldItemFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\thumper.itm")));
    EXPECT_EQ(back.GetIconIndex(), 9);
    EXPECT_EQ(back.GetItemType(), 2);
    EXPECT_EQ(back.GetExplosionData().GetCoefficients(3).mK1, 40.0f);

    std::stringstream stream;
    item.Write(stream);
    // No file name was set on this item, so the size has to be right for an empty name too.
    EXPECT_EQ(stream.str().size(), item.GetStreamSize());
    HandHeldItemFile streamed;
    streamed.Read(stream);
    EXPECT_TRUE(stream);
    EXPECT_EQ(streamed.GetNameToken(), "ITM_THUMPER");
    EXPECT_EQ(streamed.GetItemType(), 2);
    EXPECT_TRUE(streamed.GetExplosionData().IsDirectional());

    ChannelCapture log;
    // Only the last byte is missing, the hardest cut to notice: every field but the final one can
    // be read in full.
    std::istringstream cut(stream.str().substr(0, stream.str().size() - 1));
    HandHeldItemFile damaged;
    damaged.Read(cut);
    EXPECT_TRUE(cut.fail());
    // The file is well-formed XML and belongs to the other equipment type, so it is the root name
    // alone that refuses it.
    EXPECT_FALSE(damaged.Load(KQString("wrong.itm")));
    EXPECT_NE(log.Text().find("HandHeldItemFile: Invalid XML root node\n"), std::string::npos);

    std::ostringstream listing;
    item.Print(listing);
    EXPECT_NE(listing.str().find("Hand Held Item Type: 2\n"), std::string::npos);
    // The listing must close with a rule of 64 asterisks and a line end, 65 characters together.
    EXPECT_EQ(listing.str().substr(listing.str().size() - 65), std::string(64, '*') + "\n");
}

}  // namespace
