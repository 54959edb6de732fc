// The soldier's command messages: the players' input and the AI send the same commands, and
// almost every one sets or clears a flag of the current state that the per-frame update and
// the motion carry out (and that the other consoles see in the replicated state).
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQLine3.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/IKQGameObjectSession.h"
#include "sim/objects/ISimGun.h"
#include "world/scene/SimScene.h"

namespace {

constexpr const char* kWho = "SimHuman commands";
// Stands for the selector when the message carries none.
constexpr std::uint8_t kNextSelector = 255;

bool IsServer() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsServer();
}

// No session counts as no playback.
bool IsJournalPlaying() {
    const IKQGameObjectSession* session = IKQGameObjectSession::Get();
    return session && session->IsJournalPlayActive();
}

// Payload 1 of a button command; false (with a line) when it is not a boolean.
bool Pressed(const KQGameMessage* msg, bool& pressed) {
    // Payload 0 is the soldier's id, so a command's own values start at 1. On a malformed message
    // pressed keeps the value the caller gave it.
    if (!msg->GetPayloadChecked(1, kClassID_KQBool)) {
        KQChannelLine(0, kWho, " - malformed command ", msg->GetMessageID(), ", ignored");
        return false;
    }
    pressed = msg->GetPayloadBool(1);
    return true;
}

// Both classes are checked before either value is read, so a malformed message leaves a and b as
// they were.
bool Floats(const KQGameMessage* msg, float& a, float& b) {
    if (!msg->GetPayloadChecked(1, kClassID_KQFloat) || !msg->GetPayloadChecked(2, kClassID_KQFloat)) {
        KQChannelLine(0, kWho, " - malformed command ", msg->GetMessageID(), ", ignored");
        return false;
    }
    a = msg->GetPayloadFloat(1);
    b = msg->GetPayloadFloat(2);
    return std::isfinite(a) && std::isfinite(b);
}

// The direction is 0 forward, 1 backward, 2 left and 3 right. It is not range-checked here; an
// amount that is not finite is refused without a line.
bool DirectionAndAmount(const KQGameMessage* msg, std::int32_t& direction, float& amount) {
    if (!msg->GetPayloadChecked(1, kClassID_KQInt) || !msg->GetPayloadChecked(2, kClassID_KQFloat)) {
        KQChannelLine(0, kWho, " - malformed command ", msg->GetMessageID(), ", ignored");
        return false;
    }
    direction = msg->GetPayloadInt(1);
    amount = msg->GetPayloadFloat(2);
    return std::isfinite(amount);
}

// Payload 0, the soldier's id, in either 32-bit class; none answers 0xFFFFFFFF.
std::uint32_t PayloadID(const KQGameMessage* msg) {
    if (msg->GetPayloadChecked(0, kClassID_KQULong)) return msg->GetPayloadULong(0);
    if (msg->GetPayloadChecked(0, kClassID_KQUInt)) return msg->GetPayloadUInt(0);
    return 0xFFFFFFFFu;
}

// Maps by name rather than by subtracting ids, so the slot ids need not follow each other. Other
// ids give -1.
std::int32_t SlotOf(std::uint16_t id) {
    switch (id) {
        case kMsgID_SelectSlot0: return 0;
        case kMsgID_SelectSlot1: return 1;
        case kMsgID_SelectSlot2: return 2;
        case kMsgID_SelectSlot3: return 3;
        case kMsgID_SelectSlot4: return 4;
        case kMsgID_SelectSlot5: return 5;
        default: return -1;
    }
}

}  // namespace

// True only for a firearm with no rounds. No slot, an empty slot or an item that is not a firearm
// answers false, so using such an item is never turned into a reload.
bool SimHuman::IsSelectedFirearmEmpty(std::int32_t slot) const {
    if (slot < 0) return false;
    const auto* item = dynamic_cast<const IInventoryItem*>(mInventory.GetItem(static_cast<std::uint32_t>(slot)));
    const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr;
    return firearm && firearm->RoundsInWeapon() == 0;
}

// Only asks for the release: the gun pointer stays set until HandleCommand deals with the message.
// Callers may use it freely, since it does nothing without a gun or on a console that does not own
// the soldier.
void SimHuman::LeaveStationaryGun() {
    if (!mStationaryGun || !IsLocalOwner()) return;
    // To this console and the host, which has every other console let the gun go.
    const std::uint32_t id = GetGameObjectID();
    KQSendMessage(kMsgID_UnManStationaryGun, KQMessageRoute::Send(), [id](KQGameMessage* msg) {
        msg->AddPayloadULong(id);
        msg->AddDestinationScope2(kSystemChannel_Sim);
    });
}

