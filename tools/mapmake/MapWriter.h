// MapWriter: writes level files (.map, versions 8.0 and above) and their external nav-mesh
// files (.nav) in the game's binary token form from descriptions built in code. Used by
// mapmake, the tests' fixtures, the benchmarks and the fuzz corpus.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "QobWriter.h"

namespace mapw {

using Guid = qob::Guid;
using Matrix = std::array<float, 12>;

// Rotation by yaw degrees about z, uniform scale, then the translation.
Matrix Place(float x, float y, float z, float yawDegrees = 0.0f, float scale = 1.0f);

// A model of the model section: a QOB file by name, or a model written into the map.
struct ModelEntry {
    bool external = true;
    std::string file;   // external
    qob::Model model;   // embedded (its textures, materials and geometry go in the map's lists)
};

// Stored lighting of one model: per mesh its light format, vertex count and data.
struct MeshLighting {
    std::uint32_t format = 2;
    std::uint32_t vertices = 0;
    std::int32_t darkMap = -1;
};
struct StoredLighting {
    Guid lightingId{};
    std::vector<MeshLighting> meshes;
    std::vector<MeshLighting> lodMeshes;
    bool countsStored = true;  // false: the 8.0 form (per mesh only the data)
};

struct Instance {
    bool external = true;
    std::string file;  // external
    Guid id{};         // embedded
    std::int32_t type = 0;
    bool lightOverride = false;
    std::int32_t lightValue = 0;
    bool collisionOverride = false;
    bool lightingStored = false;
    StoredLighting lighting;
    Matrix matrix = Place(0, 0, 0);
};

struct Occluder {
    std::uint32_t kind = 42;  // 41 convex, 42 cylinder, 44 cone
    std::uint16_t id = 0;
    bool oneSided = false;
    std::vector<std::array<float, 3>> points;
    std::array<float, 3> position{}, axis{0, 0, 1};
    float height = 1.0f, radius = 1.0f, topRadius = 1.0f;
};

struct Light {
    std::string name;  // prefix_room_rest
    std::uint32_t version = 10;
    std::int32_t type = 2;  // 0 ambient, 1 sun, 2 point, 3 spot
    std::array<float, 3> position{}, direction{1, 0, 0};
    std::array<float, 4> colour{1, 1, 1, 1};
    float intensity = 1.0f, start = 0.0f, end = 10.0f, angle = 45.0f;
    bool shadowMapped = false;
    bool shadowParams = true;  // false: a spot from before the shadow-map fields (none written)
    float nearPlane = 0.5f;  // written for a shadow-mapped spot
    std::uint32_t width = 400, height = 400;
    std::string texture = "spotatten.dds";
};

// Object lighting for map versions other than 8.0 and 8.125.
struct ObjectLighting {
    Guid objectId{};
    std::vector<StoredLighting> models;
    std::vector<std::vector<std::vector<StoredLighting>>> destructs;  // per model, per set, per part
};

struct Object {
    std::uint32_t chunkType = 47;
    std::string name = "object";
    bool external = true;
    std::string file;  // external
    Matrix matrix = Place(0, 0, 0);
    qob::Node root;    // embedded (models named by id)
    std::int32_t rootType = 0;  // 0-3 actor, 4 foliage
    bool lightOverride = false;
    std::int32_t lightValue = 0;
    bool collisionOverride = false;
    bool lightingStored = false;
    ObjectLighting lighting;
};

struct Cylinder {
    std::array<float, 3> centre{};
    float radius = 0.5f;
};

struct NavMesh {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<std::uint32_t> tags;
    std::vector<Cylinder> cylinders[3];
};

struct Map {
    std::string marker = "BeginMap";
    float version = 8.3f;
    Guid id{};
    std::vector<ModelEntry> models;
    std::vector<std::vector<Instance>> roomGroups;
    std::vector<Occluder> occluders;
    std::vector<Light> lights;
    std::uint32_t fogEntries = 0;
    std::vector<Object> objects;
    std::uint32_t roomChunks = 0, forestChunks = 0;  // empty collision chunks written
    bool navExternal = false;
    std::string navFile;
    NavMesh nav;  // embedded
};

std::string WriteMap(const Map& map);
std::string WriteNav(const NavMesh& nav, float version, const Guid& id);

}  // namespace mapw
