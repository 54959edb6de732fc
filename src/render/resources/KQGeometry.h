// KQGeometry: the renderer's record of one geometry of a model: its 16-byte id and 16-bit
// index (the key models share it by), name, vertex format and the vertex, index and
// tangent buffers it draws from, taken from the geometry registry's pools. Made by
// KQGeometryManager::CreateGeometry (a higher layer may derive its fuller geometry).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gfx/GfxDevice.h"
#include "render/KQComPtr.h"
#include "render/registry/KQRegisteredResource.h"

using KQResourceId = std::array<std::uint8_t, 16>;

class KQGeometry : public KQRegisteredResource<KQGeometry> {
public:
    static constexpr std::uint32_t kVertexFormatCount = 12;
    // Bytes of one vertex of a format 0 to 11; 0 for any other number (inline: every mesh
    // draw asks).
    static std::uint32_t VertexSize(std::uint32_t vertexFormat) {
        static constexpr std::uint32_t kSizes[kVertexFormatCount] = {24, 36, 28, 44, 36, 52, 44, 60, 52, 60, 52, 32};
        return vertexFormat < kVertexFormatCount ? kSizes[vertexFormat] : 0;
    }

    explicit KQGeometry(std::uint32_t memoryBlock) : KQRegisteredResource(memoryBlock) {}
    // Gives the buffers back; the memory counters of its block drop by what it took.
    ~KQGeometry() override;

    const KQResourceId& GetId() const { return mId; }
    void SetId(const KQResourceId& id) { mId = id; }
    std::uint16_t GetIndex() const { return mIndex; }
    void SetIndex(std::uint16_t index) { mIndex = index; }
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    std::uint32_t GetVertexFormat() const { return mVertexFormat; }

    // Takes the vertex buffer (vertexCount vertices of the format), the index buffer (three
    // 16-bit indices a triangle) and, with tangents, the tangent buffer (8 bytes a vertex)
    // from the geometry registry; asserts each one it does not get. False when one is missing.
    // The bytes taken are booked to the block's vertex (48), tangent (68) and index (38)
    // memory counters.
    bool AllocateBuffers(std::uint32_t vertexFormat, std::uint32_t vertexCount, std::uint32_t triangleCount,
                         bool tangents);
    // The same one buffer at a time (a derived geometry fills them in steps): each asserts
    // and answers false when the registry gives none.
    bool AllocateVertices(std::uint32_t vertexFormat, std::uint32_t vertexCount);
    bool AllocateIndices(std::uint32_t indexCount);
    bool AllocateTangents(std::uint32_t vertexCount);
    void SetVertexFormat(std::uint32_t vertexFormat) { mVertexFormat = vertexFormat; }
    plat::GfxBuffer* GetVertexBuffer() const { return mVertexBuffer.Get(); }
    std::uint32_t GetVertexStart() const { return mVertexStart; }
    plat::GfxBuffer* GetIndexBuffer() const { return mIndexBuffer.Get(); }
    std::uint32_t GetIndexStart() const { return mIndexStart; }
    plat::GfxBuffer* GetTangentBuffer() const { return mTangentBuffer.Get(); }
    std::uint32_t GetTangentStart() const { return mTangentStart; }

    std::uint32_t GetMemorySize() const override {
        return static_cast<std::uint32_t>(sizeof(KQGeometry) + mName.capacity());
    }

private:
    KQResourceId mId{};
    std::uint16_t mIndex = 0;
    std::string mName;
    std::uint32_t mVertexFormat = 0;
    KQComPtr<plat::GfxBuffer> mVertexBuffer;
    KQComPtr<plat::GfxBuffer> mIndexBuffer;
    KQComPtr<plat::GfxBuffer> mTangentBuffer;
    std::uint32_t mVertexStart = 0;
    std::uint32_t mIndexStart = 0;
    std::uint32_t mTangentStart = 0;
    // Bytes booked to the memory counters for each buffer.
    std::uint32_t mVertexBytes = 0;
    std::uint32_t mIndexBytes = 0;
    std::uint32_t mTangentBytes = 0;
};

inline std::string KQListingName(const KQGeometry& geometry) { return geometry.GetName(); }
