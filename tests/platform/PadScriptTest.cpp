// The pad script: what good lines set, each kind of bad line refused with a line naming
// the file and the line while the rest plays, frames that go back, a script ending with a
// button held, and the scripted device source answering frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input/PadScript.h"
#include "platform/input/PadScriptDevices.h"

namespace {

// Holds the logged lines in order. It is shared by the whole file, so a test that reads it must
// start from an empty one: SetUp clears it for the fixture's tests, and a plain TEST that reads it
// clears it itself.
std::vector<std::string> gLog;
// Stores a copy of the text, so the caller may reuse its buffer once this returns.
void Capture(const char* line) { gLog.emplace_back(line); }

// The pad state after playing every step of the script up to and including frame.
plat::PadState StateAt(const plat::PadScript& script, std::uint32_t port, std::uint32_t frame) {
    // Steps are single changes, not whole states. Every earlier step of the port has to be applied
    // in script order, and the last one to touch a control wins.
    plat::PadState state;
    for (const plat::PadScriptStep& step : script.GetSteps())
        if (step.port == port && step.frame <= frame) plat::PadScript::Apply(step, state);
    return state;
}

class PadScriptTest : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    // Returns how many lines were refused. Tests call it repeatedly on the same mScript, and each
    // call has to replace the steps of the one before: a leftover frame 20 would make the next
    // text's frame 10 look like a step back.
    std::uint32_t Parse(const std::string& text) { return mScript.Parse(text.data(), text.size(), "walk.txt", Capture); }
    plat::PadScript mScript;
};

// Mixes the forms a line may take: comments, a blank line, capitals, several changes on one line,
// an explicit plus sign and a CRLF ending.
TEST_F(PadScriptTest, GoodLinesSetSticksAnalogueAndDigitalButtons) {
    const std::string text =
        "# walk and fire\n"
        "\n"
        "frame 0 pad 0 lx -32768 ly 32767   # both sticks on one line\n"
        "FRAME 5 Pad 0 RT 200\n"
        "frame 5 pad 0 press up press b\n"
        "frame 7 pad 1 rx +100 ry -1\n"
        "frame 9 pad 0 release up release b lt 255\r\n";
    EXPECT_EQ(Parse(text), 0u);
    // One bit per port: pads 0 and 1 give 0x1 | 0x2 = 0x3.
    EXPECT_EQ(mScript.GetPortsUsed(), 0x3u);

    plat::PadState at0 = StateAt(mScript, 0, 0);
    EXPECT_EQ(at0.thumbLX, -32768);
    EXPECT_EQ(at0.thumbLY, 32767);
    // The trigger moves at frame 5, so at frame 0 it must still be at rest.
    EXPECT_EQ(at0.analogButtons[plat::kPadRightTrigger], 0);

    plat::PadState at5 = StateAt(mScript, 0, 5);
    EXPECT_EQ(at5.analogButtons[plat::kPadRightTrigger], 200);
    // A press on an analogue button means full travel, 255, in analogButtons. Up is digital and
    // sets a bit in buttons instead, so kPadB is used as an index and kPadDPadUp as a mask.
    EXPECT_EQ(at5.analogButtons[plat::kPadB], 255);
    EXPECT_EQ(at5.buttons, plat::kPadDPadUp);

    plat::PadState pad1 = StateAt(mScript, 1, 7);
    EXPECT_EQ(pad1.thumbRX, 100);
    EXPECT_EQ(pad1.thumbRY, -1);

    plat::PadState at9 = StateAt(mScript, 0, 9);
    EXPECT_EQ(at9.buttons, 0);
    EXPECT_EQ(at9.analogButtons[plat::kPadB], 0);
    EXPECT_EQ(at9.analogButtons[plat::kPadLeftTrigger], 255);
}

