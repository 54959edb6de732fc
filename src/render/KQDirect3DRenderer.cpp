/*
 * Brings up the graphics device, drives it through each frame and takes it down again. Initialize
 * creates the system object, lists adapters and modes, creates the device from the chosen mode,
 * and only then sets up the default surface, the shaders and the base renderer. A frame runs from
 * BeginFrame, which clears and opens the scene, to Present, which adds the optional statistics,
 * closes the scene, saves requested screenshots and shows the picture. A null mDevice means there
 * is no device, and the frame methods then skip their device work. mPresentParams is what the
 * device was created with and is used again for resets.
 */
#include "render/KQDirect3DRenderer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQMemoryLog.h"
#include "core/memory/KQXMemTracker.h"
#include "frame/perf/TavPerfCounters.h"
#include "frame/startup/KQFatalErrorScreen.h"
#include "frame/startup/VokStartup.h"
#include "platform/gfx/PngFile.h"
#include "platform/kernel/KernelMemory.h"
#include "platform/kernel/KernelTime.h"
#include "render/KQColor.h"
#include "render/KQDeviceCheck.h"
#include "render/KQSavedRenderState.h"
#include "render/font/KQFontMgr.h"
#include "render/shader/KQShaderSystem.h"

namespace {

// The renderer's memory tag and the performance counters' allocation categories.
constexpr std::int32_t kRendererMemoryTag = 7;
constexpr std::int32_t kDeviceAllocationCategory = 27;
constexpr std::int32_t kDefaultAllocationCategory = 26;
// Performance counter of the primitives drawn.

// Frames counted towards the next statistics update (one count for the program).
std::uint32_t gFramesSinceUpdate = 0;

float NowSeconds() { return static_cast<float>(plat::TickCountMs()) / 1000.0f; }

// Rank of a mode format in the sort; -1 for a format outside the ranked five.
int FormatRank(std::uint32_t format) {
    // The order is the sort order: the three 16-bit formats come before the two 32-bit ones, so
    // R5G6B5 has rank 2 and A8R8G8B8 rank 3.
    static const std::uint32_t kRanked[] = {plat::kFmtLinA1R5G5B5, plat::kFmtLinX1R5G5B5, plat::kFmtLinR5G6B5,
                                            plat::kFmtLinA8R8G8B8, plat::kFmtLinX8R8G8B8};
    for (int i = 0; i < 5; ++i) {
        if (kRanked[i] == format) return i;
    }
    return -1;
}

// Negative puts a first. The format decides only when both formats are ranked; otherwise width and
// then height decide. So 800 x 600 in R5G6B5 comes before 640 x 480 in A8R8G8B8, while within one
// format the smaller width comes first.
int CompareModes(const KQDirect3DRenderer::Mode& a, const KQDirect3DRenderer::Mode& b) {
    if (a.format != b.format) {
        const int rankA = FormatRank(a.format);
        const int rankB = FormatRank(b.format);
        if (rankA >= 0 && rankB >= 0) return rankA < rankB ? -1 : 1;
    }
    if (a.width != b.width) return a.width < b.width ? -1 : 1;
    if (a.height != b.height) return a.height < b.height ? -1 : 1;
    return 0;
}

bool Is32Bit(std::uint32_t format) { return format == plat::kFmtLinA8R8G8B8 || format == plat::kFmtLinX8R8G8B8; }

// The attribute lets the compiler check the arguments against the format string: counted from 1,
// the format is parameter 3 and its arguments start at 4.
void FormatLine(char16_t* line, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Formats in bytes first and then widens each byte to one char16_t. Text is cut twice, to 63
// characters by the buffer and to size - 1 by the line, so a line of 40 holds 39 characters and
// its terminator. size must be at least 1, because the terminator is written even for an empty
// text.
void FormatLine(char16_t* line, std::size_t size, const char* format, ...) {
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::size_t i = 0;
    for (; i + 1 < size && text[i]; ++i) line[i] = static_cast<unsigned char>(text[i]);
    line[i] = u'\0';
}

// A plain function, so that its address can sit in the presenter slot and be compared there later.
// It looks the renderer up at the time of the call and does nothing when there is none.
void PresentFatalScreen(bool outOfMemory) {
    if (KQRenderer* renderer = KQRenderer::Get()) renderer->ShowFatalErrorScreen(outOfMemory);
}

}  // namespace

// A second call trips the assertion and, where execution goes on, gets the existing renderer
// instead of a new one. The nothrow form of new matters: a throwing one would never reach the null
// test below.
KQDirect3DRenderer* KQDirect3DRenderer::Create() {
    KQASSERT(!Get());
    if (Get()) return static_cast<KQDirect3DRenderer*>(Get());
    auto* renderer = new (std::nothrow) KQDirect3DRenderer();
    // Without memory for the renderer nothing can be shown: the fatal out-of-memory error,
    // never a missing renderer found later.
    if (!renderer) KQError(1, "Out of memory creating the renderer");
    return renderer;
}

KQDirect3DRenderer::~KQDirect3DRenderer() {
    // A picture never taken leaves no empty file behind.
    for (std::uint32_t i = 0; i < mScreenshotCount; ++i) {
        if (mScreenshots[i].file) plat::WritePng(mScreenshots[i].file, mScreenshots[i].path, 0, 0, nullptr);
    }
    // Either pointer is enough to need the shutdown. After an earlier Shutdown or a failed
    // bring-up, ReleaseDevice has set both to null and this is skipped.
    if (mDevice || mDirect3D) Shutdown();
    // The slot is emptied only if it still holds this file's function, so a presenter installed by
    // someone else in the meantime stays in place.
    if (KQFatalScreenPresenterSlot() == &PresentFatalScreen) KQFatalScreenPresenterSlot() = nullptr;
}

std::int32_t KQDirect3DRenderer::GetColorBits() const { return Is32Bit(mPresentParams.backBufferFormat) ? 32 : 16; }

// The steps depend on each other: the mode list needs the system object, the device needs the
// chosen mode, and the surface, gamma and shader steps come after the device exists. A failure in
// the list or the device releases everything at once; a failure of the base class at the end
// leaves the device for Shutdown or the destructor. mInitialized is set last, so it is true only
// after every step went through.
bool KQDirect3DRenderer::Initialize(std::uint32_t window, std::uint32_t flags, const char* defaultTexture) {
    MemoryTagScope tag(kRendererMemoryTag);
    mWindow = window;
    mStencilOption = (flags & kStencilFlag) != 0;

    mDirect3D = plat::GfxCreateSystem();
    KQASSERT(mDirect3D && "Failed to create IDirect3D. Usually this means the Xbox is hosed somehow.");
    if (!mDirect3D) return false;
    KQWriteMemoryLogLine("KQDirect3DRenderer::Initialize(): Direct3DCreate8");

    if (!BuildDeviceList()) {
        ReleaseDevice();
        return false;
    }
    KQWriteMemoryLogLine("KQDirect3DRenderer::Initialize(): BuildDeviceList");
    if (!InitializeEnvironment()) {
        ReleaseDevice();
        return false;
    }
    KQWriteMemoryLogLine("KQDirect3DRenderer::Initialize(): initialized 3d environment");
    KQFatalScreenPresenterSlot() = &PresentFatalScreen;

    const char* name = defaultTexture ? defaultTexture : "";
    mDefaultSurface = GetSurface(name, 0);
    if (mDefaultSurface == nullptr) KQError(2, "Could not load default surface %s", name);
    GetSurfaceManager().SetDefaultSurface(mDefaultSurface);

    mGamma.Initialize(mDevice, mCaps);
    SetShaderDeviceDefaults();
    InitializeShaders();
    KQWriteMemoryLogLine("KQDirect3DRenderer::Initialize(): statics initialized");
    if (!KQRenderer::Initialize(window, flags, defaultTexture)) return false;
    mInitialized = true;
    return true;
}

// Fills mAdapters with the adapters that have at least one usable mode. Modes are gathered and
// sorted in scratch lists, each format is checked against the hardware device type, and only modes
// with an accepted format are copied to the adapter. False means that no adapter had such a mode.
bool KQDirect3DRenderer::BuildDeviceList() {
    mAdapterCount = 0;
    const std::uint32_t adapters = mDirect3D->GetAdapterCount();
    for (std::uint32_t ordinal = 0; ordinal < adapters && mAdapterCount < kMaxAdapters; ++ordinal) {
        Adapter& adapter = mAdapters[mAdapterCount];
        // The slot may hold leftovers of an adapter that ended without modes, since mAdapterCount
        // did not move past it. Slot and ordinal can therefore differ: if adapter 0 is dropped,
        // adapter 1 lands in slot 0, and the stored ordinal is what CreateDevice gets.
        adapter = Adapter();
        mDirect3D->GetAdapterIdentifier(ordinal, &adapter.identifier);
        adapter.ordinal = ordinal;

        plat::GfxDisplayMode current;
        mDirect3D->GetAdapterDisplayMode(ordinal, &current);
        std::uint32_t formats[kMaxScratchFormats];
        std::uint32_t formatCount = 0;
        // The desktop format always takes the first place, so the format list is never empty. It
        // counts as known when the modes below are scanned and is not added twice.
        formats[formatCount++] = current.format;

        // Modes of at least 640 x 480, one per size and format; the scratch lists are
        // bounded, and what does not fit is left out.
        Mode modes[kMaxScratchModes];
        std::uint32_t modeCount = 0;
        const std::uint32_t listed = mDirect3D->GetAdapterModeCount(ordinal);
        for (std::uint32_t i = 0; i < listed; ++i) {
            plat::GfxDisplayMode mode;
            if (plat::GfxFailed(mDirect3D->EnumAdapterModes(ordinal, i, &mode))) continue;
            if (mode.width <= 639 || mode.height <= 479) continue;
            bool seen = false;
            for (std::uint32_t m = 0; m < modeCount && !seen; ++m) {
                seen = modes[m].width == mode.width && modes[m].height == mode.height && modes[m].format == mode.format;
            }
            if (seen || modeCount == kMaxScratchModes) continue;
            modes[modeCount++] = Mode{mode.width, mode.height, mode.format, 0};
            bool known = false;
            for (std::uint32_t f = 0; f < formatCount && !known; ++f) known = formats[f] == mode.format;
            // When the format list is full the mode stays in its list, but its format is never
            // checked, so the confirming loop below finds no match and drops it.
            if (!known && formatCount < kMaxScratchFormats) formats[formatCount++] = mode.format;
        }
        SortModes(modes, modeCount);

        mDirect3D->GetDeviceCaps(ordinal, plat::kDeviceTypeHardware, &adapter.caps);
        adapter.currentMode = 0;
        adapter.modeCount = 0;

        // Zero marks a format the device type check refused. An accepted one gets the vertex
        // processing flag to create the device with, hardware if the caps report transform and
        // lighting, software otherwise.
        std::uint32_t behaviours[kMaxScratchFormats] = {};
        for (std::uint32_t f = 0; f < formatCount; ++f) {
            if (plat::GfxFailed(
                    mDirect3D->CheckDeviceType(ordinal, plat::kDeviceTypeHardware, formats[f], formats[f], false)))
                continue;
            behaviours[f] = (adapter.caps.devCaps & plat::kDevCapsHwTransformAndLight)
                                ? plat::kCreateHardwareVertexProcessing
                                : plat::kCreateSoftwareVertexProcessing;
        }
        for (std::uint32_t m = 0; m < modeCount && adapter.modeCount < kMaxAdapterModes; ++m) {
            for (std::uint32_t f = 0; f < formatCount; ++f) {
                if (formats[f] != modes[m].format || behaviours[f] == 0) continue;
                Mode confirmed = modes[m];
                confirmed.behaviour = behaviours[f];
                adapter.modes[adapter.modeCount++] = confirmed;
                break;
            }
        }
        adapter.currentMode = ChooseMode(adapter.modes, adapter.modeCount);
        // Counting the slot only now leaves out adapters without modes. It also keeps the index
        // from ChooseMode valid, because that returns 0 even for an empty list.
        if (adapter.modeCount > 0) ++mAdapterCount;
    }
    if (mAdapterCount == 0) return false;
    mCurrentAdapter = 0;
    return true;
}

void KQDirect3DRenderer::SortModes(Mode* modes, std::uint32_t count) {
    // Insertion sort: at most a hundred modes, and it stays within the list whatever the
    // order of formats outside the ranked five.
    for (std::uint32_t i = 1; i < count; ++i) {
        const Mode mode = modes[i];
        std::uint32_t j = i;
        // Only a strictly smaller mode moves forward, so modes that compare equal keep the order
        // in which they were listed.
        while (j > 0 && CompareModes(mode, modes[j - 1]) < 0) {
            modes[j] = modes[j - 1];
            --j;
        }
        modes[j] = mode;
    }
}

// Looks for 640 x 480 and stops at the first 32-bit one; with only 16-bit ones the last wins, and
// with none at all the answer is index 0. For 640 x 480 R5G6B5, 800 x 600 R5G6B5, 640 x 480
// A8R8G8B8 it first notes 0, skips 1 and ends with 2.
std::uint32_t KQDirect3DRenderer::ChooseMode(const Mode* modes, std::uint32_t count) {
    std::uint32_t chosen = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (modes[i].width != 640 || modes[i].height != 480) continue;
        chosen = i;
        if (Is32Bit(modes[i].format)) break;
    }
    return chosen;
}

