// KQInputImplx: the controller ports: opens pads as they come and go, turns button edges
// and stick moves into input events through per-controller binding tables, detects debug
// button sequences, drives rumble, counts idle time, and records or plays input scripts.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "frame/input/KQInput.h"
#include "frame/input/KQInputScript.h"
#include "platform/input/InputDevices.h"

class KQGameMessage;

// Chosen by the "recordinput" and "playinputscript" commands before Initialize.
extern bool gRecordInput;
extern bool gPlayInputScript;
extern char gInputScriptName[kInputScriptNameSize];

struct KQButtonSequence {
    std::int32_t mMsgID = kInputNoMessage;
    std::int32_t mLength = 0;  // 1 to 5
    std::int32_t mButtons[kMaxSequenceButtons] = {-1, -1, -1, -1, -1};  // in release order
};

class KQInputImplx : public KQInput {
public:
    // The one device set, made on first use.
    static KQInputImplx& Instance();

    ~KQInputImplx() override;

    bool Initialize(std::uint32_t window) override;
    void Shutdown() override;
    void Update() override;
    void GetEvents(const KQInputEvent*& events, std::int32_t& count) override;
    void ClearBindings(std::uint32_t controller) override;
    void ClearAllBindings() override;
    bool Bind(std::uint32_t controller, std::int32_t id, std::int32_t msgID, std::uint32_t flags,
              std::int32_t altMsgID) override;
    bool QueueEvent(std::uint32_t controller, std::int32_t msgID, std::int32_t value, std::int32_t id,
                    std::uint32_t flags, bool analog, bool marked) override;
    void SetPointerPosition(std::int32_t x, std::int32_t y) override;
    void GetPointerPosition(std::int32_t& x, std::int32_t& y) override;
    bool ShouldDropMarkedEvent() override { return false; }
    void GetLastKeyPress(std::int32_t& key, std::int32_t& state) override;
    bool IsAnyButtonPressed() override;
    void SetSequenceDetection(bool on) override;
    char ReadKeystroke() override;
    bool IsIdleTimeExpired() override;
    void SetIdleTimeout(std::uint32_t milliseconds) override { mIdleTimeout = milliseconds; }
    void GetConnectedControllers(bool& a, bool& b, bool& c, bool& d) override;
    void AddButtonSequence(std::int32_t msgID, std::int32_t length, std::int32_t b1, std::int32_t b2, std::int32_t b3,
                           std::int32_t b4, std::int32_t b5) override;
    void SetUIXEngine(ILiveEngine* engine) override;
    void GetUIXInputFlags(std::uint32_t flags[kMaxInputControllers]) override;

    // What the rumble and controller messages ask for; indices out of range are
    // refused with a log line.
    void SetShakeWithFalloff(std::uint32_t controller, std::uint16_t left, std::uint16_t right, float leftSeconds,
                             float rightSeconds);
    void SetRumble(std::int32_t controller, std::uint16_t left, std::uint16_t right);
    void StopRumble(std::uint32_t controller);
    void SetControllerEnabled(std::uint32_t controller, bool enabled);

    // Inspection for tools and tests.
    const KQInputBinding* GetBinding(std::uint32_t controller, std::int32_t id) const;
    const plat::PadFeedback& GetFeedback(std::uint32_t controller) const { return mFeedback[controller & 3u]; }
    std::uint32_t GetEnabledMask() const { return mEnabledMask; }
    std::uint32_t GetScriptSize() const { return mScript.Size(); }
    std::uint32_t GetScriptPosition() const { return mScriptPosition; }
    std::uint32_t GetSequenceCount() const { return mSequences.Size(); }

    // Clocks: the machine's millisecond tick (rumble, idle time) and the game's real
    // clock (input scripts). Tests and tools may replace them; null restores the default.
    using Clock = std::uint32_t (*)();
    static void SetSystemClock(Clock clock);
    static void SetRealClock(Clock clock);
    static std::uint32_t SystemTicks();
    static std::uint32_t RealTicks();

    // The switch that turns controller vibration off for every player at once (the console
    // variable "rumbleOff", off by default); each player's own vibration setting applies
    // only while it is off.
    static void SetVibrationSwitchedOff(bool off);
    static bool IsVibrationSwitchedOff();

