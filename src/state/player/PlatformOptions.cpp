#include "state/player/PlatformOptions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataValues.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSavedGames.h"
#include "state/VokPaths.h"

namespace {

constexpr float kCurrentVersion = 1.0f;
constexpr std::uint32_t kLengthFieldSize = 4;
constexpr std::uint32_t kMaxPath = 512;

void WriteLE32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ReadLE32(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

// The read rules of the file's values.
bool ReadBool(const KQXMLTag& tag) { return tag.GetContent() == "TRUE"; }
std::int32_t ReadInt(const KQXMLTag& tag) { return KQDataValues::ReadInt(tag.GetContent()); }

// A real held to [low, high]; a text that is no number keeps the fallback.
float ReadReal(const KQXMLTag& tag, float low, float high, float fallback) {
    const float value = KQDataValues::ReadFloat(tag.GetContent());
    if (std::isnan(value)) return fallback;
    return value < low ? low : (value > high ? high : value);
}

// Integers held to [low, high] as unsigned numbers, so that a negative value takes the
// upper bound.
std::int32_t ReadUnsignedRange(const KQXMLTag& tag, std::uint32_t low, std::uint32_t high) {
    const std::uint32_t value = static_cast<std::uint32_t>(ReadInt(tag));
    return static_cast<std::int32_t>(value < low ? low : (value > high ? high : value));
}

// A 16-bit display value; outside 1-65535 the current value stays.
void ReadUShort(const KQXMLTag& tag, std::uint16_t& field) {
    const std::int32_t value = ReadInt(tag);
    if (value >= 1 && value <= 0xFFFF) field = static_cast<std::uint16_t>(value);
}

KQUnicodeString Widen(const KQString& text) {
    KQUnicodeString wide;
    wide.Set(text.CStr());
    return wide;
}

KQString Narrow(const KQUnicodeString& text) {
    KQString narrow;
    narrow.Set(text.CStr());
    return narrow;
}

KQXMLTag* AddSection(KQXMLFile& document, KQXMLTag& root, const char* name) {
    KQXMLTag* section = document.NewTag(name);
    root.AddChild(section);
    return section;
}

void AddBool(KQXMLFile& document, KQXMLTag& parent, const char* name, std::uint8_t value) {
    parent.AddChild(document.NewBoolTag(name, value != 0));
}

void AddInt(KQXMLFile& document, KQXMLTag& parent, const char* name, std::int32_t value) {
    parent.AddChild(document.NewIntTag(name, value));
}

void AddReal(KQXMLFile& document, KQXMLTag& parent, const char* name, float value) {
    parent.AddChild(document.NewFloatTag(name, value));
}

void AddText(KQXMLFile& document, KQXMLTag& parent, const char* name, const KQString& value) {
    parent.AddChild(document.NewStringTag(name, value.CStr()));
}

}  // namespace

PlatformOptions::PlatformOptions() : KQDataFile(kCurrentVersion), mDirectory(kDefaultDirectory) {}

void PlatformOptions::SetDefaults() {
    static_cast<PlatformOptionsFields&>(*this) = PlatformOptionsFields();
    ResetVersion();
}

void PlatformOptions::Copy(const PlatformOptions& other) {
    SetDefaults();
    static_cast<PlatformOptionsFields&>(*this) = static_cast<const PlatformOptionsFields&>(other);
}

void PlatformOptions::AdvanceShellBackground() {
    mShellBackgroundIndex = mShellBackgroundIndex >= kNumShellBackgrounds - 1 || mShellBackgroundIndex < 0
                                ? 0
                                : mShellBackgroundIndex + 1;
}

bool PlatformOptions::Load(const KQString& path) {
    (void)path;
    KQASSERT(false);
    return false;
}

bool PlatformOptions::Save(const KQString& path) {
    (void)path;
    KQASSERT(false);
    return false;
}

void PlatformOptions::Read(std::istream& in) {
    (void)in;
    KQASSERT(false);
}

void PlatformOptions::Write(std::ostream& out) const {
    (void)out;
    KQASSERT(false);
}

void PlatformOptions::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* child = root.GetFirstChild(); child; child = child->GetNext()) {
        const KQString& section = child->GetName();
        if (section == "LastDossier") {
            mLastDossier = child->GetContent();
            continue;
        }
        for (const KQXMLTag* tag = child->GetFirstChild(); tag; tag = tag->GetNext()) {
            const KQString& name = tag->GetName();
            if (section == "OnlineInfo") {
                if (name == "LastAcct") mLastAcct = Widen(tag->GetContent());
                else if (name == "LastAcctLocation") mLastAcctLocation = Widen(tag->GetContent());
                else if (name == "LastAcctFromHardDisk") mLastAcctFromHardDisk = ReadBool(*tag);
                else if (name == "LastAcctKnown") mLastAcctKnown = ReadBool(*tag);
            } else if (section == "Graphics") {
                if (name == "FullScreen") mFullScreen = ReadBool(*tag);
                else if (name == "VideoWidth") ReadUShort(*tag, mVideoWidth);
                else if (name == "VideoHeight") ReadUShort(*tag, mVideoHeight);
                else if (name == "BitDepth") ReadUShort(*tag, mBitDepth);
                else if (name == "ShowFrameRate") mShowFrameRate = ReadBool(*tag);
                else if (name == "ShowRendererCounters") mShowRendererCounters = ReadBool(*tag);
                else if (name == "ShowPlayerPosition") mShowPlayerPosition = ReadBool(*tag);
                else if (name == "CompressTextures") mCompressTextures = ReadBool(*tag);
                else if (name == "UsePrimaryDisplay") mUsePrimaryDisplay = ReadBool(*tag);
                else if (name == "UseDisplayDeviceGuid") mUseDisplayDeviceGuid = ReadBool(*tag);
                else if (name == "ShowGameCounters") mShowGameCounters = ReadBool(*tag);
                else if (name == "GammaSetting") mGammaSetting = ReadReal(*tag, 0.1f, 0.9f, 0.5f);
                else if (name == "DefaultMipMapping") mDefaultMipMapping = ReadBool(*tag);
                else if (name == "MipMapLODBias") mMipMapLODBias = ReadReal(*tag, -10.0f, 0.0f, -0.75f);
                else if (name == "UITextureDetail") mUITextureDetail = ReadUnsignedRange(*tag, 0, 2);
                else if (name == "LevelTextureDetail") mLevelTextureDetail = ReadUnsignedRange(*tag, 0, 2);
                else if (name == "CharacterTextureDetail") mCharacterTextureDetail = ReadUnsignedRange(*tag, 0, 2);
                else if (name == "EffectTextureDetail") mEffectTextureDetail = ReadUnsignedRange(*tag, 0, 2);
                else if (name == "ZBufferBits") {
                    const std::int32_t bits = ReadUnsignedRange(*tag, 16, 32);
                    mZBufferBits = bits == 24 || bits == 32 ? bits : 16;
                }
            } else if (section == "Sound") {
                if (name == "MusicVolume") mMusicVolume = ReadReal(*tag, 0.0f, 1.0f, 1.0f);
                else if (name == "EffectsVolume") mEffectsVolume = ReadReal(*tag, 0.0f, 1.0f, 1.0f);
                else if (name == "EnvironmentVolume") mEnvironmentVolume = ReadReal(*tag, 0.0f, 1.0f, 1.0f);
                else if (name == "VoiceVolume") mVoiceVolume = ReadReal(*tag, 0.0f, 1.0f, 1.0f);
                else if (name == "UseHeadphones") mUseHeadphones = ReadBool(*tag);
                else if (name == "ListeningVolumeHigh") mListeningVolumeHigh = ReadBool(*tag);
            } else if (section == "Effects") {
                if (name == "ShowDeadBodies") mShowDeadBodies = ReadBool(*tag);
                else if (name == "ShowBlood") mShowBlood = ReadBool(*tag);
            } else if (section == "UI") {
                // The shell has five backgrounds: anything past the last shows the last.
                if (name == "ShellBackgroundIndex") {
                    const std::int32_t index = ReadInt(*tag);
                    mShellBackgroundIndex = index < 0 ? 0 : (index >= kNumShellBackgrounds ? kNumShellBackgrounds - 1 : index);
                }
            } else if (section == "Multiplayer") {
                if (name == "BehindFirewall") mBehindFirewall = ReadBool(*tag);
            }
        }
    }
}

