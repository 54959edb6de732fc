// KQCloudDome: the fixed dome mesh the sky's cloud layer is drawn on (225 vertices, 416
// triangles, counter-clockwise seen from above) and the sun fan: six triangles around the
// point where the line of sight to the sun meets the dome, which the sky draws invisibly
// to measure how much of the sun clouds and scene hide. All of it is shared static data:
// every sky set-up rebuilds the fans; main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQVector.h"

// A vertex as the renderer is sent it (stride 32).
struct KQCloudDomeVertex {
    KQVector3 position{0.0f, 0.0f, 0.0f};
    std::uint32_t color = 0xFFFFFFFFu;
    KQVector2 texCoord0{0.0f, 0.0f};
    KQVector2 texCoord1{0.0f, 0.0f};
};
static_assert(sizeof(KQCloudDomeVertex) == 32, "the dome's vertices are sent with a stride of 32");

class KQCloudDome {
public:
    static constexpr std::uint32_t kVertexCount = 225;
    static constexpr std::uint32_t kIndexCount = 1248;
    static constexpr std::uint32_t kTriangleCount = kIndexCount / 3;
    static constexpr std::uint32_t kFanVertexCount = 8;  // centre, six rim vertices, the first rim again
    static constexpr std::uint32_t kFanTriangleCount = 6;

    // The dome in its own space (z up), shifted by a small constant in x and y.
    static const KQCloudDomeVertex* GetVertices();
    static const std::uint16_t* GetIndices();

    // Builds the sun fan where the ray from origin along direction meets the underside of
    // the dome, its rim `radius` from the hit and facing the ray; the projected fan becomes
    // a copy and the fan's sphere (hit, radius). A ray that meets no triangle (pointing
    // down, or under the rim) asserts and changes nothing: answers false.
    static bool BuildSunFan(const KQVector3& origin, const KQVector3& direction, float radius);

    static const KQCloudDomeVertex* GetSunFan();
    // The copy the sky rewrites each frame for its scene measurement.
    static KQCloudDomeVertex* GetProjectedFan();
    static const KQBoundingSphere& GetSunFanSphere();

    // Start-up and shut-down hooks of the sky; nothing to do.
    static void Initialize() {}
    static void Shutdown() {}
};
