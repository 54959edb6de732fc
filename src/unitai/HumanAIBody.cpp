// The soldier AI's body control: the desired state's requests, stance requests and their
// restrictions, smooth turning, and the input messages that carry each difference to the body.
#include <cmath>

#include "ai/AIParams.h"
#include "ai/BehaviorClasses.h"
#include "core/debug/KQAssertText.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"
#include "state/VokConstants.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;
// A forced stance holds until Now() passes mStanceForcedTime by this much. The time is stored as
// now - 0.01, so a stance forced at 10.0 gives way only after 12.99.
constexpr float kStanceLockOut = 3.0f;
// How far the body's field of view may lie from the wanted one before a zoom step.
constexpr float kZoomTolerance = 0.01f;
// Indexed by slot number, so the range check in ApplyDesiredState must never let through a slot
// above 5.
constexpr std::uint16_t kSelectSlot[6] = {kMsgID_SelectSlot0, kMsgID_SelectSlot1, kMsgID_SelectSlot2,
                                          kMsgID_SelectSlot3, kMsgID_SelectSlot4, kMsgID_SelectSlot5};

// With no system directory at all, this side counts as the master and sends the master-only
// messages itself.
bool IsMasterSim() {
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    return !rules || rules->IsMaster(kSystemChannel_Sim);
}

}  // namespace

// The move requests only raise flags in the desired state; nothing reaches the body until
// ApplyDesiredState runs. This one leaves mStrafeRatio alone: at 0, as ResetDesiredState leaves
// it, the whole pace goes forward. Raising forward and backward in the same desired state trips
// the assertion in ApplyMovement.
void HumanAI::MoveForward() {
    EndPeekShift();
    mDesiredState->SetActionFlag(SimHumanState::kAction_Forward, true);
}

void HumanAI::MoveBackward() {
    EndPeekShift();
    mDesiredState->SetActionFlag(SimHumanState::kAction_Backward, true);
}

// A ratio of 1 gives ApplyMovement a forward share of 0, so the whole pace goes sideways.
void HumanAI::StrafeLeft() {
    EndPeekShift();
    mDesiredState->SetActionFlag(SimHumanState::kAction_Left, true);
    mStrafeRatio = 1.0f;
}

void HumanAI::StrafeRight() {
    EndPeekShift();
    mDesiredState->SetActionFlag(SimHumanState::kAction_Right, true);
    mStrafeRatio = 1.0f;
}

// The ratio is the sideways share from 0 to 1, with the rest going forward: 0.25 means three parts
// forward to one part left. EndPeekShift has to run first, because it clears the left and right
// flags and zeroes the ratio, which would undo the request made here.
void HumanAI::MoveForwardLeft(float ratio) {
    EndPeekShift();
    mDesiredState->SetActionFlag(SimHumanState::kAction_Forward | SimHumanState::kAction_Left, true);
    mStrafeRatio = ratio;
}

void HumanAI::MoveForwardRight(float ratio) {
    EndPeekShift();
    mDesiredState->SetActionFlag(SimHumanState::kAction_Forward | SimHumanState::kAction_Right, true);
    mStrafeRatio = ratio;
}

// Cancels the sideways step of a running peek shift and returns whether there was one. Such a
// shift may hold only left or right, so once those flags are cleared no movement may remain.
// Without a shift nothing is touched, and the move requests can call it every time.
bool HumanAI::EndPeekShift() {
    if (!mPeekShiftingPosition) return false;
    mPeekShiftingPosition = false;
    mDesiredState->SetActionFlag(SimHumanState::kAction_Left | SimHumanState::kAction_Right, false);
    mStrafeRatio = 0.0f;
    KQASSERT_TEXT(!mDesiredState->IsMoving(), "!GetDesiredState()->IsMoving()");
    return true;
}

