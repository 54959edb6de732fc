/*
 * Builds a small scene in code, a hall with a doorway onto a yard, and aims a camera at it. Build
 * makes four patterned textures, creates the Scene, then adds two rooms whose floors, walls and
 * crates are boxes packed by MakeBox into the converted-mesh form. Nodes in the scene point at
 * models held in gSample, so Destroy takes the scene down before freeing that data. Build refuses
 * to start while another scene exists.
 */
#include "scene/portal/KQSampleScene.h"

#include <cstring>
#include <memory>
#include <vector>

#include "render/KQRenderer.h"
#include "render/resources/KQMaterialManager.h"
#include "render/shader/KQShaderManager.h"
#include "render/shader/KQShaderSystem.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/light/KQLight.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedMesh.h"
#include "scene/model/KQConvertedModel.h"
#include "scene/model/KQModelTemplate.h"
#include "scene/node/KQStaticNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneCamera.h"

namespace {

// Vertex format 2: position, packed normal, colour, one texture coordinate pair.
struct SampleVertex {
    // Field order and sizes are the vertex format itself: 12 + 4 + 4 + 8 bytes. The array is later
    // copied as raw bytes, so a reordered field would be read as another one.
    KQVector3 position;
    std::uint32_t normal;
    std::uint32_t colour;
    float u;
    float v;
};
static_assert(sizeof(SampleVertex) == 28, "vertex format 2 is 28 bytes");

// One box-shaped model with its geometry, material and template, kept for the model's life.
struct SampleBox {
    // The mesh record is built from pointers into these vectors and the materials array, so they
    // must not be resized or freed while the model lives. The model is declared last and is
    // therefore destroyed first, before the template it uses.
    std::vector<SampleVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<std::uint8_t> data;
    KQComPtr<KQMaterial> material;
    // The plain-pointer form the converted data asks for; the reference is held by the smart
    // pointer above.
    KQMaterial* materials[1] = {};
    KQModelTemplate shape;
    std::unique_ptr<KQConvertedModel> model;
};

struct SampleData {
    // Not owned: kept to tell in Destroy whether the current scene is still this one.
    Scene* scene = nullptr;
    // Boxes are allocated one by one so that their addresses stay fixed when the vector grows;
    // each model points at the template inside its box.
    std::vector<std::unique_ptr<SampleBox>> boxes;
    std::vector<KQComPtr<KQGeneratedSurface>> surfaces;
};

// Null means not built. It is set at the very end of Build.
SampleData* gSample = nullptr;

// A 16 x 16 texture of two colours in squares of the given size (RGBA).
KQComPtr<KQGeneratedSurface> Pattern(const char* name, const std::uint8_t a[3], const std::uint8_t b[3], int square) {
    KQComPtr<KQGeneratedSurface> surface = KQGeneratedSurface::Create(name, 16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &surface->Pixels()[static_cast<std::size_t>(y * 16 + x) * 4];
            // Squares are counted along both axes and an even sum takes the first colour. With
            // size 8, pixel (8, 0) counts 1 + 0 and gets b, and pixel (8, 8) counts 1 + 1 and gets
            // a. The size must not be 0.
            const std::uint8_t* c = ((x / square) + (y / square)) % 2 == 0 ? a : b;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    return surface;
}

// An axis-aligned box from lo to hi with outward normals; the texture repeats once a unit.
KQConvertedModel* MakeBox(SampleData& sample, const KQVector3& lo, const KQVector3& hi, IKQSurface* texture) {
    auto box = std::make_unique<SampleBox>();
    // Corners 0 to 3 go round the bottom and 4 to 7 lie above them in the same order, which is
    // what the face table below relies on.
    const KQVector3 c[8] = {KQVector3(lo.x, lo.y, lo.z), KQVector3(hi.x, lo.y, lo.z), KQVector3(hi.x, hi.y, lo.z),
                            KQVector3(lo.x, hi.y, lo.z), KQVector3(lo.x, lo.y, hi.z), KQVector3(hi.x, lo.y, hi.z),
                            KQVector3(hi.x, hi.y, hi.z), KQVector3(lo.x, hi.y, hi.z)};
    // Each face: four corners turning counter-clockwise seen from outside, and its normal.
    struct Face {
        int corners[4];
        KQVector3 normal;
    };
    const Face faces[6] = {
        {{0, 3, 2, 1}, KQVector3(0, 0, -1)}, {{4, 5, 6, 7}, KQVector3(0, 0, 1)}, {{0, 1, 5, 4}, KQVector3(0, -1, 0)},
        {{2, 3, 7, 6}, KQVector3(0, 1, 0)},  {{1, 2, 6, 5}, KQVector3(1, 0, 0)}, {{3, 0, 4, 7}, KQVector3(-1, 0, 0)},
    };
    for (const Face& face : faces) {
        // Corners are not shared between faces because their normals differ: six faces give 24
        // vertices, and the third face starts at vertex 8.
        const std::uint16_t first = static_cast<std::uint16_t>(box->vertices.size());
        const std::uint32_t packed = KQPackNormal(face.normal);
        for (int k = 0; k < 4; ++k) {
            const KQVector3& p = c[face.corners[k]];
            // Texture coordinates from the two axes the face spans.
            float u = face.normal.x != 0.0f ? p.y : p.x;
            // Positions serve directly as coordinates, so the 8 x 6 hall floor repeats its texture
            // 8 times by 6, which is why the stage below wraps.
            float v = face.normal.z != 0.0f ? p.y : p.z;
            box->vertices.push_back(SampleVertex{p, packed, 0xFFFFFFFFu, u, v});
        }
        // Two triangles along the diagonal from corner 0 to corner 2, both keeping the face's
        // winding; a box has 36 indices.
        for (int k : {0, 1, 2, 0, 2, 3}) box->indices.push_back(static_cast<std::uint16_t>(first + k));
    }
    box->data.resize(box->vertices.size() * sizeof(SampleVertex));
    std::memcpy(box->data.data(), box->vertices.data(), box->data.size());

    box->material = KQRenderer::Get()->GetMaterialManager().CreateMaterial<KQMaterial>(0);
    box->material->SetStage0(KQTextureStage(KQComPtr<IKQSurface>(texture), kAddress_Wrap, 1.0f, 1.0f, 0.0f, 0.0f,
                                            kFilter_Linear));
    box->materials[0] = box->material.Get();
    // Holds pointers and sizes, no copies. It is made after the vectors are filled, since growth
    // would move their storage.
    const KQConvertedData block{box->indices.data(), static_cast<std::uint32_t>(box->indices.size()),
                                box->data.data(), static_cast<std::uint32_t>(box->data.size()), box->materials, 1,
                                nullptr, 0};
    const KQVector3 centre = (lo + hi) * 0.5f;
    // Half the diagonal, so the sphere passes through the corners. The crate from (4.5, 0.5, 0) to
    // (5.5, 1.5, 1) has centre (5, 1, 0.5) and radius about 0.866.
    const float radius = (hi - lo).Length() * 0.5f;
    std::uint8_t bytes[kMeshRecordFileSize] = {};
    // The record is written in its file form and read back by KQReadMeshRecord, so the byte
    // offsets here must match that reader. These five words fill bytes 0 to 19; what is not
    // written stays zero.
    const std::uint32_t words[] = {0, 0, static_cast<std::uint32_t>(box->indices.size()), 1, 0};
    std::memcpy(bytes, words, sizeof words);
    const std::uint32_t format = 2, count = static_cast<std::uint32_t>(box->vertices.size()), kind = 1;
    const float sphere[4] = {centre.x, centre.y, centre.z, radius};
    std::memcpy(bytes + 36, &format, 4);
    std::memcpy(bytes + 40, &count, 4);
    std::memcpy(bytes + 44, sphere, 16);
    std::memcpy(bytes + 68, &kind, 4);
    KQMeshRecord record;
    // On failure the box is freed with its smart pointer, and AddBox then leaves it out of the
    // room.
    if (!KQReadMeshRecord(bytes, sizeof bytes, block, record)) return nullptr;
    box->shape.GetMeshes().Add(record);
    box->shape.SetBoundingSphere(KQBoundingSphere(centre, radius));
    box->shape.SetBoundingBox(KQBoundbox(lo, hi));
    box->model = std::make_unique<KQConvertedModel>(0);
    box->model->SetTemplate(&box->shape);
    // Taken before the move below empties the smart pointer; the caller gets a borrowed model.
    KQConvertedModel* model = box->model.get();
    sample.boxes.push_back(std::move(box));
    return model;
}

void AddBox(SampleData& sample, Room* room, const KQVector3& lo, const KQVector3& hi, IKQSurface* texture) {
    KQConvertedModel* model = MakeBox(sample, lo, hi, texture);
    if (!model) return;
    KQStaticNode* node = new KQStaticNode();
    node->SetModel(model);
    // Identity, because the vertices are already in world coordinates.
    node->SetTransform(KQTransform());
    room->AddStaticNode(node);
}

void Light(Room* room, const KQColor& ambient, const KQVector3& sunDirection, const KQColor& sun) {
    // Changes the lights the room already has. The sun vector is normalised, so callers need give
    // only its direction, not its length.
    room->GetAmbientLight()->SetColor(ambient);
    room->GetSunLight()->SetDirection(sunDirection.Normalized());
    room->GetSunLight()->SetColor(sun);
}

}  // namespace

bool KQSampleScene::Build() {
    // A repeated call succeeds without building twice.
    if (gSample) return true;
    // Every refusal lies before Scene::Create, so a false result leaves no half-built scene
    // behind.
    if (!KQRenderer::Get() || !KQRenderer::Get()->IsInitialized() || Scene::Get()) return false;
    // A data set without shader programs could not draw it.
    const KQShaderManager* shaders = KQShaderManager::Get();
    if (!shaders || shaders->GetVertexShaderCount() == 0 || shaders->GetPixelShaderCount() == 0) return false;
    auto sample = std::make_unique<SampleData>();
    const std::uint8_t stone[3] = {150, 140, 125}, darkStone[3] = {120, 112, 100};
    const std::uint8_t plaster[3] = {210, 200, 180}, trim[3] = {190, 178, 158};
    const std::uint8_t grass[3] = {90, 140, 70}, darkGrass[3] = {70, 115, 55};
    const std::uint8_t wood[3] = {150, 100, 60}, darkWood[3] = {120, 80, 45};
    sample->surfaces.push_back(Pattern("samplefloor", stone, darkStone, 8));
    sample->surfaces.push_back(Pattern("samplewall", plaster, trim, 16));
    sample->surfaces.push_back(Pattern("sampleyard", grass, darkGrass, 4));
    sample->surfaces.push_back(Pattern("samplecrate", wood, darkWood, 2));
    // The indices follow the order of the calls above; the plain pointers stay good because the
    // sample data keeps the references.
    IKQSurface* floor = sample->surfaces[0].Get();
    IKQSurface* wall = sample->surfaces[1].Get();
    IKQSurface* yard = sample->surfaces[2].Get();
    IKQSurface* crate = sample->surfaces[3].Get();

    Scene* scene = Scene::Create();
    sample->scene = scene;
    // The hall: x from 0 to 8, y from 0 to 6, walls 3 high; its far wall (x = 8) has a
    // doorway from y = 2 to y = 4, 2.4 high.
    Room* hall = new Room();
    hall->SetName(KQString("hall"));
    scene->AddRoom(hall);
    Light(hall, KQColor(0.35f, 0.33f, 0.3f, 1.0f), KQVector3(0.3f, 0.5f, -1.0f), KQColor(0.6f, 0.55f, 0.45f, 1.0f));
    AddBox(*sample, hall, KQVector3(0.0f, 0.0f, -0.2f), KQVector3(8.0f, 6.0f, 0.0f), floor);
    AddBox(*sample, hall, KQVector3(0.0f, -0.2f, 0.0f), KQVector3(8.0f, 0.0f, 3.0f), wall);
    AddBox(*sample, hall, KQVector3(0.0f, 6.0f, 0.0f), KQVector3(8.0f, 6.2f, 3.0f), wall);
    // The far wall is three boxes around the opening: one on each side, y 0 to 2 and 4 to 6, and a
    // piece above it from 2.4 to 3.
    AddBox(*sample, hall, KQVector3(8.0f, 0.0f, 0.0f), KQVector3(8.2f, 2.0f, 3.0f), wall);
    AddBox(*sample, hall, KQVector3(8.0f, 4.0f, 0.0f), KQVector3(8.2f, 6.0f, 3.0f), wall);
    AddBox(*sample, hall, KQVector3(8.0f, 2.0f, 2.4f), KQVector3(8.2f, 4.0f, 3.0f), wall);
    AddBox(*sample, hall, KQVector3(4.5f, 0.5f, 0.0f), KQVector3(5.5f, 1.5f, 1.0f), crate);
    // Stands on the larger crate: its bottom at 1.0 is the other's top.
    AddBox(*sample, hall, KQVector3(4.7f, 0.7f, 1.0f), KQVector3(5.3f, 1.3f, 1.6f), crate);

    // The yard beyond the doorway: open, brighter, with a crate in the doorway's line.
    Room* yardRoom = new Room();
    yardRoom->SetName(KQString("yard"));
    scene->AddRoom(yardRoom);
    Light(yardRoom, KQColor(0.45f, 0.47f, 0.5f, 1.0f), KQVector3(-0.4f, 0.2f, -1.0f), KQColor(0.8f, 0.78f, 0.7f, 1.0f));
    AddBox(*sample, yardRoom, KQVector3(8.2f, -4.0f, -0.2f), KQVector3(20.0f, 10.0f, 0.0f), yard);
    // Centred on y = 3, the middle of the doorway.
    AddBox(*sample, yardRoom, KQVector3(13.0f, 2.4f, 0.0f), KQVector3(14.2f, 3.6f, 1.2f), crate);
    AddBox(*sample, yardRoom, KQVector3(19.0f, -4.0f, 0.0f), KQVector3(19.4f, 10.0f, 2.0f), wall);

    // Ownership passes to the global here and ends in Destroy.
    gSample = sample.release();
    return true;
}

void KQSampleScene::Destroy() {
    if (!gSample) return;
    // If another scene has since become current it is left alone. Otherwise the scene goes first,
    // while the models its nodes point at still exist.
    if (Scene::Get() == gSample->scene) Scene::Destroy();
    delete gSample;
    gSample = nullptr;
}

bool KQSampleScene::IsBuilt() { return gSample != nullptr; }

void KQSampleScene::AimCamera(SceneCamera& camera, float width, float height) {
    camera.SetViewport(KQViewportRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)});
    // The angle is 60 degrees in radians. A height of 0 would divide by zero, so 4:3 is used then.
    camera.SetPerspectiveFov(1.0471976f, height > 0.0f ? width / height : 1.3333334f, 0.1f, 100.0f);
    // The line of sight leaves through the doorway: at x = 8 it is seven eighths of the way, at y
    // = 3.075 and z = 1.0.
    camera.LookAt(KQVector3(1.0f, 2.2f, 1.7f), KQVector3(9.0f, 3.2f, 0.9f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();
    camera.SetScene(Scene::Get());
}