// Starts from a 640 x 480 picture with one back buffer and enlarges it only if the wide-screen
// flag is set; without that flag the 1080i, 720p and 480p flags have no effect. When several are
// set the largest wins: wide screen with 720p and 480p gives 1280 x 720 progressive. Wide screen
// alone stays at 640 x 480 and gets no presentation flag.
plat::GfxPresentParams KQDirect3DRenderer::MakePresentParams(std::uint32_t modeFormat, std::uint32_t window,
                                                             std::uint32_t videoFlags,
                                                             std::uint32_t depthStencilFormat) {
    plat::GfxPresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    params.backBufferFormat = modeFormat;
    params.backBufferCount = 1;
    params.multiSampleType = plat::kMultisampleNone;
    params.swapEffect = plat::kSwapEffectDiscard;
    params.deviceWindow = window;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = depthStencilFormat;
    if (videoFlags & plat::kVideoWideScreen) {
        if (videoFlags & plat::kVideo1080i) {
            params.backBufferWidth = 1920;
            params.backBufferHeight = 1080;
            params.flags |= plat::kPresentFlagWideScreen | plat::kPresentFlagInterlaced;
        } else if (videoFlags & plat::kVideo720p) {
            params.backBufferWidth = 1280;
            params.backBufferHeight = 720;
            params.flags |= plat::kPresentFlagWideScreen | plat::kPresentFlagProgressive;
        } else if (videoFlags & plat::kVideo480p) {
            params.backBufferWidth = 720;
            params.backBufferHeight = 480;
            params.flags |= plat::kPresentFlagWideScreen | plat::kPresentFlagProgressive;
        }
    }
    return params;
}

