// Reads arbitrary bytes as a content package's description (contentmeta.xbx) beside one
// small file: enumerating the packages, looking signatures up and the mod system's
// validated build of the package may refuse it but never read outside the bytes, and a
// listed package keeps its directory and name terminated.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/files/KQMod.h"
#include "platform/kernel/KernelContent.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileSystem.h"

namespace {

std::string HostFile(const char* gamePath) {
    char host[4096];
    if (!plat::MapPath(gamePath, plat::PathUse::Write, host, sizeof host)) std::abort();
    return host;
}

void Write(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

bool SetUp() {
    if (!tavrin::fuzz::MountScratchDrive('t')) return false;
    plat::CreateDirectory("t:\\pkg0001");
    Write(HostFile("t:\\pkg0001\\a.txt"), "abc", 3);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool ready = SetUp();
    if (!ready) return 0;
    Write(HostFile("t:\\pkg0001\\contentmeta.xbx"), data, size);

    plat::ContentData content;
    const plat::ContentFindHandle find = plat::FindFirstContent("t:\\", 0, &content);
    if (find != plat::kInvalidContentFind) {
        do {
            if (std::memchr(content.directory, 0, sizeof content.directory) == nullptr) std::abort();
            if (content.displayName[plat::kContentDisplayNameMax - 1] != 0) std::abort();
        } while (plat::FindNextContent(find, &content));
        plat::FindContentClose(find);
    }
    if (plat::ContentSignatures* table = plat::OpenContentSignatures("t:\\pkg0001")) {
        std::uint8_t signature[plat::kContentSignatureSize];
        plat::FindContentSignature(table, "a.txt", 3, signature);
        plat::FindContentSignature(table, "A.TXT", 3, signature);
        plat::CloseContentSignatures(table);
    }
    KQMod mod;
    mod.InitWithValidation(KQString("t:\\pkg0001"));
    return 0;
}