TEST_F(PadScriptTest, EachBadLineIsRefusedWithItsLineAndTheRestPlays) {
    // The text in says is only a part of the message, looked for anywhere in it.
    struct Case {
        const char* line;
        const char* says;
    } const cases[] = {
        {"wait 10", "starts with 'wait', not 'frame'"},
        {"frame", "the frame must be a whole number"},
        {"frame -1 pad 0 lx 5", "the frame must be a whole number"},
        {"frame 99999999999 pad 0 lx 5", "the frame must be a whole number"},
        {"frame 1x pad 0 lx 5", "the frame must be a whole number"},
        {"frame 12 lx 5", "'pad N' must follow the frame"},
        {"frame 12 pad 4 lx 5", "the pad must be 0 to 3"},
        {"frame 12 pad", "the pad must be 0 to 3"},
        {"frame 12 pad 0", "no change after 'pad 0'"},
        {"frame 12 pad 0 # nothing", "no change after 'pad 0'"},
        {"frame 12 pad 0 lz 5", "unknown control 'lz'"},
        {"frame 12 pad 0 lx 32768", "'lx' takes -32768 to 32767"},
        {"frame 12 pad 0 lx", "'lx' takes -32768 to 32767"},
        {"frame 12 pad 0 a 256", "'a' takes 0 to 255"},
        {"frame 12 pad 0 rt -1", "'rt' takes 0 to 255"},
        {"frame 12 pad 0 up 1", "'up' is a digital button"},
        {"frame 12 pad 0 press", "'press' needs a button name"},
        {"frame 12 pad 0 release ly", "'release' needs a button name"},
        {"frame 12 pad 0 ly 100 press jump", "'press' needs a button name, not 'jump'"},
        {"frame 12 pad 0 averyveryverylongcontrolnamethatgoesonandon 1", "unknown control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        gLog.clear();
        const std::string text = std::string("frame 10 pad 0 lx 1000\n") + c.line + "\nframe 20 pad 0 press a\n";
        EXPECT_EQ(Parse(text), 1u);
        // More than one line may be logged, since this script ends with lx and a still held and
        // that is reported too. The refusal comes first, so only gLog[0] is looked at.
        ASSERT_FALSE(gLog.empty());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(gLog[0].rfind("input script walk.txt:2: ", 0), 0u) << gLog[0];
        EXPECT_NE(gLog[0].find(c.says), std::string::npos) << gLog[0];
        // A refused line changes nothing, not even in part; the lines around it play.
        plat::PadState state = StateAt(mScript, 0, 20);
        EXPECT_EQ(state.thumbLX, 1000);
        // The case 'ly 100 press jump' is what this guards: its first change is good, yet ly must
        // stay 0 because the second is refused.
        EXPECT_EQ(state.thumbLY, 0);
        EXPECT_EQ(state.analogButtons[plat::kPadA], 255);
    }
    gLog.clear();
    // The line is well formed apart from its length: 19 characters and 600 spaces make 619, over
    // the limit of 512.
    EXPECT_EQ(Parse("frame 1 pad 0 lx 1 " + std::string(600, ' ') + "\nframe 2 pad 0 lx 2\n"), 1u);
    EXPECT_NE(gLog[0].find("walk.txt:1: longer than 512 characters"), std::string::npos);
}

TEST_F(PadScriptTest, FramesNeverGoBackButMayRepeat) {
    // The third line goes back from frame 30 to 20 and is refused. Frame 31 is then measured
    // against 30, the last frame accepted.
    EXPECT_EQ(Parse("frame 30 pad 0 lx 5\nframe 30 pad 0 ly 6\nframe 20 pad 0 rx 7\nframe 31 pad 0 lx 0 ly 0\n"), 1u);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("walk.txt:3: frame 20 comes before frame 30"), std::string::npos) << gLog[0];
    // Each change is a step of its own: lx and ly at frame 30, then lx and ly at frame 31. The
    // last line centres the stick, so no step is added to let the pad go and the last frame stays
    // 31.
    ASSERT_EQ(mScript.GetSteps().size(), 4u);
    EXPECT_EQ(mScript.GetLastFrame(), 31u);
    for (std::size_t i = 1; i < mScript.GetSteps().size(); ++i)
        EXPECT_LE(mScript.GetSteps()[i - 1].frame, mScript.GetSteps()[i].frame);
}

