// An input/output stream over a caller's memory block, without copying it: what a
// glob hands out for each packed file. The block must outlive its use by the stream;
// writes stay inside the block, reads end at its length.
#pragma once

#include <cstddef>
#include <iostream>
#include <streambuf>

class KQMemoryStreamBuf : public std::streambuf {
public:
    void Reset(char* data, std::size_t length);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    char* mData = nullptr;
    std::size_t mLength = 0;
};

class KQMemoryStream : public std::iostream {
public:
    KQMemoryStream() : std::iostream(nullptr) { rdbuf(&mBuffer); }
    KQMemoryStream(const KQMemoryStream&) = delete;
    KQMemoryStream& operator=(const KQMemoryStream&) = delete;

    // Points the stream at a new block, from its start, with the state cleared.
    void Reset(void* data, std::size_t length) {
        mBuffer.Reset(static_cast<char*>(data), length);
        clear();
    }

private:
    KQMemoryStreamBuf mBuffer;
};
