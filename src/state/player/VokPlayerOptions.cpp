#include "state/player/VokPlayerOptions.h"

#include "core/streams/KQStreamIO.h"
#include "data/KQDataStream.h"
#include "frame/input/KQInputImplx.h"
#include "state/player/Dossier.h"

namespace {

const char* const kWho = "VokPlayerOptions::Read";

// The fixed-width fields of the stream form, strings not counted.
constexpr std::uint32_t kFixedBytes = 4 + 7 * 1 + 7 * 4 + 5 * 1 + 1 + 4 + 4 + 3;
constexpr std::uint32_t kStringCount = 6;

void WriteByte(std::ostream& out, std::uint32_t value) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value);
    KQWriteByte(out, &byte);
}

std::uint8_t ReadByte(std::istream& in) {
    std::uint8_t byte = 0;
    KQReadByte(in, &byte);
    return byte;
}

}  // namespace

void VokPlayerOptions::SetDefaults() {
    mLookRate = kDefaultLookRate;
    mOptionFlagA = 0;
    mLookNotInverted = 0;
    mShowThreatIndicator = 1;
    mIFFSetting = kDefaultIFFSetting;
    mOptionFlagC = 0;
    mOptionValueB = 0;
    mOptionFlagD = 0;
    mHudColor[0] = 204;
    mHudColor[1] = 235;
    mHudColor[2] = 186;
    mFriendlyColor[0] = 160;
    mFriendlyColor[1] = 200;
    mFriendlyColor[2] = 255;
    mControllerConfig = kDefaultControllerConfig;
    mOptionFlagE = 0;
    mTargetingAid = 1;
    mVibration = 1;
    mOptionFlagF = 1;
    mCharacterModelIdx = 0;
    mHostGameName = "---";
    mHostMOTD = "---";
    mHostRemoteAccess = 0;
    mOptionText.Clear();
    mSynchTimeout = kDefaultSynchTimeout;
    mOptionTextB.Clear();
    mOptionTextC.Clear();
    mOptionFlagH = 0;
    mVoiceOverSpeakers = 0;
    mOptionFlagI = 0;
    SetPlayerName("defPlayr");
}

void VokPlayerOptions::SetPlayerName(const KQString& name) {
    mPlayerName = name;
    if (mPlayerName.Length() > kMaxPlayerNameLength) mPlayerName.Truncate(kMaxPlayerNameLength);
}

bool VokPlayerOptions::IsVibrationEnabled() const {
    return mVibration != 0 && !KQInputImplx::IsVibrationSwitchedOff();
}

void VokPlayerOptions::ApplyDossier(const Dossier* dossier) {
    if (!dossier) return;
    mVoiceOverSpeakers = dossier->GetProfileToggle(Dossier::kToggle_VoiceOverSpeakers);
    mCharacterModelIdx = dossier->GetCharacterModelIdx();
    mControllerConfig = dossier->GetProfileSetting();
    mTargetingAid = dossier->GetProfileToggle(Dossier::kToggle_TargetingAid);
    mLookNotInverted = dossier->GetProfileToggle(Dossier::kToggle_LookNotInverted);
    mVibration = dossier->GetProfileToggle(Dossier::kToggle_Vibration);
    mOptionFlagF = dossier->GetProfileToggle(Dossier::kToggle_Fourth);
    // The profile name, each character narrowed.
    const KQUnicodeString& wide = dossier->GetName();
    KQString narrow;
    narrow.Set(wide.CStr());
    SetPlayerName(narrow);
}

