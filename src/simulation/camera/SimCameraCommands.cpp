// The camera's console commands: the extra views, the view toggle and reset, and the
// over-the-shoulder distances.
#include <cstdlib>

#include "core/console/KQConsole.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "simulation/camera/SimCamera.h"

namespace {

void Print(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

void SendToggleForFirstPlayer() {
    KQSendMessage(kMsgID_ToggleCameraView, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
        msg->AddPayload(true);
        msg->SetSenderPlayerNdx(0);
    });
}

void ToggleExtraViews() {
    for (std::uint32_t i = 0; i < SimCamera::kMaxCameras; ++i) {
        SimCamera* camera = SimCamera::GetLiveCamera(i);
        if (!camera) continue;
        camera->SetExtraViews(!camera->HasExtraViews());
        Print(camera->HasExtraViews() ? "Extra views are enabled" : "Extra views are disabled");
    }
}

void ExtraViewsCommand(KQConsoleVariable*, std::int32_t, char**) { ToggleExtraViews(); }

void ToggleExtraViewsAndViewCommand(KQConsoleVariable*, std::int32_t, char**) {
    ToggleExtraViews();
    SendToggleForFirstPlayer();
}

void ToggleCameraViewCommand(KQConsoleVariable*, std::int32_t, char**) { SendToggleForFirstPlayer(); }

void ResetCameraViewCommand(KQConsoleVariable*, std::int32_t, char**) {
    for (std::uint32_t i = 0; i < SimCamera::kMaxCameras; ++i)
        if (SimCamera* camera = SimCamera::GetLiveCamera(i)) camera->SetView(SimCamera::kCameraMode_OverTheShoulder);
    Print("Cameras reset to third person view");
}

void SetThirdPersonValuesCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (argc < 5) {
        Print("SetThirdPersonValues requires four parameters: [dist back] [dist right] [dist up] [tgt dist]");
        return;
    }
    gSimCameraTuning.mDistanceBack = std::strtof(argv[1], nullptr);
    gSimCameraTuning.mDistanceRight = std::strtof(argv[2], nullptr);
    gSimCameraTuning.mDistanceUp = std::strtof(argv[3], nullptr);
    gSimCameraTuning.mTargetDistance = std::strtof(argv[4], nullptr);
}

// One of the distances: set when given, then printed.
void SetDistance(std::int32_t argc, char** argv, float& value, const char* label) {
    if (argc >= 2) value = std::strtof(argv[1], nullptr);
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s %f", label, static_cast<double>(value));
}

void SetCameraBackCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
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

KQConsoleFunction gExtraViews("extraviews", ExtraViewsCommand, 0, false);
KQConsoleFunction gTcv("tcv", ToggleExtraViewsAndViewCommand, 0, false);
KQConsoleFunction gToggleCameraView("togglecameraview", ToggleCameraViewCommand, 0, false);
KQConsoleFunction gResetCameraView("resetCameraView", ResetCameraViewCommand, 0, false);
KQConsoleFunction gRcv("rcv", ResetCameraViewCommand, 0, false);
KQConsoleFunction gSetThirdPersonValues("SetThirdPersonValues", SetThirdPersonValuesCommand, 0, false);
KQConsoleFunction gSetCameraBack("setcameraback", SetCameraBackCommand, 0, false);
KQConsoleFunction gSetCameraRight("setcameraright", SetCameraRightCommand, 0, false);
KQConsoleFunction gSetCameraUp("setcameraup", SetCameraUpCommand, 0, false);
KQConsoleFunction gSetCameraTarget("setcameratarget", SetCameraTargetCommand, 0, false);

}  // namespace
