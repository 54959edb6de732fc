#include "screens/LiveMessageText.h"

namespace LiveMessageText {

KQUnicodeString Printable(const KQUnicodeString& text, std::uint16_t maxLength) {
    std::uint16_t length = text.Length() < maxLength ? text.Length() : maxLength;
    // A high surrogate whose low half was cut away goes with it.
    if (length > 0 && length < text.Length() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    KQUnicodeString out;
    out.Reserve(length);
    for (std::uint16_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        out.Append(c < 0x20 || (c >= 0x7F && c <= 0x9F) ? u' ' : c);
    }
    return out;
}

}  // namespace LiveMessageText
