// Input scripts: the text form, recording a run and playing it back, waiting for the
// real clock's restart, a full frame, and scripts with bad values.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "frame/input/InputFixture.h"
#include "frame/input/KQInputImplx.h"
#include "frame/input/KQInputScript.h"
#include "frame/messages/KQMessageIDs.h"
#include "support/TestDrives.h"

using tavrin::test::EventInput;
using tavrin::test::FakeInputClock;

namespace {

std::string Entry(std::uint32_t time, std::int32_t msg, std::int32_t button, std::int32_t value, std::int32_t flags = 0,
                  int analog = 0, int marked = 0, int controller = 0) {
    std::ostringstream text;
    text << time << '\n' << msg << '\n' << button << '\n' << value << '\n' << flags << '\n'
         << analog << '\n' << marked << '\n' << controller << '\n';
    return text.str();
}

class InputScriptTest : public tavrin::test::InputTest {
protected:
    // Starts playback of a script file written under the data drive.
    void Play(EventInput& input, const std::string& name, const std::string& text) {
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', name, text));
        std::string gamePath = "d:\\" + name;
        const char* argv[] = {"playinputscript", gamePath.c_str()};
        ASSERT_TRUE(KQInputImplx::PlayInputScriptCommand(2, argv));
        input.Initialize(0);
    }
};

TEST_F(InputScriptTest, EventsAreWrittenAsEightLinesAndReadBack) {
    KQInputEvent event;
    event.mMsgID = kMsgID_KeyPressed;
    event.mButton = kXbAxisLeftY;
    event.mValue = -450;
    event.mFlags = 0x150C;
    event.mAnalog = true;
    event.mController = 3;
    std::ostringstream out;
    KQWriteInputScriptEvent(out, 0x80000001u, event);
    EXPECT_EQ(out.str(), "-2147483647\n198\n2\n-450\n5388\n1\n0\n3\n");

    KQArray<KQInputScriptEntry> script;
    std::string text = out.str();
    ASSERT_EQ(KQReadInputScript(text.data(), text.size(), script), 1u);
    EXPECT_EQ(script[0].mTime, 0x80000001u);
    EXPECT_EQ(script[0].mMsgID, kMsgID_KeyPressed);
    EXPECT_EQ(script[0].mButton, kXbAxisLeftY);
    EXPECT_EQ(script[0].mValue, -450);
    EXPECT_EQ(script[0].mFlags, 0x150Cu);
    EXPECT_TRUE(script[0].mAnalog);
    EXPECT_FALSE(script[0].mMarked);
    EXPECT_EQ(script[0].mController, 3);
}

TEST_F(InputScriptTest, BadEntriesAreSkippedAndBrokenOnesEndTheScript) {
    struct Case {
        std::string text;
        std::uint32_t entries;
    };
    const Case cases[] = {
        {Entry(5, 11, 15, 1) + Entry(6, 11, 15, 0), 2},
        {Entry(5, 11, 15, 1) + "7\n11\n15\n", 1},                       // truncated
        {Entry(5, 11, 15, 1) + Entry(6, 11, 15, 0).replace(0, 1, "x"), 1},  // not a number
        {Entry(5, 11, 15, 40000), 0},                                   // value beyond 16 bits
        {Entry(5, 11, 15, 1, 0, 0, 0, 4) + Entry(6, 11, 15, 0), 1},     // controller 4 skipped
        {Entry(5, 11, 190, 1) + Entry(6, 11, -1, 1) + Entry(7, 11, 15, 0), 1},  // buttons outside the table
        {"", 0},
    };
    tavrin::test::ChannelCapture log;
    for (const Case& c : cases) {
        KQArray<KQInputScriptEntry> script;
        EXPECT_EQ(KQReadInputScript(c.text.data(), c.text.size(), script), c.entries) << c.text;
        EXPECT_EQ(script.Size(), c.entries);
    }
    EXPECT_NE(log.Text().find("input script entry skipped, bad controller 4"), std::string::npos);
    EXPECT_NE(log.Text().find("input script entry skipped, bad button 190"), std::string::npos);
}

TEST_F(InputScriptTest, RecordedRunPlaysBackTheSameEvents) {
    devices.Plug(0);
    std::vector<KQInputEvent> recorded;
    {
        EventInput input;
        KQInputImplx::RecordInputCommand();
        input.Initialize(0);
        input.SetControllerEnabled(0, true);
        input.Bind(0, kXbButtonA, kMsgID_Accept, 0, -1);
        input.Bind(0, kXbAxisRightX, kMsgID_AvatarTurn, kInputFlag_Relative, -1);
        input.Update();
        const std::int16_t sticks[] = {0, 16000, 16000, -3000};
        for (int frame = 0; frame < 4; ++frame) {
            FakeInputClock::now += 16;
            devices.pads[0].analogButtons[plat::kPadA] = (frame % 2) ? 0 : 255;
            devices.pads[0].thumbRX = sticks[frame];
            input.Update();
            for (const KQInputEvent& e : input.Events()) recorded.push_back(e);
        }
        input.Shutdown();
    }
    ASSERT_GE(recorded.size(), 5u);
    gRecordInput = false;

    const char* argv[] = {"playinputscript", "D:\\InputScript.npt"};
    ASSERT_TRUE(KQInputImplx::PlayInputScriptCommand(2, argv));
    EXPECT_FALSE(gRecordInput);
    devices.Remove(0);  // played back without any pad
    EventInput player;
    FakeInputClock::now = 1000;
    player.Initialize(0);
    ASSERT_EQ(player.GetScriptSize(), recorded.size());
    std::vector<KQInputEvent> played;
    for (int frame = 0; frame < 10; ++frame) {
        FakeInputClock::now += 16;
        player.Update();
        for (const KQInputEvent& e : player.Events()) played.push_back(e);
    }
    ASSERT_EQ(played.size(), recorded.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].mMsgID, recorded[i].mMsgID);
        EXPECT_EQ(played[i].mButton, recorded[i].mButton);
        EXPECT_EQ(played[i].mValue, recorded[i].mValue);
        EXPECT_EQ(played[i].mFlags, recorded[i].mFlags);
        EXPECT_EQ(played[i].mAnalog, recorded[i].mAnalog);
        EXPECT_EQ(played[i].mController, recorded[i].mController);
    }
}

