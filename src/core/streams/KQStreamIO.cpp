#include "core/streams/KQStreamIO.h"

#include <typeinfo>

#include "core/streams/KQMemoryStreamBuf.h"

// The sentry of the stream's own read and write flushes a tied stream and checks the state;
// the binary streams of files, saves and network bodies have no tie, so their bytes go
// straight to the buffer. A tied stream takes the stream's own call.
std::istream& KQReadDataOfStream(std::istream& in, void* value, std::size_t bytes) {
    using Traits = std::istream::traits_type;
    if (bytes == 0) return in;  // nothing to read, so nothing can be missing
    std::streambuf* buffer = in.rdbuf();
    if (!in.good() || !buffer || Traits::eq_int_type(buffer->sgetc(), Traits::eof())) KQFatalError(kFatalError_File);
    const auto wanted = static_cast<std::streamsize>(bytes);
    if (in.tie() || !in.good() || !buffer) {
        in.read(static_cast<char*>(value), wanted);
        if (in.fail() || in.bad()) KQFatalError(kFatalError_File);
        return in;
    }
    if (buffer->sgetn(static_cast<char*>(value), wanted) != wanted) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        KQFatalError(kFatalError_File);
    }
    return in;
}

std::ostream& KQWriteDataOfStream(std::ostream& out, const void* value, std::size_t bytes) {
    const auto count = static_cast<std::streamsize>(bytes);
    if (out.tie() || (out.flags() & std::ios::unitbuf) || !out.good()) {
        out.write(static_cast<const char*>(value), count);
        return out;
    }
    if (out.rdbuf()->sputn(static_cast<const char*>(value), count) != count) out.setstate(std::ios::badbit);
    return out;
}

bool KQStreamBytesLeft(std::istream& in, std::uint64_t& bytesLeft) {
    bytesLeft = 0;
    if (!in.good() || !in.rdbuf()) return false;
    std::streambuf* buf = in.rdbuf();
    // Memory answers at once; any other buffer is asked by seeking to its end and back.
    if (typeid(*buf) == typeid(KQMemoryStreamBuf)) {
        bytesLeft = static_cast<const KQMemoryStreamBuf*>(buf)->BytesLeft();
        return true;
    }
    auto here = buf->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return false;
    auto end = buf->pubseekoff(0, std::ios::end, std::ios::in);
    buf->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return false;
    bytesLeft = static_cast<std::uint64_t>(end - here);
    return true;
}
