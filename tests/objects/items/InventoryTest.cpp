// The inventory with real items made through the class registry: a new one, the add rules
// of the counts, ownership when slots are replaced or taken, the stream form with what it
// refuses, kit files with their errors, and a kit name that would leave the kits folder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/files/KQModSystem.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/VokStreamReader.h"
#include "human/inventory/Inventory.h"
#include "objects/items/HandHeldItem.h"
#include "objects/items/ItemClasses.h"
#include "objects/items/ThrownItem.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "support/TestDrives.h"

namespace objects_test {
namespace {

// A grenade of 0.5 a piece (projectile 0) and a charge of 1.5 (hand-held item 0).
class KitData : public IVokDataMgr {
public:
    // The files, the tables and then mPrevious are initialised in the order of their declaration,
    // so this object becomes the global manager only once its tables exist. The body then fills
    // them; each table gets one entry, which is why the tests reach both items by data index 0.
    KitData() : mPrevious(IVokDataMgr::Set(this)) {
        mGrenade.SetWeight(0.5f);
        mGrenade.SetNameToken(KQString("PRJ_GRENADE"));
        mGrenade.SetFileName(KQString("grenade.prj"));
        mCharge.SetWeight(1.5f);
        mCharge.SetNameToken(KQString("ITM_CHARGE"));
        mCharge.SetFileName(KQString("charge.itm"));
        mProjectiles.Add(&mGrenade, "grenade.prj");
        mItems.Add(&mCharge, "charge.itm");
    }
    // Puts back the manager that was set before, so the global pointer does not outlive this
    // object.
    ~KitData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Only the two item tables exist; a request for another kind gets null.
    const IVokDataTable* GetTable(VokTable table) const override {
        if (table == VokTable::Projectiles) return &mProjectiles;
        if (table == VokTable::HandHeldItems) return &mItems;
        return nullptr;
    }

private:
    // The files are declared before the tables that are given their addresses, so they are
    // destroyed after them.
    ProjectileFile mGrenade;
    HandHeldItemFile mCharge;
    tavrin::test::FakeDataTable<ProjectileFile> mProjectiles;
    tavrin::test::FakeDataTable<HandHeldItemFile> mItems;
    IVokDataMgr* mPrevious;
};

// Each test gets its own data manager, class registry set-up and kit files, so the tests do not
// depend on their order.
class InventoryTest : public testing::Test {
protected:
    // The kits of the tests are on the data drive before the data is indexed.
    void SetUp() override {
        // The registry has to exist before the item classes are registered, since the next line
        // fetches it through Get().
        KQClassUtils::Create()->Initialize();
        RegisterItemClasses(*IKQClassUtils::Get());
        // Slot 1 is named twice, first by a thrown and then by a hand-held item, and Other is an
        // element no item has. Three item elements thus fill two slots, 1 and 3.
        WriteKit("squad.kit",
                 "<KitFile><VersionNumber>1.000000</VersionNumber>"
                 "<ThrownItem SlotNumber=\"1\"><ItemFileName>grenade.prj</ItemFileName><Count>4</Count></ThrownItem>"
                 "<HandHeldItem SlotNumber=\"1\"><ItemFileName>charge.itm</ItemFileName><Count>2</Count></HandHeldItem>"
                 "<ThrownItem SlotNumber=\"3\"><ItemFileName>grenade.prj</ItemFileName><Count>4</Count></ThrownItem>"
                 "<Other/></KitFile>");
        // The bad slot 6 stands between two good elements, so a test can tell what was read before
        // the failure from what was skipped after it.
        WriteKit("far.kit",
                 "<KitFile><ThrownItem SlotNumber=\"0\"><ItemFileName>grenade.prj</ItemFileName></ThrownItem>"
                 "<HandHeldItem SlotNumber=\"6\"><ItemFileName>charge.itm</ItemFileName></HandHeldItem>"
                 "<ThrownItem SlotNumber=\"2\"><ItemFileName>grenade.prj</ItemFileName></ThrownItem></KitFile>");
        // Well-formed XML with the wrong root name, so it fails after parsing; broken.kit below
        // leaves its elements open and fails in the parser itself.
        WriteKit("root.kit", "<Kit></Kit>");
        WriteKit("broken.kit", "<KitFile><ThrownItem>");
        mods_.AddDiscMod();
    }
    static void WriteKit(const char* name, const std::string& text) {
        // A fatal assertion returns only from this function, which must therefore be void; SetUp
        // goes on after a failed write, with the test already marked as failed.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', std::string("kits/") + name, text));
    }

