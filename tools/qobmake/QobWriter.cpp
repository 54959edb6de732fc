/*
 * Builds game models in memory and turns them into binary files, loose chunks or OBJ text. The
 * binary writers fill a separate buffer for each nested part and then hand it to Chunk on the
 * parent buffer with a type and a name, so the innermost parts are finished first. Materials,
 * geometry and mesh records go into separate sections that refer to each other by guid and mesh
 * id, so those ids have to agree across sections. The version decides which fields exist and where
 * materials are stored. The shape builders append one mesh per call to a model and have to run
 * before CollideWithMeshes or a writer reads it.
 */
#include "QobWriter.h"

#include <cmath>
#include <cstring>

#include "TokenOut.h"
#include <sstream>

namespace qob {

namespace {

using Out = tools::TokenOut;

// A texture without frames ends right after the zero flag. With frames, the flag is 1 and the
// scroll, timing and frame names follow, so three frames give flag 1, four floats, the count 3 and
// three strings.
void WriteTexture(Out& out, const Texture& t) {
    Out body;
    body.String(t.name);
    body.U32(t.mode);
    body.Float(t.scaleU);
    body.Float(t.scaleV);
    body.Float(t.offsetU);
    body.Float(t.offsetV);
    body.U32(t.frames.empty() ? 0 : 1);
    if (!t.frames.empty()) {
        body.Float(t.scrollU);
        body.Float(t.scrollV);
        body.Float(0.0f);
        body.Float(t.frameTime);
        body.U32(static_cast<std::uint32_t>(t.frames.size()));
        for (const std::string& f : t.frames) body.String(f);
        body.U32(1);
    }
    out.Chunk(38, t.name, body.bytes);
}

// The map references in file order; the opacity pair only from above 8.25.
void WriteMapRefs(Out& out, const Material& m, bool opacity) {
    // -1 marks a slot without a map. The order here is the file order and differs from the order
    // of the fields: detail1 sits between base1 and base2. The opacity pair comes last so that a
    // shorter loop can drop it without moving the other slots.
    const std::int32_t refs[13] = {-1, -1, m.base1, m.detail1, m.base2, -1, m.mix, m.bump, -1, -1, -1, m.opacity1, m.opacity2};
    // Each slot takes two longs, the reference and a zero, so 11 slots write 22 longs and 13 write
    // 26. The inline materials that WriteMesh writes below version 8.0 pass true and carry all 13.
    for (int r = 0; r < (opacity ? 13 : 11); ++r) {
        out.Long(refs[r]);
        out.Long(0);
    }
}

void WriteMaterial(Out& out, const Material& m, float version) {
    Out body;
    body.Guid(m.id);
    body.U32(0);
    // The diffuse colour is written twice because it also fills the ambient slot, and Material's
    // own fields are used for the others. Removing either line would shift everything after it.
    body.Floats(m.diffuse, 4);  // ambient
    body.Floats(m.diffuse, 4);
    body.Floats(m.specular, 4);
    body.Floats(m.emissive, 4);
    body.Float(m.exponent);
    body.Bool(m.blended);
    body.Bool(m.tested);
    body.Float(m.alphaReference);
    body.U32(0);
    body.Float(0.0f);
    // The comparison is strict and 8.25 is exact in a float, so a version of exactly 8.25 still
    // gets 11 slots.
    WriteMapRefs(body, m, version > 8.25f);
    out.Chunk(2, "material", body.bytes);
}

void WriteMaterialList(Out& out, const std::vector<Texture>& textures, const std::vector<Material>& materials,
                       float version) {
    Out body;
    body.U32(static_cast<std::uint32_t>(textures.size()));
    for (const Texture& t : textures) WriteTexture(body, t);
    // Below 8.0 the chunk ends after the textures, because WriteMesh then puts the full material
    // into each mesh record. From 8.0 the mesh record holds only the material's guid, which is
    // looked up in this list.
    if (version >= 8.0f) {
        body.U32(static_cast<std::uint32_t>(materials.size()));
        for (const Material& m : materials) WriteMaterial(body, m, version);
    }
    out.Chunk(8, "materials", body.bytes);
}

// Takes the middle of the bounding box as centre, then the distance to the furthest vertex as
// radius. The centre has to be complete before the second pass measures from it. Vertices at x = 0
// and x = 4 on one line give centre 2 and radius 2. A mesh without vertices gives four zeros,
// since the centre is forced to 0 and the second loop does not run.
void SphereOf(const Mesh& mesh, float sphere[4]) {
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (const Vertex& v : mesh.vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::fmin(low[a], p[a]);
            high[a] = std::fmax(high[a], p[a]);
        }
    }
    float r2 = 0;
    for (int a = 0; a < 3; ++a) sphere[a] = mesh.vertices.empty() ? 0 : (low[a] + high[a]) / 2;
    for (const Vertex& v : mesh.vertices) {
        const float d[3] = {v.x - sphere[0], v.y - sphere[1], v.z - sphere[2]};
        r2 = std::fmax(r2, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    sphere[3] = std::sqrt(r2);
}

// One vertex in the mesh's format; formats the writer does not know are written as format 1.
void WriteVertex(Out& out, const Vertex& v, std::uint32_t format) {
    // The layouts here must keep the sizes that VertexSize reports for formats 0, 1, 9 and 10.
    out.Float(v.x), out.Float(v.y), out.Float(v.z);
    if (format == 0) {
        out.U32(v.colour), out.Float(v.u), out.Float(v.v);
        return;
    }
    if (format == 10) {
        // PackNormal scales by fixed factors and masks the result, so a component beyond 1 could
        // spill out of its field; the normal is therefore brought to unit length first. A zero
        // normal keeps scale 0 and packs as 0 instead of dividing by zero.
        const float length = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
        const float scale = length > 0 ? 1.0f / length : 0.0f;
        out.U32(PackNormal(v.nx * scale, v.ny * scale, v.nz * scale));
    } else {
        out.Float(v.nx), out.Float(v.ny), out.Float(v.nz);
    }
    out.U32(v.colour), out.Float(v.u), out.Float(v.v);
    // Format 0 has already returned above, so this ends format 1 and the unknown formats; only 9
    // and 10 go on to bones and weights.
    if (format != 9 && format != 10) return;
    for (std::uint16_t bone : v.bones) out.U16(bone);
    out.U16(0);  // padding
    out.Floats(v.weights, 3);
    out.U32(0);  // unused word
}

void WriteGeometryModel(Out& out, const Model& model) {
    out.Guid(model.id);
    out.String(model.name);
    // Flattens the main meshes and then the meshes of each detail level into one list, because the
    // count has to be written ahead of them. The pointers refer into the model, which stays
    // unchanged during the call.
    std::vector<const Mesh*> all;
    for (const Mesh& m : model.meshes) all.push_back(&m);
    for (const auto& lod : model.lods)
        for (const Mesh& m : lod) all.push_back(&m);
    out.U32(static_cast<std::uint32_t>(all.size()));
    for (const Mesh* mesh : all) {
        out.U16(mesh->meshId);
        out.U32(4);
        out.U32(mesh->vertexFormat);
        out.U32(1);
        out.U32(static_cast<std::uint32_t>(mesh->vertices.size()));
        // The count is in triangles and rounds down, while the loop below writes each index. The
        // index list therefore has to be a multiple of three long for count and data to agree.
        out.U32(static_cast<std::uint32_t>(mesh->indices.size() / 3));
        for (const Vertex& v : mesh->vertices) WriteVertex(out, v, mesh->vertexFormat);
        for (std::uint16_t i : mesh->indices) out.U16(i);
        out.Bool(false);
        float sphere[4];
        SphereOf(*mesh, sphere);
        out.Floats(sphere, 4);
    }
}

void WriteMesh(Out& out, const Model& model, const Mesh& mesh) {
    out.U32(mesh.type);
    out.U32(mesh.meshId);
    out.String(model.name);
    out.U32(mesh.lightFormat);
    out.Bool(true);
    out.Raw(static_cast<std::uint8_t>(0));
    out.Bool(false);
    // at() throws std::out_of_range when the mesh names a material the model lacks, so a model
    // needs its materials before it is written, even if its meshes came from the shape builders.
    const Material& m = model.materials.at(mesh.material);
    if (model.version >= 8.0f) {
        out.Guid(m.id);
    } else {
        // This inline form is not the layout of WriteMaterial: the exponent comes after the alpha
        // fields here, but before them there. The two cannot share code without changing one of
        // the formats.
        out.Floats(m.diffuse, 4);
        out.Floats(m.diffuse, 4);
        out.Floats(m.specular, 4);
        out.Floats(m.emissive, 4);
        out.Bool(m.blended);
        out.Bool(m.tested);
        out.Float(m.alphaReference);
        out.U32(0);
        out.Float(0.0f);
        out.Float(m.exponent);
        WriteMapRefs(out, m, true);
    }
    // The model guid and mesh id together point to the vertices that WriteGeometryModel stored
    // under the same pair. Changing either in only one place breaks the link.
    out.Guid(model.id);
    out.U16(mesh.meshId);
}

// Vertices are shared by the groups, and the indices are 32 bits wide, unlike the 16-bit indices
// of drawn meshes. The count before them is the number of indices, not of triangles.
void WriteCollision(Out& out, const Collision& c) {
    out.U32(static_cast<std::uint32_t>(c.vertices.size()));
    for (const auto& v : c.vertices) out.Floats(v.data(), 3);
    out.U32(static_cast<std::uint32_t>(c.groups.size()));
    for (const CollisionGroup& g : c.groups) {
        out.U32(g.wallProperties);
        out.Long(g.surface);
        out.U32(static_cast<std::uint32_t>(g.indices.size()));
        for (std::uint32_t i : g.indices) out.U32(i);
    }
}

// The model chunk (type 3) with its header.
void ModelChunk(Out& out, const Model& model) {
    Out body;
    body.Guid(model.id);
    body.Long(static_cast<std::int32_t>(model.meshes.size()));
    for (const Mesh& mesh : model.meshes) WriteMesh(body, model, mesh);
    body.Float(model.pixelSize);
    body.U32(static_cast<std::uint32_t>(model.lods.size()));
    for (std::size_t l = 0; l < model.lods.size(); ++l) {
        body.Long(static_cast<std::int32_t>(model.lods[l].size()));
        for (const Mesh& mesh : model.lods[l]) WriteMesh(body, model, mesh);
        // A detail level without a matching size gets 0, so lodPixelSizes may be shorter than
        // lods.
        body.Float(l < model.lodPixelSizes.size() ? model.lodPixelSizes[l] : 0.0f);
    }
    body.Long(static_cast<std::int32_t>(model.helpers.size()));
    for (const Helper& h : model.helpers) {
        body.String(h.name);
        body.Floats(h.matrix, 12);
    }
    const Physics& p = model.physics;
    // A nonzero override replaces only the number written; the boxes that follow are still those
    // in the list. Zero means the real count is used.
    body.Long(p.boxCountOverride ? p.boxCountOverride : static_cast<std::int32_t>(p.boxes.size()));
    for (const auto& b : p.boxes) body.Floats(b.data(), 6);
    body.Long(static_cast<std::int32_t>(p.spheres.size()));
    for (const auto& s : p.spheres) body.Floats(s.data(), 4);
    // Each list of cylinders has its own count, but the number of lists is not written, so it is a
    // fixed part of the layout.
    for (const auto& list : p.cylinders) {
        body.Long(static_cast<std::int32_t>(list.size()));
        for (const auto& c : list) body.Floats(c.data(), 4);
    }
    WriteCollision(body, p.high);
    // The flag for the low collision exists only from 8.0. Below that neither the flag nor the low
    // mesh is written, even when hasLow is set.
    if (model.version >= 8.0f) {
        body.Bool(p.hasLow);
        if (p.hasLow) WriteCollision(body, p.low);
    }
    out.Chunk(3, model.name, body.bytes);
}

void WriteNode(Out& out, const Node& node, const std::vector<Guid>& ids) {
    Out body;
    // node.model is an index into ids; when it is negative or past the end, the node's own id is
    // used instead. WriteNodeChunk passes an empty list, so it ends up with node.id every time.
    const Guid& id = node.model >= 0 && static_cast<std::size_t>(node.model) < ids.size() ? ids[node.model] : node.id;
    // A node of type 62 is a leaf in the output: it has no child count, and its children are not
    // visited. Other types write their children recursively inside their own body, so each
    // parent's chunk encloses its whole subtree.
    if (node.type == 62) {
        body.Guid(id);
        body.U32(node.set);
        body.Floats(node.matrix, 12);
    } else {
        // props replaces the name only inside the body; the chunk itself is still labelled with
        // node.name.
        body.String(node.props.empty() ? node.name : node.props);
        body.Floats(node.matrix, 12);
        if (node.type == 46) {
            body.Guid(id);
            body.Float(0.0f);
        }
        body.Long(static_cast<std::int32_t>(node.children.size()));
        for (const Node& child : node.children) WriteNode(body, child, ids);
    }
    out.Chunk(node.type, node.name, body.bytes);
}

}  // namespace

// Bytes per vertex as WriteVertex lays them out. Format 9 is 12 position + 12 normal + 4 colour +
// 8 texture + 6 bones + 2 padding + 12 weights + 4 unused = 60. Format 10 packs the normal into 4
// bytes instead of 12, which gives 52. Zero means the format is not listed.
std::uint32_t VertexSize(std::uint32_t format) {
    switch (format) {
        case 0: return 24;
        case 1: return 36;
        case 9: return 60;
        case 10: return 52;
        default: return 0;
    }
}

// Packs x and y into 11 bits each and z into the top 10, as two's complement. The cast truncates
// towards zero and the mask keeps the low bits: x = -1 gives -1023, stored as 1025, and (0, 0, 1)
// gives 511 << 22 = 0x7FC00000. Components have to lie within -1 to 1 to fit.
std::uint32_t PackNormal(float x, float y, float z) {
    const auto field = [](float value, float scale, std::uint32_t bits) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value * scale)) & ((1u << bits) - 1u);
    };
    return field(x, 1023.0f, 11) | (field(y, 1023.0f, 11) << 11) | (field(z, 511.0f, 10) << 22);
}

