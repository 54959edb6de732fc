// Weapon sets and kit restrictions: items by position of their attributes, the saved
// form, list editing, the weighted pick over a seeded generator, and the binary form.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "core/math/KQRandom.h"
#include "data/equipment/WeaponSetFile.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// Prints each item of one slot as percentage, name and count, with the name running straight into
// the "x": 25 percent of two Harrow_K7.gun gives "25:Harrow_K7.gunx2 ".
std::string Items(const WeaponSetFile& set, std::uint32_t slot) {
    std::string out;
    for (std::uint32_t i = 0; i < set.GetNumItems(slot); ++i) {
        const WeaponSetItem& item = set.GetItem(slot, i);
        out += std::to_string(item.mPercentage) + ":" + item.mName.CStr() + "x" + std::to_string(item.mCount) + " ";
    }
    return out;
}

// Takes the whole document, root element included, and hands back the loader's result.
bool LoadText(WeaponSetFile& set, const std::string& xml) {
    std::istringstream in(xml);
    return set.LoadFromStream(in);
}

TEST(WeaponSetFile, Defaults) {
    const WeaponSetFile set;
    EXPECT_EQ(set.GetVersion(), 1.0f);
    EXPECT_EQ(set.GetNumSlots(), 5u);
    for (std::uint32_t slot = 0; slot < 5; ++slot) EXPECT_EQ(set.GetNumItems(slot), 0u);
    EXPECT_TRUE(set.GetDisplayName().IsEmpty());
    // -1 stands for no id. Saving leaves the DisplayNameId element out for it, and loading a file
    // without that element gives -1 again.
    EXPECT_EQ(set.GetDisplayNameId(), -1);
    EXPECT_EQ(set.GetClassID(), 157);
    EXPECT_STREQ(WeaponSetFile::GetSlotName(4), "ExtraSlot3");
}

TEST(WeaponSetFile, ItemsAreReadByAttributePosition) {
    struct Case {
        const char* slots;
        std::uint32_t slot;
        std::string items;
    };
    // The element name is the percentage, the first attribute the item name and the second the
    // count, whatever the attributes are called. Text without digits reads as 0, so <a> has
    // percentage 0. The percentage keeps 8 bits (300 - 256 = 44) and the count 16 (65537 - 65536 =
    // 1). A second Primary adds to the first one's items, and an element that names no slot does
    // not fail the load.
    const std::vector<Case> cases = {
        {"<Primary><25 name=\"Harrow_K7.gun\" count=\"2\"/></Primary>", 0, "25:Harrow_K7.gunx2 "},
        // Count first: the count's text is the name, the name's text (no digits) the count.
        {"<Secondary><40 count=\"3\" name=\"vesper.gun\"/></Secondary>", 1, "40:3x0 "},
        {"<Primary><a b=\"x.gun\" c=\"1\"/></Primary>", 0, "0:x.gunx1 "},
        {"<Primary><300 name=\"wrap.gun\" count=\"65537\"/></Primary>", 0, "44:wrap.gunx1 "},
        // Fewer than two attributes: no item.
        {"<Primary><50 name=\"half.gun\"/><50/><20 name=\"ok.gun\" count=\"1\"/></Primary>", 0, "20:ok.gunx1 "},
        {"<Primary><10 name=\"a\" count=\"1\"/></Primary><Secondary/><Primary><20 name=\"b\" count=\"2\"/></Primary>", 0,
         "10:ax1 20:bx2 "},
        {"<ExtraSlot3><5 name=\"smoke.itm\" count=\"4\"/></ExtraSlot3><Tertiary><5 name=\"x\" count=\"1\"/></Tertiary>",
         4, "5:smoke.itmx4 "},
    };
    for (const Case& c : cases) {
        WeaponSetFile set;
        ASSERT_TRUE(LoadText(set, std::string("<WeaponSetFile>") + c.slots + "</WeaponSetFile>")) << c.slots;
        EXPECT_EQ(Items(set, c.slot), c.items)
            << c.slots;
    }
}

