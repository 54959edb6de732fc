// Loads arbitrary bytes as a saved game's data file, either as they are or as the
// contents of a correctly sized and signed file, and reads records until one is refused;
// also decodes the bytes as a thumbnail file. Nothing may be read outside the contents.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "core/savegame/KQThumbnail.h"
#include "core/savegame/KQXSavedGameMgr.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelSavedGames.h"

namespace {
std::string gDataFile;   // host path of the one saved game's data file
std::string gDirectory;  // its saved game's directory path

bool SetUpDrive() {
    if (!tavrin::fuzz::MountScratchDrive('u')) return false;
    char directory[plat::kMaxSavedGamePath];
    if (!plat::CreateSavedGame("U:\\", u"Fuzz", plat::kSavedGameOpenAlways, directory, sizeof directory)) return false;
    gDirectory = directory;
    char host[4096];
    std::string file = std::string(directory) + "S0.xsv";
    if (!plat::MapPath(file.c_str(), plat::PathUse::Write, host, sizeof host)) return false;
    gDataFile = host;
    return true;
}

void WriteDataFile(const std::uint8_t* data, std::size_t size, bool sign) {
    std::FILE* f = std::fopen(gDataFile.c_str(), "wb");
    if (!f) std::abort();
    if (sign) {
        std::uint8_t header[24];
        std::uint32_t total = static_cast<std::uint32_t>(size + 24);
        for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(total >> (8 * i));
        plat::SignatureContext* context = plat::SignatureBegin("U:\\", plat::SignatureUse::Sign);
        if (!context || !KQXSavedGameMgr::SignIdentity(context, gDirectory.c_str(), u"Fuzz")) std::abort();
        plat::SignatureUpdate(context, data, size);
        plat::SignatureEnd(context, header + 4);
        std::fwrite(header, 1, sizeof header, f);
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = SetUpDrive();
    if (!ready) std::abort();
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();

    KQImage image = KQDecodeThumbnail(data, size);
    if (!image.IsEmpty() && (image.GetWidth() == 0 || image.GetWidth() > KQImage::kMaxSide)) std::abort();

    if (size == 0) return 0;
    WriteDataFile(data + 1, size - 1, (data[0] & 1) != 0);
    KQXSavedGameMgr mgr;
    mgr.Init();
    mgr.RefreshList();
    if (mgr.OpenForRead(0) != kSavedGame_Success) return 0;
    std::size_t consumed = 0;
    for (;;) {
        std::uint8_t* record = nullptr;
        std::uint32_t len = 0;
        if (mgr.ReadRecord(&record, &len) != kSavedGame_Success) break;
        if (len == 0 || len > KQXSavedGameMgr::kMaxRecordLength) std::abort();
        consumed += 4 + len;
        if (consumed > size - 1) std::abort();
        delete[] record;
    }
    mgr.Close();
    return 0;
}