TEST_F(InputScriptTest, TimesThatDropWaitForTheClockRestart) {
    EventInput input;
    FakeInputClock::now = 89000;
    Play(input, "drop.npt", Entry(90000, kMsgID_Accept, 15, 1) + Entry(500, kMsgID_Back, 16, 1));
    ASSERT_EQ(input.GetScriptSize(), 2u);
    input.Update();
    EXPECT_TRUE(input.Events().empty());
    FakeInputClock::now = 90001;
    input.Update();
    ASSERT_EQ(input.Events().size(), 1u);
    FakeInputClock::now = 95000;  // later than 500, but the clock has not restarted
    input.Update();
    EXPECT_TRUE(input.Events().empty());
    FakeInputClock::now = 400;  // restarted: not yet 500
    input.Update();
    EXPECT_TRUE(input.Events().empty());
    FakeInputClock::now = 501;
    input.Update();
    ASSERT_EQ(input.Events().size(), 1u);
    EXPECT_EQ(input.Events()[0].mMsgID, kMsgID_Back);
}

TEST_F(InputScriptTest, AFullFrameLeavesTheRestForTheNext) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += Entry(1500, kMsgID_Accept, 15, i % 2);
    EventInput input;
    Play(input, "full.npt", text);
    FakeInputClock::now = 1501;
    input.Update();
    EXPECT_EQ(input.Events().size(), 32u);
    input.Update();
    EXPECT_EQ(input.Events().size(), 8u);
    EXPECT_EQ(input.GetScriptPosition(), 40u);
}

TEST_F(InputScriptTest, ConsoleCommandsChooseRecordingOrPlayback) {
    KQConsole& console = tavrin::test::ReadyConsole();
    static std::string output;
    output.clear();
    console.SetOutputCallback([](const char* text) { output += text; });

    ASSERT_TRUE(console.Execute(false, "%s", "recordinput"));
    EXPECT_TRUE(gRecordInput);
    EXPECT_FALSE(gPlayInputScript);

    // Without its argument the command prints its usage and changes nothing.
    console.Execute(false, "%s", "playinputscript");
    EXPECT_EQ(output, "Usage: playinputscript <script file>\n");
    EXPECT_TRUE(gRecordInput);
    EXPECT_FALSE(gPlayInputScript);

    ASSERT_TRUE(console.Execute(false, "%s", "playinputscript d:\\nosuch.npt"));
    EXPECT_TRUE(gPlayInputScript);
    EXPECT_FALSE(gRecordInput);
    EXPECT_STREQ(gInputScriptName, "d:\\nosuch.npt");
    // A missing file switches playback off.
    EventInput input;
    input.Initialize(0);
    EXPECT_FALSE(gPlayInputScript);

    // A name that does not fit the 128-character buffer is refused, not cut.
    output.clear();
    std::string longName(kInputScriptNameSize, 'a');
    const char* tooLong[] = {"playinputscript", longName.c_str()};
    EXPECT_FALSE(KQInputImplx::PlayInputScriptCommand(2, tooLong));
    EXPECT_FALSE(gPlayInputScript);
    EXPECT_EQ(output,
              "playinputscript: the script name is too long (at most 127 characters)\n"
              "Usage: playinputscript <script file>\n");
    // The longest name that fits is taken whole.
    longName.resize(kInputScriptNameSize - 1);
    const char* longest[] = {"playinputscript", longName.c_str()};
    EXPECT_TRUE(KQInputImplx::PlayInputScriptCommand(2, longest));
    EXPECT_EQ(std::string(gInputScriptName), longName);
    gPlayInputScript = false;
    console.SetOutputCallback(nullptr);
}

}  // namespace
