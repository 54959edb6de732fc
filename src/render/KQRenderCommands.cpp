// The renderer's console commands and variables, registered before start-up: the device
// commands ("vsync", "fsaa", "showframerateinterval", "screenshot", "crash", "DoAssert",
// "ReloadShaders", "RefreshMemoryCounters", "displayloadedmodels", "displayloadedmemblocks"),
// the scene lights and fog ("ambientColor", "sunColor", "sunDir", "fogParams", "fogColor")
// and the texture filtering variables.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "platform/kernel/KernelDrives.h"
#include "render/KQRoomLights.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQSceneShaderSettings.h"
#include "render/KQTextureStage.h"
#include "render/shader/KQShaderManager.h"

namespace {

// The cast is unchecked and relies on the installed renderer being a KQDirect3DRenderer; null
// stays null, which the commands test for.
KQDirect3DRenderer* Renderer() { return static_cast<KQDirect3DRenderer*>(KQRenderer::Get()); }

void Print(const char* text) {
    // The text goes through "%s", so a percent sign in it is printed and not read as a format.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

// Text that does not start with a number gives 0, so a mistyped component becomes zero and raises
// no error.
float Number(const char* text) { return static_cast<float>(std::atof(text)); }

void ShowFrameRateIntervalCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (KQDirect3DRenderer* renderer = Renderer()) {
        // argv[0] is the command word, so argc is 2 when an interval was typed. Without one the
        // interval is 3000; text that is no number gives 0.
        renderer->SetFrameRateReportInterval(argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 3000u);
    }
}

// Arguments are ignored: each call flips the present setting, so typing the command twice restores
// it.
void VSyncCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQDirect3DRenderer* renderer = Renderer()) renderer->ToggleVSync();
}

void MultisampleCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQDirect3DRenderer* renderer = Renderer()) renderer->ToggleMultisampling();
}

// "screenshot [name]": the back buffer as a PNG in the run directory (d:\ for writing),
// "screenshot.png" by default.
void ScreenshotCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQDirect3DRenderer* renderer = Renderer();
    if (!renderer) return;
    char gamePath[128];
    // The buffer holds 127 characters and the drive prefix takes 3, so a name is cut after 124.
    std::snprintf(gamePath, sizeof gamePath, "d:\\%s", argc > 1 ? argv[1] : "screenshot.png");
    char hostPath[512];
    // The picture is written only once the game path has been mapped to a host path; a failure of
    // either step ends in the same message.
    if (!plat::MapPath(gamePath, plat::PathUse::Write, hostPath, sizeof hostPath) ||
        !renderer->WriteScreenshot(hostPath)) {
        Print("screenshot: could not write the picture\n");
        return;
    }
    // Prints the mapped host path and not the d: path, so the file can be found on the host.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("screenshot: %s\n", hostPath);
}

// "crash": the fatal file error; "crash x": the fatal out-of-memory error. The memory test
// takes up to the console's 64 MB in blocks of 4096 bytes rather than all the host has.
void CrashCommand(KQConsoleVariable*, std::int32_t argc, char**) {
    // argc counts the command word: 1 raises the file error, 2 runs the memory test, and with more
    // arguments the command does nothing.
    if (argc < 2) {
        KQError(2, "this is a fatal error test from the 'crash' console var");
        return;
    }
    if (argc == 2) {
        // 64 MB in 4096-byte blocks makes 16,384 pointers.
        constexpr std::size_t kBlocks = 64u * 1024u * 1024u / 4096u;
        // calloc leaves each pointer null, which lets the loop that frees run over the whole table
        // even when the filling stopped early. If the table itself cannot be had, both loops are
        // skipped.
        void** blocks = static_cast<void**>(std::calloc(kBlocks, sizeof(void*)));
        for (std::size_t i = 0; blocks && i < kBlocks; ++i) {
            blocks[i] = std::aligned_alloc(128, 4096);
            // The first refusal ends the filling, since memory has then run out as the test wants.
            if (!blocks[i]) break;
        }
        // The blocks go back before the error is raised, so the error handling does not have to
        // run with memory exhausted.
        for (std::size_t i = 0; blocks && i < kBlocks; ++i) std::free(blocks[i]);
        std::free(blocks);
        // Should KQError return, the error is raised again; the command does not come back to the
        // console.
        for (;;) KQError(1, "This is an out of memory test from the 'crash' console var");
    }
}

// "ReloadShaders": every shader file read and compiled again into the shader manager.
void ReloadShadersCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQShaderManager* manager = KQShaderManager::Get()) manager->LoadShaders(nullptr);
}

// The literal is a non-null pointer, so the condition is still false; it is there to put the text
// into the asserted expression.
void DoAssertCommand(KQConsoleVariable*, std::int32_t, char**) { KQASSERT(false && "console-triggered ASSERT"); }

// "RefreshMemoryCounters": the level memory report and its named counters.
void RefreshMemoryCountersCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQRenderer* renderer = KQRenderer::Get()) renderer->DisplayMapMemory();
}

// "displayloadedmemblocks": the memory report of the converted files' blocks.
void DisplayLoadedMemBlocksCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQRenderer* renderer = KQRenderer::Get();
    // Without a renderer, or with one that has no block manager, the pointer is null and the
    // command prints nothing.
    if (IKQMemoryBlockManager* blocks = renderer ? renderer->GetMemoryBlockManager() : nullptr) {
        blocks->DisplayLoadedBlocks();
    }
}

