#include "state/VokGameInfo.h"

VokGameInfo::VokGameInfo() : mGameName("[NUL game]") {}

void VokGameInfo::Copy(const VokGameInfo& other) {
    mChangedFields = other.mChangedFields;
    mChangedFlags = other.mChangedFlags;
    mGameName = other.mGameName;
    mMOTD = other.mMOTD;
    mFlags = other.mFlags;
}

void VokGameInfo::SetGameName(const KQString& name) {
    if (!(mGameName == name)) mChangedFields |= kGameInfoChanged_GameName;
    mGameName = name;
}

void VokGameInfo::SetMOTD(const KQString& motd) {
    if (!(mMOTD == motd)) mChangedFields |= kGameInfoChanged_MOTD;
    mMOTD = motd;
}

void VokGameInfo::SetFlag(std::uint32_t flag, bool on) {
    const std::uint32_t flags = on ? (mFlags | flag) : (mFlags & ~flag);
    mChangedFlags |= flags ^ mFlags;
    mFlags = flags;
}
