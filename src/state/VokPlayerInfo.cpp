/*
 * Edits a player record in place: the name, the split-screen display name and a reset that carries
 * some fields across.
 */
#include "state/VokPlayerInfo.h"

#include <cstdio>

void VokPlayerInfo::SetName(const char16_t* name) {
    if (name) {
        mName.Set(name);
    } else {
        mName.Clear();
    }
}

void VokPlayerInfo::SetSplitScreenSuffix(std::uint32_t number) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "(%c%u)", static_cast<char>('A' + (mSystemID & 0x3F)), number);
    // Starts from mName on each call, so a second call replaces the old suffix instead of adding
    // to it.
    mDisplayName = mName;
    mDisplayName.Append(suffix);
}

void VokPlayerInfo::ResetForSinglePlayer(KQSystemIDValue localSystemID, const KQString& name) {
    // Saved first, because the assignment below overwrites every member with its default.
    const bool loggedIn = mLoggedInToLive;
    const bool voiceDevice = mVoiceDevice;
    const bool speakers = mVoiceThroughSpeakers;
    const std::uint8_t controller = mControllerIdx;
    *this = VokPlayerInfo();
    mLoggedInToLive = loggedIn;
    mVoiceDevice = voiceDevice;
    mVoiceThroughSpeakers = speakers;
    mControllerIdx = controller;
    mSystemID = localSystemID;
    mName = name;
}
