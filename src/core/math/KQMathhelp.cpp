#include "core/math/KQMathhelp.h"

#include "core/debug/KQAssert.h"

float KQAcosClamped(float num) {
    KQASSERT(num <= 1.0f && num >= -1.0f);
    return std::acos(KQClamp(num, -1.0f, 1.0f));
}

void KQTextReadFloat(std::istream& in, float& value) {
    if (!in.good() || in.eof()) return;
    for (;;) {
        float read = 0.0f;
        in >> read;
        if (!in.fail()) {
            value = read;
            return;
        }
        if (in.eof()) return;  // nothing numeric was left
        // Not a number here: drop one character and try again. Every round consumes
        // a character or reaches the end, so the loop ends.
        in.clear();
        in.ignore(1);
    }
}

void KQTextSkipChar(std::istream& in, char c) {
    if (!in.good()) return;
    in >> std::ws;
    if (in.good() && in.peek() == std::char_traits<char>::to_int_type(c)) in.get();
}
