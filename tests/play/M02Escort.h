// The second campaign mission's escort for its play tests: whether the escort team fired in a
// run (it then fights the raiders' spotter on the ridge, and its vehicle defence holds the truck).
#pragma once

#include <cstdint>
#include <vector>

#include "play/PlayRun.h"

namespace tavrin::test {

inline bool EscortFought(const PlayRun& run) {
    for (const char* name : {"Irre", "Dask"}) {
        const std::vector<Json> lines = run.Object(name);
        if (lines.empty()) continue;
        const auto id = lines.front()["id"].get<std::int64_t>();
        for (const Json& shot : run.Messages("kMsgID_ControllerFiredWeapon"))
            if (shot.contains("p") && !shot["p"].empty() && shot["p"][0].is_number() &&
                shot["p"][0].get<std::int64_t>() == id)
                return true;
    }
    return false;
}

}  // namespace tavrin::test