void BindToBone(Mesh& mesh, std::uint16_t bone) {
    mesh.type = 1;
    // Only formats 9 and 10 write bones and weights, so another format is raised to 9, otherwise
    // the binding below would be lost on writing.
    if (mesh.vertexFormat != 9 && mesh.vertexFormat != 10) mesh.vertexFormat = 9;
    for (Vertex& v : mesh.vertices) {
        v.bones[0] = bone, v.bones[1] = 0, v.bones[2] = 0;
        // The whole weight goes to the first bone, so the weights sum to 1 and the other two slots
        // have no effect.
        v.weights[0] = 1, v.weights[1] = 0, v.weights[2] = 0;
    }
}

// The result depends only on the name, so the same name gives the same guid on each run and
// separate calls can refer to one another.
Guid GuidOf(const std::string& name) {
    // FNV-1a over the name, four times with different seeds.
    Guid g{};
    for (int part = 0; part < 4; ++part) {
        // The product is unsigned and wraps, which is well defined. Part 0 uses the plain FNV
        // offset basis, and the other parts start from other values so that the four words differ.
        std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(part * 0x9E3779B9u);
        // Reading the characters as unsigned char keeps bytes above 127 from being sign-extended
        // into the upper bits of the hash.
        for (unsigned char c : name) h = (h ^ c) * 16777619u;
        std::memcpy(g.data() + 4 * part, &h, 4);
    }
    return g;
}

