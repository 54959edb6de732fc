// The camera's console commands and variables: the extra views, the view toggle and reset,
// the over-the-shoulder distances, speeds, filters and field of view, the debug draws and the
// hand-over of the inputs between soldier and camera.
#include <cstdlib>

#include "core/console/KQConsole.h"
#include "core/console/KQConsoleWords.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"
#include "state/VokConstants.h"

namespace {

void Print(const char* text) {
    // The text goes through "%s" so that a percent sign in it is not read as a format. Without a
    // console nothing is printed.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

void SendToggleForFirstPlayer() {
    // The command does not step the view itself. It sends the toggle message locally with player 0
    // as the sender, so the cameras' own handlers decide what happens, including whether a locked
    // toggle is ignored.
    KQSendMessage(kMsgID_ToggleCameraView, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
        msg->AddPayload(true);
        msg->SetSenderPlayerNdx(0);
    });
}

void ToggleExtraViews() {
    for (std::uint32_t i = 0; i < SimCamera::kMaxCameras; ++i) {
        SimCamera* camera = SimCamera::GetLiveCamera(i);
        if (!camera) continue;
        // Each live camera flips its own flag, so cameras that differ before the command still
        // differ after it, and one line is printed per camera. Empty slots in the table are
        // skipped.
        camera->SetExtraViews(!camera->HasExtraViews());
        Print(camera->HasExtraViews() ? "Extra views are enabled" : "Extra views are disabled");
    }
}

void ExtraViewsCommand(KQConsoleVariable*, std::int32_t, char**) { ToggleExtraViews(); }

void ToggleExtraViewsAndViewCommand(KQConsoleVariable*, std::int32_t, char**) {
    // The flag changes before the toggle is sent, so the step through the views already uses the
    // new set: 0 to 3 with the extra views on, 0 and 1 with them off.
    ToggleExtraViews();
    SendToggleForFirstPlayer();
}

void ToggleCameraViewCommand(KQConsoleVariable*, std::int32_t, char**) { SendToggleForFirstPlayer(); }

void ResetCameraViewCommand(KQConsoleVariable*, std::int32_t, char**) {
    // The view is set on the cameras directly rather than by message, so this reaches every live
    // camera and not just the first player's.
    for (std::uint32_t i = 0; i < SimCamera::kMaxCameras; ++i)
        if (SimCamera* camera = SimCamera::GetLiveCamera(i)) camera->SetView(SimCamera::kCameraMode_OverTheShoulder);
    Print("Cameras reset to third person view");
}

void SetThirdPersonValuesCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // The argument count includes the command's own name, so four parameters make five, found in
    // argv[1] to argv[4].
    if (argc < 5) {
        KQChannelLine(0, "SetThirdPersonValues requires four parameters: [dist back] [dist right] [dist up] [tgt dist]");
        return;
    }
    // The four values are read into locals first. If one of them is not a finite number the
    // command returns before the shared tuning is touched, so the camera never runs on a mix of
    // new and old distances.
    float back = 0.0f, right = 0.0f, up = 0.0f, target = 0.0f;
    if (!KQConsoleReadFiniteFloat(argv[1], back) || !KQConsoleReadFiniteFloat(argv[2], right) || !KQConsoleReadFiniteFloat(argv[3], up) ||
        !KQConsoleReadFiniteFloat(argv[4], target))
        return;
    gSimCameraTuning.mDistanceBack = back;
    gSimCameraTuning.mDistanceRight = right;
    gSimCameraTuning.mDistanceUp = up;
    gSimCameraTuning.mTargetDistance = target;
}

// One of the distances: set when given, then printed.
void SetDistance(std::int32_t argc, char** argv, float& value, const char* label) {
    // Called without a value, the command skips the read and simply reports the current distance,
    // so it doubles as a query.
    if (argc >= 2) KQConsoleReadFiniteFloat(argv[1], value);
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s %f", label, static_cast<double>(value));
}

void SetCameraBackCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // The four commands from here on each change one field of the tuning that SetThirdPersonValues
    // sets as a whole. The tuning is shared, so a change applies to all cameras and not to one
    // player's view.
    SetDistance(argc, argv, gSimCameraTuning.mDistanceBack, "OTS Camera Distance Back");
}
void SetCameraRightCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetDistance(argc, argv, gSimCameraTuning.mDistanceRight, "OTS Camera Distance Right");
}
void SetCameraUpCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetDistance(argc, argv, gSimCameraTuning.mDistanceUp, "OTS Camera Distance Up");
}
void SetCameraTargetCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetDistance(argc, argv, gSimCameraTuning.mTargetDistance, "OTS Camera Target Distance");
}

