// Benchmarks that draw: the renderer over the recording graphics system (no GPU, no call
// list kept), with stand-ins for the shader programs a benchmark names.
#pragma once

#include <cstdint>

#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderer.h"
#include "render/shader/KQShaderManager.h"
#include "render/shader/KQShaderPrograms.h"
#include "render/shader/family/KQFamilyPrograms.h"

namespace tavrin::bench {

// `device` stays null when the renderer does not start; a benchmark then skips.
struct BenchRenderer {
    plat::RecordingGfxSystem system;
    KQDirect3DRenderer* renderer = nullptr;
    plat::RecordingGfxDevice* device = nullptr;

    BenchRenderer() {
        plat::SetGfxSystemOverride(&system);
        renderer = KQDirect3DRenderer::Create();
        if (!renderer->Initialize(0, 8, "white.kqb")) return;
        device = system.GetLastDevice();
        device->SetRecording(false);
    }
    ~BenchRenderer() {
        delete renderer;
        plat::SetGfxSystemOverride(nullptr);
    }
    BenchRenderer(const BenchRenderer&) = delete;
    BenchRenderer& operator=(const BenchRenderer&) = delete;

    void AddVertexProgram(const char* name) {
        KQShaderManager::Get()->AddVertexShader(
            device->CreateProgram(plat::GfxProgramKind::Vertex, name, "v", 1, nullptr), nullptr, 0, name);
    }
    void AddPixelProgram(const char* name) {
        KQShaderManager::Get()->AddPixelShader(device->CreateProgram(plat::GfxProgramKind::Pixel, name, "p", 1, nullptr),
                                               name);
    }
    // Every built-in program and every family program.
    void AddAllPrograms() {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(KQVertexProgramId::Count); ++i) {
            AddVertexProgram(KQGetProgramName(static_cast<KQVertexProgramId>(i)));
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(KQPixelProgramId::Count); ++i) {
            AddPixelProgram(KQGetProgramName(static_cast<KQPixelProgramId>(i)));
        }
        for (const char* name : KQFamilyVertexProgramNames()) AddVertexProgram(name);
        for (const char* name : KQFamilyPixelProgramNames()) AddPixelProgram(name);
    }
};

}  // namespace tavrin::bench
