// The thrown item: its defaults, what its projectile file gives it (the heavy throw, weight,
// names), its counts through use and refill, and its kit-file and stream forms with what
// they refuse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/text/KQXMLParser.h"
#include "core/text/KQXMLTag.h"
#include "data/equipment/ProjectileFile.h"
#include "objects/items/ThrownItem.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "support/TestDrives.h"

namespace objects_test {
namespace {

// Two projectiles: index 0 a hand grenade of 0.5 (kg a piece), index 1 a 4.5 shell.
class ProjectileData : public IVokDataMgr {
public:
    // mPrevious is the last member, so the table is already built when this object becomes the
    // global manager. The order of the Add calls fixes the indices the tests use: 0 for the
    // grenade, 1 for the shell.
    ProjectileData() : mPrevious(IVokDataMgr::Set(this)) {
        mGrenade.SetWeight(0.5f);
        mGrenade.SetNameToken(KQString("PRJ_GRENADE"));
        mGrenade.SetModelFileName(KQString("grenade.pob"));
        mGrenade.SetFileName(KQString("grenade.prj"));
        mShell.SetWeight(4.5f);
        mShell.SetFileName(KQString("shell.prj"));
        mTable.Add(&mGrenade, "grenade.prj");
        mTable.Add(&mShell, "shell.prj");
    }
    // Restores the earlier manager, so later tests do not reach a destroyed one.
    ~ProjectileData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Tables other than the projectiles' are answered with null.
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Projectiles ? &mTable : nullptr;
    }

