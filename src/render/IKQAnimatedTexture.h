// IKQAnimatedTexture: the animated-texture effect a texture stage may own (the effects
// subsystem makes them). The renderer reaches the maker through an installable slot;
// before the effects install theirs, no stage is animated.
#pragma once

#include <cstdint>

// What a stage's animation is made from: a grid of frames played at a rate.
struct KQAnimatedTextureParams {
    std::uint32_t frameCount = 1;
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    float framesPerSecond = 0.0f;
};

class IKQAnimatedTexture {
public:
    virtual ~IKQAnimatedTexture() = default;
    // A new effect with the same animation (owned by the caller); null when out of memory.
    virtual IKQAnimatedTexture* Clone() const = 0;
    // Bytes the effect takes (its frames included), for the owners' memory reports.
    virtual std::uint32_t GetMemorySize() const { return 0; }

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