// True means the message is finished with, including when it was refused or malformed; false means
// this method leaves it unhandled. The checks run in order: releasing the gun, journal playback,
// the sender's right, a soldier out of action, and last the command itself.
bool SimHuman::HandleCommand(KQGameMessage* msg) {
    if (!msg) return true;
    const std::uint16_t id = msg->GetMessageID();

    // Comes before the journal check, so a gun is also released during playback. It has its own
    // check of rights, which is why the general one further down leaves this id out.
    if (id == kMsgID_UnManStationaryGun && mStationaryGun) {
        if (!MayChangeSoldier(msg, kWho)) return true;
        // Firing stops with the gun, or the flag would carry over to the item he holds next.
        mCurrentState.SetFiringWeapon(false);
        // The gun lets him go: it is free to be manned again.
        if (ISimGun* gun = mStationaryGun->GetSimGunInterface()) gun->ClearGunner();
        mStationaryGun = nullptr;
        SelectItem(mCurrentState.GetSelectedItem());
        // The host passes the release on to the other consoles. Where the gun is already gone, the
        // message skips this whole block.
        if (IsServer()) {
            const std::uint32_t soldier = GetGameObjectID();
            KQSendMessage(kMsgID_UnManStationaryGun, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, false),
                          [soldier](KQGameMessage* out) { out->AddPayloadULong(soldier); });
        }
    }
    // During playback commands are left unhandled and change nothing.
    if (IsJournalPlaying()) return false;
    if (id == kMsgID_EnableController || id == kMsgID_DisableController) return false;

    // Commands steer the soldier only from the system that owns it (the owner's input or
    // AI) and from the simulation's master (which makes every soldier's kit and picks its
    // first slot on every console); what another console sends of it arrives as its
    // replicated state instead.
    if (id != kMsgID_UnManStationaryGun) {
        const std::uint8_t owner = VokSimController::GetOwner();
        const KQSenderRight master = KQSenderRight::MasterOf(kSystemChannel_Sim);
        // A soldier without an owner takes commands from this system alone; one with an owner
        // takes them from that player's system or from the master.
        const bool allowed =
            owner == kNoOwner ? KQMaySend(msg, KQSenderRight::LocalOnly(), kWho)
                              : KQMaySend(msg, {KQSenderRight::OwnerOf(KQPlayerID::Make(owner, 0).GetByte()), master}, kWho);
        // A refused command counts as handled, so it ends here.
        if (!allowed) return true;
    }

    // A soldier out of action ignores his commands, with one exception: once his motion says he
    // can be respawned, his local player's press of the use button asks to follow the next team
    // member. The payload is read only after its class was checked.
    if (IsOutOfAction()) {
        bool pressed = false;
        if (id == kMsgID_UseItem && IsLocalPlayerControlled() && mHumanMotion && mHumanMotion->IsReadyToBeRespawned() &&
            msg->GetPayloadChecked(1, kClassID_KQBool) && (pressed = msg->GetPayloadBool(1))) {
            const std::uint8_t player = msg->GetSenderPlayerNdx();
            const std::uint32_t soldier = GetGameObjectID();
            KQSendMessage(kMsgID_FollowNextTeamMember, KQMessageRoute::SendLocal(), [&](KQGameMessage* follow) {
                // The new message carries the player who pressed the button, so the request counts
                // as his.
                follow->SetSenderPlayerNdx(player);
                follow->AddPayloadULong(soldier);
                follow->AddPayload(false);
            });
        }
        return true;
    }

    SimHumanState& state = mCurrentState;
    bool pressed = false;
    switch (id) {
        case kMsgID_SelectSlot0:
        case kMsgID_SelectSlot1:
        case kMsgID_SelectSlot2:
        case kMsgID_SelectSlot3:
        case kMsgID_SelectSlot4:
        case kMsgID_SelectSlot5:
            // Slots change on the press, and not while the use button is held.
            if (Pressed(msg, pressed) && pressed && !state.IsActionButton(SimHumanState::kButton_UseItem))
                SelectInventorySlot(SlotOf(id));
            return true;
        case kMsgID_SelectNextItem: {
            // A soldier who is firing keeps his item, so the command is dropped before its payload
            // is read.
            if (state.IsFiringWeapon() || !Pressed(msg, pressed)) return true;
            // Peeking to either side blocks both the change of item and the held flag.
            const bool peeking = state.IsPeekingLeft() || state.IsPeekingRight();
            if (pressed && !state.IsActionButton(SimHumanState::kButton_UseItem) && !peeking)
                SelectInventorySlot(state.GetSelectedItem() == 0 ? 1 : 0);
            if (!peeking) state.SetActionButton(SimHumanState::kButton_NextItemHeld, pressed);
            return true;
        }
        case kMsgID_UseItem:
            if (!Pressed(msg, pressed)) return true;
            // A player's press on an empty firearm asks for a reload instead of a shot. A release
            // has pressed false, so it always reaches the other branch and clears the use button.
            // The AI and a stationary gun use the plain button in every case.
            if (!mStationaryGun && !IsAIControlled() && pressed && IsSelectedFirearmEmpty(state.GetSelectedItem())) {
                // No reload is asked for while a shot is still under way.
                if (!state.IsFiringWeapon()) state.SetActionButton(SimHumanState::kButton_Reload, true);
            } else {
                state.SetActionButton(SimHumanState::kButton_UseItem, pressed);
            }
            return true;
        case kMsgID_PerformAction: {
            if (!Pressed(msg, pressed)) return true;
            // Before a motion exists the soldier counts as idle, so the action is not held up by
            // it.
            const std::int32_t motion = mHumanMotion ? mHumanMotion->GetCurrentStateID() : HumanMotion::kState_Idle;
            // An action does not start while an item is in use, being changed or being reloaded.
            if (!state.IsActionButton(SimHumanState::kButton_UseItem) && motion != HumanMotion::kState_ChangeInventory &&
                motion != HumanMotion::kState_Reload)
                state.SetActionButton(SimHumanState::kButton_PerformAction, pressed);
            return true;
        }
        case kMsgID_NextSelective: {
            if (!Pressed(msg, pressed)) return true;
            // Only the press is refused here; the release must get through, or the request would
            // stay on.
            if (pressed && (state.IsActionButton(SimHumanState::kButton_UseItem) || state.IsFiringWeapon() ||
                            state.IsFalling()))
                return true;
            std::uint8_t selector = kNextSelector;
            // The selector is an optional third payload. Without it 255 is passed on; with one of
            // the wrong class the whole command is dropped.
            if (msg->GetPayloadCount() > 2) {
                if (!msg->GetPayloadChecked(2, kClassID_KQUChar)) {
                    KQChannelLine(0, kWho, " - malformed command ", id, ", ignored");
                    return true;
                }
                selector = msg->GetPayloadUChar(2);
            }
            SetSelectorRequest(pressed, selector);
            return true;
        }
        case kMsgID_ChangeMagazine:
            if (!Pressed(msg, pressed)) return true;
            // A press is refused while firing or falling, but a release still clears the reload
            // button.
            if (pressed && (state.IsFiringWeapon() || state.IsFalling())) return true;
            state.SetActionButton(SimHumanState::kButton_Reload, pressed);
            return true;
        case kMsgID_Forward:
        case kMsgID_Backward:
        case kMsgID_SidestepLeft:
        case kMsgID_SidestepRight: {
            if (!Pressed(msg, pressed)) return true;
            // A rider sets no walking flags. Any of these four commands still makes the soldier
            // leave a stationary gun, on release as well as on press.
            if (!mIsAttachedToVehicle) {
                const std::uint16_t flag = id == kMsgID_Forward    ? SimHumanState::kAction_Forward
                                           : id == kMsgID_Backward ? SimHumanState::kAction_Backward
                                           : id == kMsgID_SidestepLeft ? SimHumanState::kAction_Left
                                                                       : SimHumanState::kAction_Right;
                state.SetActionFlag(flag, pressed);
            }
            LeaveStationaryGun();
            return true;
        }
        case kMsgID_AnalogTurn:
            Floats(msg, mAnalogTurn[0], mAnalogTurn[1]);
            return true;
        case kMsgID_AnalogLook:
            Floats(msg, mAnalogLook[0], mAnalogLook[1]);
            return true;
        case kMsgID_AnalogMove:
        case kMsgID_AnalogStep: {
            std::int32_t direction = 0;
            float amount = 0.0f;
            if (!DirectionAndAmount(msg, direction, amount)) return true;
            // Handled before the walking code, so a rider's stick never sets the soldier's own
            // movement flags or stored amounts.
            if (mIsAttachedToVehicle) {
                // A rider's stick drives the vehicle when he is its driver (the vehicle reads it).
                const float held = std::fmin(std::fmax(amount, 0.0f), 1.0f);
                // Direction and amount become one signed value from -1 to 1: an amount of 0.7
                // backward gives -0.7, and 1.5 forward gives 1.
                if (id == kMsgID_AnalogMove) {
                    mDriveForward = direction == 1 ? -held : held;
                } else {
                    mDriveSide = direction == 2 ? -held : held;
                }
                return true;
            }
            if (id == kMsgID_AnalogMove) {
                AnalogMove(direction, amount);
            } else {
                AnalogStep(direction, amount);
            }
            // A small movement of the stick leaves him at the gun; only an amount above the
            // threshold takes him off it.
            if (std::fabs(amount) > kLeaveGunAmount) LeaveStationaryGun();
            return true;
        }
        case kMsgID_DropStance:
            if (Pressed(msg, pressed)) LowerStance(pressed);
            return true;
        case kMsgID_RaiseStance:
            if (Pressed(msg, pressed)) RaiseStance(pressed);
            return true;
        case kMsgID_Run:
            // The payload is checked first, so a malformed message is reported for a rider too.
            if (!Pressed(msg, pressed) || mIsAttachedToVehicle) return true;
            if (IsLocalPlayerControlled()) {
                // The player's run button runs while it is held, whatever pace the stick
                // last set; letting it go leaves the pace to the next stick move.
                mRunButtonDown = pressed;
                state.SetActionFlag(SimHumanState::kAction_Fast, pressed);
                // Fast and slow exclude each other for the player: a press during a shuffle must
                // clear slow.
                if (pressed) state.SetActionFlag(SimHumanState::kAction_Slow, false);
            } else {
                // Without a local player only the fast flag follows the command; slow stays as the
                // shuffle command left it.
                state.SetActionFlag(SimHumanState::kAction_Fast, pressed);
            }
            return true;
        case kMsgID_Shuffle:
            if (Pressed(msg, pressed) && !mIsAttachedToVehicle) state.SetActionFlag(SimHumanState::kAction_Slow, pressed);
            return true;
        case kMsgID_PeekLeft:
            if (Pressed(msg, pressed)) PeekLeft(pressed);
            return true;
        case kMsgID_PeekRight:
            if (Pressed(msg, pressed)) PeekRight(pressed);
            return true;
        case kMsgID_WeaponZoomIn:
        case kMsgID_WeaponZoomOut:
            // One press gives one zoom step; the release is ignored.
            if (!Pressed(msg, pressed) || !pressed) return true;
            if (id == kMsgID_WeaponZoomIn) {
                ZoomIn(state.GetSelectedItem());
            } else {
                ZoomOut(state.GetSelectedItem());
            }
            return true;
        case kMsgID_AnalogZoomIn:
        case kMsgID_AnalogZoomOut:
            if (Pressed(msg, pressed) && pressed) HandleAnalogZoom(id == kMsgID_AnalogZoomIn);
            return true;
        // The toggles act on the press alone. Reacting to the release as well would undo each one
        // when the button is let go.
        case kMsgID_ToggleNightVision:
            if (Pressed(msg, pressed) && pressed) mNightVisionOn = !mNightVisionOn;
            return true;
        case kMsgID_ToggleGunCamera:
            if (Pressed(msg, pressed) && pressed)
                state.SetActionButton(SimHumanState::kButton_GunCamera, !state.IsGunCameraOn());
            return true;
        case kMsgID_ToggleTargetRange:
            if (Pressed(msg, pressed) && pressed) mTargetRangeOn = !mTargetRangeOn;
            return true;
        case kMsgID_LockGrenadeRange: {
            if (!Pressed(msg, pressed) || !pressed) return true;
            const SimScene* scene = SimScene::Get();
            if (!scene) return true;
            // The ray starts at the muzzle of the selected item but follows the look direction.
            const KQLine3 ray(GetMuzzlePosition(state.GetSelectedItem()), GetLookDirection());
            SimCastRayResult hit;
            // A ray that hits nothing keeps the range locked before.
            if (scene->CastRay(ray, hit, kGrenadeRangeRay, this, kGrenadeRangeMask, false)) mGrenadeRange = hit.mDistance;
            return true;
        }
        case kMsgID_UnlockGrenadeRange:
            if (Pressed(msg, pressed) && pressed) mGrenadeRange = kNoGrenadeRange;
            return true;
        case kMsgID_SetDoHumanCollisions:
            if (Pressed(msg, pressed)) mDoHumanCollisions = pressed;
            return true;
        case kMsgID_SetDoTreeCollisions:
            if (Pressed(msg, pressed)) mDoTreeCollisions = pressed;
            return true;
        case kMsgID_SetHumanSpeedMultiplier:
            // The class and finiteness are checked, but not the range: zero and negative
            // multipliers are stored as they come.
            if (msg->GetPayloadChecked(1, kClassID_KQFloat) && std::isfinite(msg->GetPayloadFloat(1))) {
                mHumanSpeedMultiplier = msg->GetPayloadFloat(1);
            } else {
                KQChannelLine(0, kWho, " - malformed command ", id, ", ignored");
            }
            return true;
        case kMsgID_ResetAvatarActions:
            // For a soldier no local player controls, the message is taken and changes nothing.
            if (!IsLocalPlayerControlled()) return true;
            KQASSERT(PayloadID(msg) == GetGameObjectID() && "id==mGameObjectID");
            // Clears what held buttons and the stick have set, so no use, reload, peek, pace or
            // movement goes on without a new command.
            state.SetActionButton(SimHumanState::kButton_UseItem, false);
            state.SetActionFlag(SimHumanState::kAction_Fast | SimHumanState::kAction_Slow |
                                    SimHumanState::kAction_PeekRight | SimHumanState::kAction_PeekLeft,
                                false);
            state.SetActionButton(SimHumanState::kButton_Reload, false);
            state.SetActionFlag(SimHumanState::kAction_Movement, false);
            return true;
        // The ids not listed are left to the caller, among them the gun release, which has done
        // its work above.
        default:
            return false;
    }
}