    ProjectileFile mGrenade, mShell;

private:
    tavrin::test::FakeDataTable<ProjectileFile> mTable;
    IVokDataMgr* mPrevious;
};

// data_ is a member and so is in place before a test body creates an item that looks up its
// projectile.
class ThrownItemTest : public testing::Test {
protected:
    ProjectileData data_;
    tavrin::test::ChannelCapture log_{0};
};

TEST_F(ThrownItemTest, ItsProjectileGivesItsThrowWeightAndNames) {
    ThrownItem item;
    EXPECT_TRUE(item.IsThrownItem());
    EXPECT_FALSE(item.IsFirearm());
    EXPECT_EQ(item.GetTypeID(), 35);
    EXPECT_EQ(item.GetCountText(), "6/6") << "the defaults";
    // Setting the index alone is enough to resolve the names, the weight and the kind of throw
    // from the projectile's file.
    item.SetDataIndex(0);
    EXPECT_FALSE(item.IsAlternateThrow());
    EXPECT_EQ(item.GetNameToken(), "PRJ_GRENADE");
    EXPECT_EQ(item.GetModelFileName(), "grenade.pob");
    EXPECT_EQ(item.GetItemFileName(), "grenade.prj");
    // The weight is that of the whole stack: 6 grenades of 0.5 make 3.0.
    EXPECT_FLOAT_EQ(item.GetWeight(), 3.0f);
    item.SetDataFile(KQString("shell.prj"));
    EXPECT_EQ(item.GetDataIndex(), 1);
    // The kind of throw follows the weight of one piece, not of the stack: six grenades weigh 3.0
    // and are thrown normally, and the shell's 4.5 a piece switches it.
    EXPECT_TRUE(item.IsAlternateThrow()) << "4.5 a piece";
    // An unknown file drops the earlier shell instead of keeping it: the index becomes null, and
    // the heavy throw and the weight go with it, although the count is untouched.
    item.SetDataFile(KQString("nothing.prj"));
    EXPECT_EQ(item.GetDataIndex(), kNullDataIndex);
    EXPECT_FALSE(item.IsAlternateThrow());
    EXPECT_FLOAT_EQ(item.GetWeight(), 0.0f);
}

TEST_F(ThrownItemTest, AKitElementSetsBothCountsAndUseAndRefillFollow) {
    KQXMLParser parser;
    // The element has a child, Other, that the item does not know; it is passed over and does not
    // make the read fail.
    std::istringstream in("<ThrownItem><VersionNumber>1.0</VersionNumber><ItemFileName>grenade.prj</ItemFileName>"
                          "<Count>4</Count><Other>x</Other></ThrownItem>");
    ASSERT_TRUE(parser.Parse(in));
    ThrownItem item;
    ASSERT_TRUE(item.ReadXml(*parser.GetRoot()));
    EXPECT_EQ(item.GetDataIndex(), 0);
    EXPECT_EQ(item.GetCountText(), "4/4");
    // UseOne lowers the current count only, so 4/4 becomes 2/4 and Replenish can return to 4.
    item.UseOne();
    item.UseOne();
    EXPECT_EQ(item.GetCountText(), "2/4");
    item.Replenish();
    EXPECT_EQ(item.GetCount(), 4u);
    // At zero a further use must leave the count alone; an unsigned count would otherwise wrap to
    // a huge number.
    item.SetCount(0);
    item.UseOne();
    EXPECT_EQ(item.GetCount(), 0u) << "never below none";

    KQXMLTag* element = KQXMLTag::Create("ThrownItem");
    item.WriteXml(*element);
    std::string text;
    // Joins the children in document order, so the comparison checks their sequence as well as
    // their values.
    for (const KQXMLTag* c = element->GetFirstChild(); c; c = c->GetNext())
        text += std::string(c->GetName().CStr()) + "=" + c->GetContent().CStr() + ";";
    // Count is the current 0, not the initial 4, so the initial count is not kept in the element.
    EXPECT_EQ(text, "VersionNumber=1.000000;ItemFileName=grenade.prj;Count=0;");
}

TEST_F(ThrownItemTest, AKitElementWithABadCountIsRefusedAndChangesNothing) {
    // A negative number, a word, an empty element and a number too large for 32 bits.
    for (const char* count : {"<Count>-3</Count>", "<Count>two</Count>", "<Count></Count>",
                              "<Count>99999999999</Count>"}) {
        KQXMLParser parser;
        // The valid file name comes before the bad count. The index staying at 0, and not moving
        // to the shell's 1, shows that nothing is applied until the count has been accepted.
        std::istringstream in(std::string("<ThrownItem><ItemFileName>shell.prj</ItemFileName>") + count + "</ThrownItem>");
        ASSERT_TRUE(parser.Parse(in));
        ThrownItem item;
        item.SetDataIndex(0);
        EXPECT_FALSE(item.ReadXml(*parser.GetRoot())) << count;
        EXPECT_EQ(item.GetDataIndex(), 0) << count;
        EXPECT_EQ(item.GetCountText(), "6/6") << count;
    }
}

TEST_F(ThrownItemTest, TheStreamFormReadsBackAndAShortOneChangesNothing) {
    ThrownItem item;
    item.SetDataFile(KQString("shell.prj"));
    // Sets the current count along with the initial one, which is why a single use gives 8/9.
    item.SetInitialCount(9);
    item.UseOne();
    std::ostringstream out;
    item.Write(out);
    const std::string bytes = out.str();
    ThrownItem copy;
    std::istringstream in(bytes);
    copy.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(copy.GetCountText(), "8/9");
    EXPECT_EQ(copy.GetDataIndex(), 1);
    EXPECT_TRUE(copy.IsAlternateThrow());
    // Writing the copy again and comparing the bytes also covers stored values that have no query
    // above.
    std::ostringstream again;
    copy.Write(again);
    EXPECT_EQ(again.str(), bytes);
    // Nothing at all, a cut after three bytes, and one byte short of the end. In each case the new
    // item must keep its default 6/6 and have no file, so a partial read leaves no trace.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, bytes.size() - 1}) {
        ThrownItem part;
        std::istringstream shorter(bytes.substr(0, cut));
        part.Read(shorter);
        EXPECT_TRUE(shorter.fail()) << cut;
        EXPECT_EQ(part.GetCountText(), "6/6") << cut;
        EXPECT_TRUE(part.GetItemFileName().IsEmpty()) << cut;
    }
}

}  // namespace
}  // namespace objects_test
