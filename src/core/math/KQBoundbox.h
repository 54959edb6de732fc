// Axis-aligned box (min, max corners; z is the height), also tested as an oriented box
// when a rotation and position come with it. The empty box runs from +FLT_MAX to -FLT_MAX.
#pragma once

#include <istream>
#include <ostream>

#include "core/math/KQVector.h"

class KQBoundingSphere;
class KQMatrix33;
class KQQuat;

class KQBoundbox {
public:
    // The empty box.
    KQBoundbox() { Reset(); }
    explicit KQBoundbox(const KQVector3& point) : mMin(point), mMax(point) {}
    // min and max are the per-axis smaller and larger of a and b.
    KQBoundbox(const KQVector3& a, const KQVector3& b);
    explicit KQBoundbox(const KQBoundingSphere& sphere);

    void Reset();
    // Grows the box to hold the point (the first point of an empty box sets both corners).
    void AddPoint(const KQVector3& point);
    // Adds the other box's two corners; adding an empty box spans every axis fully.
    void AddBox(const KQBoundbox& box);
    // Adds each point; asserts and adds nothing for a count <= 0 or a null array.
    // Returns the number of points added.
    int AddPoints(int numberPoints, const KQVector3* pointArray);
    // Reset, then AddPoints.
    int SetFromPoints(int numberPoints, const KQVector3* pointArray);

    const KQVector3& GetMin() const { return mMin; }
    const KQVector3& GetMax() const { return mMax; }
    void GetMinMax(KQVector3& min, KQVector3& max) const {
        min = mMin;
        max = mMax;
    }
    KQVector3 GetCenter() const { return (mMin + mMax) * 0.5f; }
    float GetWidth() const { return mMax.x - mMin.x; }
    float GetDepth() const { return mMax.y - mMin.y; }
    float GetHeight() const { return mMax.z - mMin.z; }

    // Corners 0-3 walk the bottom face (min z) from (min x, min y) through (min x, max y),
    // (max x, max y) to (max x, min y); 4-7 the top face likewise. Asserts above 7.
    KQVector3 GetCorner(int index) const;
    void GetCorners(KQVector3 corners[8]) const;

    // Inside or within 0.000001 of the box.
    bool Contains(const KQVector3& p) const;
    // Inside on x and y exactly; z ignored.
    bool ContainsXY(const KQVector3& p) const;
    // Overlap with the other box, grown by the tolerance; shared faces intersect.
    bool Intersects(const KQBoundbox& other, float tolerance) const;
    // Separating-axis test of this box placed by rotation and position against the
    // other box placed by its own; touching boxes intersect.
    bool IntersectsOriented(const KQQuat& rotation, const KQVector3& position, const KQBoundbox& other,
                            const KQQuat& otherRotation, const KQVector3& otherPosition) const;

    // The axis-aligned box of the eight corners rotated (no translation).
    void GetRotatedBox(const KQQuat& rotation, KQBoundbox& out) const;
    // The same with each corner p replaced by the column-form product m . p.
    void GetRotatedBox(const KQMatrix33& m, KQBoundbox& out) const;

    void GetBoundingSphere(KQVector3& center, float& radius) const;
    // A segment along the longest axis with the radius of half the larger other extent.
    void GetCapsule(KQVector3& pt0, KQVector3& pt1, float& radius) const;

    // min -= v, max += v.
    void Expand(const KQVector3& v);
    void CenterOnOrigin();
    // Component-wise; a negative factor leaves that axis with min > max.
    void Scale(const KQVector3& s);
    void Scale(float s);

    bool operator==(const KQBoundbox& other) const { return mMin.IsEqual(other.mMin) && mMax.IsEqual(other.mMax); }
    bool operator!=(const KQBoundbox& other) const { return !(*this == other); }

private:
    void AddPointArray(int numberPoints, const KQVector3* pointArray);

    KQVector3 mMin;
    KQVector3 mMax;

    friend std::istream& operator>>(std::istream& in, KQBoundbox& box);
};

// "Min: <x, y, z>  Max: <x, y, z>" and an end of line; the reader takes min, then max.
std::ostream& operator<<(std::ostream& out, const KQBoundbox& box);
std::istream& operator>>(std::istream& in, KQBoundbox& box);
