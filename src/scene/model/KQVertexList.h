// KQVertexList: the vertex array of the point and line models, with their shared sizing rule
// and index-checked per-vertex accessors. An index at or past the count asserts and does
// nothing (getters answer a default). V is KQVertex or a record derived from it.
#pragma once

#include <cstdint>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQVector.h"
#include "core/memory/KQMemoryLog.h"
#include "render/KQColor.h"

// The vertex the point and line models keep for every point or line end.
struct KQVertex {
    KQVector2 uv[2]{{0.0f, 0.0f}, {0.0f, 0.0f}};
    KQColor color{1.0f, 1.0f, 1.0f, 1.0f};
    KQVector3 normal{1.0f, 1.0f, 1.0f};
    std::uint16_t boneIndices[4] = {0, 0, 0, 0};
    float boneWeights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t packedColor = 0xFFFFFFFFu;  // ARGB
    std::uint32_t index = 0;                  // its own index in the model
    KQVector3 position{0.0f, 0.0f, 0.0f};
};


template <class V>
class KQVertexList {
public:
    KQVertexList() = default;
    ~KQVertexList() { delete[] mVertices; }
    KQVertexList(const KQVertexList&) = delete;
    KQVertexList& operator=(const KQVertexList&) = delete;

    std::uint32_t Count() const { return mCount; }
    V* Data() { return mVertices; }
    const V* Data() const { return mVertices; }
    V& operator[](std::uint32_t i) { return mVertices[i]; }
    const V& operator[](std::uint32_t i) const { return mVertices[i]; }
    bool CheckIndex(std::uint32_t i) const { return KQVERIFY(i < mCount); }

    // A count at or above the current one makes the array anew (contents lost; with the
    // memory log on, `growthWarning` is written when an array existed); a smaller one keeps
    // it. Every vertex's index is set and every colour becomes opaque white.
    void Resize(std::uint32_t count, const char* growthWarning) {
        if (count >= mCount) {
            const bool had = mVertices != nullptr;
            delete[] mVertices;
            mVertices = nullptr;
            mCount = 0;
            if (had && KQIsMemoryLogOn()) KQWriteMemoryLogLine(growthWarning);
            if (count != 0) {
                mVertices = new (std::nothrow) V[count];
                if (!KQVERIFY(mVertices != nullptr)) return;
            }
        }
        mCount = count;
        for (std::uint32_t i = 0; i < count; ++i) mVertices[i].index = i;
        SetAllColors(KQColor(1.0f, 1.0f, 1.0f, 1.0f));
    }

    KQColor GetColor(std::uint32_t i) const { return CheckIndex(i) ? mVertices[i].color : KQColor(); }
    void SetAllColors(const KQColor& color) {
        const std::uint32_t packed = color.ToARGB();
        for (std::uint32_t i = 0; i < mCount; ++i) {
            mVertices[i].color = color;
            mVertices[i].packedColor = packed;
        }
    }
    void SetColor(std::uint32_t i, const KQColor& color) {
        if (!CheckIndex(i)) return;
        mVertices[i].color = color;
        mVertices[i].packedColor = color.ToARGB();
    }
    std::uint32_t GetPackedColor(std::uint32_t i) const { return CheckIndex(i) ? mVertices[i].packedColor : 0u; }
    void SetAllPackedColors(std::uint32_t packed) {
        for (std::uint32_t i = 0; i < mCount; ++i) mVertices[i].packedColor = packed;
    }
    void SetPackedColor(std::uint32_t i, std::uint32_t packed) {
        if (CheckIndex(i)) mVertices[i].packedColor = packed;
    }
    // Coordinate sets above `lastSet` assert and are not written.
    void SetTexCoord(std::uint32_t i, float u, float v, std::uint32_t set, std::uint32_t lastSet) {
        constexpr std::uint32_t kStored = sizeof(V::uv) / sizeof(V::uv[0]);
        const bool known = set <= lastSet && set < kStored;
        KQVERIFY(known);
        if (!known || !CheckIndex(i)) return;
        mVertices[i].uv[set] = KQVector2(u, v);
    }
    KQVector3 GetNormal(std::uint32_t i) const { return CheckIndex(i) ? mVertices[i].normal : KQVector3(0.0f, 0.0f, 0.0f); }
    void SetNormal(std::uint32_t i, const KQVector3& normal) {
        if (CheckIndex(i)) mVertices[i].normal = normal;
    }
    void SetPosition(std::uint32_t i, const KQVector3& position) {
        if (CheckIndex(i)) mVertices[i].position = position;
    }
    // The sphere around every allocated position (an empty sphere without vertices).
    KQBoundingSphere ComputeBoundingSphere() const {
        KQBoundingSphere sphere;
        if (mVertices && mCount != 0)
            sphere.FromPoints(static_cast<int>(mCount), &mVertices[0].position, static_cast<int>(sizeof(V)));
        return sphere;
    }

private:
    std::uint32_t mCount = 0;
    V* mVertices = nullptr;
};
