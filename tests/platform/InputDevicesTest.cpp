// The SDL2 device source under SDL's dummy drivers: it starts and stops without any
// device, and refuses ports that hold nothing or lie outside 0-3. With a window, its
// keyboard and mouse are the pad in port 0: the mapping, and the source fed synthetic key
// and mouse events (under a virtual X display when there is one, see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/input/InputDevices.h"
#include "platform/input/KeyboardPad.h"

namespace {

TEST(SdlInputDevices, StartsWithoutDevicesAndRefusesEmptyPorts) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    plat::SetInputDeviceSource(nullptr);
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    ASSERT_TRUE(devices.Initialize());
    std::uint32_t present = devices.GetDevices(plat::InputDeviceType::Gamepad);
    EXPECT_EQ(devices.GetDevices(plat::InputDeviceType::Keyboard), 0u);  // no window
    std::uint32_t inserted = 1, removed = 1;
    devices.GetDeviceChanges(plat::InputDeviceType::Gamepad, inserted, removed);
    EXPECT_EQ(removed, 0u);
    for (std::uint32_t port = 0; port < plat::kMaxGamepadPorts; ++port) {
        if ((present >> port) & 1u) continue;  // a real pad on the machine is left alone
        plat::PadState state;
        plat::PadFeedback feedback;
        EXPECT_FALSE(devices.Open(plat::InputDeviceType::Gamepad, port));
        EXPECT_FALSE(devices.GetState(port, state));
        EXPECT_FALSE(devices.SetState(port, feedback));
    }
    plat::PadState state;
    EXPECT_FALSE(devices.Open(plat::InputDeviceType::Gamepad, 4));
    EXPECT_FALSE(devices.GetState(99, state));
    plat::Keystroke key;
    EXPECT_FALSE(devices.GetKeystroke(0, key));
    devices.Shutdown();
    EXPECT_EQ(devices.GetDevices(plat::InputDeviceType::Gamepad), 0u);
}

using plat::PadKey;

plat::KeyboardPadInput Held(std::initializer_list<PadKey> keys) {
    plat::KeyboardPadInput in;
    for (PadKey key : keys) in.keys[static_cast<std::size_t>(key)] = true;
    return in;
}

