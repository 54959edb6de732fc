/*
 * Composes two placements part by part and expands one into a row-vector 4x4 matrix.
 */
#include "core/math/KQTransform.h"

void KQTransform::Combine(const KQTransform& outer) {
    // With outer unrotated, scale 3 and at x = 5, x = 1 becomes 8.
    mTranslation = outer.TransformPoint(mTranslation);
    mScale = outer.mScale * mScale;
    KQMatrix33::Multiply(mRotation, mRotation, outer.mRotation);
}

KQMatrix KQTransform::GetMatrix() const {
    const float* r = mRotation.m;
    const float s = mScale;
    return KQMatrix(r[0] * s, r[1] * s, r[2] * s, 0.0f, r[3] * s, r[4] * s, r[5] * s, 0.0f, r[6] * s, r[7] * s, r[8] * s,
                    0.0f, mTranslation.x, mTranslation.y, mTranslation.z, 1.0f);
}
