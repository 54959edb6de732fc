// The floor of a headless run's memory: the graphics layer's headless device at the game's
// back-buffer size, cleared and presented for as many frames as the game's run (300 by
// default). A run's own share of memory is its peak resident size less this program's; its
// CPU time a frame over the second half of the frames is the floor of a headless frame.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/gfx/GfxDevice.h"
#include "platform/kernel/KernelMemory.h"
#include "platform/kernel/KernelTime.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    plat::ConfigureProcessHeap();
    plat::SetGfxBackend(plat::GfxBackend::Headless);
    std::unique_ptr<plat::GfxSystem, void (*)(plat::GfxSystem*)> system(plat::GfxCreateSystem(), plat::GfxReleaseSystem);
    if (!system) {
        std::fprintf(stderr, "bench_bare_context: no headless GL context\n");
        return 1;
    }
    plat::GfxPresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    params.backBufferFormat = plat::kFmtLinX8R8G8B8;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = plat::kFmtD24S8;
    plat::GfxDevice* made = nullptr;
    if (system->CreateDevice(0, plat::kDeviceTypeHardware, 0, plat::kCreateHardwareVertexProcessing, params, &made) !=
        plat::kGfxOk) {
        std::fprintf(stderr, "bench_bare_context: no device\n");
        return 1;
    }
    std::unique_ptr<plat::GfxDevice> device(made);
    const int halfway = frames / 2;
    double halfwaySeconds = plat::ProcessCpuSeconds();
    for (int frame = 0; frame < frames; ++frame) {
        if (frame == halfway) halfwaySeconds = plat::ProcessCpuSeconds();
        device->BeginScene();
        device->Clear(plat::kClearTarget | plat::kClearZBuffer | plat::kClearStencil, 0xFF203040u, 1.0f, 0);
        device->EndScene();
        device->Present();
    }
    plat::MemoryStatus status;
    plat::GetMemoryStatus(status);
    const int measured = frames - halfway;
    const double perFrame = measured > 0 ? (plat::ProcessCpuSeconds() - halfwaySeconds) / measured : 0.0;
    std::printf("bench_bare_context: %d frames, resident %llu bytes at the end, %.4f ms of CPU time a frame\n",
                frames, static_cast<unsigned long long>(status.usedPhysical), 1000.0 * perFrame);
    return 0;
}
