// VokScriptFamilies: the response families that live in files of their own, each found by id; the
// response table's dispatch asks the family of an id it does not hold itself.
#pragma once

#include <cstdint>

#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"

namespace vok_script {

// Objectives, scores and decorations (VokScriptObjectives.cpp).
VokScriptMgr::ResponseFunction FindObjectiveResponse(std::int32_t id);
// Loops over organisations, spawn zones and effects, and the spawn-zone sets (VokScriptLoops.cpp).
VokScriptMgr::ResponseFunction FindLoopResponse(std::int32_t id);
// Spawning soldiers, fire teams, platoons and companies (VokScriptSpawning.cpp).
VokScriptMgr::ResponseFunction FindSpawningResponse(std::int32_t id);

// The response of the id in its family's file; null when that family holds none.
inline VokScriptMgr::ResponseFunction FindFamilyResponse(VokScriptResponseFamily family, std::int32_t id) {
    switch (family) {
    case VokScriptResponseFamily::kObjectives: return FindObjectiveResponse(id);
    case VokScriptResponseFamily::kLoops: return FindLoopResponse(id);
    case VokScriptResponseFamily::kSpawning: return FindSpawningResponse(id);
    default: return nullptr;
    }
}

}  // namespace vok_script
