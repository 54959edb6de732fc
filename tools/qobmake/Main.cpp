// qobmake: writes our model (.qob) and placed-object (.pob) files from a short text
// description. One statement a line ('#' starts a comment):
//   model <file.qob> [version <v>]     a model until "end"
//     texture <file.kqb>               the model's textures, index 0 up
//     material <texture> [blend] [test <ref>]   a material with that base texture (-1 none)
//     box <cx cy cz> <hx hy hz> [inward] [tile <m>] [upright]   a box mesh of the last material
//                                      (tile: the texture repeats every m metres instead of once a
//                                      face; upright: the texture stands up on every side face, a sky box)
//     cylinder <cx cy cz> <radius> <half height> <segments>
//     cone <cx cy cz> <radius> <height> <segments>
//     unlit [r g b a]                  the model's meshes carry no lighting (positions, colour, texture),
//                                      drawn in that colour (0 to 1 each; white without)
//     skin <bone> [packed]             the shapes that follow are skinned meshes moved by that
//                                      bone index alone: vertex format 9 (float normals), or 10
//                                      with "packed" (the stored form, which the game refuses in
//                                      a file: for tests); "skin off" ends it
//     collide box <min xyz> <max xyz>  a physics box; "collide mesh [surface <id>]": the
//                                      collision mesh of every mesh, its faces of that
//                                      surface property (0 without); "collide sphere <c xyz> <r>";
//                                      "collide cylinder <c xyz> <r0 r1 r2>": one cylinder
//                                      with its radius in the three cylinder lists
//     helper <name> <x y z>
//   end
//   object <file.pob>                  an object until "end"; embeds models written above
//     group <name> [x y z]  /  model <name> <file.qob>   a node (a child of the open one), opened
//     part <file.qob> <set> <x y z>    a breakable part of the open model node
//     props <line>                     a line of the open node's property text (its
//                                      settings: "destroycatagory=light"); without any the
//                                      text is the node's name
//     close                            closes the open node
//   end
// usage: qobmake <description> <output directory> [--obj]   (--obj: the meshes as OBJ too)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QobWriter.h"