// Records the wish and the time from which it is due. A locked stance drops the request entirely,
// whereas during the lock-out after a forced stance the preference is still stored, and
// UpdateDesiredStance takes it up once the lock-out ends.
void HumanAI::SetDesiredStance(std::int32_t stance, float delay) {
    if (mStanceLocked) return;
    mPreferredStance = stance;
    const float now = Now();
    if (!(now > mStanceForcedTime + kStanceLockOut)) return;
    // Repeating the same stance may bring its time forward but never push it back. At now 10 with
    // a delay of 2, a change due at 11 stays, while one due at 15 moves to 12. Otherwise a request
    // repeated each frame would postpone the change forever.
    if (mDesiredStance == stance && !(mStanceTime > now + delay)) return;
    mDesiredStance = stance;
    mStanceTime = now + delay;
    Text("DesiredStance: ", stance, " after delay of ", delay);
}

// True while the body is in its stance-change state, and also while a raise or lower request
// stands in the desired state, which covers the time before the body has begun.
bool HumanAI::IsChangingStance() const {
    const HumanMotion* motion = mSimHuman ? mSimHuman->GetHumanMotion() : nullptr;
    return (motion && motion->GetCurrentStateID() == HumanMotion::kState_ChangeStance) || IsRaiseStanceRequested() ||
           mDesiredState->IsActionFlag(SimHumanState::kAction_LowerStance);
}

bool HumanAI::IsRaiseStanceRequested() const { return mDesiredState->IsActionFlag(SimHumanState::kAction_RaiseStance); }

// Settles which stance is wanted now: 0 is upright, 1 crouched, 2 prone. The manned gun comes
// before the lock-out test, so it overrides a stance that was forced a moment ago.
// mPreferredStance is never changed here, which is what lets the soldier return to it later.
void HumanAI::UpdateDesiredStance() {
    const float now = Now();
    if (mSimHuman && mSimHuman->GetMannedGun() && (mDesiredStance == 1 || mDesiredStance == 2)) {
        mDesiredStance = 0;
        mStanceTime = now - 0.01f;
        Text("DesiredStance: Forcing stance request to upright since we're manning a gun");
        return;
    }
    if (!(now > mStanceForcedTime + kStanceLockOut)) return;
    // Starts again from the preference before the restrictions are tested. If the preferred stance
    // is still restricted, the switch below replaces it again in the same call and a new lock-out
    // begins.
    if (mDesiredStance != mPreferredStance) {
        mDesiredStance = mPreferredStance;
        Text("DesiredStance: Attempting to return to preferred stance ", mPreferredStance);
    }
    // Stays null unless a restriction replaced the stance, so it also serves as the sign that
    // something was forced. Each stance falls back to its nearest neighbour first: upright to
    // crouch then prone, crouch to upright then prone, prone to crouch then upright. At least one
    // of the three must be allowed.
    const char* text = nullptr;
    std::int32_t stance = mDesiredStance;
    switch (mDesiredStance) {
        case 0:
            if (mStanceUprightAllowed) break;
            if (mStanceCrouchAllowed) {
                stance = 1, text = "DesiredStance: Upright stance is restricted, requesting crouch";
            } else {
                KQASSERT_TEXT(mStanceProneAllowed, "mStanceProneAllowed");
                stance = 2, text = "DesiredStance: Upright stance is restricted, crouch too, requesting prone";
            }
            break;
        case 1:
            if (mStanceCrouchAllowed) break;
            if (mStanceUprightAllowed) {
                stance = 0, text = "DesiredStance: Crouch stance is restricted, requesting upright";
            } else {
                KQASSERT_TEXT(mStanceProneAllowed, "mStanceProneAllowed");
                stance = 2, text = "DesiredStance: Crouch stance is restricted, upright too, requesting prone";
            }
            break;
        case 2:
            if (mStanceProneAllowed) break;
            if (mStanceCrouchAllowed) {
                stance = 1, text = "DesiredStance: Prone stance is restricted, requesting crouch";
            } else {
                KQASSERT_TEXT(mStanceUprightAllowed, "mStanceUprightAllowed");
                stance = 0, text = "DesiredStance: Prone stance is restricted, crouch too, requesting upright";
            }
            break;
        case 3: break;
        default: KQASSERT_TEXT(false, "false"); break;
    }
    if (!text) return;
    Text(text);
    mDesiredStance = stance;
    // The stance time lies just in the past, so no delay is left to wait for. The forced time
    // starts the lock-out, which keeps the soldier from switching back and forth when a
    // restriction comes and goes.
    mStanceTime = mStanceForcedTime = now - 0.01f;
}

