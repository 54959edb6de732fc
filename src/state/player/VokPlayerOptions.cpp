/*
 * Holds the fixed starting values of a player's settings and moves them between a dossier, memory
 * and a binary stream. One field list serves reading, writing and size counting, so the three
 * agree on order and width. Construction runs SetDefaults, after which ApplyDossier or Read
 * replaces fields. Names given to SetPlayerName, taken from a dossier or read from a stream all
 * pass the same length limit, and Read also brings two table indices back into range.
 */
#include "state/player/VokPlayerOptions.h"

#include <type_traits>

#include "data/KQDataFields.h"
#include "frame/input/KQInputImplx.h"
#include "state/player/Dossier.h"

namespace {

const char* const kWho = "VokPlayerOptions::Read";

// An integer the stream holds in one byte (its low byte is written).
template <typename Fields, typename Int>
void ByteField(Fields& fields, Int& value) {
    // The local byte lets one function serve both directions: it carries the value out when
    // writing and receives it when reading.
    std::uint8_t byte = static_cast<std::uint8_t>(value);
    fields.U8(nullptr, nullptr, byte);
    // For a const object Int is deduced const and the assignment is compiled out. When reading,
    // the byte is widened without sign, so -1 goes out as 255 and comes back as 255.
    if constexpr (!std::is_const_v<Int>) value = byte;
}

}  // namespace

template <typename Self, typename Fields>
void VokPlayerOptions::ListFields(Self& self, Fields& fields) {
    fields.Text(nullptr, nullptr, self.mPlayerName);
    fields.Float(nullptr, nullptr, self.mLookRate);
    fields.U8(nullptr, nullptr, self.mOptionFlagA);
    fields.U8(nullptr, nullptr, self.mLookNotInverted);
    fields.U8(nullptr, nullptr, self.mShowThreatIndicator);
    // Four bytes in memory, one in the stream, so a value that was read lies in 0-255. Read
    // therefore tests its upper bound alone.
    ByteField(fields, self.mIFFSetting);
    fields.U8(nullptr, nullptr, self.mOptionFlagC);
    ByteField(fields, self.mOptionValueB);
    fields.U8(nullptr, nullptr, self.mOptionFlagD);
    for (auto& value : self.mHudColor) fields.Int(nullptr, nullptr, value);
    for (auto& value : self.mFriendlyColor) fields.Int(nullptr, nullptr, value);
    fields.Int(nullptr, nullptr, self.mControllerConfig);
    fields.U8(nullptr, nullptr, self.mOptionFlagE);
    fields.U8(nullptr, nullptr, self.mTargetingAid);
    fields.U8(nullptr, nullptr, self.mVibration);
    fields.U8(nullptr, nullptr, self.mOptionFlagF);
    fields.U8(nullptr, nullptr, self.mCharacterModelIdx);
    fields.Text(nullptr, nullptr, self.mHostGameName);
    fields.Text(nullptr, nullptr, self.mHostMOTD);
    fields.U8(nullptr, nullptr, self.mHostRemoteAccess);
    fields.Text(nullptr, nullptr, self.mOptionText);
    fields.Float(nullptr, nullptr, self.mSynchTimeout);
    fields.Text(nullptr, nullptr, self.mOptionTextB);
    fields.Text(nullptr, nullptr, self.mOptionTextC);
    for (auto& byte : self.mOptionBytes) fields.U8(nullptr, nullptr, byte);
    fields.U8(nullptr, nullptr, self.mVoiceOverSpeakers);
    fields.U8(nullptr, nullptr, self.mOptionFlagI);
    fields.U8(nullptr, nullptr, self.mOptionFlagH);
}

// The constructor relies on this for the numeric members that have no initialiser in the class; a
// new one needs a line here.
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
    // A 20-character name is cut to 15; one of exactly 15 is left as it is.
    if (mPlayerName.Length() > kMaxPlayerNameLength) mPlayerName.Truncate(kMaxPlayerNameLength);
}

bool VokPlayerOptions::IsVibrationEnabled() const {
    return mVibration != 0 && !KQInputImplx::IsVibrationSwitchedOff();
}

// Fields not assigned here, such as the look rate, colours and host texts, keep their values.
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
    // Going through the setter applies the length limit to the profile name too.
    SetPlayerName(narrow);
}

void VokPlayerOptions::Write(std::ostream& out) const { KQWriteFields(*this, out); }

// The texts count towards the size, so a size taken before a text changes no longer matches what
// Write produces.
std::uint32_t VokPlayerOptions::GetStreamSize() const { return KQFieldBytes(*this); }

bool VokPlayerOptions::Read(std::istream& in) {
    // Every field is checked against the bytes left before it is read, so a short stream
    // fails with a log line instead of raising the file error.
    KQReadFields(*this, in, kWho);
    // The field list fills mPlayerName directly, past the setter's limit, so the name is put
    // through the setter afterwards.
    SetPlayerName(mPlayerName);
    // The record may come from another console: the friend-or-foe type and the button
    // layout index tables, so values outside their ranges take the defaults.
    if (mIFFSetting > kMaxIFFSetting) mIFFSetting = kDefaultIFFSetting;
    // This field travels as a full integer and can arrive negative, so both ends are tested: 3
    // stays, while 4 and -1 become 2.
    if (mControllerConfig < 0 || mControllerConfig > kMaxControllerConfig) mControllerConfig = kDefaultControllerConfig;
    // The corrections above also run after a failed read, so the name length and both indices are
    // within limits even when the answer is false.
    return static_cast<bool>(in);
}
