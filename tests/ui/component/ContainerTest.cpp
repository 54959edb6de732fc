// The UI container: focus per controller, the tab steps (by order, by target and along the
// links, with the sound of a step that moves), the slide-in, presses and keys relayed, and
// the child loop of its record through the class factory.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/object/KQPrimitives.h"
#include "core/streams/KQStreamIO.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/TestDrives.h"
#include "ui/IKQComponentFactory.h"
#include "ui/IKQUISounds.h"
#include "ui/component/KQContainer.h"

namespace {

// Registers itself as the sound player for as long as it lives, so a test hears only the sounds
// made within its scope.
class RecordingSounds : public IKQUISounds {
public:
    RecordingSounds() { IKQUISounds::Set(this); }
    ~RecordingSounds() override { IKQUISounds::Vacate(this); }
    void PlayUISound(std::uint32_t soundId) override { played.push_back(soundId); }
    void PlayAlternatingSound(const char*, float, bool) override {}
    std::vector<std::uint32_t> played;
};

// A component that counts the presses and keys it is handed.
class Pressable : public KQComponent {
public:
    // Counts first and then lets the base class handle the message as usual.
    void ProcessMessage(KQGameMessage* msg) override {
        if (msg->GetMessageID() == kMsgID_ComponentPressed) ++presses;
        if (msg->GetMessageID() == kMsgID_KeyTyped || msg->GetMessageID() == kMsgID_KeyReleased) ++keys;
        KQComponent::ProcessMessage(msg);
    }
    void SetEditing(bool active) override { editing = active; }
    int presses = 0, keys = 0;
    bool editing = false;
};

// n children "C0".. each eligible (selectable, visible, enabled) unless listed.
struct Menu {
    // The container and its children are made visible and enabled here, so a test that wants an
    // ineligible child has to take a bit away.
    explicit Menu(int n, std::initializer_list<int> ineligible = {}) {
        container.Show(true);
        for (int i = 0; i < n; ++i) {
            auto* child = new Pressable();
            child->SetName(("C" + std::to_string(i)).c_str());
            child->SetStateBits(kState_Selectable | kState_Visible | kState_Enabled, true);
            container.AddChild(child);
        }
        // Done after all children are added, since Child looks them up by index.
        for (int i : ineligible) Child(i)->SetStateBits(kState_Selectable, false);
    }
    Pressable* Child(int i) const { return static_cast<Pressable*>(container.GetChild(static_cast<std::uint32_t>(i))); }
    // The index of controller 0's current child, -1 for none.
    int Current() const { return container.IndexOfChild(container.GetCurrentComponent(0)); }
    // Sends one message the way the game does: create, fill, process, release. Payloads must be
    // added in the order the receiver reads them, and the player decides whose focus is meant.
    void Send(std::uint16_t id, std::function<void(KQGameMessage*)> fill, std::uint8_t player = 0) {
        KQGameMessage* msg = KQGameMessage::Create();
        msg->SetMessageID(id);
        msg->SetSenderPlayerNdx(player);
        fill(msg);
        container.ProcessMessage(msg);
        msg->Release();
    }
    // Direction 3 is forward, 2 is backward and 1 is sideways.
    void Tab(std::uint32_t target, std::uint32_t current, int direction) {
        Send(kMsgID_UIMessage, [&](KQGameMessage* m) {
            m->AddPayload(static_cast<int>(kUIMessage_SetTabComponent));
            m->AddPayload(static_cast<unsigned int>(target));
            m->AddPayload(static_cast<unsigned int>(current));
            m->AddPayload(direction);
        });
    }
    KQContainer container;
};

// As a target it means no particular child, so the container steps by order. A link that is not
// set is reported as the same value.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

TEST(Container, TabSteps) {
    // Two groups. With kNone as target the step goes by order, skips ineligible children and plays
    // one sound if the focus moves. With a target the focus goes there silently, or along forward
    // links until an eligible child turns up.
    const struct {
        const char* what;
        int children;
        std::vector<int> ineligible;
        bool wrap;
        int start;  // current child before the step
        std::uint32_t target, current;
        int direction;
        int expected;
        std::size_t sounds;
        // With children 0 and 1 ineligible and no link on 1, the search restarts at the first
        // child and lands on 2. With links 1 to 2 and 2 to 1 no eligible child is ever reached, so
        // the focus stays on 0.
        std::vector<std::pair<int, int>> links;  // child, forward link
    } cases[] = {
        {"forward by order", 4, {}, true, 1, kNone, 1, 3, 2, 1, {}},
        {"backward by order", 4, {}, true, 2, kNone, 2, 2, 1, 1, {}},
        {"forward over an ineligible child", 4, {2}, true, 1, kNone, 1, 3, 3, 1, {}},
        {"forward wraps with 0x80", 3, {}, true, 2, kNone, 2, 3, 0, 1, {}},
        {"backward wraps with 0x80", 3, {}, true, 0, kNone, 0, 2, 2, 1, {}},
        {"forward stays without 0x80", 3, {}, false, 2, kNone, 2, 3, 2, 0, {}},
        {"the only child: no move, no sound", 1, {}, true, 0, kNone, 0, 3, 0, 0, {}},
        {"sideways by order does nothing", 3, {}, true, 1, kNone, 1, 1, 1, 0, {}},
        {"an eligible target", 4, {}, true, 0, 3, 0, 3, 3, 0, {}},
        {"an ineligible target follows its link", 4, {1}, true, 0, 1, 0, 3, 3, 0, {{1, 3}}},
        {"a link of 255 searches from the first", 4, {0, 1}, true, 3, 1, 3, 3, 2, 0, {}},
        {"a loop of links gives up", 4, {1, 2}, true, 0, 1, 0, 3, 0, 0, {{1, 2}, {2, 1}}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so the count starts from zero.
        RecordingSounds sounds;
        Menu menu(c.children, {});
        for (int i : c.ineligible) menu.Child(i)->SetStateBits(kState_Selectable, false);
        for (const auto& [child, link] : c.links) menu.Child(child)->SetNavLink(3, link);
        menu.container.SetStateBits(kState_WrapAround, c.wrap);
        // Sounds are already being recorded here, and several cases expect none, so setting the
        // focus directly has to be silent.
        menu.container.SetCurrentComponentAll(menu.Child(c.start));
        tavrin::test::ChannelCapture channel;
        menu.Tab(c.target, c.current, c.direction);
        EXPECT_EQ(menu.Current(), c.expected) << c.what;
        EXPECT_EQ(sounds.played.size(), c.sounds) << c.what;
        for (std::uint32_t s : sounds.played) EXPECT_EQ(s, 10u) << c.what;
        const bool looped = channel.Text().find("KQContainer::ProcessMessage() SetTabComponent...infinite loop!") != std::string::npos;
        // Checked in both directions: the line must appear for the loop of links and for no other
        // case.
        EXPECT_EQ(looped, std::string(c.what) == "a loop of links gives up") << c.what;
    }
}

TEST(Container, FocusIsPerControllerAndADisabledChildClearsAllFour) {
    Menu menu(3);
    // Only controller 2 gets the focus; controller 0 must still have none.
    menu.container.SetCurrentComponent(menu.Child(1), 2);
    EXPECT_EQ(menu.container.GetCurrentComponent(2), menu.Child(1));
    EXPECT_EQ(menu.container.GetCurrentComponent(0), nullptr);
    EXPECT_TRUE(menu.Child(1)->HasFocus(2));
    menu.container.SetCurrentComponentAll(menu.Child(0));
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(menu.container.GetCurrentComponent(i), menu.Child(0)) << i;
    menu.Child(2)->SetStateBits(kState_Enabled, false);
    // A disabled child is not simply refused: the focus all four controllers had on child 0 is
    // lost as well.
    menu.container.SetCurrentComponentAll(menu.Child(2));
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(menu.container.GetCurrentComponent(i), nullptr) << i;
    menu.container.SetCurrentComponentAll(&menu.container);
    EXPECT_EQ(menu.container.GetCurrentComponent(0), nullptr) << "never the container itself";
    // Navigation without a current child picks the first selectable one.
    menu.Send(kMsgID_UIMessage, [](KQGameMessage* m) {
        m->AddPayload(static_cast<int>(kUIMessage_Navigate));
        m->AddPayload(3);
    });
    EXPECT_EQ(menu.Current(), 0);
}

TEST(Container, PressesAndKeysGoToTheCurrentChildAndTheKeyTarget) {
    Menu menu(2);
    menu.container.SetCurrentComponent(menu.Child(1), 1);
    menu.Send(kMsgID_ComponentPressed, [](KQGameMessage* m) { m->AddPayload("MENU"); }, 1);
    // Controller 0 has no current child, so its press reaches nobody and the count stays at 1.
    menu.Send(kMsgID_ComponentPressed, [](KQGameMessage* m) { m->AddPayload("MENU"); }, 0);
    EXPECT_EQ(menu.Child(1)->presses, 1);
    menu.Send(kMsgID_KeyReleased, [](KQGameMessage* m) {
        m->AddPayloadLong(13);
        m->AddPayload(true);
    }, 1);
    EXPECT_EQ(menu.Child(1)->keys, 0) << "a release with the flag set is not passed on";
    // From here keys go to child 0 even though no controller has its focus there. The typed key
    // below comes from player 0, who has no current child.
    menu.container.SetKeyTarget(menu.Child(0));
    EXPECT_TRUE(menu.Child(0)->editing);
    menu.Send(kMsgID_KeyTyped, [](KQGameMessage* m) {
        m->AddPayloadLong('a');
        m->AddPayload(false);
    });
    EXPECT_EQ(menu.Child(0)->keys, 1);
    // Only one child edits at a time: naming a new key target ends editing on the old one.
    menu.container.SetKeyTarget(menu.Child(1));
    EXPECT_FALSE(menu.Child(0)->editing);
    // A scripted click, and one of a missing child.
    tavrin::test::ChannelCapture channel;
    // The click finds the child by name and needs no focus. It also logs nothing, because the text
    // compared below must be the failure line alone.
    menu.container.ClickComponent("C0");
    EXPECT_EQ(menu.Child(0)->presses, 1);
    menu.container.ClickComponent("NOPE");
    EXPECT_EQ(channel.Text(), "KQContainer::ClickComponent() failed on [NOPE]\n");
}

TEST(Container, ChildrenSlideInFromTheirSideAndShowingAgainRestarts) {
    KQContainer box;
    // The slide distances depend on where the box sits on the screen, hence an x other than 0.
    box.SetRelativePosition(100, 0);
    box.UpdatePosition();
    box.SetTransitionType(KQContainer::kTransition_Slide);
    auto* left = new KQComponent();
    left->SetSize(60, 10);
    // Direction 1 enters from the left and direction 2, below, from the right.
    left->SetFlags(1u << 8);
    auto* right = new KQComponent();
    right->SetFlags(2u << 8);
    box.AddChild(left);
    box.AddChild(right);
    box.Show(true);
    ASSERT_TRUE(box.IsAnimating());
    box.AdvanceSlide(0.0f);
    // The child starts just off the left side: its width of 60 plus the box's x of 100 gives -160.
    EXPECT_EQ(left->GetChildOffsetX(), -160);
    // From the right it starts at the far edge of a screen 640 wide: 640 - 100 = 540.
    EXPECT_EQ(right->GetChildOffsetX(), 540);
    box.AdvanceSlide(1.0f);
    // The whole slide takes 2.0, so after 1.0 half the distance is left: -80 and 270.
    EXPECT_EQ(left->GetChildOffsetX(), -80);
    EXPECT_EQ(right->GetChildOffsetX(), 270);
    box.AdvanceSlide(1.0f);
    EXPECT_EQ(left->GetChildOffsetX(), 0);
    EXPECT_EQ(right->GetChildOffsetX(), 0);
    // At exactly 2.0 the children are in place, but it takes one more step for the animation to
    // count as over.
    box.AdvanceSlide(0.01f);
    EXPECT_FALSE(box.IsAnimating());
    box.Show(false);
    box.Show(true);
    EXPECT_TRUE(box.IsAnimating());
    EXPECT_EQ(box.GetSlideElapsed(), 0.0f);
    box.AdvanceSlide(0.5f);
    // A quarter of the slide has passed, so three quarters of -160 remain. Carrying on from the
    // finished slide would have given 0.
    EXPECT_EQ(left->GetChildOffsetX(), -120) << "a new slide from the beginning";
}

// A tree written by the same writer the tools use.
std::string Tree(std::uint16_t children, std::uint8_t classId = kUIClass_Component) {
    KQContainer root;
    root.SetName("ROOT");
    // Deliberately past the last child, so that loading has an invalid index to deal with.
    root.SetDefaultChild(children + 3);
    for (std::uint16_t i = 0; i < children; ++i) {
        auto* child = new KQComponent();
        child->SetName(("C" + std::to_string(i)).c_str());
        child->SetNavLink(3, i + 1);  // the last one names no child
        root.AddChild(child);
    }
    std::ostringstream out;
    root.Save(out);
    std::string bytes = out.str();
    if (classId != kUIClass_Component && children) {
        // The first child's class id byte follows the container's fields.
        const std::size_t at = bytes.size() - 1 - children * (1 + 12 + 6 + 4 + 8 + 4 + 4 + 1 + 4);
        bytes[at] = static_cast<char>(classId);
    }
    return bytes;
}

TEST(Container, TheRecordLoadsItsChildrenThroughTheFactory) {
    std::istringstream in(Tree(3));
    KQContainer root;
    ASSERT_TRUE(root.Load(in));
    ASSERT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.GetChild(2)->GetName(), "C2");
    // Loading also has to connect each child to its parent and enter it in the drawing order, as
    // AddChild does for children made by hand.
    EXPECT_EQ(root.GetChild(2)->GetParent(), &root);
    EXPECT_EQ(root.GetDrawingOrder().Size(), 3);
    // Child 1 links to 2, which exists, so that link survives while the next one is dropped.
    EXPECT_EQ(root.GetChild(1)->GetNavLink(3), 2);
    EXPECT_EQ(root.GetChild(2)->GetNavLink(3), -1) << "a link past the children is none";
    EXPECT_EQ(root.GetDefaultChild(), -1) << "so is a default child past them";
    EXPECT_FALSE(root.IsVisible());
    EXPECT_TRUE(root.HasStateBits(kState_WrapAround));

    // A class id no factory creates stops the load.
    std::istringstream unknown(Tree(3, 200));
    KQContainer other;
    tavrin::test::ChannelCapture channel;
    EXPECT_FALSE(other.Load(unknown));
    EXPECT_NE(channel.Text().find("class id 200"), std::string::npos) << channel.Text();
}

TEST(Container, MoreThan255ChildrenAreRefused) {
    std::string bytes = Tree(0);
    // The child count is the u16 before the draw-after byte.
    bytes[bytes.size() - 3] = '\x00';
    bytes[bytes.size() - 2] = '\x01';
    std::istringstream in(bytes);
    KQContainer root;
    EXPECT_FALSE(root.Load(in));
    // The count is refused before any child is read. Links take one byte with 255 for none, so 255
    // children, numbered 0 to 254, are as many as links can name.
    EXPECT_EQ(root.GetChildCount(), 0);
}

}  // namespace

namespace {

// Two screens of a file that forward selections to their owners and own each other: a
// selection goes round a bounded number of times and stops with a line.
TEST(Container, OwnersInARingStopTheForwardedSelection) {
    tavrin::test::ChannelCapture log(0);
    KQContainer a, b;
    a.SetForwardToOwner(true);
    b.SetForwardToOwner(true);
    // The selection goes from a to b and back to a, with nothing in the ring that would consume
    // it.
    a.SetOwner(&b);
    b.SetOwner(&a);
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
    msg->AddPayload(static_cast<KQObject*>(&a));
    msg->AddPayload(false);
    // Reaching the next line is half of the test: without a bound on the forwarding this call
    // would not return.
    a.ProcessMessage(msg);
    msg->Release();
    EXPECT_NE(log.Text().find("owners form a ring"), std::string::npos);
}

}  // namespace
