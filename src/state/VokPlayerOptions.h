// VokPlayerOptions: one local player's settings, from the player's profile: the name, the
// hosting texts and flag, the button layout, voice and the in-game indicators.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

struct VokPlayerOptions {
    KQString mName;
    KQString mMOTD;                   // the text a hosted game takes as its message of the day
    std::uint8_t mFlags = 0;          // a hosted game takes its HostFlag from it
    std::uint8_t mControlLayout = 0;  // which of the four in-game button layouts (0-3)
    std::uint8_t mVoice = 0;
    bool mVoiceThroughSpeakers = false;  // voice chat plays over the speakers, not the headset
    bool mThreatIndicator = true;
    std::uint32_t mIFFType = 1;  // 0 off, 1 reticule, 2 names

    const KQString& GetPlayerName() const { return mName; }
};
