// A script block's settings into and out of a game description: the limits, timers, option
// flags, friend-or-foe display, kit restriction, team character sets and map rotation.
#include "state/records/VokGameInfo.h"
#include "state/script/DedServerScript.h"

namespace {

// The option flag bits of the settings that are plain switches.
constexpr std::uint32_t Bit(int n) { return 1u << n; }

// Ties one bool setting to its flag bit through a pointer to member, so that a single table serves
// both copy directions below.
struct FlagSetting {
    bool DedServerScript::ServerSettings::*member;
    std::uint32_t flag;
};

// ApplyToGameInfo and ReadFromGameInfo both walk this table, so a new switch needs one row to
// travel both ways. Row order does not matter, but each bit must appear only once: two rows
// sharing a bit would overwrite each other on the way out and read the same value on the way in.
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
    // A limit of -1 means the block has no say, and the value already in the description stands.
    // RequestServerOptions passes in a copy of the local description, so the local game's own
    // limit then stays in force.
    if (mKillLimit != -1) info.SetKillLimit(mKillLimit);
    info.SetVoiceSetting(mVoiceSetting);
    info.SetScriptType(mScriptType);
    for (const FlagSetting& setting : kFlagSettings) info.SetFlag(setting.flag, this->*setting.member);
    info.SetDifficulty(mDifficulty);
    info.SetMaxPlayers(mMaxPlayers);
    if (mTimeLimit != -1) info.SetTimeLimit(static_cast<float>(mTimeLimit));
    if (mSetupTime != -1) info.SetSetupTime(static_cast<float>(mSetupTime));
    info.SetIFFType(mIFF);
    // An empty restriction also keeps the description's own, so a block cannot clear one this way.
    if (!mKitRestriction.IsEmpty()) info.SetKitRestriction(mKitRestriction);
    info.SetMapRotationType(mMapRotationType);
    info.SetNumMapReps(mNumMapIterations);
    info.SetAARTimer(static_cast<float>(mAARTimer));
    info.SetVictoryCondition(mVictoryCondition);
    info.SetVictoryLimit(mScoreLimit);
    info.SetNumTournamentMatches(mNumberOfTournamentMatches);
    info.SetMinRespawnTimer(static_cast<float>(mMinRespawnTimer));
    info.SetMaxRespawnTimer(static_cast<float>(mMaxRespawnTimer));
    info.SetInvulnerabilityTimer(static_cast<float>(mInvulnerabilityTimer));
    // Index 0 is blue and 1 is gold, as in ReadFromGameInfo; both sides must agree or the teams
    // would exchange files.
    if (!mBlueTeamCMSFile.IsEmpty()) info.SetTeamCMSFile(0, mBlueTeamCMSFile);
    if (!mGoldTeamCMSFile.IsEmpty()) info.SetTeamCMSFile(1, mGoldTeamCMSFile);
    info.SetRadarSetting(mRadarSetting);
}

// Takes each value without a test for -1 or empty. An empty kit restriction read here therefore
// becomes "leave it alone" when the block is applied later.
void DedServerScript::ServerSettings::ReadFromGameInfo(const VokGameInfo& info) {
    mKillLimit = info.GetKillLimit();
    mVoiceSetting = info.GetVoiceSetting();
    mScriptType = info.GetScriptType();
    for (const FlagSetting& setting : kFlagSettings) this->*setting.member = info.IsFlagSet(setting.flag);
    mDifficulty = info.GetDifficulty();
    // The narrowing keeps the low 16 bits, so only counts from 0 to 65535 survive unchanged.
    mMaxPlayers = static_cast<std::uint16_t>(info.GetMaxPlayers());
    // Whole seconds from the description's float fields are truncated.
    mTimeLimit = static_cast<std::int32_t>(info.GetTimeLimit());
    mSetupTime = static_cast<std::int32_t>(info.GetSetupTime());
    mIFF = info.GetIFFSetting();
    mKitRestriction = info.GetKitRestriction();
    mMapRotationType = info.GetMapRotationType();
    mNumMapIterations = info.GetNumMapReps();
    // A timer of 12.7 becomes 12 here and goes back out as 12.0, so one round trip drops the
    // fraction.
    mAARTimer = static_cast<std::int32_t>(info.GetAARTimer());
    mVictoryCondition = info.GetVictoryCondition();
    mScoreLimit = info.GetVictoryLimit();
    mNumberOfTournamentMatches = info.GetNumTournamentMatches();
    mMinRespawnTimer = static_cast<std::int32_t>(info.GetMinRespawnTimer());
    mMaxRespawnTimer = static_cast<std::int32_t>(info.GetMaxRespawnTimer());
    mInvulnerabilityTimer = static_cast<std::int32_t>(info.GetInvulnerabilityTimer());
    mBlueTeamCMSFile = info.GetTeamCMSFile(0);
    mGoldTeamCMSFile = info.GetTeamCMSFile(1);
    mRadarSetting = info.GetRadarSetting();
}
