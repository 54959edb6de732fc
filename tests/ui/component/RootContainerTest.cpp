// The root container: the open-screen list and the top screen, set-owner, pointer presses
// and their repeat, Accept, and the pending queue that doubles in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/TestDrives.h"
#include "ui/component/KQRootContainer.h"

namespace {

// A component that counts the presses and the Accepts it is handed.
class Target : public KQComponent {
public:
    void ProcessMessage(KQGameMessage* msg) override {
        if (msg->GetMessageID() == kMsgID_ComponentPressed) {
            ++presses;
            real.push_back(msg->GetPayloadBool(2));
        }
        KQComponent::ProcessMessage(msg);
    }
    int presses = 0;
    std::vector<bool> real;
};

// A screen that notes its closing and the messages it is handed.
class Screen : public KQContainer {
public:
    explicit Screen(std::vector<std::string>* closed = nullptr) : mClosed(closed) {}
    void OnClose() override {
        if (mClosed) mClosed->push_back(GetName().CStr());
        KQContainer::OnClose();
    }
    void ProcessMessage(KQGameMessage* msg) override {
        ids.push_back(msg->GetMessageID());
        KQContainer::ProcessMessage(msg);
    }
    std::vector<std::uint16_t> ids;

private:
    std::vector<std::string>* mClosed;
};

class Root : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B"}) {
            auto* screen = new Screen();
            screen->SetName(name);
            screen->SetSize(640, 480);
            auto* target = new Target();
            target->SetName("T");
            target->SetRelativePosition(100, 100);
            target->SetSize(50, 20);
            target->SetStateBits(kState_Visible | kState_Enabled | kState_Selectable, true);
            screen->AddChild(target);
            root.AddChild(screen);
        }
        root.UpdatePosition();
    }
    Screen* ScreenNamed(const char* name) { return static_cast<Screen*>(root.FindChild(name)); }
    Target* TargetOf(const char* name) { return static_cast<Target*>(ScreenNamed(name)->GetChild(0)); }
    void Send(std::uint16_t id, std::initializer_list<const char*> texts, std::initializer_list<std::int32_t> longs = {},
              int flag = -1) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetSenderPlayerNdx(0);
        for (const char* t : texts) msg->AddPayload(t);
        for (std::int32_t v : longs) msg->AddPayloadLong(v);
        if (flag >= 0) msg->AddPayload(flag != 0);
        root.ProcessMessage(msg);
        msg->Release();
    }
    void Open(const char* from, const char* name, bool setOwner = false) {
        Send(kMsgID_OpenScreen, {from, name}, {}, setOwner);
    }

    KQRootContainer root;
};

TEST_F(Root, OpeningAnOpenScreenLeavesItWhereItIs) {
    EXPECT_EQ(root.GetTopScreen(), nullptr);
    Open("", "A");
    Open("", "B");
    Open("", "A");
    EXPECT_EQ(root.GetTopScreen(), ScreenNamed("B"));
    EXPECT_EQ(root.GetOpenScreenCount(), 2);
    EXPECT_TRUE(root.IsScreenOpen("A"));
    Send(kMsgID_CloseScreen, {"B"});
    EXPECT_EQ(root.GetTopScreen(), ScreenNamed("A"));
    EXPECT_FALSE(ScreenNamed("B")->IsVisible());
    ScreenNamed("A")->SetStateBits(kState_TakesInput | kState_CloseFlagged, true);
    EXPECT_EQ(root.GetTopInputScreen(), ScreenNamed("A"));
    root.CloseFlaggedScreens();
    EXPECT_EQ(root.GetOpenScreenCount(), 0);
    Open("", "A");
    Open("", "B");
    Send(kMsgID_CloseAllScreens, {});
    EXPECT_EQ(root.GetOpenScreenCount(), 0);
    EXPECT_EQ(root.GetTopScreen(), nullptr);
}

TEST_F(Root, SetOwnerNamesTheSourceOrTheRoot) {
    tavrin::test::ChannelCapture channel;
    Open("A", "B", true);
    EXPECT_EQ(ScreenNamed("B")->GetOwner(), ScreenNamed("A"));
    Send(kMsgID_CloseScreen, {"B"});
    Open("NOWHERE", "B", true);
    EXPECT_EQ(ScreenNamed("B")->GetOwner(), &root);
    Open("A", "MISSING");
    EXPECT_NE(channel.Text().find("KQRootContainer() kMsgID_OpenScreen: cannot find KQComponent [MISSING]"),
              std::string::npos);
    EXPECT_EQ(root.GetOpenScreenCount(), 1);
}

