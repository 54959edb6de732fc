// An input stream over a caller's memory block, without copying it: what a glob hands
// out for each packed file. The block must outlive its use by the stream; reads end at
// its length, and writes are refused.
#pragma once

#include <cstddef>
#include <iostream>

#include "core/streams/KQMemoryStreamBuf.h"

class KQMemoryStream : public std::iostream {
public:
    KQMemoryStream() : std::iostream(nullptr) { rdbuf(&mBuffer); }
    KQMemoryStream(const KQMemoryStream&) = delete;
    KQMemoryStream& operator=(const KQMemoryStream&) = delete;

    // Points the stream at a new block, from its start, with the state cleared.
    void Reset(const void* data, std::size_t length) {
        mBuffer.Reset(data, length);
        clear();
    }

private:
    KQMemoryStreamBuf mBuffer;
};