bool PlatformOptions::ReadText(const char* text, std::uint32_t length) {
    SetDefaults();
    if (!text) return false;
    std::istringstream in(std::string(text, length));
    if (ParseXML(in)) return true;
    SetDefaults();
    return false;
}

bool PlatformOptions::WriteText(KQString& text) const {
    text.Clear();
    KQXMLFile document(GetRootName());
    KQXMLTag& root = *document.GetRoot();
    AddText(document, root, "LastDossier", mLastDossier);

    KQXMLTag& online = *AddSection(document, root, "OnlineInfo");
    AddText(document, online, "LastAcct", Narrow(mLastAcct));
    AddText(document, online, "LastAcctLocation", Narrow(mLastAcctLocation));
    AddBool(document, online, "LastAcctFromHardDisk", mLastAcctFromHardDisk);
    AddBool(document, online, "LastAcctKnown", mLastAcctKnown);

    KQXMLTag& graphics = *AddSection(document, root, "Graphics");
    AddBool(document, graphics, "FullScreen", mFullScreen);
    AddInt(document, graphics, "VideoWidth", mVideoWidth);
    AddInt(document, graphics, "VideoHeight", mVideoHeight);
    AddInt(document, graphics, "BitDepth", mBitDepth);
    AddBool(document, graphics, "ShowFrameRate", mShowFrameRate);
    AddBool(document, graphics, "ShowRendererCounters", mShowRendererCounters);
    AddBool(document, graphics, "ShowPlayerPosition", mShowPlayerPosition);
    AddBool(document, graphics, "CompressTextures", mCompressTextures);
    AddBool(document, graphics, "UsePrimaryDisplay", mUsePrimaryDisplay);
    AddBool(document, graphics, "UseDisplayDeviceGuid", mUseDisplayDeviceGuid);
    AddBool(document, graphics, "ShowGameCounters", mShowGameCounters);
    AddReal(document, graphics, "GammaSetting", mGammaSetting);
    AddBool(document, graphics, "DefaultMipMapping", mDefaultMipMapping);
    AddReal(document, graphics, "MipMapLODBias", mMipMapLODBias);
    AddInt(document, graphics, "UITextureDetail", mUITextureDetail);
    AddInt(document, graphics, "LevelTextureDetail", mLevelTextureDetail);
    AddInt(document, graphics, "CharacterTextureDetail", mCharacterTextureDetail);
    AddInt(document, graphics, "EffectTextureDetail", mEffectTextureDetail);
    AddInt(document, graphics, "ZBufferBits", mZBufferBits);

    KQXMLTag& sound = *AddSection(document, root, "Sound");
    AddReal(document, sound, "MusicVolume", mMusicVolume);
    AddReal(document, sound, "EffectsVolume", mEffectsVolume);
    AddReal(document, sound, "EnvironmentVolume", mEnvironmentVolume);
    AddReal(document, sound, "VoiceVolume", mVoiceVolume);
    AddBool(document, sound, "UseHeadphones", mUseHeadphones);
    AddBool(document, sound, "ListeningVolumeHigh", mListeningVolumeHigh);

    KQXMLTag& effects = *AddSection(document, root, "Effects");
    AddBool(document, effects, "ShowDeadBodies", mShowDeadBodies);
    AddBool(document, effects, "ShowBlood", mShowBlood);

    KQXMLTag& ui = *AddSection(document, root, "UI");
    AddInt(document, ui, "ShellBackgroundIndex", mShellBackgroundIndex);

    KQXMLTag& multiplayer = *AddSection(document, root, "Multiplayer");
    AddBool(document, multiplayer, "BehindFirewall", mBehindFirewall);

    std::ostringstream out;
    document.Write(out);
    const std::string written = out.str();
    if (!out || written.size() > kMaxTextSize) return false;
    text = written.c_str();
    return true;
}