TEST_F(Root, PointerPressesAndTheirRepeat) {
    Open("", "A");
    Target* target = TargetOf("A");
    // On the screen's background: nothing is pressed; the release goes to the screen.
    Send(kMsgID_Mouse1Press, {}, {10, 10});
    EXPECT_EQ(root.GetPressedComponent(), nullptr);
    Send(kMsgID_Mouse1Release, {}, {10, 10});
    EXPECT_EQ(ScreenNamed("A")->ids.back(), kMsgID_Mouse1Release);

    // Twice down on the target: it stays the pressed one; up turns into a real press.
    Send(kMsgID_Mouse1Press, {}, {110, 105});
    Send(kMsgID_Mouse1Press, {}, {110, 105});
    EXPECT_EQ(root.GetPressedComponent(), target);
    EXPECT_TRUE(target->HasStateBits(kState_Pressed));
    Send(kMsgID_Mouse1Release, {}, {110, 105});
    EXPECT_EQ(target->presses, 1);
    EXPECT_FALSE(target->HasStateBits(kState_Pressed));
    EXPECT_EQ(root.GetPressedComponent(), nullptr);

    // Held with bit 0x200: the first repeat once 0.25 s have gone and the next 0.05 s
    // passed, then one each 0.05 s, until the target is disabled.
    target->SetStateBits(kState_RepeatPress, true);
    Send(kMsgID_Mouse1Press, {}, {110, 105});
    root.AdvanceRepeat(0.2f);
    root.AdvanceRepeat(0.05f);
    EXPECT_EQ(target->presses, 1);
    root.AdvanceRepeat(0.05f);
    EXPECT_EQ(target->presses, 2);
    root.AdvanceRepeat(0.05f);
    root.AdvanceRepeat(0.05f);
    EXPECT_EQ(target->presses, 4);
    EXPECT_FALSE(target->real.back()) << "a repeat is not a real press";
    target->SetStateBits(kState_Enabled, false);
    root.AdvanceRepeat(0.05f);
    target->SetStateBits(kState_Enabled, true);
    root.AdvanceRepeat(0.05f);
    root.AdvanceRepeat(0.05f);
    EXPECT_EQ(target->presses, 4) << "stopped for good";

    // A press held when its screen closes ends with it.
    Send(kMsgID_Mouse1Press, {}, {110, 105});
    Send(kMsgID_CloseScreen, {"A"});
    EXPECT_EQ(root.GetPressedComponent(), nullptr);
    root.AdvanceRepeat(1.0f);
    root.AdvanceRepeat(1.0f);
    EXPECT_EQ(target->presses, 4);
}

TEST_F(Root, AcceptPressesTheEnabledCurrentComponentOnly) {
    Open("", "A");
    Screen* screen = ScreenNamed("A");
    Target* target = TargetOf("A");
    screen->SetStateBits(kState_TakesInput, true);
    Send(kMsgID_Accept, {});
    EXPECT_EQ(screen->ids.back(), kMsgID_Accept) << "no current component: the input screen takes it";
    screen->SetCurrentComponentAll(target);
    Send(kMsgID_Accept, {});
    EXPECT_EQ(target->presses, 1);
    EXPECT_TRUE(target->real.back());
    target->SetStateBits(kState_Enabled, false);
    screen->ids.clear();
    // Still current but disabled: nothing, not even for the input screen.
    Send(kMsgID_Accept, {});
    EXPECT_EQ(target->presses, 1);
    EXPECT_TRUE(screen->ids.empty());
}

TEST(RootPending, SeventeenRequestsDoubleTheQueueAndComeOutInOrder) {
    std::vector<std::string> closed;
    KQRootContainer root;
    std::vector<std::string> names;
    for (int i = 0; i < 17; ++i) {
        auto* screen = new Screen(&closed);
        names.push_back("S" + std::to_string(i));
        screen->SetName(names.back().c_str());
        root.AddChild(screen);
    }
    for (const std::string& name : names) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_CloseScreen);
        msg->AddPayload(name.c_str());
        root.EnqueuePending(msg);
        msg->Release();
    }
    EXPECT_EQ(root.GetPendingCount(), 17u);
    EXPECT_EQ(root.GetPendingCapacity(), 32u);
    root.ProcessNextPending();  // each close processes the next
    EXPECT_EQ(closed, names);
    EXPECT_EQ(root.GetPendingCount(), 0u);
}

}  // namespace

namespace {

// A screen's queued requests: an open and a close run one after the other once the first is
// processed; a close of a screen the root does not have queues nothing.
TEST_F(Root, QueuedScreenChangesRunInTurn) {
    tavrin::test::ChannelCapture channel;
    Open("", "A");
    Screen* a = ScreenNamed("A");
    a->QueueOpenScreen(a, "B", 7, true);
    a->QueueCloseScreen(a, 0);
    EXPECT_EQ(root.GetPendingCount(), 4u);
    a->QueueCloseScreen("GONE", 0);
    EXPECT_EQ(root.GetPendingCount(), 4u);
    EXPECT_NE(channel.Text().find("no screen [GONE]"), std::string::npos);
    a->ProcessPending();
    EXPECT_EQ(root.GetPendingCount(), 0u);
    EXPECT_TRUE(root.IsScreenOpen("B"));
    EXPECT_EQ(ScreenNamed("B")->GetOwner(), a);
    EXPECT_FALSE(root.IsScreenOpen("A"));
}

}  // namespace
