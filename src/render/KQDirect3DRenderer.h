// KQDirect3DRenderer: the renderer over the graphics device. It lists the adapter's modes,
// chooses one and the presentation parameters (wide-screen TV modes from the video flags),
// makes the device, and opens, clears and presents every frame with its statistics.
// The display manager makes the one instance (Create), initialises it and drives its frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "render/KQDirect3DGamma.h"
#include "render/KQRenderer.h"

class KQDirect3DRenderer : public KQRenderer {
public:
    static constexpr std::uint32_t kMaxAdapters = 10;
    static constexpr std::uint32_t kMaxAdapterModes = 150;
    static constexpr std::uint32_t kMaxScratchModes = 100;
    static constexpr std::uint32_t kMaxScratchFormats = 20;
    static constexpr std::uint32_t kStencilFlag = 0x10;

    struct Mode {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t format = 0;
        std::uint32_t behaviour = 0;
    };
    struct Adapter {
        plat::GfxAdapterIdentifier identifier;
        std::uint32_t ordinal = 0;
        plat::GfxCaps caps;
        std::uint32_t currentMode = 0;
        std::uint32_t modeCount = 0;
        Mode modes[kMaxAdapterModes];
    };

    // The one renderer; a second creation is an assertion and answers the first.
    static KQDirect3DRenderer* Create();
    ~KQDirect3DRenderer() override;

    bool Initialize(std::uint32_t window, std::uint32_t flags, const char* defaultTexture) override;
    bool Shutdown() override;
    std::uint32_t GetScreenWidth() const override { return mPresentParams.backBufferWidth; }
    std::uint32_t GetScreenHeight() const override { return mPresentParams.backBufferHeight; }
    std::int32_t GetColorBits() const override;
    std::int32_t GetDepthBits() const override { return mDepthStencilFormat == plat::kFmtD24S8 ? 32 : 16; }
    bool SetSuspended(bool suspended) override;
    void BeginFrame(bool clearDepth, bool clearColor, std::uint32_t color) override;
    void Present() override;
    void Clear(bool clearDepth, bool clearColor, std::uint32_t color) override;
    void SetGamma(float level) override { mGamma.SetGamma(level); }
    float GetGamma() const override { return mGamma.GetGamma(); }
    bool IsGammaSupported() const override { return false; }
    bool SetDisplayOptions(bool* changed, const std::uint32_t options[5]) override;
    void SetFrameTime(float seconds) override { mFrameTime = seconds; }
    bool SupportsDXT1() const override { return SupportsFormat(plat::kFmtDXT1); }
    bool SupportsDXT2() const override { return SupportsFormat(plat::kFmtDXT2); }
    bool SupportsDXT3() const override { return SupportsFormat(plat::kFmtDXT2); }
    bool SupportsDXT4() const override { return SupportsFormat(plat::kFmtDXT4); }
    bool SupportsDXT5() const override { return SupportsFormat(plat::kFmtDXT4); }
    bool SupportsPointSprites() const override { return mCaps.maxPointSize > 1.0f; }
    // Queues narrow text at pixel (x, y) with font 0 of the font manager (the scale is not used).
    void DrawText(std::int32_t x, std::int32_t y, std::uint32_t color, const char* text, float scale) override;

    // Resets the device with the stored presentation parameters (focus and activation).
    void ResetDevice();

    // Console commands.
    // "vsync": flips the presentation interval between the stored one and immediate.
    void ToggleVSync();
    // "fsaa": resets the device with two-sample or no multisampling, the other of the stored.
    void ToggleMultisampling();
    void SetFrameRateReportInterval(std::uint32_t milliseconds) { mFrameRateReportInterval = milliseconds; }
    std::uint32_t GetFrameRateReportInterval() const { return mFrameRateReportInterval; }
    // Writes the back buffer as a PNG to a host path; false when it cannot.
    // The back buffer as a PNG; false on failure, with the system's error number in
    // *systemError when there was one.
    bool WriteScreenshot(const char* hostPath, int* systemError = nullptr);
    // Writes the frame of that number (as counted by BeginFrame) at its Present into file,
    // which plat::OpenPngFile opened at hostPath; the renderer closes it. Up to 16 requests,
    // in any order; a request past them, or one never reached, closes and removes its file.
    void RequestScreenshot(std::uint32_t frame, std::FILE* file, const char* hostPath);

