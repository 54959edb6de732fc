// The behaviour tests' stand: a message bus and an AI manager whose initialisation built the
// 58 pools from the behaviours' table, with the count of behaviours in use noted after it.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "ai/AI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "frame/messages/BusFixture.h"

namespace behavior_test {

class BehaviorPoolsFixture : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        BehaviorTable::Install();
        ai_ = VokAIMgr::Create();
        inUseBefore_ = Behavior::mInUse;
        ASSERT_EQ(ai_->Initialize(), 0);
    }
    void TearDown() override {
        delete ai_;
        bus_test::BusTest::TearDown();
    }
    // Deletes the manager now (the pools go with it); TearDown then has nothing to delete.
    void TearDownPools() {
        delete ai_;
        ai_ = nullptr;
    }
    static std::string Written(const AI& ai) {
        std::ostringstream out;
        ai.Write(out);
        return out.str();
    }

    VokAIMgr* ai_ = nullptr;
    std::uint16_t inUseBefore_ = 0;
};

}  // namespace behavior_test
