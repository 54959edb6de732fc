// Screen-pass tests on the recording backend: a started renderer whose shader manager holds
// every built-in program and those of the screen passes, and a reader that names the pixel
// program of every quad the device drew.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/shader/ShaderTestSupport.h"

namespace tavrin::test {

inline const char* const kScreenPassPrograms[] = {"psColorRemapSetup", "psColorRemap", "psBlurBlit",
                                                  "psColorRemapCombine", "psZoomBlit", "psZoomMask"};

// Every render state and every state of stages 0 to 3, the render target and the textures.
struct DeviceSnapshot {
    explicit DeviceSnapshot(const plat::RecordingGfxDevice& device) {
        for (std::uint32_t s = 0; s < plat::kGfxRenderStateCount; ++s) renderStates.push_back(device.GetRenderState(s));
        for (std::uint32_t stage = 0; stage < plat::kGfxStageCount; ++stage) {
            for (std::uint32_t s = 0; s < plat::kGfxStageStateCount; ++s)
                stageStates.push_back(device.GetTextureStageState(stage, s));
            textures.push_back(device.GetTexture(stage));
        }
        target = device.GetCurrentRenderTarget();
    }
    bool operator==(const DeviceSnapshot&) const = default;

    std::vector<std::uint32_t> renderStates;
    std::vector<std::uint32_t> stageStates;
    std::vector<plat::GfxTexture*> textures;
    plat::GfxTexture* target = nullptr;
};

class ScreenPassTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        for (const char* name : kScreenPassPrograms) {
            KQShaderManager::Get()->AddPixelShader(
                device->CreateProgram(plat::GfxProgramKind::Pixel, name, "p", 1, nullptr), name);
        }
        if (KQShaderManager::Get()->FindVertexShader("vsPassThruAll") != plat::kGfxOk) {
            KQShaderManager::Get()->AddVertexShader(
                device->CreateProgram(plat::GfxProgramKind::Vertex, "vsPassThruAll", "v", 1, nullptr), nullptr, 0,
                "vsPassThruAll");
        }
        device->Forget();
    }

    // The pixel program of each quad drawn since the last Forget, in order.
    std::vector<std::string> DrawnPrograms() const {
        std::vector<std::string> drawn;
        std::string current;
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op == plat::GfxOp::SetPixelProgram) current = device->GetProgramName(call.a);
            if (call.op == plat::GfxOp::DrawStreamsUP) drawn.push_back(current);
        }
        return drawn;
    }
    std::vector<plat::GfxCall> Calls(plat::GfxOp op) const {
        std::vector<plat::GfxCall> calls;
        for (const plat::GfxCall& call : device->GetCalls()) {
            if (call.op == op) calls.push_back(call);
        }
        return calls;
    }
};

inline std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace tavrin::test
