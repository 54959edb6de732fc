// KQPassStateGuard: remembers, for the length of a screen pass, the render states such a
// pass changes (fog, depth, alpha test, blending, culling, colour writes, depth offsets,
// shadow comparison) and the addressing, filtering and border of texture stages 0 to 3, and
// puts every one back when it ends. The pass may then set them freely. Without a device it
// does nothing.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/GfxDevice.h"

class KQPassStateGuard {
public:
    KQPassStateGuard();
    ~KQPassStateGuard();
    KQPassStateGuard(const KQPassStateGuard&) = delete;
    KQPassStateGuard& operator=(const KQPassStateGuard&) = delete;

private:
    static constexpr std::uint32_t kRenderStateCount = 16;
    static constexpr std::uint32_t kStageStateCount = 9;
    plat::GfxDevice* mDevice;
    std::array<std::uint32_t, kRenderStateCount> mRenderStates{};
    std::array<std::array<std::uint32_t, kStageStateCount>, plat::kGfxStageCount> mStageStates{};
};