// Relies on BuildDeviceList having succeeded, since the adapter and its current mode are used
// without a check.
bool KQDirect3DRenderer::InitializeEnvironment() {
    const Adapter& adapter = mAdapters[mCurrentAdapter];
    const Mode& mode = adapter.modes[adapter.currentMode];
    mPresentParams = MakePresentParams(mode.format, mWindow, plat::GetVideoFlags(), mDepthStencilFormat);
    // Replaces the fixed 1 from MakePresentParams with the renderer's own setting.
    mPresentParams.enableAutoDepthStencil = mDepthStencilEnable;
    // The stencil option survives only with an X8R8G8B8 mode. Once it is dropped here, Clear no
    // longer asks for a stencil clear.
    if (mStencilOption && mode.format != plat::kFmtLinX8R8G8B8) mStencilOption = false;

    TavPerfCounters* counters = TavPerfCounters::Get();
    // Allocations made while the device is created are counted under the device category. The
    // default is put back before the result is looked at, so the failing path restores it too.
    counters->SetAllocationCategory(kDeviceAllocationCategory);
    const plat::GfxResult result = mDirect3D->CreateDevice(adapter.ordinal, plat::kDeviceTypeHardware, mWindow,
                                                           mode.behaviour, mPresentParams, &mDevice);
    counters->SetAllocationCategory(kDefaultAllocationCategory);
    if (plat::GfxFailed(result) || !mDevice) return false;
    ReadDeviceDescription();
    mDeviceReady = true;
    return true;
}

