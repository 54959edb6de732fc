// The player camera's messages: the view toggle and the free-camera toggle of its player, the
// simulation master's view, shakes for its player, and the stop of the rumble at a pause.
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"

namespace {

constexpr KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);
constexpr std::uint16_t kHandledIDs[] = {kMsgID_ToggleCameraView, kMsgID_ToggleKorrinCamera, kMsgID_SetCameraShake,
                                         kMsgID_SetCameraView, kMsgID_AboutToPauseAction, kMsgID_AnalogZoomIn,
                                         kMsgID_AnalogZoomOut, kMsgID_AnalogZoomInObserver, kMsgID_AnalogZoomOutObserver,
                                         kMsgID_WeaponZoomInObserver, kMsgID_WeaponZoomOutObserver};

bool IsKnownView(std::uint8_t view) { return view <= 3 || view == SimCamera::kCameraMode_Cinema; }

}  // namespace

void SimCamera::RegisterMessageHandlers() {
    if (mHandlersRegistered || !IKQGameMessageMgr::Get()) return;
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_ToggleCameraView, &SimCamera::HandleToggleCameraView);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_ToggleKorrinCamera, &SimCamera::HandleToggleFreeCamera);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_SetCameraShake, &SimCamera::HandleSetCameraShake);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_SetCameraView, &SimCamera::HandleSetCameraView);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_AboutToPauseAction, &SimCamera::HandleAboutToPauseAction);
    for (std::uint16_t id : {kMsgID_AnalogZoomIn, kMsgID_AnalogZoomOut, kMsgID_AnalogZoomInObserver, kMsgID_AnalogZoomOutObserver})
        KQGameMessageHandler<SimCamera>::Register(this, id, &SimCamera::HandleAnalogZoom);
    for (std::uint16_t id : {kMsgID_WeaponZoomInObserver, kMsgID_WeaponZoomOutObserver})
        KQGameMessageHandler<SimCamera>::Register(this, id, &SimCamera::HandleObserverZoom);
    mHandlersRegistered = true;
}

void SimCamera::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    if (!mgr) return;
    for (std::uint16_t id : kHandledIDs) mgr->UnregisterProcessor(id, this);
}

void SimCamera::HandleToggleCameraView(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleToggleCameraView";
    if (!msg || !KQMaySend(msg, KQSenderRight::LocalOnly(), kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    if (mViewToggleLocked) {
        KQChannelLine(0, "SimCamera::ProcessMessage - Ignoring toggleCameraView message");
        return;
    }
    if (!msg->GetPayloadBool(0)) return;
    if (msg->GetSenderPlayerNdx() != mControllerIndex) return;
    ToggleView();
}

void SimCamera::HandleToggleFreeCamera(KQGameMessage* msg) {
    if (!msg || !KQMaySend(msg, KQSenderRight::LocalOnly(), "SimCamera::HandleToggleFreeCamera")) return;
    if (mMode != kCameraMode_Free) {
        mRequestedView = kCameraMode_Free;
        gCameraHasInput = 1;
    } else {
        mRequestedView = mPreviousMode;
        gCameraHasInput = 0;
    }
}

void SimCamera::HandleSetCameraShake(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleSetCameraShake";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQFloat, kClassID_KQFloat, kClassID_KQFloat}, kWho)) return;
    if (msg->GetPayloadUChar(0) != mControllerIndex) return;
    StartShake(msg->GetPayloadFloat(1), msg->GetPayloadFloat(2), msg->GetPayloadFloat(3), mVibration);
}

void SimCamera::HandleSetCameraView(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleSetCameraView";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    const std::uint8_t view = msg->GetPayloadUChar(0);
    if (!IsKnownView(view)) {
        KQChannelLine(0, kWho, " - no view ", static_cast<int>(view), ", ignored");
        return;
    }
    SetView(view);
}

void SimCamera::HandleAboutToPauseAction(KQGameMessage* msg) {
    if (!msg || !KQMaySend(msg, KQSenderRight::LocalOnly(), "SimCamera::HandleAboutToPauseAction")) return;
    StopRumble();
}

bool SimCamera::IsForMyPlayer(const KQGameMessage* msg) const {
    return msg->GetSenderPlayerNdx() == mControllerIndex;
}

void SimCamera::HandleAnalogZoom(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleAnalogZoom";
    if (!msg || !KQMaySend(msg, KQSenderRight::LocalOnly(), kWho)) return;
    const std::uint16_t id = msg->GetMessageID();
    const bool observerForm = id == kMsgID_AnalogZoomInObserver || id == kMsgID_AnalogZoomOutObserver;
    bool pressed = false;
    if (observerForm) {
        if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
        pressed = msg->GetPayloadBool(0);
    } else {
        if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, kWho)) return;
        if (!mLeader || msg->GetPayloadUInt(0) != mLeader->GetCameraLeaderID()) return;
        pressed = msg->GetPayloadBool(1);
    }
    if (!pressed || !IsForMyPlayer(msg)) return;
    AnalogZoom(id == kMsgID_AnalogZoomIn || id == kMsgID_AnalogZoomInObserver);
}

void SimCamera::HandleObserverZoom(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleObserverZoom";
    if (!msg || !KQMaySend(msg, KQSenderRight::LocalOnly(), kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho) || !msg->GetPayloadBool(0) || !IsForMyPlayer(msg)) return;
    ObserverWeaponZoom(msg->GetMessageID() == kMsgID_WeaponZoomInObserver);
}
