// Shared by the AI's fuzz targets: the written form of what was read, and an AI manager whose
// initialisation built the 58 behaviour pools and registered their stream classes.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>

#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/VokStreamReader.h"

namespace tavrin::fuzz {

template <typename T>
std::string Written(const T& what) {
    std::ostringstream out;
    what.Write(out);
    return out.str();
}

template <typename T>
bool ReadInto(T& into, const std::string& bytes) {
    std::istringstream in(bytes);
    VokStreamReader reader(in, "fuzz");
    return into.Read(reader);
}

// What make() makes reads the bytes; an accepted form writes back to bytes that read to the
// same form (else the run aborts).
template <typename Make>
void RoundTrip(const std::string& bytes, Make make) {
    auto* first = make();
    if (ReadInto(*first, bytes)) {
        const std::string form = Written(*first);
        auto* second = make();
        if (!ReadInto(*second, form) || Written(*second) != form) std::abort();
        delete second;
    }
    delete first;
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