void KQDirect3DRenderer::ReadDeviceDescription() {
    mDevice->GetDeviceCaps(&mCaps);
    mDevice->GetBackBufferDesc(&mBackBufferDesc);
}

// Gets by without the adapter and mode lists: adapter 0, hardware vertex processing and, as the
// video flags are passed as 0, 640 x 480. It can therefore run when Initialize never got that far,
// and it reuses a system object that already exists.
bool KQDirect3DRenderer::CreateFatalScreenDevice() {
    if (!mDirect3D) mDirect3D = plat::GfxCreateSystem();
    if (!mDirect3D) return false;
    mPresentParams = MakePresentParams(plat::kFmtA8R8G8B8, mWindow, 0, plat::kFmtD24S8);
    mPresentParams.presentationInterval = 1;
    return !plat::GfxFailed(mDirect3D->CreateDevice(0, plat::kDeviceTypeHardware, mWindow,
                                                    plat::kCreateHardwareVertexProcessing, mPresentParams,
                                                    &mDevice)) &&
           mDevice;
}

// mInitialized goes down first and comes back only after a successful reset, so a failed one
// leaves the renderer marked as not initialized. Caps and back buffer description are read again
// because the reset may have changed them.
void KQDirect3DRenderer::ResetDevice() {
    mInitialized = false;
    if (!mDevice) return;
    if (plat::GfxFailed(mDevice->Reset(mPresentParams))) {
        KQWriteChannel0("Failed to Reset Device\n");
        return;
    }
    ReadDeviceDescription();
    mInitialized = true;
}

