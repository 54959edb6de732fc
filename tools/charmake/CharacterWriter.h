// CharacterWriter: builds the bytes of a character file (version, the model portion as the
// caller gives it, then the bind-pose bone tree with helper points) for our tools and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace charmake {

struct HelperPointLayout {
    std::string name;
    // Three rows of the 3x3 rotation, then the model-space translation.
    float transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

struct BoneLayout {
    std::string name;
    float offset[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
    std::vector<HelperPointLayout> helpers;
    std::vector<BoneLayout> children;
    std::int32_t type = 37;
};

// The bone record of root and, depth first, its children.
void AppendBoneRecord(std::vector<std::uint8_t>& out, const BoneLayout& bone);
// A whole file: version 1.0, the model portion bytes as given, the bone records.
std::vector<std::uint8_t> WriteCharacter(const std::vector<std::uint8_t>& modelPortion, const BoneLayout& root);

}  // namespace charmake
