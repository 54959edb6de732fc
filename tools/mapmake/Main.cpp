// mapmake: writes a level file (.map) and, when it asks for one, its nav-mesh file (.nav)
// from a short text description. One statement a line ('#' starts a comment):
//   map <file.map> [version <v>]        the level until "end"
//     model <file.qob>                  a model of the model section (a QOB file by name)
//     instance <file.qob> <x y z> [yaw] [scale]      a static instance in room "1"
//     occluder cylinder <x y z> <height> <radius>     an upright cylinder occluder
//     occluder convex <x y z> ... (three points or more)
//     light ambient|sun <name> <r g b> [<dx dy dz>]   the room's ambient or sun light
//     light point <name> <r g b> <x y z> <start> <end>
//     light spot <name> <r g b> <x y z> <dx dy dz> <start> <end> <angle> [shadow]
//     actor <file.pob> <type 0-3> <x y z> [yaw]       a placed object
//     foliage <file.pob> <x y z> [yaw]                a tree (the object's first node's model)
//     navvertex <x y z>
//     navtri <a b c> <tag>
//     navhole <x0 y0> <x1 y1>           a rectangle the grids after it leave out (a building)
//     navgrid <x0 y0> <x1 y1> <cell> <z> [tag]   flat ground: cells of cell metres, two
//                                       triangles each, but those that overlap a hole
//     navline x|y <v...>                more grid lines for the grids after it (the edges of
//                                       holes and raised parts, so that cells meet them)
//     navraise <x0 y0> <x1 y1> <z>      grid vertices on or in the rectangle stand at z (a
//                                       low wall's top; the cells around it slope up to it)
//     navtag <x0 y0> <x1 y1> <tag>      grid cells inside the rectangle carry the tag
//     cylinder <x y z> <r0 r1 r2>       one collision cylinder, its radius in the three lists
//     nav external <file.nav>           the nav mesh goes to its own file beside the map
//   end
// Light names carry their room between the first two underscores ("Lamp_1_gate").
// usage: mapmake <description> <output directory>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MapWriter.h"