// With the gun camera on, the camera has three positions: from the right one press goes back to
// the middle and the next goes to the left. Releases do not move it. Otherwise the peek flag
// simply follows the button, except for a rider.
void SimHuman::PeekLeft(bool pressed) {
    if (mCurrentState.IsGunCameraOn()) {
        if (pressed) {
            if (mCurrentState.IsGunCameraRight()) {
                mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraRight, false);
            } else {
                mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraLeft, true);
            }
        }
    } else if (!mIsAttachedToVehicle) {
        mCurrentState.SetActionFlag(SimHumanState::kAction_PeekLeft, pressed);
    }
    // Reached in both modes, and on release as well as press.
    LeaveStationaryGun();
}

// The mirror of PeekLeft: a camera on the left goes back to the middle before it goes to the
// right.
void SimHuman::PeekRight(bool pressed) {
    if (mCurrentState.IsGunCameraOn()) {
        if (pressed) {
            if (mCurrentState.IsGunCameraLeft()) {
                mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraLeft, false);
            } else {
                mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraRight, true);
            }
        }
    } else if (!mIsAttachedToVehicle) {
        mCurrentState.SetActionFlag(SimHumanState::kAction_PeekRight, pressed);
    }
    LeaveStationaryGun();
}

// With the gun camera on, the button lowers the camera instead of the soldier and does not make
// him leave a stationary gun.
void SimHuman::LowerStance(bool pressed) {
    if (mCurrentState.IsGunCameraOn()) {
        if (pressed) mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraRaised, false);
        return;
    }
    mCurrentState.SetActionFlag(SimHumanState::kAction_LowerStance, pressed);
    // Only the press leaves the gun; the release merely clears the flag.
    if (pressed) LeaveStationaryGun();
}