std::string WriteQOB(const Model& model) {
    Out out;
    out.String("BeginQOB");
    out.Float(model.version);
    // The guid is part of the header only from 8.0, so the header's length depends on the version
    // written just before it.
    if (model.version >= 8.0f) out.Guid(model.id);
    out.U32(0);
    WriteMaterialList(out, model.textures, model.materials, model.version);
    Out geometry;
    geometry.U32(1);
    WriteGeometryModel(geometry, model);
    out.Chunk(7, "geometry", geometry.bytes);
    // The model chunk is wrapped twice: an outer chunk of type 3 holds a 1 and the chunk that
    // ModelChunk makes, and the section chunk encloses that.
    Out section;
    Out inner;
    inner.U32(1);
    ModelChunk(inner, model);
    section.Chunk(3, model.name, inner.bytes);
    out.Chunk(7, "model", section.bytes);
    if (model.endMarker) out.String("EndQOB");
    return out.bytes;
}

std::string WritePOB(const Object& object) {
    Out out;
    out.String(object.beginMarker);
    out.Float(object.version);
    if (object.version >= 8.0f) out.Guid(object.id);
    out.U32(0);
    out.String("BeginModel");
    // Works on a copy so that the object's version can replace each model's own. ModelChunk and
    // WriteMesh read the version from the model, and it has to match the one used for the material
    // list.
    std::vector<Model> models = object.models;
    for (Model& m : models) m.version = object.version;
    out.bytes += WriteMaterialListChunk(models, object.version);
    out.bytes += WriteGeometryListChunk(models, object.version);
    Out list;
    // The count covers embedded and external models together and has to come before the entries,
    // whichever kind is written first.
    list.Long(static_cast<std::int32_t>(models.size() + object.externalModels.size()));
    auto external = [&] {
        for (const std::string& file : object.externalModels) {
            Out entry;
            // This leading flag tells the two kinds of entry apart: true is followed by a file
            // name, false by a guid and the model chunk.
            entry.Bool(true);
            entry.String(file);
            list.Chunk(3, file, entry.bytes);
        }
    };
    if (object.externalFirst) external();
    // Filled in the order of object.models and without the external entries, so a node's model
    // index counts embedded models only, even when the external ones are written first. WriteNode
    // needs the complete list, so the objects section comes after this loop.
    std::vector<Guid> ids;
    for (const Model& m : models) {
        Out entry;
        entry.Bool(false);
        entry.Guid(m.id);
        ModelChunk(entry, m);
        // The entry's own header (type 3) carries the model's name; its body is the rest.
        list.U32(static_cast<std::uint32_t>(entry.bytes.size()));
        list.U32(3);
        list.U32(1);
        list.String(m.name);
        list.bytes += entry.bytes;
        ids.push_back(m.id);
    }
    if (!object.externalFirst) external();
    out.Chunk(7, "models", list.bytes);
    out.String("EndModel");
    Out objects;
    objects.Long(1);
    Out root;
    WriteNode(root, object.root, ids);
    objects.Chunk(47, object.name, root.bytes);
    out.Chunk(10, "objects", objects.bytes);
    out.String("EndPOB");
    return out.bytes;
}