namespace {

bool Fail(int line, const std::string& text) {
    std::fprintf(stderr, "mapmake: line %d: %s\n", line, text.c_str());
    return false;
}

bool Save(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

template <std::size_t N>
bool ReadFloats(std::istringstream& words, std::array<float, N>& out) {
    for (float& f : out) {
        if (!(words >> f)) return false;
    }
    return true;
}

struct Rect {
    float x0, y0, x1, y1;
};

struct Raise {
    Rect r;
    float z;
};

struct TagRect {
    Rect r;
    std::uint32_t tag;
};

// The grid lines from first to last: every cell metres, and the extra ones between them.
std::vector<float> GridLines(float first, float last, float cell, std::uint32_t n, const std::vector<float>& extra) {
    std::vector<float> lines;
    for (std::uint32_t i = 0; i <= n; ++i) lines.push_back(first + cell * static_cast<float>(i));
    for (float v : extra)
        if (v > first && v < last) lines.push_back(v);
    std::sort(lines.begin(), lines.end());
    std::vector<float> unique;
    for (float v : lines)
        if (unique.empty() || v - unique.back() > 1e-4f) unique.push_back(v);
    return unique;
}

struct Builder {
    mapw::Map map;
    std::string file;
    std::string navFile;
    std::vector<Rect> holes;
    std::vector<float> linesX, linesY;
    std::vector<Raise> raises;
    std::vector<TagRect> tags;

    bool InHole(float x0, float y0, float x1, float y1) const {
        for (const Rect& h : holes)
            if (x0 < h.x1 && h.x0 < x1 && y0 < h.y1 && h.y0 < y1) return true;
        return false;
    }

    // A grid of vertices over the rectangle, and two triangles a cell where no hole is.
    bool Grid(const Rect& r, float cell, float z, std::uint32_t tag, int line) {
        const auto nx = static_cast<std::uint32_t>(std::lround((r.x1 - r.x0) / cell));
        const auto ny = static_cast<std::uint32_t>(std::lround((r.y1 - r.y0) / cell));
        const std::size_t first = map.nav.vertices.size();
        if (nx == 0 || ny == 0) return Fail(line, "navgrid has no cells or too many");
        const std::vector<float> xs = GridLines(r.x0, r.x1, cell, nx, linesX);
        const std::vector<float> ys = GridLines(r.y0, r.y1, cell, ny, linesY);
        const std::size_t across = xs.size();
        if (first + across * ys.size() > 0xFFFFu) return Fail(line, "navgrid has no cells or too many");
        for (float y : ys) {
            for (float x : xs) {
                float height = z;
                for (const Raise& raise : raises)
                    if (x >= raise.r.x0 - 1e-4f && x <= raise.r.x1 + 1e-4f && y >= raise.r.y0 - 1e-4f && y <= raise.r.y1 + 1e-4f)
                        height = raise.z;
                map.nav.vertices.push_back({x, y, height});
            }
        }
        const auto at = [&](std::size_t i, std::size_t j) { return static_cast<std::uint16_t>(first + j * across + i); };
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            for (std::size_t i = 0; i + 1 < across; ++i) {
                const Rect c{xs[i], ys[j], xs[i + 1], ys[j + 1]};
                if (InHole(c.x0, c.y0, c.x1, c.y1)) continue;
                std::uint32_t cellTag = tag;
                for (const TagRect& t : tags)
                    if (c.x0 >= t.r.x0 - 1e-4f && c.x1 <= t.r.x1 + 1e-4f && c.y0 >= t.r.y0 - 1e-4f && c.y1 <= t.r.y1 + 1e-4f)
                        cellTag = t.tag;
                map.nav.indices.insert(map.nav.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                map.nav.indices.insert(map.nav.indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                map.nav.tags.push_back(cellTag);
                map.nav.tags.push_back(cellTag);
            }
        }
        return true;
    }

    bool Statement(const std::string& word, std::istringstream& words, int line) {
        if (word == "model") {
            mapw::ModelEntry entry;
            if (!(words >> entry.file)) return Fail(line, "model wants a file");
            map.models.push_back(entry);
        } else if (word == "instance") {
            mapw::Instance instance;
            std::array<float, 3> p{};
            float yaw = 0, scale = 1;
            if (!(words >> instance.file) || !ReadFloats(words, p)) return Fail(line, "instance wants a file and x y z");
            words >> yaw >> scale;
            instance.matrix = mapw::Place(p[0], p[1], p[2], yaw, scale);
            if (map.roomGroups.empty()) map.roomGroups.emplace_back();
            map.roomGroups.back().push_back(instance);
        } else if (word == "occluder") {
            std::string kind;
            words >> kind;
            mapw::Occluder occluder;
            occluder.id = static_cast<std::uint16_t>(map.occluders.size());
            if (kind == "cylinder") {
                occluder.kind = 42;
                if (!ReadFloats(words, occluder.position) || !(words >> occluder.height >> occluder.radius))
                    return Fail(line, "occluder cylinder wants x y z height radius");
            } else if (kind == "convex") {
                occluder.kind = 41;
                std::array<float, 3> p{};
                while (ReadFloats(words, p)) occluder.points.push_back(p);
                if (occluder.points.size() < 3) return Fail(line, "occluder convex wants three points or more");
            } else {
                return Fail(line, "occluder cylinder or convex");
            }
            map.occluders.push_back(occluder);
        } else if (word == "light") {
            std::string kind;
            mapw::Light light;
            std::array<float, 3> colour{};
            if (!(words >> kind >> light.name) || !ReadFloats(words, colour)) return Fail(line, "light wants a kind, name, r g b");
            light.colour = {colour[0], colour[1], colour[2], 1.0f};
            if (kind == "ambient") {
                light.type = 0;
            } else if (kind == "sun") {
                light.type = 1;
                ReadFloats(words, light.direction);
            } else if (kind == "point" || kind == "spot") {
                light.type = kind == "point" ? 2 : 3;
                if (!ReadFloats(words, light.position)) return Fail(line, "light wants x y z");
                if (light.type == 3 && !ReadFloats(words, light.direction)) return Fail(line, "spot wants dx dy dz");
                if (!(words >> light.start >> light.end)) return Fail(line, "light wants start and end");
                if (light.type == 3) {
                    std::string shadow;
                    if (!(words >> light.angle)) return Fail(line, "spot wants an angle");
                    light.shadowMapped = (words >> shadow) && shadow == "shadow";
                }
            } else {
                return Fail(line, "light ambient, sun, point or spot");
            }
            map.lights.push_back(light);
        } else if (word == "actor" || word == "foliage") {
            mapw::Object object;
            std::array<float, 3> p{};
            float yaw = 0;
            if (!(words >> object.file)) return Fail(line, word + " wants a file");
            if (word == "actor" && !(words >> object.rootType)) return Fail(line, "actor wants a type");
            if (word == "foliage") object.rootType = 4;
            if (!ReadFloats(words, p)) return Fail(line, word + " wants x y z");
            words >> yaw;
            object.name = object.file;
            object.matrix = mapw::Place(p[0], p[1], p[2], yaw);
            map.objects.push_back(object);
        } else if (word == "navvertex") {
            std::array<float, 3> p{};
            if (!ReadFloats(words, p)) return Fail(line, "navvertex wants x y z");
            map.nav.vertices.push_back(p);
        } else if (word == "navtri") {
            std::uint32_t a = 0, b = 0, c = 0, tag = 0;
            if (!(words >> a >> b >> c >> tag)) return Fail(line, "navtri wants a b c tag");
            const std::size_t n = map.nav.vertices.size();
            if (a >= n || b >= n || c >= n) return Fail(line, "navtri names a vertex not given yet");
            for (std::uint32_t i : {a, b, c}) map.nav.indices.push_back(static_cast<std::uint16_t>(i));
            map.nav.tags.push_back(tag);
        } else if (word == "navline") {
            std::string axis;
            float v = 0;
            if (!(words >> axis) || (axis != "x" && axis != "y")) return Fail(line, "navline wants x or y and values");
            std::vector<float>& lines = axis == "x" ? linesX : linesY;
            while (words >> v) lines.push_back(v);
        } else if (word == "navhole" || word == "navgrid" || word == "navraise" || word == "navtag") {
            Rect r{};
            if (!(words >> r.x0 >> r.y0 >> r.x1 >> r.y1) || r.x1 <= r.x0 || r.y1 <= r.y0)
                return Fail(line, word + " wants x0 y0 x1 y1, the second corner above the first");
            if (word == "navhole") {
                holes.push_back(r);
                return true;
            }
            if (word == "navraise") {
                float z = 0;
                if (!(words >> z)) return Fail(line, "navraise wants x0 y0 x1 y1 z");
                raises.push_back({r, z});
                return true;
            }
            if (word == "navtag") {
                std::uint32_t t = 0;
                if (!(words >> t)) return Fail(line, "navtag wants x0 y0 x1 y1 tag");
                tags.push_back({r, t});
                return true;
            }
            float cell = 0, z = 0;
            std::uint32_t tag = 0;
            if (!(words >> cell >> z) || !(cell > 0)) return Fail(line, "navgrid wants a cell size and z");
            words >> tag;
            return Grid(r, cell, z, tag, line);
        } else if (word == "cylinder") {
            std::array<float, 3> p{};
            std::array<float, 3> r{};
            if (!ReadFloats(words, p) || !ReadFloats(words, r)) return Fail(line, "cylinder wants x y z r0 r1 r2");
            for (int k = 0; k < 3; ++k) map.nav.cylinders[k].push_back(mapw::Cylinder{p, r[static_cast<std::size_t>(k)]});
        } else if (word == "nav") {
            std::string kind;
            if (!(words >> kind >> navFile) || kind != "external") return Fail(line, "nav external <file.nav>");
            map.navExternal = true;
            map.navFile = navFile;
        } else {
            return Fail(line, "unknown statement " + word);
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mapmake <description> <output directory>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mapmake: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path outDir = argv[2];
    std::string text;
    int line = 0;
    bool open = false;
    Builder builder;
    while (std::getline(in, text)) {
        ++line;
        const std::size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        std::string word;
        if (!(words >> word)) continue;
        if (!open) {
            if (word != "map" || !(words >> builder.file)) return Fail(line, "map <file.map> expected") ? 0 : 1;
            std::string v;
            if (words >> v && v == "version") words >> builder.map.version;
            builder.map.id = qob::GuidOf(builder.file);
            builder = Builder{builder.map, builder.file, {}, {}, {}, {}, {}, {}};
            open = true;
            continue;
        }
        if (word == "end") {
            const float version = builder.map.version;
            if (builder.map.navExternal) {
                if (!Save(outDir / builder.navFile, mapw::WriteNav(builder.map.nav, version, qob::GuidOf(builder.navFile))))
                    return Fail(line, "cannot write " + builder.navFile) ? 0 : 1;
            }
            if (!Save(outDir / builder.file, mapw::WriteMap(builder.map))) return Fail(line, "cannot write " + builder.file) ? 0 : 1;
            std::printf("mapmake: wrote %s\n", builder.file.c_str());
            builder = Builder{};
            open = false;
            continue;
        }
        if (!builder.Statement(word, words, line)) return 1;
    }
    return open ? (Fail(line, "missing end") ? 0 : 1) : 0;
}
