// Reads arbitrary bytes as the player data the user or another console can hand over:
// the first byte picks the reader, the rest is its input.
//   0: "PlatformOptions.dat" as it is on the disk
//   1: the same bytes as the XML text of a correctly signed "PlatformOptions.dat"
//   2: a profile's options record
//   3: a player options stream
// Whatever is read must stay within the ranges the readers promise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelSavedGames.h"
#include "state/player/Dossier.h"
#include "state/player/PlatformOptions.h"
#include "state/player/VokPlayerOptions.h"

namespace {
// Set once by SetUpDrive and then reused, so each written input replaces the one before it.
std::string gFile;  // host path of "u:\PlatformOptions.dat"

// The drive has to be mounted before the path is mapped, because the mapping gives the host name
// that fopen needs while the game code keeps using the drive letter.
bool SetUpDrive() {
    if (!tavrin::fuzz::MountScratchDrive('u')) return false;
    char host[4096];
    if (!plat::MapPath("u:\\PlatformOptions.dat", plat::PathUse::Write, host, sizeof host)) return false;
    gFile = host;
    return true;
}

// Appends the low byte first whatever the host's byte order: 284 (0x11C) becomes 1C 01 00 00.
void PutLE32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

// Unsigned, the file is just the input bytes. Signed, it is a leading count of 28 + size, the
// signature, the text's length and the text. Ten bytes of text give a leading count of 38 and a
// length of 10.
void WriteOptionsFile(const std::uint8_t* data, std::size_t size, bool sign) {
    std::string bytes;
    if (sign) {
        std::string length;
        PutLE32(length, static_cast<std::uint32_t>(size));
        plat::SignatureContext* context = plat::SignatureBegin("U:\\", plat::SignatureUse::Sign);
        if (!context) std::abort();
        // The signature covers the length and then the text, in the order they stand in the file;
        // the leading count is not part of it.
        plat::SignatureUpdate(context, length.data(), length.size());
        plat::SignatureUpdate(context, data, size);
        std::uint8_t signature[plat::kSignatureSize];
        if (!plat::SignatureEnd(context, signature)) std::abort();
        PutLE32(bytes, static_cast<std::uint32_t>(28 + size));
        bytes.append(reinterpret_cast<const char*>(signature), sizeof signature);
        bytes += length;
    }
    bytes.append(reinterpret_cast<const char*>(data), size);
    // Opening for writing truncates, so no tail of a longer earlier input survives. The close
    // flushes the bytes before the options are read back.
    std::FILE* f = std::fopen(gFile.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The float tests are negated range checks, not tests for being outside, so that a NaN, which
// fails every comparison, also aborts.
void CheckRanges(const PlatformOptions& o) {
    if (!(o.mGammaSetting >= 0.1f && o.mGammaSetting <= 0.9f)) std::abort();
    if (!(o.mMipMapLODBias >= -10.0f && o.mMipMapLODBias <= 0.0f)) std::abort();
    for (float volume : {o.mMusicVolume, o.mEffectsVolume, o.mEnvironmentVolume, o.mVoiceVolume})
        if (!(volume >= 0.0f && volume <= 1.0f)) std::abort();
    for (std::int32_t detail : {o.mUITextureDetail, o.mLevelTextureDetail, o.mCharacterTextureDetail,
                                o.mEffectTextureDetail})
        if (detail < 0 || detail > 2) std::abort();
    if (o.mZBufferBits != 16 && o.mZBufferBits != 24 && o.mZBufferBits != 32) std::abort();
    if (o.mShellBackgroundIndex < 0 || o.mShellBackgroundIndex >= PlatformOptions::kNumShellBackgrounds) std::abort();
    if (o.mVideoWidth == 0 || o.mVideoHeight == 0 || o.mBitDepth == 0) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A function static, so the drive is set up on the first input only and its result is kept for
    // the later ones.
    static const bool ready = SetUpDrive();
    if (!ready) std::abort();
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    if (size == 0) return 0;
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;

    // Only the low two bits count, so a first byte of 5 picks reader 1, the signed file.
    switch (data[0] & 3) {
        case 0:
        case 1: {
            WriteOptionsFile(rest, restSize, (data[0] & 3) == 1);
            PlatformOptions options;
            // The outcome of the read is not looked at: the ranges must hold after a refused file
            // too, which means the starting values are held to them as well.
            options.ReadFromDisk();
            CheckRanges(options);
            // What was read writes back within the file's limit and reads the same.
            KQString text;
            // Writing may decline, and then there is nothing to compare. Otherwise the text must
            // be accepted by a fresh object and come out identical the second time.
            if (options.WriteText(text)) {
                PlatformOptions again;
                if (!again.ReadText(text.CStr(), text.Length())) std::abort();
                KQString twice;
                if (!again.WriteText(twice) || !(twice == text)) std::abort();
            }
            break;
        }
        case 2: {
            Dossier dossier;
            const bool read = dossier.ReadOptions(rest, static_cast<std::uint32_t>(restSize));
            // Length alone decides the result: a record with fewer than kNumOptionBytes is
            // refused, while a longer one, or one with odd values, must still be taken.
            if (read != (restSize >= Dossier::kNumOptionBytes)) std::abort();
            // These checks also run after a refused record, so the dossier must hold valid
            // settings either way, and applying it must give a valid controller setup.
            if (dossier.GetProfileSetting() >= Dossier::kNumProfileSettings) std::abort();
            for (std::uint32_t t = 0; t < Dossier::kNumProfileToggles; ++t)
                if (dossier.GetProfileToggle(t) > 1) std::abort();
            VokPlayerOptions options;
            options.ApplyDossier(&dossier);
            if (options.mControllerConfig < 0 || options.mControllerConfig > VokPlayerOptions::kMaxControllerConfig)
                std::abort();
            break;
        }
        default: {
            std::istringstream in(std::string(reinterpret_cast<const char*>(rest), restSize));
            VokPlayerOptions options;
            // A refused stream ends the case here; only accepted options are held to the limits.
            if (options.Read(in)) {
                if (options.mIFFSetting > VokPlayerOptions::kMaxIFFSetting ||
                    options.mControllerConfig > VokPlayerOptions::kMaxControllerConfig ||
                    options.GetPlayerName().Length() > VokPlayerOptions::kMaxPlayerNameLength)
                    std::abort();
                // Comes after the limit checks, so only options already known to be within range
                // are written out and compared.
                tavrin::fuzz::CheckWritesBackTheSameBytes(options);
            }
            break;
        }
    }
    return 0;
}
