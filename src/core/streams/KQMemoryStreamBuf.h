// KQMemoryStreamBuf: a read-only stream buffer over bytes someone else owns, so that an
// input stream parses them in place without a copy. Seeking works; writing does not.
#pragma once

#include <cstddef>
#include <streambuf>

class KQMemoryStreamBuf : public std::streambuf {
public:
    KQMemoryStreamBuf() = default;
    KQMemoryStreamBuf(const void* data, std::size_t size) { Reset(data, size); }

    // Points the buffer at new bytes (null and 0 for none) and rewinds it.
    void Reset(const void* data, std::size_t size);
    // The bytes after the read position.
    std::size_t BytesLeft() const { return static_cast<std::size_t>(egptr() - gptr()); }
    // The next count bytes in place, read past; null, nothing read, when fewer are left.
    const char* TakeBytes(std::size_t count) {
        if (static_cast<std::size_t>(egptr() - gptr()) < count) return nullptr;
        const char* at = gptr();
        setg(eback(), gptr() + count, egptr());
        return at;
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;
    // The bytes left, copied at once (the base class copies in steps through underflow).
    std::streamsize xsgetn(char* bytes, std::streamsize count) override;
};
