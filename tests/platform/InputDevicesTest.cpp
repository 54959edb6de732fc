// The SDL2 device source under SDL's dummy drivers: it starts and stops without any
// device, and refuses ports that hold nothing or lie outside 0-3.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input/InputDevices.h"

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

}  // namespace
