// VokDisplayMgr: the display manager: creates the renderer and the cameras and draws each
// player's view with its HUD. No renderer exists yet: the display is the console's
// 640 x 480 screen without a window, so a headless run and a windowed one look alike.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "hud/IVokDisplayMgr.h"

class VokDisplayMgr : public VokDisplayStandIn, public KQManager {
public:
    // The existing manager, or a new one (for the display argument) installed behind
    // IVokDisplayMgr::Get.
    static VokDisplayMgr* Create(std::uint32_t displayArgument);
    static VokDisplayMgr* Get() { return sInstance; }
    ~VokDisplayMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokDisplayMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Display"; }
    std::uint16_t GetClassID() const override { return 0; }

    // The renderer's memory statistics on channel 0; nothing while no renderer exists.
    void DumpMemoryStats();
    // Draws "d:\shell\art\splash.dds" full-screen once; nothing without a device.
    static void ShowSplash();

    // A headless run never opens a window or a device.
    static void SetHeadless(bool headless) { sHeadless = headless; }
    static bool IsHeadless() { return sHeadless; }

    // The display argument the game manager made it with, kept for the renderer.
    std::uint32_t GetDisplayArgument() const { return mDisplayArgument; }

private:
    explicit VokDisplayMgr(std::uint32_t displayArgument) : mDisplayArgument(displayArgument) {}

    std::uint32_t mDisplayArgument;
    static VokDisplayMgr* sInstance;
    static bool sHeadless;
};