// Only the two flags change; the device is neither released nor reset.
bool KQDirect3DRenderer::SetSuspended(bool suspended) {
    mSuspended = suspended;
    mInitialized = !suspended;
    return true;
}

// No option is applied: the second argument is ignored, and the caller is told of success with
// nothing changed.
bool KQDirect3DRenderer::SetDisplayOptions(bool* changed, const std::uint32_t*) {
    if (changed) *changed = false;
    return true;
}

// The clock is read after the base class has begun its frame, so that work is not part of the draw
// time. Present reads the clock again to close the measurement.
void KQDirect3DRenderer::BeginFrame(bool clearDepth, bool clearColor, std::uint32_t color) {
    KQRenderer::BeginFrame(clearDepth, clearColor, color);
    mFrameStart = NowSeconds();
    Clear(clearDepth, clearColor, color);
    if (mDevice) KQ_FAIL_TEST(mDevice->BeginScene());
}

// Depth is cleared to 1.0, the far end, and stencil to 0. Stencil goes only along with depth and
// only while the option is on; asking for colour alone leaves both as they are.
void KQDirect3DRenderer::Clear(bool clearDepth, bool clearColor, std::uint32_t color) {
    if (!clearDepth && !clearColor) return;
    if (!mDevice) return;
    const std::uint32_t flags = (clearDepth ? plat::kClearZBuffer : 0u) |
                                (clearDepth && mStencilOption ? plat::kClearStencil : 0u) |
                                (clearColor ? plat::kClearTarget : 0u);
    KQ_FAIL_TEST(mDevice->Clear(flags, color, 1.0f, 0));
}

// The order matters. Streams and indices are unbound first, the statistics must be drawn before
// EndScene, and screenshots are read before the device presents, because with the discard swap
// effect the back buffer's content is not kept afterwards. The draw time is added last and so
// includes the wait inside Present.
void KQDirect3DRenderer::Present() {
    if (!mDevice) return;
    {
        KQPixEvent endFrame("EndFrame");
        KQ_FAIL_ASSERT(mDevice->SetStreamSource(0, nullptr, 0));
        KQ_FAIL_ASSERT(mDevice->SetStreamSource(1, nullptr, 0));
        KQ_FAIL_ASSERT(mDevice->SetIndices(nullptr, 0));
        {
            KQPixEvent gamma("KQDirect3DGamma::AdjustGamma");
            mGamma.AdjustGamma(mFrameTime);
        }
        if (mShowStatistics) {
            UpdateStatistics();
            if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
        }
        KQ_FAIL_TEST(mDevice->EndScene());
    }
    if (mScreenshotCount > 0) WriteRequestedScreenshots();
    KQ_FAIL_TEST(mDevice->Present());
    mAccumulatedDrawTime += NowSeconds() - mFrameStart;
}

// The frame-rate text's colours: red below 30 frames a second, green from 60, yellow between.
const KQColor kFrameRateColours[3] = {KQColor(255, 0, 0, 255), KQColor(0, 255, 0, 255), KQColor(255, 255, 0, 255)};

