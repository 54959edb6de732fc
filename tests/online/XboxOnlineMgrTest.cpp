#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "online/KQXboxOnlineMgr.h"
#include "platform/online/OnlineMatch.h"

namespace {

// The pump on the bus, over the scripted service; a recorder of what it tells the owners.
class TaskPumpTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        previous_ = plat::SetOnlineBackend(&service_);
        pump_ = KQXboxOnlineMgr::Create();
        for (std::uint16_t id : {kMsgID_XboxOnlineStatusUpdate, kMsgID_XboxOnlineTaskShutdown})
            KQGameMessageHandler<TaskPumpTest>::Register(this, id, &TaskPumpTest::Record);
    }
    void TearDown() override {
        for (std::uint16_t id : {kMsgID_XboxOnlineStatusUpdate, kMsgID_XboxOnlineTaskShutdown})
            mgr_->UnregisterProcessor(id, this);
        delete pump_;
        plat::SetOnlineBackend(previous_);
        bus_test::BusTest::TearDown();
    }
    void Record(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID()) + ":" + std::to_string(msg->GetPayloadUShort(0));
        if (msg->GetMessageID() == kMsgID_XboxOnlineStatusUpdate) {
            line += ":" + std::to_string(msg->GetPayloadInt(1));
            seenTask_ = static_cast<plat::OnlineTaskHandle>(msg->GetPayloadVoidPtr(2));
        }
        seen_.push_back(line);
    }
    plat::OnlineTaskHandle Search(std::uint32_t polls, std::int32_t status) {
        service_.searchPolls = polls;
        service_.searchStatus = status;
        const plat::OnlineQueryParameter parameter{1, false};
        plat::OnlineTaskHandle task = nullptr;
        EXPECT_EQ(plat::OnlineMatchSearch(1, 25, &parameter, 1, 100, &task), plat::kOnline_Ok);
        return task;
    }
    void Frame() {
        pump_->Update();
        mgr_->Update();
    }

    plat::ScriptedOnline service_;
    plat::OnlineBackend* previous_ = nullptr;
    KQXboxOnlineMgr* pump_ = nullptr;
    std::vector<std::string> seen_;
    plat::OnlineTaskHandle seenTask_ = nullptr;
};

TEST_F(TaskPumpTest, ATaskIsReportedOnceWhenItStopsPendingAndAShutDownOnlyWhileItRuns) {
    plat::OnlineTaskHandle task = Search(2, plat::kOnlineTask_ResultsAvailable);
    pump_->AddTask(6, task, false);
    Frame();
    Frame();
    EXPECT_TRUE(seen_.empty());
    Frame();
    Frame();
    ASSERT_EQ(seen_, (std::vector<std::string>{"1179:6:" + std::to_string(plat::kOnlineTask_ResultsAvailable)}));
    EXPECT_EQ(seenTask_, task);
    // Its owner closes it after the report: no shutdown.
    pump_->CloseTask(task);
    Frame();
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(pump_->GetTaskCount(), 0u);

    // A running task closed, and one left at the pump's shutdown: each owner is told.
    seen_.clear();
    plat::OnlineTaskHandle running = Search(100, plat::kOnlineTask_Failed);
    pump_->AddTask(6, running, false);
    pump_->CloseTask(running);
    pump_->AddTask(9, Search(100, plat::kOnlineTask_Failed), false);
    pump_->Shutdown();
    mgr_->Update();
    EXPECT_EQ(seen_, (std::vector<std::string>{"1182:6", "1182:9"}));
    EXPECT_EQ(pump_->GetTaskCount(), 0u);
    // Without a service: no team, no invitation, no service entry.
    std::uint8_t team[8] = {};
    std::uint32_t size = 1;
    plat::Ipv4Address address{};
    std::uint32_t service = 0;
    EXPECT_FALSE(pump_->GetCurrentTeamID(team));
    EXPECT_EQ(pump_->GetFriendJoinData(size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(pump_->GetServiceAddress(address, service));
}

}  // namespace
