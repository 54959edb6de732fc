// Hands arbitrary bytes to the debugging-tool link as a command line from the debug
// monitor, then runs it as the next frame does: a line too long for the waiting buffer is
// refused, at most one command waits, and "break" commands are parsed without trust.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "platform/kernel/KernelDevMonitor.h"
#include "simulation/druvo/DruvoAccess.h"

namespace {

std::uint32_t Drop(const char*) { return plat::kDmSuccess; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    DruvoAccess::SetNotificationSink(&Drop);
    const std::string line = "XKVV!" + std::string(reinterpret_cast<const char*>(data), size);
    char response[plat::kDmResponseSize] = "";
    const std::uint32_t status = DruvoAccess::ProcessCommand(line.c_str(), response, sizeof response);
    const std::size_t length = std::strlen(line.c_str() + 5);
    if (length >= kDruvoPendingSize && std::strncmp(line.c_str() + 5, "__connect__", 11) != 0 &&
        status == plat::kDmSuccess)
        std::abort();
    if (std::strlen(response) >= sizeof response) std::abort();
    DruvoAccess::Get().PollCommands();
    // Nothing waits after the poll.
    if (DruvoAccess::ProcessCommand("XKVV!x", response, sizeof response) != plat::kDmSuccess) std::abort();
    DruvoAccess::Get().PollCommands();
    DruvoBreak parsed;
    if (ParseDruvoBreak(line.c_str() + 5, parsed) && parsed.mNumSteps > kDruvoMaxSteps) std::abort();
    return 0;
}
