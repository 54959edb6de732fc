// The display manager's console commands and variables: the names overlay and its range, the
// corpses it lists, the auto-aim pair, the target's range, the visibility overlay, the action interface, the
// camera's debug model, the collision text and the scene camera's clip planes.
#include "core/console/KQConsole.h"
#include "core/console/KQConsoleWords.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/display/VokDisplayMgr.h"
#include "scene/portal/SceneCamera.h"

namespace {

void Print(const char* format, double value) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print(format, value);
}
void Print(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

void NamesCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    VokDisplayMgr* display = VokDisplayMgr::Get();
    if (!display) return;
    float range = 0.0f;
    if (argc < 2 || !KQConsoleReadWholeFiniteFloat(argv[1], range) || range < 0.0f) {
        display->SetNamesOverlay(!display->IsNamesOverlayOn());
        return;
    }
    display->SetNamesOverlay(true);
    KQChannelLine(0, "showing names out to ", range);
    display->SetNamesRange(range);
}

// autoaim A B: both numbers or nothing; a word that is no finite number is refused.
void AutoAimCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    VokDisplayMgr* display = VokDisplayMgr::Get();
    if (!display || argc < 3) return;
    float pair[2] = {display->mAutoAim[0], display->mAutoAim[1]};
    if (!KQConsoleReadWholeFiniteFloat(argv[1], pair[0]) || !KQConsoleReadWholeFiniteFloat(argv[2], pair[1])) {
        Print("autoaim takes two numbers: the pair is unchanged\n");
        return;
    }
    display->mAutoAim[0] = pair[0];
    display->mAutoAim[1] = pair[1];
    display->mAutoAimSet = true;
}

template <bool VokDisplayMgr::*kSwitch>
void FlipCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokDisplayMgr* display = VokDisplayMgr::Get()) display->*kSwitch = !(display->*kSwitch);
}

void VisibilityCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokDisplayMgr* display = VokDisplayMgr::Get()) {
        display->mShowVisibility = !display->mShowVisibility;
        display->SetNamesOverlay(display->mShowVisibility);
    }
}

void ToggleActionUICommand(KQConsoleVariable*, std::int32_t, char**) {
    KQSendMessage(kMsgID_ToggleActionInterface, KQMessageRoute::SendLocal(),
                  [](KQGameMessage* msg) { msg->AddPayload(true); });
}

template <bool kNear>
void ClipCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    VokDisplayMgr* display = VokDisplayMgr::Get();
    SceneCamera* camera = display ? display->GetCamera() : nullptr;
    if (!camera) {
        Print("No scene camera. cannot set.\n");
        return;
    }
    // The near plane stays above 0 and below the far one; a distance that breaks that, or is
    // no number, is refused and the plane kept.
    float value = 0.0f;
    if (argc > 1) {
        const bool number = KQConsoleReadWholeFiniteFloat(argv[1], value);
        const bool fits = number && value > 0.0f &&
                          (kNear ? value < camera->GetFarPlane() : value > camera->GetNearPlane());
        if (!fits) {
            Print(kNear ? "nearClip: the near plane must be above 0 and below the far plane\n"
                        : "farClip: the far plane must be beyond the near plane\n");
        } else {
            if (kNear) camera->SetNearPlane(value);
            else camera->SetFarPlane(value);
            camera->UpdateMatrices();
        }
    }
    if (kNear) Print("Near Plane: %.3f\n", static_cast<double>(camera->GetNearPlane()));
    else Print("Far Plane: %.3f\n", static_cast<double>(camera->GetFarPlane()));
}

KQConsoleFunction gNamesFunction("names", NamesCommand, 0, false);
KQConsoleFunction gHideCorpseFunction("hidecorpse", FlipCommand<&VokDisplayMgr::mHideCorpses>, 0, false);
KQConsoleFunction gAutoAimFunction("autoaim", AutoAimCommand, 0, false);
KQConsoleFunction gRangeFunction("range", FlipCommand<&VokDisplayMgr::mShowRange>, 0, false);
KQConsoleFunction gVisibilityFunction("icu", VisibilityCommand, 0, false);
KQConsoleFunction gToggleActionUIFunction("toggleactionui", ToggleActionUICommand, 0, false);
KQConsoleFunction gCameraModelFunction("ShowCameraDebugModel", FlipCommand<&VokDisplayMgr::mShowCameraDebugModel>, 0,
                                       false);
KQConsoleFunction gCollisionFunction("ShowCollisionData", FlipCommand<&VokDisplayMgr::mShowCollisionData>, 0, false);
// The reticule's settings, shared by every view's reticule.
void CenterReticuleCommand(KQConsoleVariable*, std::int32_t, char**) {
    ReticuleDisplay::sCentered = !ReticuleDisplay::sCentered;
    Print(ReticuleDisplay::sCentered ? "Reticule Centered" : "Reticule Floating");
}

void ReticuleFilterCommand(KQConsoleVariable*, std::int32_t, char**) {
    ReticuleDisplay::sFilterEnabled = !ReticuleDisplay::sFilterEnabled;
    Print(ReticuleDisplay::sFilterEnabled ? "Reticule Movement Filter enabled" : "Reticule Movement Filter disabled");
}

// A time that is no number, or not above zero, leaves the filter as it was.
void SetReticuleFilterCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    float seconds = 0.0f;
    if (argc >= 2 && KQConsoleReadWholeFiniteFloat(argv[1], seconds) && seconds > 0.0f) ReticuleDisplay::sFilterTime = seconds;
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s %f", "Reticule Movement Filter Time", static_cast<double>(ReticuleDisplay::sFilterTime));
}

KQConsoleFunction gCenterReticuleFunction("centerreticule", CenterReticuleCommand, 0, false);
KQConsoleFunction gReticuleFilterFunction("reticulefilter", ReticuleFilterCommand, 0, false);
KQConsoleFunction gSetReticuleFilterFunction("setreticulefilter", SetReticuleFilterCommand, 0, false);
KQConsoleFunction gNearClipFunction("nearClip", ClipCommand<true>, 0, false);
KQConsoleFunction gFarClipFunction("farClip", ClipCommand<false>, 0, false);

}  // namespace

// The manipulation hint text and the objective markers of the HUD.
bool gShowManipText = false;
bool gShowObjectiveIndicators = true;

namespace {
KQConsoleVariable gShowManipTextVariable("showManipText", &gShowManipText, "bool", 0);
KQConsoleVariable gShowObjectiveIndicatorsVariable("showObjectiveIndicators", &gShowObjectiveIndicators, "bool", 0);
}  // namespace
