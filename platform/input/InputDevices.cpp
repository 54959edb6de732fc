/*
 * Routes callers to one replaceable input source; the installed pointer is not owned, and null
 * selects the SDL source.
 */
#include "platform/input/InputDevices.h"

namespace plat {

InputDeviceSource& SdlInputDevices();  // SdlInputDevices.cpp

namespace {
InputDeviceSource* gInstalledSource = nullptr;
}

InputDeviceSource& GetInputDevices() { return gInstalledSource ? *gInstalledSource : SdlInputDevices(); }

void SetInputDeviceSource(InputDeviceSource* source) { gInstalledSource = source; }

}  // namespace plat