TEST_F(PadScriptTest, AScriptEndingWithAButtonHeldLetsThePadGoOneFrameLater) {
    // The result is 0 although a line is logged: ending with something held is reported but
    // refuses no line. The left stick button is released at frame 50, which leaves rt and ly to be
    // let go.
    EXPECT_EQ(Parse("frame 40 pad 0 press rt ly 20000 press ls\nframe 50 pad 0 release ls\n"), 0u);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("ends with pad 0 held or off centre; it is let go at frame 51"), std::string::npos);
    // The release comes at 50 + 1 = 51, so the script's own last frame still shows the held
    // values.
    EXPECT_EQ(StateAt(mScript, 0, 50).analogButtons[plat::kPadRightTrigger], 255);
    EXPECT_EQ(StateAt(mScript, 0, 50).thumbLY, 20000);
    const plat::PadState after = StateAt(mScript, 0, 51);
    EXPECT_EQ(after.analogButtons[plat::kPadRightTrigger], 0);
    EXPECT_EQ(after.thumbLY, 0);
    EXPECT_EQ(after.buttons, 0);

    gLog.clear();
    EXPECT_EQ(Parse("frame 40 pad 0 press a\nframe 41 pad 0 release a\n"), 0u);
    EXPECT_TRUE(gLog.empty());  // let go by the script itself
    // No extra frame is added when the script leaves the pad at rest.
    EXPECT_EQ(mScript.GetLastFrame(), 41u);
}

TEST(PadScriptDevices, AnswersEachFrameWithTheScriptsStateAndNoKeyboard) {
    plat::PadScript script;
    const std::string text = "frame 0 pad 0 ly 32767\nframe 2 pad 0 press a\nframe 2 pad 2 rx -500\nframe 4 pad 0 release a\n";
    // A null logger is allowed. Pad 0 still has ly off centre and pad 2 has rx off centre at the
    // end, so both are let go at frame 5, one after the last frame, 4.
    script.Parse(text.data(), text.size(), "t", nullptr);
    plat::PadScriptDevices devices(script);
    ASSERT_TRUE(devices.Initialize());
    // Pads 0 and 2 are named by the script: 0x1 | 0x4 = 0x5.
    EXPECT_EQ(devices.GetDevices(plat::InputDeviceType::Gamepad), 0x5u);
    EXPECT_EQ(devices.GetDevices(plat::InputDeviceType::Keyboard), 0u);
    EXPECT_FALSE(devices.Open(plat::InputDeviceType::Keyboard, 0));
    EXPECT_FALSE(devices.Open(plat::InputDeviceType::Gamepad, 1));  // the script never names pad 1
    EXPECT_FALSE(devices.Open(plat::InputDeviceType::Gamepad, 7));
    plat::PadState state;
    EXPECT_FALSE(devices.GetState(0, state));  // not opened yet
    ASSERT_TRUE(devices.Open(plat::InputDeviceType::Gamepad, 0));
    ASSERT_TRUE(devices.Open(plat::InputDeviceType::Gamepad, 2));
    // Starting at 9 shows that the call writes both values, even when it answers false because
    // nothing changed.
    std::uint32_t inserted = 9, removed = 9;
    EXPECT_FALSE(devices.GetDeviceChanges(plat::InputDeviceType::Gamepad, inserted, removed));
    EXPECT_EQ(inserted | removed, 0u);

    // Frame 0, before the first update: the frame-0 lines hold already.
    ASSERT_TRUE(devices.GetState(0, state));
    EXPECT_EQ(state.thumbLY, 32767);
    const std::uint32_t firstPacket = state.packetNumber;

    // One row per frame: a is pad 0's button, rx2 is pad 2's right stick, and newPacket speaks of
    // pad 0 alone. At frame 5 pad 0 gets a new packet too, because its ly falls from 32767 to 0.
    struct Expect {
        std::uint32_t frame;
        std::uint8_t a;
        std::int16_t rx2;
        bool newPacket;
    } const frames[] = {{1, 0, 0, false}, {2, 255, -500, true}, {3, 255, -500, false}, {4, 0, -500, true},
                        {5, 0, 0, true}};  // frame 5: the script's end lets pad 2 go
    std::uint32_t packet = firstPacket;
    for (const Expect& e : frames) {
        SCOPED_TRACE(e.frame);
        // The update comes before the reads, so the first row is frame 1, not frame 0.
        devices.NextFrame();
        EXPECT_EQ(devices.GetFrame(), e.frame);
        ASSERT_TRUE(devices.GetState(0, state));
        EXPECT_EQ(state.analogButtons[plat::kPadA], e.a);
        EXPECT_EQ(state.thumbLY, e.frame < 5 ? 32767 : 0);
        // The packet number tells a reader whether the state is new: it must stay the same over
        // frames 1 and 3, where nothing happens to pad 0. Only a difference is asked for, not a
        // step of one.
        const bool pad0Changed = state.packetNumber != packet;
        packet = state.packetNumber;
        plat::PadState pad2;
        ASSERT_TRUE(devices.GetState(2, pad2));
        EXPECT_EQ(pad2.thumbRX, e.rx2);
        EXPECT_EQ(pad0Changed, e.newPacket);
    }
    plat::PadFeedback feedback;
    feedback.status = plat::kFeedbackPending;
    EXPECT_TRUE(devices.SetState(0, feedback));
    // Feedback is answered within the call: the status goes from pending to 0 before SetState
    // returns.
    EXPECT_EQ(feedback.status, 0u);
    devices.Close(plat::InputDeviceType::Gamepad, 0);
    EXPECT_FALSE(devices.GetState(0, state));
}

