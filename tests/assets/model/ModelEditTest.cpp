/*
 * Checks what an editable model works out from its meshes, which are either built from point
 * lists, made by the shape builders or read from written bytes. Models made through the registry
 * hold one reference, and the tests return it with ReleaseModel. Reference counts are read
 * directly to see who shares what after a clone. The last test needs no renderer and covers the
 * colours that collision groups take from a cycle shared by all chunks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "assets/model/ModelTestSupport.h"
#include "render/resources/KQPhysicsChunkManager.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "support/AssertRecorder.h"

namespace {

class ModelEditTest : public tavrin::test::ModelTest {
protected:
    // A model whose one mesh has these positions (format 0).
    KQModelEdit* ModelOf(const std::vector<KQVector3>& points) {
        auto* model = dynamic_cast<KQModelEdit*>(Models().CreateModelEdit("points", 0));
        // The array goes to Initialize as raw memory, so the members must keep the order and the
        // 24 bytes of format 0: position, colour, texture coordinates.
        struct Vertex {
            float x, y, z;
            std::uint32_t colour;
            float u, v;
        };
        std::vector<Vertex> vertices;
        for (const KQVector3& p : points) vertices.push_back({p.x, p.y, p.z, 0xFFFFFFFFu, 0, 0});
        // The one triangle uses points 0, 1 and 2, so a case needs at least three points. Further
        // points belong to no triangle but still count for the bounds.
        const std::uint16_t indices[3] = {0, 1, 2};
        KQComPtr<KQMeshGeometry> geometry(renderer->GetGeometryManager().CreateGeometry<KQMeshGeometry>(0));
        EXPECT_TRUE(geometry->Initialize(4, 0, 1, static_cast<std::uint32_t>(points.size()), 1, vertices.data(), indices,
                                         KQBoundingSphere()));
        model->SetNumberOfMeshes(1);
        auto* mesh = new KQTriListMesh();
        mesh->SetGeometry(geometry);
        model->SetMesh(0, mesh);
        // Comes after SetMesh because the bounds are gathered from the model's meshes; the
        // geometry itself was given an empty sphere.
        model->UpdateBounds();
        return model;
    }
};

TEST_F(ModelEditTest, BoundingSphereTakesTheWidestPairThenGrows) {
    // A negative radius marks a case where the sphere has to grow: only a radius above 1 is then
    // required, no exact centre.
    struct Case {
        std::vector<KQVector3> points;
        KQVector3 centre;
        float radius;
    };
    // The widest of the x, y and z spans gives the first sphere. In the third case z spans 4
    // against 0 and 0.5, so the centre is z = 1 and the radius 2. In the last, x gives radius 1,
    // but (0.8, 0.8, 0.8) is about 1.39 from the centre, so the sphere must grow.
    const Case cases[] = {
        {{{-1, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}}, {0, 0, 0}, 1.0f},
        {{{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {0, 0, 0}, 1.0f},  // equal spans: x stays
        {{{0, 0, -1}, {0, 0, 3}, {0, 0.5f, 0}}, {0, 0, 1}, 2.0f},            // z pair wins
        {{{-1, 0, 0}, {1, 0, 0}, {0.8f, 0.8f, 0.8f}}, {0, 0, 0}, -1.0f},      // the second pass grows it
    };
    for (const Case& c : cases) {
        KQModelEdit* model = ModelOf(c.points);
        const KQBoundingSphere& sphere = model->GetBoundingSphere();
        // Holds for every case, grown or not: no point lies outside, apart from a small allowance
        // for rounding.
        for (const KQVector3& p : c.points) EXPECT_LE((p - sphere.GetCenter()).LengthSquared(), sphere.GetRadius() * sphere.GetRadius() + 1e-3f);
        if (c.radius < 0.0f) {
            EXPECT_GT(sphere.GetRadius(), 1.0f);
            Models().ReleaseModel(model);
            continue;
        }
        EXPECT_NEAR(sphere.GetCenter().x, c.centre.x, 1e-4f);
        EXPECT_NEAR(sphere.GetCenter().y, c.centre.y, 1e-4f);
        EXPECT_NEAR(sphere.GetCenter().z, c.centre.z, 1e-4f);
        EXPECT_NEAR(sphere.GetRadius(), c.radius, 1e-4f);
        Models().ReleaseModel(model);
    }
    // Without meshes the sphere has radius zero and the box has its minimum above its maximum, so
    // code that reads extents must expect them to be inverted.
    auto* empty = dynamic_cast<KQModelEdit*>(Models().CreateModelEdit("empty", 0));
    empty->UpdateBounds();
    EXPECT_EQ(empty->GetBoundingSphere().GetRadius(), 0.0f);
    KQBoundbox box;
    empty->GetBoundingBox(box);
    EXPECT_GT(box.GetMin().x, box.GetMax().x) << "an empty box";
    Models().ReleaseModel(empty);
}

TEST_F(ModelEditTest, BuildersMakeTheirCounts) {
    struct Case {
        const char* what;
        // The lambdas below capture nothing, which is what lets them convert to a plain function
        // pointer.
        bool (*build)(KQModelEdit&);
        std::uint32_t vertices, triangles;
    };
    // The box has 24 vertices and not 8, four for each of its six faces, and two triangles a face
    // make 12.
    const Case cases[] = {
        {"sphere", [](KQModelEdit& m) { return m.BuildSphere(4, 1.0f); }, 20, 64},
        {"cone", [](KQModelEdit& m) { return m.BuildCone(6, 2, 90.0f, 2.0f); }, 7, 12},
        {"cylinder", [](KQModelEdit& m) { return m.BuildCylinder(5, 0, 1.0f, 2.0f); }, 10, 20},
        {"box", [](KQModelEdit& m) { return m.BuildBox(1.0f, 2.0f, 3.0f); }, 24, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* model = dynamic_cast<KQModelEdit*>(Models().CreateModelEdit(c.what, 0));
        ASSERT_TRUE(c.build(*model));
        ASSERT_EQ(model->GetNumberOfMeshes(), 1u);
        const KQMeshGeometry* geometry = model->GetMesh(0)->GetGeometry();
        EXPECT_EQ(geometry->GetNumberOfVertices(), c.vertices);
        EXPECT_EQ(geometry->GetNumberOfTriangles(), c.triangles);
        EXPECT_NE(model->GetMesh(0)->GetMaterial(), nullptr);
        Models().ReleaseModel(model);
    }
    auto* sphere = dynamic_cast<KQModelEdit*>(Models().CreateModelEdit("sphere", 0));
    ASSERT_TRUE(sphere->BuildSphere(4, 1.0f));
    for (std::uint32_t k = 0; k < 4; ++k) {
        const KQVector3 p = sphere->GetMesh(0)->GetGeometry()->GetPosition(k);
        EXPECT_NEAR(p.y, -1.0f, 1e-6f);
        EXPECT_NEAR(p.x * p.x + p.z * p.z, 0.0f, 1e-6f) << "the first ring is one point";
    }
    // UpdateBounds is not called here: the builder leaves the bounds up to date itself.
    EXPECT_NEAR(sphere->GetBoundingSphere().GetRadius(), 1.0f, 1e-3f);
    Models().ReleaseModel(sphere);
}

TEST_F(ModelEditTest, ACloneHasItsOwnMeshesAndSharesThePhysics) {
    bool ok = false;
    // Success comes back through ok, since Read returns the model even when its bytes could not be
    // read.
    KQModelEdit* model = Read(qob::WriteQOB(tavrin::test::BoxModel("clone.qob", 8.3f)), ok, "clone.qob");
    ASSERT_TRUE(ok);
    KQModelEdit* copy = model->CloneForInstance(3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMemoryBlock(), 3u);
    EXPECT_STREQ(copy->GetName(), "clone.qob");
    EXPECT_EQ(copy->GetNumberOfMeshes(), model->GetNumberOfMeshes());
    EXPECT_NE(copy->GetMesh(0), model->GetMesh(0));
    // Only the mesh objects are separate. The geometry is one and the same, so a change to its
    // vertices would show in both models.
    EXPECT_EQ(copy->GetMesh(0)->GetGeometry(), model->GetMesh(0)->GetGeometry());
    EXPECT_EQ(copy->GetPhysicsChunk(), model->GetPhysicsChunk());
    // One reference for each model; releasing the copy below takes it back to 1.
    EXPECT_EQ(model->GetPhysicsChunk()->GetRefCount(), 2);
    EXPECT_EQ(copy->GetModelID(), model->GetModelID());
    Models().ReleaseModel(copy);
    EXPECT_EQ(model->GetPhysicsChunk()->GetRefCount(), 1);
    Models().ReleaseModel(model);
}

TEST_F(ModelEditTest, ReleaseAtZeroStaysAtZero) {
    tavrin::test::AssertRecorder asserts;
    KQComPtr<KQPhysicsChunk> chunk = renderer->GetPhysicsChunkManager().CreatePhysicsChunk(0);
    KQPhysicsChunk* raw = chunk.Get();
    // The smart pointer holds the first reference and this adds a second, so Release reports the
    // one left. Once the pointer is cleared, raw must not be used.
    raw->AddRef();
    EXPECT_EQ(raw->Release(), 1);
    chunk = nullptr;  // the last reference: gone
    // Nobody holds a reference to this model on the stack, so the decrement is one too many: it
    // must raise an assert and leave the count at zero, not below.
    KQModelEdit model("counted", 0);
    model.DecRefCount();
    EXPECT_EQ(model.GetRefCount(), 0);
    EXPECT_FALSE(asserts.Reports().empty());
}

TEST(CollisionChunkTest, GroupsTakeTheColourCycleOnceAndKeepIt) {
    // The position in the cycle outlasts a chunk, so it is reset to make the expected colours
    // independent of what was drawn earlier.
    KQCollisionChunk::ResetColorCycle();
    KQCollisionChunk chunks[2];
    for (KQCollisionChunk& chunk : chunks) chunk.GetGroupArray().resize(3);
    const KQDebugCamera camera{};
    for (KQCollisionChunk& chunk : chunks) chunk.DebugDraw(camera, KQTransform());
    const std::uint32_t expected[6] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    // The second chunk goes on where the first stopped: i = 4 is group 1 of chunk 1 and takes the
    // fifth colour.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(chunks[i / 3].GetGroup(i % 3).debugColor, expected[i]) << i;
    // Colours are given at the first draw only; otherwise this call would move group 0 on to a
    // later one.
    chunks[0].DebugDraw(camera, KQTransform());
    EXPECT_EQ(chunks[0].GetGroup(0).debugColor, 0xFFFFFFFFu) << "a redraw keeps the colours";
}

}  // namespace
