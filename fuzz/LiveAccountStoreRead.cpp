// Reads arbitrary bytes as the console's Live account store. Every account kept has a
// gamertag of 1 to 15 characters and a port of -1 to 3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/online/LiveEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto accounts =
        plat::ParseLiveAccountStore(reinterpret_cast<const char*>(data), size, [](const char*) {});
    if (accounts.size() > 16) std::abort();
    for (const plat::LiveStoredAccount& account : accounts)
        if (account.gamertag.empty() || account.gamertag.size() > 15 || account.port < -1 || account.port > 3)
            std::abort();
    return 0;
}
