/*
 * Stores a session's settings beside masks of what changed. The setters here compare before they
 * store, so an equal value marks nothing, and marks pile up until cleared. A new game name is also
 * marked in a second mask for the online session, which is cleared separately.
 */
#include "state/VokGameInfo.h"

VokGameInfo::VokGameInfo() { SetDefaults(); }

void VokGameInfo::Copy(const VokGameInfo& other) {
    // The other object's masks replace this one's, so changes still pending here are lost.
    mChangedFields = other.mChangedFields;
    mChangedFlags = other.mChangedFlags;
    mGameName = other.mGameName;
    mMOTD = other.mMOTD;
    mFlags = other.mFlags;
    mConnectedPlayers = other.mConnectedPlayers;
    mMaxPublicPlayers = other.mMaxPublicPlayers;
    mMaxPrivatePlayers = other.mMaxPrivatePlayers;
    mPrivatePlayersFilled = other.mPrivatePlayersFilled;
    mIFFType = other.mIFFType;
    mLobbyConfig = other.mLobbyConfig;
    mMissionLobbyIndex = other.mMissionLobbyIndex;
    mScriptType = other.mScriptType;
    mMapRotationType = other.mMapRotationType;
    mAttributeChanges = other.mAttributeChanges;
}

void VokGameInfo::SetDefaults() {
    // Members are written directly rather than through the setters, which would mark them as
    // changed.
    mChangedFields = 0;
    mChangedFlags = 0;
    mGameName = "[NUL game]";
    mMOTD.Clear();
    mFlags = kGameInfoFlag_ThreatIndicatorAllowed;
    mConnectedPlayers = 0;
    mMaxPublicPlayers = 0;
    mMaxPrivatePlayers = 0;
    mPrivatePlayersFilled = 0;
    mIFFType = 2;
    mLobbyConfig = 0;
    mMissionLobbyIndex = 0xFFFF;
    mScriptType = 0;
    mMapRotationType = 0;
    mAttributeChanges = 0;
}

void VokGameInfo::SetGameName(const KQString& name) {
    if (!(mGameName == name)) {
        mChangedFields |= kGameInfoChanged_GameName;
        mAttributeChanges |= kGameInfoChanged_GameName;
    }
    mGameName = name;
}

void VokGameInfo::SetMOTD(const KQString& motd) {
    if (!(mMOTD == motd)) mChangedFields |= kGameInfoChanged_MOTD;
    mMOTD = motd;
}

void VokGameInfo::SetFlag(std::uint32_t flag, bool on) {
    const std::uint32_t flags = on ? (mFlags | flag) : (mFlags & ~flag);
    // The exclusive or keeps only the bits that differ: with flags 0x4000, turning on 0x4008 marks
    // just 0x8.
    mChangedFlags |= flags ^ mFlags;
    mFlags = flags;
}

void VokGameInfo::SetIFFType(std::int32_t type) {
    if (type != mIFFType) mChangedFields |= kGameInfoChanged_IFFType;
    mIFFType = type;
}
