#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/system/KQSystemID.h"
#include "support/AssertRecorder.h"

namespace {

class SystemIDTest : public testing::Test {
protected:
    tavrin::test::AssertRecorder asserts_;
};

TEST_F(SystemIDTest, SetOperationsOnTheLowAndHighBits) {
    struct Case {
        KQSystemIDValue id;
        KQSystemIDSet bit;
    };
    const Case cases[] = {{0, 0x1}, {3, 0x8}, {17, 0x20000}, {18, 0x40000}, {63, 0x8000000000000000ull}};
    for (const Case& c : cases) {
        const KQSystemIDSet with = KQSystemID::GetSetWithID(kSystemIDSet_Empty, c.id);
        EXPECT_EQ(with, c.bit) << int(c.id);
        EXPECT_TRUE(KQSystemID::SetIncludesID(with, c.id));
        EXPECT_FALSE(KQSystemID::SetIncludesID(~with, c.id));
        EXPECT_EQ(KQSystemID::GetSetWithoutID(~KQSystemIDSet{0}, c.id), ~c.bit);
        EXPECT_EQ(KQSystemID::GetSetWithID(with, c.id), with) << "adding twice changes nothing";
        EXPECT_EQ(KQSystemID::GetSetWithoutID(kSystemIDSet_Empty, c.id), kSystemIDSet_Empty);
    }
    EXPECT_TRUE(asserts_.None());
}

// Ids without a bit: -1 asserts; none of them may shift out of range or change a set.
TEST_F(SystemIDTest, IdsOutsideTheSetAreIgnored) {
    const KQSystemIDSet all = ~KQSystemIDSet{0};
    for (KQSystemIDValue id : {KQSystemIDValue(-1), KQSystemIDValue(-5), KQSystemIDValue(64), KQSystemIDValue(127)}) {
        EXPECT_FALSE(KQSystemID::SetIncludesID(all, id)) << int(id);
        EXPECT_EQ(KQSystemID::GetSetWithID(0x5, id), 0x5u);
        EXPECT_EQ(KQSystemID::GetSetWithoutID(all, id), all);
    }
    ASSERT_EQ(asserts_.Count(), 3u) << "only the undefined id asserts, once per operation";
    for (const std::string& condition : asserts_.Conditions()) EXPECT_EQ(condition, "id != kSystemID_Undefined");
}

}  // namespace
