// Plane of the points p with normal . p + d = 0; normal . p + d is the signed distance
// (positive in front) once the normal is of unit length. Default: normal (0, 0, 1), d 0.
#pragma once

#include <istream>
#include <ostream>

#include "core/math/KQVector.h"

class KQMatrix;

// Results of KQPlane::ClassifyPoint (and KQBoundingSphere::Classify).
enum KQPlaneSide : int {
    kPlaneSide_Front = 0,
    kPlaneSide_Back = 1,
    kPlaneSide_On = 2,
};

class KQPlane {
public:
    KQPlane() : mNormal(0.0f, 0.0f, 1.0f), mD(0.0f) {}
    KQPlane(const KQVector3& normal, float d) : mNormal(normal), mD(d) {}

    const KQVector3& GetNormal() const { return mNormal; }
    void SetNormal(const KQVector3& normal) { mNormal = normal; }
    float GetD() const { return mD; }
    void SetD(float d) { mD = d; }

    float DistanceTo(const KQVector3& p) const { return mNormal.Dot(p) + mD; }
    // Strictly in front: normal . p > -d.
    bool IsInFront(const KQVector3& p) const { return mNormal.Dot(p) > -mD; }
    // All four floats divided by the length of the normal (which must not be zero).
    KQPlane Normalized() const {
        const float k = 1.0f / mNormal.Length();
        return KQPlane(mNormal * k, mD * k);
    }
    // Front (distance above 0.01), back (below -0.01) or on the plane.
    int ClassifyPoint(const KQVector3& p) const;
    // The foot of the perpendicular, also for a normal that is not of unit length.
    KQVector3 ClosestPoint(const KQVector3& p) const { return p - mNormal * ((mNormal.Dot(p) + mD) / mNormal.Dot(mNormal)); }
    // In place: (normal, d) becomes the row-form product (normal, d) x m.
    KQPlane& Transform(const KQMatrix& m);

private:
    KQVector3 mNormal;
    float mD;

    friend bool KQPlaneFromPoints(KQPlane& plane, const KQVector3& p0, const KQVector3& p1, const KQVector3& p2);
};

// The plane through three points: normal = (p2 - p0) x (p1 - p0) normalised, so the
// points appear clockwise seen from the front. False (d unchanged) for collinear points.
bool KQPlaneFromPoints(KQPlane& plane, const KQVector3& p0, const KQVector3& p1, const KQVector3& p2);
// p - normal (normal . p + d): the foot of the perpendicular for a unit normal.
KQVector3 KQProjectPointOnPlane(const KQPlane& plane, const KQVector3& p);

// Row form (normal, d) x m and column form m . (normal, d).
KQPlane operator*(const KQPlane& plane, const KQMatrix& m);
KQPlane operator*(const KQMatrix& m, const KQPlane& plane);

// Text form "<<x, y, z>, d>"; the reader normalises the normal and keeps d as read.
std::ostream& operator<<(std::ostream& out, const KQPlane& plane);
std::istream& operator>>(std::istream& in, KQPlane& plane);
