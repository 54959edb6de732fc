#include "render/KQDeviceShadow.h"

KQDeviceShadowState gDeviceShadow;

plat::GfxResult KQSendVertexRegistersSlow(plat::GfxDevice& device, std::int32_t first, const float* data,
                                          std::uint32_t count) {
    KQDeviceShadowState& s = gDeviceShadow;
    const std::int64_t start = static_cast<std::int64_t>(first) - plat::kGfxFirstVertexConstant;
    if (!data || start < 0 || start + count > plat::kGfxVertexConstantCount) {
        return device.SetVertexShaderConstant(first, data, count);
    }
    const std::size_t at = static_cast<std::size_t>(start);
    // The stamp is read once before the send and once after: the register copies are byte
    // copies, which the compiler must otherwise take to overwrite it.
    const std::uint64_t stamp = s.stamp;
    std::uint32_t held = 0;
    while (held < count && s.registerStamps[at + held] == stamp &&
           std::memcmp(s.registers[at + held], data + 4 * held, 16) == 0)
        ++held;
    if (held == count) return plat::kGfxOk;
    const plat::GfxResult result = device.SetVertexShaderConstant(first, data, count);
    if (plat::GfxFailed(result)) {
        for (std::uint32_t i = 0; i < count; ++i) s.registerStamps[at + i] = 0;
        return result;
    }
    const std::uint64_t taken = s.stamp;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::memcpy(s.registers[at + i], data + 4 * i, 16);
        s.registerStamps[at + i] = taken;
    }
    return result;
}
