// charmake: writes our character files (.chr: a skinned QOB model portion, then the bind-pose
// bone tree with its helper points) and the textures they wear, from a short text
// description. One statement a line ('#' starts a comment):
//   character <file.chr> [treads]      a character until "end", on the soldier's skeleton
//                                      (the 26 bones motionmake animates, in metres), or
//                                      on the tracked vehicle's treads skeleton
//     texture <file.kqb> <pattern> <side>   a texture of ours (cloth, woods, militia, skin, leather), index 0 up
//     material <texture>               a material with that base texture
//     part <bone> <cx cy cz> <hx hy hz>     a box of the last material, in the bind pose's
//                                      model space, moved by that bone alone
//     tube <bone> <cx cy> <z0 z1> <rx0 ry0> <rx1 ry1> [segments]   an upright tapered tube,
//                                      closed at its ends (a limb, the torso, the neck)
//     ball <bone> <cx cy cz> <rx ry rz> [dome]   an ellipsoid (the head, a hand), or with dome
//                                      its upper half (a helmet's shell)
//     helper <name> <bone> <x y z> [up]   a helper point of that bone at a model-space
//                                      position, its X axis along the bone's or, with "up",
//                                      to the sky (names containing "rain" are the rain
//                                      points; rain runs off those that face up)
//   end
// Each character's model is written once more alone, as <name>.qob beside its .chr.
// usage: charmake <description> <output directory>   (writes character/ and textures/ in it)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CharacterTextures.h"
#include "CharacterWriter.h"
#include "KqbConvert.h"
#include "QobWriter.h"
#include "SmtWriter.h"

