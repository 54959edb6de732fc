/*
 * Turns a stick message into the soldier's analogue command. VokSendAvatarStick picks the outgoing
 * id, checks the two payloads and sends a local message that carries the target, a value that
 * depends on the id, and the stick's magnitude. For turn and look that value is a speed: the
 * magnitude raised to the curve's exponent, scaled to the maximum, held to the minimum and divided
 * by the zoom. The console functions edit the same tuning object that each stick message reads, so
 * a new limit counts from the next message on.
 */
#include "ui/VokAvatarSticks.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "ui/IVokAvatarView.h"

namespace {

constexpr std::int32_t kStickDeadZone = 23;
constexpr float kStickFullDeflection = 57.0f;  // 80 - the dead zone

// Without an installed view the answer is 1, so the look direction is left as it came.
std::uint8_t LookNotInverted(std::uint32_t target) {
    const IVokAvatarView* view = IVokAvatarView::Get();
    return view ? view->GetLookNotInverted(target) : 1;
}

float FieldOfView(std::uint32_t target) {
    const IVokAvatarView* view = IVokAvatarView::Get();
    return view ? view->GetFieldOfView(target) : IVokAvatarView::kDefaultFieldOfView;
}

// ---- the console commands of the curve: a word that is not wholly a number changes nothing

void Print(const char* format, const char* what, double value) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print(format, what, value);
}

// One body serves the four speed limits: the member pointer picks the field at compile time. A
// call without a usable number only prints the current value.
template <float VokStickTuning::*kField>
void SetSpeed(const char* what, std::int32_t argc, char** argv) {
    float& field = VokGetStickTuning().*kField;
    if (argc > 1 && argv && argv[1]) {
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it on success, so an old error
        // would otherwise reject a good number.
        errno = 0;
        const float value = std::strtof(argv[1], &end);
        // "2x" stops short of the terminator, an empty word leaves end at its start, and "1e99"
        // sets errno. "inf" and "nan" parse without an error, so they need the isfinite test.
        if (end != argv[1] && *end == '\0' && errno == 0 && std::isfinite(value)) field = value;
    }
    Print("%s %f", what, static_cast<double>(field));
}

void MinHorizontal(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetSpeed<&VokStickTuning::mMinTurnSpeedHorizontal>("Min Turn Speed Horizontal", argc, argv);
}
void MaxHorizontal(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetSpeed<&VokStickTuning::mMaxTurnSpeedHorizontal>("Max Turn Speed Horizontal", argc, argv);
}
void MinVertical(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetSpeed<&VokStickTuning::mMinTurnSpeedVertical>("Min Turn Speed Vertical", argc, argv);
}
void MaxVertical(KQConsoleVariable*, std::int32_t argc, char** argv) {
    SetSpeed<&VokStickTuning::mMaxTurnSpeedVertical>("Max Turn Speed Vertical", argc, argv);
}
// The exponent is kept from 0 to 16: a larger one only rounds every speed to the minimum.
void TurnCurve(KQConsoleVariable*, std::int32_t argc, char** argv) {
    std::int32_t& exponent = VokGetStickTuning().mTurnCurveExponent;
    if (argc > 1 && argv && argv[1]) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(argv[1], &end, 10);
        if (end != argv[1] && *end == '\0' && errno == 0 && value >= 0 && value <= 16)
            exponent = static_cast<std::int32_t>(value);
    }
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s %d", "Turn Curve Exponent", static_cast<int>(exponent));
}

KQConsoleFunction gMinHorizontal("minturnspeedhorizontal", MinHorizontal, 0, false);
KQConsoleFunction gMaxHorizontal("maxturnspeedhorizontal", MaxHorizontal, 0, false);
KQConsoleFunction gMinVertical("minturnspeedvertical", MinVertical, 0, false);
KQConsoleFunction gMaxVertical("maxturnspeedvertical", MaxVertical, 0, false);
KQConsoleFunction gTurnCurve("setjoystickcurve", TurnCurve, 0, false);

}  // namespace

// The object is built on the first call, so it is ready even for code that runs during static
// initialisation.
VokStickTuning& VokGetStickTuning() {
    static VokStickTuning tuning;
    return tuning;
}

