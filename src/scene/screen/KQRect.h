// Axis-aligned float rectangles: KQRectT (left <= right, top <= bottom when not empty),
// ScreenRect, which starts empty and grows by union, and ScreenRegion, which also lists objects.
#pragma once

#include <cfloat>
#include <cstdint>

#include "core/containers/KQArray.h"

template <typename T>
class KQRectT {
public:
    KQRectT(T left, T right, T top, T bottom) : mLeft(left), mRight(right), mTop(top), mBottom(bottom) {}
    KQRectT(const KQRectT& other) = default;
    KQRectT& operator=(const KQRectT& other) = default;
    virtual ~KQRectT() = default;

    T GetLeft() const { return mLeft; }
    T GetRight() const { return mRight; }
    T GetTop() const { return mTop; }
    T GetBottom() const { return mBottom; }
    void SetLeft(T value) { mLeft = value; }
    void SetRight(T value) { mRight = value; }
    void SetTop(T value) { mTop = value; }
    void SetBottom(T value) { mBottom = value; }

    // All four members equal (a NaN member is equal to nothing).
    bool operator==(const KQRectT& other) const {
        return mLeft == other.mLeft && mRight == other.mRight && mTop == other.mTop && mBottom == other.mBottom;
    }
    bool operator!=(const KQRectT& other) const { return !(*this == other); }

    // Becomes the overlap with other and answers true; rectangles that only touch overlap
    // in a rectangle of zero width or height. Disjoint: false, this rectangle unchanged.
    bool Intersect(const KQRectT& other) {
        if (other.mLeft > mRight || other.mRight < mLeft || other.mTop > mBottom || other.mBottom < mTop) return false;
        mLeft = Larger(mLeft, other.mLeft);
        mRight = Smaller(mRight, other.mRight);
        mTop = Larger(mTop, other.mTop);
        mBottom = Smaller(mBottom, other.mBottom);
        return true;
    }

protected:
    // This rectangle's value first. On ties and NaN the larger is the other's value unless
    // mine is strictly greater, and the smaller is the other's unless it is strictly greater.
    static T Larger(T mine, T other) { return mine > other ? mine : other; }
    static T Smaller(T mine, T other) { return other > mine ? mine : other; }

    T mLeft;
    T mRight;
    T mTop;
    T mBottom;
};

using KQRect = KQRectT<float>;

class ScreenRect : public KQRectT<float> {
public:
    // The empty rectangle: left and top the largest float, right and bottom its negation.
    ScreenRect() : KQRectT<float>(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX) {}
    ScreenRect(const KQRectT<float>& other) : KQRectT<float>(other) {}
    ScreenRect(const ScreenRect& other) = default;
    ScreenRect& operator=(const ScreenRect& other) = default;
    ~ScreenRect() override = default;

    bool IsEmpty() const { return mLeft > mRight || mTop > mBottom; }

    // Grows each member to take in the other rectangle; the empty rectangle grown by a
    // rectangle becomes that rectangle.
    void Union(const KQRectT<float>& other) {
        if (other.GetLeft() < mLeft) mLeft = other.GetLeft();
        if (other.GetRight() > mRight) mRight = other.GetRight();
        if (other.GetTop() < mTop) mTop = other.GetTop();
        if (other.GetBottom() > mBottom) mBottom = other.GetBottom();
    }
};

class ScreenRegion : public ScreenRect {
public:
    ScreenRegion() = default;
    ScreenRegion(const ScreenRegion&) = delete;
    ScreenRegion& operator=(const ScreenRegion&) = delete;
    // The listed objects are not owned.
    ~ScreenRegion() override = default;

    std::uint32_t GetNumObjects() const { return mObjects.Size(); }
    void* GetObject(std::uint32_t index) const { return mObjects[index]; }
    void AddObject(void* object) { mObjects.Add(object); }

    // Unites the other region's rectangle with this one and appends its objects in order;
    // returns how many the other region lists.
    std::uint32_t Merge(const ScreenRegion& other) {
        Union(other);
        // Counted first: a region merged with itself doubles its list once.
        const std::uint32_t count = other.mObjects.Size();
        for (std::uint32_t i = 0; i < count; ++i) mObjects.Add(other.mObjects[i]);
        return count;
    }

    // Two words kept for the region's owner; 0 when made.
    std::uint32_t mData[2] = {0, 0};

private:
    KQArray<void*> mObjects{20};
};
