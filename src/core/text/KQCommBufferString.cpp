// The comm buffer's string items of KQString: here, above the buffer, beside the strings.
#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"

bool KQCommBuffer::Encode(const KQString& datum) { return Encode(datum.CStr()); }

bool KQCommBuffer::Decode(KQString* datum) {
    if (!CheckPointer(datum != nullptr)) return false;
    std::uint16_t size = 0;
    if (!CheckNext(kTypeString, size)) return false;
    const std::uint8_t* value = mBuffer->Buffer() + mDecodePosition;
    const std::uint16_t length = static_cast<std::uint16_t>(value[0] | (value[1] << 8));
    datum->Set(reinterpret_cast<const char*>(value + 2), length);
    mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
    return true;
}
