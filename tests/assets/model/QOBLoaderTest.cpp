/*
 * Builds small box models in memory, writes them to .QOB bytes with qob::WriteQOB, reads those
 * bytes back through the fixture's Read and inspects the resulting model, the ok flag and the
 * logged lines. A test changes either the description before writing or the finished bytes after
 * it, depending on whether the writer could express the fault. Refusals are looked for on channel
 * 0 and the loader's own reports on channel 2, so a capture has to exist before the Read it
 * watches. Loaded models come from a shared registry that also shares materials and geometries by
 * id, which is why models are released between passes. One test checks the writer's vertex layout
 * against the engine's, without loading, and the last goes through the registry instead of Read.
 */
#include <gtest/gtest.h>

#include <limits>

#include "assets/model/KQTokenReader.h"
#include "assets/model/ModelTestSupport.h"
#include "core/files/KQModSystem.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/material/KQMaterial.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::BoxModel;
using tavrin::test::ChannelCapture;

class QOBLoaderTest : public tavrin::test::ModelTest {};

// Gives null for a null model or an absent mesh, so a failed read shows up as a failed expectation
// on the pointer instead of a crash inside the helper.
const KQMaterial* MaterialOf(const KQModelEdit* model, std::uint16_t mesh = 0) {
    return model && model->GetMesh(mesh) ? model->GetMesh(mesh)->GetMaterial() : nullptr;
}

TEST_F(QOBLoaderTest, EachVersionReadsItsOwnLayout) {
    struct Case {
        float version;
        bool headerGuid;
        // The number counts what the loader reports, not whether the mesh has a material: 7.9
        // reports 0, yet the mesh is still expected to have one below.
        const char* materialsLine;
        bool opacityFromBase;  // a blended material's opacity stage takes its base texture
        bool lowChunk;
    };
    const Case cases[] = {
        {7.9f, false, "KQQOBLoader: Loaded 0 materials.", false, false},
        {8.0f, true, "KQQOBLoader: Loaded 1 materials.", true, true},
        {8.3f, true, "KQQOBLoader: Loaded 1 materials.", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The version goes into the name (7.9 gives "v7.900000.qob"), so the three passes read
        // under different names.
        qob::Model fixture = BoxModel("v" + std::to_string(c.version) + ".qob", c.version, true);
        // The same low-detail triangle is described for all three versions, but only 8.0 and 8.3
        // are expected to bring it back. For 7.9 the chunk must come out empty.
        fixture.physics.hasLow = true;
        fixture.physics.low.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        fixture.physics.low.groups.push_back(qob::CollisionGroup{0, 3, {0, 1, 2}});
        // The id is looked for at byte 16, which is 12 bytes of marker plus 4 of version. The size
        // test has to come first because compare throws when its offset lies past the end of the
        // string.
        const std::string bytes = qob::WriteQOB(fixture);
        // The header: marker (4 + 8), version, then a GUID only from 8.0, then the export time.
        EXPECT_EQ(bytes.size() > 40 && bytes.compare(16, 16, std::string(fixture.id.begin(), fixture.id.end())) == 0,
                  c.headerGuid);
        ChannelCapture artists(2);
        // The "Loaded n ..." counts are looked for with verbose on. The missing end marker, tested
        // further down, is expected without turning it on.
        loader.SetVerbose(true);
        // Starts as the opposite of the expected result, so a Read that never set it would fail
        // the test. The tests that expect a refusal mostly start it at true for the same reason.
        bool ok = false;
        KQModelEdit* model = Read(bytes, ok, fixture.name.c_str());
        ASSERT_TRUE(ok);
        EXPECT_NE(artists.Text().find(c.materialsLine), std::string::npos) << artists.Text();
        // Expected for 7.9 too, although its header has no GUID at byte 16, so the id cannot come
        // from that header field there.
        EXPECT_EQ(gTokenFileState.guid, fixture.id) << "the id of the model just read";
        EXPECT_EQ(model->GetModelID(), fixture.id);
        const KQMaterial* material = MaterialOf(model);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetBlendState().mode, 0u) << "blended";
        // A stage counts as used when it holds a surface. Only 8.0 is expected to fill the opacity
        // stage; 8.3 leaves it empty for the same blended material.
        const bool opacity = material->GetStage(KQMaterialBase::kOpacityMap1).GetSurface().Get() != nullptr;
        EXPECT_EQ(opacity, c.opacityFromBase);
        EXPECT_NE(material->GetStage(KQMaterialBase::kBaseMap1).GetSurface().Get(), nullptr);
        ASSERT_NE(model->GetPhysicsChunk(), nullptr);
        EXPECT_EQ(model->GetPhysicsChunk()->GetLowDetailCollisionChunk().GetNumVertices() != 0, c.lowChunk);
        // A box has six faces of four vertices, so 24 in the detailed chunk, whatever happened to
        // the low one.
        EXPECT_EQ(model->GetPhysicsChunk()->GetCollisionChunk().GetNumVertices(), 24u);
        // Released inside the loop because a material that is still loaded wins over a later one
        // with the same id, and a model kept alive could lend its material to the next version.
        Models().ReleaseModel(model);
    }
}