std::uint32_t KQDirect3DRenderer::StatisticsColor(float framesPerSecond) {
    if (framesPerSecond < 30.0f) return kFrameRateColours[0].ToARGB();
    if (framesPerSecond < 60.0f) return kFrameRateColours[2].ToARGB();
    return kFrameRateColours[1].ToARGB();
}

// Reads the chosen mode rather than the present parameters, and answers 16 while no adapter is
// listed.
std::int32_t KQDirect3DRenderer::BackBufferBits() const {
    if (mAdapterCount <= 0) return 16;
    const Adapter& adapter = mAdapters[mCurrentAdapter];
    return Is32Bit(adapter.modes[adapter.currentMode].format) ? 32 : 16;
}

// Runs once per frame shown with statistics. Rates and times are averaged and rewritten about once
// a second, while the primitive count, the memory figures and the drawing itself are renewed on
// each call.
void KQDirect3DRenderer::UpdateStatistics() {
    const float now = NowSeconds();
    if (!mStatisticsClockStarted) {
        // The first second is measured from the first frame shown, and until it has
        // passed the lines show no rate.
        mStatisticsClockStarted = true;
        mLastStatisticsTime = now;
        gFramesSinceUpdate = 0;
        mFramesPerSecond = 0.0f;
        FormatLine(mStatisticsLines[0], 40, "%.00f f/s (%ux%ux%d)", 0.0, mPresentParams.backBufferWidth,
                   mPresentParams.backBufferHeight, BackBufferBits());
        FormatLine(mStatisticsLines[1], 40, "%.1f ms total frame time", 0.0);
        FormatLine(mStatisticsLines[2], 40, "%.1f ms draw time", 0.0);
        FormatLine(mStatisticsLines[4], 40, "%.1f ms engine, %.1f ms rasteriser", 0.0, 0.0);
        mDriverSecondsAtStatistics = mDevice ? mDevice->GetDriverSeconds() : 0.0;
    }
    mTimeSinceUpdate = now - mLastStatisticsTime;
    ++gFramesSinceUpdate;
    // Waiting for more than a second also keeps the divisions below away from zero, as at least
    // one frame is counted by then. With 51 frames in 1.02 s the rate is 50 and a frame takes 20
    // ms; if the driver's clock advanced by 0.51 s, that is 10 ms rasteriser and 10 ms engine.
    if (mTimeSinceUpdate > 1.0f) {
        mFramesPerSecond = static_cast<float>(gFramesSinceUpdate) / (now - mLastStatisticsTime);
        const std::uint32_t framesInSecond = gFramesSinceUpdate;
        const float averageDrawTime = mAccumulatedDrawTime / static_cast<float>(gFramesSinceUpdate);
        mAccumulatedDrawTime = 0.0f;
        mLastStatisticsTime = now;
        gFramesSinceUpdate = 0;
        FormatLine(mStatisticsLines[0], 40, "%.00f f/s (%ux%ux%d)", static_cast<double>(mFramesPerSecond),
                   mPresentParams.backBufferWidth, mPresentParams.backBufferHeight, BackBufferBits());
        FormatLine(mStatisticsLines[1], 40, "%.1f ms total frame time", 1000.0 / static_cast<double>(mFramesPerSecond));
        FormatLine(mStatisticsLines[2], 40, "%.1f ms draw time", 1000.0 * static_cast<double>(averageDrawTime));
        // The frame apart: the time inside the driver's drawing calls (with the software
        // rasteriser, its work) and the rest, the engine's own.
        const double driver = mDevice ? mDevice->GetDriverSeconds() : 0.0;
        const double frames = static_cast<double>(framesInSecond);
        const double rasteriserMs = 1000.0 * (driver - mDriverSecondsAtStatistics) / frames;
        const double frameMs = 1000.0 / static_cast<double>(mFramesPerSecond);
        mDriverSecondsAtStatistics = driver;
        // The two parts come from different clocks, so their difference can fall slightly below
        // zero; it is then shown as 0.
        FormatLine(mStatisticsLines[4], 40, "%.1f ms engine, %.1f ms rasteriser", std::max(frameMs - rasteriserMs, 0.0),
                   rasteriserMs);
    }
    const std::uint32_t color = StatisticsColor(mFramesPerSecond);
    // The frame's draws so far: the counters start again at 0 after the frame's update.
    FormatLine(mStatisticsLines[3], 40, "%d total primitives", TavPerfCounters::Get()->GetFrameDrawCount(kDraw_Primitives));

    // Our own blocks, as the memory tracker counts them (the process's resident size is
    // mostly the GL driver's in a headless run, and past the budget the console had).
    mMemoryInUse = KQXMemTracker::Instance()->GetExclusiveMemory(kTotalMemory);
    if (mMemoryInUse > mMostMemoryInUse) mMostMemoryInUse = mMemoryInUse;
    // Line height in whole pixels, fraction dropped: a scale of 1.5 gives 18, so the five lines
    // start at 0, 18, 36, 54 and 72 below mStatisticsY.
    const std::int32_t step = static_cast<std::int32_t>(12.0f * mStatisticsScale);
    for (std::int32_t line = 0; line < 5; ++line) {
        DrawStatisticsText(mStatisticsLines[line], mStatisticsX, mStatisticsY + step * line, color, mStatisticsScale);
    }
    char16_t memory[40];
    FormatLine(memory, 40, "Current Memory:  %2.2f MB", static_cast<double>(mMemoryInUse) / 1024.0 / 1024.0);
    DrawStatisticsText(memory, 370, 50, 0xFF00FF00u);
    FormatLine(memory, 40, "Max Used Memory:  %2.2f MB", static_cast<double>(mMostMemoryInUse) / 1024.0 / 1024.0);
    DrawStatisticsText(memory, 370, 70, 0xFFFF0000u);
}

