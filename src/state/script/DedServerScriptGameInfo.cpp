// A script block's settings into and out of a game description. The description carries
// the option flags, the friend-or-foe display and the lobby fields; the other settings
// travel with it once it holds them.
#include "state/VokGameInfo.h"
#include "state/script/DedServerScript.h"

namespace {

// The option flag bits of the settings that are plain switches.
constexpr std::uint32_t Bit(int n) { return 1u << n; }

struct FlagSetting {
    bool DedServerScript::ServerSettings::*member;
    std::uint32_t flag;
};

constexpr FlagSetting kFlagSettings[] = {
    {&DedServerScript::ServerSettings::mRemoteServerAccess, Bit(8)},
    {&DedServerScript::ServerSettings::mRandomZones, Bit(10)},
    {&DedServerScript::ServerSettings::mAIBackup, Bit(12)},
    {&DedServerScript::ServerSettings::mRandomTeams, Bit(13)},
    {&DedServerScript::ServerSettings::mAutoStart, Bit(9)},
    {&DedServerScript::ServerSettings::mAllowObservers, Bit(2)},
    {&DedServerScript::ServerSettings::mArcadeMode, Bit(11)},
    {&DedServerScript::ServerSettings::mThreatIndicator, Bit(14)},
    {&DedServerScript::ServerSettings::mFriendlyFireLethal, Bit(17)},
    {&DedServerScript::ServerSettings::mFirstPersonOnly, Bit(18)},
    {&DedServerScript::ServerSettings::mUploadScoresToLive, Bit(19)},
    {&DedServerScript::ServerSettings::mWeaponSwappingAllowed, Bit(20)},
};

}  // namespace

void DedServerScript::ServerSettings::ApplyToGameInfo(VokGameInfo& info) const {
    info.SetScriptType(mScriptType);
    for (const FlagSetting& setting : kFlagSettings) info.SetFlag(setting.flag, this->*setting.member);
    info.SetIFFType(mIFF);
    info.SetMapRotationType(mMapRotationType);
}

void DedServerScript::ServerSettings::ReadFromGameInfo(const VokGameInfo& info) {
    mScriptType = info.GetScriptType();
    for (const FlagSetting& setting : kFlagSettings) this->*setting.member = info.IsFlagSet(setting.flag);
    mIFF = info.GetIFFType();
    mMapRotationType = info.GetMapRotationType();
}