TEST_F(QOBLoaderTest, ASecondFileSharesMaterialsAndGeometriesById) {
    qob::Model first = BoxModel("first.qob", 8.3f);
    // The copy keeps the ids of the first model's material and geometry, and those ids are what
    // makes the loader share. The values changed below must therefore have no effect.
    qob::Model second = first;
    second.name = "second.qob";
    second.materials[0].specular[0] = 0.9f;  // read and ignored: the first material wins
    second.meshes[0].vertices[0].x = 7.0f;   // likewise the first geometry
    bool ok = false;
    KQModelEdit* a = Read(qob::WriteQOB(first), ok, "first.qob");
    ASSERT_TRUE(ok);
    // Created only after the first file has been read, so the "Loaded 0 geometries." line can come
    // only from the second.
    ChannelCapture artists(2);
    loader.SetVerbose(true);
    KQModelEdit* b = Read(qob::WriteQOB(second), ok, "second.qob");
    ASSERT_TRUE(ok);
    EXPECT_NE(artists.Text().find("KQQOBLoader: Loaded 0 geometries."), std::string::npos) << artists.Text();
    // Compares pointers: both models must hold the very same object, not two with equal contents.
    EXPECT_EQ(MaterialOf(a), MaterialOf(b));
    EXPECT_EQ(a->GetMesh(0)->GetGeometry(), b->GetMesh(0)->GetGeometry());
    // 0.2 is the specular red of the first file. A result of 0.9 would mean that the second file
    // had overwritten the shared material.
    EXPECT_FLOAT_EQ(MaterialOf(b)->GetSpecularColor()->r, 0.2f);
    Models().ReleaseModel(a);
    Models().ReleaseModel(b);
}