// Bit 0x80 becomes the sign bit once the slot is narrowed to eight bits, so outside script control
// a negative slot such as -1 is refused. A script may store any value, but ApplyDesiredState sends
// a selection only for 0 to kMaxSlot.
void HumanAI::SelectItemSlot(std::int32_t slot) {
    if (!IsScriptControlled()) {
        const std::int32_t slots = static_cast<std::int32_t>(HumanAIWeaponView::kSlots);
        if ((slot & 0x80) != 0 || slot > slots) return;
    }
    mDesiredState->SetSelectedItem(static_cast<std::int8_t>(slot));
}

void HumanAI::RequestReload() { mDesiredState->SetActionButton(SimHumanState::kButton_Reload, true); }

void HumanAI::RequestNextSelective() {
    mDesiredState->SetActionButton(SimHumanState::kButton_Selector, true);
    mDesiredState->SetRequestedSelectorPosition(255);
}

void HumanAI::RequestUseItem() { mDesiredState->SetActionButton(SimHumanState::kButton_UseItem, true); }

void HumanAI::RequestPerformAction() { mDesiredState->SetActionButton(SimHumanState::kButton_PerformAction, true); }

// Copies facing, look, slot and field of view back from the body after the reset.
// ApplyDesiredState sends every difference, so default values left here would go out as unwanted
// turns, slot changes or zoom steps.
void HumanAI::ResetDesiredState() {
    mDesiredState->Reset();
    mStrafeRatio = 0.0f;
    if (!mSimHuman) return;
    const SimHumanState& body = mSimHuman->GetCurrentState();
    mDesiredState->SetFacing(body.GetFacing());
    mDesiredState->SetFacingAngle(body.GetFacingAngle());
    mDesiredState->SetLookHorizAngle(body.GetLookHorizAngle());
    mDesiredState->SetLookVertAngle(body.GetLookVertAngle());
    mDesiredState->SetLookDirection(body.GetLookDirection());
    mDesiredState->SetSelectedItem(body.GetSelectedItem());
    mDesiredState->SetTargetFieldOfView(body.GetTargetFieldOfView());
}

// Moves the desired look towards mDesiredLook. Without smoothing it is taken over at once;
// otherwise each call turns at most rate * dt on each axis, starting from the angles the body has
// really reached rather than from the last desired ones.
void HumanAI::UpdateTurning(float dt) {
    if (!mTurnSmoothly) {
        mDesiredState->SetLookDirection(mDesiredLook);
        mDesiredState->UpdateLookAngles();
        return;
    }
    // The rates below divide by dt, so a frame without elapsed time leaves the look as it is.
    if (std::fabs(dt) < 1e-6f || !mSimHuman) return;
    const KQVector3& d = mDesiredLook;
    const float flat = std::sqrt(d.x * d.x + d.y * d.y);
    // acos covers only 0 to pi, so a negative y is mirrored into the other half: (0, -1, 0) gives
    // pi/2, then 3pi/2. The clamp keeps rounding from pushing the argument outside acos's domain,
    // and a look straight up or down counts as angle 0.
    float horiz = flat > 0.0f ? std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.x / flat))) : 0.0f;
    if (d.y < 0.0f) horiz = kTwoPi - horiz;
    if (!std::isfinite(horiz)) {
        KQASSERT_TEXT(false, "::_finite( (double)horizAngle )");
        return;
    }
    // Looking up is a negative vertical angle: z = 0.5 gives about -0.524. The asin expects
    // mDesiredLook to have unit length.
    const float vert = SimHumanState::ClampVertAngle(-std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.z))));
    const float rate = mSimHuman->GetMannedGun() ? AIParam(AIParams::aipSlowTurnVelocity) : mTurnVelocity;
    const SimHumanState& body = mSimHuman->GetCurrentState();
    float diff = horiz - body.GetLookHorizAngle();
    // Takes the shorter way round. From 0.1 to 6.2 the plain difference is 6.1, which becomes
    // about -0.18, a small turn back across zero.
    if (diff > kPi) diff -= kTwoPi;
    if (diff < -kPi) diff += kTwoPi;
    // Dividing by dt before clamping lets the last step land exactly on the target. With rate 2
    // and dt 0.1 a step is at most 0.2, but a remaining 0.05 needs only a rate of 0.5 and is
    // covered without overshooting.
    const float hRate = std::fmax(-rate, std::fmin(rate, diff / dt));
    const float vRate = std::fmax(-rate, std::fmin(rate, (vert - body.GetLookVertAngle()) / dt));
    const float h = SimHumanState::NormalizeAngle(body.GetLookHorizAngle() + hRate * dt);
    const float v = SimHumanState::ClampVertAngle(body.GetLookVertAngle() + vRate * dt);
    mDesiredState->SetLookHorizAngle(h);
    mDesiredState->SetLookVertAngle(v);
    // Rebuilds the direction from the limited angles, so that angles and vector in the desired
    // state agree; -sin(v) reverses the sign taken for the vertical angle above.
    mDesiredState->SetLookDirection(KQVector3(std::cos(h) * std::cos(v), std::sin(h) * std::cos(v), -std::sin(v)));
}

