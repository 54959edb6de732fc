// Weapon attachments: attachments read from elements named by their id, lower-cased
// names, the saved form, FindWeapon's first match and empty record, and the binary form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/equipment/WeaponAttachmentFile.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// "weapon[id:name@point ...]" per weapon, in list order.
std::string Listing(const WeaponAttachmentFile& file) {
    std::string out;
    for (std::uint32_t w = 0; w < file.GetNumWeapons(); ++w) {
        const WeaponAttachments& weapon = file.GetWeapon(w);
        out += std::string(weapon.mWeaponName.CStr()) + "[";
        for (const WeaponAttachment& a : weapon.mAttachments) {
            out += std::to_string(a.mID) + ":" + a.mName.CStr() + "@" + a.mPoint.CStr() + " ";
        }
        out += "]";
    }
    return out;
}

// Returns the loader's result and fills the caller's object, so a test can put old content in the
// file first and see what loading does to it.
bool LoadText(WeaponAttachmentFile& file, const std::string& children) {
    std::istringstream in("<WeaponAttachmentFile>" + children + "</WeaponAttachmentFile>");
    return file.LoadFromStream(in);
}

TEST(WeaponAttachmentFile, Defaults) {
    const WeaponAttachmentFile file;
    EXPECT_EQ(file.GetVersion(), 1.0f);
    EXPECT_EQ(file.GetNumWeapons(), 0u);
    EXPECT_EQ(file.GetClassID(), 158);
}

TEST(WeaponAttachmentFile, AttachmentElements) {
    struct Case {
        const char* children;
        std::string listing;
    };
    // The element name under a weapon is the attachment's id, and the weapon's own name keeps its
    // case while Name and Point are lowered. An element with neither attribute still makes an
    // attachment, as 7 does. VersionNumber is not taken for a weapon, and a repeated weapon name
    // makes a second entry instead of adding to the first.
    const std::vector<Case> cases = {
        {"<harrow_k7><3 Name=\"Scope_X4\" Point=\"Rail_Top\"/></harrow_k7>", "harrow_k7[3:scope_x4@rail_top ]"},
        // The id keeps 8 bits; a name that is no number reads as 0.
        {"<Lancet_SR><256 Name=\"a\" Point=\"b\"/><x Name=\"c\" Point=\"d\"/><7/></Lancet_SR>",
         "Lancet_SR[0:a@b 0:c@d 7:@ ]"},
        // Only Name and Point are taken, in any order.
        {"<v><1 Other=\"x\" Point=\"Muzzle\" Name=\"Supp\"/></v>", "v[1:supp@muzzle ]"},
        {"<VersionNumber>2.5</VersionNumber>", ""},
        {"<empty/><empty><0 Name=\"n\" Point=\"p\"/></empty>", "empty[]empty[0:n@p ]"},
    };
    for (const Case& c : cases) {
        WeaponAttachmentFile file;
        // Loading must replace the list: if it only appended, "stale[]" would lead each listing.
        file.AddWeapon(KQString("stale"));
        ASSERT_TRUE(LoadText(file, c.children)) << c.children;
        EXPECT_EQ(Listing(file), c.listing) << c.children;
    }
    // Listing does not show the version, so it is checked on a load of its own.
    WeaponAttachmentFile versioned;
    ASSERT_TRUE(LoadText(versioned, "<VersionNumber>2.5</VersionNumber>"));
    EXPECT_EQ(versioned.GetVersion(), 2.5f);
}

TEST(WeaponAttachmentFile, FindWeaponTakesTheFirstAndAnswersAnEmptyRecord) {
    WeaponAttachmentFile file;
    ASSERT_TRUE(LoadText(file, "<g><1 Name=\"first\" Point=\"p\"/></g><g><2 Name=\"second\" Point=\"p\"/></g>"));
    EXPECT_EQ(file.FindWeapon(KQString("g")).mAttachments[0].mName, "first");

    ChannelCapture log;
    AssertRecorder asserts;
    // Names are compared with case, so "G" misses the "g" entries.
    const WeaponAttachments& none = file.FindWeapon(KQString("G"));
    EXPECT_TRUE(none.mWeaponName.IsEmpty());
    EXPECT_EQ(none.mAttachments.Size(), 0u);
    // Each miss answers with the same shared record, so the addresses match. This second miss also
    // raises the second of the two asserts counted below.
    EXPECT_EQ(&none, &file.FindWeapon(KQString("missing")));
    EXPECT_NE(log.Text().find("Can't find weapon G in the attachment array\n"), std::string::npos);
    EXPECT_EQ(asserts.Count(), 2u);

    // With the first "g" gone, the second moves to index 0.
    file.RemoveWeapon(0);
    EXPECT_EQ(Listing(file), "g[2:second@p ]");
    // An index past the end is ignored and the remaining weapon stays.
    file.RemoveWeapon(5);
    EXPECT_EQ(file.GetNumWeapons(), 1u);
}