TEST_F(QOBLoaderTest, RecordsAreReadAsTheFileSays) {
    qob::Model fixture = BoxModel("records.qob", 8.3f);
    fixture.textures[0].mode = 7;
    qob::Texture none;
    none.name = "None";
    fixture.textures.push_back(none);
    // Refers to a texture by its place in the list, here the "None" entry appended above. The
    // stage must end up without a surface.
    fixture.materials[0].base2 = 1;
    // Two levels of detail: only the second stays.
    fixture.lods = {{}, {}};
    // Mesh 10 goes to the first level, 11 and 12 to the second. Since only the second level stays,
    // two meshes are expected and the first of them is 11.
    for (std::uint16_t i = 0; i < 3; ++i) {
        qob::Mesh mesh = fixture.meshes[0];
        mesh.meshId = static_cast<std::uint16_t>(10 + i);
        (i == 0 ? fixture.lods[0] : fixture.lods[1]).push_back(mesh);
    }
    fixture.lodPixelSizes = {5.0f, 9.0f};
    // A dynamic mesh of type 2 whose file says dark-mapped.
    qob::Mesh dynamic = fixture.meshes[0];
    dynamic.meshId = 1;
    dynamic.type = 2;
    // The type decides over the file here: the light format is written as 1 but must be 2 on the
    // loaded mesh.
    dynamic.lightFormat = 1;
    fixture.meshes.push_back(dynamic);
    qob::Helper helper;
    helper.name = "muzzle";
    helper.matrix[0] = 2.0f;  // a scaled axis: the orientation leaves the scale out
    // Element 9 is the x of the position, following the nine numbers of the three axes.
    helper.matrix[9] = 0.5f;
    fixture.helpers.push_back(helper);
    bool ok = false;
    ChannelCapture channel0(0);
    KQModelEdit* model = Read(qob::WriteQOB(fixture), ok);
    ASSERT_TRUE(ok);
    const KQMaterial* material = MaterialOf(model);
    EXPECT_EQ(material->GetStage(KQMaterialBase::kBaseMap1).GetAddressMode(), 3u) << "mode 7 is stored as 3";
    EXPECT_EQ(material->GetStage(KQMaterialBase::kBaseMap2).GetSurface().Get(), nullptr) << "\"None\" is no texture";
    // The name is reported in lower case: the file says "None", the message "none".
    EXPECT_NE(channel0.Text().find("Yours Screwed!none"), std::string::npos);
    EXPECT_EQ(model->GetNumberOfLodMeshes(), 2u);
    EXPECT_EQ(model->GetLodMesh(0)->GetMeshId(), 11u);
    // The pixel size follows the level that stays, so it is the second entry, 9, and not 5.
    EXPECT_FLOAT_EQ(model->GetLodPixelSize(), 9.0f);
    EXPECT_EQ(model->GetMesh(1)->GetLightFormat(), 2u);
    EXPECT_EQ(model->GetMesh(1)->GetShaderType(), 4u);
    EXPECT_EQ(model->GetMesh(0)->GetShaderType(), 1u) << "static, lit, without a mix of two bases";
    ASSERT_EQ(model->GetNumberOfHelperPoints(), 1u);
    EXPECT_FLOAT_EQ(model->GetHelperPoint(0)->position.x, 0.5f);
    // No rotation means w = 1. With the scale left in, the usual w = sqrt(1 + trace) / 2 would
    // give sqrt(1 + 2 + 1 + 1) / 2, about 1.118.
    EXPECT_NEAR(model->GetHelperPoint(0)->orientation.w, 1.0f, 1e-5f);
    std::uint16_t index = 0;
    // The search runs the other way round from what one might expect: the text passed in is the
    // longer one, and a helper matches when its own name occurs inside it.
    EXPECT_TRUE(model->FindHelperPointInName("the muzzle flash", index));
    Models().ReleaseModel(model);
}

