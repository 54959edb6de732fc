// SimHumanFrameShared: the few helpers every file of the soldier's frame update uses: the game
// clock's time and frame time, the server test, the up axis and the soldier's services.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/constants/SimConstants.h"

namespace soldier_frame {

inline constexpr float kPi = 3.14159265f;
inline constexpr float kTwoPi = 6.28318531f;
inline constexpr float kDefaultFieldOfView = 1.5707964f;

inline float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

inline float FrameTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetFrameTime() : 0.0f;
}

inline bool IsServer() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsServer();
}

inline KQVector3 UpAxis() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetUpAxis() : KQVector3(0.0f, 0.0f, 1.0f);
}

}  // namespace soldier_frame