// Merges the textures and materials of several models into one list. Textures are not compared, so
// one used by two models appears twice.
std::string WriteMaterialListChunk(const std::vector<Model>& models, float version) {
    std::vector<Texture> textures;
    std::vector<Material> materials;
    for (const Model& m : models) {
        // Taken before this model's textures are appended, so it is where they will start. If the
        // earlier models have 3 textures, a reference of 0 here becomes 3, while -1 stays -1 and
        // still means no map. The material is a copy, so the caller's references do not change.
        const auto textureBase = static_cast<std::int32_t>(textures.size());
        for (Material mat : m.materials) {
            for (std::int32_t* ref : {&mat.base1, &mat.base2, &mat.detail1, &mat.mix, &mat.bump, &mat.opacity1, &mat.opacity2})
                if (*ref >= 0) *ref += textureBase;
            materials.push_back(mat);
        }
        textures.insert(textures.end(), m.textures.begin(), m.textures.end());
    }
    Out out;
    WriteMaterialList(out, textures, materials, version);
    return out.bytes;
}

std::string WriteGeometryListChunk(const std::vector<Model>& models, float version) {
    Out geometry;
    geometry.U32(static_cast<std::uint32_t>(models.size()));
    for (Model m : models) {
        m.version = version;
        WriteGeometryModel(geometry, m);
    }
    Out out;
    out.Chunk(7, "geometry", geometry.bytes);
    return out.bytes;
}

