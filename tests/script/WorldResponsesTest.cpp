// The responses on the world's objects, over the simulation manager's list of named objects:
// ResetMapObject raises a range target and refuses anything else; DebugOutput writes its text.
#include <gtest/gtest.h>

#include <sstream>

#include "script/ScriptFixture.h"
#include "simulation/SetupFixture.h"

namespace simulation_test {
namespace {

constexpr std::int32_t kResetMapObject = 50;
constexpr std::int32_t kDebugOutput = 225;

class WorldResponsesTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        scripts_ = VokScriptMgr::Create();
        ASSERT_EQ(scripts_->Initialize(), 0);
        std::istringstream in(script_test::ScriptBytes()
                                  .String(1, "Xrange_target")
                                  .String(2, "Xcrate")
                                  .String(3, "Xnowhere")
                                  .String(4, "Xtarget down")
                                  .Bytes());
        ASSERT_TRUE(scripts_->Load(in));
        tap_.Listen({kMsgID_ResetSimTarget});
    }
    void TearDown() override {
        delete scripts_;
        SetupTest::TearDown();
    }
    bool Perform(std::int32_t response, std::int32_t stringID) {
        scripts_->Push(static_cast<std::uint32_t>(stringID));
        return scripts_->PerformResponse(response);
    }

    VokScriptMgr* scripts_ = nullptr;
};

TEST_F(WorldResponsesTest, ResetMapObjectRaisesOnlyATarget) {
    Make(20, kClass_Soldier, "range_target")->mRangeTarget = true;
    Make(21, kClass_Soldier, "crate");
    struct Case {
        std::int32_t name;
        const char* line;
    } const cases[] = {
        {1, nullptr},
        {2, "Scripting response ResetMapObject refers to incompatible object crate"},
        {3, "Scripting response ResetMapObject refers to unknown object nowhere"},
    };
    for (const Case& c : cases) {
        log_.Clear();
        EXPECT_TRUE(Perform(kResetMapObject, c.name));
        EXPECT_EQ(scripts_->GetStackSize(), 0u);
        if (c.line) {
            EXPECT_TRUE(Logged(c.line)) << log_.Text();
        }
    }
    const auto raised = tap_.Of(kMsgID_ResetSimTarget);
    ASSERT_EQ(raised.size(), 1u) << "the target alone";
    EXPECT_EQ(raised[0]->GetPayloadUInt(0), 20u);
}

TEST_F(WorldResponsesTest, DebugOutputWritesItsText) {
    EXPECT_TRUE(Perform(kDebugOutput, 4));
    EXPECT_TRUE(Logged("Script Debug Output: target down"));
}

}  // namespace
}  // namespace simulation_test