// A held script starts over at its frame 0 and plays again from there once resumed, however
// many frames went by while it was held.
TEST(PadScriptDevices, AHeldScriptStartsOverAndCountsItsFramesFromTheResume) {
    plat::PadScript script;
    const std::string text = "frame 0 pad 0 ly 1000\nframe 1 pad 0 press a\nframe 3 pad 0 ly 0\n";
    script.Parse(text.data(), text.size(), "t", nullptr);
    plat::PadScriptDevices devices(script);
    ASSERT_TRUE(devices.Initialize());
    ASSERT_TRUE(devices.Open(plat::InputDeviceType::Gamepad, 0));
    // Moves to frame 1, where a is pressed, so that the hold has something to undo.
    devices.NextFrame();
    plat::PadState state;
    ASSERT_TRUE(devices.GetState(0, state));
    ASSERT_EQ(state.analogButtons[plat::kPadA], 255);
    const std::uint32_t pressed = state.packetNumber;

    devices.Hold();
    // Updates during the hold count for nothing, so the frame is still 0 after fifty of them.
    for (int i = 0; i < 50; ++i) devices.NextFrame();
    EXPECT_TRUE(devices.IsHeld());
    EXPECT_EQ(devices.GetFrame(), 0u);
    ASSERT_TRUE(devices.GetState(0, state));
    EXPECT_EQ(state.analogButtons[plat::kPadA], 0) << "back to the script's frame 0";
    // Frame 0's own line holds after the rewind, so the stick is at 1000 and not at rest.
    EXPECT_EQ(state.thumbLY, 1000);
    // The rewind released a button, so the packet number has to change. A reader comparing numbers
    // would otherwise go on seeing a pressed.
    EXPECT_NE(state.packetNumber, pressed);

    devices.Resume();
    const struct {
        std::uint8_t a;
        std::int16_t ly;
    } frames[] = {{255, 1000}, {255, 1000}, {255, 0}};
    // The first update after the resume is frame 1, not 51. Frame 2 changes nothing, and at frame
    // 3 the stick centres while a stays down.
    for (std::uint32_t i = 0; i < 3; ++i) {
        devices.NextFrame();
        EXPECT_EQ(devices.GetFrame(), i + 1);
        ASSERT_TRUE(devices.GetState(0, state));
        EXPECT_EQ(state.analogButtons[plat::kPadA], frames[i].a) << "frame " << i + 1;
        EXPECT_EQ(state.thumbLY, frames[i].ly) << "frame " << i + 1;
    }
}

