// Reads arbitrary bytes as the simulation manager's part of a saved game. A part that reads
// is applied, written back and must read again; a part that does not read changes nothing.
// Nothing may read out of bounds, hang, allocate what the bytes cannot hold or raise a fatal
// error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"

namespace {

struct World {
    KQSystemDirectoryStandIn systems;
    VokStateStandIn state;
    VokSimulationMgr* sim = nullptr;

    World() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
        state.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        state.PlayerAt(0).mActive = true;
        IVokStateMgr::Set(&state);
        KQGameMessageMgr::Create()->Initialize();
        sim = VokSimulationMgr::Create();
        sim->Initialize();
        sim->RegisterClasses();
        sim->RegisterMessageHandlers();
        sim->Startup();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static World world;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (world.sim->ReadSaved(in)) {
        world.sim->ApplySaved();
        std::ostringstream out;
        world.sim->WriteState(out);
        std::istringstream back(out.str());
        if (!world.sim->ReadSaved(back)) std::abort();
        world.sim->DropSaved();
    }
    // The objects a part made leave with the mission.
    world.sim->Shutdown();
    world.sim->Startup();
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