void KQDirect3DRenderer::DrawStatisticsText(const char16_t* text, std::int32_t x, std::int32_t y, std::uint32_t color,
                                            float scale) {
    KQFontMgr* fonts = KQFontMgr::Get();
    // Early in a run there may be no font manager or no font 0 yet; the text is then simply left
    // out.
    if (!fonts || !fonts->GetFont(0)) return;
    if (scale == 1.0f) {
        fonts->DrawText(text, x, y, KQColor(color), *fonts->GetFont(0));
        return;
    }
    // A larger text: its texels are measured against a screen that many times smaller.
    const std::int32_t width = static_cast<std::int32_t>(static_cast<float>(GetScreenWidth()) / scale);
    const std::int32_t height = static_cast<std::int32_t>(static_cast<float>(GetScreenHeight()) / scale);
    if (width <= 0 || height <= 0) return;
    fonts->DrawText(text, x, y, KQColor(color), *fonts->GetFont(0), &width, &height);
}

void KQDirect3DRenderer::DrawText(std::int32_t x, std::int32_t y, std::uint32_t color, const char* text, float) {
    if (!text) return;
    // Widened on the stack: the statistics text is drawn every frame.
    char16_t wide[256];
    std::size_t length = 0;
    for (const char* c = text; *c && length + 1 < sizeof(wide) / sizeof(wide[0]); ++c) {
        // The cast keeps bytes from 0x80 up in the range 0x80 to 0xFF; a signed char would be
        // sign-extended to 0xFF80 and above. Text beyond 255 characters is cut.
        wide[length++] = static_cast<unsigned char>(*c);
    }
    wide[length] = u'\0';
    DrawStatisticsText(wide, x, y, color);
}

// The device goes last, so the shaders, the base class and the gamma are shut down while mDevice
// is still there.
bool KQDirect3DRenderer::Shutdown() {
    ShutdownShaders();
    KQRenderer::Shutdown();
    mDeviceReady = false;
    mInitialized = false;
    mGamma.Shutdown();
    ReleaseDevice();
    return true;
}

// The device is deleted before the system object that created it. Both pointers end as null, which
// makes a second call harmless.
void KQDirect3DRenderer::ReleaseDevice() {
    delete mDevice;
    mDevice = nullptr;
    if (mDirect3D) plat::GfxReleaseSystem(mDirect3D);
    mDirect3D = nullptr;
}

// Asks for the format as a texture next to the current back buffer format. The adapter and device
// type come from mCaps, which is filled once a device has been created.
bool KQDirect3DRenderer::SupportsFormat(std::uint32_t format) const {
    if (!mDirect3D) return false;
    return !plat::GfxFailed(mDirect3D->CheckDeviceFormat(mCaps.adapterOrdinal, mCaps.deviceType,
                                                         mPresentParams.backBufferFormat, 0,
                                                         plat::kResourceTypeTexture, format));
}