// A debug flag toggled and reported "<label> enabled" or "<label> disabled".
void Toggle(bool& flag, const char* label) {
    // The flag is flipped before it is printed, so the message tells the new state.
    flag = !flag;
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s %s", label, flag ? "enabled" : "disabled");
}

// Nothing else reads where the camera attaches to the head.
bool gAttachToHead[3] = {};
void CameraHeadXCommand(KQConsoleVariable*, std::int32_t, char**) { Toggle(gAttachToHead[0], "Attach Camera to Head X"); }
void CameraHeadYCommand(KQConsoleVariable*, std::int32_t, char**) { Toggle(gAttachToHead[1], "Attach Camera to Head Y"); }
void CameraHeadZCommand(KQConsoleVariable*, std::int32_t, char**) { Toggle(gAttachToHead[2], "Attach Camera to Head Z"); }
void DrawCameraCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(gSimCameraSettings.mDrawCamera, "Draw Camera Location");
}
void DrawShootCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(gSimCameraSettings.mDrawShoot, "Draw Shoot From Location");
}
void DrawHeadCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(gSimCameraSettings.mDrawHead, "Draw Animated Head Location");
}
void CameraFilterCommand(KQConsoleVariable*, std::int32_t, char**) {
    Toggle(gSimCameraSettings.mMovementFilter, "Camera Movement Filter");
}

void CameraSpeedCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // Unlike the distance commands, this one prints nothing when the value is absent or cannot be
    // read.
    if (argc < 2 || !KQConsoleReadFiniteFloat(argv[1], gSimCameraSettings.mCameraSpeed)) return;
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s %f", "Camera Speed", static_cast<double>(gSimCameraSettings.mCameraSpeed));
}

void CameraTurnSpeedCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    float degrees = 0.0f;
    if (argc < 2 || !KQConsoleReadFiniteFloat(argv[1], degrees)) return;
    // The console takes degrees while the setting is kept in radians: 30 becomes 0.5235988, which
    // is the built-in default. The reply repeats the typed text, so it shows degrees.
    gSimCameraSettings.mTurnSpeed = degrees * 0.017453292f;
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s %s", "Camera Turn Speed", argv[1]);
}

void SetCameraFilterCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // The new time is written straight into the shared settings. With no argument the line below
    // only reports the time in use.
    if (argc >= 2) KQConsoleReadFiniteFloat(argv[1], gSimCameraSettings.mFilterTime);
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s %f", "Camera Filter Time", static_cast<double>(gSimCameraSettings.mFilterTime));
}

void FieldOfViewCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQConsole* console = KQConsole::GetInstancePointer();
    // Without an argument the command is a query. It prints the stored value, which is in radians,
    // whereas a new value is given in degrees.
    if (argc < 2) {
        if (console)
            console->Print("%s %f", "Default field-of-view: ", static_cast<double>(SimCamera::DefaultFieldOfView()));
        return;
    }
    // Text that does not start with a number converts to 0 and is turned away by the range check
    // below. The check is written as a negated "inside the range" so that a NaN, for which both
    // comparisons are false, is refused too.
    const float degrees = std::strtof(argv[1], nullptr);
    // A field of view outside (0, 180) degrees has no picture: refused.
    if (!(degrees > 0.0f && degrees < 180.0f)) {
        if (console) console->Print("%s %s", "fov: no field of view of", argv[1]);
        return;
    }
    // For example, 90 degrees becomes about 1.5708 radians, the same as the built-in default.
    const float radians = degrees * 3.14159265f / 180.0f;
    // The constants may not exist yet, in which case there is no default to change and only the
    // leaders below take the new value.
    if (VokConstants* constants = VokConstants::Get()) constants->SetDefaultFieldOfView(radians);
    if (console) console->Print("%s %s", "New default field-of-view: ", argv[1]);
    for (std::uint32_t i = 0; i < SimCamera::kMaxCameras; ++i) {
        SimCamera* camera = SimCamera::GetLiveCamera(i);
        // A new default alone would not reach soldiers already being followed, so each live
        // camera's leader is given the angle as well. A camera without a leader is skipped.
        if (camera && camera->GetLeader()) camera->GetLeader()->SetFieldsOfView(radians);
    }
}

