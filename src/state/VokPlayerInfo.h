// VokPlayerInfo: the record of one player of a game, as it travels between consoles: name,
// system and controller, voice flags and the online-service record. The state manager
// keeps one per local controller.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "frame/system/KQSystemID.h"
#include "frame/system/KQPlayerID.h"
#include "state/KQXbOnlineUserInfo.h"

class VokPlayerInfo {
public:
    // The player id of the system and controller; 255 while the system id is undefined.
    std::uint8_t GetPlayerID() const {
        return mSystemID == kSystemID_Undefined ? kPlayerID_Undefined
                                                : KQPlayerID::Make(static_cast<std::uint8_t>(mSystemID), mControllerIdx)
                                                      .GetByte();
    }
    KQSystemIDValue GetSystemID() const { return mSystemID; }
    void SetSystemID(KQSystemIDValue id) { mSystemID = id; }
    std::uint8_t GetControllerIdx() const { return mControllerIdx; }
    void SetControllerIdx(std::uint8_t controller) { mControllerIdx = controller & 0x3; }

    const KQString& GetName() const { return mName; }
    void SetName(const char* name) { mName = name ? name : ""; }
    void SetName(const char16_t* name);
    const KQString& GetDisplayName() const { return mDisplayName; }
    void ClearDisplayName() { mDisplayName.Clear(); }
    // The display name becomes the name, "(", the letter 'A' plus the system id, the
    // number, ")": the second player of system 3 shows "name(D2)".
    void SetSplitScreenSuffix(std::uint32_t number);

    // Back to a single-player game on this console: keeps the controller, the voice and
    // signed-in flags; the system becomes the local one and the name the given one.
    void ResetForSinglePlayer(KQSystemIDValue localSystemID, const KQString& name);

    bool IsLoggedInToLive() const { return mLoggedInToLive; }
    void SetLoggedInToLive(bool on) { mLoggedInToLive = on; }
    bool StartedAsObserver() const { return mStartedAsObserver; }
    void SetStartedAsObserver(bool on) { mStartedAsObserver = on; }
    bool HasVoiceDevice() const { return mVoiceDevice; }
    void SetVoiceDevice(bool on) { mVoiceDevice = on; }
    bool IsVoiceThroughSpeakers() const { return mVoiceThroughSpeakers; }
    void SetVoiceThroughSpeakers(bool on) { mVoiceThroughSpeakers = on; }

    KQXbOnlineUserInfo& GetOnlineUserInfo() { return mOnlineUser; }
    const KQXbOnlineUserInfo& GetOnlineUserInfo() const { return mOnlineUser; }

    // The body model the player chose, an index of the multiplayer character model set.
    std::uint8_t GetSelectedBodyModelIdx() const { return mSelectedBodyModel; }
    void SetSelectedBodyModelIdx(std::uint8_t index) { mSelectedBodyModel = index; }

private:
    KQString mName;
    KQString mDisplayName;
    KQSystemIDValue mSystemID = kSystemID_Undefined;
    std::uint8_t mControllerIdx = 0;
    bool mLoggedInToLive = false;
    bool mStartedAsObserver = false;
    bool mVoiceDevice = false;
    bool mVoiceThroughSpeakers = false;
    std::uint8_t mSelectedBodyModel = 0;
    KQXbOnlineUserInfo mOnlineUser;
};
