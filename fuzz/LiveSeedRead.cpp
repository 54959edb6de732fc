// Reads arbitrary bytes as the Live service's fixture into a store of its own: every line is
// stored or refused with a reason, and the load never writes a console's account store (none
// is given) nor reads a voice file (none is there).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "services/live/LiveSeed.h"
#include "services/live/LiveStore.h"

namespace {

LiveStore& Store() {
    static LiveStore* store = [] {
        auto* made = new LiveStore;
        std::string error;
        const std::string path = "/tmp/tavrin-fuzz-seed-" + std::to_string(getpid()) + ".db";
        unlink(path.c_str());
        if (!made->Open(path, error)) std::abort();
        return made;
    }();
    return *store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    if (!LoadLiveSeed(in, "fuzz", "/nonexistent/", Store(), "", error) && error.empty()) std::abort();
    return 0;
}
