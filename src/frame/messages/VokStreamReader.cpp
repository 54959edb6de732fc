/*
 * Decodes values from a binary stream while keeping its own count of the bytes left. The
 * constructor takes that count once, and reads that go to the stream pass through Take, which
 * books the bytes before the stream is touched. A failure clears mOk for good, and later reads
 * then give zeros or empty values, so a caller can decode a whole record and test Ok at its end.
 * The two functions at the end write the form that CompactInt reads.
 */
#include "frame/messages/VokStreamReader.h"

#include <bit>
#include <string>
#include <typeinfo>

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"

VokStreamReader::VokStreamReader(std::istream& in, const char* who) : mIn(in), mWho(who) {
    mOk = KQStreamBytesLeft(in, mLeft) && in.good();
    if (!mOk) KQChannelLine(0, mWho, " - stream unreadable, record not read");
    // The exact type, which costs a comparison where a cast would search the class tree.
    else if (std::streambuf* buffer = in.rdbuf(); buffer && typeid(*buffer) == typeid(KQMemoryStreamBuf))
        mMemory = static_cast<KQMemoryStreamBuf*>(buffer);
}

// A later failure is dropped, so the log names the first cause and not what follows from it.
void VokStreamReader::Fail(const char* what, std::uint64_t value) {
    if (!mOk) return;
    mOk = false;
    KQChannelLine(0, mWho, " - ", what, " ", value, " out of range, record not read");
}

bool VokStreamReader::Take(std::uint64_t bytes) {
    if (!mOk) return false;
    if (bytes > mLeft) {
        Fail("stream ends early; bytes wanted", bytes);
        return false;
    }
    mLeft -= bytes;
    return true;
}

void VokStreamReader::BytesOfStream(void* out, std::uint64_t n) {
    auto* bytes = static_cast<char*>(out);
    if (!Take(n)) {
        // A refused read still fills out, so the caller's buffer holds no leftover bytes.
        for (std::uint64_t i = 0; i < n; ++i) bytes[i] = 0;
        return;
    }
    if (n > 0) KQReadData(mIn, bytes, n);
    if (!mIn) mOk = false;
}

void VokStreamReader::Skip(std::uint64_t n) {
    if (!Take(n) || n == 0) return;
    mIn.ignore(static_cast<std::streamsize>(n));
    if (!mIn) mOk = false;
}

void VokStreamReader::Back(std::uint64_t n) {
    if (!mOk || n == 0) return;
    mIn.seekg(-static_cast<std::streamoff>(n), std::ios::cur);
    if (!mIn) {
        mOk = false;
        KQChannelLine(0, mWho, " - stream cannot move back ", n, " bytes, record not read");
        return;
    }
    mLeft += n;
}

KQString VokStreamReader::Text(std::uint32_t maxLength) {
    const auto length = Get<std::uint32_t>();
    if (!mOk) return {};
    // Tested before the string is made, so a corrupt length of 4000000000 costs no allocation.
    if (length > maxLength || length > mLeft) {
        Fail("text length", length);
        return {};
    }
    std::string text(length, '\0');
    Bytes(text.data(), length);
    if (!mOk) return {};
    KQString result;
    result.Set(text.c_str(), static_cast<unsigned short>(length));
    return result;
}

KQPlayerIDSet VokStreamReader::PlayerSet() {
    KQPlayerIDSet set;
    while (mOk) {
        const auto system = Get<std::int8_t>();
        if (!mOk || system == -1) break;
        const auto players = Get<std::uint8_t>();
        if (!mOk) break;
        // The players byte is already read here, so a skipped pair is consumed whole and the next
        // read starts at a new pair.
        if (!KQPlayerIDSet::IsStorableID(system)) {
            KQChannelLine(0, mWho, " - player set names system ", static_cast<std::int32_t>(system), ", skipped");
            continue;
        }
        set.SetSystemPlayers(static_cast<KQSystemIDValue>(system), players);
    }
    // A set cut off before its end mark comes back empty, not half filled.
    if (!mOk) set.Clear();
    return set;
}

std::uint32_t VokStreamReader::CompactInt() {
    const auto flags = Get<std::uint8_t>();
    if (mOk && (flags & 0xF0) != 0) Fail("compact integer flags", flags);
    if (!mOk) return 0;
    // The bytes present, read at once, then placed at the flags' positions.
    std::uint8_t bytes[4] = {};
    // Flags 0x05 followed by 0x34 and 0x12 stand for bytes 0 and 2, which gives 0x00120034.
    Bytes(bytes, static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(flags))));
    if (!mOk) return 0;
    std::uint32_t value = 0;
    std::uint32_t next = 0;
    for (std::uint32_t k = 0; k < 4; ++k)
        if (flags & (1u << k)) value |= static_cast<std::uint32_t>(bytes[next++]) << (8 * k);
    return value;
}

// The value 0x00120034 becomes 0x05, 0x34, 0x12 and the answer is 3; zero takes the flag byte
// alone and answers 1.
std::uint32_t VokCompactIntBytes(std::uint32_t value, std::uint8_t* bytes) {
    std::uint8_t flags = 0;
    std::uint32_t size = 1;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const auto byte = static_cast<std::uint8_t>(value >> (8 * k));
        if (byte == 0) continue;
        flags = static_cast<std::uint8_t>(flags | (1u << k));
        bytes[size++] = byte;
    }
    bytes[0] = flags;
    return size;
}

void VokPutCompactInt(std::ostream& out, std::uint32_t value) {
    std::uint8_t bytes[kVokCompactIntMostBytes];
    KQWriteData(out, bytes, VokCompactIntBytes(value, bytes));
}