    // The console commands "recordinput" and "playinputscript <file>".
    static void RecordInputCommand();
    // False (after printing why) when the argument is missing or too long.
    static bool PlayInputScriptCommand(std::int32_t argc, const char* const* argv);

protected:
    // Tests make fresh device sets; the game uses Instance.
    KQInputImplx();

private:
    struct Controller {
        bool mOpen = false;  // the port's handle
        plat::PadState mState;
        bool mHasPreviousState = false;
        std::uint8_t mPreviousButtons[16] = {};
        // Buttons pressed while the Live pages took the pad: neither their press nor their
        // release is the game's.
        bool mPageButtons[16] = {};
        std::int16_t mPreviousAxes[4] = {};
        KQInputBinding mBindings[kMaxInputBindings];
    };
    struct ReleaseRecord {
        float mSeconds = 0.0f;
        std::int32_t mButton = -1;
    };

    KQInputImplx(const KQInputImplx&) = delete;
    KQInputImplx& operator=(const KQInputImplx&) = delete;

    void OpenPresentControllers();
    void UpdateControllers();
    void UpdateRumble();
    void RecordEvents();
    void PlayScript();
    void LoadScript();
    void ProcessButton(std::uint32_t port, std::int32_t id, std::uint32_t slot, std::uint8_t pressed);
    void ProcessAxis(std::uint32_t port, std::int32_t id, std::uint32_t slot, std::int16_t raw);
    void SequenceStep(std::int32_t button, std::uint8_t pressed);
    void ClearReleaseHistory();
    void SendControllerMessage(std::int32_t msgID, std::uint32_t port);
    void RegisterProcessors();
    void UnregisterProcessors();
    void OnShake(KQGameMessage* msg);
    void OnRumble(KQGameMessage* msg);
    void OnStopRumble(KQGameMessage* msg);
    void OnControllerEnable(KQGameMessage* msg);
    void OnIgnored(KQGameMessage* msg);

    std::uint16_t mShakeLeft[kMaxInputControllers] = {};
    std::uint16_t mShakeRight[kMaxInputControllers] = {};
    bool mShakeActive[kMaxInputControllers] = {};
    std::uint32_t mShakeStartLeft[kMaxInputControllers] = {};
    std::uint32_t mShakeEndLeft[kMaxInputControllers] = {};
    std::uint32_t mShakeStartRight[kMaxInputControllers] = {};
    std::uint32_t mShakeEndRight[kMaxInputControllers] = {};
    bool mConstantRumbleOn[kMaxInputControllers] = {};
    std::uint16_t mConstantLeft[kMaxInputControllers] = {};
    std::uint16_t mConstantRight[kMaxInputControllers] = {};
    bool mRumbleDirty[kMaxInputControllers] = {};
    plat::PadFeedback mFeedback[kMaxInputControllers];
    bool mSequenceDetection = false;
    Controller mControllers[kMaxInputControllers];
    std::uint32_t mConnectedMask = 0;
    std::uint32_t mEnabledMask = 0;
    std::uint32_t mLastInputTick;
    std::uint32_t mIdleTimeout = 0;
    std::int32_t mKeyboardCount = 0;
    std::int32_t mControllerCount = 0;
    bool mKeyboardsOpened = false;
    std::int32_t mEventCount = 0;
    KQInputEvent mEvents[kMaxInputEvents];
    ReleaseRecord mReleaseHistory[kMaxSequenceButtons];
    KQArray<KQButtonSequence> mSequences{1};
    plat::Keystroke mKeystroke;
    bool mKeyboardOpen[plat::kMaxKeyboardPorts] = {};
    KQArray<KQInputScriptEntry> mScript{10};
    std::uint32_t mScriptPosition = 0;
    bool mWaitingForClockRestart = false;
    std::uint32_t mLastScriptClock = 0;
    ILiveEngine* mUIXEngine = nullptr;
    std::uint32_t mUIXInputFlags[kMaxInputControllers] = {};
    bool mProcessorsRegistered = false;
};