TEST_F(QOBLoaderTest, SkinnedVerticesKeepTheirBonesAndWeights) {
    // Format 9 (float normals) is read and stored as format 10 with the normal packed;
    // format 10 is only ever a stored form, so a file holding it is refused.
    struct Case {
        std::uint32_t format;
        bool loads;
    };
    for (const Case& c : {Case{9, true}, Case{10, false}}) {
        SCOPED_TRACE(c.format);
        qob::Model fixture = BoxModel("skinned" + std::to_string(c.format) + ".qob", 8.3f);
        qob::Mesh& mesh = fixture.meshes[0];
        mesh.vertexFormat = c.format;
        // The whole mesh is bound first and vertex 5 changed afterwards. It keeps bone 3 in slot 0
        // and gains bones 7 and 25, with weights 0.5 + 0.3 + 0.2 = 1, while vertex 0 stays fully
        // on bone 3.
        qob::BindToBone(mesh, 3);
        mesh.vertices[5].bones[1] = 7;
        mesh.vertices[5].bones[2] = 25;
        mesh.vertices[5].weights[0] = 0.5f;
        mesh.vertices[5].weights[1] = 0.3f;
        mesh.vertices[5].weights[2] = 0.2f;
        // Deliberately not of unit length: (3, 0, 4) has length 5, so the stored normal must be
        // (0.6, 0, 0.8).
        mesh.vertices[5].nx = 3.0f, mesh.vertices[5].ny = 0.0f, mesh.vertices[5].nz = 4.0f;
        ChannelCapture channel0(0);
        bool ok = false;
        KQModelEdit* model = Read(qob::WriteQOB(fixture), ok, fixture.name.c_str());
        EXPECT_EQ(ok, c.loads) << channel0.Text();
        if (ok) {
            const KQTriListMesh* loaded = model->GetMesh(0);
            EXPECT_EQ(loaded->GetShaderType(), 3u) << "mesh type 1 draws as a skinned mesh";
            EXPECT_EQ(loaded->GetLightFormat(), 2u);
            const KQMeshGeometry* geometry = loaded->GetGeometry();
            ASSERT_NE(geometry, nullptr);
            EXPECT_EQ(geometry->GetVertexFormat(), 10u);
            EXPECT_EQ(geometry->GetBoneIndex(0, 0), 3u);
            EXPECT_FLOAT_EQ(geometry->GetBoneWeight(0, 0), 1.0f);
            EXPECT_FLOAT_EQ(geometry->GetBoneWeight(0, 1), 0.0f);
            const std::uint16_t bones[3] = {3, 7, 25};
            const float weights[3] = {0.5f, 0.3f, 0.2f};
            for (std::uint32_t slot = 0; slot < 3; ++slot) {
                EXPECT_EQ(geometry->GetBoneIndex(5, slot), bones[slot]);
                EXPECT_FLOAT_EQ(geometry->GetBoneWeight(5, slot), weights[slot]);
            }
            const KQVector3 normal = geometry->GetNormal(5);
            // Packing loses precision, hence a tolerance in place of float equality, with a little
            // more room for z than for x.
            EXPECT_NEAR(normal.x, 0.6f, 2e-3f) << "normalised, then packed";
            EXPECT_NEAR(normal.z, 0.8f, 3e-3f);
            EXPECT_FLOAT_EQ(geometry->GetTextureCoordinate(5, 0).x, mesh.vertices[5].u);
        } else {
            EXPECT_NE(channel0.Text().find("Geometry format is invalid"), std::string::npos) << channel0.Text();
        }
        Models().ReleaseModel(model);
    }
}

