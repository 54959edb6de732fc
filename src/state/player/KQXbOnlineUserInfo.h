// KQXbOnlineUserInfo: the online-service record of one player, held by each player
// record and filled by the online services; a player not signed in carries a
// substitute user id made from its player id. It travels inside the player record.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>

#include "core/text/KQString.h"

class VokStreamReader;

// The guest number of a signed-in guest, in the user flags (0 for the account's owner).
inline constexpr std::uint32_t kXbOnlineUserFlags_Guest = 0x3;
// The longest gamertag text read from a stream.
inline constexpr std::uint32_t kXbOnlineMaxNameLength = 64;

struct KQXbOnlineUserInfo {
    // The 12-byte online user id: a 64-bit id and 32-bit flags.
    std::uint64_t mUserID = 0;
    std::uint32_t mUserFlags = 0;
    std::uint16_t mJoinableState = 0;
    std::uint8_t mSessionID[8] = {};
    std::uint8_t mOnlineFlag = 0;
    // The player's online rank (0 unranked) and online team (0 none).
    std::uint8_t mRank = 0;
    std::uint64_t mTeamID = 0;
    KQString mUserName;        // the gamertag
    KQString mUniqueUserName;  // the gamertag made unique when two collide

    void Reset() { *this = KQXbOnlineUserInfo(); }
    bool IsGuest() const { return (mUserFlags & kXbOnlineUserFlags_Guest) != 0; }
    // The id of a player who is not signed in: the player id in the first 32-bit word,
    // zeros elsewhere.
    void SetSubstituteUserID(std::uint8_t playerID) {
        mUserID = playerID;
        mUserFlags = 0;
    }
    void ClearSessionID() { std::memset(mSessionID, 0, sizeof mSessionID); }

    // Stream form: u64 id, u32 flags, u16 joinable state, 8 session bytes, u8 online
    // flag, u8 rank, u64 team, the gamertag and the unique gamertag (at most 64 each).
    void Write(std::ostream& out) const;
    // Through the caller's reader: on failure the record is left unchanged.
    void Read(VokStreamReader& in);
    bool operator==(const KQXbOnlineUserInfo& other) const;
};
