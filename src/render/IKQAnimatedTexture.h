// IKQAnimatedTexture: the animated-texture effect a texture stage may own (the effects
// subsystem makes them). The renderer reaches the maker through an installable slot;
// before the effects install theirs, no stage is animated.
#pragma once

#include <cstdint>

class KQTextureStage;

// What a stage's animation is made from: a grid of frames played at a rate, or named frame
// textures shown framePeriod seconds each, and a scroll of the texture offset per second.
struct KQAnimatedTextureParams {
    std::uint32_t frameCount = 1;
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    float framesPerSecond = 0.0f;
    float scrollU = 0.0f;
    float scrollV = 0.0f;
    float extraRate = 0.0f;
    float framePeriod = 0.0f;
    // frameCount texture names (may be null when frameCount is 0).
    const char* const* frameNames = nullptr;
    std::int32_t createMode = 1;
};

class IKQAnimatedTexture {
public:
    virtual ~IKQAnimatedTexture() = default;
    // A new effect with the same animation (owned by the caller); null when out of memory.
    virtual IKQAnimatedTexture* Clone() const = 0;
    // Bytes the effect takes (its frames included), for the owners' memory reports.
    virtual std::uint32_t GetMemorySize() const { return 0; }
    // The stage that now owns the effect (after it was made or cloned for it).
    virtual void AttachToStage(KQTextureStage*) {}

    using Maker = IKQAnimatedTexture* (*)(const KQAnimatedTextureParams& params);
    // The installed maker; null before one is installed.
    static Maker GetMaker() { return Slot(); }
    static Maker SetMaker(Maker maker) {
        Maker previous = Slot();
        Slot() = maker;
        return previous;
    }

private:
    static Maker& Slot() {
        static Maker maker = nullptr;
        return maker;
    }
};