TEST(WeaponAttachmentFile, SaveAndLoad) {
    // One file has the wrong root and one is cut off before its closing tags. The absent.waf
    // loaded further down is left out on purpose, to give the failure to open.
    DataDrive drive({{"wrong.waf", "<WeaponAttachments/>"}, {"broken.waf", "<WeaponAttachmentFile><a>"}});
    WeaponAttachmentFile file;
    // AddWeapon returns the new weapon's index, which AddAttachment needs to find its list.
    const std::uint32_t gun = file.AddWeapon(KQString("harrow_k7"));
    file.AddAttachment(gun, 3, KQString("Scope_X4"), KQString("RAIL"));
    file.AddWeapon(KQString("vesper_p9"));
    ASSERT_TRUE(file.Save(KQString("z:\\attachments.waf")));
    // The whole text is compared, so the tabs, the spaces around "=", the six decimals of the
    // version and the lowered names are all part of the format. A weapon without attachments
    // becomes a single closed element, which the load below reads back as an empty list.
    EXPECT_EQ(drive.Read('z', "attachments.waf"),
              "<WeaponAttachmentFile>\n"
              "\t<VersionNumber>1.000000</VersionNumber>\n"
              "\t<harrow_k7>\n"
              "\t\t<3 Name = \"scope_x4\" Point = \"rail\"/>\n"
              "\t</harrow_k7>\n"
              "\t<vesper_p9/>\n"
              "</WeaponAttachmentFile>\n");
    WeaponAttachmentFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\attachments.waf")));
    EXPECT_EQ(Listing(back), "harrow_k7[3:scope_x4@rail ]vesper_p9[]");

    ChannelCapture log;
    for (const char* name : {"wrong.waf", "broken.waf", "absent.waf"}) {
        WeaponAttachmentFile failed;
        failed.AddWeapon(KQString("stale"));
        EXPECT_FALSE(failed.Load(KQString(name))) << name;
        // A failed text load leaves the list empty, whether the file is missing, malformed or has
        // the wrong root. The binary Read differs: when it fails, it keeps the old list.
        EXPECT_EQ(failed.GetNumWeapons(), 0u) << name;
    }
    EXPECT_NE(log.Text().find("WeaponAttachmentFile: Invalid XML root node"), std::string::npos);
    EXPECT_NE(log.Text().find("WeaponAttachmentFile: Could not open file absent.waf"), std::string::npos);
}

TEST(WeaponAttachmentFile, BinaryForm) {
    WeaponAttachmentFile file;
    file.SetFileName(KQString("weapon_attachments.waf"));
    const std::uint32_t gun = file.AddWeapon(KQString("harrow_k7"));
    file.AddAttachment(gun, 3, KQString("scope"), KQString("rail"));
    // An id above 127 shows that the byte is handled as unsigned; read as signed, 200 would come
    // back as -56.
    file.AddAttachment(gun, 200, KQString("grip"), KQString("under"));
    file.AddWeapon(KQString("bare"));
    std::stringstream stream;
    file.Write(stream);
    // Base 8 + 22, count 4, "harrow_k7" 9 + 8, two attachments 5+4+9 and 4+5+9, "bare" 4 + 8.
    EXPECT_EQ(file.GetStreamSize(), 30u + 4 + 17 + 18 + 18 + 12);
    // The sum above is 99 bytes. GetStreamSize is worked out apart from Write, so both have to
    // change together when a field is added.
    EXPECT_EQ(stream.str().size(), file.GetStreamSize());
    const std::string good = stream.str();

    WeaponAttachmentFile back;
    back.Read(stream);
    EXPECT_TRUE(stream);
    EXPECT_EQ(Listing(back), Listing(file));
    EXPECT_EQ(back.GetFileName(), "weapon_attachments.waf");

    // Zero weapons empties a file that held some.
    WeaponAttachmentFile none;
    std::stringstream emptyForm;
    none.Write(emptyForm);
    back.Read(emptyForm);
    EXPECT_TRUE(emptyForm);
    EXPECT_EQ(back.GetNumWeapons(), 0u);

    // Damaged forms fail the stream and leave the lists as they were.
    const std::size_t countAt = 30;
    std::string hugeCount = good;
    // The top byte of the little-endian weapon count: 2 becomes 0x7F000002.
    hugeCount[countAt + 3] = 0x7F;
    std::string hugeAttachments = good;
    // Past the weapon count (4), the name length (4) and "harrow_k7" (9) comes that weapon's
    // attachment count, at offset 47. Its third byte set to 0x10 turns 2 into 0x100002, or 1048578
    // attachments.
    hugeAttachments[countAt + 4 + 4 + 9 + 2] = 0x10;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The short form lacks only the last byte of the final attachment count. By then "harrow_k7"
    // has been read in full, so "kept" survives only if Read puts nothing in place until the whole
    // form has been read.
    const std::vector<Case> cases = {
        {"weapon count", hugeCount},
        {"attachment count", hugeAttachments},
        {"short", good.substr(0, good.size() - 1)},
    };
    ChannelCapture log;
    for (const Case& c : cases) {
        WeaponAttachmentFile target;
        target.AddWeapon(KQString("kept"));
        std::istringstream in(c.bytes);
        target.Read(in);
        EXPECT_TRUE(in.fail()) << c.what;
        EXPECT_EQ(Listing(target), "kept[]") << c.what;
    }
}

}  // namespace
