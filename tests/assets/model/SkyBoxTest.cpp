// The sky boxes qobmake writes ("box ... inward upright"): the texture stands up on every
// side face, so the faces meet at the box's vertical edges without a seam in the sky.
#include <gtest/gtest.h>

#include <cmath>

#include "QobWriter.h"

namespace {

TEST(SkyBox, EverySideFaceTakesTheSameRowAtTheSameHeight) {
    qob::Model model;
    qob::AddBox(model, 0, 0, 0, 100, 100, 100, 0, true, 0.0f, true);
    ASSERT_EQ(model.meshes.size(), 1u);
    const qob::Mesh& mesh = model.meshes[0];
    ASSERT_EQ(mesh.vertices.size(), 24u);
    // Each corner is shared by three faces, which all take one row there: the texture's top
    // row at the top of the box, its bottom row at the bottom (a hair inside either edge).
    for (const qob::Vertex& v : mesh.vertices) {
        SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z);
        EXPECT_FLOAT_EQ(v.v, v.z > 0 ? 0.01f : 0.99f);
    }
    // Without upright a box keeps its faces' own axes: a y face's rows run along x.
    qob::Model plain;
    qob::AddBox(plain, 0, 0, 0, 100, 100, 100, 0, true);
    bool acrossX = false;
    for (const qob::Vertex& v : plain.meshes[0].vertices)
        if (std::fabs(v.ny) > 0.5f && v.z > 0 && v.x > 0 && v.v > 0.5f) acrossX = true;
    EXPECT_TRUE(acrossX);
}

}  // namespace
