// KQMeshGeometry: the vertex and index data of one editable piece of a model, in the
// geometry registry's pooled buffers (the renderer's KQGeometry holds the buffer references
// and where this geometry's data begins in each). Stored vertex formats are 0, 2, 6 and 10;
// loaders hand over 0, 1, 3, 5, 7 or 9 and Initialize converts (float normals become packed
// words). Per-vertex and per-index accessors check the index against the counts and do
// nothing (answering a zero value) when it is out of range or the buffer is missing.
// Made through KQGeometryManager::CreateGeometry<KQMeshGeometry>; counted references, the
// last Release unlists and deletes it. Main thread only.
//
// Vertex layouts (little-endian; float positions, normals, texture sets and weights):
//   0 (24 bytes)  position 0-11, colour 12-15, texture set 0 16-23
//   1 (36)        position, float normal 12-23, colour 24-27, set 0 28-35   (input; stored as 2)
//   2 (28)        position, packed normal 12-15, colour 16-19, set 0 20-27
//   3 (44)        as 1 and set 1 36-43                                       (input; reduced to 1)
//   5 (52)        as 1 and sets 1, 2 at 36-43, 44-51                         (input; stored as 6)
//   6 (44)        as 2 and sets 1, 2 at 28-35, 36-43
//   7 (60)        as 5 and set 3 52-59                                       (input; reduced to 5)
//   9 (60)        as 1, bone indices 36-41 (3 x 16 bits), weights 44-55     (input; stored as 10)
//   10 (52)       as 2, bone indices 28-33, weights 36-47
// Colour: ARGB word. Packed normal: x bits 0-10 and y 11-21 (x 1023, two's complement),
// z bits 22-31 (x 511). Tangent data: 8 bytes a vertex, two packed words (s, then t).
#pragma once

#include <cstdint>
#include <string>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQVector.h"
#include "render/KQColor.h"
#include "render/resources/KQGeometry.h"

// The console setting "tangentReshare": vertices with one position and normal share one
// tangent frame.
extern bool gTangentReshare;
// The console settings "meshPrecompileMinSize" and "stripEnable": kept for the console, the
// geometry builds its meshes the same whatever their values.
extern std::int32_t gMeshPrecompileMinSize;
extern bool gStripEnable;

std::uint32_t KQPackNormal(const KQVector3& normal);
KQVector3 KQUnpackNormal(std::uint32_t packed);

class KQMeshGeometry : public KQGeometry {
public:
    enum VertexFormat : std::uint32_t {
        kVertexFormatXYZCT = 0,
        kVertexFormatXYZfNCT = 1,
        kVertexFormatXYZuNCT = 2,
        kVertexFormatXYZfNCT2 = 3,
        kVertexFormatXYZfNCT3 = 5,
        kVertexFormatXYZuNCT3 = 6,
        kVertexFormatXYZfNCT4 = 7,
        kVertexFormatXYZfNCTS = 9,
        kVertexFormatXYZuNCTS = 10,
    };

    explicit KQMeshGeometry(std::uint32_t memoryBlock);

    void SetUserValue(std::uint32_t value) { mUserValue = value; }
    std::uint32_t GetUserValue() const { return mUserValue; }
    void SetUVSetCount(std::uint32_t count) { mUVSetCount = count; }
    std::uint32_t GetUVSetCount() const { return mUVSetCount; }
    std::uint32_t GetNumberOfVertices() const { return mVertexCount; }
    std::uint32_t GetNumberOfTriangles() const { return mTriangleCount; }
    const KQBoundingSphere& GetBoundingSphere() const { return mBoundingSphere; }
    void SetBoundingSphere(const KQBoundingSphere& sphere) { mBoundingSphere = sphere; }
    bool HasTangents() const { return GetTangentBuffer() != nullptr; }

    // Fills the geometry from loader data: vertexCount vertices at the source format's
    // stride and triangleCount x 3 indices. Refused (false, nothing made, a line on channel
    // 0) for a source format other than 0, 1, 3, 5, 7, 9, for
    // no vertices, or for an index at or past vertexCount. Formats 3 and 7 lose their last
    // texture set, with two lines on the artists' channel.
    bool Initialize(std::uint32_t userValue, std::uint32_t sourceFormat, std::uint32_t uvSetCount,
                    std::uint32_t vertexCount, std::uint32_t triangleCount, const void* vertices,
                    const std::uint16_t* indices, const KQBoundingSphere& sphere);