// The payload order is the controller id, then the value. The id is copied to a local so that the
// lambda holds values and no pointer to this object.
void HumanAI::SendBool(std::uint16_t id, bool value) const {
    const std::uint32_t body = mControllerID;
    KQSendMessage(id, KQMessageRoute::SendLocal(), [body, value](KQGameMessage* msg) {
        msg->AddPayloadULong(body);
        msg->AddPayload(value);
    });
}

// Compares the desired state with the body's current one and sends a message for each difference,
// so a request that already holds costs nothing. Input goes out as local messages; night vision,
// collisions and speed are sent to all, and only by the master.
void HumanAI::ApplyDesiredState() {
    if (!mSimHuman) return;
    const SimHumanState& body = mSimHuman->GetCurrentState();
    SimHumanState& want = *mDesiredState;
    const std::uint32_t id = mControllerID;
    const auto flag = [&](std::uint16_t bit, std::uint16_t message) {
        if (body.IsActionFlag(bit) != want.IsActionFlag(bit)) SendBool(message, want.IsActionFlag(bit));
    };
    const auto button = [&](std::uint8_t bit, std::uint16_t message) {
        if (body.IsActionButton(bit) != want.IsActionButton(bit)) SendBool(message, want.IsActionButton(bit));
    };
    flag(SimHumanState::kAction_PeekLeft, kMsgID_PeekLeft);
    flag(SimHumanState::kAction_PeekRight, kMsgID_PeekRight);
    flag(SimHumanState::kAction_LowerStance, kMsgID_DropStance);
    flag(SimHumanState::kAction_RaiseStance, kMsgID_RaiseStance);
    if (want.GetLookHorizAngle() != body.GetLookHorizAngle()) {
        float turn = want.GetLookHorizAngle() - body.GetLookHorizAngle();
        // The turn is sent as an amount from 0 to 2 pi, never negative: from 0.5 to 0.2 is -0.3
        // and goes out as about 5.98. The vertical look below is sent signed, as it does not wrap.
        if (turn < 0.0f) turn += kTwoPi;
        if (turn > kTwoPi) turn -= kTwoPi;
        KQSendMessage(kMsgID_AnalogTurn, KQMessageRoute::SendLocal(), [id, turn](KQGameMessage* msg) {
            msg->AddPayloadULong(id);
            msg->AddPayload(turn);
            msg->AddPayload(1.0f);
        });
    }
    if (want.GetLookVertAngle() != body.GetLookVertAngle()) {
        const float look = want.GetLookVertAngle() - body.GetLookVertAngle();
        KQSendMessage(kMsgID_AnalogLook, KQMessageRoute::SendLocal(), [id, look](KQGameMessage* msg) {
            msg->AddPayloadULong(id);
            msg->AddPayload(look);
            msg->AddPayload(1.0f);
        });
    }
    button(SimHumanState::kButton_UseItem, kMsgID_UseItem);
    button(SimHumanState::kButton_Reload, kMsgID_ChangeMagazine);
    const std::int8_t slot = want.GetSelectedItem();
    // The range check also protects the index into kSelectSlot; a slot outside it is simply not
    // sent.
    if (slot != body.GetSelectedItem() && slot >= 0 && slot <= SimHumanState::kMaxSlot) SendBool(kSelectSlot[slot], true);
    if (body.IsActionButton(SimHumanState::kButton_Selector) != want.IsActionButton(SimHumanState::kButton_Selector)) {
        const bool on = want.IsActionButton(SimHumanState::kButton_Selector);
        KQSendMessage(kMsgID_NextSelective, KQMessageRoute::SendLocal(), [id, on](KQGameMessage* msg) {
            msg->AddPayloadULong(id);
            msg->AddPayload(on);
            msg->AddPayload(static_cast<unsigned char>(255));
        });
    }
    button(SimHumanState::kButton_PerformAction, kMsgID_PerformAction);
    const bool master = IsMasterSim();
    // The message is a toggle and carries true in both directions, so it may go out only when the
    // body's state differs from the wanted one.
    if (mSimHuman->IsNightVisionOn() != mNightVision && master) {
        Text(mNightVision ? ": no moon...switching to night vision" : ": aieee!! so...bright...turning off night vision");
        KQSendMessage(kMsgID_ToggleNightVision, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [id](KQGameMessage* msg) {
            msg->AddPayloadULong(id);
            msg->AddPayload(true);
        });
    }
    // One zoom step at most per call: in when the body's view is wider than wanted, out when it is
    // narrower. Inside the tolerance nothing is sent, which keeps the zoom from stepping to and
    // fro around the target.
    if (body.GetTargetFieldOfView() > want.GetTargetFieldOfView() + kZoomTolerance) {
        SendBool(kMsgID_WeaponZoomIn, true);
    } else if (want.GetTargetFieldOfView() - kZoomTolerance > body.GetTargetFieldOfView()) {
        SendBool(kMsgID_WeaponZoomOut, true);
    }
    // The lowered weapon is no input of a player's: the body's flag is set as it stands.
    mSimHuman->SetForceWeaponBlocked(mWeaponLowered);
    const float now = Now();
    // Collisions with other soldiers are off in catch-up mode, and also once a follow target has
    // been held for longer than aipBonkTime.
    const bool collisions =
        !mCatchUpMode && !(mFollowTarget && now - mFollowTargetTime > AIParam(AIParams::aipBonkTime));
    if (master && mSimHuman->GetDoHumanCollisions() != collisions) {
        Text(": Human collisions = ", collisions);
        KQSendMessage(kMsgID_SetDoHumanCollisions, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [id, collisions](KQGameMessage* msg) {
                          msg->AddPayloadULong(id);
                          msg->AddPayload(collisions);
                      });
    }
    // Tree collisions should be the opposite of catch-up mode, so equal values mean the body is
    // out of step.
    if (master && mSimHuman->GetDoTreeCollisions() == mCatchUpMode) {
        const bool trees = !mCatchUpMode;
        Text(": Tree collisions = ", trees);
        KQSendMessage(kMsgID_SetDoTreeCollisions, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [id, trees](KQGameMessage* msg) {
            msg->AddPayloadULong(id);
            msg->AddPayload(trees);
        });
    }
    // Any multiplier other than 1 is read as catch-up speed being on. aipCatchUpSpeedMultiplier
    // must therefore differ from 1, or the message would be repeated on every call in catch-up
    // mode.
    if (master && (mSimHuman->GetHumanSpeedMultiplier() != 1.0f) != mCatchUpMode) {
        const float speed = mCatchUpMode ? AIParam(AIParams::aipCatchUpSpeedMultiplier) : 1.0f;
        Text(": Speed multiplier = ", speed);
        KQSendMessage(kMsgID_SetHumanSpeedMultiplier, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [id, speed](KQGameMessage* msg) {
                          msg->AddPayloadULong(id);
                          msg->AddPayload(speed);
                      });
    }
    ApplyMovement();
}

