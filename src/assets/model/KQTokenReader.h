// KQTokenReader: the binary token conventions of the level, model, object and navigation-mesh
// files (strings as a 32-bit length and the characters, raw little-endian numbers, 16-byte
// ids, 4x3 matrices) and the chunk header every section starts with. Every read is checked
// against the bytes left first, and every float read is a finite number: one that does not
// fit or is not fails the reader once, with a line naming the file and the field, and every
// later read answers zero. KQTokenFileState is what the headers
// of those files leave for the section readers that follow them.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>

#include "core/math/KQMatrix33.h"
#include "core/math/KQVector.h"
#include "frame/messages/VokStreamReader.h"
#include "render/KQColor.h"

using KQTokenGuid = std::array<std::uint8_t, 16>;

// Twelve floats: the rotation rows, then the translation.
struct KQTokenMatrix {
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

    KQVector3 GetAxis(int row) const { return KQVector3(m[3 * row], m[3 * row + 1], m[3 * row + 2]); }
    KQVector3 GetTranslation() const { return KQVector3(m[9], m[10], m[11]); }
    // The rotation rows, each divided by its own length (a zero row stays zero).
    KQMatrix33 GetUnscaledRotation() const;
};

struct KQChunkHeader {
    std::uint32_t size = 0;     // bytes of the body after the header
    std::uint32_t type = 0;
    std::uint32_t version = 0;  // read, not checked
    std::string name;
};

// Chunk types of the model and object files.
enum KQChunkType : std::uint32_t {
    kChunk_Material = 2,
    kChunk_Model = 3,
    kChunk_ModelAlt = 4,
    kChunk_GeometryList = 7,
    kChunk_MaterialList = 8,
    kChunk_ObjectList = 10,
    kChunk_Texture = 38,
    kChunk_ModelNode = 46,
    kChunk_ObjectNode = 47,
    kChunk_ObjectNodeAlt = 52,
    kChunk_GroupNode = 59,
    kChunk_DestructPart = 62,
};

class KQTokenReader {
public:
    // file names the stream in every failure line.
    KQTokenReader(std::istream& in, const char* file);

    bool Ok() const { return mReader.Ok(); }
    std::uint64_t Left() const { return mReader.Left(); }
    const char* GetFileName() const { return mFile.c_str(); }

    // A string shorter than 65535 characters.
    std::string String();
    std::int32_t Long() { return mReader.Get<std::int32_t>(); }
    std::uint32_t U32() { return mReader.Get<std::uint32_t>(); }
    std::uint16_t U16() { return mReader.Get<std::uint16_t>(); }
    // Floats and the records made of them must be finite numbers: one that is not fails the
    // reader with "<what> not finite; bits <its bits>" and answers zero (the defaults).
    float Float(const char* what = "float");
    bool Bool() { return mReader.Get<std::uint8_t>() != 0; }
    KQVector2 Pair(const char* what = "pair");
    KQVector3 Vector(const char* what = "vector");
    KQColor Colour(const char* what = "colour");
    KQTokenGuid Guid();
    KQTokenMatrix Matrix(const char* what = "matrix");
    void Bytes(void* out, std::uint64_t n) { mReader.Bytes(out, n); }
    // The one read of float runs: records of recordBytes each, read raw into out, whose
    // first floats values (a vertex's position, a point) must be finite numbers. One that
    // is not fails the reader with "<what> not finite; record <index>"; a record shorter
    // than its floats fails with what as well.
    void FiniteRecords(void* out, std::uint64_t records, std::uint32_t recordBytes, std::uint32_t floats,
                       const char* what);
    // The same of points: n vectors of three floats.
    void FiniteVectors(KQVector3* out, std::uint64_t n, const char* what) { FiniteRecords(out, n, 12, 3, what); }
    void Skip(std::uint64_t n) { mReader.Skip(n); }
    // Reads the last n bytes again from the next read on.
    void Back(std::uint64_t n) { mReader.Back(n); }
    // In the file order size, type, version, name; false when it does not fit.
    bool ChunkHeader(KQChunkHeader& header);

    // A count (u32 or long) of records of at least recordBytes each, refused when they
    // cannot fit in the bytes left or when it passes most; a long below 1 is 0. 0 after
    // a failure.
    std::uint32_t CountU32(std::uint32_t recordBytes, std::uint32_t most, const char* what);
    std::uint32_t CountLong(std::uint32_t recordBytes, std::uint32_t most, const char* what);
    // Fails the reader with "<file> - <what> <value> out of range, record not read".
    void Fail(const char* what, std::uint64_t value) { mReader.Fail(what, value); }

private:
    // Fails the reader at the first of the floats that is not finite; true when all are.
    bool CheckFinite(const float* values, int count, const char* what);

    std::string mFile;
    VokStreamReader mReader;
};

// Lower-cases ASCII letters in place.
void KQTokenLower(std::string& text);

// What the last model, object or map header read: the file version that selects every
// versioned record, the file's id (after a model section, the id of the model just read)
// and the export time (kept, not used).
struct KQTokenFileState {
    float version = 0.0f;
    KQTokenGuid guid{};
    std::uint32_t exportTime = 0;
};
extern KQTokenFileState gTokenFileState;

// The console variables "QOBLoadTime" (seconds spent in geometry lists, added up) and
// "tangentEnable" (every mesh geometry builds tangent data).
extern float gQOBLoadTime;
extern bool gTangentEnable;
