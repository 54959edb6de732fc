/*
 * Flattens a bone tree into bytes, each bone followed at once by its children's records. The child
 * count in front of them is what marks the end of a branch, and a leaf writes 0. WriteCharacter
 * puts the version and the model bytes before that.
 */
#include "CharacterWriter.h"

#include "TokenOut.h"

namespace charmake {

namespace {

void AppendBoneRecord(tools::TokenOut& out, const BoneLayout& bone) {
    out.Long(bone.type);
    out.Long(1);
    out.String(bone.name);
    for (float v : bone.offset) out.Float(v);
    for (float v : bone.rotation) out.Float(v);
    out.U32(static_cast<std::uint32_t>(bone.helpers.size()));
    for (const HelperPointLayout& point : bone.helpers) {
        out.String(point.name);
        out.Floats(point.transform, 12);
    }
    out.Long(static_cast<std::int32_t>(bone.children.size()));
    for (const BoneLayout& child : bone.children) AppendBoneRecord(out, child);
}

}  // namespace

// The tree is built in a TokenOut of its own and then appended, so bytes already in out stay in
// front.
void AppendBoneRecord(std::vector<std::uint8_t>& out, const BoneLayout& bone) {
    tools::TokenOut bytes;
    AppendBoneRecord(bytes, bone);
    out.insert(out.end(), bytes.bytes.begin(), bytes.bytes.end());
}

std::vector<std::uint8_t> WriteCharacter(const std::vector<std::uint8_t>& modelPortion, const BoneLayout& root) {
    std::vector<std::uint8_t> out;
    tools::TokenOut version;
    version.Float(1.0f);
    out.insert(out.end(), version.bytes.begin(), version.bytes.end());
    out.insert(out.end(), modelPortion.begin(), modelPortion.end());
    AppendBoneRecord(out, root);
    return out;
}

}  // namespace charmake
