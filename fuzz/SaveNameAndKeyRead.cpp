// Reads arbitrary bytes as a saved game's name file (SaveName.dat) and as the drive's
// saved-game key (SaveKey.bin): listing the saved games may call one damaged but never
// reads outside the bytes or hands out an unterminated name, and a key of the wrong size
// is refused, left as it is, and never used to sign.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelSavedGames.h"

namespace {

constexpr std::size_t kKeyBytes = 32;  // a saved-game key file's size

std::string gNameFile;  // host path of the name file of the one saved game
std::string gKeyFile;   // host path of "z:\SaveKey.bin"

bool SetUp() {
    if (!tavrin::fuzz::MountScratchDrive('u') || !tavrin::fuzz::MountScratchDrive('z')) return false;
    char directory[plat::kMaxSavedGamePath];
    if (!plat::CreateSavedGame("U:\\", u"Fuzz", plat::kSavedGameOpenAlways, directory, sizeof directory)) return false;
    char host[4096];
    if (!plat::MapPath((std::string(directory) + "SaveName.dat").c_str(), plat::PathUse::Write, host, sizeof host))
        return false;
    gNameFile = host;
    if (!plat::MapPath("z:\\SaveKey.bin", plat::PathUse::Write, host, sizeof host)) return false;
    gKeyFile = host;
    return true;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

bool Visit(const plat::SavedGameData& game, void*) {
    bool terminated = false;
    for (char16_t c : game.name) terminated = terminated || c == 0;
    if (!terminated) std::abort();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool ready = SetUp();
    if (!ready) return 0;
    Write(gNameFile, data, size);
    plat::EnumerateSavedGames("U:\\", &Visit, nullptr);

    Write(gKeyFile, data, size);
    for (plat::SignatureUse use : {plat::SignatureUse::Check, plat::SignatureUse::Sign}) {
        plat::SignatureContext* context = plat::SignatureBegin("Z:\\", use);
        if (!context) continue;
        if (size != kKeyBytes) std::abort();  // only a key of the right size signs
        std::uint8_t signature[plat::kSignatureSize];
        plat::SignatureUpdate(context, data, size);
        plat::SignatureEnd(context, signature);
    }
    return 0;
}
