// Feeds arbitrary chunks to a stream and to a datagram comm port's input, as the multiplexer
// hands a comm port its bytes: each byte of a length list gives the next chunk's size;
// after each chunk every waiting message is read (type, size, data) and consumed, by turns
// through both ReadMessage forms (the byte form first into too small a buffer, which must
// keep the message), pings through NextMessage. No read may pass the buffers, the waiting
// count never passes what arrived, and a failed stream stays failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "transport/ports/KQDatagramPort.h"

namespace {

// A comm port of the base kind that owns a pair of buffers and nothing else.
template <class Base, class Input, class Output>
class BufferPort final : public Base {
public:
    explicit BufferPort(std::uint16_t size) {
        this->mInputBuffer = new Input(size);
        this->mOutputBuffer = new Output(size);
        this->mStatus = kConnectionless;
        this->Activate();
    }
    ~BufferPort() override {
        delete this->mInputBuffer;
        this->mInputBuffer = nullptr;
        delete this->mOutputBuffer;
        this->mOutputBuffer = nullptr;
    }
    void Close() override {}
    bool MessageSource(KQAddress*) override { return false; }
    bool PeerAddress(KQAddress*) override { return false; }
    bool IsReliable() const override { return false; }
};

void ReadAll(KQCommPort& port, std::uint32_t arrived, std::uint32_t& turn) {
    KQInputBuffer& buffer = *port.InputBuffer();
    if (buffer.MessagesWaiting() > arrived) std::abort();
    while (buffer.MessageWaiting()) {
        if (!port.MessageWaiting()) {
            buffer.NextMessage();  // a ping or a message of no type
            continue;
        }
        const std::uint16_t size = buffer.MessageDataSize();
        if (++turn % 2 == 0) {
            KQCommBuffer message;
            if (!port.ReadMessage(&message) || message.DataSize() != size) std::abort();
            continue;
        }
        std::vector<std::uint8_t> copy(size + 1u);
        std::uint16_t received = 0;
        if (size > 0 && (port.ReadMessage(static_cast<std::uint16_t>(size - 1), &received, copy.data()) ||
                         port.LastResult() != kPortBufferTooSmall || !port.MessageWaiting()))
            std::abort();
        if (!port.ReadMessage(size, &received, copy.data()) || received != size) std::abort();
    }
}

void Feed(KQCommPort& port, const std::uint8_t* lengths, std::size_t count, const std::uint8_t* bytes,
          std::size_t size, bool stream) {
    KQInputBuffer& buffer = *port.InputBuffer();
    std::size_t at = 0;
    std::uint32_t turn = 0;
    bool failed = false;
    for (std::size_t i = 0; i < count && at < size; ++i) {
        std::size_t chunk = 1 + lengths[i] * 8u;
        if (chunk > size - at) chunk = size - at;
        if (chunk > port.ReceiveSize()) {
            if (!stream) buffer.Reset();
            if (chunk > port.ReceiveSize()) return;
        }
        std::memcpy(buffer.ReceivePointer(), bytes + at, chunk);
        port.DataReceived(static_cast<std::uint16_t>(chunk));
        at += chunk;
        if (failed && !buffer.HasFailed()) std::abort();
        failed = buffer.HasFailed();
        ReadAll(port, static_cast<std::uint32_t>(at), turn);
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
    BufferPort<KQStreamPort, KQStreamInputBuffer, KQStreamOutputBuffer> stream(512);
    Feed(stream, lengths, count, bytes, byteCount, true);
    BufferPort<KQDatagramPort, KQDatagramInputBuffer, KQDatagramOutputBuffer> datagrams(512);
    Feed(datagrams, lengths, count, bytes, byteCount, false);
    return 0;
}
