// VokAvatarSticks: the UI manager's part of the avatar's controls: the input manager's stick
// messages (turn, look, move and step, each with the target soldier and the stick's change)
// become the soldier's analogue commands, with a dead zone, the turn-speed curve and the
// slow-down of a zoomed view. The curve's limits are console commands.
#pragma once

#include <cstdint>

class KQGameMessage;

struct VokStickTuning {
    float mMinTurnSpeedHorizontal = 0.1f;
    float mMaxTurnSpeedHorizontal = 4.4f;
    float mMinTurnSpeedVertical = 0.1f;
    float mMaxTurnSpeedVertical = 2.025f;
    std::int32_t mTurnCurveExponent = 2;
};

// The one tuning the stick handling and the console commands share.
VokStickTuning& VokGetStickTuning();

// 0 within the dead zone (23), 1 from full deflection (80) on.
float VokStickMagnitude(std::int32_t change);
// The turn speed of a change; zoom is tan(default / 2) / tan(current / 2). A positive change
// turns the negative way.
float VokStickTurnSpeed(std::int32_t change, bool vertical, float zoom, const VokStickTuning& tuning);
// The zoom factor of a field of view against the default one (pi / 2); 1 for a view that
// is not a usable angle.
float VokStickZoom(float fieldOfView);

// Turns one of kMsgID_AvatarTurn, kMsgID_AvatarLook, kMsgID_AvatarMove and kMsgID_AvatarStep
// into kMsgID_AnalogTurn, kMsgID_AnalogLook, kMsgID_AnalogMove or kMsgID_AnalogStep for the
// same target, sent on this console; a message without its two payloads is refused with a
// log line. False for any other id.
bool VokSendAvatarStick(const KQGameMessage* msg);