bool PlatformOptions::FilePath(const char* name, char* path, std::uint32_t size) const {
    const int n = std::snprintf(path, size, "%s\\%s", mDirectory.CStr(), name);
    return n > 0 && static_cast<std::uint32_t>(n) < size;
}

bool PlatformOptions::Sign(std::uint32_t length, const char* text, std::uint8_t* signature, bool forWrite) const {
    // The key of the drive that holds the file.
    if (mDirectory.Length() < 2 || mDirectory[1] != ':') return false;
    const char root[4] = {mDirectory[0], ':', '\\', '\0'};
    plat::SignatureContext* context =
        plat::SignatureBegin(root, forWrite ? plat::SignatureUse::Sign : plat::SignatureUse::Check);
    if (!context) return false;
    std::uint8_t lengthField[kLengthFieldSize];
    WriteLE32(lengthField, length);
    if (!plat::SignatureUpdate(context, lengthField, sizeof lengthField) ||
        !plat::SignatureUpdate(context, text, length)) {
        plat::SignatureEnd(context, nullptr);
        return false;
    }
    return plat::SignatureEnd(context, signature);
}

bool PlatformOptions::ReadFromDisk() {
    SetDefaults();
    char path[kMaxPath];
    if (!FilePath(kFileName, path, sizeof path)) return false;
    plat::FileHandle file = plat::FileOpen(path, plat::FileAccess::Read, plat::FileDisposition::OpenExisting, true);
    if (!file.IsValid()) return false;

    // The header and the text are read whole; nothing larger is ever allocated.
    std::uint8_t header[kHeaderSize + kLengthFieldSize];
    char text[kMaxTextSize];
    std::uint64_t size = 0;
    std::uint32_t read = 0;
    std::uint32_t length = 0;
    bool ok = plat::FileGetSize(file, &size) && plat::FileRead(file, header, sizeof header, &read) &&
              read == sizeof header && size > kHeaderSize && ReadLE32(header) == size;
    if (ok) {
        length = ReadLE32(header + kHeaderSize);
        ok = length <= kMaxTextSize && kHeaderSize + kLengthFieldSize + static_cast<std::uint64_t>(length) <= size &&
             plat::FileRead(file, text, length, &read) && read == length;
    }
    plat::FileClose(file);
    if (!ok) return false;

    std::uint8_t signature[plat::kSignatureSize];
    if (!Sign(length, text, signature, false) || std::memcmp(signature, header + 4, sizeof signature) != 0)
        return false;
    return ReadText(text, length);
}