// The counterpart of LowerStance: a press raises the gun camera when it is on, and otherwise the
// flag follows the button.
void SimHuman::RaiseStance(bool pressed) {
    if (mCurrentState.IsGunCameraOn()) {
        if (pressed) mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraRaised, true);
        return;
    }
    mCurrentState.SetActionFlag(SimHumanState::kAction_RaiseStance, pressed);
    if (pressed) LeaveStationaryGun();
}

namespace {

// Run, walk or shuffle by the length of the stick's two amounts; run while the player holds
// his run button.
void SetPace(SimHumanState& state, float forward, float side, bool running) {
    // Both axes count together: amounts of 0.3 and 0.4 make a speed of 0.5, so a diagonal push
    // reaches a threshold before either axis would alone.
    const float speed = std::sqrt(forward * forward + side * side);
    if (running || speed >= SimHuman::kRunThreshold) {
        state.SetActionFlag(SimHumanState::kAction_Fast, true);
        state.SetActionFlag(SimHumanState::kAction_Slow, false);
    } else if (speed >= SimHuman::kWalkThreshold) {
        // Walking has no flag of its own: it is the pace with both fast and slow cleared. The
        // three branches never leave both set.
        state.SetActionFlag(SimHumanState::kAction_Fast | SimHumanState::kAction_Slow, false);
    } else {
        state.SetActionFlag(SimHumanState::kAction_Fast, false);
        state.SetActionFlag(SimHumanState::kAction_Slow, true);
    }
}

}  // namespace

