// Reads arbitrary bytes as the Live pages' page file. A file taken leaves every page text at
// most 120 characters; one refused leaves the texts as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/online/LiveEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kKeys[] = {"logon.title",   "logon.hint",   "friends.title", "friends.hint",
                                        "friends.joinable", "players.title", "players.hint", "players.left"};
    plat::LiveEngine engine("/nonexistent", [](const char*) {});
    std::string before[8];
    for (int i = 0; i < 8; ++i) before[i] = engine.GetPageText(kKeys[i]);
    const bool taken = engine.LoadPages(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < 8; ++i) {
        const std::string& text = engine.GetPageText(kKeys[i]);
        if (text.size() > 120) std::abort();
        if (!taken && text != before[i]) std::abort();
    }
    return 0;
}
