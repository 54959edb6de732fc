/*
 * Sorts a table line by its leading tag and fills in a CreditsLine. An exact "<br>" is tried
 * first, then "<image", then "<title>", and whatever matches none of them is plain text.
 */
#include "screens/CreditsLine.h"

namespace {

// The length is tested before each character is read, so a line shorter than the prefix simply
// does not match.
bool StartsWith(const char16_t* text, std::uint32_t length, const char* prefix) {
    std::uint32_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= length || text[i] != static_cast<char16_t>(prefix[i])) return false;
    return true;
}

// A decimal of 1-4096, nothing else.
bool ReadSize(const char16_t* text, std::uint32_t length, std::int32_t& value) {
    // Four digits at most keep the sum at 9999 or less, so it cannot overflow before the range
    // test; 4097 fails there.
    if (length == 0 || length > 4) return false;
    value = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        value = value * 10 + (text[i] - u'0');
    }
    return value >= 1 && value <= CreditsLine::kMaxLogoSize;
}

bool IsSeparator(char16_t c) { return c == u'<' || c == u',' || c == u'>'; }

}  // namespace

CreditsLine ParseCreditsLine(const KQUnicodeString& line) {
    CreditsLine out;
    const char16_t* text = line.CStr();
    const std::uint32_t length = line.Length();
    // Only the bare tag counts: "<br>" followed by more characters becomes a text line.
    if (length == 4 && StartsWith(text, length, "<br>")) {
        out.kind = CreditsLine::Kind::Break;
        return out;
    }
    if (StartsWith(text, length, "<image")) {
        // Set ahead of the checks, so each early return below reports the line as skipped.
        out.kind = CreditsLine::Kind::Skip;
        // Split at '<', ',' and '>' (empty pieces dropped): exactly "image", name, width, height.
        std::uint32_t starts[4] = {}, lengths[4] = {};
        std::uint32_t parts = 0;
        // "<image,logo,256,64>" gives "image", "logo", "256" and "64"; a fifth piece rejects the
        // line.
        for (std::uint32_t i = 0; i < length;) {
            if (IsSeparator(text[i])) {
                ++i;
                continue;
            }
            std::uint32_t end = i;
            while (end < length && !IsSeparator(text[end])) ++end;
            if (parts == 4) return out;
            starts[parts] = i;
            lengths[parts] = end - i;
            ++parts;
            i = end;
        }
        if (parts != 4 || lengths[0] != 5) return out;
        std::int32_t width = 0, height = 0;
        if (!ReadSize(text + starts[2], lengths[2], width) || !ReadSize(text + starts[3], lengths[3], height)) return out;
        out.kind = CreditsLine::Kind::Image;
        out.text = KQUnicodeString(text + starts[1], static_cast<unsigned short>(lengths[1]));
        out.width = width;
        out.height = height;
        return out;
    }
    if (StartsWith(text, length, "<title>")) {
        std::uint32_t i = 0;
        while (i < length && text[i] != u'>') ++i;
        out.kind = CreditsLine::Kind::Title;
        // In "<title>Cast" the '>' is at 6, so the text is the 4 characters from 7 on.
        out.text = KQUnicodeString(text + i + 1, static_cast<unsigned short>(length - i - 1));
        return out;
    }
    out.kind = CreditsLine::Kind::Text;
    out.text = line;
    return out;
}
