// LiveMessageText: the texts a Live message brings from another player made fit to show: cut
// to a length, control characters as spaces.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

namespace LiveMessageText {

// A gamertag as the message summary carries it, and the text entry's limit.
inline constexpr std::uint16_t kMaxNameLength = 16;
inline constexpr std::uint16_t kMaxEntryLength = 132;
// The most a message body shows.
inline constexpr std::uint16_t kMaxBodyLength = 2047;

// The text cut to maxLength characters (a surrogate pair is not split), every control
// character replaced by a space.
KQUnicodeString Printable(const KQUnicodeString& text, std::uint16_t maxLength);

}  // namespace LiveMessageText
