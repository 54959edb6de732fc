// KQGameVersion: major.minor and an optional upper-case patch letter, such as 2.05A. Text
// form "%.3u.%.2u%c" (002.05A); three unsigned-byte items in a KQCommBuffer on the wire.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

class KQCommBuffer;

class KQGameVersion {
public:
    KQGameVersion() = default;
    // A letter is stored in upper case; any other patch character means no patch.
    KQGameVersion(std::uint8_t majorVersion, std::uint8_t minorVersion, char patchLevel);
    explicit KQGameVersion(KQCommBuffer* buffer);  // decodes; asserts that it worked
    explicit KQGameVersion(const char* text);      // parses; asserts that it worked
    KQGameVersion(const KQGameVersion&) = default;
    KQGameVersion& operator=(const KQGameVersion&) = default;
    virtual ~KQGameVersion() = default;

    // Reads "%3u.%2u%c": up to three digits, a point, up to two digits and a patch
    // character. False (version unchanged) for a null text, a major above 255 or a
    // minor of 100 or more.
    bool Parse(const char* source);

    // Major, minor and patch as three unsigned bytes; false at the first that fails.
    bool Encode(KQCommBuffer* buffer) const;
    // The reverse. False, version unchanged, when an item is missing or the patch byte
    // is neither 0 nor an upper-case letter.
    bool Decode(KQCommBuffer* buffer);

    // "%.3u.%.2u%c" in one static buffer that the next call overwrites. A minor of 100
    // or more (possible through the constructor and stream input) is printed in full.
    const char* ToString() const;

    std::uint8_t GetMajorVersion() const { return mMajorVersion; }
    std::uint8_t GetMinorVersion() const { return mMinorVersion; }
    char GetPatchLevel() const { return mPatchLevel; }

    bool operator==(const KQGameVersion& other) const {
        return mMajorVersion == other.mMajorVersion && mMinorVersion == other.mMinorVersion &&
               mPatchLevel == other.mPatchLevel;
    }
    bool operator!=(const KQGameVersion& other) const { return !(*this == other); }

    // Reads major, a point, minor and a patch character with formatted input (white
    // space skipped before each); a first separator other than "." fails the stream
    // and leaves the version unchanged.
    friend std::istream& operator>>(std::istream& in, KQGameVersion& version);

private:
    std::uint8_t mMajorVersion = 0;
    std::uint8_t mMinorVersion = 0;
    char mPatchLevel = '\0';
};

std::ostream& operator<<(std::ostream& out, const KQGameVersion& version);
