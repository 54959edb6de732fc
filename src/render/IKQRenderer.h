// IKQRenderer: what scene, effects, interface and loader code ask of the one renderer.
// So far the frame count; the debug shapes, models, nodes and shadow casters join it as
// their registries are built.
#pragma once

#include <cstdint>

class IKQRenderer {
public:
    virtual std::uint32_t GetFrameCount() const = 0;

protected:
    ~IKQRenderer() = default;
};