std::string WriteModelChunk(const Model& model) {
    Out out;
    ModelChunk(out, model);
    return out.bytes;
}

std::string WriteNodeChunk(const Node& node) {
    Out out;
    WriteNode(out, node, {});
    return out.bytes;
}

std::string WriteOBJ(const Model& model) {
    std::ostringstream out;
    out << "# " << model.name << "\n";
    // OBJ counts vertices from 1 and across the whole file, not per mesh. After a first mesh of 24
    // vertices, index 0 of the second is written as 25. Each vertex writes its own position,
    // texture coordinate and normal, so one number serves for all three.
    std::size_t base = 1;
    for (const Mesh& mesh : model.meshes) {
        out << "o mesh" << mesh.meshId << "\n";
        for (const Vertex& v : mesh.vertices) out << "v " << v.x << ' ' << v.y << ' ' << v.z << "\n";
        for (const Vertex& v : mesh.vertices) out << "vt " << v.u << ' ' << v.v << "\n";
        for (const Vertex& v : mesh.vertices) out << "vn " << v.nx << ' ' << v.ny << ' ' << v.nz << "\n";
        // The bound drops one or two leftover indices at the end, so a face is never half written.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            out << 'f';
            for (int k = 0; k < 3; ++k) {
                const std::size_t n = base + mesh.indices[i + k];
                out << ' ' << n << '/' << n << '/' << n;
            }
            out << "\n";
        }
        base += mesh.vertices.size();
    }
    return out.str();
}

namespace {

// Uses the number of main meshes as the next id, so it has to be called before the new mesh is
// appended. Detail levels are not counted.
std::uint16_t NextMeshId(const Model& model) { return static_cast<std::uint16_t>(model.meshes.size()); }

}  // namespace

