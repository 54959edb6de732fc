// The player camera's messages: the view toggle and the free-camera toggle of its player, the
// simulation master's view, shakes for its player, the stop of the rumble at a pause, the
// leader's movement and look inputs, the observer's soldier and night vision, explosions
// near the camera, the change of game phase and the scripted camera.
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"

namespace {

// Connects the camera to the game's messages: registration binds a handler to each ID, and the
// handler checks payloads and addressee before it changes camera state or calls the view, zoom,
// shake or cinema methods. A message is matched to this camera by its sender's player index, by a
// player byte in its payload, or by the ID of the leader now followed, so the same message can
// mean nothing once the leader changes. Registration and removal are paired through
// mHandlersRegistered. The list below drives the removal, so an ID registered without being added
// here would stay bound to the camera.
constexpr std::uint16_t kHandledIDs[] = {kMsgID_ToggleCameraView, kMsgID_ToggleKorrinCamera, kMsgID_SetCameraShake,
                                         kMsgID_SetCameraView, kMsgID_AboutToPauseAction, kMsgID_AnalogZoomIn,
                                         kMsgID_AnalogZoomOut, kMsgID_AnalogZoomInObserver, kMsgID_AnalogZoomOutObserver,
                                         kMsgID_WeaponZoomInObserver, kMsgID_WeaponZoomOutObserver,
                                         kMsgID_Forward, kMsgID_Backward, kMsgID_SidestepLeft, kMsgID_SidestepRight,
                                         kMsgID_PeekLeft, kMsgID_PeekRight, kMsgID_DropStance, kMsgID_RaiseStance,
                                         kMsgID_AnalogTurn, kMsgID_AnalogLook, kMsgID_FollowHuman,
                                         kMsgID_ToggleNightVisionObserver, kMsgID_DisplaySceneExplosionEffect,
                                         kMsgID_GameStateChanged, kMsgID_CinemaCameraSwitch, kMsgID_CinemaCameraReturn};
// These share HandleMovementInput. A new ID here also needs a case in that method's switch, or it
// is silently dropped, and an entry in kHandledIDs.
constexpr std::uint16_t kMovementIDs[] = {kMsgID_Forward,   kMsgID_Backward,  kMsgID_SidestepLeft, kMsgID_SidestepRight,
                                          kMsgID_PeekLeft,  kMsgID_PeekRight, kMsgID_DropStance,   kMsgID_RaiseStance};
// Compared with the top byte of the state words that HandleGameStateChanged receives.
constexpr std::uint8_t kPhase_Action = 6;

// Payload 0 as a game-object id, of either unsigned 32-bit class.
bool GetID(const KQGameMessage* msg, std::uint32_t& id) {
    // The payload's class decides which getter may be used, so both are tried in turn. On failure
    // id keeps the caller's value, and the return value must be tested before id is used.
    if (const KQObject* load = msg->GetPayloadChecked(0, kClassID_KQUInt)) id = load->GetUInt();
    else if (const KQObject* load = msg->GetPayloadChecked(0, kClassID_KQULong)) id = load->GetULong();
    else return false;
    return true;
}

// The accepted views are 0 to 3 and the scripted one. HandleSetCameraView relies on this to keep a
// stray byte from a message out of SetView.
bool IsKnownView(std::uint8_t view) { return view <= 3 || view == SimCamera::kCameraMode_Cinema; }

}  // namespace

