/*
 * Lends depth textures from a list that is searched linearly by exact size. Control enters through
 * AcquireDepthTarget, which sweeps the list on the first request of a new frame number, then
 * reuses a free entry or creates one.
 */
#include "platform/gfx/GfxFramePool.h"

#include <algorithm>

namespace plat {

void GfxFramePool::BeginFrame(std::uint32_t frame) {
    mFrame = frame;
    mHasFrame = true;
    // Unsigned differences stay right across a wrap of the frame counter.
    const auto idle = [this, frame](const Entry& e) {
        // A texture last lent in frame 10 is kept through frame 40 and destroyed at frame 41.
        if (frame - e.lastFrame <= kIdleFrames) return false;
        if (mDevice) mDevice->DestroyTexture(e.texture);
        return true;
    };
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), idle), mEntries.end());
    for (Entry& e : mEntries) e.lent = false;
}

GfxTexture* GfxFramePool::AcquireDepthTarget(std::uint32_t frame, std::uint32_t width, std::uint32_t height) {
    if (!mDevice) return nullptr;
    // The sweep comes before the search, so a matching texture that has idled too long is
    // destroyed, not lent again.
    if (!mHasFrame || frame != mFrame) BeginFrame(frame);
    for (Entry& e : mEntries) {
        if (!e.lent && e.width == width && e.height == height) {
            e.lent = true;
            e.lastFrame = frame;
            return e.texture;
        }
    }
    GfxTexture* texture = mDevice->CreateDepthTarget(width, height);
    if (!texture) return nullptr;
    mEntries.push_back(Entry{texture, width, height, frame, true});
    return texture;
}

void GfxFramePool::Clear() {
    if (mDevice) {
        for (const Entry& e : mEntries) mDevice->DestroyTexture(e.texture);
    }
    mEntries.clear();
    mHasFrame = false;
}

std::size_t GfxFramePool::GetLentCount() const {
    return static_cast<std::size_t>(std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.lent; }));
}

}  // namespace plat