// Builds six separate faces of 4 vertices each, 24 vertices and 36 indices, because corners shared
// between faces would need three different normals. The h values are half sizes measured from the
// centre.
void AddBox(Model& model, float cx, float cy, float cz, float hx, float hy, float hz, std::uint32_t material, bool inward,
            float tile, bool upright) {
    Mesh mesh;
    mesh.meshId = NextMeshId(model);
    mesh.material = material;
    const float half[3] = {hx, hy, hz};
    const float centre[3] = {cx, cy, cz};
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // The other two axes are taken cyclically, so u cross w points along +axis. That makes
            // the corner order below counter-clockwise when seen from the positive side.
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                float p[3], n[3] = {0, 0, 0};
                p[axis] = centre[axis] + static_cast<float>(sign) * half[axis];
                p[u] = centre[u] + c[0] * half[u];
                p[w] = centre[w] + c[1] * half[w];
                n[axis] = static_cast<float>(inward ? -sign : sign);
                Vertex v;
                v.x = p[0], v.y = p[1], v.z = p[2];
                v.nx = n[0], v.ny = n[1], v.nz = n[2];
                // A positive tile is the length one texture repeat covers: a half size of 3 with
                // tile 2 gives 6 / 2 = 3 repeats. Zero or less stretches the texture once over the
                // face.
                const float repeatsU = tile > 0.0f ? 2.0f * half[u] / tile : 1.0f;
                const float repeatsV = tile > 0.0f ? 2.0f * half[w] / tile : 1.0f;
                v.u = c[0] > 0 ? repeatsU : 0.0f;
                v.v = c[1] > 0 ? repeatsV : 0.0f;
                // Replaces the tiled coordinates, so tile has no effect on an upright box. Side
                // faces get the top of the image at high z; the top and bottom faces take a single
                // image row each, as v is constant over them.
                if (upright) {
                    // Which corner coordinate runs along z (side faces) and which along the
                    // horizontal edge.
                    const float up = axis == 0 ? c[1] : c[0];
                    const float across = axis == 0 ? c[0] : (axis == 1 ? c[1] : c[0]);
                    // Its rows a hair inside the edges, which a wrapping sampler would blend
                    // with the opposite edge.
                    constexpr float kTop = 0.01f, kBottom = 0.99f;
                    v.u = across > 0 ? 1.0f : 0.0f;
                    v.v = axis == 2 ? (sign > 0 ? kTop : kBottom) : (up > 0 ? kTop : kBottom);
                }
                mesh.vertices.push_back(v);
            }
            // Winding and normal have to flip together. The positive side of an outward box and
            // the negative side of an inward one both face +axis and keep the order a, b, c.
            const bool front = (sign > 0) != inward;
            const std::uint16_t a = base, b = static_cast<std::uint16_t>(base + 1), c = static_cast<std::uint16_t>(base + 2),
                                d = static_cast<std::uint16_t>(base + 3);
            if (front) mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
            else mesh.indices.insert(mesh.indices.end(), {a, c, b, a, d, c});
        }
    }
    model.meshes.push_back(mesh);
}

void AddCylinder(Model& model, float cx, float cy, float cz, float radius, float halfHeight, std::uint32_t segments,
                 std::uint32_t material) {
    Mesh mesh;
    mesh.meshId = NextMeshId(model);
    mesh.material = material;
    for (int ring = 0; ring < 2; ++ring) {
        // Runs to segments inclusive so that the seam has one vertex with u = 0 and one with u =
        // 1; sharing it would squeeze the whole texture backwards into the last strip. Eight
        // segments give 9 vertices per ring. segments has to be at least 1, as it is a divisor.
        for (std::uint32_t k = 0; k <= segments; ++k) {
            const float t = 6.2831853f * static_cast<float>(k) / static_cast<float>(segments);
            Vertex v;
            v.nx = std::cos(t), v.ny = std::sin(t), v.nz = 0;
            v.x = cx + radius * v.nx, v.y = cy + radius * v.ny, v.z = cz + (ring ? halfHeight : -halfHeight);
            v.u = static_cast<float>(k) / static_cast<float>(segments), v.v = static_cast<float>(ring);
            mesh.vertices.push_back(v);
        }
    }
    // The upper ring starts one row later, so k + row lies straight above k. Only the side is
    // built; the ends stay open. Indices are 16 bits wide, which limits segments to 32767.
    const std::uint32_t row = segments + 1;
    for (std::uint32_t k = 0; k < segments; ++k) {
        const auto a = static_cast<std::uint16_t>(k), b = static_cast<std::uint16_t>(k + 1),
                   c = static_cast<std::uint16_t>(k + row), d = static_cast<std::uint16_t>(k + 1 + row);
        mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
    }
    model.meshes.push_back(mesh);
}