// Guards the other tests: if the writer and KQMeshGeometry disagreed on an offset, the skinned
// loading test could not tell a writer's mistake from a loader's.
TEST(QobWriter, SkinnedFormatsLayTheirFieldsWhereTheGeometryReadsThem) {
    qob::Vertex v;
    // The four colour bytes all differ, so a changed byte order would show.
    v.x = 1, v.y = 2, v.z = 3, v.nx = 0, v.ny = 0, v.nz = -1, v.colour = 0x80402010u, v.u = 0.25f, v.v = 0.75f;
    v.bones[0] = 4, v.bones[1] = 5, v.bones[2] = 6;
    v.weights[0] = 0.5f, v.weights[1] = 0.25f, v.weights[2] = 0.25f;
    for (std::uint32_t format : {9u, 10u}) {
        qob::Model model = BoxModel("layout.qob", 8.3f);
        model.meshes[0].vertexFormat = format;
        // Three equal vertices let the stride be checked at the end, where the same position must
        // appear again one vertex further on. The indices are replaced too, as they may only name
        // these three.
        model.meshes[0].vertices.assign(3, v);
        model.meshes[0].indices = {0, 1, 2};
        const std::string bytes = qob::WriteQOB(model);
        // The vertex block follows the mesh's six counts; find it by its first position.
        const float position[3] = {1, 2, 3};
        // This works only while nothing written ahead of the vertex block contains the same 12
        // bytes. All offsets below count from this first vertex.
        const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(position), 12));
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(qob::VertexSize(format), KQGeometry::VertexSize(format));
        const KQMeshGeometry::Layout& layout = KQMeshGeometry::GetLayout(format == 9 ? 9 : 10);
        const auto read = [&](std::int32_t offset, std::size_t size) { return bytes.substr(at + offset, size); };
        const std::uint16_t bones[3] = {4, 5, 6};
        EXPECT_EQ(read(layout.boneIndices, 6), std::string(reinterpret_cast<const char*>(bones), 6));
        EXPECT_EQ(read(layout.boneWeights, 12), std::string(reinterpret_cast<const char*>(v.weights), 12));
        EXPECT_EQ(read(layout.color, 4), std::string(reinterpret_cast<const char*>(&v.colour), 4));
        const std::uint32_t packed = qob::PackNormal(0, 0, -1);
        // The writer has its own packing function, which must give the same bits as the engine's.
        EXPECT_EQ(packed, KQPackNormal(KQVector3(0, 0, -1)));
        // Only format 10 holds the packed normal. Format 9 stores floats, which are not compared
        // here.
        if (format == 10) {
            EXPECT_EQ(read(layout.normal, 4), std::string(reinterpret_cast<const char*>(&packed), 4));
        }
        // The next vertex starts one stride on.
        EXPECT_EQ(bytes.compare(at + qob::VertexSize(format), 12, reinterpret_cast<const char*>(position), 12), 0);
    }
}

