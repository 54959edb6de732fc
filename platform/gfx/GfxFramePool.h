// GfxFramePool: depth targets (each with its framebuffer) lent to off-screen passes for
// one frame. A pass asks for a size with the number of the frame it draws; a new number
// takes every target back, and a target no frame asked for in kIdleFrames frames is
// destroyed. Built on the device's depth targets, so it serves GL and recording alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/GfxDevice.h"

namespace plat {

class GfxFramePool {
public:
    static constexpr std::uint32_t kIdleFrames = 30;

    // The device must outlive the pool (or Clear it first).
    explicit GfxFramePool(GfxDevice* device) : mDevice(device) {}
    ~GfxFramePool() { Clear(); }
    GfxFramePool(const GfxFramePool&) = delete;
    GfxFramePool& operator=(const GfxFramePool&) = delete;

    // A depth target of that size no one else holds in this frame: one kept from earlier
    // frames, or a new one. Null when the device cannot make it (size 0 or above 4096,
    // no depth maps, no memory). The target stays the caller's until the frame changes.
    GfxTexture* AcquireDepthTarget(std::uint32_t frame, std::uint32_t width, std::uint32_t height);
    // Destroys every target (before the device goes).
    void Clear();

    std::size_t GetTargetCount() const { return mEntries.size(); }
    // Targets lent in the current frame.
    std::size_t GetLentCount() const;

private:
    struct Entry {
        GfxTexture* texture = nullptr;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t lastFrame = 0;
        bool lent = false;
    };
    // Takes every target back and destroys the idle ones.
    void BeginFrame(std::uint32_t frame);

    GfxDevice* mDevice;
    std::vector<Entry> mEntries;
    std::uint32_t mFrame = 0;
    bool mHasFrame = false;
};

}  // namespace plat