void VokPlayerOptions::Write(std::ostream& out) const {
    KQString::WriteBinary(out, mPlayerName);
    KQWriteFloat(out, &mLookRate);
    WriteByte(out, mOptionFlagA);
    WriteByte(out, mLookNotInverted);
    WriteByte(out, mShowThreatIndicator);
    WriteByte(out, static_cast<std::uint32_t>(mIFFSetting));
    WriteByte(out, mOptionFlagC);
    WriteByte(out, static_cast<std::uint32_t>(mOptionValueB));
    WriteByte(out, mOptionFlagD);
    for (const std::int32_t& value : mHudColor) KQWriteInt32(out, &value);
    for (const std::int32_t& value : mFriendlyColor) KQWriteInt32(out, &value);
    KQWriteInt32(out, &mControllerConfig);
    WriteByte(out, mOptionFlagE);
    WriteByte(out, mTargetingAid);
    WriteByte(out, mVibration);
    WriteByte(out, mOptionFlagF);
    WriteByte(out, mCharacterModelIdx);
    KQString::WriteBinary(out, mHostGameName);
    KQString::WriteBinary(out, mHostMOTD);
    WriteByte(out, mHostRemoteAccess);
    KQString::WriteBinary(out, mOptionText);
    KQWriteFloat(out, &mSynchTimeout);
    KQString::WriteBinary(out, mOptionTextB);
    KQString::WriteBinary(out, mOptionTextC);
    KQWriteData(out, mOptionBytes, sizeof mOptionBytes);
    WriteByte(out, mVoiceOverSpeakers);
    WriteByte(out, mOptionFlagI);
    WriteByte(out, mOptionFlagH);
}

std::uint32_t VokPlayerOptions::GetStreamSize() const {
    return kFixedBytes + kStringCount * kStringMinBytes + mPlayerName.Length() + mHostGameName.Length() +
           mHostMOTD.Length() + mOptionText.Length() + mOptionTextB.Length() + mOptionTextC.Length();
}

bool VokPlayerOptions::Read(std::istream& in) {
    // Each run of fixed-width fields is checked before it is read, so a short stream fails
    // with a log line instead of raising the file error.
    if (!KQHasBytes(in, kFixedBytes + kStringCount * kStringMinBytes, kWho)) return false;
    KQString name;
    if (!KQReadString(in, name, kWho)) return false;
    SetPlayerName(name);
    if (!KQHasBytes(in, 4 + 7 + 7 * 4 + 5, kWho)) return false;
    KQReadFloat(in, &mLookRate);
    mOptionFlagA = ReadByte(in);
    mLookNotInverted = ReadByte(in);
    mShowThreatIndicator = ReadByte(in);
    mIFFSetting = ReadByte(in);
    mOptionFlagC = ReadByte(in);
    mOptionValueB = ReadByte(in);
    mOptionFlagD = ReadByte(in);
    for (std::int32_t& value : mHudColor) KQReadInt32(in, &value);
    for (std::int32_t& value : mFriendlyColor) KQReadInt32(in, &value);
    KQReadInt32(in, &mControllerConfig);
    mOptionFlagE = ReadByte(in);
    mTargetingAid = ReadByte(in);
    mVibration = ReadByte(in);
    mOptionFlagF = ReadByte(in);
    mCharacterModelIdx = ReadByte(in);
    // The record may come from another console: the friend-or-foe type and the button
    // layout index tables, so values outside their ranges take the defaults.
    if (mIFFSetting > kMaxIFFSetting) mIFFSetting = kDefaultIFFSetting;
    if (mControllerConfig < 0 || mControllerConfig > kMaxControllerConfig) mControllerConfig = kDefaultControllerConfig;
    if (!KQReadString(in, mHostGameName, kWho) || !KQReadString(in, mHostMOTD, kWho)) return false;
    if (!KQHasBytes(in, 1, kWho)) return false;
    mHostRemoteAccess = ReadByte(in);
    if (!KQReadString(in, mOptionText, kWho)) return false;
    if (!KQHasBytes(in, 4, kWho)) return false;
    KQReadFloat(in, &mSynchTimeout);
    if (!KQReadString(in, mOptionTextB, kWho) || !KQReadString(in, mOptionTextC, kWho)) return false;
    if (!KQHasBytes(in, sizeof mOptionBytes + 3, kWho)) return false;
    KQReadData(in, mOptionBytes, sizeof mOptionBytes);
    mVoiceOverSpeakers = ReadByte(in);
    mOptionFlagI = ReadByte(in);
    mOptionFlagH = ReadByte(in);
    return static_cast<bool>(in);
}