void AddCone(Model& model, float cx, float cy, float cz, float radius, float height, std::uint32_t segments,
             std::uint32_t material) {
    Mesh mesh;
    mesh.meshId = NextMeshId(model);
    mesh.material = material;
    // The side's normal points along (cos t, sin t, radius / height): radius 3 and height 4 give
    // 0.75 upward. height has to be nonzero.
    const float slope = radius / height;
    for (std::uint32_t k = 0; k <= segments; ++k) {
        const float t = 6.2831853f * static_cast<float>(k) / static_cast<float>(segments);
        // The tip is repeated for each step, all at the same place, so that each copy can hold the
        // normal and u of its own direction.
        Vertex base, tip;
        base.nx = tip.nx = std::cos(t), base.ny = tip.ny = std::sin(t), base.nz = tip.nz = slope;
        base.x = cx + radius * std::cos(t), base.y = cy + radius * std::sin(t), base.z = cz;
        tip.x = cx, tip.y = cy, tip.z = cz + height;
        base.u = tip.u = static_cast<float>(k) / static_cast<float>(segments), base.v = 0, tip.v = 1;
        mesh.vertices.push_back(base);
        mesh.vertices.push_back(tip);
    }
    for (std::uint32_t k = 0; k < segments; ++k) {
        // Base and tip vertices alternate, so segment k has its base at 2k, its tip at 2k + 1 and
        // the next base at 2k + 2. The base disc is not built.
        const auto a = static_cast<std::uint16_t>(2 * k), tip = static_cast<std::uint16_t>(2 * k + 1),
                   b = static_cast<std::uint16_t>(2 * k + 2);
        mesh.indices.insert(mesh.indices.end(), {a, b, tip});
    }
    model.meshes.push_back(mesh);
}

namespace {

// A ring of segments + 1 vertices (the seam twice, for its texture coordinates) at height z
// with radii rx, ry; normals of the ring's own slope.
void AddRing(Mesh& mesh, float cx, float cy, float z, float rx, float ry, float nz, std::uint32_t segments, float v) {
    for (std::uint32_t k = 0; k <= segments; ++k) {
        const float t = 6.2831853f * static_cast<float>(k) / static_cast<float>(segments);
        Vertex vertex;
        vertex.x = cx + rx * std::cos(t), vertex.y = cy + ry * std::sin(t), vertex.z = z;
        // On an ellipse the normal follows cos / rx and sin / ry, not the direction from the
        // centre. The nz passed in therefore has to be on the same one-over-radius scale before
        // the three are normalised. A radius of zero or less is replaced by 1 to avoid dividing by
        // zero.
        const float nx = std::cos(t) / (rx > 0 ? rx : 1.0f), ny = std::sin(t) / (ry > 0 ? ry : 1.0f);
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        vertex.nx = nx / length, vertex.ny = ny / length, vertex.nz = nz / length;
        vertex.u = static_cast<float>(k) / static_cast<float>(segments), vertex.v = v;
        mesh.vertices.push_back(vertex);
    }
}

// Quads between two rings of segments + 1 vertices that start at a and b (b above a).
void Band(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t segments) {
    for (std::uint32_t k = 0; k < segments; ++k) {
        const auto p = static_cast<std::uint16_t>(a + k), q = static_cast<std::uint16_t>(a + k + 1),
                   r = static_cast<std::uint16_t>(b + k + 1), t = static_cast<std::uint16_t>(b + k);
        // Both triangles are counter-clockwise seen from outside as long as b is the upper ring;
        // swapping the rings would turn the surface inside out.
        mesh.indices.insert(mesh.indices.end(), {p, q, r, p, r, t});
    }
}

// A flat end of the tube: a fan about its centre, facing down (bottom) or up.
void Cap(Mesh& mesh, float cx, float cy, float z, float rx, float ry, std::uint32_t segments, bool top) {
    // The cap gets its own rim instead of reusing the ring, whose normals point sideways.
    const auto centre = static_cast<std::uint16_t>(mesh.vertices.size());
    Vertex middle;
    middle.x = cx, middle.y = cy, middle.z = z, middle.nx = 0, middle.ny = 0, middle.nz = top ? 1.0f : -1.0f;
    middle.u = 0.5f, middle.v = 0.5f;
    mesh.vertices.push_back(middle);
    for (std::uint32_t k = 0; k < segments; ++k) {
        const float t = 6.2831853f * static_cast<float>(k) / static_cast<float>(segments);
        Vertex rim = middle;
        rim.x = cx + rx * std::cos(t), rim.y = cy + ry * std::sin(t);
        rim.u = 0.5f + 0.5f * std::cos(t), rim.v = 0.5f + 0.5f * std::sin(t);
        mesh.vertices.push_back(rim);
    }
    for (std::uint32_t k = 0; k < segments; ++k) {
        const auto a = static_cast<std::uint16_t>(centre + 1 + k);
        // The rim has no doubled seam, since its texture coordinates close on themselves, so the
        // modulo leads the last triangle back to the first rim vertex.
        const auto b = static_cast<std::uint16_t>(centre + 1 + (k + 1) % segments);
        if (top) mesh.indices.insert(mesh.indices.end(), {centre, a, b});
        else mesh.indices.insert(mesh.indices.end(), {centre, b, a});
    }
}

}  // namespace

