// Helpers of the widget tests: a record passed through its binary form (so that the load's
// own work is done), and the vertices of a component's quads read back in logical pixels.
#pragma once

#include <memory>
#include <sstream>

#include "render/model/KQScreenSpaceModel.h"
#include "ui/component/KQComponent.h"

namespace tavrin::test {

// A new object of the class loaded from the record the original saves.
template <typename T>
std::unique_ptr<T> Reloaded(const T& original) {
    std::stringstream bytes;
    original.Save(bytes);
    auto loaded = std::make_unique<T>();
    loaded->Load(bytes);
    return loaded;
}

struct PixelRect {
    float left, top, right, bottom;
    bool operator==(const PixelRect& o) const {
        const auto near = [](float a, float b) { return a - b < 0.001f && b - a < 0.001f; };
        return near(left, o.left) && near(top, o.top) && near(right, o.right) && near(bottom, o.bottom);
    }
};

inline std::ostream& operator<<(std::ostream& out, const PixelRect& r) {
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

// The logical pixel of a vertex.
inline KQVector2 VertexPixel(const KQScreenSpaceModel& model, std::uint32_t vertex) {
    const KQVector3 p = model.GetVertexPosition(vertex);
    return KQVector2((p.x + KQComponent::GetUIOffsetX()) / KQComponent::GetUIFactorX(),
                     (p.y + KQComponent::GetUIOffsetY()) / KQComponent::GetUIFactorY());
}

// Quad q's rectangle in logical pixels (its first and last vertices).
inline PixelRect QuadPixels(const KQScreenSpaceModel& model, std::uint32_t quad) {
    const KQVector2 a = VertexPixel(model, quad * 4), b = VertexPixel(model, quad * 4 + 3);
    return PixelRect{a.x, a.y, b.x, b.y};
}

// Quad q's texture rectangle (left, top from its first vertex, right, bottom from its last).
inline PixelRect QuadTexture(const KQScreenSpaceModel& model, std::uint32_t quad) {
    const KQVector2 a = model.GetVertexTexCoord(quad * 4, 0), b = model.GetVertexTexCoord(quad * 4 + 3, 0);
    return PixelRect{a.x, a.y, b.x, b.y};
}

}  // namespace tavrin::test
