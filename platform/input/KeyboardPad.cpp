/*
 * Turns one frame of held keys and mouse motion into a pad state, keeping nothing between calls.
 * The sticks are worked out first, then two tables set the digital bits and analog bytes, with the
 * mouse buttons added separately because they are not PadKeys.
 */
#include "platform/input/KeyboardPad.h"

#include <algorithm>

namespace plat {

namespace {

// Limits both directions to the same reach: 14 mouse pixels give 33600, cut to 32767.
std::int16_t Stick(std::int32_t value) { return static_cast<std::int16_t>(std::clamp(value, -32767, 32767)); }

// -1, 0 or 1 from a pair of opposite keys (both held: none).
std::int32_t Axis(const KeyboardPadInput& in, PadKey negative, PadKey positive) {
    return (in.Held(positive) ? 1 : 0) - (in.Held(negative) ? 1 : 0);
}

}  // namespace

PadState MapKeyboardPad(const KeyboardPadInput& in) {
    PadState pad;
    // Shift wins when Ctrl is held too.
    const std::int32_t pace = in.Held(PadKey::Shift) ? kRunStick : in.Held(PadKey::Ctrl) ? kShuffleStick : kWalkStick;
    pad.thumbLX = Stick(Axis(in, PadKey::A, PadKey::D) * pace);
    pad.thumbLY = Stick(Axis(in, PadKey::S, PadKey::W) * pace);
    // The mouse's motion this frame, or the arrow keys when it did not move that way.
    const std::int32_t mouseX = in.mouseDX * kStickPerMousePixel, mouseY = -in.mouseDY * kStickPerMousePixel;
    // Each axis chooses on its own, so a sideways mouse move leaves the Up and Down keys working.
    // One pixel right gives 2400 even with an arrow held.
    pad.thumbRX = Stick(mouseX != 0 ? mouseX : Axis(in, PadKey::Left, PadKey::Right) * kArrowStick);
    pad.thumbRY = Stick(mouseY != 0 ? mouseY : Axis(in, PadKey::Down, PadKey::Up) * kArrowStick);

    const struct {
        PadKey key;
        std::uint16_t bit;
    } digital[] = {
        {PadKey::Space, kPadDPadUp}, {PadKey::C, kPadDPadDown},  {PadKey::Q, kPadDPadLeft},
        {PadKey::E, kPadDPadRight},  {PadKey::Escape, kPadStart}, {PadKey::Tab, kPadBack},
        {PadKey::F, kPadLeftThumb},
    };
    for (const auto& d : digital)
        if (in.Held(d.key)) pad.buttons = static_cast<std::uint16_t>(pad.buttons | d.bit);
    if (in.mouseRight) pad.buttons = static_cast<std::uint16_t>(pad.buttons | kPadRightThumb);

    const struct {
        PadKey key;
        PadAnalogButton button;
    } analog[] = {
        {PadKey::R, kPadA}, {PadKey::One, kPadB}, {PadKey::N, kPadX},         {PadKey::G, kPadY},
        {PadKey::H, kPadBlack}, {PadKey::O, kPadWhite}, {PadKey::Z, kPadLeftTrigger},
    };
    // A key has no travel, so a held one reports fully down.
    for (const auto& a : analog)
        if (in.Held(a.key)) pad.analogButtons[a.button] = 255;
    if (in.mouseLeft) pad.analogButtons[kPadRightTrigger] = 255;
    return pad;
}

}  // namespace plat
