// KeyboardPad: the keyboard and mouse of a window played as the pad in port 0, for a player
// without a controller: the movement keys are the left stick, the mouse (or the arrow keys)
// the right stick, and keys and mouse buttons the pad's buttons. The mapping is a pure
// function of what is held; the SDL source gathers the keys and the mouse's motion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/input/InputDevices.h"

namespace plat {

// The keys the pad reads (README, Controls, lists what each does).
enum class PadKey : std::uint8_t {
    W, A, S, D,              // the left stick: forward, left, back, right
    Shift,                   // with the movement keys: all the way (run)
    Ctrl,                    // with the movement keys: a little (shuffle)
    Up, Down, Left, Right,   // the right stick, as the mouse
    Space,                   // d-pad up: stand up
    C,                       // d-pad down: crouch, then prone
    Q, E,                    // d-pad left / right: peek
    F,                       // left stick click: the action (clamber, man a gun)
    R,                       // A: reload
    One,                     // B: the next item
    N,                       // X: night vision
    G,                       // Y: the squad's order
    Z,                       // left trigger: the squad's command interface
    H,                       // Black: hold fire
    Escape,                  // Start: the quit menu
    Tab,                     // Back: the scoreboard
    O,                       // White: the friends list
    Count
};

// What is held this frame, and how far the mouse moved since the last (pixels, y down). A
// key or button pressed and let go between two reads counts as held for the next read, so
// that a tap shorter than a frame is still one press.
struct KeyboardPadInput {
    bool keys[static_cast<std::size_t>(PadKey::Count)] = {};
    std::int32_t mouseDX = 0;
    std::int32_t mouseDY = 0;
    bool mouseLeft = false;   // right trigger: fire
    bool mouseRight = false;  // right stick click: zoom
    bool Held(PadKey key) const { return keys[static_cast<std::size_t>(key)]; }
};

// Stick values: a movement key alone walks, with Shift it runs, with Ctrl it shuffles; an
// arrow key turns at kArrowStick; a mouse pixel a frame moves the right stick
// kStickPerMousePixel, up to full. After the input layer's dead zone and the soldier's
// stick scale, kWalkStick lands in the middle of the walking band (about 0.74 of the
// stick's travel; the soldier walks from 0.6 and runs from 0.9), kShuffleStick in the slow
// band (about 0.33) and kRunStick at full.
inline constexpr std::int16_t kWalkStick = 26000;
inline constexpr std::int16_t kRunStick = 32767;
inline constexpr std::int16_t kShuffleStick = 19000;
inline constexpr std::int16_t kArrowStick = 20000;
inline constexpr std::int32_t kStickPerMousePixel = 2400;

// The pad state those keys and that mouse give (packetNumber left 0).
PadState MapKeyboardPad(const KeyboardPadInput& input);

// For tests under a virtual display: a hidden window of the SDL source's own (with its
// video, which makes the keyboard pad), and key and mouse events queued as the window
// system delivers them. False when the window or the event cannot be had.
bool OpenInputWindow();
void CloseInputWindow();
bool PushWindowKey(PadKey key, bool down);
// A mouse move by (dx, dy) pixels; with button 1 (left) or 2 (right) a press or release.
bool PushWindowMouse(std::int32_t dx, std::int32_t dy, int button = 0, bool down = false);

}  // namespace plat
