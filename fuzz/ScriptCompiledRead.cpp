// Reads arbitrary text as a mission's "ScriptCompiled": decoded and loaded by the script manager,
// whose blocks are then armed and fired once each way. Most inputs are given the head with their
// own check value first, so that the reader behind it is reached; the rest go in as they are, for
// the head's own check. A load that fails keeps what it read before; nothing may read out of
// bounds, hang, allocate what the text cannot hold or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "script/VokScriptMgr.h"
#include "support/ScriptConsoleWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static tavrin::test::ScriptConsoleWorld world;
    std::string text(reinterpret_cast<const char*>(data), size);
    KQArray<std::uint8_t> bytes;
    if (size > 0 && (data[0] & 7) != 0 && VokScriptMgr::DecodeCompiledText(text.c_str(), bytes)) {
        std::uint8_t head[VokScriptMgr::kCompiledHeadSize];
        VokScriptMgr::WriteCompiledHead(head, bytes.Ptr(), bytes.Size());
        std::string sealed;
        for (const std::uint8_t b : head) {
            sealed += static_cast<char>('A' + (b & 0xF));
            sealed += static_cast<char>('A' + (b >> 4));
        }
        text = sealed + text.substr(0, text.find('\0'));
    }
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