    // Room for the vertices of the current format / three indices a triangle.
    bool CreateVertexBuffer(std::uint32_t vertexCount);
    bool CreateIndexBuffer(std::uint32_t triangleCount);
    // Tangent frames for formats 2, 6 and 10 (format 0 gets none); once.
    void BuildTangents();
    // From the positions; a zero sphere at the origin without vertices.
    void UpdateBoundingSphere();

    // The stored bytes of vertex i (null when out of range or no buffer); the tangent pair.
    std::uint8_t* GetVertexData(std::uint32_t i) const;
    const std::uint32_t* GetTangentData(std::uint32_t i) const;

    KQVector3 GetPosition(std::uint32_t i) const;
    void SetPosition(std::uint32_t i, const KQVector3& position);
    // Format 0 has no normal: (0, 0, 0).
    KQVector3 GetNormal(std::uint32_t i) const;
    // Normalises the caller's vector first, whatever the format.
    void SetNormal(std::uint32_t i, KQVector3& normal);
    std::uint32_t GetVertexColor(std::uint32_t i) const;
    void SetVertexColor(std::uint32_t i, const KQColor& color);
    void SetVertexColorRaw(std::uint32_t i, std::uint32_t color);
    void SetVertexAlpha(std::uint32_t i, float alpha);
    void SetAllVertexColors(const KQColor& color);
    void SetAllVertexColorsRaw(std::uint32_t color);
    void SetAllVertexAlpha(float alpha);
    // Formats 5 and 6 have sets 0-2, the others set 0 only.
    KQVector2 GetTextureCoordinate(std::uint32_t i, std::uint32_t set) const;
    void SetTextureCoordinate(std::uint32_t i, const KQVector2& uv, std::uint32_t set);
    void SetTextureCoordinate(std::uint32_t i, float u, float v, std::uint32_t set);
    // Formats 9 and 10; slot 0-2.
    std::uint16_t GetBoneIndex(std::uint32_t i, std::uint32_t slot) const;
    void SetBoneIndex(std::uint32_t i, std::uint32_t slot, std::uint16_t index);
    float GetBoneWeight(std::uint32_t i, std::uint32_t slot) const;
    void SetBoneWeight(std::uint32_t i, std::uint32_t slot, float weight);
    void SetBoneWeightAndIndex(std::uint32_t i, std::uint32_t slot, float weight, std::uint16_t index);

    // Index k of 3 x the triangle count; a value at or past the vertex count is refused.
    std::uint16_t GetIndex(std::uint32_t k) const;
    void SetIndex(std::uint32_t k, std::uint16_t value);
    void GetTriangle(std::uint32_t t, std::uint16_t& a, std::uint16_t& b, std::uint16_t& c) const;
    void SetTriangle(std::uint32_t t, std::uint16_t a, std::uint16_t b, std::uint16_t c);
    const std::uint16_t* GetIndexData() const;

    std::uint32_t GetMemorySize() const override { return sizeof(KQMeshGeometry) + static_cast<std::uint32_t>(GetName().capacity()); }

    // Byte offsets of a format's fields; -1 where the format has none.
    struct Layout {
        std::int32_t normal = -1;
        bool packedNormal = false;
        std::int32_t color = -1;
        std::int32_t uv[3] = {-1, -1, -1};
        std::int32_t boneIndices = -1;
        std::int32_t boneWeights = -1;
    };
    static const Layout& GetLayout(std::uint32_t format);

private:
    std::uint8_t* Field(std::uint32_t i, std::int32_t offset, std::uint32_t bytes) const;

    std::uint32_t mUserValue = 4;
    std::uint32_t mUVSetCount = 0;
    std::uint32_t mVertexCount = 0;
    std::uint32_t mTriangleCount = 0;
    KQBoundingSphere mBoundingSphere;
};
