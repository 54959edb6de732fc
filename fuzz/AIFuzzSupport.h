// Shared by the AI's fuzz targets: the written form of what was read, and an AI manager whose
// initialisation built the 58 behaviour pools and registered their stream classes.
#pragma once

#include <sstream>
#include <string>

#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "frame/classes/KQClassUtils.h"

namespace tavrin::fuzz {

template <typename T>
std::string Written(const T& what) {
    std::ostringstream out;
    what.Write(out);
    return out.str();
}

// beforeCreate runs after the class registry and the behaviours' table are in place.
template <typename Setup>
VokAIMgr* MakeAIManager(Setup beforeCreate) {
    KQClassUtils::Create()->Initialize();
    BehaviorTable::Install();
    beforeCreate();
    VokAIMgr* ai = VokAIMgr::Create();
    ai->Initialize();
    return ai;
}

}  // namespace tavrin::fuzz
