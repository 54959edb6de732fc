// Loads arbitrary bytes as a host's saved server script: as a whole file on t:, and as
// the text of a correctly sized and signed container, so that the XML reader and the
// validation see every input. Nothing may be read outside the bytes, and a script that
// loads must write a text that fits its container again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelSavedGames.h"
#include "state/script/DedServerScript.h"

namespace {
std::string gFile;  // host path of t:\fuzz.but

bool SetUpDrive() {
    if (!tavrin::fuzz::MountScratchDrive('t')) return false;
    char host[4096];
    if (!plat::MapPath("T:\\fuzz.but", plat::PathUse::Write, host, sizeof host)) return false;
    gFile = host;
    return true;
}

// The bytes as the text of a container signed under t:'s key.
std::vector<std::uint8_t> Signed(const std::uint8_t* text, std::size_t size) {
    std::vector<std::uint8_t> bytes(kDedServerScriptHeaderSize + size);
    const std::uint32_t total = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(total >> (8 * i));
        bytes[24 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    if (size) std::copy(text, text + size, bytes.begin() + kDedServerScriptHeaderSize);
    plat::SignatureContext* context = plat::SignatureBegin("T:\\", plat::SignatureUse::Sign);
    if (!context) std::abort();
    plat::SignatureUpdate(context, bytes.data() + 24, 4 + size);
    plat::SignatureEnd(context, bytes.data() + 4);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = SetUpDrive();
    if (!ready) std::abort();
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();

    if (std::FILE* f = std::fopen(gFile.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    DedServerScript script;
    script.Load("T:\\fuzz.but");

    if (size > kDedServerScriptMaxText) return 0;
    const std::vector<std::uint8_t> bytes = Signed(data, size);
    if (script.LoadContainer(bytes.data(), bytes.size(), "T:\\")) {
        // A valid script writes a text the loader accepts again.
        std::ostringstream out;
        script.WriteXML(out);
        std::istringstream in(out.str());
        DedServerScript again;
        if (!again.LoadIt(in)) std::abort();
    }
    return 0;
}
