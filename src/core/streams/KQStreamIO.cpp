#include "core/streams/KQStreamIO.h"

std::istream& KQReadData(std::istream& in, void* value, std::size_t bytes) {
    using Traits = std::istream::traits_type;
    if (bytes == 0) return in;  // nothing to read, so nothing can be missing
    if (!in.good() || Traits::eq_int_type(in.rdbuf() ? in.rdbuf()->sgetc() : Traits::eof(), Traits::eof())) {
        KQFatalError(kFatalError_File);
    }
    in.read(static_cast<char*>(value), static_cast<std::streamsize>(bytes));
    if (in.fail() || in.bad()) KQFatalError(kFatalError_File);
    return in;
}

std::ostream& KQWriteData(std::ostream& out, const void* value, std::size_t bytes) {
    out.write(static_cast<const char*>(value), static_cast<std::streamsize>(bytes));
    return out;
}

bool KQStreamBytesLeft(std::istream& in, std::uint64_t& bytesLeft) {
    bytesLeft = 0;
    if (!in.good() || !in.rdbuf()) return false;
    std::streambuf* buf = in.rdbuf();
    auto here = buf->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return false;
    auto end = buf->pubseekoff(0, std::ios::end, std::ios::in);
    buf->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return false;
    bytesLeft = static_cast<std::uint64_t>(end - here);
    return true;
}
