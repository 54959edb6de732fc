/*
 * Builds typed reads on top of the checked stream reader and defines the state that the file
 * loaders share. Single floats and small groups pass through CheckFinite, longer runs through
 * FiniteRecords, and both report by way of Fail. A failure sticks, so a caller can read several
 * fields in a row and test Ok() once, before using them.
 */
#include "assets/model/KQTokenReader.h"

#include <cmath>
#include <cstring>
#include <string>

KQTokenFileState gTokenFileState;
float gQOBLoadTime = 0.0f;
bool gTangentEnable = false;

KQMatrix33 KQTokenMatrix::GetUnscaledRotation() const {
    KQMatrix33 rotation;
    for (int row = 0; row < 3; ++row) {
        const KQVector3 axis = GetAxis(row);
        const float length = std::sqrt(axis.LengthSquared());
        // A row of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A squared length that
        // overflows to infinity takes the zero branch too, so such a row becomes zero.
        const float inverse = length > 0.0f && std::isfinite(length) ? 1.0f / length : 0.0f;
        rotation(row, 0) = axis.x * inverse;
        rotation(row, 1) = axis.y * inverse;
        rotation(row, 2) = axis.z * inverse;
    }
    return rotation;
}

// mFile must stay declared before mReader, which is built from its characters.
KQTokenReader::KQTokenReader(std::istream& in, const char* file) : mFile(file ? file : ""), mReader(in, mFile.c_str()) {}

std::string KQTokenReader::String() {
    // Going through CStr ends the result at the first zero byte, even when the stored length is
    // greater.
    const KQString text = mReader.Text(65534);
    return Ok() ? std::string(text.CStr()) : std::string();
}

bool KQTokenReader::CheckFinite(const float* values, int count, const char* what) {
    for (int i = 0; i < count; ++i) {
        if (std::isfinite(values[i])) continue;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[i], sizeof bits);
        const std::string line = std::string(what ? what : "float") + " not finite; bits";
        Fail(line.c_str(), bits);
        return false;
    }
    return true;
}

float KQTokenReader::Float(const char* what) {
    const float value = mReader.Get<float>();
    return CheckFinite(&value, 1, what) ? value : 0.0f;
}

// One bad component discards both, so a caller does not get half a pair.
KQVector2 KQTokenReader::Pair(const char* what) {
    float v[2] = {0, 0};
    mReader.Bytes(v, sizeof v);
    if (!CheckFinite(v, 2, what)) return KQVector2(0.0f, 0.0f);
    return KQVector2(v[0], v[1]);
}

KQVector3 KQTokenReader::Vector(const char* what) {
    float v[3] = {0, 0, 0};
    mReader.Bytes(v, sizeof v);
    if (!CheckFinite(v, 3, what)) return KQVector3(0.0f, 0.0f, 0.0f);
    return KQVector3(v[0], v[1], v[2]);
}

KQColor KQTokenReader::Colour(const char* what) {
    float c[4] = {0, 0, 0, 0};
    mReader.Bytes(c, sizeof c);
    if (!CheckFinite(c, 4, what)) return KQColor(0.0f, 0.0f, 0.0f, 0.0f);
    return KQColor(c[0], c[1], c[2], c[3]);
}

KQTokenGuid KQTokenReader::Guid() {
    KQTokenGuid guid{};
    mReader.Bytes(guid.data(), guid.size());
    return guid;
}

KQTokenMatrix KQTokenReader::Matrix(const char* what) {
    KQTokenMatrix matrix;
    mReader.Bytes(matrix.m, sizeof matrix.m);
    // The fallback is the identity matrix, not twelve zeros.
    if (!CheckFinite(matrix.m, 12, what)) return KQTokenMatrix();
    return matrix;
}

// out must have room for records * recordBytes bytes. After a failure it may still hold the raw
// values, so callers test Ok() before using them.
void KQTokenReader::FiniteRecords(void* out, std::uint64_t records, std::uint32_t recordBytes, std::uint32_t floats,
                                  const char* what) {
    if (!Ok() || records == 0) return;
    if (std::uint64_t{floats} * sizeof(float) > recordBytes) {
        Fail(what, recordBytes);
        return;
    }
    mReader.Bytes(out, records * recordBytes);
    if (!Ok()) return;
    const auto* bytes = static_cast<const std::uint8_t*>(out);
    for (std::uint64_t r = 0; r < records; ++r) {
        for (std::uint32_t f = 0; f < floats; ++f) {
            float value;
            // Copied because a record size need not keep floats aligned. With 32-byte records,
            // float 1 of record 2 starts at byte 2 * 32 + 4 = 68.
            std::memcpy(&value, bytes + r * recordBytes + f * sizeof(float), sizeof value);
            if (std::isfinite(value)) continue;
            const std::string line = std::string(what) + " not finite; record";
            Fail(line.c_str(), r);
            return;
        }
    }
}

bool KQTokenReader::ChunkHeader(KQChunkHeader& header) {
    header.size = U32();
    header.type = U32();
    header.version = U32();
    header.name = String();
    if (Ok() && header.size > Left()) Fail("chunk body longer than the file; bytes", header.size);
    return Ok();
}

std::uint32_t KQTokenReader::CountU32(std::uint32_t recordBytes, std::uint32_t most, const char* what) {
    return mReader.Count<std::uint32_t>(recordBytes, most, what);
}

// With 100 bytes left and 16-byte records, 6 passes (96 bytes) and 7 fails (112). The product is
// taken in 64 bits so that a large count cannot wrap past the test.
std::uint32_t KQTokenReader::CountLong(std::uint32_t recordBytes, std::uint32_t most, const char* what) {
    const std::int32_t count = Long();
    if (!Ok() || count <= 0) return 0;
    const auto value = static_cast<std::uint32_t>(count);
    if (value > most || std::uint64_t{value} * recordBytes > Left()) Fail(what, value);
    return Ok() ? value : 0;
}

void KQTokenLower(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}
