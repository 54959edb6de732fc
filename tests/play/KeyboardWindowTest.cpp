// The README's keyboard table, key by key, against the pad the window's keyboard and mouse
// make: each key of a row pressed alone through the window gives the pad control the row
// names, and nothing else; a table row this test cannot read fails it, so the table and the
// mapping cannot drift apart. Run headless (SDL's dummy video) and under a virtual display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/input/InputDevices.h"
#include "platform/input/KeyboardPad.h"
#include "support/TestEnvironment.h"

namespace {

using plat::PadKey;
using plat::PadState;

// One input of the keyboard table's left column: a key, or a mouse button.
struct WindowInput {
    bool mouse = false;
    PadKey key = PadKey::W;
    int button = 0;  // 1 left, 3 right
};

// The pad control a table cell names, as a check of the state one input gave.
using PadCheck = std::function<bool(const PadState&)>;

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The names of a cell: split at ", " and " / ", the words before any "(".
std::vector<std::string> Names(std::string cell) {
    cell = Trim(cell.substr(0, cell.find('(')));
    std::vector<std::string> names;
    std::string current;
    for (std::size_t i = 0; i <= cell.size(); ++i) {
        const bool split = i == cell.size() || cell[i] == ',' || cell[i] == '/';
        if (!split) {
            current += cell[i];
            continue;
        }
        if (!Trim(current).empty()) names.push_back(Trim(current));
        current.clear();
    }
    return names;
}

bool Button(const PadState& pad, std::uint16_t bit) { return (pad.buttons & bit) != 0; }
bool Analog(const PadState& pad, int index) { return pad.analogButtons[index] == 255; }

// Nothing held but what the check allows: the rest of the pad at rest.
bool OnlyThat(const PadState& pad, int stickAxes, std::uint16_t buttons, int analog) {
    const bool sticks = (stickAxes & 1 ? true : pad.thumbLX == 0) && (stickAxes & 2 ? true : pad.thumbLY == 0) &&
                        (stickAxes & 4 ? true : pad.thumbRX == 0) && (stickAxes & 8 ? true : pad.thumbRY == 0);
    bool others = (pad.buttons & ~buttons) == 0;
    for (int i = 0; i < static_cast<int>(plat::kPadAnalogButtonCount); ++i)
        if (i != analog && pad.analogButtons[i] != 0) others = false;
    return sticks && others;
}

PadCheck Digital(std::uint16_t bit) {
    return [bit](const PadState& pad) { return Button(pad, bit) && OnlyThat(pad, 0, bit, -1); };
}
PadCheck AnalogButton(int index) {
    return [index](const PadState& pad) { return Analog(pad, index) && OnlyThat(pad, 0, 0, index); };
}
PadCheck Stick(int axis, bool positive) {
    return [axis, positive](const PadState& pad) {
        const std::int16_t values[] = {pad.thumbLX, pad.thumbLY, pad.thumbRX, pad.thumbRY};
        const std::int16_t value = values[axis];
        return (positive ? value > 0 : value < 0) && OnlyThat(pad, 1 << axis, 0, -1);
    };
}

// The table's right-column names.
const std::map<std::string, std::vector<PadCheck>>& PadNames() {
    static const std::map<std::string, std::vector<PadCheck>> names = {
        {"left stick up", {Stick(1, true)}},      {"down", {Stick(1, false)}},
        {"left", {Stick(0, false)}},              {"right", {Stick(0, true)}},
        {"right trigger", {AnalogButton(plat::kPadRightTrigger)}},
        {"right stick click", {Digital(plat::kPadRightThumb)}},
        {"d-pad up", {Digital(plat::kPadDPadUp)}}, {"d-pad left", {Digital(plat::kPadDPadLeft)}},
        {"left stick click", {Digital(plat::kPadLeftThumb)}},
        {"A", {AnalogButton(plat::kPadA)}},       {"B", {AnalogButton(plat::kPadB)}},
        {"X", {AnalogButton(plat::kPadX)}},       {"Y", {AnalogButton(plat::kPadY)}},
        {"left trigger", {AnalogButton(plat::kPadLeftTrigger)}},
        {"Black", {AnalogButton(plat::kPadBlack)}}, {"White", {AnalogButton(plat::kPadWhite)}},
        {"Start", {Digital(plat::kPadStart)}},    {"Back", {Digital(plat::kPadBack)}},
    };
    return names;
}

// After "d-pad up", a bare "down" is the d-pad's; after "d-pad left", "right" is.
PadCheck PadFor(const std::string& name, const std::string& before) {
    if (before.rfind("d-pad", 0) == 0 && name == "down") return Digital(plat::kPadDPadDown);
    if (before.rfind("d-pad", 0) == 0 && name == "right") return Digital(plat::kPadDPadRight);
    const auto found = PadNames().find(name);
    return found == PadNames().end() ? PadCheck{} : found->second.front();
}

bool InputFor(const std::string& name, WindowInput& input) {
    static const std::map<std::string, PadKey> keys = {
        {"W", PadKey::W},         {"A", PadKey::A},         {"S", PadKey::S},   {"D", PadKey::D},
        {"Space", PadKey::Space}, {"C", PadKey::C},         {"Q", PadKey::Q},   {"E", PadKey::E},
        {"F", PadKey::F},         {"R", PadKey::R},         {"1", PadKey::One}, {"N", PadKey::N},
        {"G", PadKey::G},         {"Z", PadKey::Z},         {"H", PadKey::H},   {"Escape", PadKey::Escape},
        {"Tab", PadKey::Tab},     {"O", PadKey::O},
    };
    if (name == "left mouse button" || name == "right mouse button") {
        input.mouse = true;
        input.button = name[0] == 'l' ? 1 : 3;
        return true;
    }
    const auto found = keys.find(name);
    if (found == keys.end()) return false;
    input.key = found->second;
    return true;
}

// The rows of the README's keyboard table: its two cells each.
std::vector<std::pair<std::string, std::string>> KeyboardTable(const std::string& readme) {
    std::vector<std::pair<std::string, std::string>> rows;
    const std::size_t head = readme.find("| keyboard and mouse | the pad |");
    if (head == std::string::npos) return rows;
    std::size_t start = readme.find('\n', head) + 1;
    start = readme.find('\n', start) + 1;  // the |---|---| line
    for (std::size_t end; (end = readme.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = readme.substr(start, end - start);
        if (line.empty() || line[0] != '|') break;
        const std::size_t middle = line.find('|', 1);
        const std::size_t last = line.rfind('|');
        if (middle == std::string::npos || middle == last) break;
        rows.emplace_back(Trim(line.substr(1, middle - 1)), Trim(line.substr(middle + 1, last - middle - 1)));
    }
    return rows;
}

bool Press(const WindowInput& input, bool down) {
    return input.mouse ? plat::PushWindowMouse(0, 0, input.button, down) : plat::PushWindowKey(input.key, down);
}

TEST(KeyboardWindow, EveryKeyOfTheReadmesTableIsThePadControlItNames) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (std::getenv("TAVRIN_REQUIRE_DISPLAY")) {
        ASSERT_TRUE(display) << "this run was to have a display";
    }
    if (!display) setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::ifstream file(tavrin::test::SourceDir() + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto rows = KeyboardTable(readme);
    ASSERT_GE(rows.size(), 10u) << "the README's keyboard table";

    plat::SetInputDeviceSource(nullptr);
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    ASSERT_TRUE(devices.Initialize());
    ASSERT_TRUE(plat::OpenInputWindow());
    if ((devices.GetDevices(plat::InputDeviceType::Gamepad) & 1u) && !devices.Open(plat::InputDeviceType::Gamepad, 0))
        GTEST_SKIP() << "a controller holds port 0";
    ASSERT_TRUE(devices.Open(plat::InputDeviceType::Gamepad, 0));

    int checked = 0;
    for (const auto& [keysCell, padCell] : rows) {
        // The right stick's row (the mouse or the arrow keys) is a row of its own below.
        if (keysCell.rfind("mouse, or the arrow keys", 0) == 0) {
            EXPECT_EQ(Names(padCell), std::vector<std::string>{"right stick"}) << padCell;
            continue;
        }
        const std::vector<std::string> keys = Names(keysCell), pads = Names(padCell);
        ASSERT_EQ(keys.size(), pads.size()) << "| " << keysCell << " | " << padCell << " |";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            WindowInput input;
            ASSERT_TRUE(InputFor(keys[i], input)) << "a key the test does not know: " << keys[i];
            const PadCheck check = PadFor(pads[i], i ? pads[i - 1] : std::string());
            ASSERT_TRUE(check) << "a pad control the test does not know: " << pads[i];
            PadState pad;
            ASSERT_TRUE(Press(input, true));
            ASSERT_TRUE(devices.GetState(0, pad));
            EXPECT_TRUE(check(pad)) << keys[i] << " as " << pads[i];
            ASSERT_TRUE(Press(input, false));
            ASSERT_TRUE(devices.GetState(0, pad));
            EXPECT_TRUE(OnlyThat(pad, 0, 0, -1)) << keys[i] << " let go";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 20) << "every key and button of the table";

    // The right stick's row: the arrow keys turn and look as the mouse does.
    const struct {
        PadKey key;
        int axis;
        bool positive;
    } arrows[] = {{PadKey::Left, 2, false}, {PadKey::Right, 2, true}, {PadKey::Up, 3, true}, {PadKey::Down, 3, false}};
    for (const auto& arrow : arrows) {
        PadState pad;
        ASSERT_TRUE(plat::PushWindowKey(arrow.key, true));
        ASSERT_TRUE(devices.GetState(0, pad));
        EXPECT_TRUE(Stick(arrow.axis, arrow.positive)(pad)) << "arrow " << static_cast<int>(arrow.key);
        ASSERT_TRUE(plat::PushWindowKey(arrow.key, false));
        ASSERT_TRUE(devices.GetState(0, pad));
    }
    // The movement keys' paces: alone a walk, with Shift a run, with Ctrl a shuffle.
    const struct {
        PadKey modifier;
        std::int16_t stick;
    } paces[] = {{PadKey::Count, plat::kWalkStick}, {PadKey::Shift, plat::kRunStick}, {PadKey::Ctrl, plat::kShuffleStick}};
    for (const auto& pace : paces) {
        PadState pad;
        if (pace.modifier != PadKey::Count) {
            ASSERT_TRUE(plat::PushWindowKey(pace.modifier, true));
        }
        ASSERT_TRUE(plat::PushWindowKey(PadKey::W, true));
        ASSERT_TRUE(devices.GetState(0, pad));
        EXPECT_EQ(pad.thumbLY, pace.stick);
        ASSERT_TRUE(plat::PushWindowKey(PadKey::W, false));
        if (pace.modifier != PadKey::Count) {
            ASSERT_TRUE(plat::PushWindowKey(pace.modifier, false));
        }
        ASSERT_TRUE(devices.GetState(0, pad));
    }

    devices.Close(plat::InputDeviceType::Gamepad, 0);
    plat::CloseInputWindow();
    devices.Shutdown();
}

}  // namespace