TEST_F(QOBLoaderTest, MarkersAreFoundInsideTheirStrings) {
    qob::Model fixture = BoxModel("markers.qob", 8.3f);
    fixture.endMarker = false;
    std::string bytes = qob::WriteQOB(fixture);
    // "BeginQOB" with text around it.
    const std::string marker = "xxBeginQOByy";
    std::string framed;
    const std::uint32_t length = static_cast<std::uint32_t>(marker.size());
    framed.append(reinterpret_cast<const char*>(&length), 4);
    framed += marker;
    // Drops the original 4-byte length and 8-character marker, which the new length of 12 and the
    // longer text replace.
    framed += bytes.substr(12);
    ChannelCapture artists(2);
    bool ok = false;
    KQModelEdit* model = Read(framed, ok);
    EXPECT_TRUE(ok) << "a missing end marker is only logged";
    EXPECT_NE(artists.Text().find("KQQOBLoader: Missing .QOB termination string."), std::string::npos);
    Models().ReleaseModel(model);
    // Byte 4 is the first character after the length. The replacement is also 8 characters long,
    // so the length stays right and only the marker's text is wrong.
    bytes.replace(4, 8, "BeginQXB");
    // Here ok is still true from the read before, so the refusal has to be written by this call.
    model = Read(bytes, ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(artists.Text().find("KQQOBLoader: File is not of type .QOB"), std::string::npos);
    Models().ReleaseModel(model);
}

TEST_F(QOBLoaderTest, CollisionIndicesTakeTheWidthTheVertexCountNeeds) {
    struct Case {
        std::uint32_t vertices;
        bool sixteen;
        std::size_t words;
    };
    // The vertex count decides, not the largest index. With 65536 vertices the largest index is
    // 65535, which would still fit 16 bits, yet the group must switch to 32. Three indices then
    // take 6 words instead of 3.
    for (const Case& c : {Case{65535, true, 3}, Case{65536, false, 6}}) {
        qob::Model fixture = BoxModel("wide.qob", 8.3f);
        fixture.physics.high.vertices.assign(c.vertices, {0, 0, 0});
        fixture.physics.high.groups = {qob::CollisionGroup{5, 255, {0, 1, c.vertices - 1}}};
        bool ok = false;
        KQModelEdit* model = Read(qob::WriteQOB(fixture), ok);
        ASSERT_TRUE(ok);
        const KQCollisionGroup& group = model->GetPhysicsChunk()->GetCollisionChunk().GetGroup(0);
        EXPECT_EQ(group.sixteenBitIndices, c.sixteen);
        EXPECT_EQ(group.indexWords.size(), c.words);
        EXPECT_EQ(group.GetNumIndices(), 3u);
        // Reads the last index back as one number whatever the width: 65534 from a single word,
        // 65535 from a pair.
        EXPECT_EQ(group.GetIndex(2), c.vertices - 1);
        EXPECT_EQ(group.wallProperties, 5u);
        Models().ReleaseModel(model);
    }
}

TEST_F(QOBLoaderTest, PhysicsBlockRules) {
    struct Case {
        std::int32_t surface;
        std::int32_t stored;
        bool message;
    };
    // Ids from 0 to 255 are kept. The values just outside, 256 and -1, are stored as 0 and
    // reported, without failing the file.
    for (const Case& c : {Case{255, 255, false}, Case{256, 0, true}, Case{-1, 0, true}}) {
        qob::Model fixture = BoxModel("surface.qob", 8.3f);
        fixture.physics.high.groups[0].surface = c.surface;
        fixture.physics.boxCountOverride = -3;  // no boxes are read
        ChannelCapture artists(2);
        bool ok = false;
        KQModelEdit* model = Read(qob::WriteQOB(fixture), ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(model->GetPhysicsChunk()->GetCollisionChunk().GetGroup(0).surfacePropertyId, c.stored);
        // The message quotes the value from the file, not the 0 that replaces it, and for 255 it
        // must be absent.
        EXPECT_EQ(artists.Text().find("Found a surface property id of " + std::to_string(c.surface) +
                                      " which is invalid. Setting to 0.") != std::string::npos,
                  c.message);
        EXPECT_EQ(model->GetPhysicsChunk()->GetNumBoxes(), 0u);
        Models().ReleaseModel(model);
    }
    // An index past the vertices rejects the chunk and the file.
    qob::Model bad = BoxModel("badindex.qob", 8.3f);
    // With 24 vertices the last valid index is 23, so 24 is the first one past them.
    bad.physics.high.groups[0].indices.push_back(24);
    ChannelCapture channel0(0);
    bool ok = true;
    KQModelEdit* model = Read(qob::WriteQOB(bad), ok, "badindex.qob");
    EXPECT_FALSE(ok);
    EXPECT_NE(channel0.Text().find("badindex.qob - collision index past the vertices 24"), std::string::npos)
        << channel0.Text();
    Models().ReleaseModel(model);
}

TEST_F(QOBLoaderTest, VerticesThatAreNoFiniteNumberRefuseTheFile) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the bad value is passed
        // in as an argument.
        void (*damage)(qob::Model&, float);
        float value;
        const char* line;
    };
    // The record in the line is the index of the vertex: changing vertices[2] gives "record 2".
    // The case that changes the last collision vertex leaves the number out of its text.
    const Case cases[] = {
        {"NaN in a collision vertex", [](qob::Model& m, float v) { m.physics.high.vertices[2][1] = v; }, nan,
         "nan.qob - collision vertex not finite; record 2"},
        {"infinity in a collision vertex", [](qob::Model& m, float v) { m.physics.high.vertices.back()[2] = v; }, -inf,
         "nan.qob - collision vertex not finite; record"},
        {"NaN in a render vertex", [](qob::Model& m, float v) { m.meshes[0].vertices[1].x = v; }, nan,
         "nan.qob - geometry vertex not finite; record 1"},
        {"infinity in a colour-only vertex",
         [](qob::Model& m, float v) {
             m.meshes[0].vertexFormat = 0;
             m.meshes[0].vertices[3].z = v;
         },
         inf, "nan.qob - geometry vertex not finite; record 3"},
    };
    for (const Case& c : cases) {
        qob::Model fixture = BoxModel("nan.qob", 8.3f);
        c.damage(fixture, c.value);
        ChannelCapture channel0(0);
        bool ok = true;
        KQModelEdit* model = Read(qob::WriteQOB(fixture), ok, "nan.qob");
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(channel0.Text().find(c.line), std::string::npos) << c.what << ": " << channel0.Text();
        Models().ReleaseModel(model);
    }
    // A white vertex colour is a NaN pattern as a float: only the position is a number to check.
    qob::Model white = BoxModel("white.qob", 8.3f);
    white.meshes[0].vertexFormat = 0;
    // All exponent bits set with a fraction that is not zero is a NaN, so a check running over the
    // whole vertex would refuse this valid file.
    for (qob::Vertex& v : white.meshes[0].vertices) v.colour = 0xFFFFFFFFu;
    bool ok = false;
    Models().ReleaseModel(Read(qob::WriteQOB(white), ok, "white.qob"));
    EXPECT_TRUE(ok);
}