// Takes the stick's forward axis, with direction 0 forward and 1 backward. It shares the pace with
// AnalogStep through the two stored amounts, so each call works with the latest value of the other
// axis.
void SimHuman::AnalogMove(std::int32_t direction, float amount) {
    if (IsClambering()) return;
    if (mCurrentState.IsGunCameraOn()) {
        // With the gun camera on, the stick raises or lowers it and the soldier stays put. An
        // amount of exactly 0.5 or less does nothing, so the camera keeps its height when the
        // stick returns.
        if (direction == 0 && amount > 0.5f) mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraRaised, true);
        if (direction == 1 && amount > 0.5f) mCurrentState.SetActionFlag(SimHumanState::kAction_GunCameraRaised, false);
        return;
    }
    // Stored before the test for zero, so that letting go also takes this axis out of the pace
    // AnalogStep works out next.
    mForwardAmount = amount;
    if (amount <= 0.0f) {
        mCurrentState.SetActionFlag(SimHumanState::kAction_Forward | SimHumanState::kAction_Backward, false);
        // The pace is cleared only when no sideways movement is left; otherwise he would drop out
        // of his run or shuffle while still stepping aside.
        if (!mCurrentState.IsMovingLeft() && !mCurrentState.IsMovingRight())
            mCurrentState.SetActionFlag(SimHumanState::kAction_Fast | SimHumanState::kAction_Slow, false);
        return;
    }
    mCurrentState.SetActionButton(SimHumanState::kButton_GunCamera, false);
    SetPace(mCurrentState, mForwardAmount, mSideAmount, mRunButtonDown);
    // The opposite flag is cleared each time, because the stick can swing from forward to backward
    // without a zero between. Another direction changes the pace but neither flag.
    if (direction == 0) {
        mCurrentState.SetActionFlag(SimHumanState::kAction_Forward, true);
        mCurrentState.SetActionFlag(SimHumanState::kAction_Backward, false);
    } else if (direction == 1) {
        mCurrentState.SetActionFlag(SimHumanState::kAction_Forward, false);
        mCurrentState.SetActionFlag(SimHumanState::kAction_Backward, true);
    }
}

