// Reads arbitrary text as a mission's "ScriptCompiled": decoded and loaded by the script manager,
// whose blocks are then armed and fired once each way. A load that fails keeps what it read before;
// nothing may read out of bounds, hang, allocate what the text cannot hold or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "support/ScriptConsoleWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static tavrin::test::ScriptConsoleWorld world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    world.scripts->LoadCompiledScript(text.c_str());
    // What loaded arms and runs: every block id enabled, the events and a few updates.
    for (KQListIter<VokScriptMgr::Block*> it = world.scripts->GetBlocks().Begin(); !it.AtEnd(); ++it)
        world.scripts->EnableBlocks((*it)->id);
    world.scripts->FireBlack();
    world.scripts->FireSkipCinematic();
    world.scripts->FireAILazeInterrupted();
    world.scripts->FireMapObjectDestroyed(1);
    for (int i = 0; i < 3; ++i) world.scripts->Step(1.0f);
    world.scripts->Reset();
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
