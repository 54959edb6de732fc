/*
 * Serves a movie's bytes from memory or from a file, through a position that Seek only moves and
 * Read advances. For a file the order is Open, which checks the header probe, then Start, which
 * lends the buffer, then reads and seeks. Read copies from the half holding the position and then
 * sets the other half to fetch the following packet, so straight playback mostly finds its bytes
 * already on the way. A read may return fewer bytes than asked for, so callers loop.
 */
#include "platform/movie/MovieInput.h"

#include <algorithm>
#include <cstring>

namespace plat {

std::int32_t MovieMemoryInput::Read(std::uint8_t* out, std::uint32_t size) {
    if (mPosition >= mSize || size == 0) return 0;
    const std::uint64_t left = mSize - mPosition;
    // The third bound keeps the count within the signed return value. With 10 bytes left and 4096
    // asked for, n is 10.
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>({left, size, 0x7FFFFFFFu}));
    std::memcpy(out, mData + mPosition, n);
    mPosition += n;
    return static_cast<std::int32_t>(n);
}

bool MovieMemoryInput::Seek(std::uint64_t offset) {
    // An offset equal to the size is allowed; the next Read then answers 0.
    if (offset > mSize) return false;
    mPosition = offset;
    return true;
}

bool MovieFileInput::Open(const char* gamePath, std::uint8_t (&probe)[kHeaderProbeBytes]) {
    Close();
    std::uint64_t size = 0;
    const int file = OpenOverlappedForRead(gamePath, &size);
    if (file < 0) return false;
    OverlappedRequest request;
    request.offset = 0;
    std::uint32_t transferred = 0;
    std::uint32_t error = 0;
    const bool read = size >= kHeaderProbeBytes && ReadOverlapped(file, probe, kHeaderProbeBytes, request) &&
                      GetOverlappedResult(request, true, &transferred, &error) == OverlappedResult::Complete &&
                      transferred == kHeaderProbeBytes;
    if (!read) {
        CloseOverlapped(file);
        return false;
    }
    mFile = file;
    mSize = size;
    mPosition = 0;
    return true;
}

bool MovieFileInput::Start(std::uint8_t* buffer, std::uint32_t packetBytes) {
    if (mFile < 0 || !buffer || packetBytes == 0) return false;
    // A read still running would go on writing into the previous buffer, so it has to end before
    // the buffer is replaced.
    Drain();
    mBuffer = buffer;
    mPacketBytes = packetBytes;
    mPosition = 0;
    return StartRead(0, 0);
}

void MovieFileInput::Close() {
    if (mFile < 0) return;
    Drain();
    CloseOverlapped(mFile);
    mFile = -1;
    mSize = 0;
    mPosition = 0;
    mBuffer = nullptr;
    mPacketBytes = 0;
}

bool MovieFileInput::StartRead(std::uint32_t half, std::uint64_t offset) {
    // The half must have no read running here, because its request is used again.
    Half& h = mHalves[half];
    h.valid = false;
    h.reading = false;
    if (offset >= mSize) return false;
    h.offset = offset;
    // The last packet may be short: with packets of 1000 bytes and a file of 2500, the one at 2000
    // holds 500.
    h.bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(mPacketBytes, mSize - offset));
    h.request.offset = offset;
    if (!ReadOverlapped(mFile, mBuffer + static_cast<std::size_t>(half) * mPacketBytes, h.bytes, h.request))
        return false;
    h.reading = true;
    return true;
}

bool MovieFileInput::FinishRead(std::uint32_t half) {
    Half& h = mHalves[half];
    if (!h.reading) return h.valid;
    std::uint32_t transferred = 0;
    std::uint32_t error = 0;
    const OverlappedResult result = GetOverlappedResult(h.request, true, &transferred, &error);
    h.reading = false;
    // A short transfer counts as a failure, since Read relies on all h.bytes being there.
    h.valid = result == OverlappedResult::Complete && transferred == h.bytes;
    return h.valid;
}

void MovieFileInput::Drain() {
    for (std::uint32_t i = 0; i < 2; ++i) {
        FinishRead(i);
        mHalves[i].valid = false;
    }
}

std::int32_t MovieFileInput::Read(std::uint8_t* out, std::uint32_t size) {
    if (mFile < 0 || !mBuffer) return -1;
    if (mPosition >= mSize || size == 0) return 0;
    // The half that holds the position, else a fresh read there (after a seek).
    int found = -1;
    for (int i = 0; i < 2; ++i) {
        const Half& h = mHalves[i];
        // A half still being read counts as well; FinishRead below waits for it.
        if ((h.valid || h.reading) && mPosition >= h.offset && mPosition < h.offset + h.bytes) found = i;
    }
    if (found < 0) {
        Drain();
        if (!StartRead(0, mPosition)) return -1;
        found = 0;
    }
    const auto index = static_cast<std::uint32_t>(found);
    if (!FinishRead(index)) return -1;
    const Half& h = mHalves[index];
    const auto inHalf = static_cast<std::uint32_t>(mPosition - h.offset);
    // A copy stops at the end of its half. At position 900 of a 1000-byte packet, a request for
    // 300 gives 100, and the next call continues in the other half.
    const std::uint32_t n = std::min(size, h.bytes - inHalf);
    std::memcpy(out, mBuffer + static_cast<std::size_t>(index) * mPacketBytes + inHalf, n);
    mPosition += n;
    // Read ahead: the other half takes the packet after this one.
    const std::uint64_t next = h.offset + h.bytes;
    Half& other = mHalves[1 - index];
    if (next < mSize && !((other.valid || other.reading) && other.offset == next)) {
        // The other half may still be reading a packet that a seek made useless, and its request
        // is free only after that. A failed start is not reported here: a later Read finds no half
        // for its position and tries again.
        FinishRead(1 - index);
        StartRead(1 - index, next);
    }
    return static_cast<std::int32_t>(n);
}

bool MovieFileInput::Seek(std::uint64_t offset) {
    if (mFile < 0 || offset > mSize) return false;
    mPosition = offset;
    return true;
}

}  // namespace plat
