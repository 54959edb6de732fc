// A soldier's saved form with real items in his inventory: the thrown and hand-held items come
// back in their slots with their counts, the empty slots stay empty, and a record whose
// inventory names a class no inventory holds is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame/classes/IKQClassUtils.h"
#include "human/damage/DamageFixture.h"
#include "objects/items/HandHeldItem.h"
#include "objects/items/ItemClasses.h"
#include "objects/items/ThrownItem.h"

namespace objects_test {
namespace {

class SoldierKitTest : public human_test::DamageTest {
protected:
    void SetUp() override {
        DamageTest::SetUp();
        RegisterItemClasses(*IKQClassUtils::Get());
    }
    static std::string Bytes(const SimHuman& s) {
        std::ostringstream out;
        s.Write(out);
        return out.str();
    }
};

TEST_F(SoldierKitTest, HisItemsComeBackInTheirSlotsWithTheirCounts) {
    SimHuman& a = Troop(10, kAlly);
    ThrownItem* grenades = ThrownItem::Create();
    grenades->SetInitialCount(4);
    grenades->SetCount(3);
    HandHeldItem* charge = HandHeldItem::Create();
    charge->SetCount(2);
    a.GetInventory()->SetItem(2, grenades);
    a.GetInventory()->SetItem(4, charge);
    grenades->Release();
    charge->Release();
    a.GetCurrentState().SetSelectedItem(-1);
    const std::string bytes = Bytes(a);

    SimHuman& b = Make(11);
    std::istringstream in(bytes);
    b.Read(in);
    ASSERT_TRUE(in) << log_.Text();
    IInventory* kit = b.GetInventory();
    ASSERT_EQ(kit->GetItemCount(), 6u);
    EXPECT_EQ(kit->GetItem(0), nullptr);
    EXPECT_TRUE(kit->IsThrownItem(2));
    EXPECT_EQ(kit->GetThrownItemCount(2), 3u);
    EXPECT_TRUE(kit->IsHandHeldItem(4));
    EXPECT_EQ(kit->GetHandHeldItemCount(4), 2u);
    EXPECT_EQ(Bytes(b), bytes);

    // The inventory's stream names class 36 (no item) in slot 2 of a record otherwise whole.
    std::ostringstream thrown;
    grenades = ThrownItem::Create();
    grenades->Write(thrown);
    grenades->Release();
    const std::string item = thrown.str();
    const std::string::size_type at = bytes.find(std::string("\x23\x00", 2) + item.substr(0, 4));
    ASSERT_NE(at, std::string::npos);
    std::string bad = bytes;
    bad[at] = 36;
    SimHuman& c = Make(12);
    std::istringstream badIn(bad);
    c.Read(badIn);
    EXPECT_FALSE(badIn);
}

}  // namespace
}  // namespace objects_test
