// Fuzzes the pad-script reader with arbitrary file bytes: every step it keeps names a pad
// 0-3 and a control of the pad with a value in its range, the steps come in frame order,
// and playing them all leaves every pad at rest (the end of a script lets the pads go).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/input/PadScript.h"

namespace {
void Ignore(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::PadScript script;
    script.Parse(reinterpret_cast<const char*>(data), size, "fuzz", Ignore);
    using Control = plat::PadScriptStep::Control;
    plat::PadState pads[plat::kMaxGamepadPorts];
    std::uint32_t frame = 0;
    for (const plat::PadScriptStep& step : script.GetSteps()) {
        if (step.port >= plat::kMaxGamepadPorts || step.frame < frame) std::abort();
        if (!((script.GetPortsUsed() >> step.port) & 1u)) std::abort();
        frame = step.frame;
        switch (step.control) {
            case Control::Stick:
                if (step.index > 3 || step.value < -32768 || step.value > 32767) std::abort();
                break;
            case Control::Analog:
                if (step.index >= plat::kPadAnalogButtonCount || step.value < 0 || step.value > 255) std::abort();
                break;
            case Control::Digital:
                if (step.index > 7 || step.value < 0 || step.value > 1) std::abort();
                break;
            case Control::Plug:
                if (step.value < 0 || step.value > 1) std::abort();
                break;
        }
        plat::PadScript::Apply(step, pads[step.port]);
    }
    for (const plat::PadState& pad : pads) {
        if (pad.buttons || pad.thumbLX || pad.thumbLY || pad.thumbRX || pad.thumbRY) std::abort();
        for (std::uint8_t button : pad.analogButtons)
            if (button) std::abort();
    }
    return 0;
}
