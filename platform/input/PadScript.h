// PadScript: a hand-written text script of game-pad changes, frame by frame, that the
// scripted device source plays as if a player held the pads (headless runs and tests).
//
// One change a line, "#" starts a comment, blank lines are skipped:
//   frame 30 pad 0 lx 0 ly 32767    sticks lx ly rx ry, -32768 to 32767 (up and right positive)
//   frame 40 pad 0 rt 200           analogue buttons a b x y black white lt rt, 0 to 255
//   frame 60 pad 0 press a          any button pressed (analogue ones fully, 255) ...
//   frame 62 pad 0 release a        ... and let go; digital: up down left right start back ls rs
//   frame 90 pad 0 unplug           the pad is pulled out (the input reports it removed) ...
//   frame 120 pad 0 plug            ... and put back, at rest
// A line may hold several changes after "pad N"; they take effect together. A line may
// instead type on the debug keyboard, one key a frame from its frame on, as a window's
// keyboard gives them:
//   frame 80 type nearClip 0.3      the characters after "type " to the line's end (32-126)
//   frame 95 key enter              enter backspace tab escape grave up down left right
//                                   pageup pagedown
// A script with typed keys has a keyboard in port 0. Frames count
// the input updates of the run (frame 1 is the first; frame 0 holds from the start) and
// never go back. A bad line is refused whole with a log line naming the file and the line,
// and the rest plays. A script that ends with a button held or a stick off centre lets the
// pad go one frame after its last line (with a log line), so nothing stays held for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputDevices.h"

namespace plat {

// One change of one pad at one frame.
struct PadScriptStep {
    enum class Control : std::uint8_t { Stick, Analog, Digital, Plug };

    std::uint32_t frame = 0;
    std::uint8_t port = 0;
    Control control = Control::Stick;
    std::uint8_t index = 0;  // stick: 0 lx, 1 ly, 2 rx, 3 ry; analogue: PadAnalogButton; digital: bit number
    std::int32_t value = 0;  // stick: the axis; analogue: 0-255; digital and plug: 0 or 1
};

// A key of the debug keyboard due at a frame.
struct PadScriptKey {
    std::uint32_t frame = 0;
    Keystroke stroke;
};

// Receives each log line (without a line end).
using PadScriptLog = void (*)(const char* line);

class PadScript {
public:
    static constexpr std::uint32_t kMaxFrame = 0x7FFFFFFF;
    // Longer lines are refused; a longer file is read no further than this.
    static constexpr std::size_t kMaxLineLength = 512;
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    // Reads a script's text; name is what the log lines call it. Answers the number of
    // lines refused. Steps of earlier Parse calls are dropped first.
    std::uint32_t Parse(const char* text, std::size_t length, const char* name, PadScriptLog log);

    // Reads the host file with the kernel file layer; false (with a log line) when it
    // cannot be read. A file past kMaxFileBytes is read up to that size, with a log line.
    bool Load(const char* hostPath, PadScriptLog log);

    // In frame order (lines of one frame in file order).
    const std::vector<PadScriptStep>& GetSteps() const { return mSteps; }
    // The typed keys in frame order.
    const std::vector<PadScriptKey>& GetKeys() const { return mKeys; }
    // The keystroke a window's keyboard gives for a printable character (32-126) and for a
    // key name of the "key" lines; false for anything else.
    static bool KeystrokeOf(char c, Keystroke& stroke);
    static bool NamedKeystroke(std::string_view name, Keystroke& stroke);
    // Bit n: the script names pad n.
    std::uint32_t GetPortsUsed() const { return mPortsUsed; }
    // The frame of the last step (0 for an empty script).
    std::uint32_t GetLastFrame() const { return mSteps.empty() ? 0 : mSteps.back().frame; }

    // Applies one step to a pad's state.
    static void Apply(const PadScriptStep& step, PadState& state);
    // The step as a script writes it: "ly 24000", "rt 255", "press down", "release ls".
    static std::string Describe(const PadScriptStep& step);

private:
    std::vector<PadScriptStep> mSteps;
    std::vector<PadScriptKey> mKeys;
    std::uint32_t mPortsUsed = 0;
};

}  // namespace plat