// Does nothing when already registered, so repeated calls don't bind a handler twice. Without a
// message manager it returns with the flag still clear, and a later call can register after all.
void SimCamera::RegisterMessageHandlers() {
    if (mHandlersRegistered || !IKQGameMessageMgr::Get()) return;
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_ToggleCameraView, &SimCamera::HandleToggleCameraView);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_ToggleKorrinCamera, &SimCamera::HandleToggleFreeCamera);
    // Shakes, views and explosions are registered with the host's sender rights, while the
    // player's own inputs below and above are registered without any.
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_SetCameraShake, &SimCamera::HandleSetCameraShake,
                                              KQSenderRights::Host());
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_SetCameraView, &SimCamera::HandleSetCameraView,
                                              KQSenderRights::Host());
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_AboutToPauseAction, &SimCamera::HandleAboutToPauseAction);
    // The four zoom IDs share one handler, which reads the message ID again to tell the direction
    // and the payload layout.
    for (std::uint16_t id : {kMsgID_AnalogZoomIn, kMsgID_AnalogZoomOut, kMsgID_AnalogZoomInObserver, kMsgID_AnalogZoomOutObserver})
        KQGameMessageHandler<SimCamera>::Register(this, id, &SimCamera::HandleAnalogZoom);
    for (std::uint16_t id : {kMsgID_WeaponZoomInObserver, kMsgID_WeaponZoomOutObserver})
        KQGameMessageHandler<SimCamera>::Register(this, id, &SimCamera::HandleObserverZoom);
    for (std::uint16_t id : kMovementIDs) KQGameMessageHandler<SimCamera>::Register(this, id, &SimCamera::HandleMovementInput);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_AnalogTurn, &SimCamera::HandleAnalogTurn);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_AnalogLook, &SimCamera::HandleAnalogLook);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_FollowHuman, &SimCamera::HandleFollowHuman);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_ToggleNightVisionObserver, &SimCamera::HandleToggleNightVision);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_DisplaySceneExplosionEffect, &SimCamera::HandleExplosionEffect,
                                              KQSenderRights::Host());
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_GameStateChanged, &SimCamera::HandleGameStateChanged);
    // A cinematic is the host's: the master of the game or of the simulation runs it.
    constexpr KQSenderRights kCinema(KQSenderRight::MasterOf(kSystemChannel_All),
                                     KQSenderRight::MasterOf(kSystemChannel_Sim));
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_CinemaCameraSwitch, &SimCamera::HandleCinemaSwitch, kCinema);
    KQGameMessageHandler<SimCamera>::Register(this, kMsgID_CinemaCameraReturn, &SimCamera::HandleCinemaReturn, kCinema);
    // Set last, once the handlers are bound, because UnregisterMessageHandlers does nothing
    // without it.
    mHandlersRegistered = true;
}

void SimCamera::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    // Cleared before the manager is looked up: if the manager is already gone, the camera still
    // counts as unregistered and may register again with a new one.
    mHandlersRegistered = false;
    IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    if (!mgr) return;
    for (std::uint16_t id : kHandledIDs) mgr->UnregisterProcessor(id, this);
}

void SimCamera::HandleToggleCameraView(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleToggleCameraView";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    // The lock is tested before the flag and the sender, so while it is set each well-formed
    // toggle message is logged and dropped.
    if (mViewToggleLocked) {
        KQChannelLine(0, "SimCamera::ProcessMessage - Ignoring toggleCameraView message");
        return;
    }
    // A false payload does nothing, so a true and false pair switches the view once, not twice.
    if (!msg->GetPayloadBool(0)) return;
    if (msg->GetSenderPlayerNdx() != mControllerIndex) return;
    ToggleView();
}

// Only the request and the global input flag change here; mMode itself is left alone. Since the
// test reads mMode and not the request, two messages that arrive before mMode has followed both
// ask for the free camera.
void SimCamera::HandleToggleFreeCamera(KQGameMessage* msg) {
    if (!msg) return;
    if (mMode != kCameraMode_Free) {
        mRequestedView = kCameraMode_Free;
        gCameraHasInput = 1;
    } else {
        // Leaving the free camera goes back to the mode held in mPreviousMode, and the camera
        // gives up input again.
        mRequestedView = mPreviousMode;
        gCameraHasInput = 0;
    }
}

void SimCamera::HandleSetCameraShake(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleSetCameraShake";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQFloat, kClassID_KQFloat, kClassID_KQFloat}, kWho)) return;
    // The byte is compared whole with the controller index. It is not the packed form of
    // HandleFollowHuman and IsCinemaForMe, where the index sits in bits 6-7.
    if (msg->GetPayloadUChar(0) != mControllerIndex) return;
    StartShake(msg->GetPayloadFloat(1), msg->GetPayloadFloat(2), msg->GetPayloadFloat(3), mVibration);
}

// The message names no player, so a camera that receives it changes view whoever it belongs to.
void SimCamera::HandleSetCameraView(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleSetCameraView";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    const std::uint8_t view = msg->GetPayloadUChar(0);
    // An unknown view is logged and dropped here, and the current view stays.
    if (!IsKnownView(view)) {
        KQChannelLine(0, kWho, " - no view ", static_cast<int>(view), ", ignored");
        return;
    }
    SetView(view);
}

void SimCamera::HandleAboutToPauseAction(KQGameMessage* msg) {
    if (!msg) return;
    StopRumble();
}

// Reads the message without a null test, so handlers call it after their own.
bool SimCamera::IsForMyPlayer(const KQGameMessage* msg) const {
    return msg->GetSenderPlayerNdx() == mControllerIndex;
}

