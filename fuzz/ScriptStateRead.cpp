// Reads arbitrary bytes as the script manager's part of a saved game. A part that reads is
// applied, written back and must read again to the same bytes; a part that does not read changes
// nothing. Nothing may read out of bounds, hang, allocate what the bytes cannot hold or raise a
// fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "support/ScriptConsoleWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static tavrin::test::ScriptConsoleWorld world;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (world.scripts->ReadSaved(in)) {
        world.scripts->ApplySaved();
        std::ostringstream out;
        world.scripts->Write(out);
        std::istringstream back(out.str());
        if (!world.scripts->ReadSaved(back)) std::abort();
        world.scripts->ApplySaved();
        std::ostringstream again;
        world.scripts->Write(again);
        if (again.str() != out.str()) std::abort();
        // The restored script runs.
        world.scripts->FireBlack();
        for (int i = 0; i < 3; ++i) world.scripts->Step(1.0f);
    }
    world.scripts->Reset();
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
