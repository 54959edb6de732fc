// KQXbOnlineUserInfo: the online-service record of one player, held by each player
// record and filled by the online services; a player not signed in carries a
// substitute user id made from its player id.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/text/KQString.h"

struct KQXbOnlineUserInfo {
    // The 12-byte online user id: a 64-bit id and 32-bit flags.
    std::uint64_t mUserID = 0;
    std::uint32_t mUserFlags = 0;
    std::uint16_t mJoinableState = 0;
    std::uint8_t mSessionID[8] = {};
    std::uint8_t mOnlineFlag = 0;
    KQString mUserName;

    void Reset() { *this = KQXbOnlineUserInfo(); }
    // The id of a player who is not signed in: the player id in the first 32-bit word,
    // zeros elsewhere.
    void SetSubstituteUserID(std::uint8_t playerID) {
        mUserID = playerID;
        mUserFlags = 0;
    }
    void ClearSessionID() { std::memset(mSessionID, 0, sizeof mSessionID); }
};