TEST(KeyboardPad, MovementKeysAreTheLeftStickTheMouseTheRightAndKeysTheButtons) {
    struct Case {
        const char* what;
        plat::KeyboardPadInput in;
        std::int16_t lx, ly, rx, ry;
    };
    plat::KeyboardPadInput mouse = Held({PadKey::Left});
    mouse.mouseDX = 3;
    mouse.mouseDY = 100;
    const Case cases[] = {
        {"W walks forward", Held({PadKey::W}), 0, plat::kWalkStick, 0, 0},
        {"Shift runs", Held({PadKey::W, PadKey::Shift}), 0, plat::kRunStick, 0, 0},
        {"Ctrl shuffles back", Held({PadKey::S, PadKey::Ctrl}), 0, -plat::kShuffleStick, 0, 0},
        {"A and D step aside", Held({PadKey::A}), -plat::kWalkStick, 0, 0, 0},
        {"opposite keys cancel", Held({PadKey::W, PadKey::S, PadKey::D}), plat::kWalkStick, 0, 0, 0},
        {"arrow keys turn and look", Held({PadKey::Right, PadKey::Up}), 0, 0, plat::kArrowStick, plat::kArrowStick},
        {"the mouse wins over an arrow, and a big move is full", mouse, 0, 0,
         static_cast<std::int16_t>(3 * plat::kStickPerMousePixel), -32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::PadState pad = plat::MapKeyboardPad(c.in);
        EXPECT_EQ(pad.thumbLX, c.lx);
        EXPECT_EQ(pad.thumbLY, c.ly);
        EXPECT_EQ(pad.thumbRX, c.rx);
        EXPECT_EQ(pad.thumbRY, c.ry);
    }
    plat::KeyboardPadInput buttons = Held({PadKey::C, PadKey::Q, PadKey::F, PadKey::R, PadKey::Z, PadKey::Escape});
    buttons.mouseLeft = buttons.mouseRight = true;
    const plat::PadState pad = plat::MapKeyboardPad(buttons);
    EXPECT_EQ(pad.buttons, plat::kPadDPadDown | plat::kPadDPadLeft | plat::kPadLeftThumb | plat::kPadStart |
                               plat::kPadRightThumb);
    EXPECT_EQ(pad.analogButtons[plat::kPadA], 255);
    EXPECT_EQ(pad.analogButtons[plat::kPadLeftTrigger], 255);
    EXPECT_EQ(pad.analogButtons[plat::kPadRightTrigger], 255);
    EXPECT_EQ(pad.analogButtons[plat::kPadB], 0);
    EXPECT_EQ(plat::MapKeyboardPad(plat::KeyboardPadInput()).buttons, 0) << "nothing held, nothing pressed";
}

// The window's keyboard and mouse through the source: port 0 holds a pad once the video
// runs, and synthetic events move its sticks and press its buttons. Under a virtual X
// display the events pass through a real X window; without one, SDL's dummy video.
TEST(SdlInputDevices, AWindowsKeyboardAndMouseAreThePadInPortZero) {
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (!display) setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (std::getenv("TAVRIN_REQUIRE_DISPLAY")) {
        ASSERT_TRUE(display) << "this run was to have a display";
    }
    plat::SetInputDeviceSource(nullptr);
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    ASSERT_TRUE(devices.Initialize());
    ASSERT_TRUE(plat::OpenInputWindow());
    const std::uint32_t present = devices.GetDevices(plat::InputDeviceType::Gamepad);
    if ((present & 1u) && !devices.Open(plat::InputDeviceType::Gamepad, 0)) {
        GTEST_SKIP() << "a controller holds port 0";
    }
    ASSERT_TRUE(present & 1u) << "the keyboard and mouse are a pad";
    ASSERT_TRUE(devices.Open(plat::InputDeviceType::Gamepad, 0));

    for (PadKey key : {PadKey::W, PadKey::Shift, PadKey::C}) ASSERT_TRUE(plat::PushWindowKey(key, true));
    ASSERT_TRUE(plat::PushWindowMouse(-4, 0));
    ASSERT_TRUE(plat::PushWindowMouse(0, 0, 1, true));
    plat::PadState pad;
    ASSERT_TRUE(devices.GetState(0, pad));
    EXPECT_EQ(pad.thumbLY, plat::kRunStick);
    EXPECT_EQ(pad.thumbRX, -4 * plat::kStickPerMousePixel);
    EXPECT_EQ(pad.buttons, plat::kPadDPadDown);
    EXPECT_EQ(pad.analogButtons[plat::kPadRightTrigger], 255);
    const std::uint32_t packet = pad.packetNumber;

    // The mouse's move was one frame's; the keys stay held until they come up.
    ASSERT_TRUE(devices.GetState(0, pad));
    EXPECT_EQ(pad.thumbRX, 0);
    EXPECT_EQ(pad.thumbLY, plat::kRunStick);
    EXPECT_NE(pad.packetNumber, packet) << "the state changed";
    ASSERT_TRUE(plat::PushWindowKey(PadKey::W, false));
    ASSERT_TRUE(devices.GetState(0, pad));
    EXPECT_EQ(pad.thumbLY, 0);
    // A tap between two reads is one press: held for the next read, gone after it.
    ASSERT_TRUE(plat::PushWindowKey(PadKey::R, true));
    ASSERT_TRUE(plat::PushWindowKey(PadKey::R, false));
    ASSERT_TRUE(plat::PushWindowMouse(0, 0, 3, true));
    ASSERT_TRUE(plat::PushWindowMouse(0, 0, 3, false));
    ASSERT_TRUE(devices.GetState(0, pad));
    EXPECT_EQ(pad.analogButtons[plat::kPadA], 255) << "the tapped key";
    EXPECT_NE(pad.buttons & plat::kPadRightThumb, 0) << "the clicked button";
    ASSERT_TRUE(devices.GetState(0, pad));
    EXPECT_EQ(pad.analogButtons[plat::kPadA], 0);
    EXPECT_EQ(pad.buttons & plat::kPadRightThumb, 0);
    // The presses reach the debug keyboard as well.
    plat::Keystroke key;
    ASSERT_TRUE(devices.GetKeystroke(0, key));
    EXPECT_EQ(key.virtualKey, 'W');

    devices.Close(plat::InputDeviceType::Gamepad, 0);
    plat::CloseInputWindow();
    EXPECT_EQ(devices.GetDevices(plat::InputDeviceType::Gamepad) & 1u, 0u) << "no window, no keyboard pad";
    devices.Shutdown();
}

}  // namespace