TEST(WeaponSetFile, SaveAndLoad) {
    DataDrive drive({{"wrong.wsf", "<WeaponSet/>"}, {"broken.wsf", "<WeaponSetFile><Primary>"}});
    WeaponSetFile set;
    set.SetDisplayName(KQString("Scouts"));
    // The arguments run slot, name, count, percentage, while the listing prints the percentage
    // first.
    set.AddItem(0, KQString("Harrow_K7.gun"), 2, 25);
    set.AddItem(2, KQString("frag.itm"), 3, 100);
    ASSERT_TRUE(set.Save(KQString("z:\\scouts.wsf")));
    const std::string text = drive.Read('z', "scouts.wsf");
    // Slots without items are not written, and item names are lowered in the file, so the set
    // loaded below has "harrow_k7.gun" where "Harrow_K7.gun" was added.
    EXPECT_EQ(text,
              "<WeaponSetFile>\n"
              "\t<VersionNumber>1.000000</VersionNumber>\n"
              "\t<DisplayName>Scouts</DisplayName>\n"
              "\t<Primary>\n\t\t<25 name = \"harrow_k7.gun\" count = \"2\"/>\n\t</Primary>\n"
              "\t<ExtraSlot1>\n\t\t<100 name = \"frag.itm\" count = \"3\"/>\n\t</ExtraSlot1>\n"
              "</WeaponSetFile>\n");
    WeaponSetFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\scouts.wsf")));
    EXPECT_EQ(Items(back, 0), "25:harrow_k7.gunx2 ");
    EXPECT_EQ(Items(back, 2), "100:frag.itmx3 ");
    EXPECT_EQ(back.GetDisplayNameId(), -1);

    set.SetDisplayNameId(12);
    ASSERT_TRUE(set.Save(KQString("z:\\scouts.wsf")));
    EXPECT_NE(drive.Read('z', "scouts.wsf").find("<DisplayNameId>12</DisplayNameId>"), std::string::npos);

    ChannelCapture log;
    // This set still holds the items of the good load, so the zero below shows that a failed load
    // empties it.
    EXPECT_FALSE(back.Load(KQString("wrong.wsf")));
    EXPECT_EQ(back.GetNumItems(0), 0u);
    EXPECT_FALSE(back.Load(KQString("broken.wsf")));
    EXPECT_FALSE(back.Load(KQString("missing.wsf")));
    EXPECT_NE(log.Text().find("WeaponSetFile: Invalid XML root node\n"), std::string::npos);
    EXPECT_NE(log.Text().find("WeaponSetFile: Could not open file missing.wsf\n"), std::string::npos);
}

TEST(WeaponSetFile, EditingTheLists) {
    tavrin::test::AssertRecorder asserts;
    WeaponSetFile set;
    set.AddItem(1, KQString("A"), 1, 10);
    set.AddItem(1, KQString("C"), 1, 10);
    // A default item has percentage 0 and count 0, hence "0:Bx0" in the listings.
    WeaponSetItem b;
    b.mName = KQString("B");
    EXPECT_EQ(set.InsertItem(1, 1, b), 1u);
    // The slot holds three items by now, so index 3 is the end: inserting there appends and is
    // allowed.
    EXPECT_EQ(set.InsertItem(1, 3, b), 3u);
    EXPECT_EQ(Items(set, 1), "10:Ax1 0:Bx0 10:Cx1 0:Bx0 ");
    EXPECT_EQ(set.FindItem(1, KQString("C")), 2);
    // The search compares case and returns the index of the match, or -1. A slot that does not
    // exist also answers -1, without an assert.
    EXPECT_EQ(set.FindItem(1, KQString("c")), -1);
    EXPECT_EQ(set.FindItem(7, KQString("C")), -1);
    // Four items end at index 3, so index 4 is ignored, again without an assert.
    set.RemoveItem(1, 4);
    EXPECT_EQ(set.GetNumItems(1), 4u);
    // The higher index goes first so that it still means the last B: A B C B becomes A B C, then B
    // C once index 0 is removed.
    set.RemoveItem(1, 3);
    set.RemoveItem(1, 0);
    EXPECT_EQ(Items(set, 1), "0:Bx0 10:Cx1 ");
    // This check has to come before the bad insert. Up to here nothing may have asserted, while an
    // index past the end (5 with two items) both asserts and returns the invalid index.
    EXPECT_TRUE(asserts.None());
    EXPECT_EQ(set.InsertItem(1, 5, b), kKQInvalidIndex);
    EXPECT_FALSE(asserts.None());
}