    // Members are built in this order before SetUp and destroyed in reverse, so the fake data is
    // in place first and goes last.
    KitData data_;
    KQModSystem mods_;
    tavrin::test::ChannelCapture log_{0};
};

TEST_F(InventoryTest, ANewOneHasSixEmptySlotsAndTheQueriesOfAnEmptySlotAnswerNothing) {
    Inventory inventory;
    EXPECT_EQ(inventory.GetItemCount(), 6u);
    EXPECT_EQ(inventory.CountItems(), 0u);
    EXPECT_EQ(inventory.GetItem(-1), nullptr);
    EXPECT_FLOAT_EQ(inventory.GetTotalWeight(), 0.0f);
    // The name starts out filled, so finding it empty proves that the query cleared it.
    KQString name("x");
    inventory.GetItemName(name, 2);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(inventory.IsThrownItem(2));
    EXPECT_EQ(inventory.GetAmmoCount(2), 0u);
    EXPECT_EQ(inventory.GetMagazineCount(2), 0u);
    EXPECT_FALSE(inventory.SetItem(6, nullptr)) << "past the last slot";
}

TEST_F(InventoryTest, TheAddOperationsKeepTheirCountRulesAndKindQueriesFollowTheItem) {
    Inventory inventory;
    // The typed zero selects the overload that takes a data index; the KQString calls select the
    // one that takes a file name. The two set the counts differently, as the rows below show.
    ASSERT_TRUE(inventory.AddThrownItem(0, std::uint16_t{0}, 3));
    ASSERT_TRUE(inventory.AddThrownItem(1, KQString("grenade.prj"), 3));
    ASSERT_TRUE(inventory.AddHandHeldItem(2, std::uint16_t{0}, 2));
    ASSERT_TRUE(inventory.AddHandHeldItem(3, KQString("charge.itm"), 2));
    // By index, a thrown item's 3 becomes its initial count as well, giving 3/3; by file name the
    // initial count stays at the default, giving 6/6. The hand-held item asked for with 2 refills
    // to 1 by index and to 2 by file name.
    const struct {
        std::int32_t slot;
        const char* afterRefill;
    } rows[] = {{0, "3/3"}, {1, "6/6"}, {2, "1"}, {3, "2"}};
    for (const auto& row : rows) {
        IInventoryItem* item = inventory.GetInventoryItem(row.slot);
        ASSERT_NE(item, nullptr) << row.slot;
        // Emptied first, so the text after Replenish shows the refill level and not the count left
        // by the add.
        item->SetCount(0);
        item->Replenish();
        EXPECT_EQ(item->GetCountText(), row.afterRefill) << row.slot;
    }
    EXPECT_TRUE(inventory.IsThrownItem(1));
    // Slot 1 was added with 3 and holds 6 here because the loop above refilled it.
    EXPECT_EQ(inventory.GetThrownItemCount(1), 6u);
    EXPECT_EQ(inventory.GetHandHeldItemCount(1), 0u) << "a thrown item is no hand-held one";
    EXPECT_EQ(inventory.GetHandHeldItemCount(3), 2u);
    EXPECT_EQ(inventory.GetItemFileName(3), "charge.itm");
    KQString name;
    inventory.GetItemName(name, 0);
    EXPECT_EQ(name, "PRJ_GRENADE");
    // 3 + 6 grenades of 0.5, 1 + 2 charges of 1.5.
    EXPECT_FLOAT_EQ(inventory.GetTotalWeight(), 9 * 0.5f + 3 * 1.5f);

    // The add succeeds although no table has the file, so a true result does not mean that the
    // item has data behind it.
    ASSERT_TRUE(inventory.AddThrownItem(4, KQString("nothing.prj"), 2));
    EXPECT_EQ(inventory.GetItemDataID(4), kNullDataIndex) << "an unknown file leaves the id unresolved";
    // name still holds PRJ_GRENADE from slot 0, so an empty result shows that it was overwritten.
    inventory.GetItemName(name, 4);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FLOAT_EQ(inventory.GetInventoryItem(4)->GetWeight(), 0.0f);
}

TEST_F(InventoryTest, ReplacedAndRemovedItemsGoWhileATakenOneOutlivesTheInventory) {
    ThrownItem* kept = ThrownItem::Create();
    ThrownItem* replaced = ThrownItem::Create();
    // Create gives one reference and this adds a second for the test, so both objects can still be
    // inspected after the inventory has let go of them.
    kept->AddRef();
    replaced->AddRef();
    KQObject* taken = nullptr;
    {
        Inventory inventory;
        // SetItem takes a reference of its own. The count of replaced goes 2, 3 here, 2 after the
        // Release below, and 1 when kept takes over the slot.
        inventory.SetItem(0, replaced);
        replaced->Release();
        inventory.SetItem(0, kept);
        kept->Release();
        EXPECT_EQ(replaced->GetRefCount(), 1u) << "the slot let go of the earlier item";
        // TakeItem hands over the slot's reference without adding one, so the count of kept stays
        // at 2 and the inventory's end at the closing brace does not change it.
        taken = inventory.TakeItem(0);
        EXPECT_EQ(inventory.GetItem(0), nullptr);
    }
    ASSERT_EQ(taken, kept);
    EXPECT_EQ(kept->GetRefCount(), 2u) << "the slot's reference went to the taker";
    // One release for the taken reference and one for the test's own bring kept to zero; replaced
    // has only the test's left.
    taken->Release();
    kept->Release();
    replaced->Release();
}

TEST_F(InventoryTest, TheStreamFormKeepsAnEmptyMiddleSlotAndRefusesAClassThatIsNoItem) {
    Inventory inventory;
    inventory.AddThrownItem(0, std::uint16_t{0}, 3);
    inventory.AddHandHeldItem(2, KQString("charge.itm"), 2);
    std::ostringstream out;
    inventory.Write(out);

    Inventory copy;
    // Slot 1 is filled before the read and empty in the stream, so finding it empty afterwards
    // shows that Read replaces the old contents and does not merge with them.
    copy.AddThrownItem(1, std::uint16_t{0}, 1);
    std::istringstream in(out.str());
    copy.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(copy.GetItemCount(), 6u);
    EXPECT_EQ(copy.GetItem(1), nullptr) << "the empty middle slot stays empty";
    EXPECT_EQ(copy.GetInventoryItem(0)->GetCountText(), "3/3");
    EXPECT_EQ(copy.GetHandHeldItemCount(2), 2u);

    // Slot 0 of a one-slot form names class 36, which no inventory holds.
    std::ostringstream bad;
    // The form opens with one byte for the number of slots, followed by a two-byte class id for
    // the first slot.
    VokPut<std::uint8_t>(bad, 1);
    VokPut<std::uint16_t>(bad, 36);
    std::istringstream badIn(bad.str());
    // copy still holds the two items of the good read, so the zero count below shows that a
    // refused stream empties the inventory while its six slots remain.
    copy.Read(badIn);
    EXPECT_FALSE(badIn);
    EXPECT_EQ(copy.GetItemCount(), 6u);
    EXPECT_EQ(copy.CountItems(), 0u);
    // Every cut of the good form is refused the same way.
    for (std::size_t cut = 0; cut < out.str().size(); ++cut) {
        std::istringstream part(out.str().substr(0, cut));
        copy.Read(part);
        EXPECT_FALSE(part) << cut;
        EXPECT_EQ(copy.CountItems(), 0u) << cut;
    }
}

TEST_F(InventoryTest, AKitFileLoadsItsSlotsAndTheLaterOfTwoElementsForOneSlotHoldsIt) {
    Inventory inventory;
    // squad.kit does not mention slot 5, so only a clearing load can empty it.
    inventory.AddThrownItem(5, std::uint16_t{0}, 1);
    ASSERT_TRUE(inventory.LoadKitFile(KQString("squad.kit"))) << log_.Text();
    EXPECT_EQ(inventory.GetItem(5), nullptr) << "the load clears the inventory first";
    EXPECT_TRUE(inventory.IsHandHeldItem(1));
    EXPECT_EQ(inventory.GetInventoryItem(3)->GetCountText(), "4/4");
    EXPECT_EQ(inventory.CountItems(), 2u);

    // Saved (on the user's drive) and loaded again it is the same kit.
    ASSERT_TRUE(inventory.SaveKitFile(KQString("saved.kit"))) << log_.Text();
    // The saved file lies directly at the root of the user's drive, not in a kits folder like the
    // ones SetUp writes.
    const std::string saved = tavrin::test::ReadHostFile(tavrin::test::HostDir('u') + "/saved.kit");
    // The writer puts spaces around the equals sign, while squad.kit has none; both spellings
    // load.
    EXPECT_NE(saved.find("SlotNumber = \"1\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("1.000000"), std::string::npos) << saved;
    Inventory again;
    ASSERT_TRUE(again.LoadKitFile(KQString("saved.kit"))) << log_.Text();
    EXPECT_EQ(again.GetHandHeldItemCount(1), 2u);
    EXPECT_EQ(again.GetInventoryItem(3)->GetCountText(), "4/4");
}

TEST_F(InventoryTest, KitFilesThatCannotBeUsedAreRefusedWithTheirLines) {
    Inventory inventory;
    // The load stops at slot 6, as the valid slots are 0 to 5. A false result therefore does not
    // mean an unchanged or empty inventory: slot 0 is already filled.
    EXPECT_FALSE(inventory.LoadKitFile(KQString("far.kit")));
    EXPECT_NE(log_.Text().find("Inventory: Handheld Item has slot number of 6 which is out of range"),
              std::string::npos)
        << log_.Text();
    EXPECT_TRUE(inventory.IsThrownItem(0)) << "items before the bad element stay";
    EXPECT_EQ(inventory.GetItem(2), nullptr) << "nothing after it is read";

    // The file far.kit does exist in the kits folder, so the refusal of ../kits/far.kit is owed to
    // its path and not to a missing file.
    const struct {
        const char* name;
        const char* line;
    } rows[] = {
        {"root.kit", "Inventory: Invalid XML root node"},
        {"broken.kit", "Inventory: XML Parse Error"},
        {"missing.kit", "Inventory: Could not open file missing.kit"},
        {"../kits/far.kit", "Inventory: Could not open file ../kits/far.kit"},
        {"/etc/passwd", "Inventory: Could not open file /etc/passwd"},
    };
    for (const auto& row : rows) {
        // Cleared for each row, so a line logged for an earlier file cannot satisfy the check.
        log_.Clear();
        EXPECT_FALSE(inventory.LoadKitFile(KQString(row.name))) << row.name;
        EXPECT_NE(log_.Text().find(row.line), std::string::npos) << row.name << ": " << log_.Text();
    }
    EXPECT_FALSE(inventory.SaveKitFile(KQString("../escape.kit")));
    EXPECT_FALSE(inventory.SaveKitFile(KQString("sub/escape.kit"))) << "saved kits are bare names";
}

}  // namespace
}  // namespace objects_test
