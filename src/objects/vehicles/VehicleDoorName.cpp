#include "objects/vehicles/VehicleDoorName.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace {

// The keys from the last value of the name to the first.
constexpr std::string_view kKeys[8] = {"rot_quatw1", "rot_quatz1", "rot_quaty1", "rot_quatx1",
                                       "rot_quatw0", "rot_quatz0", "rot_quaty0", "rot_quatx0"};

// The number after the last "=" of the text; false when there is none or it does not read.
bool LastValue(std::string_view text, float& value) {
    const std::size_t equals = text.rfind('=');
    if (equals == std::string_view::npos) return false;
    std::string_view rest = text.substr(equals + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // from_chars takes no leading "+", as a decimal number written in a name may have.
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    (void)end;
    return error == std::errc() && std::isfinite(value);
}

// A usable rotation: its length is finite and not near zero; it is made unit length.
bool Usable(KQQuat& q) {
    const float squared = q.Dot(q);
    if (!std::isfinite(squared) || squared < 1e-8f) return false;
    if (std::fabs(squared - 1.0f) > 1e-6f) {
        const float scale = 1.0f / std::sqrt(squared);
        q = KQQuat(q.x * scale, q.y * scale, q.z * scale, q.w * scale);
    }
    return true;
}

}  // namespace

bool ReadDoorRotations(const char* name, std::size_t length, VehicleDoorRotations& out) {
    out = VehicleDoorRotations{};
    if (!name) return false;
    std::string_view text(name, length);
    if (text.find(kKeys[0]) == std::string_view::npos) return false;
    // values[0] is w1, values[7] is x0.
    float values[8] = {};
    for (std::size_t i = 0; i < 8; ++i) {
        // The value of key i is the last one of what is left; the name is then cut where the
        // key begins, so that the next key's value is last.
        const std::size_t key = text.rfind(kKeys[i]);
        if (key == std::string_view::npos) return false;
        if (!LastValue(text, values[i])) return false;
        // The value read must belong to this key: no other "=" lies between them.
        if (text.find('=', key) != text.rfind('=')) return false;
        text = text.substr(0, key);
    }
    VehicleDoorRotations read;
    read.closed = KQQuat(values[7], values[6], values[5], values[4]);
    read.open = KQQuat(values[3], values[2], values[1], values[0]);
    if (!Usable(read.closed) || !Usable(read.open)) return false;
    out = read;
    return true;
}
