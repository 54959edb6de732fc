/*
 * Turns raw bytes into typed values, with each read ending in Take, the one place that checks the
 * bounds and moves the offset. The larger readers are built from the smaller ones and so share one
 * failure flag, which is never set back to true here. Callers may therefore read a run of fields
 * and test Ok once at the end, before using the values.
 */
#include "assets/converted/KQConvertedReader.h"

#include <cmath>

const std::uint8_t* KQConvertedReader::Take(std::size_t n) {
    // Comparing with the remainder avoids the overflow that mOffset + n could have, and the offset
    // never passes the size, so the subtraction cannot wrap. With size 10 and offset 8, asking for
    // 4 fails and the offset stays at 8.
    if (!mOk || n > mSize - mOffset) {
        mOk = false;
        return nullptr;
    }
    const std::uint8_t* at = mData + mOffset;
    mOffset += n;
    return at;
}

bool KQConvertedReader::Bytes(void* out, std::size_t n) {
    const std::uint8_t* at = Take(n);
    if (!at) {
        // Clearing the output gives callers who ignore the result zeros instead of uninitialized
        // memory.
        std::memset(out, 0, n);
        return false;
    }
    if (n != 0) std::memcpy(out, at, n);
    return true;
}

std::uint32_t KQConvertedReader::U32() {
    std::uint32_t value = 0;
    // Copying avoids an unaligned read, but keeps the host's byte order, so the host must be
    // little-endian like the file.
    Bytes(&value, 4);
    return value;
}

float KQConvertedReader::Float() {
    float value = 0.0f;
    Bytes(&value, 4);
    if (std::isfinite(value)) return value;
    mOk = false;
    return 0.0f;
}

KQString KQConvertedReader::String() {
    const std::uint32_t length = U32();
    if (length >= 65535u) {
        mOk = false;
        return KQString();
    }
    const std::uint8_t* at = Take(length);
    if (!at) return KQString();
    // Only a C string is passed on, so a zero byte inside the text ends it early, though the
    // offset has already moved past the full length.
    return KQString(std::string(reinterpret_cast<const char*>(at), length).c_str());
}

KQVector3 KQConvertedReader::Vector() {
    // Named locals fix the order of the reads; as constructor arguments they could be evaluated in
    // any order and swap the components.
    const float x = Float();
    const float y = Float();
    const float z = Float();
    return KQVector3(x, y, z);
}

KQQuat KQConvertedReader::Quat() {
    const float x = Float();
    const float y = Float();
    const float z = Float();
    const float w = Float();
    return KQQuat(x, y, z, w);
}

KQBoundingSphere KQConvertedReader::Sphere() {
    const KQVector3 centre = Vector();
    const float radius = Float();
    return KQBoundingSphere(centre, radius);
}

KQBoundbox KQConvertedReader::Box() {
    const KQVector3 low = Vector();
    const KQVector3 high = Vector();
    return KQBoundbox(low, high);
}

KQColor KQConvertedReader::Colour() {
    const float r = Float();
    const float g = Float();
    const float b = Float();
    const float a = Float();
    return KQColor(r, g, b, a);
}

KQTransform KQConvertedReader::Transform() {
    float values[13];
    Bytes(values, sizeof values);
    for (float value : values) {
        if (!std::isfinite(value)) mOk = false;
    }
    KQTransform transform;
    // On failure the default transform is returned, with no partly read values in it.
    if (!mOk) return transform;
    transform.SetRotation(KQMatrix33(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                     values[7], values[8]));
    transform.SetTranslation(KQVector3(values[9], values[10], values[11]));
    transform.SetScale(values[12]);
    return transform;
}

KQConvertedChunkHeader KQConvertedReader::ChunkHeader() {
    KQConvertedChunkHeader header;
    header.size = U32();
    Bytes(header.tag, 4);
    header.major = U32();
    header.minor = U32();
    return header;
}

bool KQConvertedReader::Count(std::uint32_t& count, std::size_t elementBytes, std::uint64_t limit) {
    count = U32();
    if (!mOk) return false;
    // Reaching the limit returns false but leaves Ok true, so callers must test the result itself.
    if (limit != 0 && count >= limit) return false;
    // The product is taken in 64 bits because a large count could wrap in 32. With 40 bytes left,
    // 3 elements of 16 need 48 and fail.
    if (elementBytes != 0 && static_cast<std::uint64_t>(count) * elementBytes > mSize - mOffset) {
        mOk = false;
        return false;
    }
    return true;
}
