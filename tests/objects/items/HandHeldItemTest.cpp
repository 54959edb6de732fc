// The hand-held item: what its item file gives it (type, weight, names), its counts through
// use and refill, its placed flag in the stream form, the short forms it refuses, and its
// place in the class registry beside the other items.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/text/KQXMLParser.h"
#include "core/text/KQXMLTag.h"
#include "data/equipment/HandHeldItemFile.h"
#include "frame/classes/IKQClassUtils.h"
#include "objects/items/Firearm.h"
#include "objects/items/HandHeldItem.h"
#include "objects/items/ItemClasses.h"
#include "objects/items/ThrownItem.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "support/TestDrives.h"

namespace objects_test {
namespace {

// Two item files: index 0 a charge of 1.5 (type 1), index 1 a designator (type 3).
class HandHeldData : public IVokDataMgr {
public:
    // Publishes this object as the data manager. mPrevious is declared last, so the item files and
    // the table are built before Set runs, and the destructor can put the earlier manager back.
    HandHeldData() : mPrevious(IVokDataMgr::Set(this)) {
        mCharge.SetWeight(1.5f);
        mCharge.SetItemType(1);
        mCharge.SetNameToken(KQString("ITM_CHARGE"));
        mCharge.SetModelFileName(KQString("charge.pob"));
        mCharge.SetFileName(KQString("charge.itm"));
        mDesignator.SetItemType(3);
        mDesignator.SetFileName(KQString("designator.itm"));
        // The order of adding gives the indices used below: the charge is 0, the designator 1.
        mTable.Add(&mCharge, "charge.itm");
        mTable.Add(&mDesignator, "designator.itm");
    }
    ~HandHeldData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Any table but the one for hand-held items comes back as null.
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::HandHeldItems ? &mTable : nullptr;
    }

private:
    // Declared before the table that is given their addresses, so they outlast it.
    HandHeldItemFile mCharge, mDesignator;
    tavrin::test::FakeDataTable<HandHeldItemFile> mTable;
    IVokDataMgr* mPrevious;
};

class HandHeldItemTest : public testing::Test {
protected:
    HandHeldData data_;
    tavrin::test::ChannelCapture log_{0};
};

TEST_F(HandHeldItemTest, ItsItemFileGivesItsTypeWeightAndNames) {
    HandHeldItem item;
    EXPECT_TRUE(item.IsHandHeldItem());
    EXPECT_FALSE(item.IsThrownItem());
    EXPECT_FALSE(item.IsFirearm());
    EXPECT_EQ(item.GetTypeID(), 49);
    // A new item counts one of itself, both now and as its initial count, before any file is set.
    EXPECT_EQ(item.GetCountText(), "1") << "the defaults";
    EXPECT_EQ(item.GetInitialCount(), 1u);
    item.SetDataFile(KQString("charge.itm"));
    item.SetCount(3);
    EXPECT_EQ(item.GetItemType(), 1);
    EXPECT_EQ(item.GetNameToken(), "ITM_CHARGE");
    EXPECT_EQ(item.GetModelFileName(), "charge.pob");
    EXPECT_EQ(item.GetCountText(), "3");
    // The weight is the file's weight times the count: 3 x 1.5 = 4.5.
    EXPECT_FLOAT_EQ(item.GetWeight(), 4.5f);
    item.SetCount(0);
    EXPECT_FLOAT_EQ(item.GetWeight(), 0.0f) << "none left weighs nothing";
    // Setting the index switches the item file just as setting the name does.
    item.SetDataIndex(1);
    EXPECT_EQ(item.GetItemType(), 3);
    item.SetDataFile(KQString("nothing.itm"));
    // An unknown name does not keep the earlier file: the index becomes null, and the type and
    // name fall back to their empty answers.
    EXPECT_EQ(item.GetDataIndex(), kNullDataIndex);
    EXPECT_EQ(item.GetItemType(), -1) << "no file, no type";
    EXPECT_TRUE(item.GetNameToken().IsEmpty());
}

TEST_F(HandHeldItemTest, UseCountsDownAndMarksItPlacedAndAKitElementSetsBothCounts) {
    KQXMLParser parser;
    std::istringstream in("<HandHeldItem><ItemFileName>charge.itm</ItemFileName><Count>2</Count></HandHeldItem>");
    ASSERT_TRUE(parser.Parse(in));
    HandHeldItem item;
    ASSERT_TRUE(item.ReadXml(*parser.GetRoot()));
    EXPECT_EQ(item.GetDataIndex(), 0);
    // The single Count element sets the initial count as well as the current one. Replenish later
    // depends on it.
    EXPECT_EQ(item.GetInitialCount(), 2u);
    EXPECT_FALSE(item.IsPlaced());
    // The count goes 2, 1, 0 and then stays at 0. It must not wrap, since the third use finds
    // nothing left. The first use already marks the item as placed.
    item.UseOne();
    EXPECT_TRUE(item.IsPlaced());
    item.UseOne();
    item.UseOne();
    EXPECT_EQ(item.GetCount(), 0u) << "never below none";
    // Goes back to the initial count of 2 that the element gave.
    item.Replenish();
    EXPECT_EQ(item.GetCount(), 2u);

    // The item still has the charge, index 0, while this element names the designator, index 1. A
    // reader that took the name before refusing the count of -1 would be caught.
    KQXMLParser bad;
    std::istringstream badIn("<HandHeldItem><ItemFileName>designator.itm</ItemFileName><Count>-1</Count></HandHeldItem>");
    ASSERT_TRUE(bad.Parse(badIn));
    EXPECT_FALSE(item.ReadXml(*bad.GetRoot()));
    EXPECT_EQ(item.GetDataIndex(), 0) << "a refused element changes nothing";
}

TEST_F(HandHeldItemTest, TheStreamFormKeepsThePlacedFlagAndAShortOneChangesNothing) {
    HandHeldItem item;
    item.SetDataFile(KQString("designator.itm"));
    // This sets the current count too: one use leaves 3, where the default count of 1 would leave
    // 0.
    item.SetInitialCount(4);
    item.UseOne();
    std::ostringstream out;
    item.Write(out);
    const std::string bytes = out.str();
    HandHeldItem copy;
    std::istringstream in(bytes);
    copy.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.GetInitialCount(), 4u);
    EXPECT_TRUE(copy.IsPlaced());
    EXPECT_EQ(copy.GetItemType(), 3);
    // Equal bytes on a second writing show that nothing in the form was lost in the copy.
    std::ostringstream again;
    copy.Write(again);
    EXPECT_EQ(again.str(), bytes);
    // Nothing at all, a piece from the very start, and everything but the last byte. The last is
    // the hardest case: almost all fields can be read, yet none may be stored.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, bytes.size() - 1}) {
        HandHeldItem part;
        std::istringstream shorter(bytes.substr(0, cut));
        part.Read(shorter);
        EXPECT_TRUE(shorter.fail()) << cut;
        // These are the values of a new item, so the failed read has left it untouched.
        EXPECT_EQ(part.GetCount(), 1u) << cut;
        EXPECT_FALSE(part.IsPlaced()) << cut;
        EXPECT_TRUE(part.GetItemFileName().IsEmpty()) << cut;
    }
}

