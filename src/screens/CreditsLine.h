// CreditsLine: one line of the credits table read into its form: a blank of one and a half
// lines, a logo (texture name and a size of 1-4096 pixels each way), a title, a text line, or
// a malformed logo line that is skipped.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

struct CreditsLine {
    enum class Kind { Break, Image, Title, Text, Skip };
    static constexpr std::int32_t kMaxLogoSize = 4096;

    Kind kind = Kind::Text;
    // The logo's texture name, or the title's or line's text.
    KQUnicodeString text;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

CreditsLine ParseCreditsLine(const KQUnicodeString& line);