namespace {

// The skeleton's file units are centimetres; characters are in metres.
constexpr float kSkeletonScale = 0.01f;

bool Fail(int line, const std::string& text) {
    std::fprintf(stderr, "charmake: line %d: %s\n", line, text.c_str());
    return false;
}

bool Save(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The bone index of a skeleton bone's name, -1 when the skeleton has none of that name.
std::int32_t BoneIndex(const std::vector<smt::SkeletonBone>& skeleton, const std::string& name) {
    for (std::size_t i = 0; i < skeleton.size(); ++i) {
        if (name == skeleton[i].name) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// The bind-pose tree below bone `index`: offsets from the parent, no rotations, and the
// helper points of each bone.
charmake::BoneLayout BoneTree(const std::vector<smt::SkeletonBone>& skeleton, std::int32_t index,
                              const std::map<std::int32_t, std::vector<charmake::HelperPointLayout>>& helpers) {
    const smt::SkeletonBone& bone = skeleton[static_cast<std::size_t>(index)];
    charmake::BoneLayout layout;
    layout.name = bone.name;
    layout.offset[0] = bone.x * kSkeletonScale;
    layout.offset[1] = bone.y * kSkeletonScale;
    layout.offset[2] = bone.z * kSkeletonScale;
    if (const auto found = helpers.find(index); found != helpers.end()) layout.helpers = found->second;
    for (std::size_t i = 0; i < skeleton.size(); ++i) {
        if (skeleton[i].parent == index) layout.children.push_back(BoneTree(skeleton, static_cast<std::int32_t>(i), helpers));
    }
    return layout;
}

// One mesh per material: the parts' boxes of a material become one draw.
void MergeByMaterial(qob::Model& model) {
    std::vector<qob::Mesh> merged;
    for (const qob::Mesh& mesh : model.meshes) {
        qob::Mesh* into = nullptr;
        for (qob::Mesh& m : merged) {
            if (m.material == mesh.material) into = &m;
        }
        if (!into) {
            merged.push_back(mesh);
            merged.back().meshId = static_cast<std::uint16_t>(merged.size() - 1);
            continue;
        }
        const auto base = static_cast<std::uint16_t>(into->vertices.size());
        into->vertices.insert(into->vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
        for (std::uint16_t i : mesh.indices) into->indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    model.meshes = merged;
}

struct Character {
    const std::vector<smt::SkeletonBone>* skeleton = &smt::SoldierSkeleton();
    qob::Model model;
    std::map<std::int32_t, std::vector<charmake::HelperPointLayout>> helpers;
    struct Texture {
        std::string file, pattern;
        std::uint32_t side = 0;
    };
    std::vector<Texture> textures;
};

bool Write(const Character& character, const std::filesystem::path& outDir, int line) {
    qob::Model model = character.model;
    MergeByMaterial(model);
    const std::string portion = qob::WriteQOB(model);
    const std::vector<std::uint8_t> bytes =
        charmake::WriteCharacter(std::vector<std::uint8_t>(portion.begin(), portion.end()), BoneTree(*character.skeleton, 0, character.helpers));
    std::filesystem::create_directories(outDir / "character");
    if (!Save(outDir / "character" / model.name, std::string(bytes.begin(), bytes.end()))) {
        return Fail(line, "cannot write " + model.name);
    }
    // The model alone beside it: the character loader first asks the renderer for the model
    // by name, and the renderer looks for a model file of the character's name.
    const std::string modelFile = std::filesystem::path(model.name).replace_extension(".qob").string();
    if (!Save(outDir / "character" / modelFile, portion)) return Fail(line, "cannot write " + modelFile);
    std::filesystem::create_directories(outDir / "textures");
    for (const Character::Texture& texture : character.textures) {
        KQB image;
        if (!kqbconvert::Convert(charmake::CharacterTexture(texture.pattern, texture.side), texture.side, texture.side,
                                 kqbconvert::Format::A8R8G8B8, true, image)) {
            return Fail(line, "cannot make the texture " + texture.file);
        }
        std::ofstream out(outDir / "textures" / texture.file, std::ios::binary | std::ios::trunc);
        if (!image.Write(out) || !out.flush()) return Fail(line, "cannot write " + texture.file);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: charmake <description> <output directory>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "charmake: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path outDir = argv[2];

    Character character;
    bool open = false;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream line(text);
        std::string word;
        if (!(line >> word)) continue;
        if (!open) {
            std::string name;
            if (word != "character" || !(line >> name)) return Fail(lineNumber, "character <file.chr> wanted"), 1;
            character = Character();
            std::string skeleton;
            if (line >> skeleton) {
                if (skeleton != "treads") return Fail(lineNumber, "no skeleton " + skeleton), 1;
                character.skeleton = &smt::TreadsSkeleton();
            }
            character.model.name = name;
            character.model.id = qob::GuidOf(name);
            open = true;
            continue;
        }
        qob::Model& model = character.model;
        if (word == "end") {
            if (!Write(character, outDir, lineNumber)) return 1;
            open = false;
            continue;
        }
        if (word == "texture") {
            Character::Texture texture;
            line >> texture.file >> texture.pattern >> texture.side;
            if (charmake::CharacterTexture(texture.pattern, 1).empty()) return Fail(lineNumber, "no pattern " + texture.pattern), 1;
            if (texture.side < 1 || texture.side > 256) return Fail(lineNumber, "a side of 1 to 256 texels"), 1;
            qob::Texture t;
            t.name = texture.file;
            model.textures.push_back(t);
            character.textures.push_back(texture);
        } else if (word == "material") {
            qob::Material m;
            m.id = qob::GuidOf(model.name + "#" + std::to_string(model.materials.size()));
            line >> m.base1;
            if (m.base1 >= static_cast<std::int32_t>(model.textures.size())) return Fail(lineNumber, "no such texture"), 1;
            model.materials.push_back(m);
        } else if (word == "part") {
            std::string bone;
            float c[3] = {0, 0, 0}, h[3] = {0, 0, 0};
            line >> bone >> c[0] >> c[1] >> c[2] >> h[0] >> h[1] >> h[2];
            const std::int32_t index = BoneIndex(*character.skeleton, bone);
            if (index < 0) return Fail(lineNumber, "the skeleton has no bone " + bone), 1;
            if (model.materials.empty()) return Fail(lineNumber, "a material first"), 1;
            qob::AddBox(model, c[0], c[1], c[2], h[0], h[1], h[2], static_cast<std::uint32_t>(model.materials.size() - 1));
            qob::BindToBone(model.meshes.back(), static_cast<std::uint16_t>(index));
        } else if (word == "tube" || word == "ball") {
            std::string bone;
            line >> bone;
            const std::int32_t index = BoneIndex(*character.skeleton, bone);
            if (index < 0) return Fail(lineNumber, "the skeleton has no bone " + bone), 1;
            if (model.materials.empty()) return Fail(lineNumber, "a material first"), 1;
            const auto material = static_cast<std::uint32_t>(model.materials.size() - 1);
            if (word == "tube") {
                float c[2] = {0, 0}, z[2] = {0, 0}, r[4] = {0, 0, 0, 0};
                line >> c[0] >> c[1] >> z[0] >> z[1] >> r[0] >> r[1] >> r[2] >> r[3];
                if (line.fail()) return Fail(lineNumber, "tube wants cx cy z0 z1 rx0 ry0 rx1 ry1"), 1;
                std::uint32_t segments = 8;
                if (!(line >> segments)) segments = line.eof() ? 8 : 0;
                if (segments < 3 || segments > 32) return Fail(lineNumber, "3 to 32 segments"), 1;
                qob::AddTube(model, c[0], c[1], z[0], z[1], r[0], r[1], r[2], r[3], segments, material);
            } else {
                float c[3] = {0, 0, 0}, r[3] = {0, 0, 0};
                line >> c[0] >> c[1] >> c[2] >> r[0] >> r[1] >> r[2];
                if (line.fail()) return Fail(lineNumber, "ball wants cx cy cz rx ry rz"), 1;
                std::string dome;
                if (line >> dome && dome != "dome") return Fail(lineNumber, "ball takes only \"dome\""), 1;
                qob::AddEllipsoid(model, c[0], c[1], c[2], r[0], r[1], r[2], dome.empty() ? 6 : 3, 10, !dome.empty(),
                                  material);
            }
            qob::BindToBone(model.meshes.back(), static_cast<std::uint16_t>(index));
            line.clear();
        } else if (word == "helper") {
            charmake::HelperPointLayout point;
            std::string bone;
            line >> point.name >> bone >> point.transform[9] >> point.transform[10] >> point.transform[11];
            const std::int32_t index = BoneIndex(*character.skeleton, bone);
            if (index < 0) return Fail(lineNumber, "the skeleton has no bone " + bone), 1;
            std::string facing;
            const bool numbers = !line.fail();
            if (numbers && line >> facing) {
                // "up" turns the point's X axis to the sky (z): rows (0 0 1), (0 1 0), (-1 0 0).
                if (facing != "up") return Fail(lineNumber, "a helper faces only \"up\", not " + facing), 1;
                const float up[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
                std::copy(std::begin(up), std::end(up), point.transform);
            } else if (numbers) {
                line.clear();  // no facing word: the numbers were all there
            }
            character.helpers[index].push_back(point);
        } else {
            return Fail(lineNumber, "unknown statement " + word), 1;
        }
        if (line.fail()) return Fail(lineNumber, "bad or missing numbers"), 1;
    }
    if (open) return Fail(lineNumber, "missing end"), 1;
    return 0;
}