TEST_F(QOBLoaderTest, ADamagedFileFailsWithALineNamingIt) {
    const std::string bytes = qob::WriteQOB(BoxModel("cut.qob", 8.3f));
    ChannelCapture channel0(0);
    // Every cut of the file fails cleanly (the end marker alone may go).
    for (std::size_t length = 0; length + 10 < bytes.size(); length += 13) {
        bool ok = true;
        KQModelEdit* model = Read(bytes.substr(0, length), ok, "cut.qob");
        EXPECT_FALSE(ok) << length;
        Models().ReleaseModel(model);
    }
    EXPECT_NE(channel0.Text().find("cut.qob - "), std::string::npos);
    // Flipped bytes fail or load, never more.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0xA5);
        bool ok = false;
        KQModelEdit* model = Read(damaged, ok, "flipped.qob");
        Models().ReleaseModel(model);
    }
    // A mesh naming a material the file lacks fails its load: the id in the mesh record
    // (after the one in the material chunk) is changed.
    qob::Model fixture = BoxModel("nomaterial.qob", 8.3f);
    std::string text = qob::WriteQOB(fixture);
    const std::string id(fixture.materials[0].id.begin(), fixture.materials[0].id.end());
    // Searching from one past the first hit finds the second. If the id were absent, npos + 1
    // wraps to 0 and the search gives npos again, which the assertion catches.
    const std::size_t inMesh = text.find(id, text.find(id) + 1);
    ASSERT_NE(inMesh, std::string::npos);
    text[inMesh] = static_cast<char>(text[inMesh] ^ 0x5A);
    bool ok = true;
    KQModelEdit* model = Read(text, ok, "nomaterial.qob");
    EXPECT_FALSE(ok);
    EXPECT_NE(channel0.Text().find("nomaterial.qob - mesh names a material the file lacks"), std::string::npos);
    Models().ReleaseModel(model);
}

TEST_F(QOBLoaderTest, RegistryLoadsTextModelsThroughTheInstalledReader) {
    // The file has to be on the drive before AddDiscMod, which makes the drive's files known to
    // the lookup by bare name.
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "models/regcrate.qob", qob::WriteQOB(BoxModel("regcrate.qob", 8.3f))));
    KQModSystem mods;
    mods.AddDiscMod();
    IKQModel* model = Models().GetModel("regcrate.qob", 0);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->IsEditable());
    EXPECT_EQ(model->GetRefCount(), 1);
    EXPECT_EQ(Models().GetModel("regcrate.qob", 0), model) << "found by name the second time";
    // One release for each of the two successful GetModel calls: the second returned the same
    // model and took its own reference.
    Models().ReleaseModel(model);
    Models().ReleaseModel(model);
    ChannelCapture channel0(0);
    EXPECT_EQ(Models().GetModel("missing.qob", 0), nullptr);
    EXPECT_NE(channel0.Text().find("KQQOBLoader::Load: Could not find file missing.qob"), std::string::npos);
}

}  // namespace