    const plat::GfxPresentParams& GetPresentParams() const { return mPresentParams; }
    const Adapter& GetAdapter(std::uint32_t index) const { return mAdapters[index]; }
    std::uint32_t GetAdapterCount() const { return mAdapterCount; }
    bool GetStencilOption() const { return mStencilOption; }
    const char16_t* GetStatisticsLine(std::uint32_t line) const { return mStatisticsLines[line]; }

    // The device-list and set-up rules on their own, for the renderer and its tests.
    // Sorts modes by format rank (X1R5G5B5 formats before R5G6B5 before 32-bit ones), then
    // width, then height; formats outside the ranked five compare by size only.
    static void SortModes(Mode* modes, std::uint32_t count);
    // The current mode: the last 640 x 480 mode up to the first 32-bit one; 0 without any.
    static std::uint32_t ChooseMode(const Mode* modes, std::uint32_t count);
    // The presentation parameters for a mode format, window, video flags and depth format.
    static plat::GfxPresentParams MakePresentParams(std::uint32_t modeFormat, std::uint32_t window,
                                                    std::uint32_t videoFlags, std::uint32_t depthStencilFormat);
    // The statistics colour for a frame rate: red below 30, yellow below 60, else green.
    static std::uint32_t StatisticsColor(float framesPerSecond);

protected:
    KQDirect3DRenderer() = default;
    bool CreateFatalScreenDevice() override;

private:
    bool BuildDeviceList();
    bool InitializeEnvironment();
    bool SupportsFormat(std::uint32_t format) const;
    void ReadDeviceDescription();
    void UpdateStatistics();
    std::int32_t BackBufferBits() const;  // 32 or 16, from the current mode's format
    // Queues one line of statistics text with font 0, its characters scale times their size;
    // nothing without fonts.
    void DrawStatisticsText(const char16_t* text, std::int32_t x, std::int32_t y, std::uint32_t color,
                            float scale = 1.0f);
    void ReleaseDevice();

    bool mSuspended = false;
    std::uint32_t mAdapterCount = 0;
    Adapter mAdapters[kMaxAdapters];
    std::uint32_t mCurrentAdapter = 0;
    std::uint32_t mWindow = 0;
    float mFramesPerSecond = 0.0f;
    float mLastStatisticsTime = 0.0f;
    float mTimeSinceUpdate = 0.0f;
    bool mStatisticsClockStarted = false;
    float mFrameStart = 0.0f;
    float mAccumulatedDrawTime = 0.0f;
    // The device's driver seconds when the statistics last changed (the rasteriser's share).
    double mDriverSecondsAtStatistics = 0.0;
    char16_t mStatisticsLines[5][40] = {};
    plat::GfxCaps mCaps;
    plat::GfxPresentParams mPresentParams;
    plat::GfxSurfaceDesc mBackBufferDesc;
    std::uint32_t mDepthStencilEnable = 1;
    bool mStencilOption = false;
    std::uint32_t mDepthStencilFormat = plat::kFmtD24S8;
    float mFrameTime = 0.0f;
    KQDirect3DGamma mGamma;
    std::uint32_t mFrameRateReportInterval = 0;
    // The screenshots asked for and not yet written (file null once written).
    struct ScreenshotRequest {
        std::uint32_t frame = 0;
        std::FILE* file = nullptr;
        char path[512] = "";
    };
    static constexpr std::uint32_t kMaxScreenshotRequests = 16;
    ScreenshotRequest mScreenshots[kMaxScreenshotRequests];
    std::uint32_t mScreenshotCount = 0;
    // The back buffer as the screen shows it, opaque; false when it cannot be read.
    bool ReadPicture(std::vector<std::uint8_t>& pixels, plat::GfxSurfaceDesc& desc);
    void WriteRequestedScreenshots();
};