// The sideways counterpart of AnalogMove, with direction 2 left and 3 right.
void SimHuman::AnalogStep(std::int32_t direction, float amount) {
    if (mCurrentState.IsGunCameraOn()) {
        // Each message above 0.5 counts as a press, so a stick held left can take the camera from
        // the right to the middle with one message and on to the left with the next.
        if (direction == 2) PeekLeft(amount > 0.5f);
        if (direction == 3) PeekRight(amount > 0.5f);
        return;
    }
    // Kept even when it is zero, since AnalogMove reads it for the pace.
    mSideAmount = amount;
    if (amount <= 0.0f) {
        mCurrentState.SetActionFlag(SimHumanState::kAction_Left | SimHumanState::kAction_Right, false);
        // Forward or backward movement still needs its pace, so the flags go only when both axes
        // are at rest.
        if (!mCurrentState.IsMovingForward() && !mCurrentState.IsMovingBackward())
            mCurrentState.SetActionFlag(SimHumanState::kAction_Fast | SimHumanState::kAction_Slow, false);
        return;
    }
    mCurrentState.SetActionButton(SimHumanState::kButton_GunCamera, false);
    SetPace(mCurrentState, mForwardAmount, mSideAmount, mRunButtonDown);
    // As with forward and backward, setting one side clears the other, so the two are never both
    // left on by the stick.
    if (direction == 2) {
        mCurrentState.SetActionFlag(SimHumanState::kAction_Left, true);
        mCurrentState.SetActionFlag(SimHumanState::kAction_Right, false);
    } else if (direction == 3) {
        mCurrentState.SetActionFlag(SimHumanState::kAction_Left, false);
        mCurrentState.SetActionFlag(SimHumanState::kAction_Right, true);
    }
}