// Keeps the creators it is given; nothing else is asked of it.
class RecordingRegistry final : public IKQClassUtils {
public:
    std::int32_t Initialize() override { return 0; }
    // The range is tested before the array is indexed. An id out of range, or one without a
    // creator, gives null.
    KQStreamable* CreateObject(std::uint32_t id) override { return id < kMaxClassIDs && creators[id] ? creators[id]() : nullptr; }
    KQObject* ReadObject(std::istream&) override { return nullptr; }
    void WriteObject(const KQObject*, std::ostream&) override {}
    KQStreamable* ReadStreamable(std::istream&) override { return nullptr; }
    void WriteStreamable(const KQStreamable*, std::ostream&) override {}
    // A second creator for the same id replaces the first, and an id out of range is dropped
    // silently.
    void RegisterClass(std::uint32_t id, KQClassCreator creator) override {
        if (id < kMaxClassIDs) creators[id] = creator;
    }
    // Treated like a plain registration, so the test does not depend on which of the two calls an
    // item class is registered with.
    void RegisterWireClass(std::uint32_t id, KQClassCreator creator) override { RegisterClass(id, creator); }
    bool IsWireClass(std::uint32_t) const override { return false; }
    bool QueryReady(std::uint32_t) override { return true; }

    // Starts as all null, which CreateObject reads as not registered.
    KQClassCreator creators[kMaxClassIDs] = {};
};

TEST_F(HandHeldItemTest, TheRegistryMakesEachItemClassByItsId) {
    RecordingRegistry classes;
    RegisterItemClasses(classes);
    // Each id is paired with a check of the dynamic type, so two creators registered under each
    // other's ids would fail. The lambdas capture nothing, which lets them be stored as plain
    // function pointers.
    const struct {
        std::uint32_t id;
        bool (*is)(const KQStreamable*);
    } rows[] = {
        {kClassID_Firearm, [](const KQStreamable* s) { return dynamic_cast<const Firearm*>(s) != nullptr; }},
        {kClassID_ThrownItem, [](const KQStreamable* s) { return dynamic_cast<const ThrownItem*>(s) != nullptr; }},
        {kClassID_HandHeldItem, [](const KQStreamable* s) { return dynamic_cast<const HandHeldItem*>(s) != nullptr; }},
    };
    for (const auto& row : rows) {
        KQStreamable* made = classes.CreateObject(row.id);
        EXPECT_TRUE(made && row.is(made)) << row.id;
        // An object derived from KQObject is given up through Release, any other is deleted
        // directly. If nothing was made, the cast gives null and deleting null does nothing, so
        // the loop goes on to the next row.
        if (auto* object = dynamic_cast<KQObject*>(made)) {
            object->Release();
        } else {
            delete made;
        }
    }
}

}  // namespace
}  // namespace objects_test
