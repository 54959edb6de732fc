/*
 * Stores the settings as XML text inside a signed file and reads them back. One list, ListFields,
 * names each setting with its read rule and its text form, and both directions run through it, so
 * they cannot drift apart. Writing goes from WriteText through Sign to a temporary file that then
 * replaces the real one. Reading checks the lengths and the signature before ReadText parses
 * anything. Every read starts from the defaults, and a failed one ends with them.
 */
#include "state/player/PlatformOptions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataValues.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSavedGames.h"
#include "state/VokPaths.h"

namespace {

constexpr float kCurrentVersion = 1.0f;
// The text length stands right after the header and is signed together with the text.
constexpr std::uint32_t kLengthFieldSize = 4;
constexpr std::uint32_t kMaxPath = 512;

// Lowest byte first whatever the processor's own order: 0x01020304 is stored as 04 03 02 01.
void WriteLE32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t ReadLE32(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

// ---- the read rules of the file's values and the texts they are written as

// A flag: "TRUE" is set, any other text clear.
void ReadTrue(const KQString& text, std::uint8_t& value) { value = text == "TRUE" ? 1 : 0; }
const char* TrueText(std::uint8_t value) { return value != 0 ? "TRUE" : "FALSE"; }

KQString IntText(std::int32_t value) { return KQString(std::to_string(value).c_str()); }

// A real held to [low, high]; a text that is no number keeps the fallback.
struct Real {
    float low, high, fallback;
    void operator()(const KQString& text, float& value) const {
        // NaN compares false with both bounds and would slip through the clamp, so it is tested
        // first. With the rule {-10, 0, -0.75}, 3 becomes 0 and NaN becomes -0.75.
        const float read = KQDataValues::ReadFloat(text);
        value = std::isnan(read) ? fallback : (read < low ? low : (read > high ? high : read));
    }
};
KQString RealText(float value) {
    // The longest float in this form has a sign, 39 digits, a point and six decimals, 47
    // characters in all, so 64 bytes hold any value.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return KQString(text);
}

// Integers held to [low, high] as unsigned numbers, so that a negative value takes the
// upper bound.
std::int32_t UnsignedInRange(const KQString& text, std::uint32_t low, std::uint32_t high) {
    // The cast turns -1 into 4294967295, which is above any upper bound: for a detail level of 0
    // to 2 it gives 2, not 0.
    const std::uint32_t value = static_cast<std::uint32_t>(KQDataValues::ReadInt(text));
    return static_cast<std::int32_t>(value < low ? low : (value > high ? high : value));
}
struct Detail {
    void operator()(const KQString& text, std::int32_t& value) const { value = UnsignedInRange(text, 0, 2); }
};
void ReadZBufferBits(const KQString& text, std::int32_t& value) {
    // The clamp comes first, then whatever lies between the allowed depths drops to 16: 20 gives
    // 16, while 40 is clamped to 32 and stays 32.
    const std::int32_t bits = UnsignedInRange(text, 16, 32);
    value = bits == 24 || bits == 32 ? bits : 16;
}

// A 16-bit display value; outside 1-65535 the current value stays.
void ReadDisplayValue(const KQString& text, std::uint16_t& value) {
    // ReadText sets the defaults before parsing, so a first VideoWidth of 0 or 70000 leaves 640.
    // The range test comes before the narrowing cast, which would otherwise turn 70000 into 4464.
    const std::int32_t read = KQDataValues::ReadInt(text);
    if (read >= 1 && read <= 0xFFFF) value = static_cast<std::uint16_t>(read);
}

// The shell has five backgrounds: anything past the last shows the last.
void ReadShellBackground(const KQString& text, std::int32_t& value) {
    // Compared as a signed number, unlike the detail levels, so -1 gives the first background, 0,
    // and 9 gives the last, 4.
    const std::int32_t index = KQDataValues::ReadInt(text);
    const std::int32_t last = PlatformOptions::kNumShellBackgrounds - 1;
    value = index < 0 ? 0 : (index > last ? last : index);
}

void ReadWide(const KQString& text, KQUnicodeString& value) { value.Set(text.CStr()); }
KQString Narrow(const KQUnicodeString& text) {
    KQString narrow;
    narrow.Set(text.CStr());
    return narrow;
}

// The settings in stored order: the last profile, then one section each.
template <typename Self, typename Fields>
void ListFields(Self& o, Fields& fields) {
    // The value is taken as auto& so that it follows the constness of the options object, which
    // lets the same helper serve both directions.
    const auto flag = [](auto& f, const char* xml, auto& value) { f.Via(xml, nullptr, value, ReadTrue, TrueText); };
    const auto real = [](auto& f, const char* xml, auto& value, Real rule) {
        f.Via(xml, nullptr, value, rule, RealText);
    };
    // The rule is a parameter because the whole numbers differ in range and in what they do with a
    // bad value; they share only their text form.
    const auto number = [](auto& f, const char* xml, auto& value, auto rule) {
        f.Via(xml, nullptr, value, rule, IntText);
    };
    fields.Text("LastDossier", nullptr, o.mLastDossier);
    // The section hands its own field object to the lambda, so the lines inside must use f and not
    // the outer fields.
    fields.Section("OnlineInfo", [&](auto& f) {
        f.Via("LastAcct", nullptr, o.mLastAcct, ReadWide, Narrow);
        f.Via("LastAcctLocation", nullptr, o.mLastAcctLocation, ReadWide, Narrow);
        flag(f, "LastAcctFromHardDisk", o.mLastAcctFromHardDisk);
        flag(f, "LastAcctKnown", o.mLastAcctKnown);
    });
    fields.Section("Graphics", [&](auto& f) {
        flag(f, "FullScreen", o.mFullScreen);
        number(f, "VideoWidth", o.mVideoWidth, ReadDisplayValue);
        number(f, "VideoHeight", o.mVideoHeight, ReadDisplayValue);
        number(f, "BitDepth", o.mBitDepth, ReadDisplayValue);
        flag(f, "ShowFrameRate", o.mShowFrameRate);
        flag(f, "ShowRendererCounters", o.mShowRendererCounters);
        flag(f, "ShowPlayerPosition", o.mShowPlayerPosition);
        flag(f, "CompressTextures", o.mCompressTextures);
        flag(f, "UsePrimaryDisplay", o.mUsePrimaryDisplay);
        flag(f, "UseDisplayDeviceGuid", o.mUseDisplayDeviceGuid);
        flag(f, "ShowGameCounters", o.mShowGameCounters);
        // The third number is the fallback. For the real settings here it equals the default in
        // PlatformOptionsFields, so a change to one needs the same change to the other.
        real(f, "GammaSetting", o.mGammaSetting, Real{0.1f, 0.9f, 0.5f});
        flag(f, "DefaultMipMapping", o.mDefaultMipMapping);
        real(f, "MipMapLODBias", o.mMipMapLODBias, Real{-10.0f, 0.0f, -0.75f});
        number(f, "UITextureDetail", o.mUITextureDetail, Detail());
        number(f, "LevelTextureDetail", o.mLevelTextureDetail, Detail());
        number(f, "CharacterTextureDetail", o.mCharacterTextureDetail, Detail());
        number(f, "EffectTextureDetail", o.mEffectTextureDetail, Detail());
        number(f, "ZBufferBits", o.mZBufferBits, ReadZBufferBits);
    });
    fields.Section("Sound", [&](auto& f) {
        real(f, "MusicVolume", o.mMusicVolume, Real{0.0f, 1.0f, 1.0f});
        real(f, "EffectsVolume", o.mEffectsVolume, Real{0.0f, 1.0f, 1.0f});
        real(f, "EnvironmentVolume", o.mEnvironmentVolume, Real{0.0f, 1.0f, 1.0f});
        real(f, "VoiceVolume", o.mVoiceVolume, Real{0.0f, 1.0f, 1.0f});
        flag(f, "UseHeadphones", o.mUseHeadphones);
        flag(f, "ListeningVolumeHigh", o.mListeningVolumeHigh);
    });
    fields.Section("Effects", [&](auto& f) {
        flag(f, "ShowDeadBodies", o.mShowDeadBodies);
        flag(f, "ShowBlood", o.mShowBlood);
    });
    fields.Section("UI", [&](auto& f) {
        number(f, "ShellBackgroundIndex", o.mShellBackgroundIndex, ReadShellBackground);
    });
    fields.Section("Multiplayer", [&](auto& f) { flag(f, "BehindFirewall", o.mBehindFirewall); });
}

}  // namespace

PlatformOptions::PlatformOptions() : KQDataFile(kCurrentVersion), mDirectory(kDefaultDirectory) {}

void PlatformOptions::SetDefaults() {
    // Only the settings part is assigned. mDirectory lies outside it and survives, which
    // ReadFromDisk relies on when it builds the path after this call.
    static_cast<PlatformOptionsFields&>(*this) = PlatformOptionsFields();
    ResetVersion();
}

void PlatformOptions::Copy(const PlatformOptions& other) {
    // The assignment below replaces every setting anyway; what this call adds is the version
    // reset. The directory of other is not taken over.
    SetDefaults();
    static_cast<PlatformOptionsFields&>(*this) = static_cast<const PlatformOptionsFields&>(other);
}

void PlatformOptions::AdvanceShellBackground() {
    // 3 moves on to 4, while 4, anything above it and any negative index start again at 0.
    mShellBackgroundIndex = mShellBackgroundIndex >= kNumShellBackgrounds - 1 || mShellBackgroundIndex < 0
                                ? 0
                                : mShellBackgroundIndex + 1;
}

bool PlatformOptions::Load(const KQString& path) {
    (void)path;
    KQASSERT(false);
    return false;
}

// Only the form with a path refuses; Save() without one is WriteToDisk.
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
    // The full field list is run once for each child of the root, so this loop relies on no order
    // among them. A root without children leaves the settings as they were.
    for (const KQXMLTag* child = root.GetFirstChild(); child; child = child->GetNext()) {
        KQFieldXMLReader fields(*child, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
    }
}

bool PlatformOptions::ReadText(const char* text, std::uint32_t length) {
    SetDefaults();
    if (!text) return false;
    // The length is given, so the text needs no terminator; ReadFromDisk passes its raw buffer.
    std::istringstream in(std::string(text, length));
    if (ParseXML(in)) return true;
    // A parse that fails partway may already have set some fields, so the defaults are put back.
    SetDefaults();
    return false;
}

bool PlatformOptions::WriteText(KQString& text) const {
    // Cleared first, so a refused text leaves the caller with an empty string and not an old one.
    text.Clear();
    KQXMLFile document(GetRootName());
    KQFieldXMLWriter fields(*document.GetRoot());
    ListFields(*this, fields);

    std::ostringstream out;
    document.Write(out);
    const std::string written = out.str();
    // The limit is the size of the buffer ReadFromDisk reads into: 2000 bytes still pass, 2001 do
    // not.
    if (!out || written.size() > kMaxTextSize) return false;
    text = written.c_str();
    return true;
}

bool PlatformOptions::FilePath(const char* name, char* path, std::uint32_t size) const {
    const int n = std::snprintf(path, size, "%s\\%s", mDirectory.CStr(), name);
    // snprintf returns the length it needed, without the terminator, so a result equal to size
    // already means a cut path. The default directory gives "u:\PlatformOptions.dat".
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
    // Length first, then text: signing and checking share this order, and changing it would make
    // existing files fail the check.
    if (!plat::SignatureUpdate(context, lengthField, sizeof lengthField) ||
        !plat::SignatureUpdate(context, text, length)) {
        // Once begun, the context is ended exactly once on every path, here without asking for a
        // signature.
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
    // The first four bytes must equal the real file size, so a file cut short or grown is refused
    // before its text is read.
    bool ok = plat::FileGetSize(file, &size) && plat::FileRead(file, header, sizeof header, &read) &&
              read == sizeof header && size > kHeaderSize && ReadLE32(header) == size;
    if (ok) {
        length = ReadLE32(header + kHeaderSize);
        // The length is checked against the buffer before it is used to read into it. The sum is
        // made in 64 bits so that it cannot wrap.
        ok = length <= kMaxTextSize && kHeaderSize + kLengthFieldSize + static_cast<std::uint64_t>(length) <= size &&
             plat::FileRead(file, text, length, &read) && read == length;
    }
    plat::FileClose(file);
    if (!ok) return false;

    std::uint8_t signature[plat::kSignatureSize];
    // The stored signature lies between the total length and the text length, at bytes 4 to 23. It
    // is compared before the text reaches the parser.
    if (!Sign(length, text, signature, false) || std::memcmp(signature, header + 4, sizeof signature) != 0)
        return false;
    return ReadText(text, length);
}

bool PlatformOptions::WriteToDisk() const {
    KQString text;
    if (!WriteText(text)) return false;
    const std::uint32_t length = text.Length();

    std::uint8_t header[kHeaderSize + kLengthFieldSize];
    // For a text of 500 bytes the total is 24 + 4 + 500 = 528, and the length field holds 500.
    WriteLE32(header, kHeaderSize + kLengthFieldSize + length);
    WriteLE32(header + kHeaderSize, length);
    // The signature goes straight into its place in the header. This happens before any file is
    // opened, so a failure here touches nothing on disk.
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
    // The close stands first in the expression so that it runs even after a failed write, and its
    // own failure counts too.
    ok = plat::FileClose(file) && ok;
    // The old file is replaced only after the new one has been written, flushed and closed.
    ok = ok && plat::FileReplace(tempPath, path);
    if (!ok) plat::FileDelete(tempPath);
    return ok;
}
