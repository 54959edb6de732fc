// The comm buffer's string items of KQString: here, above the buffer, beside the strings.
#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"

bool KQCommBuffer::Encode(const KQString& datum) { return Encode(datum.CStr()); }

bool KQCommBuffer::Decode(KQString* datum) {
    if (!datum) return CheckPointer(false);
    std::uint16_t size = 0;
    const std::uint8_t* value = nullptr;
    // The common case read in place: a typed string, whole.
    if (const std::uint8_t* item = NextTyped(kTypeString, 3)) {
        const std::uint32_t itemSize = 2u + static_cast<std::uint32_t>(item[1] | (item[2] << 8));
        if (static_cast<std::uint32_t>(mDecodePosition) + 1 + itemSize <= DataSize()) {
            size = static_cast<std::uint16_t>(itemSize);
            mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + 1);
            value = item + 1;
        }
    }
    if (!value) {
        if (!CheckNext(kTypeString, size)) return false;
        value = Data() + mDecodePosition;
    }
    const std::uint16_t length = static_cast<std::uint16_t>(value[0] | (value[1] << 8));
    datum->Set(reinterpret_cast<const char*>(value + 2), length);
    mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
    return true;
}