// Two layouts arrive here. The observer form carries just the flag; the player form carries the
// leader's ID first and the flag second. With leader 42, a zoom-in of (42, true) from this player
// ends in AnalogZoom(true), while (42, false) or (43, true) does nothing.
void SimCamera::HandleAnalogZoom(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleAnalogZoom";
    if (!msg) return;
    const std::uint16_t id = msg->GetMessageID();
    const bool observerForm = id == kMsgID_AnalogZoomInObserver || id == kMsgID_AnalogZoomOutObserver;
    bool pressed = false;
    if (observerForm) {
        // The layout must be checked per form, because the flag's index differs: 0 for the
        // observer, 1 for the player.
        if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
        pressed = msg->GetPayloadBool(0);
    } else {
        if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, kWho)) return;
        // Without a leader there is no ID to match, and the message is ignored.
        if (!mLeader || msg->GetPayloadUInt(0) != mLeader->GetCameraLeaderID()) return;
        pressed = msg->GetPayloadBool(1);
    }
    if (!pressed || !IsForMyPlayer(msg)) return;
    AnalogZoom(id == kMsgID_AnalogZoomIn || id == kMsgID_AnalogZoomInObserver);
}

void SimCamera::HandleObserverZoom(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleObserverZoom";
    if (!msg) return;
    // The order matters: the flag may be read only after KQHasPayloads has confirmed that payload
    // 0 is a bool.
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho) || !msg->GetPayloadBool(0) || !IsForMyPlayer(msg)) return;
    ObserverWeaponZoom(msg->GetMessageID() == kMsgID_WeaponZoomInObserver);
}

// False without a leader or without a readable ID, so the starting value 0 is never compared with
// a real leader's ID.
bool SimCamera::IsForMyLeader(const KQGameMessage* msg) const {
    std::uint32_t id = 0;
    return mLeader && GetID(msg, id) && id == mLeader->GetCameraLeaderID();
}

void SimCamera::HandleMovementInput(KQGameMessage* msg) {
    if (!msg) return;
    // Payload 1 is the held flag. A missing one or another class is dropped without a log line.
    const KQObject* flag = msg->GetPayloadChecked(1, kClassID_KQBool);
    if (!flag) return;
    // Both values are passed on to SetInput: true starts a movement and false ends it. Dropping
    // the false message would leave the camera drifting, since UpdateChase moves for as long as
    // the input is set.
    const bool held = flag->GetBool();
    const bool detached = IsDetached();
    const bool toSoldier = gSimCameraSettings.mInputToSoldier;
    switch (msg->GetMessageID()) {
        case kMsgID_Forward:
        case kMsgID_Backward:
            if (!IsForMyLeader(msg)) return;
            SetInput(msg->GetMessageID() == kMsgID_Forward ? kInput_Forward : kInput_Backward, held);
            break;
        case kMsgID_SidestepLeft:
        case kMsgID_SidestepRight:
            if (detached && !toSoldier && !IsForMyLeader(msg)) return;
            SetInput(msg->GetMessageID() == kMsgID_SidestepLeft ? kInput_Left : kInput_Right, held);
            break;
        case kMsgID_PeekLeft:
        case kMsgID_PeekRight: {
            // Peeking has two meanings. Detached, a left peek drives kInput_Left, the same input
            // as a left sidestep; otherwise it drives kInput_Up and a right peek kInput_Down. When
            // input goes to the soldier, the camera takes neither.
            if (toSoldier || !IsForMyLeader(msg)) return;
            const bool left = msg->GetMessageID() == kMsgID_PeekLeft;
            if (detached) SetInput(left ? kInput_Left : kInput_Right, held);
            else SetInput(left ? kInput_Up : kInput_Down, held);
            break;
        }
        case kMsgID_RaiseStance:
        case kMsgID_DropStance:
            // Stance keys move the camera only while it is detached and input does not go to the
            // soldier. They then share the forward and backward inputs with the movement keys.
            if (!detached || toSoldier || !IsForMyLeader(msg)) return;
            SetInput(msg->GetMessageID() == kMsgID_RaiseStance ? kInput_Forward : kInput_Backward, held);
            break;
        default:
            break;
    }
}

void SimCamera::HandleAnalogTurn(KQGameMessage* msg) {
    if (!msg) return;
    const KQObject* value = msg->GetPayloadChecked(1, kClassID_KQFloat);
    // Turning has the same two conditions as the stance keys: a detached camera and input that is
    // not meant for the soldier.
    if (!value || !IsDetached() || gSimCameraSettings.mInputToSoldier) return;
    // A leader on a vehicle blocks the turn. The null test only guards this call; a missing leader
    // is refused by IsForMyLeader just below.
    if (mLeader && mLeader->IsAttachedToVehicle()) return;
    if (!IsForMyLeader(msg)) return;
    Turn(value->GetFloat());
}

