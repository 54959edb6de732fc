// A game of two systems for the fuzz targets that play the simulation's messages: systems 0
// and 1, each with the player on controller 0, this console either of them.
#pragma once

#include <cstdint>

#include "frame/system/IKQSystemDirectory.h"

namespace tavrin::fuzz {

// This console becomes `local`; system 0 is master of every channel and of the simulation.
inline void PlayTwoSystems(KQSystemDirectoryStandIn& systems, KQSystemIDValue local) {
    KQPlayerIDSet all;
    for (KQSystemIDValue s = 0; s < 2; ++s) all.SetSystemPlayers(s, 0x1);
    systems.SetAllPlayerIDSets(all);
    systems.SetLocalSystemID(local);
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) systems.SetMaster(c, local == 0);
    systems.SetMasterSystemID(kSystemChannel_Sim, 0);
}

}  // namespace tavrin::fuzz
