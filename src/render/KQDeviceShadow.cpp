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
    bool known = true;
    for (std::uint32_t i = 0; i < count && known; ++i) {
        known = s.registerStamps[at + i] == s.stamp && std::memcmp(s.registers[at + i], data + 4 * i, 16) == 0;
    }
    if (known) return plat::kGfxOk;
    const plat::GfxResult result = device.SetVertexShaderConstant(first, data, count);
    if (plat::GfxFailed(result)) {
        for (std::uint32_t i = 0; i < count; ++i) s.registerStamps[at + i] = 0;
        return result;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::memcpy(s.registers[at + i], data + 4 * i, 16);
        s.registerStamps[at + i] = s.stamp;
    }
    return result;
}