TEST(PadScriptDevices, ReadsTheNamedFileAndRefusesAMissingOne) {
    gLog.clear();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tavrin_padscript_test.txt";
    {
        // The inner block closes the stream, so the text is on disk before the devices read it.
        std::ofstream out(path);
        out << "# a short walk\nframe 1 pad 0 ly 32767\nframe 2 pad 0 hop\nframe 3 pad 0 ly 0\n";
    }
    const std::string host = path.string();
    plat::PadScriptDevices devices(host.c_str(), Capture);
    ASSERT_TRUE(devices.Initialize());
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0], "input script " + host + ":3: unknown control 'hop', line ignored");
    EXPECT_EQ(devices.GetScript().GetSteps().size(), 2u);
    // Each frame that changes a pad says so in the log, as the script would write it.
    devices.NextFrame();
    devices.NextFrame();
    devices.NextFrame();
    // Three updates add only two lines to the one already there: frame 2 held the refused line, so
    // no pad changed.
    ASSERT_EQ(gLog.size(), 3u);
    EXPECT_EQ(gLog[1], "input script: frame 1 pad 0 ly 32767");
    EXPECT_EQ(gLog[2], "input script: frame 3 pad 0 ly 0");
    std::filesystem::remove(path);

    gLog.clear();
    const std::string none = host + ".none";
    plat::PadScriptDevices missing(none.c_str(), Capture);
    ASSERT_TRUE(missing.Initialize());  // the game goes on without pad input
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("cannot be read; no pad input is played"), std::string::npos);
    // Pad 0 is offered even without a script, so a caller can open it and reads a pad at rest.
    EXPECT_EQ(missing.GetDevices(plat::InputDeviceType::Gamepad), 1u);
    ASSERT_TRUE(missing.Open(plat::InputDeviceType::Gamepad, 0));
    missing.NextFrame();
    plat::PadState state;
    ASSERT_TRUE(missing.GetState(0, state));
    EXPECT_EQ(state.thumbLY, 0);

    gLog.clear();
    // On some systems a directory opens like a file and fails only when read, so it gets a case of
    // its own.
    const std::string folder = std::filesystem::temp_directory_path().string();
    plat::PadScriptDevices directory(folder.c_str(), Capture);
    directory.Initialize();
    ASSERT_EQ(gLog.size(), 1u);  // a directory is not a script
    EXPECT_NE(gLog[0].find("cannot be read"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(PadScriptTest, TypedKeysComeOneAFrameFromTheirFrameAsAWindowGivesThem) {
    // The five characters of 'aZ 0.' take frames 2 to 6, one each. Enter is asked for at frame 3
    // but waits its turn until frame 7. Up finds nothing waiting and comes at its own frame, 9.
    const std::string text =
        "frame 2 type aZ 0.\n"
        "frame 3 key enter\n"
        "frame 3 type \n"           // nothing to type
        "frame 3 type caf\xc3\xa9\n"  // not printable
        "frame 3 key home\n"        // not a key of the script
        "frame 9 key up\n";
    EXPECT_EQ(Parse(text), 3u);
    plat::PadScriptDevices devices(mScript);
    ASSERT_TRUE(devices.Initialize());
    ASSERT_EQ(devices.GetDevices(plat::InputDeviceType::Keyboard), 1u);
    ASSERT_TRUE(devices.Open(plat::InputDeviceType::Keyboard, 0));
    // The defaulted comparison lets whole lists be compared in one go, so a missing, extra or late
    // key fails the test.
    struct Got {
        std::uint32_t frame;
        std::uint8_t virtualKey;
        char ascii;
        bool operator==(const Got&) const = default;
    };
    std::vector<Got> got;
    for (std::uint32_t frame = 0; frame <= 10; ++frame) {
        plat::Keystroke key;
        // One call per frame, made before the update, so frame 0 is covered as well.
        if (devices.GetKeystroke(0, key)) got.push_back({devices.GetFrame(), key.virtualKey, key.ascii});
        devices.NextFrame();
    }
    // Letters give the upper-case virtual key whatever the case typed, and the character keeps the
    // case. Space and the full stop have virtual key 0, and up has no character.
    const std::vector<Got> expected = {{2, 'A', 'a'},    {3, 'Z', 'Z'}, {4, 0, ' '},     {5, '0', '0'},
                                       {6, 0, '.'},      {7, 0x0D, '\r'}, {9, 0x26, 0}};
    EXPECT_EQ(got, expected);
}

// A keyboard is offered only when the script types something; pad lines alone leave its mask at 0
// and Open refuses it.
TEST_F(PadScriptTest, AScriptWithoutTypedKeysHasNoKeyboard) {
    EXPECT_EQ(Parse("frame 1 pad 0 press a\n"), 0u);
    plat::PadScriptDevices devices(mScript);
    ASSERT_TRUE(devices.Initialize());
    EXPECT_EQ(devices.GetDevices(plat::InputDeviceType::Keyboard), 0u);
    EXPECT_FALSE(devices.Open(plat::InputDeviceType::Keyboard, 0));
}

}  // namespace

TEST(PadScriptDevices, AnUnpluggedPadIsReportedRemovedAndComesBackAtRest) {
    plat::PadScript script;
    // The second plug, at frame 5, finds the pad already in. It is a valid line all the same, so
    // no line is refused.
    const std::string text = "frame 1 pad 1 ly 9000\nframe 2 pad 1 unplug\nframe 4 pad 1 plug\nframe 5 pad 1 plug\n";
    ASSERT_EQ(script.Parse(text.data(), text.size(), "t", nullptr), 0u);
    plat::PadScriptDevices devices(script);
    ASSERT_TRUE(devices.Initialize());
    ASSERT_TRUE(devices.Open(plat::InputDeviceType::Gamepad, 1));
    std::uint32_t inserted = 0, removed = 0;
    // Row i is frame i + 1, and the masks have bit 1 set for pad 1, hence 2. A change is reported
    // in one frame only: at frame 3 the pad is still out but both masks are 0. At frame 4 it is
    // back, yet unreadable until it is opened again.
    const struct {
        std::uint32_t inserted, removed;
        bool readable;
    } frames[] = {{0, 0, true}, {0, 2, false}, {0, 0, false}, {2, 0, false}, {0, 0, false}};
    for (const auto& frame : frames) {
        devices.NextFrame();
        devices.GetDeviceChanges(plat::InputDeviceType::Gamepad, inserted, removed);
        EXPECT_EQ(inserted, frame.inserted) << devices.GetFrame();
        EXPECT_EQ(removed, frame.removed) << devices.GetFrame();
        plat::PadState state;
        EXPECT_EQ(devices.GetState(1, state), frame.readable) << devices.GetFrame();
    }
    // Put back, the pad opens again, at rest; a second plug changes nothing.
    ASSERT_TRUE(devices.Open(plat::InputDeviceType::Gamepad, 1));
    plat::PadState state;
    ASSERT_TRUE(devices.GetState(1, state));
    // The 9000 set at frame 1 does not return with the pad.
    EXPECT_EQ(state.thumbLY, 0);
    EXPECT_EQ(plat::PadScript::Describe(script.GetSteps()[1]), "unplug");
}
