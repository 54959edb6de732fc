// KQInput: the input device set under the input manager, with the button and axis ids,
// binding flags and input events it shares with it. Ids index a 190-entry binding table
// per controller; the operations refuse (with a log line) ids and controllers out of range.
#pragma once

#include <cstdint>

#include "platform/online/LiveEngine.h"

namespace plat {
struct PadState;
}

// Button and axis ids of the bindings.
enum KQInputButtonID : std::int32_t {
    kXbAxisLeftX = 1,
    kXbAxisLeftY = 2,
    kXbAxisRightX = 4,
    kXbAxisRightY = 5,
    kXbButtonLeftThumb = 13,
    kXbButtonRightThumb = 14,
    kXbButtonA = 15,
    kXbButtonB = 16,
    kXbButtonX = 17,
    kXbButtonY = 18,
    kXbButtonBlack = 19,
    kXbButtonWhite = 20,
    kXbButtonStart = 21,
    kXbButtonBack = 22,
    kXbButtonLeftTrigger = 23,
    kXbButtonRightTrigger = 24,
    kXbButtonDPadUp = 45,
    kXbButtonDPadDown = 46,
    kXbButtonDPadLeft = 47,
    kXbButtonDPadRight = 48,
};

// Bindings of these ids are marked; no pad of this machine produces them.
inline constexpr std::int32_t kXbMarkedIDA = 77;
inline constexpr std::int32_t kXbMarkedIDB = 124;

inline constexpr std::uint32_t kMaxInputControllers = 4;
inline constexpr std::int32_t kMaxInputBindings = 190;  // ids 0 to 189
inline constexpr std::int32_t kMaxInputEvents = 32;     // per frame
inline constexpr std::int32_t kMaxSequenceButtons = 5;
inline constexpr std::int32_t kInputNoMessage = -1;

// The flags word of a binding. The device layer reads the edge and relative bits; the
// input manager reads the scaling and payload bits.
enum KQInputFlags : std::uint32_t {
    kInputFlag_Relative = 0x1,        // axis: the change since the last value; cursor moves add
    kInputFlag_ScreenScaled = 0x2,    // scaled value in screen pixels
    kInputFlag_KeepSign = 0x4,        // scaled value keeps its sign and uses the screen width
    kInputFlag_Scale = 0x8,           // send the scaled value
    kInputFlag_BothEdges = 0x20,      // button: both edges, the release with the alternate id
    kInputFlag_ReleaseOnly = 0x40,
    kInputFlag_PressOnly = 0x80,
    kInputFlag_PayloadPressed = 0x100,
    kInputFlag_PayloadTarget = 0x200,
    kInputFlag_PayloadValue = 0x400,
    kInputFlag_PayloadCursor = 0x800,
    kInputFlag_PayloadButton = 0x1000,
    kInputFlag_Observer = 0x2000,
};

struct KQInputBinding {
    std::int32_t mMsgID = kInputNoMessage;
    std::int32_t mAltMsgID = kInputNoMessage;  // release edge with kInputFlag_BothEdges
    std::uint32_t mFlags = 0;
    bool mMarked = false;
};

struct KQInputEvent {
    std::int32_t mMsgID = kInputNoMessage;
    std::int32_t mButton = 0;
    std::int32_t mValue = 0;  // button: pressed value; axis: stick value or its change
    std::uint32_t mFlags = 0;
    bool mAnalog = false;     // stick event
    bool mMarked = false;
    std::uint8_t mController = 0;
};


class KQInput {
public:
    virtual ~KQInput() = default;
    virtual bool Initialize(std::uint32_t window) = 0;
    virtual void Shutdown() = 0;
    virtual void Reserved() {}
    virtual void Update() = 0;
    // The first event of this frame and their count.
    virtual void GetEvents(const KQInputEvent*& events, std::int32_t& count) = 0;
    virtual void ClearBindings(std::uint32_t controller) { (void)controller; }
    virtual void ClearAllBindings() = 0;
    // True when the binding had a message before.
    virtual bool Bind(std::uint32_t controller, std::int32_t id, std::int32_t msgID, std::uint32_t flags,
                      std::int32_t altMsgID) = 0;
    // False when the frame's queue is full.
    virtual bool QueueEvent(std::uint32_t controller, std::int32_t msgID, std::int32_t value, std::int32_t id,
                            std::uint32_t flags, bool analog, bool marked) = 0;
    virtual void SetPointerPosition(std::int32_t x, std::int32_t y) = 0;
    virtual void GetPointerPosition(std::int32_t& x, std::int32_t& y) = 0;
    virtual bool ShouldDropMarkedEvent() = 0;
    virtual void GetLastKeyPress(std::int32_t& key, std::int32_t& state) = 0;
    virtual bool IsAnyButtonPressed() = 0;
    virtual void SetSequenceDetection(bool on) { (void)on; }
    virtual void ReservedWithValue(std::int32_t value) { (void)value; }
    virtual char ReadKeystroke() = 0;
    virtual bool IsIdleTimeExpired() = 0;
    virtual void SetIdleTimeout(std::uint32_t milliseconds) = 0;
    virtual void GetConnectedControllers(bool& a, bool& b, bool& c, bool& d) = 0;
    virtual void AddButtonSequence(std::int32_t msgID, std::int32_t length, std::int32_t b1, std::int32_t b2,
                                   std::int32_t b3, std::int32_t b4, std::int32_t b5) {
        (void)msgID, (void)length, (void)b1, (void)b2, (void)b3, (void)b4, (void)b5;
    }
    virtual void SetUIXEngine(ILiveEngine* engine) = 0;
    virtual void GetUIXInputFlags(std::uint32_t flags[kMaxInputControllers]) = 0;
};