// Hands the stance, peek, side-step and turn inputs between soldier and detached camera.
void CameraInputCommand(KQConsoleVariable*, std::int32_t, char**) {
    // The order matters: the camera's flag takes the old value of the setting, and only then is
    // the setting flipped, which leaves the two opposite. From the default false, the first call
    // gives 0 and true, so the soldier has the inputs; the second gives 1 and false, so the camera
    // has them.
    gCameraHasInput = gSimCameraSettings.mInputToSoldier ? 1 : 0;
    gSimCameraSettings.mInputToSoldier = !gSimCameraSettings.mInputToSoldier;
}
void CameraLookCommand(KQConsoleVariable*, std::int32_t, char**) {
    gSimCameraSettings.mIgnoreLook = !gSimCameraSettings.mIgnoreLook;
}

// These variables hold the address of the shared setting itself, so they need no command function
// here. The settings object must outlive them, which it does as a global.
KQConsoleVariable gOtsFilterTime("otsCameraFilterTime", &gSimCameraSettings.mOtsFilterTime, "float", 0);
KQConsoleVariable gOtsVelocityFilterTime("otsVelocityFilterTime", &gSimCameraSettings.mOtsVelocityFilterTime, "float", 0);
KQConsoleVariable gMaxMoveOut("maxOTSmoveOutSpeed", &gSimCameraSettings.mMaxMoveOutSpeed, "float", 0);
KQConsoleVariable gMinProne("minProneCameraHeight", &gSimCameraSettings.mMinProneHeight, "float", 0);
KQConsoleVariable gCollisionUp("thirdPersonCollisionDistanceUp", &gSimCameraSettings.mCollisionUp, "float", 0);

// The console objects are globals whose constructors run at start-up. Each ties the name typed at
// the console to its handler, so renaming one changes what users and scripts must type.
KQConsoleFunction gCameraHeadX("cameraheadx", CameraHeadXCommand, 0, false);
KQConsoleFunction gCameraHeadY("cameraheady", CameraHeadYCommand, 0, false);
KQConsoleFunction gCameraHeadZ("cameraheadz", CameraHeadZCommand, 0, false);
KQConsoleFunction gDrawCamera("drawcameralocation", DrawCameraCommand, 0, false);
KQConsoleFunction gDrawShoot("drawshootlocation", DrawShootCommand, 0, false);
KQConsoleFunction gDrawHead("drawheadlocation", DrawHeadCommand, 0, false);
KQConsoleFunction gCameraSpeed("cameraspeed", CameraSpeedCommand, 0, false);
KQConsoleFunction gCameraTurnSpeed("cameraturnspeed", CameraTurnSpeedCommand, 0, false);
KQConsoleFunction gFieldOfView("fov", FieldOfViewCommand, 0, false);
KQConsoleFunction gCameraFilter("camerafilter", CameraFilterCommand, 0, false);
KQConsoleFunction gSetCameraFilter("setcamerafilter", SetCameraFilterCommand, 0, false);
KQConsoleFunction gCameraInput("camerainput", CameraInputCommand, 0, false);
KQConsoleFunction gCameraLook("cameralook", CameraLookCommand, 0, false);
KQConsoleFunction gExtraViews("extraviews", ExtraViewsCommand, 0, false);
// This differs from "togglecameraview" below in that it also flips the extra views before the
// step.
KQConsoleFunction gTcv("tcv", ToggleExtraViewsAndViewCommand, 0, false);
KQConsoleFunction gToggleCameraView("togglecameraview", ToggleCameraViewCommand, 0, false);
KQConsoleFunction gResetCameraView("resetCameraView", ResetCameraViewCommand, 0, false);
// A short name for the reset, sharing its handler with the long one so that both behave alike.
KQConsoleFunction gRcv("rcv", ResetCameraViewCommand, 0, false);
KQConsoleFunction gSetThirdPersonValues("SetThirdPersonValues", SetThirdPersonValuesCommand, 0, false);
KQConsoleFunction gSetCameraBack("setcameraback", SetCameraBackCommand, 0, false);
KQConsoleFunction gSetCameraRight("setcameraright", SetCameraRightCommand, 0, false);
KQConsoleFunction gSetCameraUp("setcameraup", SetCameraUpCommand, 0, false);
KQConsoleFunction gSetCameraTarget("setcameratarget", SetCameraTargetCommand, 0, false);

}  // namespace
