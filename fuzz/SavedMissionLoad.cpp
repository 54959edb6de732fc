// A saved game loaded into the running sample mission: the whole body as the state manager
// reads a loaded save. A load that answers success leaves a mission with objects; a refused
// one leaves the mission's objects as they were. The seed is the running mission's own save
// (TAVRIN_FUZZ_WRITE_SEED=file writes it there at the start).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/savegame/KQXSavedGame.h"
#include "RunningMission.h"
#include "sim/VokObjectMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {
std::uint32_t CountObjects() {
    const auto* objects = dynamic_cast<const VokObjectMgr*>(IVokObjectMgr::Get());
    return objects ? objects->CountGameObjects() : 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_mission::StartForFuzzing();
    if (const char* seed = std::getenv("TAVRIN_FUZZ_WRITE_SEED")) {
        std::ostringstream save;
        if (!VokStateMgr::Get()->SaveGameBody(save, kSavedGameType_QuickMission)) std::abort();
        std::ofstream(seed, std::ios::binary) << save.str();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t before = CountObjects();
    std::istringstream body(std::string(reinterpret_cast<const char*>(data), size));
    const bool loaded = VokStateMgr::Get()->LoadGameFromStream(body, false);
    if (loaded && CountObjects() == 0 && before > 0) std::abort();
    if (!loaded && CountObjects() != before) std::abort();
    if (!fuzz_mission::Frames(2)) std::abort();
    return 0;
}