bool PlatformOptions::WriteToDisk() const {
    KQString text;
    if (!WriteText(text)) return false;
    const std::uint32_t length = text.Length();

    std::uint8_t header[kHeaderSize + kLengthFieldSize];
    WriteLE32(header, kHeaderSize + kLengthFieldSize + length);
    WriteLE32(header + kHeaderSize, length);
    if (!Sign(length, text.CStr(), header + 4, true)) return false;

    char path[kMaxPath];
    char tempPath[kMaxPath];
    if (!FilePath(kFileName, path, sizeof path) || !FilePath(kTempFileName, tempPath, sizeof tempPath)) return false;
    VokPaths::CreateDirectories(KQString(path));

    // The whole file goes under a temporary name first, so that a failed write leaves
    // the previous settings in place and no old bytes survive behind the new text.
    plat::FileHandle file = plat::FileOpen(tempPath, plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
    if (!file.IsValid()) return false;
    bool ok = plat::FileWrite(file, header, sizeof header, nullptr) &&
              plat::FileWrite(file, text.CStr(), length, nullptr) && plat::FileFlush(file);
    ok = plat::FileClose(file) && ok;
    ok = ok && plat::FileReplace(tempPath, path);
    if (!ok) plat::FileDelete(tempPath);
    return ok;
}
