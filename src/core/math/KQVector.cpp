/*
 * Converts three-component vectors to and from stream text.
 */
#include "core/math/KQVector.h"

std::ostream& operator<<(std::ostream& out, const KQVector3& v) {
    return out << "<" << v.x << ", " << v.y << ", " << v.z << ">";
}

std::istream& operator>>(std::istream& in, KQVector3& v) {
    // Reads go straight into v, with no copy to restore.
    KQTextReadFloat(in, v.x);
    KQTextReadFloat(in, v.y);
    KQTextReadFloat(in, v.z);
    KQTextSkipChar(in, '>');
    return in;
}
