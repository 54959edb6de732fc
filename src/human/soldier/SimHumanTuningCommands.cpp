// The soldiers' tuning values and the console commands and variables that set them: each
// setter takes one number and prints the value (with no number it only prints); the switches
// toggle and print their state.
#include <cstdlib>

#include "core/console/KQConsole.h"
#include "core/console/KQConsoleWords.h"
#include "human/soldier/SimHumanTuning.h"

// Defined ahead of the console objects below, so within this file it is initialised before they
// are built with pointers to its members.
SimHumanTuning gSimHumanTuning;

namespace {

// A word that is no number sets 0; one that reads as infinite or not a number sets nothing.
void SetValue(std::int32_t argc, char** argv, float& value, const char* label) {
    // The value is argv[1], so it is touched only when argc is at least 2. The result goes through
    // the reference straight into the shared tuning struct.
    if (argc >= 2) KQConsoleReadFiniteFloat(argv[1], value);
    // Prints what the value holds after the attempt, so a refused word shows the old number. With
    // 0.25 stored, %f gives 0.250000. Without a console the value is still set, just not reported.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s %f", label, static_cast<double>(value));
}

void Toggle(bool& on, const char* enabled, const char* disabled) {
    // Flipping comes before printing, so the text names the new state: the forward speed filter
    // starts on, and its first toggle prints the disabled text.
    on = !on;
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", on ? enabled : disabled);
}

void SetShootXCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetValue(argc, argv, gSimHumanTuning.mShootOffset.x, "OTS Shoot Location Offset X");
}
void SetShootYCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetValue(argc, argv, gSimHumanTuning.mShootOffset.y, "OTS Shoot Location Offset Y");
}
void SetShootZCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetValue(argc, argv, gSimHumanTuning.mShootOffset.z, "OTS Shoot Location Offset Z");
}
void TurnFilterCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(gSimHumanTuning.mTurnFilter, "Turn Filter enabled", "Turn Filter disabled");
}
void SetTurnFilterPositiveCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetValue(argc, argv, gSimHumanTuning.mTurnRiseTime, "Turn Filter Positive Time");
}
void SetTurnFilterNegativeCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetValue(argc, argv, gSimHumanTuning.mTurnFallTime, "Turn Filter Negative Time");
}
void ForwardSpeedFilterCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(gSimHumanTuning.mForwardSpeedFilter, "Forward Speed Filter enabled", "Forward Speed Filter disabled");
}
void SetForwardSpeedFilterCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // One number serves as both rise and fall time here, whereas the turn filter has a separate
    // command for each.
    SetValue(argc, argv, gSimHumanTuning.mForwardSpeedTime, "Forward Speed Filter Time");
}
// An index (decimal, held to 0-2) and a value; prints nothing.
void ModelUpdateCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // Both the index and the value must be present; with fewer words nothing changes and argv[2]
    // is not read.
    if (argc < 3) return;
    // strtol gives 0 for a word without leading digits, so such a word selects element 0.
    long index = std::strtol(argv[1], nullptr, 10);
    // Keeps the subscript inside the three-element array: -4 becomes 0 and 7 becomes 2.
    index = index < 0 ? 0 : (index > 2 ? 2 : index);
    KQConsoleReadFiniteFloat(argv[2], gSimHumanTuning.mModelUpdate[index]);
}
void CameraControlsCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(gSimHumanTuning.mNewControlSettings, "New Control Settings enabled", "New Control Settings disabled");
}

// These objects tie each console word to its handler when they are constructed during static
// initialisation.
KQConsoleFunction gSetShootX("setshootx", SetShootXCommand, 0, false);
KQConsoleFunction gSetShootY("setshooty", SetShootYCommand, 0, false);
KQConsoleFunction gSetShootZ("setshootz", SetShootZCommand, 0, false);
KQConsoleFunction gTurnFilter("turnfilter", TurnFilterCommand, 0, false);
KQConsoleFunction gSetTurnFilterPositive("setturnfilterpositive", SetTurnFilterPositiveCommand, 0, false);
KQConsoleFunction gSetTurnFilterNegative("setturnfilternegative", SetTurnFilterNegativeCommand, 0, false);
KQConsoleFunction gForwardSpeedFilter("forwardspeedfilter", ForwardSpeedFilterCommand, 0, false);
KQConsoleFunction gSetForwardSpeedFilter("setforwardspeedfilter", SetForwardSpeedFilterCommand, 0, false);
KQConsoleFunction gModelUpdate("modelupdate", ModelUpdateCommand, 0, false);
KQConsoleFunction gCameraControls("cameracontrols", CameraControlsCommand, 0, false);

// Variables have no handler here: each is given the address of its member, and the type word has
// to agree with that member's type, "float" here and "bool" for the drawing switches.
KQConsoleVariable gCharacterFilterSpeedVariable("gCharacterFilterSpeed", &gSimHumanTuning.mCharacterFilterSpeed, "float",
                                                0);
KQConsoleVariable gGravityVariable("gravity", &gSimHumanTuning.mGravity, "float", 0);
KQConsoleVariable gDrawGunshotVariable("drawgunshot", &gSimHumanTuning.mDrawGunshot, "bool", 0);
KQConsoleVariable gCollisionCylinderDrawVariable("collisionCylinderDraw", &gSimHumanTuning.mCollisionCylinderDraw, "bool",
                                                 0);
KQConsoleVariable gDrawPronePointsVariable("drawpronepoints", &gSimHumanTuning.mDrawPronePoints, "bool", 0);

}  // namespace
