// QobWriter: writes our model files (QOB) and placed-object files (POB) in the game's binary
// token form, versions 7.x, 8.0 and above 8.25, from descriptions built in code, and the
// same meshes as OBJ text for comparison. Used by qobmake, the tests' fixtures, the
// benchmarks and the fuzz corpus.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qob {

using Guid = std::array<std::uint8_t, 16>;
// A guid from a name (stable: the same name gives the same id).
Guid GuidOf(const std::string& name);

// A vertex: position, normal, colour, texture set 0 and, for the skinned formats, three
// bone indices with their weights. The mesh's vertex format picks what is written: 0
// position, colour, set 0 (24 bytes); 1 with a float normal (36); 9 skinned with a float
// normal (60); 10 skinned with the normal packed into one word (52). The colour of a lit
// mesh is its prelit light, which the vertex-lighting pass adds to the ambient, sun and
// lamps: black (opaque), so that our meshes are lit by the map's lights alone. An unlit
// mesh (format 0) is drawn in its colour: kUnlitColour.
inline constexpr std::uint32_t kPrelitNone = 0xFF000000u;
inline constexpr std::uint32_t kUnlitColour = 0xFFFFFFFFu;
struct Vertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 1;
    std::uint32_t colour = kPrelitNone;
    float u = 0, v = 0;
    std::uint16_t bones[3] = {0, 0, 0};
    float weights[3] = {1, 0, 0};
};

// The vertex formats the writer knows and their sizes in bytes (0 for another format).
std::uint32_t VertexSize(std::uint32_t format);
// The packed normal of format 10: x and y in 11 bits (times 1023), z in 10 (times 511),
// each truncated toward zero, two's complement.
std::uint32_t PackNormal(float x, float y, float z);

struct Texture {
    std::string name;  // "white.kqb"; "none" for no surface
    std::uint32_t mode = 0;
    float scaleU = 1, scaleV = 1, offsetU = 0, offsetV = 0;
    // Animated: frame names (kind 1); empty for kind 0.
    std::vector<std::string> frames;
    float scrollU = 0, scrollV = 0, frameTime = 0.1f;
};

struct Material {
    Guid id{};
    float diffuse[4] = {1, 1, 1, 1};
    float specular[4] = {0.2f, 0.2f, 0.2f, 1};
    float emissive[4] = {0, 0, 0, 1};
    float exponent = 8.0f;
    bool blended = false;
    bool tested = false;
    float alphaReference = 0.5f;
    std::int32_t base1 = -1, base2 = -1, detail1 = -1, mix = -1, bump = -1, opacity1 = -1, opacity2 = -1;
};

struct Mesh {
    std::uint16_t meshId = 0;
    std::uint32_t type = 0;         // 0 static, 1-3 the dynamic kinds
    std::uint32_t lightFormat = 2;  // dynamic
    std::uint32_t vertexFormat = 1;  // 0, 1, 9 or 10 (Vertex)
    std::uint32_t material = 0;     // index into the model's materials
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;  // three a triangle
};

struct CollisionGroup {
    std::uint32_t wallProperties = 0;
    std::int32_t surface = 0;
    std::vector<std::uint32_t> indices;
};

struct Collision {
    std::vector<std::array<float, 3>> vertices;
    std::vector<CollisionGroup> groups;
};

struct Physics {
    std::vector<std::array<float, 6>> boxes;      // min, max
    std::vector<std::array<float, 4>> spheres;    // centre, radius
    std::vector<std::array<float, 4>> cylinders[3];
    Collision high;
    bool hasLow = false;
    Collision low;
    std::int32_t boxCountOverride = 0;  // non-zero: written in place of the box count (fixtures)
};

struct Helper {
    std::string name;
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

struct Model {
    std::string name;  // "crate.qob"
    Guid id{};
    float version = 8.3f;
    std::vector<Texture> textures;
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
    std::vector<std::vector<Mesh>> lods;
    std::vector<float> lodPixelSizes;
    float pixelSize = 0.0f;
    std::vector<Helper> helpers;
    Physics physics;
    bool endMarker = true;
};

// A node of an object's tree: 59 group, 46 model node (model: index into the object's
// models), 62 breakable part (model and destruct set).
struct Node {
    std::uint32_t type = 59;
    std::string name;
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::int32_t model = -1;
    Guid id{};  // the model's id when model is -1 (a model of its own file)
    std::uint32_t set = 0;
    // The node's property text, written in place of its name in the node record (the
    // chunk keeps the name); empty: the name.
    std::string props;
    std::vector<Node> children;
};

struct Object {
    std::string name;
    float version = 8.3f;
    Guid id{};
    // Every model is embedded; their textures, materials and geometries are written in
    // the object's shared sections.
    std::vector<Model> models;
    // Models named as their own QOB files (listed after the embedded ones).
    std::vector<std::string> externalModels;
    bool externalFirst = false;  // the external entries before the embedded ones
    Node root;
    std::string beginMarker = "BeginPOB";
};

std::string WriteQOB(const Model& model);
std::string WritePOB(const Object& object);
// The sections of a file that embeds these models beside others (a map's): the material
// list chunk with every model's textures and materials (their indices moved up in order),
// the geometry list chunk, and one model's own chunk (type 3, with its header).
std::string WriteMaterialListChunk(const std::vector<Model>& models, float version);
std::string WriteGeometryListChunk(const std::vector<Model>& models, float version);
std::string WriteModelChunk(const Model& model);
// A node tree's chunk; a node's model is named by its id.
std::string WriteNodeChunk(const Node& node);
// The meshes as OBJ text (positions, texture coordinates, normals, faces).
std::string WriteOBJ(const Model& model);

// Shapes, in model space (z up). Each appends one mesh to the model using material. A box's
// faces take the texture once each, or with tile (metres) once every tile metres. An upright
// box (a sky box) has the texture's top edge along the top of each side face and its bottom
// edge along the bottom, so that side faces meet without a seam; its top face takes the
// texture's top row, its bottom face its bottom row.
void AddBox(Model& model, float cx, float cy, float cz, float hx, float hy, float hz, std::uint32_t material,
            bool inward = false, float tile = 0.0f, bool upright = false);
void AddCylinder(Model& model, float cx, float cy, float cz, float radius, float halfHeight, std::uint32_t segments,
                 std::uint32_t material);
void AddCone(Model& model, float cx, float cy, float cz, float radius, float height, std::uint32_t segments,
             std::uint32_t material);
// An upright tapered tube with an elliptic cross-section, closed at both ends: centred on
// (cx, cy), from z0 (radii rx0, ry0) up to z1 (radii rx1, ry1).
void AddTube(Model& model, float cx, float cy, float z0, float z1, float rx0, float ry0, float rx1, float ry1,
             std::uint32_t segments, std::uint32_t material);
// An ellipsoid of radii (rx, ry, rz) about its centre in rings x segments facets; with dome
// only its upper half, open at the rim (a helmet's shell, a cap).
void AddEllipsoid(Model& model, float cx, float cy, float cz, float rx, float ry, float rz, std::uint32_t rings,
                  std::uint32_t segments, bool dome, std::uint32_t material);
// Makes a mesh skinned (type 1, format 9 unless it is 9 or 10 already) with every vertex
// on one bone at full weight.
void BindToBone(Mesh& mesh, std::uint16_t bone);
// Physics from the meshes: one box per box-shaped mesh is left to the caller; this makes
// the high-detail collision mesh of every mesh's triangles (of the surface property given)
// and the model's bounding box.
void CollideWithMeshes(Model& model, std::int32_t surface = 0);

}  // namespace qob