// Turns the movement flags and mStrafeRatio into one analog amount per axis. Directions are 0
// forward, 1 backward, 2 left and 3 right, and the amounts themselves carry no sign. It uses
// mSimHuman unchecked, relying on the null test in ApplyDesiredState.
void HumanAI::ApplyMovement() {
    const SimHumanState& want = *mDesiredState;
    const std::uint32_t id = mControllerID;
    const auto send = [id](std::uint16_t message, std::int32_t direction, float amount) {
        KQSendMessage(message, KQMessageRoute::SendLocal(), [id, direction, amount](KQGameMessage* msg) {
            msg->AddPayloadULong(id);
            msg->AddPayload(static_cast<int>(direction));
            msg->AddPayload(amount);
        });
    };
    // Both axes are set to zero explicitly, since an amount sent in an earlier frame would
    // otherwise keep the body moving.
    if (!want.IsMoving()) {
        send(kMsgID_AnalogMove, 0, 0.0f);
        send(kMsgID_AnalogStep, 2, 0.0f);
        return;
    }
    KQASSERT_TEXT(!(want.IsMovingForward() && want.IsMovingBackward()),
                  "!(mDesiredState->IsMovingForward() && mDesiredState->IsMovingBackward())");
    KQASSERT_TEXT(!(want.IsMovingLeft() && want.IsMovingRight()),
                  "!(mDesiredState->IsMovingLeft() && mDesiredState->IsMovingRight())");
    float forward = 1.0f - mStrafeRatio;
    float side = mStrafeRatio;
    // An axis without a flag loses its share, and the scaling below makes up for it: forward alone
    // with a ratio of 0.25 starts at 0.75 but still gets the full pace.
    if (!want.IsMovingForward() && !want.IsMovingBackward()) forward = 0.0f;
    if (!want.IsMovingLeft() && !want.IsMovingRight()) side = 0.0f;
    const float length = std::sqrt(forward * forward + side * side);
    KQASSERT_TEXT(length > 0.0f, "!speed.IsZero()");
    // Both shares can be zero, for instance with only forward flagged and a ratio of 1; the scale
    // below would then divide by zero.
    if (!(length > 0.0f)) return;
    const VokConstants* constants = VokConstants::Get();
    float pace = 0.6f;
    if (constants) {
        // Slow is tested first and wins if both slow and fast are set. The 0.6 above applies only
        // when there are no constants.
        pace = want.IsMovingSlow()   ? constants->GetAISteerSlow()
               : want.IsMovingFast() ? constants->GetAISteerFast()
                                     : constants->GetAISteerNormal();
    }
    // Scales the pair to a length of pace + 0.02, so a diagonal is no faster than a straight line.
    // With pace 0.6 and ratio 0.25, the shares 0.75 and 0.25 have length 0.79 and become about
    // 0.588 and 0.196.
    const float scale = (pace + 0.02f) / length;
    forward *= scale;
    side *= scale;
    // Tests the scaled amounts rather than the flags, so a flagged axis whose share is practically
    // zero counts as standing still and takes the stop branch below.
    const bool moves = std::fabs(forward) > 1e-6f;
    const bool steps = std::fabs(side) > 1e-6f;
    if (moves) {
        KQASSERT_TEXT(want.IsMovingForward() != want.IsMovingBackward(),
                      "mDesiredState->IsMovingForward() != mDesiredState->IsMovingBackward()");
        send(kMsgID_AnalogMove, want.IsMovingForward() ? 0 : 1, forward);
    } else if (mSimHuman->GetForwardAmount() != 0.0f) {
        // The body still walks on from an earlier frame: its forward amount goes to zero.
        send(kMsgID_AnalogMove, 0, 0.0f);
    }
    if (steps) {
        KQASSERT_TEXT(want.IsMovingLeft() != want.IsMovingRight(),
                      "mDesiredState->IsMovingLeft() != mDesiredState->IsMovingRight()");
        send(kMsgID_AnalogStep, want.IsMovingLeft() ? 2 : 3, side);
    } else if (mSimHuman->GetSideAmount() != 0.0f) {
        // Likewise a strafe of an earlier frame.
        send(kMsgID_AnalogStep, 2, 0.0f);
    }
}
