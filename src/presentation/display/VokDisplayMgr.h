// VokDisplayMgr: the display manager: creates the renderer and the cameras and draws each
// player's view with its HUD. It makes the one renderer when it is initialised (in a window
// when a display exists and the run is not headless) and begins and presents every frame.
#pragma once

#include "hud/ICommandMapView.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "frame/manager/KQManager.h"
#include "hud/IVokDisplayMgr.h"
#include "render/KQComPtr.h"
#include "render/texture/KQTextureSurface.h"

class KQCamera;
class KQRenderer;

class KQGameMessage;

class VokDisplayMgr : public VokDisplayStandIn, public KQManager {
public:
    // The existing manager, or a new one (for the display argument) installed behind
    // IVokDisplayMgr::Get.
    static VokDisplayMgr* Create(std::uint32_t displayArgument);
    static VokDisplayMgr* Get() { return IVokDisplayMgr::InstalledAs<VokDisplayMgr>(); }
    ~VokDisplayMgr() override;

    // Runs the manager phases, then makes and starts the renderer and, while no map loader
    // exists, the sample scene. A renderer that cannot start is deleted and the game goes
    // on without pictures.
    std::int32_t Initialize() override;
    // Begins the frame, draws the scene (when one is loaded) for the player's camera with
    // the view's effects in their order, and presents it.
    void Update() override;
    // Shuts the renderer down and deletes it.
    void Shutdown() override;
    VokDisplayMgr* GetManager() override { return this; }
    // The letter box's switch (VokDisplayLetterBox.cpp); Shutdown lets it go.
    std::int32_t RegisterMessageHandlers() override;
    const char* GetName() const override { return "Display"; }
    std::uint16_t GetClassID() const override { return 0; }

    // The renderer's memory statistics on channel 0; nothing while no renderer exists.
    void DumpMemoryStats();
    // Draws "d:\shell\art\splash.dds" full-screen once; nothing without a device.
    static void ShowSplash();

    // Aims the camera at a player's view over a screen of width x height pixels.
    static void AimPlayerCamera(KQCamera& camera, const VokPlayerView& view, float width, float height);

    // The view being drawn: its camera (null between views) and its player (one view: 0).
    KQCamera* GetCurrentCamera() const override { return mCurrentCamera; }
    std::int32_t GetCurrentPlayerIndex() const override { return 0; }
    // The impact class of a surface property id (metal 3, foliage 2, rock 5, wood 4 ...);
    // 0 for an id outside 0 to 107.
    std::int32_t GetSurfacePropertyValue(std::uint32_t surfaceID) const override;

    // The display argument the game manager was started with.
    std::uint32_t GetDisplayArgument() const { return mDisplayArgument; }

    // The renderer's flags: always 8, 0x10 with the "+stencil" launch option.
    static std::uint32_t RendererFlags(bool stencil) { return 8u | (stencil ? 0x10u : 0u); }

    // A line of debug text (the soldiers' and vehicles' debug displays): kept for the frame
    // being made and drawn at its end, each line below the frame's earlier ones; lines past
    // the screen's room are dropped.
    void ShowDebugText(const char* text) override;
    std::uint32_t GetDebugLineCount() const { return mDebugLineCount; }

    // The frame counter and statistics ("ShowFrameCounter", "HideFrameCounter").
    void SetShowFrameCounter(bool show) { mShowFrameCounter = show; }
    bool GetShowFrameCounter() const { return mShowFrameCounter; }

    // The character glob's textures (VokDisplayGlobTextures.cpp): read into the renderer's
    // surfaces, where the characters' materials find them by name, and held until the glob's
    // load ends; false, with a log line, without a renderer or for one that does not load.
    bool LoadGlobTexture(std::istream& in, const KQString& name) override;
    void ReleaseGlobTextures() override { mGlobTextures.clear(); }
    std::size_t GetGlobTextureCount() const { return mGlobTextures.size(); }

    // A headless run never opens a window.
    static void SetHeadless(bool headless) { sHeadless = headless; }
    static bool IsHeadless() { return sHeadless; }
    // A screenshot the run was asked for: the file plat::OpenPngFile opened at hostPath at
    // the start, handed to the renderer when it starts (which writes and closes it).
    static void AddScreenshot(std::uint32_t frame, std::FILE* file, const char* hostPath);

private:
    explicit VokDisplayMgr(std::uint32_t displayArgument) : mDisplayArgument(displayArgument) {}

    void CreateRenderer();
    // kMsgID_SetLetterBoxMode: its bool payload shows or hides the letter box; a message
    // without one changes nothing.
    void OnSetLetterBoxMode(KQGameMessage* msg);
    // 633: the mission's command map, handed to the view the slot makes (nothing opens it
    // until the command map panel comes).
    void OnLoadCommandMap(KQGameMessage* msg);
    void UnregisterMessageHandlers();
    // Until a mission loads its own, the view shows the sample missions' map, through the
    // portal renderer (made here when none exists), with its sky and grass.
    void LoadStartMap();
    void UnloadStartMap();

    std::uint32_t mDisplayArgument;
    KQCamera* mCurrentCamera = nullptr;
    bool mShowFrameCounter = false;
    // This frame's debug text, drawn and cleared by Update.
    static constexpr std::uint32_t kMaxDebugLines = 22;
    static constexpr std::uint32_t kDebugLineLength = 128;
    char mDebugLines[kMaxDebugLines][kDebugLineLength] = {};
    std::uint32_t mDebugLineCount = 0;
    void DrawDebugText(KQRenderer& renderer);
    bool mOwnsPortalRenderer = false;
    bool mHandlersRegistered = false;
    ICommandMapView* mCommandMapView = nullptr;
    std::vector<KQComPtr<KQTextureSurface>> mGlobTextures;
    static bool sHeadless;
    struct PendingScreenshot {
        std::uint32_t frame;
        std::FILE* file;
        const char* path;
    };
    static constexpr std::uint32_t kMaxScreenshots = 16;
    static PendingScreenshot sScreenshots[kMaxScreenshots];
    static std::uint32_t sScreenshotCount;
};
