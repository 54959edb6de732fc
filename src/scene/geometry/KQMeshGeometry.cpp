/*
 * Converts loader vertices into the stored layouts and gives checked access to the vertices,
 * indices and tangents held in pooled buffers. Initialize validates its input, picks the stored
 * format, allocates, then copies format 0 whole or writes other formats through the same setters
 * that later edits use. Those setters take a field's offset from GetLayout and its address from
 * Field, which relies on GetVertexData. Format and counts are shared state, so the format must be
 * set before the vertex buffer is created, and vertices must exist before SetIndex accepts a
 * value. BuildTangents needs both buffers and feeds them to KQUtilTangent.
 */
#include "scene/geometry/KQMeshGeometry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "scene/geometry/KQUtilTangent.h"

// Read when BuildTangents runs, so a change affects only geometries whose tangents have not been
// built yet.
bool gTangentReshare = false;
std::int32_t gMeshPrecompileMinSize = 2540;
bool gStripEnable = false;

namespace {

constexpr std::uint16_t kArtistChannel = 2;

// Packs one component as a two's complement field of the given width. With scale 1023 and 11 bits,
// -0.5 scales to -511.5, truncates to -511 and is masked to 1537.
std::int32_t Field(float value, float scale, std::uint32_t bits) {
    // Truncation toward zero; values outside -1..1 are held to the field's range.
    float scaled = value * scale;
    // The negated comparison is also true for NaN, which therefore becomes -scale. Without it NaN
    // would reach the integer cast, whose result is undefined.
    if (!(scaled >= -scale)) scaled = -scale;
    if (scaled > scale) scaled = scale;
    return static_cast<std::int32_t>(scaled) & static_cast<std::int32_t>((1u << bits) - 1u);
}

// Reverses Field for a word whose wanted bits were shifted down to bit 0; higher bits are masked
// away, so callers need not clear them.
float Unfield(std::uint32_t word, std::uint32_t bits, float scale) {
    std::int32_t value = static_cast<std::int32_t>(word & ((1u << bits) - 1u));
    // Sign extension: 1537 in 11 bits has bit 10 set, so 2048 is taken off, giving -511 and then
    // about -0.4995. Truncation in Field makes the round trip lossy.
    if (value & (1 << (bits - 1))) value -= 1 << bits;
    return static_cast<float>(value) / scale;
}

bool IsSourceFormat(std::uint32_t format) {
    return format == 0 || format == 1 || format == 3 || format == 5 || format == 7 || format == 9;
}

// Call it with an input format that Initialize has accepted. Formats 3 and 7 map to the same
// result as their reduced forms 1 and 5, and whatever is not listed falls to 0.
std::uint32_t StoredFormat(std::uint32_t source) {
    switch (source) {
        case 1: case 3: return 2;
        case 5: case 7: return 6;
        case 9: return 10;
        default: return 0;
    }
}

// Copying through memcpy lets p have any alignment, which a cast pointer would not. T must be
// trivially copyable and exactly as large as the stored field.
template <typename T>
T Read(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void Write(std::uint8_t* p, const T& value) {
    std::memcpy(p, &value, sizeof value);
}

}  // namespace

// Field returns masked, non-negative values, so the three parts can be joined with OR without a
// sign bit spilling into a neighbour. The normal (0, 0, 1) gives 511 << 22, which is 0x7FC00000.
std::uint32_t KQPackNormal(const KQVector3& n) {
    return static_cast<std::uint32_t>(Field(n.x, 1023.0f, 11)) | static_cast<std::uint32_t>(Field(n.y, 1023.0f, 11)) << 11 |
           static_cast<std::uint32_t>(Field(n.z, 511.0f, 10)) << 22;
}

KQVector3 KQUnpackNormal(std::uint32_t packed) {
    return KQVector3(Unfield(packed, 11, 1023.0f), Unfield(packed >> 11, 11, 1023.0f), Unfield(packed >> 22, 10, 511.0f));
}

// The static tables are built once and returned by reference. Formats 3, 4, 7 and 8 have empty
// entries, and numbers from 11 up get kNone, so a lookup never reads past the table and the -1
// offsets make accessors refuse. Formats 3 and 7 need no entry because Initialize turns them into
// 1 and 5 before asking for a layout.
const KQMeshGeometry::Layout& KQMeshGeometry::GetLayout(std::uint32_t format) {
    static const Layout kNone;
    static const Layout kLayouts[11] = {
        /* 0 */ {-1, false, 12, {16, -1, -1}, -1, -1},
        /* 1 */ {12, false, 24, {28, -1, -1}, -1, -1},
        /* 2 */ {12, true, 16, {20, -1, -1}, -1, -1},
        /* 3 */ {},
        /* 4 */ {},
        /* 5 */ {12, false, 24, {28, 36, 44}, -1, -1},
        /* 6 */ {12, true, 16, {20, 28, 36}, -1, -1},
        /* 7 */ {},
        /* 8 */ {},
        /* 9 */ {12, false, 24, {28, -1, -1}, 36, 44},
        /* 10 */ {12, true, 16, {20, -1, -1}, 28, 36},
    };
    return format < 11 ? kLayouts[format] : kNone;
}

// Starting at format 2 lets CreateVertexBuffer be called directly, without Initialize having
// chosen a format first.
KQMeshGeometry::KQMeshGeometry(std::uint32_t memoryBlock) : KQGeometry(memoryBlock) { SetVertexFormat(2); }

// Two checks guard the address: i against this geometry's own count, since a pooled buffer may
// hold other data after it, and the end of the vertex against the buffer size.
std::uint8_t* KQMeshGeometry::GetVertexData(std::uint32_t i) const {
    plat::GfxBuffer* buffer = GetVertexBuffer();
    if (!KQVERIFY(buffer != nullptr) || !KQVERIFY(i < mVertexCount)) return nullptr;
    const std::uint64_t stride = VertexSize(GetVertexFormat());
    // The start is counted in vertices, not bytes, so it is added to i before multiplying. With
    // start 100, i 2 and a 28-byte stride the offset is 2856. The 64-bit arithmetic keeps a large
    // start from wrapping past the size check.
    const std::uint64_t offset = (static_cast<std::uint64_t>(GetVertexStart()) + i) * stride;
    if (!KQVERIFY(offset + stride <= buffer->GetSize())) return nullptr;
    return buffer->GetData() + offset;
}

// Gives the address of a field inside vertex i, or null when the format lacks the field, the
// vertex is not available, or the field would run over the stride into the next vertex. The
// negative offset must be tested first, because the later unsigned cast would turn it into a huge
// number.
std::uint8_t* KQMeshGeometry::Field(std::uint32_t i, std::int32_t offset, std::uint32_t bytes) const {
    if (offset < 0) return nullptr;
    std::uint8_t* vertex = GetVertexData(i);
    if (!vertex || static_cast<std::uint32_t>(offset) + bytes > VertexSize(GetVertexFormat())) return nullptr;
    return vertex + offset;
}

// Absence is an ordinary answer here, since a geometry may have no tangents, so the checks are
// plain tests without KQVERIFY. Each vertex takes 8 bytes, counted from the tangent start.
const std::uint32_t* KQMeshGeometry::GetTangentData(std::uint32_t i) const {
    plat::GfxBuffer* buffer = GetTangentBuffer();
    if (!buffer || i >= mVertexCount) return nullptr;
    const std::uint64_t offset = (static_cast<std::uint64_t>(GetTangentStart()) + i) * 8u;
    if (offset + 8u > buffer->GetSize()) return nullptr;
    return reinterpret_cast<const std::uint32_t*>(buffer->GetData() + offset);
}

bool KQMeshGeometry::CreateVertexBuffer(std::uint32_t vertexCount) {
    // The count is cleared before allocating and set only on success. After a failure the
    // accessors therefore refuse every vertex instead of trusting a stale count.
    mVertexCount = 0;
    if (!AllocateVertices(GetVertexFormat(), vertexCount)) return false;
    mVertexCount = vertexCount;
    return true;
}

bool KQMeshGeometry::CreateIndexBuffer(std::uint32_t triangleCount) {
    // Same order as for vertices: a failed allocation leaves zero triangles, so GetIndex and
    // SetIndex refuse each k.
    mTriangleCount = 0;
    if (!AllocateIndices(triangleCount * 3)) return false;
    mTriangleCount = triangleCount;
    return true;
}

bool KQMeshGeometry::Initialize(std::uint32_t userValue, std::uint32_t sourceFormat, std::uint32_t uvSetCount,
                                std::uint32_t vertexCount, std::uint32_t triangleCount, const void* vertices,
                                const std::uint16_t* indices, const KQBoundingSphere& sphere) {
    // Everything is checked before anything is made: a refused geometry holds no buffers.
    if (!IsSourceFormat(sourceFormat)) {
        // A model file from a mod must not stop the game: the text goes to the log, not to
        // the fatal-error handler.
        KQChannelLine(0, "KQGeometry: Geometry format is invalid. Perhaps it was loaded from an old format? (format ",
                      sourceFormat, ", ", GetName().c_str(), ")");
        return false;
    }
    // Indices are 16 bits wide, so vertices beyond 65536 could not be addressed. The triangle
    // limit keeps triangleCount * 3 within 32 bits: 0x55555555 * 3 is exactly 0xFFFFFFFF. Zero
    // triangles are allowed, and then indices may be null.
    if (vertexCount == 0 || vertexCount > 65536u || !vertices || (triangleCount != 0 && !indices) ||
        triangleCount > 0x55555555u) {
        KQChannelLine(0, "KQGeometry: no vertices or indices in ", GetName().c_str());
        return false;
    }
    // The indices are later copied in one block without going through SetIndex, so this loop is
    // what guarantees that each stored one refers to an existing vertex.
    for (std::uint64_t k = 0; k < static_cast<std::uint64_t>(triangleCount) * 3u; ++k) {
        if (indices[k] >= vertexCount) {
            KQChannelLine(0, "KQGeometry: index ", indices[k], " past the ", vertexCount, " vertices of ",
                          GetName().c_str());
            return false;
        }
    }
    mUserValue = userValue;
    // Taken before formats 3 and 7 are reduced. A format 3 vertex still occupies 44 bytes in the
    // input although it is then read with the 36-byte layout of format 1; using the reduced size
    // would misplace every vertex after the first.
    const std::uint32_t sourceStride = VertexSize(sourceFormat);
    if (sourceFormat == 3 || sourceFormat == 7) {
        KQChannelText(kArtistChannel, "ARTIST_OUT: ",
                      "Detected a vertex format for a mix map that does not contain the correct number of texture "
                      "channels!\n");
        KQChannelText(kArtistChannel, "ARTIST_OUT: ", "The offending geometry's name : ", GetName().c_str(), "\n");
        // The last texture set is dropped: the vertices are read at their own stride and
        // stored as the format without it.
        uvSetCount = sourceFormat == 3 ? 1 : 3;
        sourceFormat = sourceFormat == 3 ? 1 : 5;
    }
    // Must come before CreateVertexBuffer, which allocates for the current format, and before the
    // setters below, which look up their offsets by it.
    SetVertexFormat(StoredFormat(sourceFormat));
    // The caller's count is kept as given except for formats 3 and 7. The texture accessors do not
    // consult it; they go by the layout's offsets.
    mUVSetCount = uvSetCount;
    if (!CreateVertexBuffer(vertexCount)) return false;

    const auto* source = static_cast<const std::uint8_t*>(vertices);
    // Input and stored layout are the same 24 bytes for format 0, so one block copy is enough. The
    // other formats need their normals packed and so go vertex by vertex.
    if (sourceFormat == 0) {
        std::uint8_t* first = GetVertexData(0);
        if (first) std::memcpy(first, source, static_cast<std::size_t>(vertexCount) * 24u);
    } else {
        // This layout describes the input only. The setters find the destination offsets
        // themselves from the stored format: for format 5, set 1 is read at 36 and written at 28.
        const Layout& in = GetLayout(sourceFormat);
        for (std::uint32_t i = 0; i < vertexCount; ++i) {
            const std::uint8_t* v = source + static_cast<std::size_t>(i) * sourceStride;
            SetPosition(i, Read<KQVector3>(v));
            // A local copy is needed because SetNormal changes the vector it is handed, and the
            // caller's data must stay untouched.
            KQVector3 normal = Read<KQVector3>(v + in.normal);
            SetNormal(i, normal);
            SetVertexColorRaw(i, Read<std::uint32_t>(v + in.color));
            for (std::uint32_t set = 0; set < 3; ++set) {
                if (in.uv[set] >= 0) SetTextureCoordinate(i, Read<KQVector2>(v + in.uv[set]), set);
            }
            // Weights are 4 bytes apart and indices 2 bytes apart. Slot 2 of a format 9 vertex is
            // read at 52 and 40.
            if (sourceFormat == 9) {
                for (std::uint32_t slot = 0; slot < 3; ++slot) {
                    SetBoneWeightAndIndex(i, slot, Read<float>(v + in.boneWeights + 4 * slot),
                                          Read<std::uint16_t>(v + in.boneIndices + 2 * slot));
                }
            }
        }
    }
    if (triangleCount != 0) {
        if (!CreateIndexBuffer(triangleCount)) return false;
        // CreateIndexBuffer has just set mTriangleCount, which GetIndexData uses for its size
        // check, so the order matters. Three 16-bit indices make 6 bytes a triangle.
        std::memcpy(const_cast<std::uint16_t*>(GetIndexData()), indices, static_cast<std::size_t>(triangleCount) * 6u);
    }
    mBoundingSphere = sphere;
    return true;
}

// Builds the tangents only if none exist, so later edits to positions, normals or texture
// coordinates do not refresh them. Vertices are read back through the getters, which means the
// tangents come from the unpacked normals that are really stored.
void KQMeshGeometry::BuildTangents() {
    if (!GetIndexBuffer() || !GetVertexBuffer() || GetTangentBuffer()) return;
    const std::uint32_t format = GetVertexFormat();
    if (format != 2 && format != 6 && format != 10) {
        KQASSERT(format == 0);  // format 0 has no normals and gets no tangents
        return;
    }
    if (!AllocateTangents(mVertexCount)) return;
    std::vector<KQTangentVertex> records(mVertexCount);
    for (std::uint32_t i = 0; i < mVertexCount; ++i) {
        const KQVector2 uv = GetTextureCoordinate(i, 0);
        records[i] = KQTangentVertex{GetPosition(i), GetNormal(i), uv.x, uv.y};
    }
    std::vector<KQTangentFrame> frames;
    // Only texture set 0 takes part. The null argument says that per-triangle results are not
    // wanted, and frames comes back with one entry per vertex.
    KQUtilTangent::GenerateTangentSpace(GetIndexData(), mTriangleCount * 3, records.data(), mVertexCount, frames,
                                        nullptr, gTangentReshare);
    plat::GfxBuffer* buffer = GetTangentBuffer();
    for (std::uint32_t i = 0; i < mVertexCount; ++i) {
        const std::uint64_t offset = (static_cast<std::uint64_t>(GetTangentStart()) + i) * 8u;
        if (offset + 8u > buffer->GetSize()) break;
        // Only s and t are stored; the frame's n is dropped.
        const std::uint32_t words[2] = {KQPackNormal(frames[i].s), KQPackNormal(frames[i].t)};
        std::memcpy(buffer->GetData() + offset, words, sizeof words);
    }
}

void KQMeshGeometry::UpdateBoundingSphere() {
    // GetVertexData(0) is tested as well as the count, because its result is handed on as the
    // start of the point array.
    if (mVertexCount == 0 || !GetVertexBuffer() || !GetVertexData(0)) {
        mBoundingSphere = KQBoundingSphere();
        return;
    }
    // The position is at offset 0 in every stored format, so stepping by the vertex stride visits
    // one position after another without copying them out.
    mBoundingSphere.FromPoints(static_cast<int>(mVertexCount), reinterpret_cast<const KQVector3*>(GetVertexData(0)),
                               static_cast<int>(VertexSize(GetVertexFormat())));
}

KQVector3 KQMeshGeometry::GetPosition(std::uint32_t i) const {
    const std::uint8_t* p = Field(i, 0, 12);
    return p ? Read<KQVector3>(p) : KQVector3(0.0f, 0.0f, 0.0f);
}

void KQMeshGeometry::SetPosition(std::uint32_t i, const KQVector3& position) {
    if (std::uint8_t* p = Field(i, 0, 12)) Write(p, position);
}

// The byte count passed to Field has to follow the stored form, 4 for a packed word and 12 for
// three floats.
KQVector3 KQMeshGeometry::GetNormal(std::uint32_t i) const {
    const Layout& layout = GetLayout(GetVertexFormat());
    const std::uint8_t* p = Field(i, layout.normal, layout.packedNormal ? 4 : 12);
    if (!p) return KQVector3(0.0f, 0.0f, 0.0f);
    return layout.packedNormal ? KQUnpackNormal(Read<std::uint32_t>(p)) : Read<KQVector3>(p);
}

// Works on the caller's vector before looking at the format, so the argument is changed even when
// format 0 then stores nothing.
void KQMeshGeometry::SetNormal(std::uint32_t i, KQVector3& normal) {
    // A zero (or not finite) normal from a file stays as it is: it has no direction.
    if (normal.LengthSquared() >= FLT_EPSILON_SQUARED) normal.Normalize();
    const Layout& layout = GetLayout(GetVertexFormat());
    if (layout.normal < 0) return;
    std::uint8_t* p = Field(i, layout.normal, layout.packedNormal ? 4 : 12);
    if (!p) return;
    if (layout.packedNormal) Write(p, KQPackNormal(normal));
    else Write(p, normal);
}

std::uint32_t KQMeshGeometry::GetVertexColor(std::uint32_t i) const {
    const std::uint8_t* p = Field(i, GetLayout(GetVertexFormat()).color, 4);
    return p ? Read<std::uint32_t>(p) : 0u;
}

void KQMeshGeometry::SetVertexColorRaw(std::uint32_t i, std::uint32_t color) {
    std::uint8_t* p = Field(i, GetLayout(GetVertexFormat()).color, 4);
    if (KQVERIFY(p != nullptr)) Write(p, color);
}

void KQMeshGeometry::SetVertexColor(std::uint32_t i, const KQColor& color) { SetVertexColorRaw(i, color.ToARGB()); }

// Reads the colour, keeps its low 24 bits and replaces the top byte: 0x80FF0000 with an alpha byte
// of 0x40 becomes 0x40FF0000. For a vertex that cannot be reached the read gives 0 and the write
// is refused.
void KQMeshGeometry::SetVertexAlpha(std::uint32_t i, float alpha) {
    SetVertexColorRaw(i, (GetVertexColor(i) & 0x00FFFFFFu) | std::uint32_t{KQColor::ChannelByte(alpha)} << 24);
}

void KQMeshGeometry::SetAllVertexColors(const KQColor& color) {
    for (std::uint32_t i = 0; i < mVertexCount; ++i) SetVertexColor(i, color);
}

void KQMeshGeometry::SetAllVertexColorsRaw(std::uint32_t color) {
    for (std::uint32_t i = 0; i < mVertexCount; ++i) SetVertexColorRaw(i, color);
}

void KQMeshGeometry::SetAllVertexAlpha(float alpha) {
    for (std::uint32_t i = 0; i < mVertexCount; ++i) SetVertexAlpha(i, alpha);
}

KQVector2 KQMeshGeometry::GetTextureCoordinate(std::uint32_t i, std::uint32_t set) const {
    const Layout& layout = GetLayout(GetVertexFormat());
    // The test on set must come first, since the second half indexes a three-entry array with it.
    if (!KQVERIFY(set < 3 && layout.uv[set] >= 0)) return KQVector2(0.0f, 0.0f);
    const std::uint8_t* p = Field(i, layout.uv[set], 8);
    return p ? Read<KQVector2>(p) : KQVector2(0.0f, 0.0f);
}

void KQMeshGeometry::SetTextureCoordinate(std::uint32_t i, const KQVector2& uv, std::uint32_t set) {
    const Layout& layout = GetLayout(GetVertexFormat());
    if (!KQVERIFY(set < 3 && layout.uv[set] >= 0)) return;
    if (std::uint8_t* p = Field(i, layout.uv[set], 8)) Write(p, uv);
}

void KQMeshGeometry::SetTextureCoordinate(std::uint32_t i, float u, float v, std::uint32_t set) {
    SetTextureCoordinate(i, KQVector2(u, v), set);
}

std::uint16_t KQMeshGeometry::GetBoneIndex(std::uint32_t i, std::uint32_t slot) const {
    if (!KQVERIFY(slot < 3)) return 0;
    const std::uint8_t* p = Field(i, GetLayout(GetVertexFormat()).boneIndices + static_cast<std::int32_t>(2 * slot), 2);
    // The layout has to be tested here as well as p. Without bone indices the base is -1, and slot
    // 1 turns that into offset 1, which Field accepts; the bytes found there would be part of the
    // position.
    return GetLayout(GetVertexFormat()).boneIndices >= 0 && p ? Read<std::uint16_t>(p) : 0;
}

void KQMeshGeometry::SetBoneIndex(std::uint32_t i, std::uint32_t slot, std::uint16_t index) {
    // Rejecting a missing field before adding the slot offset matters more than in the getter: -1
    // plus 2 would be a valid offset, and the write would damage the position.
    if (!KQVERIFY(slot < 3) || GetLayout(GetVertexFormat()).boneIndices < 0) return;
    if (std::uint8_t* p = Field(i, GetLayout(GetVertexFormat()).boneIndices + static_cast<std::int32_t>(2 * slot), 2)) {
        Write(p, index);
    }
}

float KQMeshGeometry::GetBoneWeight(std::uint32_t i, std::uint32_t slot) const {
    if (!KQVERIFY(slot < 3) || GetLayout(GetVertexFormat()).boneWeights < 0) return 0.0f;
    const std::uint8_t* p = Field(i, GetLayout(GetVertexFormat()).boneWeights + static_cast<std::int32_t>(4 * slot), 4);
    return p ? Read<float>(p) : 0.0f;
}

void KQMeshGeometry::SetBoneWeight(std::uint32_t i, std::uint32_t slot, float weight) {
    if (!KQVERIFY(slot < 3) || GetLayout(GetVertexFormat()).boneWeights < 0) return;
    if (std::uint8_t* p = Field(i, GetLayout(GetVertexFormat()).boneWeights + static_cast<std::int32_t>(4 * slot), 4)) {
        Write(p, weight);
    }
}

void KQMeshGeometry::SetBoneWeightAndIndex(std::uint32_t i, std::uint32_t slot, float weight, std::uint16_t index) {
    SetBoneWeight(i, slot, weight);
    SetBoneIndex(i, slot, index);
}

// Checks the whole index range of this geometry against the buffer at once, so callers with a
// non-null result need only keep k below three times the triangle count. The start is counted in
// indices, 2 bytes each.
const std::uint16_t* KQMeshGeometry::GetIndexData() const {
    plat::GfxBuffer* buffer = GetIndexBuffer();
    if (!buffer) return nullptr;
    const std::uint64_t offset = static_cast<std::uint64_t>(GetIndexStart()) * 2u;
    if (offset + static_cast<std::uint64_t>(mTriangleCount) * 6u > buffer->GetSize()) return nullptr;
    return reinterpret_cast<const std::uint16_t*>(buffer->GetData() + offset);
}

std::uint16_t KQMeshGeometry::GetIndex(std::uint32_t k) const {
    const std::uint16_t* data = GetIndexData();
    if (!KQVERIFY(data != nullptr) || !KQVERIFY(k < mTriangleCount * 3)) return 0;
    return data[k];
}

// Values are compared with the current vertex count, so the vertices must be created first. The
// const_cast is needed because GetIndexData hands out a read-only pointer.
void KQMeshGeometry::SetIndex(std::uint32_t k, std::uint16_t value) {
    const std::uint16_t* data = GetIndexData();
    if (!KQVERIFY(data != nullptr) || !KQVERIFY(k < mTriangleCount * 3) || !KQVERIFY(value < mVertexCount)) return;
    const_cast<std::uint16_t*>(data)[k] = value;
}

void KQMeshGeometry::GetTriangle(std::uint32_t t, std::uint16_t& a, std::uint16_t& b, std::uint16_t& c) const {
    a = GetIndex(3 * t);
    b = GetIndex(3 * t + 1);
    c = GetIndex(3 * t + 2);
}

// Triangle 2 covers indices 6, 7 and 8. Each corner is checked by itself, so a refused value
// leaves its old index in place while the other two are still written.
void KQMeshGeometry::SetTriangle(std::uint32_t t, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    SetIndex(3 * t, a);
    SetIndex(3 * t + 1, b);
    SetIndex(3 * t + 2, c);
}
