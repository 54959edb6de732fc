/*
 * Turns a level held in memory into the bytes of a .map or .nav; saving them is left to the
 * caller. WriteMap lays the sections down in one fixed order, most of them built in an Out of
 * their own and then wrapped in a numbered, named chunk. The map's version picks the layout of
 * stored lighting in instances and objects. WriteNavBody serves both a mesh inside the map and one
 * in its own file, so the two share one layout.
 */
#include "MapWriter.h"

#include <cmath>
#include <cstring>

#include "TokenOut.h"

namespace mapw {

namespace {

using Out = tools::TokenOut;

// Without counts the format and vertex number are left out, so a reader has to know them from
// elsewhere. A format other than 1 or 3 writes no vertex data.
void WriteMeshLighting(Out& out, const MeshLighting& mesh, bool counts) {
    if (counts) {
        out.U32(mesh.format);
        out.U32(mesh.vertices);
    }
    if (mesh.format == 1) {
        out.Long(mesh.darkMap);
        for (std::uint32_t v = 0; v < mesh.vertices; ++v) {
            // Values made from the index, which stay below 1 and differ between neighbours: vertex
            // 8 gets 1/7 and 3/5.
            out.Float(static_cast<float>(v % 7) / 7.0f);
            out.Float(static_cast<float>(v % 5) / 5.0f);
        }
    } else if (mesh.format == 3) {
        for (std::uint32_t v = 0; v < mesh.vertices; ++v) out.U32(0xFF808080u + v);
    }
}

void WriteBlock(Out& out, const StoredLighting& lighting) {
    if (!lighting.countsStored) {
        // This form holds the meshes alone, back to back; lodMeshes are not written.
        for (const MeshLighting& m : lighting.meshes) WriteMeshLighting(out, m, false);
        return;
    }
    out.U32(static_cast<std::uint32_t>(lighting.meshes.size()));
    for (const MeshLighting& m : lighting.meshes) WriteMeshLighting(out, m, true);
    out.U32(static_cast<std::uint32_t>(lighting.lodMeshes.size()));
    for (const MeshLighting& m : lighting.lodMeshes) WriteMeshLighting(out, m, true);
}

// What one instance's stored lighting is in a map of that version.
void WriteInstanceLighting(Out& out, const StoredLighting& lighting, float version) {
    // 8 and 8.125 are exact in binary, so the comparison hits them; those two versions carry no id
    // before the block.
    if (version != 8.0f && version != 8.125f) out.Guid(lighting.lightingId);
    WriteBlock(out, lighting);
}

void WriteLight(Out& out, const Light& light) {
    Out body;
    // Only the name and version of an older light reach the file: 121 zero bytes, two fixed
    // strings and 11 more zero bytes fill the body.
    if (light.version != 10) {
        // The older form: long, long, seven floats, vector, quaternion, three vectors, bool,
        // colour, four bools, two strings, bool, long, bool, float, bool.
        body.bytes.append(4 + 4 + 28 + 12 + 16 + 36 + 1 + 16 + 4, '\0');
        body.String("old");
        body.String("light");
        body.bytes.append(1 + 4 + 1 + 4 + 1, '\0');
        out.Chunk(1, light.name, body.bytes, light.version);
        return;
    }
    body.Long(8);
    body.String(light.name);
    body.Long(light.type);
    body.Raw(static_cast<std::uint8_t>(0));
    body.Floats(light.position);
    body.Floats(light.direction);
    body.Bool(true);
    body.Float(light.intensity);
    body.Floats(light.colour);
    body.Raw(static_cast<std::uint8_t>(0));
    body.Float(light.start);
    body.Float(light.end);
    body.Float(light.angle);
    body.U32(light.shadowMapped ? 1 : 0);
    body.U32(0);
    body.U32(0);
    // shadowParams itself is not stored. Size and texture follow only for a near plane above 0.01
    // and up to 1000, so a reader must repeat that test: 0.01 writes the float alone, 1 writes all
    // four fields.
    if (light.shadowMapped && light.type == 3 && light.shadowParams) {
        body.Float(light.nearPlane);
        if (light.nearPlane > 0.01f && light.nearPlane <= 1000.0f) {
            body.U32(light.width);
            body.U32(light.height);
            body.String(light.texture);
        }
    }
    out.Chunk(1, light.name, body.bytes, 10);
}

void WriteOccluder(Out& out, const Occluder& o) {
    Out body;
    body.U16(o.id);
    body.Long(0);
    body.Float(0.0f);
    body.Float(1000.0f);
    // The kind doubles as the chunk number. Anything but 41 takes the cylinder layout, and 44 adds
    // a second radius.
    if (o.kind == 41) {
        body.Bool(o.oneSided);
        body.Long(static_cast<std::int32_t>(o.points.size()));
        for (const auto& p : o.points) body.Floats(p);
    } else {
        body.Floats(o.position);
        body.Floats(o.axis);
        body.Float(o.height);
        body.Float(o.radius);
        if (o.kind == 44) body.Float(o.topRadius);
    }
    out.Chunk(o.kind, "occluder", body.bytes);
}

void WriteObject(Out& out, const Object& o, float version) {
    Out body;
    body.Bool(o.external);
    // The matrix is stored only with an external file; an embedded object writes its root node
    // instead.
    if (o.external) {
        body.String(o.file);
        body.Floats(o.matrix);
    } else {
        body.bytes += qob::WriteNodeChunk(o.root);
    }
    body.Long(o.rootType);
    body.U32(0);
    body.Bool(o.lightOverride);
    if (o.lightOverride) body.Long(o.lightValue);
    body.Bool(o.collisionOverride);
    body.Bool(false);
    body.Bool(o.lightingStored);
    // In version 8.0 the flag above may say true and still no lighting follows. Version 8.125
    // stores bare blocks with no model count, other versions ids and counts.
    if (o.lightingStored && version != 8.0f) {
        if (version == 8.125f) {
            for (const StoredLighting& m : o.lighting.models) WriteBlock(body, m);
        } else {
            body.Guid(o.lighting.objectId);
            body.U32(static_cast<std::uint32_t>(o.lighting.models.size()));
            for (std::size_t i = 0; i < o.lighting.models.size(); ++i) {
                body.Guid(o.lighting.models[i].lightingId);
                WriteBlock(body, o.lighting.models[i]);
                // destructs may be shorter than models; a model past its end still writes a count
                // of 0, so that the next model's id stays where a reader expects it.
                const auto* sets = i < o.lighting.destructs.size() ? &o.lighting.destructs[i] : nullptr;
                body.U16(static_cast<std::uint16_t>(sets ? sets->size() : 0));
                if (!sets) continue;
                for (const auto& set : *sets) {
                    body.U16(static_cast<std::uint16_t>(set.size()));
                    for (const StoredLighting& part : set) {
                        body.Guid(part.lightingId);
                        WriteBlock(body, part);
                    }
                }
            }
        }
    }
    out.Chunk(o.chunkType, o.name, body.bytes);
}

void WriteNavBody(Out& out, const NavMesh& nav) {
    out.U32(static_cast<std::uint32_t>(nav.vertices.size()));
    for (const auto& v : nav.vertices) out.Floats(v);
    // This counts indices, three to a triangle, while tags go one to a triangle: two triangles
    // store 6 and 2. Indices are 16 bits, so a vertex past 65535 cannot be named.
    out.U32(static_cast<std::uint32_t>(nav.indices.size()));
    for (std::uint16_t i : nav.indices) out.U16(i);
    out.U32(static_cast<std::uint32_t>(nav.tags.size()));
    for (std::uint32_t t : nav.tags) out.U32(t);
    for (const auto& list : nav.cylinders) {
        out.U32(static_cast<std::uint32_t>(list.size()));
        for (const Cylinder& c : list) {
            out.Floats(c.centre);
            out.Float(c.radius);
        }
    }
}

}  // namespace

// Turns about z and scales evenly; the position is the last of four rows and stays unscaled. A yaw
// of 90 and a scale of 2 give rows close to (0, 2, 0), (-2, 0, 0) and (0, 0, 2), so x ends up
// along y.
Matrix Place(float x, float y, float z, float yawDegrees, float scale) {
    const float a = yawDegrees * 3.14159265f / 180.0f;
    const float c = std::cos(a) * scale, s = std::sin(a) * scale;
    return Matrix{c, s, 0, -s, c, 0, 0, 0, scale, x, y, z};
}

std::string WriteMap(const Map& map) {
    Out out;
    out.String(map.marker);
    out.Float(map.version);
    out.Guid(map.id);
    out.U32(0);
    // Only embedded models feed the shared material and geometry lists, which come before the
    // models chunk.
    std::vector<qob::Model> embedded;
    for (const ModelEntry& m : map.models) {
        if (!m.external) embedded.push_back(m.model);
    }
    out.bytes += qob::WriteMaterialListChunk(embedded, map.version);
    out.bytes += qob::WriteGeometryListChunk(embedded, map.version);
    Out models;
    models.Long(static_cast<std::int32_t>(map.models.size()));
    for (const ModelEntry& m : map.models) {
        Out entry;
        entry.Bool(m.external);
        if (m.external) {
            entry.String(m.file);
            models.Chunk(3, m.file, entry.bytes);
            continue;
        }
        // A copy, because the map is const and the model must carry the map's version, not its
        // own.
        qob::Model model = m.model;
        model.version = map.version;
        entry.Guid(model.id);
        entry.bytes += qob::WriteModelChunk(model);
        models.Chunk(3, model.name, entry.bytes);
    }
    out.Chunk(7, "models", models.bytes);
    Out rooms;
    rooms.Long(static_cast<std::int32_t>(map.roomGroups.size()));
    for (const auto& group : map.roomGroups) {
        rooms.Long(static_cast<std::int32_t>(group.size()));
        for (const Instance& i : group) {
            rooms.Bool(i.external);
            if (i.external) rooms.String(i.file);
            else rooms.Guid(i.id);
            rooms.Long(i.type);
            rooms.U32(0);
            rooms.Bool(i.lightOverride);
            if (i.lightOverride) rooms.Long(i.lightValue);
            rooms.Bool(i.collisionOverride);
            rooms.Bool(false);
            rooms.Bool(i.lightingStored);
            if (i.lightingStored) WriteInstanceLighting(rooms, i.lighting, map.version);
            // Only types 0 and 1 store a matrix; for others the entry ends before it.
            if (i.type == 0 || i.type == 1) rooms.Floats(i.matrix);
        }
    }
    out.Chunk(7, "rooms", rooms.bytes);
    // Four zero bytes make a count of zero, like the Long that opens the sections around it.
    out.Chunk(9, "portals", std::string(4, '\0'));
    Out occluders;
    occluders.Long(static_cast<std::int32_t>(map.occluders.size()));
    for (const Occluder& o : map.occluders) WriteOccluder(occluders, o);
    out.Chunk(40, "occluders", occluders.bytes);
    Out lights;
    lights.Long(static_cast<std::int32_t>(map.lights.size()));
    for (const Light& l : map.lights) WriteLight(lights, l);
    out.Chunk(13, "lights", lights.bytes);
    Out fog;
    fog.Long(static_cast<std::int32_t>(map.fogEntries));
    for (std::uint32_t f = 0; f < map.fogEntries; ++f) {
        Out entry;
        entry.String("1");
        entry.Floats(std::array<float, 4>{0.5f, 0.5f, 0.6f, 1.0f});
        entry.Floats(std::array<float, 6>{-10, -10, 0, 10, 10, 5});
        fog.Chunk(56, "fog", entry.bytes);
    }
    out.Chunk(55, "fog", fog.bytes);
    Out objects;
    objects.Long(static_cast<std::int32_t>(map.objects.size()));
    for (const Object& o : map.objects) WriteObject(objects, o, map.version);
    out.Chunk(10, "objects", objects.bytes);
    Out collision;
    collision.U32(map.roomChunks);
    collision.U32(map.forestChunks);
    // Every chunk holds the same triangle, (0, 0, 0), (1, 0, 0), (0, 1, 0). Room and forest chunks
    // are written alike, so only the two counts above tell them apart.
    for (std::uint32_t c = 0; c < map.roomChunks + map.forestChunks; ++c) {
        collision.U32(3);
        for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) collision.Float(f);
        collision.U32(1);
        collision.U32(0);
        collision.Long(0);
        collision.U32(3);
        for (std::uint32_t i : {0u, 1u, 2u}) collision.U32(i);
    }
    out.Chunk(58, "collision", collision.bytes);
    Out roomList;
    roomList.U32(1);
    roomList.Long(0);
    roomList.Long(1);
    roomList.String("1");
    // ShortChunk is given just the length, so the body is finished first and must be appended
    // straight after, with nothing between.
    out.ShortChunk(11, "rooms", static_cast<std::uint32_t>(roomList.bytes.size()));
    out.bytes += roomList.bytes;
    Out navList;
    // For an external mesh only the flag and file name go in here; the caller has to make the file
    // itself with WriteNav.
    navList.Bool(map.navExternal);
    if (map.navExternal) navList.String(map.navFile);
    else WriteNavBody(navList, map.nav);
    out.ShortChunk(57, "navmesh", static_cast<std::uint32_t>(navList.bytes.size()));
    out.bytes += navList.bytes;
    return out.bytes;
}

// Opens like WriteMap, with marker, version, id and a zero. The mapmake tool passes an id made
// from the nav file's name, not the map's.
std::string WriteNav(const NavMesh& nav, float version, const Guid& id) {
    Out out;
    out.String("BeginNavMesh");
    out.Float(version);
    out.Guid(id);
    out.U32(0);
    Out body;
    WriteNavBody(body, nav);
    out.ShortChunk(57, "navmesh", static_cast<std::uint32_t>(body.bytes.size()));
    out.bytes += body.bytes;
    return out.bytes;
}

}  // namespace mapw
