/*
 * Drives the online task manager over a scripted platform backend and checks what it announces on
 * the message bus. The fixture installs the script before it creates the manager, then turns
 * incoming status and shutdown messages into text lines in seen_. A case makes tasks with Task(),
 * registers them under a task ID and pumps, so the lines show which owners were told, how often
 * and in what order. The onStatus_ callback runs inside the message handler, which lets a case add
 * or remove tasks while a pumping pass is still under way.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "online/tasks/KQXboxOnlineTaskMgr.h"
#include "platform/online/OnlineMatch.h"

namespace {

// The task manager on the bus, over the scripted platform; a recorder of what it tells the
// owners, whose handler a case may give more to do.
class TaskMgrTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        // The former backend is kept because service_ is a member of this fixture: TearDown has to
        // put the old one back before service_ is destroyed.
        previous_ = plat::SetOnlineBackend(&service_);
        tasks_ = new KQXboxOnlineTaskMgr();
        for (std::uint16_t id : {kMsgID_XboxOnlineStatusUpdate, kMsgID_XboxOnlineTaskShutdown})
            KQGameMessageHandler<TaskMgrTest>::Register(this, id, &TaskMgrTest::Record);
    }
    void TearDown() override {
        delete tasks_;
        for (std::uint16_t id : {kMsgID_XboxOnlineStatusUpdate, kMsgID_XboxOnlineTaskShutdown})
            mgr_->UnregisterProcessor(id, this);
        plat::SetOnlineBackend(previous_);
        bus_test::BusTest::TearDown();
    }
    void Record(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID()) + ":" + std::to_string(msg->GetPayloadUShort(0));
        if (msg->GetMessageID() == kMsgID_XboxOnlineStatusUpdate) {
            line += ":" + std::to_string(msg->GetPayloadLong(1));
            // Payload 2 carries the task handle. The callback runs before this line is stored, so
            // lines caused by messages it sends would come ahead of it.
            if (onStatus_) onStatus_(static_cast<plat::OnlineTaskHandle>(msg->GetPayloadVoidPtr(2)));
        }
        seen_.push_back(line);
    }
    // A task that answers running for `polls` pumps, then `status`.
    plat::OnlineTaskHandle Task(std::uint32_t polls, std::int32_t status = XONLINETASK_S_SUCCESS) {
        // The script is set just before the search starts. Cases mix Task(100) and Task(0), so
        // they count on a task keeping the values in force when it was made.
        service_.searchPolls = polls;
        service_.searchStatus = status;
        plat::OnlineTaskHandle task = nullptr;
        EXPECT_EQ(plat::OnlineMatchSearch(1, 25, nullptr, 0, 100, &task), plat::kOnline_Ok);
        return task;
    }
    std::string Done(std::uint16_t id) { return "1179:" + std::to_string(id) + ":" + std::to_string(XONLINETASK_S_SUCCESS); }

    plat::ScriptedOnline service_;
    plat::OnlineBackend* previous_ = nullptr;
    KQXboxOnlineTaskMgr* tasks_ = nullptr;
    std::vector<std::string> seen_;
    std::function<void(plat::OnlineTaskHandle)> onStatus_;
};

using Seen = std::vector<std::string>;

TEST_F(TaskMgrTest, EveryPumpWithAResultReportsItUntilTheOwnerRemovesTheTask) {
    // With one running poll the first pump reports nothing; the second and third both find the
    // finished task still registered, hence two equal lines.
    plat::OnlineTaskHandle task = Task(1);
    tasks_->AddTask(task, kTaskID_StatRead, false);
    tasks_->PumpTasks();
    EXPECT_TRUE(seen_.empty());
    tasks_->PumpTasks();
    tasks_->PumpTasks();
    EXPECT_EQ(seen_, (Seen{Done(17), Done(17)}));

    // Removed in its handler: not pumped again, and no shutdown.
    seen_.clear();
    onStatus_ = [&](plat::OnlineTaskHandle handle) { tasks_->RemoveTask(handle); };
    tasks_->PumpTasks();
    tasks_->PumpTasks();
    EXPECT_EQ(seen_, (Seen{Done(17)}));
    EXPECT_EQ(tasks_->GetNumTasks(), 0u);
    EXPECT_EQ(tasks_->FindTask(task), KQXboxOnlineTaskMgr::kInvalidArrayIndex);
    // Removing or deactivating an unknown handle does nothing.
    tasks_->RemoveTask(task);
    tasks_->DeactivateTask(task);
}

TEST_F(TaskMgrTest, ATaskAddedDuringThePassIsPumpedInItOnlyAfterTheCurrentSlot) {
    struct Case {
        const char* what;
        bool freeSlotBefore;  // slot 0 is free when the handler adds
        std::uint32_t pumpedInThePass;
    };
    const Case cases[] = {{"appended after the slot", false, 1}, {"in the free slot before", true, 0}};
    for (const Case& c : cases) {
        // A new manager per row makes the slot numbers start from 0 again.
        delete tasks_;
        tasks_ = new KQXboxOnlineTaskMgr();
        seen_.clear();
        // Still running after the single pump, this task merely occupies slot 0 and puts the
        // reporter in slot 1.
        plat::OnlineTaskHandle first = Task(100);
        tasks_->AddTask(first, kTaskID_TeamInfo, false);
        plat::OnlineTaskHandle reporter = Task(0);
        tasks_->AddTask(reporter, kTaskID_FriendRequest, false);
        if (c.freeSlotBefore) tasks_->RemoveTask(first);
        bool added = false;
        onStatus_ = [&](plat::OnlineTaskHandle handle) {
            // An appended task reports in this same pass, so its own status must not add yet
            // another one.
            if (handle != reporter || added) return;
            added = true;
            tasks_->AddTask(Task(0), kTaskID_StringVerify, false);
        };
        tasks_->PumpTasks();
        std::uint32_t verified = 0;
        for (const std::string& line : seen_) verified += line == Done(38) ? 1 : 0;
        EXPECT_EQ(verified, c.pumpedInThePass) << c.what;
        // Two slots exist before the pass: appending makes three, while refilling the freed slot 0
        // leaves two.
        EXPECT_EQ(tasks_->GetNumSlots(), c.freeSlotBefore ? 2u : 3u) << c.what;
        // The callback refers to locals of this loop turn and must not outlive them.
        onStatus_ = nullptr;
    }
}

TEST_F(TaskMgrTest, SlotsAreReusedAndTheArrayOnlyGrows) {
    std::vector<plat::OnlineTaskHandle> handles;
    for (int i = 0; i < 12; ++i) {
        handles.push_back(Task(100));
        tasks_->AddTask(handles.back(), kTaskID_MessageDetails, false);
    }
    EXPECT_EQ(tasks_->GetNumSlots(), 12u);
    tasks_->RemoveTask(handles[4]);
    EXPECT_EQ(tasks_->GetNumTasks(), 11u);
    plat::OnlineTaskHandle again = Task(100);
    tasks_->AddTask(again, kTaskID_MessageSend, false);
    // The freed index 4 is filled again instead of a thirteenth slot being made.
    EXPECT_EQ(tasks_->FindTask(again), 4);
    EXPECT_EQ(tasks_->GetNumSlots(), 12u);
    EXPECT_TRUE(seen_.empty());

    // A handle registered twice is refused after the assertion: one slot, one report.
    tasks_->AddTask(again, kTaskID_MessageSend, false);
    EXPECT_TRUE(Asserted("FindTask( task ) == kInvalidArrayIndex"));
    EXPECT_EQ(tasks_->GetNumTasks(), 12u);
}

TEST_F(TaskMgrTest, ClosingTellsTheOwnersRemovingAndDeactivatingDoNot) {
    plat::OnlineTaskHandle session = Task(0);
    // The third argument marks the task persistent, which is why the close below spares it.
    tasks_->AddTask(session, kTaskID_MatchSessionCreate, true);
    tasks_->AddTask(Task(100), kTaskID_NewContentCheck, false);
    tasks_->CloseNonPersistentTasks();
    EXPECT_EQ(seen_, (Seen{"1182:22"}));
    EXPECT_EQ(tasks_->GetNumTasks(), 1u);
    EXPECT_NE(tasks_->FindTask(session), KQXboxOnlineTaskMgr::kInvalidArrayIndex);

    // Deactivated: registered and counted, silent.
    seen_.clear();
    // The session is a Task(0) and would report on the next pump, so the silence is due to the
    // deactivation.
    tasks_->DeactivateTask(session);
    tasks_->PumpTasks();
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(tasks_->GetNumTasks(), 1u);

    tasks_->AddTask(Task(100), kTaskID_StatWrite, false);
    tasks_->AddTask(Task(100), kTaskID_TeamMotto, false);
    tasks_->CloseAllTasks();
    // Shutdowns come in slot order: the session, silent but still told, in slot 0, the stat write
    // in slot 1 freed by the content check, the motto in slot 2.
    EXPECT_EQ(seen_, (Seen{"1182:7", "1182:19", "1182:30"}));
    EXPECT_EQ(tasks_->GetNumTasks(), 0u);
}

}  // namespace
