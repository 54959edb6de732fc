// Rotation, translation and uniform scale (13 floats, in that order): a point p maps to
// (p x rotation) x scale + translation. Every local and world placement of the scene uses it.
#pragma once

#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQVector.h"

class KQTransform {
public:
    // Identity rotation, zero translation, scale 1.
    KQTransform() : mTranslation(0.0f, 0.0f, 0.0f), mScale(1.0f) {}

    void SetRotation(const KQMatrix33& rotation) { mRotation = rotation; }
    const KQMatrix33& GetRotation() const { return mRotation; }
    void SetTranslation(const KQVector3& translation) { mTranslation = translation; }
    const KQVector3& GetPosition() const { return mTranslation; }
    void SetScale(float scale) { mScale = scale; }
    float GetScale() const { return mScale; }

    KQVector3 Rotate(const KQVector3& v) const { return mRotation.Transform(v); }
    KQVector3 TransformVector(const KQVector3& v) const { return Rotate(v) * mScale; }
    KQVector3 TransformPoint(const KQVector3& p) const { return Rotate(p) * mScale + mTranslation; }
    // v x rotation^T: component i is v . row i.
    KQVector3 InverseRotate(const KQVector3& v) const { return mRotation * v; }
    // A world point in local space; the scale must not be 0.
    KQVector3 InverseTransformPoint(const KQVector3& p) const { return InverseRotate((p - mTranslation) * (1.0f / mScale)); }

    // This transform followed by `outer`: a point goes through this one, then through outer.
    void Combine(const KQTransform& outer);

    // Rows 0-2: the rotation rows times the scale with 0 in column 3; row 3: (translation, 1).
    KQMatrix GetMatrix() const;

private:
    KQMatrix33 mRotation;
    KQVector3 mTranslation;
    float mScale;
};

static_assert(sizeof(KQTransform) == 52, "KQTransform is 13 floats");