void SimCamera::HandleAnalogLook(KQGameMessage* msg) {
    if (!msg) return;
    const KQObject* value = msg->GetPayloadChecked(1, kClassID_KQFloat);
    // Unlike the turn, looking does not depend on a detached camera or on the vehicle, just on
    // mIgnoreLook and the leader's ID.
    if (!value || gSimCameraSettings.mIgnoreLook || !IsForMyLeader(msg)) return;
    Look(value->GetFloat());
}

void SimCamera::HandleFollowHuman(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleFollowHuman";
    if (!msg) return;
    std::uint32_t id = 0;
    if (!GetID(msg, id)) {
        // GetID has already refused both ID classes, so this check cannot pass either; its result
        // is unused and the handler returns regardless.
        KQHasPayloads(msg, {kClassID_KQULong}, kWho);
        return;
    }
    // Payload 1, when given, is the player byte the message is for (index in bits 6-7).
    const KQObject* player = msg->GetPayloadChecked(1, kClassID_KQUChar);
    // A byte of 0x80 gives 2 and 0xC0 gives 3. Without the byte, the sender is taken as the player
    // meant.
    const std::uint32_t index = player ? static_cast<std::uint32_t>(player->GetUChar() >> 6) : msg->GetSenderPlayerNdx();
    if (index != mControllerIndex) return;
    // A failed lookup leaves the present leader in place.
    if (!FollowHuman(id)) KQChannelLine(0, kWho, " - no soldier ", id, " to follow, ignored");
}

void SimCamera::HandleToggleNightVision(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleToggleNightVision";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    // Here the false payload acts, the reverse of the view toggle, so a true and false pair still
    // flips the night vision once.
    if (!msg->GetPayloadBool(0) && IsForMyPlayer(msg)) mNightVision = !mNightVision;
}

void SimCamera::HandleExplosionEffect(KQGameMessage* msg) {
    if (!msg) return;
    // A dynamic_cast of null yields null, so a missing payload and one of another type both end in
    // the log line below.
    const auto* data = dynamic_cast<const DisplaySceneExplosionEffectData*>(
        msg->GetPayloadChecked(0, kClassID_DisplaySceneExplosionEffectData));
    if (!data) {
        KQChannelLine(0, "SimCamera::ProcessMessage - no data for kMsgID_DisplaySceneExplosionEffect");
        return;
    }
    const KQVector3 offset = data->GetPosition() - mPosition;
    const float amplitude = GetExplosionShakeAmplitude(std::sqrt(offset.LengthSquared()));
    // With no amplitude at this distance StartShake is not called, and a shake already running
    // goes on undisturbed.
    if (amplitude > 0.0f) StartShake(amplitude, 1.0f, 0.1f, mVibration);
}

void SimCamera::HandleGameStateChanged(KQGameMessage* msg) {
    if (!msg) return;
    const KQObject* now = msg->GetPayloadChecked(0, kClassID_KQULong);
    const KQObject* before = msg->GetPayloadChecked(1, kClassID_KQULong);
    if (!now || !before) return;
    // The phase is the top byte: 0x06000001 gives 6. A change in the lower 24 bits alone is no
    // change of phase.
    const std::uint32_t phase = now->GetULong() >> 24;
    const std::uint32_t previous = before->GetULong() >> 24;
    // The rumble stops when the action phase is left, for example from 6 to 7, but not from 5 to
    // 6. While a continuous shake is active, any well-formed state message stops it, even with the
    // phase unchanged.
    if ((phase != previous && previous == kPhase_Action) || mContinuousShake.mActive) StopRumble();
}

void SimCamera::HandleCinemaSwitch(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleCinemaSwitch";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQFloat}, kWho)) return;
    // The start time comes from the game clock. UpdateCinema must be given the same clock, as it
    // compares its time with values derived from this one.
    CinemaSwitch(msg->GetPayloadUChar(0), msg->GetPayloadFloat3(1), msg->GetPayloadFloat3(2), msg->GetPayloadFloat(3),
                 KQClockMgr::GameTime());
}

void SimCamera::HandleCinemaReturn(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimCamera::HandleCinemaReturn";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQFloat}, kWho)) return;
    // A duration of zero or less makes CinemaReturn cut back at once instead of gliding.
    CinemaReturn(msg->GetPayloadUChar(0), msg->GetPayloadFloat(1), KQClockMgr::GameTime());
}
