#include "core/streams/KQMemoryStreamBuf.h"

#include <cstring>

void KQMemoryStreamBuf::Reset(const void* data, std::size_t size) {
    // The get area is const in spirit: no put area exists, and putback of a different
    // character is refused by the base class, so the bytes are never written.
    char* begin = static_cast<char*>(const_cast<void*>(data));
    if (!begin) size = 0;
    setg(begin, begin, begin + size);
}

KQMemoryStreamBuf::pos_type KQMemoryStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                       std::ios_base::openmode which) {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur) base = gptr() - eback();
    else if (direction == std::ios_base::end) base = egptr() - eback();
    off_type size = egptr() - eback();
    // Refuse what would leave the block, without letting base + offset overflow.
    if (offset < -base || offset > size - base) return pos_type(off_type(-1));
    setg(eback(), eback() + (base + offset), egptr());
    return pos_type(base + offset);
}

KQMemoryStreamBuf::pos_type KQMemoryStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streamsize KQMemoryStreamBuf::showmanyc() {
    std::streamsize left = egptr() - gptr();
    return left > 0 ? left : -1;
}

std::streamsize KQMemoryStreamBuf::xsgetn(char* bytes, std::streamsize count) {
    const std::streamsize left = egptr() - gptr();
    const std::streamsize taken = count < left ? count : left;
    if (taken <= 0) return 0;
    std::memcpy(bytes, gptr(), static_cast<std::size_t>(taken));
    setg(eback(), gptr() + taken, egptr());
    return taken;
}
