// SimDebugShapes: the development displays' shapes of one frame (spheres, boxes and lines in
// the world), gathered by the simulation and its objects while they update and drawn through
// every view after the scene, each view drawing only the shapes its view volume may show. A
// fixed pool: a frame with more shapes drops the rest.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class IKQRenderer;
struct KQDebugCamera;

class SimDebugShapes {
public:
    static constexpr std::uint32_t kMaxShapes = 1024;

    static SimDebugShapes& Get();

    void AddSphere(const KQVector3& centre, float radius, std::uint32_t colour);
    // The box between two corners.
    void AddBox(const KQVector3& a, const KQVector3& b, std::uint32_t colour);
    void AddLine(const KQVector3& a, const KQVector3& b, std::uint32_t colour);
    // The upright cylinder standing on the point.
    void AddCylinder(const KQVector3& base, float radius, float height, std::uint32_t colour);
    // The cylinder round the segment from a to b (nothing for a segment of no length).
    void AddCylinderBetween(const KQVector3& a, const KQVector3& b, float radius, std::uint32_t colour);
    // Three lines of the length through the point, along x, y and z.
    void AddCross(const KQVector3& centre, float length, std::uint32_t colour);

    std::uint32_t GetCount() const { return mCount; }
    // Every shape gathered, through the camera, in the order they came.
    void Draw(IKQRenderer& renderer, const KQDebugCamera& camera) const;
    void Clear() { mCount = 0; }

private:
    enum class Kind : std::uint8_t { kSphere, kBox, kLine, kCylinder, kCylinderBetween };
    struct Shape {
        Kind mKind;
        KQVector3 mA;
        KQVector3 mB;
        float mRadius;  // a cylinder's height is mB.z
        std::uint32_t mColour;
    };
    void Add(const Shape& shape);
    // The sphere round the shape: its centre and radius.
    static KQVector3 Centre(const Shape& shape);
    static float Reach(const Shape& shape);

    Shape mShapes[kMaxShapes];
    std::uint32_t mCount = 0;
};