void AddTube(Model& model, float cx, float cy, float z0, float z1, float rx0, float ry0, float rx1, float ry1,
             std::uint32_t segments, std::uint32_t material) {
    Mesh mesh;
    mesh.meshId = NextMeshId(model);
    mesh.material = material;
    const float height = z1 - z0;
    // The side leans by the taper: its normals tilt up where the tube narrows upward.
    const float slope = height != 0.0f ? 0.5f * ((rx0 - rx1) + (ry0 - ry1)) / height : 0.0f;
    const float mean = 0.25f * (rx0 + ry0 + rx1 + ry1);
    AddRing(mesh, cx, cy, z0, rx0, ry0, slope / (mean > 0 ? mean : 1.0f), segments, 0.0f);
    AddRing(mesh, cx, cy, z1, rx1, ry1, slope / (mean > 0 ? mean : 1.0f), segments, 1.0f);
    // Relies on the two rings being the first vertices of the mesh, at 0 and segments + 1, so they
    // have to be added before the caps.
    Band(mesh, 0, segments + 1, segments);
    Cap(mesh, cx, cy, z0, rx0, ry0, segments, false);
    Cap(mesh, cx, cy, z1, rx1, ry1, segments, true);
    model.meshes.push_back(mesh);
}

void AddEllipsoid(Model& model, float cx, float cy, float cz, float rx, float ry, float rz, std::uint32_t rings,
                  std::uint32_t segments, bool dome, std::uint32_t material) {
    Mesh mesh;
    mesh.meshId = NextMeshId(model);
    mesh.material = material;
    // Rings from the bottom pole (or the rim of a dome) to the top pole; a pole is a ring of
    // no radius.
    const float first = dome ? 0.0f : -1.5707963f;
    for (std::uint32_t i = 0; i <= rings; ++i) {
        const float latitude = first + (1.5707963f - first) * static_cast<float>(i) / static_cast<float>(rings);
        const float c = std::cos(latitude), sz = std::sin(latitude);
        // The ellipsoid's gradient over the ring's radius: (cos/rx, sin/ry, sin(lat)/(rz cos(lat))).
        const float ring = c > 0.001f ? c : 0.001f;
        AddRing(mesh, cx, cy, cz + rz * sz, rx * c, ry * c, sz / ((rz > 0 ? rz : 1.0f) * ring), segments,
                static_cast<float>(i) / static_cast<float>(rings));
        if (c <= 0.001f) {
            // At a pole the ring's normals point straight along z.
            for (std::uint32_t k = 0; k <= segments; ++k) {
                // Walks back over the segments + 1 vertices AddRing has just appended, so it has
                // to run before the next ring is added.
                Vertex& v = mesh.vertices[mesh.vertices.size() - 1 - k];
                v.nx = 0, v.ny = 0, v.nz = sz > 0 ? 1.0f : -1.0f;
            }
        }
    }
    for (std::uint32_t i = 0; i < rings; ++i) Band(mesh, i * (segments + 1), (i + 1) * (segments + 1), segments);
    model.meshes.push_back(mesh);
}

// Copies the main meshes as they are now into the high collision as one new group, so shapes added
// later are not covered and a second call adds everything again. Detail levels are left out.
void CollideWithMeshes(Model& model, std::int32_t surface) {
    Collision& c = model.physics.high;
    CollisionGroup group;
    group.surface = surface;
    for (const Mesh& mesh : model.meshes) {
        // Mesh indices start at 0 for each mesh, but the collision has one shared vertex list.
        // Taking the base before appending moves them: after a box of 24 vertices, index 0 of the
        // next mesh becomes 24. Collision vertices already there stay valid.
        const auto base = static_cast<std::uint32_t>(c.vertices.size());
        for (const Vertex& v : mesh.vertices) c.vertices.push_back({v.x, v.y, v.z});
        for (std::uint16_t i : mesh.indices) group.indices.push_back(base + i);
    }
    c.groups.push_back(group);
}

}  // namespace qob