float VokStickMagnitude(std::int32_t change) {
    // Widened before the sign is changed, because the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t size = change < 0 ? -static_cast<std::int64_t>(change) : change;
    // Subtracting the dead zone makes the magnitude grow from 0 without a jump: 23 gives 0, 50
    // gives 27 / 57 = 0.47 and 80 gives 1.
    const float m = static_cast<float>(size - kStickDeadZone) / kStickFullDeflection;
    return m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
}

float VokStickZoom(float fieldOfView) {
    // A view of pi / 4 gives tan(pi / 4) / tan(pi / 8), about 2.41, so a narrower view means a
    // larger zoom and a slower turn.
    const float current = std::tan(fieldOfView * 0.5f);
    if (!std::isfinite(current) || current <= 0.0f) return 1.0f;
    return std::tan(IVokAvatarView::kDefaultFieldOfView * 0.5f) / current;
}

float VokStickTurnSpeed(std::int32_t change, bool vertical, float zoom, const VokStickTuning& tuning) {
    const float m = VokStickMagnitude(change);
    // This must come before the minimum speed is applied, or a stick at rest would still turn the
    // soldier.
    if (m <= 0.0f) return 0.0f;
    float s = 1.0f;
    // An exponent of 0 leaves s at 1, which means the maximum speed for any change beyond the dead
    // zone.
    for (std::int32_t i = 0; i < tuning.mTurnCurveExponent; ++i) s *= m;
    const float most = vertical ? tuning.mMaxTurnSpeedVertical : tuning.mMaxTurnSpeedHorizontal;
    const float least = vertical ? tuning.mMinTurnSpeedVertical : tuning.mMinTurnSpeedHorizontal;
    float speed = s * most;
    if (speed < least) speed = least;
    if (change > 0) speed = -speed;
    // With the default tuning a horizontal change of 50 gives s = 0.224 and a speed of -0.987; a
    // zoom of 2.41 makes it -0.41. The minimum is applied before this division, so a zoomed speed
    // may lie below it.
    return zoom > 0.0f && std::isfinite(zoom) ? speed / zoom : speed;
}

bool VokSendAvatarStick(const KQGameMessage* msg) {
    if (!msg) return false;
    const std::uint16_t id = msg->GetMessageID();
    std::uint16_t out = 0;
    switch (id) {
        case kMsgID_AvatarTurn: out = kMsgID_AnalogTurn; break;
        case kMsgID_AvatarLook: out = kMsgID_AnalogLook; break;
        case kMsgID_AvatarMove: out = kMsgID_AnalogMove; break;
        case kMsgID_AvatarStep: out = kMsgID_AnalogStep; break;
        default: return false;
    }
    if (!msg->GetPayloadChecked(0, kClassID_KQUInt) || !msg->GetPayloadChecked(1, kClassID_KQLong)) {
        KQChannelLine(0, "VokUIMgr - malformed stick message ", id, ", ignored");
        // True says that the id was one of the four, not that a command was sent.
        return true;
    }
    const std::uint32_t target = msg->GetPayloadUInt(0);
    std::int32_t change = msg->GetPayloadLong(1);
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    const VokStickTuning& tuning = VokGetStickTuning();
    KQSendMessage(out, KQMessageRoute::SendLocal(), [&](KQGameMessage* analog) {
        analog->SetSenderPlayerNdx(player);
        analog->AddPayload(static_cast<unsigned int>(target));
        switch (id) {
            case kMsgID_AvatarTurn:
                analog->AddPayload(VokStickTurnSpeed(change, false, VokStickZoom(FieldOfView(target)), tuning));
                break;
            case kMsgID_AvatarLook:
                // The smallest value cannot be negated, so it becomes the largest. Both lie far
                // beyond full deflection, so the speed keeps its size.
                if (LookNotInverted(target) == 0) change = change == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -change;
                analog->AddPayload(VokStickTurnSpeed(change, true, VokStickZoom(FieldOfView(target)), tuning));
                break;
            case kMsgID_AvatarMove:
                // The sign travels apart from the magnitude: 1 for zero and above, 0 below. The
                // step case does the same with 3 and 2.
                analog->AddPayload(change >= 0 ? 1 : 0);
                break;
            default:  // kMsgID_AvatarStep
                analog->AddPayload(change < 0 ? 2 : 3);
                break;
        }
        analog->AddPayload(VokStickMagnitude(change));
    });
    return true;
}