void KQDirect3DRenderer::ToggleVSync() {
    if (!mDevice) return;
    // The current interval is read from the device, not from a flag of the renderer, so repeated
    // calls alternate between immediate presentation and the configured interval.
    const std::uint32_t interval = mDevice->GetRenderState(plat::kRS_PresentationInterval);
    mDevice->SetRenderState(plat::kRS_PresentationInterval, interval == mPresentParams.presentationInterval
                                                                 ? plat::kPresentIntervalImmediate
                                                                 : mPresentParams.presentationInterval);
}

void KQDirect3DRenderer::ToggleMultisampling() {
    if (!mDevice) return;
    plat::GfxPresentParams params = mPresentParams;
    params.multiSampleType = mPresentParams.multiSampleType == plat::kMultisampleNone ? plat::kMultisample2Quincunx
                                                                                       : plat::kMultisampleNone;
    KQ_FAIL_ASSERT(mDevice->Reset(params));
}

bool KQDirect3DRenderer::ReadPicture(std::vector<std::uint8_t>& pixels, plat::GfxSurfaceDesc& desc) {
    if (!mDevice) return false;
    mDevice->GetBackBufferDesc(&desc);
    // Four bytes a pixel, 1,228,800 for 640 x 480. The cast comes first so that the whole product
    // is computed in size_t.
    pixels.assign(static_cast<std::size_t>(desc.width) * desc.height * 4, 0);
    if (pixels.empty() || plat::GfxFailed(mDevice->ReadBackBuffer(pixels.data(), pixels.size()))) return false;
    // The picture as the screen shows it: opaque, whatever alpha the frame left behind.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
    return true;
}

bool KQDirect3DRenderer::WriteScreenshot(const char* hostPath, int* systemError) {
    // Cleared up front, so false with an error of 0 tells the caller that the failure did not come
    // from the system.
    if (systemError) *systemError = 0;
    if (!hostPath) return false;
    plat::GfxSurfaceDesc desc;
    std::vector<std::uint8_t> pixels;
    if (!ReadPicture(pixels, desc)) return false;
    return plat::WritePng(hostPath, desc.width, desc.height, pixels.data(), systemError);
}

// A request fires only on exactly its frame; one for a frame already past stays open until the
// destructor disposes of its file. If the picture cannot be read, the file still goes to WritePng
// with no pixels, so that it is closed. A null file marks a request as done, and its slot is not
// given back here.
void KQDirect3DRenderer::WriteRequestedScreenshots() {
    for (std::uint32_t i = 0; i < mScreenshotCount; ++i) {
        ScreenshotRequest& shot = mScreenshots[i];
        if (!shot.file || shot.frame != mFrameCount) continue;
        plat::GfxSurfaceDesc desc;
        std::vector<std::uint8_t> pixels;
        int systemError = 0;
        const bool read = ReadPicture(pixels, desc);
        const bool written = plat::WritePng(shot.file, shot.path, read ? desc.width : 0, read ? desc.height : 0,
                                            read ? pixels.data() : nullptr, &systemError);
        shot.file = nullptr;  // closed by the write, whatever happened
        if (!written) {
            // The run was asked for this picture: it says why it has none and ends failed.
            KQChannelWarning(0, "Could not write the screenshot ", shot.path, ": ",
                             systemError ? std::strerror(systemError) : "the picture could not be read or encoded");
            VokSetExitStatus(kExitStatusFailure);
        }
    }
}

// The renderer takes the file over and the caller must not close it. With the table full the
// request is dropped without a report, and the file is handled like a picture never taken. The
// path is copied, cut to the size of its buffer, so the caller's string need not outlive the call.
void KQDirect3DRenderer::RequestScreenshot(std::uint32_t frame, std::FILE* file, const char* hostPath) {
    if (!file) return;
    if (mScreenshotCount == kMaxScreenshotRequests) {
        plat::WritePng(file, hostPath, 0, 0, nullptr);
        return;
    }
    ScreenshotRequest& shot = mScreenshots[mScreenshotCount++];
    shot.frame = frame;
    shot.file = file;
    std::snprintf(shot.path, sizeof shot.path, "%s", hostPath ? hostPath : "");
}
