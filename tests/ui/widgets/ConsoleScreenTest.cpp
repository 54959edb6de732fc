// The console screen on a message bus: the keys it reads, the line it sends as a console
// command, its own history of typed lines with their recall, and the rows of the console's
// output it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/KQConsole.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/text/KQEditTextComponent.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/Console.h"

namespace {

// Feeds key codes to a console screen and checks the edit line, the rows and the messages that
// come out. The fixture registers itself on the bus for the command and toggle messages and stores
// what arrives, so a test types, presses a key and compares at once. Two histories are in play:
// the screen's own list of typed lines, used for recall, and the console's output, shown in the
// rows. Text is narrowed one character at a time for comparison, which suits the plain ASCII used
// here.
std::string Narrow(const KQUnicodeString& text) {
    std::string out;
    for (std::uint16_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
}

// Builds the screen by hand from one edit line and nine rows, and shares the console with other
// tests if one already exists.
class ConsoleScreen : public bus_test::BusTest {
protected:
    void SetUp() override {
        // The base sets up the bus, so it runs before the handlers are registered; TearDown goes
        // the other way and leaves the base for last.
        bus_test::BusTest::SetUp();
        // Remembers whether the console was there before, so TearDown destroys it only if this
        // fixture created it.
        hadConsole_ = KQConsole::GetInstancePointer() != nullptr;
        if (!hadConsole_) KQConsole::Create();
        KQGameMessageHandler<ConsoleScreen>::Register(this, kMsgID_ConsoleCommand, &ConsoleScreen::OnCommand);
        KQGameMessageHandler<ConsoleScreen>::Register(this, kMsgID_ToggleConsoleDisplay, &ConsoleScreen::OnToggle);
        auto* edit = new KQEditTextComponent();
        edit->SetName("EDIT");
        screen.AddChild(edit);
        for (int i = 0; i < 9; ++i) {
            auto* row = new KQTextComponent();
            // Only the first row has a name of its own; the other eight share one, so rows 1 to 8
            // cannot be told apart by name.
            row->SetName(i == 0 ? "LINE0" : "ROW");
            screen.AddChild(row);
        }
        screen.Finish();
        // A hidden screen ignores typing, so without this most tests would see an empty edit line.
        screen.Show(true);
    }
    void TearDown() override {
        mgr_->UnregisterProcessor(kMsgID_ConsoleCommand, this);
        mgr_->UnregisterProcessor(kMsgID_ToggleConsoleDisplay, this);
        if (!hadConsole_) KQConsole::Destroy();
        bus_test::BusTest::TearDown();
    }
    void OnCommand(KQGameMessage* msg) { commands.push_back(Narrow(KQUnicodeString(msg->GetPayloadUIStr(0)))); }
    void OnToggle(KQGameMessage* msg) { toggles.push_back(msg->GetPayloadBool(0)); }
    void Type(const std::string& keys) {
        // The cast keeps a character above 127 from turning into a negative key code where char is
        // signed.
        for (char c : keys) screen.HandleKeyCode(static_cast<std::uint8_t>(c));
    }
    std::string Edit() const { return Narrow(screen.GetEdit()->GetText()); }
    std::string Row(std::uint32_t row) const { return Narrow(screen.GetRow(row)->GetText()); }

    Console screen;
    std::vector<std::string> commands;
    std::vector<bool> toggles;
    bool hadConsole_ = false;
};

// Line feed and Return both act as Enter. The typed tab does not reach the command, and the
// history count of 1 shows that the empty Enter was not stored either.
TEST_F(ConsoleScreen, EnterSendsTheTypedLineAndAnEmptyLineNothing) {
    screen.HandleKeyCode(Console::kKey_LineFeed);
    EXPECT_TRUE(commands.empty());
    Type("nearClip 0.3\t");
    screen.HandleKeyCode(Console::kKey_Return);
    EXPECT_EQ(commands, std::vector<std::string>{"nearClip 0.3"});
    EXPECT_EQ(Edit(), "");
    EXPECT_EQ(screen.GetHistoryCount(), 1u);
}

TEST_F(ConsoleScreen, TheToggleKeysAskTheRootAndAHiddenScreenTakesNoOtherKey) {
    for (int key : {Console::kKey_Escape, Console::kKey_Grave, Console::kKey_Tilde}) screen.HandleKeyCode(key);
    EXPECT_EQ(toggles, (std::vector<bool>{false, false, false}));
    // Hidden, the screen drops letters, Enter and even Escape, so the toggle count stays at 3.
    // Grave and Tilde still get through, as they have to bring the screen back, and make it 5.
    screen.Show(false);
    Type("ab\n");
    screen.HandleKeyCode(Console::kKey_Escape);  // the window's Start button
    EXPECT_EQ(Edit(), "");
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(toggles.size(), 3u);
    screen.HandleKeyCode(Console::kKey_Grave);
    screen.HandleKeyCode(Console::kKey_Tilde);
    EXPECT_EQ(toggles.size(), 5u);
}

TEST_F(ConsoleScreen, RecallStopsAtBothEnds) {
    for (const char* line : {"one", "two", "three"}) {
        Type(line);
        screen.HandleKeyCode(Console::kKey_LineFeed);
    }
    const struct {
        int key;
        const char* shown;
    } steps[] = {
        {Console::kKey_Up, "three"}, {Console::kKey_Up, "two"},    {Console::kKey_Up, "one"},
        {Console::kKey_Up, "one"},   {Console::kKey_Down, "two"},  {Console::kKey_Down, "three"},
        {Console::kKey_Down, ""},    {Console::kKey_Down, ""},     {Console::kKey_Up, "three"},
    };
    // Each step goes on from the one before. Up stays on "one" at the oldest line; Down past
    // "three" empties the edit line and stays there, so the next Up gives "three" again.
    for (const auto& s : steps) {
        screen.HandleKeyCode(s.key);
        EXPECT_EQ(Edit(), s.shown) << "recall " << screen.GetRecallIndex();
    }
    // Navigation up is a recall of the one before too.
    KQGameMessage* nav = KQGameMessage::Create(kMsgID_UIMessage);
    nav->SetSenderPlayerNdx(0);
    // The first value picks navigation and the second, 0, means up. The recall stood on "three",
    // so this shows "two".
    nav->AddPayload(static_cast<int>(kUIMessage_Navigate));
    nav->AddPayload(0);
    screen.ProcessMessage(nav);
    nav->Release();
    EXPECT_EQ(Edit(), "two");
}

// The history is not a ring: when full it is emptied, and the new line becomes entry 0. The reset
// touches recall only, as all 27 commands were still sent.
TEST_F(ConsoleScreen, TwentySixCommandsStayAndTheTwentySeventhResetsTheHistory) {
    for (int i = 1; i <= 26; ++i) {
        Type("c" + std::to_string(i));
        screen.HandleKeyCode(Console::kKey_LineFeed);
    }
    EXPECT_EQ(screen.GetHistoryCount(), 26u);
    Type("last");
    screen.HandleKeyCode(Console::kKey_LineFeed);
    EXPECT_EQ(screen.GetHistoryCount(), 1u);
    EXPECT_EQ(Narrow(screen.GetHistoryEntry(0)), "last");
    bool reset = false;
    const KQConsole* console = KQConsole::GetInstancePointer();
    // The notice may stand anywhere among the console's output lines, so all of them are searched.
    for (std::uint32_t i = 0; i < console->GetHistorySize(); ++i)
        if (std::string(console->GetHistoryLine(i)) == "Command History Reset") reset = true;
    EXPECT_TRUE(reset);
    EXPECT_EQ(commands.size(), 27u);
}

TEST_F(ConsoleScreen, RowsShowTheNewestOutputAtTheBottomAndPageUpStopsAtTheOldest) {
    KQConsole* console = KQConsole::GetInstancePointer();
    console->EnableHistory();
    for (int i = 0; i < 12; ++i) console->Print("out %d\n", i);
    // Taken from the console rather than assumed to be 12, since a shared console may hold older
    // lines.
    const std::int32_t n = static_cast<std::int32_t>(console->GetHistorySize());
    // With nine rows and no scroll, row 8 shows the newest line, 11, and row 0 the one eight
    // before it, 11 - 8 = 3.
    screen.RefreshLines();
    EXPECT_EQ(Row(8), "> out 11");
    EXPECT_EQ(Row(0), "> out 3");
    for (int i = 0; i < 10; ++i) screen.HandleKeyCode(Console::kKey_PageUp);
    EXPECT_EQ(screen.GetScroll(), n - 1);
    std::string oldest = console->GetHistoryLine(static_cast<std::uint32_t>(n - 1));
    if (!oldest.empty() && oldest.back() == '\n') oldest.pop_back();  // the rows show no line ends
    EXPECT_EQ(Row(8), "> " + oldest);
    EXPECT_EQ(Row(7), "> ");
    for (int i = 0; i < 10; ++i) screen.HandleKeyCode(Console::kKey_PageDown);
    EXPECT_EQ(screen.GetScroll(), 0);
    EXPECT_EQ(Row(8), "> out 11");
}

}  // namespace