TEST(WeaponSetFile, WeightedPickFollowsThePercentages) {
    WeaponSetFile set;
    // The two items cover 60 of 100, and the other 40 mean that nothing is picked.
    set.AddItem(1, KQString("first"), 1, 30);
    set.AddItem(1, KQString("second"), 2, 30);
    // The first item already covers the whole range, so the second can never be reached whatever
    // is drawn.
    set.AddItem(2, KQString("always"), 5, 100);
    set.AddItem(2, KQString("never"), 5, 50);
    KQRandom random;
    // A fixed seed makes the counts the same on each run.
    random.Seed(20261217);
    // Over 20000 draws one standard deviation is about 65 for a 30 % share and 69 for 40 %, so the
    // tolerance of 400 leaves about six of them.
    constexpr int kDraws = 20000;
    std::map<std::string, int> picks;
    for (int i = 0; i < kDraws; ++i) {
        // Marker values show that a draw with no pick leaves both outputs as they were.
        KQString name("untouched");
        std::uint16_t count = 99;
        if (set.PickRandomItem(1, name, count, &random)) {
            picks[name.CStr()] += 1;
            EXPECT_EQ(count, name == "first" ? 1 : 2);
        } else {
            EXPECT_EQ(name, "untouched");
            EXPECT_EQ(count, 99);
            picks["none"] += 1;
        }
    }
    // 30 %, 30 % and 40 % within a few standard deviations.
    EXPECT_NEAR(picks["first"], kDraws * 0.3, 400);
    EXPECT_NEAR(picks["second"], kDraws * 0.3, 400);
    EXPECT_NEAR(picks["none"], kDraws * 0.4, 400);

    KQString name;
    std::uint16_t count = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(set.PickRandomItem(2, name, count, &random));
        EXPECT_EQ(name, "always");
        // An empty slot and a slot number past the last one both answer false, not an error.
        EXPECT_FALSE(set.PickRandomItem(0, name, count, &random));
        EXPECT_FALSE(set.PickRandomItem(9, name, count, &random));
    }

    // The same seed gives the same picks.
    KQRandom again;
    again.Seed(7);
    KQRandom twin;
    twin.Seed(7);
    for (int i = 0; i < 50; ++i) {
        KQString a, b;
        std::uint16_t ca = 0, cb = 0;
        // Each side draws from its own generator, so the two stay in step whichever argument is
        // evaluated first. When neither picks, both names stay empty and still match.
        EXPECT_EQ(set.PickRandomItem(1, a, ca, &again), set.PickRandomItem(1, b, cb, &twin));
        EXPECT_EQ(a, b);
    }
}

TEST(WeaponSetFile, BinaryForm) {
    WeaponSetFile set;
    set.SetFileName(KQString("kr_close.wsf"));
    set.SetDisplayName(KQString("Close quarters"));
    set.SetDisplayNameId(4);
    set.AddItem(0, KQString("vesper.gun"), 1, 60);
    set.AddItem(0, KQString("harrow.gun"), 1, 40);
    set.AddItem(4, KQString("frag.itm"), 2, 100);
    std::stringstream stream;
    set.Write(stream);
    // GetStreamSize must count exactly the bytes Write puts out.
    EXPECT_EQ(stream.str().size(), set.GetStreamSize());
    WeaponSetFile back;
    back.Read(stream);
    EXPECT_TRUE(stream);
    for (std::uint32_t slot = 0; slot < 5; ++slot) EXPECT_EQ(Items(back, slot), Items(set, slot)) << slot;
    EXPECT_EQ(back.GetDisplayName(), "Close quarters");
    EXPECT_EQ(back.GetDisplayNameId(), 4);

    // A slot count beyond the bytes left fails without growing the list.
    std::string damaged = stream.str();
    // Eight bytes and the file name, 12 characters here, come first, so the count of slot 0 starts
    // at offset 20.
    const std::size_t firstCount = 8 + set.GetFileName().Length();
    // Raises the little-endian count from 2 to 0x7f000002, far more items than the remaining bytes
    // could hold.
    damaged[firstCount + 3] = 0x7f;
    std::istringstream in(damaged);
    ChannelCapture log;
    WeaponSetFile refused;
    refused.Read(in);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(refused.GetNumItems(0), 0u);
}

}  // namespace