namespace {

bool Fail(int line, const std::string& text) {
    std::fprintf(stderr, "qobmake: line %d: %s\n", line, text.c_str());
    return false;
}

bool Save(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void Skin(qob::Mesh& mesh, std::int32_t bone, std::uint32_t format) {
    mesh.vertexFormat = format;
    qob::BindToBone(mesh, static_cast<std::uint16_t>(bone));
}

void Translate(float m[12], float x, float y, float z) {
    m[9] = x;
    m[10] = y;
    m[11] = z;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qobmake <description> <output directory> [--obj]\n");
        return 2;
    }
    const bool obj = argc > 3 && std::string(argv[3]) == "--obj";
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "qobmake: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path outDir = argv[2];
    std::filesystem::create_directories(outDir);

    std::map<std::string, qob::Model> models;
    std::vector<std::string> modelOrder;
    qob::Model* model = nullptr;
    qob::Object object;
    bool inObject = false;
    std::vector<qob::Node*> open;
    std::map<std::string, std::int32_t> objectModels;
    auto objectModel = [&](const std::string& name) -> std::int32_t {
        auto found = objectModels.find(name);
        if (found != objectModels.end()) return found->second;
        const auto index = static_cast<std::int32_t>(object.models.size());
        object.models.push_back(models.at(name));
        objectModels[name] = index;
        return index;
    };

    bool unlit = false;
    std::uint32_t unlitColour = qob::kUnlitColour;
    std::int32_t skinBone = -1;
    std::uint32_t skinFormat = 9;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream line(text);
        std::string word;
        if (!(line >> word)) continue;
        if (!model && !inObject) {
            std::string name;
            if (!(line >> name)) return Fail(lineNumber, "a file name is wanted"), 1;
            if (word == "model") {
                model = &models[name];
                model->name = name;
                model->id = qob::GuidOf(name);
                modelOrder.push_back(name);
                std::string key;
                if (line >> key && key == "version") line >> model->version;
            } else if (word == "object") {
                object = qob::Object();
                object.name = name;
                object.id = qob::GuidOf(name);
                objectModels.clear();
                inObject = true;
            } else {
                return Fail(lineNumber, "model or object wanted, not " + word), 1;
            }
            continue;
        }
        if (word == "end") {
            if (model && unlit) {
                for (qob::Mesh& mesh : model->meshes) {
                    mesh.vertexFormat = 0;
                    mesh.lightFormat = 0;
                    for (qob::Vertex& v : mesh.vertices) v.colour = unlitColour;
                }
            }
            unlit = false;
            unlitColour = qob::kUnlitColour;
            skinBone = -1;
            if (model) {
                if (!Save(outDir / model->name, qob::WriteQOB(*model))) return Fail(lineNumber, "cannot write"), 1;
                if (obj) Save(outDir / (model->name.substr(0, model->name.rfind('.')) + ".obj"), qob::WriteOBJ(*model));
                model = nullptr;
            } else {
                if (!Save(outDir / object.name, qob::WritePOB(object))) return Fail(lineNumber, "cannot write"), 1;
                inObject = false;
                open.clear();
            }
            continue;
        }
        if (model) {
            const auto material = static_cast<std::uint32_t>(model->materials.empty() ? 0 : model->materials.size() - 1);
            float c[3] = {0, 0, 0};
            if (word == "texture") {
                qob::Texture texture;
                line >> texture.name;
                model->textures.push_back(texture);
            } else if (word == "material") {
                qob::Material m;
                m.id = qob::GuidOf(model->name + "#" + std::to_string(model->materials.size()));
                line >> m.base1;
                std::string option;
                while (line >> option) {
                    if (option == "blend") m.blended = true;
                    if (option == "test") {
                        m.tested = true;
                        line >> m.alphaReference;
                    }
                }
                model->materials.push_back(m);
            } else if (word == "box") {
                float h[3];
                line >> c[0] >> c[1] >> c[2] >> h[0] >> h[1] >> h[2];
                bool inward = false, upright = false;
                float tile = 0.0f;
                std::string option;
                while (line >> option) {
                    if (option == "inward") inward = true;
                    else if (option == "upright") upright = true;
                    else if (option == "tile" && !(line >> tile && tile > 0.0f)) return Fail(lineNumber, "tile wants metres"), 1;
                }
                qob::AddBox(*model, c[0], c[1], c[2], h[0], h[1], h[2], material, inward, tile, upright);
                if (skinBone >= 0) Skin(model->meshes.back(), skinBone, skinFormat);
            } else if (word == "cylinder" || word == "cone") {
                float radius = 0, length = 0;
                std::uint32_t segments = 8;
                line >> c[0] >> c[1] >> c[2] >> radius >> length >> segments;
                if (word == "cylinder") qob::AddCylinder(*model, c[0], c[1], c[2], radius, length, segments, material);
                else qob::AddCone(*model, c[0], c[1], c[2], radius, length, segments, material);
                if (skinBone >= 0) Skin(model->meshes.back(), skinBone, skinFormat);
            } else if (word == "unlit") {
                unlit = true;
                float rgba[4] = {1, 1, 1, 1};
                if (line >> rgba[0]) {
                    if (!(line >> rgba[1] >> rgba[2] >> rgba[3])) return Fail(lineNumber, "unlit wants r g b a"), 1;
                    // Stored as a D3D colour: alpha, red, green, blue from the top byte down.
                    auto byte = [](float f) {
                        return static_cast<std::uint32_t>(std::lround(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f));
                    };
                    unlitColour = byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
                }
            } else if (word == "skin") {
                std::string bone, packed;
                line >> bone >> packed;
                if (bone == "off") {
                    skinBone = -1;
                } else {
                    char* end = nullptr;
                    const long index = std::strtol(bone.c_str(), &end, 10);
                    if (bone.empty() || *end != '\0' || index < 0 || index > 65535) return Fail(lineNumber, "skin <bone index> [packed] or skin off"), 1;
                    skinBone = static_cast<std::int32_t>(index);
                    skinFormat = packed == "packed" ? 10 : 9;
                }
            } else if (word == "collide") {
                std::string kind;
                line >> kind;
                if (kind == "box") {
                    std::array<float, 6> b{};
                    for (float& v : b) line >> v;
                    model->physics.boxes.push_back(b);
                } else if (kind == "sphere") {
                    std::array<float, 4> s{};
                    for (float& v : s) line >> v;
                    model->physics.spheres.push_back(s);
                } else if (kind == "cylinder") {
                    // One collision cylinder: its centre and its radius in the three lists.
                    std::array<float, 3> c{};
                    std::array<float, 3> r{};
                    for (float& v : c) line >> v;
                    for (float& v : r) line >> v;
                    for (std::size_t k = 0; k < 3; ++k) model->physics.cylinders[k].push_back({c[0], c[1], c[2], r[k]});
                } else if (kind == "mesh") {
                    // "surface <id>": the surface property the mesh's faces carry (0 without).
                    std::string surface;
                    std::int32_t id = 0;
                    if (line >> surface) {
                        if (surface != "surface" || !(line >> id) || id < 0 || id > 127)
                            return Fail(lineNumber, "collide mesh [surface <id 0-127>]"), 1;
                    }
                    qob::CollideWithMeshes(*model, id);
                } else {
                    return Fail(lineNumber, "collide box, sphere, cylinder or mesh"), 1;
                }
            } else if (word == "helper") {
                qob::Helper helper;
                line >> helper.name >> c[0] >> c[1] >> c[2];
                Translate(helper.matrix, c[0], c[1], c[2]);
                model->helpers.push_back(helper);
            } else {
                return Fail(lineNumber, "unknown model statement " + word), 1;
            }
            if (!line && !line.eof()) return Fail(lineNumber, "bad numbers"), 1;
            continue;
        }
        // A line of the open node's property text (what the game reads its settings from).
        if (word == "props") {
            if (open.empty()) return Fail(lineNumber, "props wants an open node"), 1;
            std::string text;
            std::getline(line >> std::ws, text);
            if (text.empty()) return Fail(lineNumber, "props wants a line"), 1;
            open.back()->props += text + "\n";
            continue;
        }
        // An object's nodes.
        qob::Node node;
        if (word == "group" || word == "model") {
            node.type = word == "group" ? 59u : 46u;
            line >> node.name;
            if (word == "model") {
                std::string file;
                line >> file;
                if (!models.count(file)) return Fail(lineNumber, "no model " + file + " above"), 1;
                node.model = objectModel(file);
            }
            // A group may stand at an offset from its parent (a part that turns about its pivot).
            float p[3] = {0, 0, 0};
            if (word == "group" && line >> p[0] >> p[1] >> p[2]) Translate(node.matrix, p[0], p[1], p[2]);
        } else if (word == "part") {
            std::string file;
            float p[3] = {0, 0, 0};
            line >> file >> node.set >> p[0] >> p[1] >> p[2];
            if (!models.count(file)) return Fail(lineNumber, "no model " + file + " above"), 1;
            node.type = 62;
            node.name = "part";
            node.model = objectModel(file);
            Translate(node.matrix, p[0], p[1], p[2]);
        } else if (word == "close") {
            if (open.empty()) return Fail(lineNumber, "no open node"), 1;
            open.pop_back();
            continue;
        } else {
            return Fail(lineNumber, "unknown object statement " + word), 1;
        }
        qob::Node* added = nullptr;
        if (open.empty()) {
            object.root = node;
            added = &object.root;
        } else {
            open.back()->children.push_back(node);
            added = &open.back()->children.back();
        }
        if (node.type != 62) open.push_back(added);
    }
    if (model || inObject) return Fail(lineNumber, "missing end"), 1;
    return 0;
}