// "displayloadedmodels": the model registry's listing.
void DisplayLoadedModelsCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQRenderer* renderer = KQRenderer::Get()) renderer->DisplayLoadedModels("DisplayLoadedModels");
}

// The format must hold exactly three floating-point conversions, for red, green and blue; alpha is
// not printed.
void PrintColor(const char* format, const KQColor& color) {
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print(format, static_cast<double>(color.r), static_cast<double>(color.g), static_cast<double>(color.b));
}

void AmbientColorCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQRoomLights* lights = KQRoomLights::Get();
    // The pointer leads to the room's own colour, so assigning through it changes the room at
    // once. It is null when no room lights exist or they have no ambient colour to give.
    KQColor* color = lights ? lights->GetAmbientColor() : nullptr;
    if (!color) {
        Print("No room. cannot set color.\n");
        return;
    }
    // Three components and the command word make argc 4. With fewer the colour stays as it is and
    // is just printed, so the bare command is a query. Alpha is set to 1.
    if (argc >= 4) *color = KQColor(Number(argv[1]), Number(argv[2]), Number(argv[3]), 1.0f);
    PrintColor("Ambient = <%.3f, %.3f, %.3f>\n", *color);
}

void SunColorCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQRoomLights* lights = KQRoomLights::Get();
    // Works as the ambient colour does, on the room's sun colour.
    KQColor* color = lights ? lights->GetSunColor() : nullptr;
    if (!color) {
        Print("No room. cannot set color.\n");
        return;
    }
    if (argc >= 4) *color = KQColor(Number(argv[1]), Number(argv[2]), Number(argv[3]), 1.0f);
    PrintColor("SunColor = <%.3f, %.3f, %.3f>\n", *color);
}

void SunDirCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQRoomLights* lights = KQRoomLights::Get();
    KQVector3* direction = lights ? lights->GetSunDirection() : nullptr;
    if (!direction) {
        Print("No room. cannot set direction.\n");
        return;
    }
    // The direction is stored at unit length, so the printed values can differ from the typed
    // ones: "sunDir 0 3 4" prints <0.000, 0.600, 0.800>.
    if (argc >= 4) *direction = KQVector3(Number(argv[1]), Number(argv[2]), Number(argv[3])).Normalized();
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("SunDir = <%.3f, %.3f, %.3f>\n", static_cast<double>(direction->x),
                       static_cast<double>(direction->y), static_cast<double>(direction->z));
}

void FogParamsCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // Near and far are set together; a single number changes nothing. Fog needs no room, so there
    // is no check for one, and the line printed below reads the values back through the getters.
    if (argc >= 3) SetFogRange(Number(argv[1]), Number(argv[2]));
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("Fog Near: %.3f. Fog Far: %.3f\n", static_cast<double>(GetFogNear()),
                       static_cast<double>(GetFogFar()));
}

void FogColorCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // The colour goes through SetFogColor, while the print below reads gFogColor directly.
    if (argc >= 4) SetFogColor(KQColor(Number(argv[1]), Number(argv[2]), Number(argv[3]), 1.0f));
    PrintColor("Fog Color: <%.3f, %.3f, %.3f>\n", gFogColor);
}

// Each object ties a console word to its handler, and the handlers share one signature so that
// they fit here. They are namespace-scope objects, so their constructors run without any call from
// the renderer.
KQConsoleFunction gShowFrameRateIntervalFunction("showframerateinterval", ShowFrameRateIntervalCommand, 0, false);
KQConsoleFunction gVSyncFunction("vsync", VSyncCommand, 0, false);
KQConsoleFunction gMultisampleFunction("fsaa", MultisampleCommand, 0, false);
KQConsoleFunction gScreenshotFunction("screenshot", ScreenshotCommand, 0, false);
KQConsoleFunction gCrashFunction("crash", CrashCommand, 0, false);
KQConsoleFunction gDoAssertFunction("DoAssert", DoAssertCommand, 0, false);
KQConsoleFunction gReloadShadersFunction("ReloadShaders", ReloadShadersCommand, 0, false);
KQConsoleFunction gRefreshMemoryCountersFunction("RefreshMemoryCounters", RefreshMemoryCountersCommand, 0, false);
KQConsoleFunction gDisplayLoadedModelsFunction("displayloadedmodels", DisplayLoadedModelsCommand, 0, false);
KQConsoleFunction gDisplayLoadedMemBlocksFunction("displayloadedmemblocks", DisplayLoadedMemBlocksCommand, 0, false);
KQConsoleFunction gAmbientColorFunction("ambientColor", AmbientColorCommand, 0, false);
KQConsoleFunction gSunColorFunction("sunColor", SunColorCommand, 0, false);
KQConsoleFunction gSunDirFunction("sunDir", SunDirCommand, 0, false);
KQConsoleFunction gFogParamsFunction("fogParams", FogParamsCommand, 0, false);
KQConsoleFunction gFogColorFunction("fogColor", FogColorCommand, 0, false);

// These give the console the address of a texture setting in place of a handler. The type word has
// to agree with the type of the global beside it.
KQConsoleVariable gTextureMipBiasVariable("textureMipBias", &gTextureMipBias, "bool", 0);
KQConsoleVariable gTextureMipBiasLevelVariable("textureMipBiasLevel", &gTextureMipBiasLevel, "float", 0);
KQConsoleVariable gTextureAnisoVariable("textureAniso", &gTextureAniso, "bool", 0);
KQConsoleVariable gTextureAnisoLevelVariable("textureAnisoLevel", &gTextureAnisoLevel, "int", 0);

}  // namespace
