// Feeds arbitrary chunks to a stream and to a datagram input buffer, as the multiplexer
// hands a comm port its bytes: each byte of a length list gives the next chunk's size;
// after each chunk every waiting message is read (type, size, data) and consumed. No read
// may pass the buffers, the waiting count never passes what arrived, and a failed stream
// stays failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "transport/ports/KQInputBuffer.h"

namespace {

void ReadAll(KQInputBuffer& buffer, std::uint32_t arrived) {
    if (buffer.MessagesWaiting() > arrived) std::abort();
    while (buffer.MessageWaiting()) {
        const std::uint8_t type = buffer.MessageType();
        if (type == kMessageTypeData && buffer.MessageDataSize() > 0) {
            std::vector<std::uint8_t> copy(buffer.MessageDataSize());
            if (!copy.empty()) std::memcpy(copy.data(), buffer.MessageData(), copy.size());
        }
        buffer.NextMessage();
    }
}

void Feed(KQInputBuffer& buffer, const std::uint8_t* lengths, std::size_t count, const std::uint8_t* bytes,
          std::size_t size, bool stream) {
    std::size_t at = 0;
    bool failed = false;
    for (std::size_t i = 0; i < count && at < size; ++i) {
        std::size_t chunk = 1 + lengths[i] * 8u;
        if (chunk > size - at) chunk = size - at;
        if (chunk > buffer.MaxReceiveSize()) {
            if (!stream) buffer.Reset();
            if (chunk > buffer.MaxReceiveSize()) return;
        }
        std::memcpy(buffer.ReceivePointer(), bytes + at, chunk);
        buffer.DataReceived(static_cast<std::uint16_t>(chunk));
        at += chunk;
        if (failed && !buffer.HasFailed()) std::abort();
        failed = buffer.HasFailed();
        ReadAll(buffer, static_cast<std::uint32_t>(at));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    if (size < 2) return 0;
    const std::size_t count = 1 + data[0] % 32;
    if (size < 1 + count) return 0;
    const std::uint8_t* lengths = data + 1;
    const std::uint8_t* bytes = data + 1 + count;
    const std::size_t byteCount = size - 1 - count;
    KQStreamInputBuffer stream(512);
    Feed(stream, lengths, count, bytes, byteCount, true);
    KQDatagramInputBuffer datagrams(512);
    Feed(datagrams, lengths, count, bytes, byteCount, false);
    return 0;
}
