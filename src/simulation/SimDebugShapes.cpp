#include "simulation/SimDebugShapes.h"

#include "core/math/KQTransform.h"
#include "render/IKQRenderer.h"

SimDebugShapes& SimDebugShapes::Get() {
    static SimDebugShapes shapes;
    return shapes;
}

void SimDebugShapes::Add(const Shape& shape) {
    if (mCount < kMaxShapes) mShapes[mCount++] = shape;
}

void SimDebugShapes::AddSphere(const KQVector3& centre, float radius, std::uint32_t colour) {
    Add({Kind::kSphere, centre, centre, radius, colour});
}

void SimDebugShapes::AddBox(const KQVector3& a, const KQVector3& b, std::uint32_t colour) {
    Add({Kind::kBox, a, b, 0.0f, colour});
}

void SimDebugShapes::AddLine(const KQVector3& a, const KQVector3& b, std::uint32_t colour) {
    Add({Kind::kLine, a, b, 0.0f, colour});
}

void SimDebugShapes::AddCylinder(const KQVector3& base, float radius, float height, std::uint32_t colour) {
    Add({Kind::kCylinder, base, KQVector3(0.0f, 0.0f, height), radius, colour});
}

void SimDebugShapes::AddCross(const KQVector3& centre, float length, std::uint32_t colour) {
    const float half = length * 0.5f;
    AddLine(centre - KQVector3(half, 0.0f, 0.0f), centre + KQVector3(half, 0.0f, 0.0f), colour);
    AddLine(centre - KQVector3(0.0f, half, 0.0f), centre + KQVector3(0.0f, half, 0.0f), colour);
    AddLine(centre - KQVector3(0.0f, 0.0f, half), centre + KQVector3(0.0f, 0.0f, half), colour);
}

void SimDebugShapes::Draw(IKQRenderer& renderer, const KQDebugCamera& camera) const {
    const KQTransform identity;
    for (std::uint32_t i = 0; i < mCount; ++i) {
        const Shape& shape = mShapes[i];
        switch (shape.mKind) {
            case Kind::kSphere: renderer.DebugDrawSphere(camera, shape.mA, shape.mRadius, shape.mColour, identity); break;
            case Kind::kBox: renderer.DebugDrawBox(camera, shape.mA, shape.mB, shape.mColour, identity); break;
            case Kind::kLine: renderer.DebugDrawLine(camera, shape.mA, shape.mB, shape.mColour, identity); break;
            case Kind::kCylinder:
                renderer.DebugDrawCylinder(camera, shape.mA, shape.mRadius, shape.mB.z, shape.mColour, identity);
                break;
        }
    }
}
