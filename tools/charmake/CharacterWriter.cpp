#include "CharacterWriter.h"

#include <cstring>

namespace charmake {
namespace {

template <typename T>
void Put(std::vector<std::uint8_t>& out, T value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& text) {
    Put(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

void AppendBoneRecord(std::vector<std::uint8_t>& out, const BoneLayout& bone) {
    Put(out, bone.type);
    Put(out, std::int32_t{1});
    PutString(out, bone.name);
    for (float v : bone.offset) Put(out, v);
    for (float v : bone.rotation) Put(out, v);
    Put(out, static_cast<std::uint32_t>(bone.helpers.size()));
    for (const HelperPointLayout& point : bone.helpers) {
        PutString(out, point.name);
        for (float v : point.transform) Put(out, v);
    }
    Put(out, static_cast<std::int32_t>(bone.children.size()));
    for (const BoneLayout& child : bone.children) AppendBoneRecord(out, child);
}

std::vector<std::uint8_t> WriteCharacter(const std::vector<std::uint8_t>& modelPortion, const BoneLayout& root) {
    std::vector<std::uint8_t> out;
    Put(out, 1.0f);
    out.insert(out.end(), modelPortion.begin(), modelPortion.end());
    AppendBoneRecord(out, root);
    return out;
}

}  // namespace charmake
