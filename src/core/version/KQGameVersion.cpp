/*
 * Converts a version between its three bytes and its text, buffer and stream forms. Parse, Decode
 * and operator>> read into locals and assign the members only after their tests, so a refused
 * input leaves the version as it was. Patch letters from the constructor, text and streams pass
 * through PatchFrom, which raises them to upper case; Decode accepts only upper case or 0, which
 * is what Encode then sends.
 */
#include "core/version/KQGameVersion.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQCommBuffer.h"

namespace {
// The cast matters where char is signed: a byte such as 0xE9 would reach isalpha as a negative
// number, for which its behaviour is undefined.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsUpperLetter(char c) { return IsLetter(c) && std::isupper(static_cast<unsigned char>(c)) != 0; }

// Maps 'a' to 'A', and a digit or a space to '\0', which stands for no patch.
char PatchFrom(char c) { return IsLetter(c) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '\0'; }
}  // namespace

KQGameVersion::KQGameVersion(std::uint8_t majorVersion, std::uint8_t minorVersion, char patchLevel)
    : mMajorVersion(majorVersion), mMinorVersion(minorVersion) {
    KQASSERT_TEXT(patchLevel == '\0' || IsLetter(patchLevel), "patchLevel == '\\0' || isalpha( patchLevel )");
    mPatchLevel = PatchFrom(patchLevel);
}

KQGameVersion::KQGameVersion(KQCommBuffer* buffer) {
    // Decoding has its own statement, so it does not depend on what the assertion does with its
    // argument. On failure the members keep their zero defaults.
    const bool result = Decode(buffer);
    KQASSERT(result);
}

KQGameVersion::KQGameVersion(const char* text) {
    const bool result = Parse(text);
    KQASSERT(result);
}

bool KQGameVersion::Parse(const char* source) {
    if (!KQVERIFY(source != NULL)) return false;
    unsigned int majorVersion = 0;
    unsigned int minorVersion = 0;
    char patchLevel = '\0';
    std::sscanf(source, "%3u.%2u%c", &majorVersion, &minorVersion, &patchLevel);
    // Three digits reach 999, so "300.05" is refused here; the cast below would turn 300 into 44.
    const bool majorOk = KQVERIFY(majorVersion <= UCHAR_MAX);
    // Two digits stop at 99, but %u also takes a sign: "-1" converts to the largest unsigned value
    // and fails this test.
    const bool minorOk = KQVERIFY(minorVersion < 100);
    if (!majorOk || !minorOk) return false;
    mMajorVersion = static_cast<std::uint8_t>(majorVersion);
    mMinorVersion = static_cast<std::uint8_t>(minorVersion);
    mPatchLevel = PatchFrom(patchLevel);
    return true;
}

bool KQGameVersion::Encode(KQCommBuffer* buffer) const {
    if (!KQVERIFY(buffer != NULL)) return false;
    const std::uint8_t fields[3] = {mMajorVersion, mMinorVersion, static_cast<std::uint8_t>(mPatchLevel)};
    for (std::uint8_t field : fields) {
        // The buffer's pool may be full: the version is then not sent, with a line.
        if (!buffer->Encode(field)) {
            KQChannelLine(0, "KQGameVersion: no room to encode the version, not sent");
            return false;
        }
    }
    return true;
}

bool KQGameVersion::Decode(KQCommBuffer* buffer) {
    if (!KQVERIFY(buffer != NULL)) return false;
    std::uint8_t fields[3] = {0, 0, 0};
    for (std::uint8_t& field : fields) {
        // A peer's buffer may hold anything: the comm buffer has written its line.
        if (!buffer->Decode(&field)) return false;
    }
    const char patchLevel = static_cast<char>(fields[2]);
    const bool patchOk = patchLevel == '\0' || IsUpperLetter(patchLevel);
    if (!patchOk) {
        // A version from the network with a patch byte no sender writes is refused.
        KQChannelLine(0, "KQGameVersion: refused a version with patch byte ", static_cast<unsigned int>(fields[2]));
        return false;
    }
    mMajorVersion = fields[0];
    mMinorVersion = fields[1];
    mPatchLevel = patchLevel;
    return true;
}

const char* KQGameVersion::ToString() const {
    // "255.255Z" and its terminator fit; the usual forms are seven characters or fewer.
    static char sText[16];
    // Without a patch, %c writes a '\0' that ends the text early: 2.05 gives "002.05".
    std::snprintf(sText, sizeof sText, "%.3u.%.2u%c", static_cast<unsigned int>(mMajorVersion),
                  static_cast<unsigned int>(mMinorVersion), mPatchLevel);
    return sText;
}

std::ostream& operator<<(std::ostream& out, const KQGameVersion& version) { return out << version.ToString(); }

std::istream& operator>>(std::istream& in, KQGameVersion& version) {
    // Shorts, because formatted input into a std::uint8_t takes one character ('2' as 50), not a
    // number.
    unsigned short majorVersion = 0;
    unsigned short minorVersion = 0;
    char separator = '\0';
    char patchLevel = '\0';
    in >> majorVersion >> separator >> minorVersion >> patchLevel;
    if (separator != '.') {
        in.setstate(std::ios::failbit);
        return in;
    }
    KQASSERT(majorVersion <= UCHAR_MAX);
    KQASSERT(minorVersion <= UCHAR_MAX);
    version.mMajorVersion = static_cast<std::uint8_t>(majorVersion);
    version.mMinorVersion = static_cast<std::uint8_t>(minorVersion);
    version.mPatchLevel = PatchFrom(patchLevel);
    return in;
}
