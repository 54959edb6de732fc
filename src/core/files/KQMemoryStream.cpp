#include "core/files/KQMemoryStream.h"

void KQMemoryStreamBuf::Reset(char* data, std::size_t length) {
    mData = data;
    mLength = data ? length : 0;
    setg(mData, mData, mData + mLength);
    setp(mData, mData + mLength);
}

KQMemoryStreamBuf::pos_type KQMemoryStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                       std::ios_base::openmode which) {
    const bool input = (which & std::ios_base::in) != 0;
    const bool output = (which & std::ios_base::out) != 0;
    if (!input && !output) return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur) {
        // With both areas asked for, "current" is ambiguous; the standard streams refuse it.
        if (input && output) return pos_type(off_type(-1));
        base = input ? gptr() - eback() : pptr() - pbase();
    } else if (direction == std::ios_base::end) {
        base = static_cast<off_type>(mLength);
    }
    const off_type target = base + offset;
    if (target < 0 || target > static_cast<off_type>(mLength)) return pos_type(off_type(-1));
    if (input) setg(mData, mData + target, mData + mLength);
    if (output) {
        setp(mData, mData + mLength);
        for (off_type left = target; left > 0;) {
            const int step = left > 0x40000000 ? 0x40000000 : static_cast<int>(left);
            pbump(step);
            left -= step;
        }
    }
    return pos_type(target);
}

KQMemoryStreamBuf::pos_type KQMemoryStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}
