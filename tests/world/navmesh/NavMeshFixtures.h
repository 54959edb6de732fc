// Small navigation meshes for the world model's tests: a mesh from a vertex and triangle
// table, a floor-height source over a height function, and a yard of quads with a raised
// platform, a bridge over a road and a post, standing in for a map's planning data.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "world/ISimScene.h"
#include "world/navmesh/NavigationMesh.h"

namespace tavrin::test {

struct NavTriangle {
    std::uint16_t a, b, c;
    std::uint32_t tag = 0;
};

// Answers the floor height from a function of the plan position (no floor: NaN).
class HeightScene : public ISimScene {
public:
    explicit HeightScene(std::function<float(float, float)> height) : mHeight(std::move(height)) {}
    bool FindHeight(const KQVector3& point, float* height, bool) const override {
        const float h = mHeight(point.x, point.y);
        if (h != h) return false;
        *height = h;
        return true;
    }
    // The rest of the scene: no rooms, no portals, no camera.
    KQSimRoom* GetRoom(int) const override { return nullptr; }
    KQSimRoom* FindRoomByName(const KQString&) const override { return nullptr; }
    KQSimRoom* GetRoomByID(short) const override { return nullptr; }
    KQSimPortal* GetPortal(int) const override { return nullptr; }
    KQSimPortal* FindPortalByName(const KQString&) const override { return nullptr; }
    int GetRoomCount() const override { return 0; }
    int GetPortalCount() const override { return 0; }
    bool FindRoomAt(const KQVector3& point, KQSimRoom** room, float* height, int*, KQVector3*,
                    bool extra) const override {
        if (room) *room = nullptr;
        return FindHeight(point, height, extra);
    }
    KQSimRoom* GetOutdoorRoom() const override { return nullptr; }
    bool FindRoomAtShort(const KQVector3&, KQVector3*, bool) const override { return false; }
    bool TestCameraPosition(const KQVector3&, const ISimBodyOwner*) const override { return false; }
    bool PlaceOnGround(KQVector3&, float, float) const override { return false; }
    bool SnapToNavigationMesh(KQVector3&) const override { return false; }
    std::uint32_t GetMemoryUsage() const override { return 0; }

private:
    std::function<float(float, float)> mHeight;
};

inline void FillMesh(NavigationMesh& mesh, const std::vector<KQVector3>& vertices,
                     const std::vector<NavTriangle>& triangles) {
    mesh.SetNumVertices(static_cast<std::uint16_t>(vertices.size()));
    for (std::uint16_t i = 0; i < vertices.size(); ++i) mesh.SetVertex(i, vertices[i]);
    mesh.SetNumBaseTriangles(static_cast<std::uint16_t>(triangles.size()));
    for (const NavTriangle& t : triangles) mesh.AddBaseTriangle(t.a, t.b, t.c);
    for (std::uint16_t i = 0; i < triangles.size(); ++i) mesh.SetBaseTriangleTag(i, triangles[i].tag);
}

inline void BuildMesh(NavigationMesh& mesh, const std::vector<KQVector3>& vertices,
                      const std::vector<NavTriangle>& triangles, const ISimScene* scene = nullptr) {
    FillMesh(mesh, vertices, triangles);
    mesh.Collapse(scene);
}

// A square grid of n x n quads of side `size` from (x0, y0) at height z, each quad split
// into two triangles; tag(i, j) tags quad (i, j).
inline void AddGrid(std::vector<KQVector3>& vertices, std::vector<NavTriangle>& triangles, float x0, float y0,
                    float z, int n, float size, const std::function<std::uint32_t(int, int)>& tag = {}) {
    const std::uint16_t base = static_cast<std::uint16_t>(vertices.size());
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) vertices.emplace_back(x0 + size * i, y0 + size * j, z);
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const auto at = [&](int a, int b) { return static_cast<std::uint16_t>(base + a + b * (n + 1)); };
            const std::uint32_t t = tag ? tag(i, j) : 0;
            triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), t});
            triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1), t});
        }
    }
}

// The yard: 48 x 48 m of ground in 4 m quads at z 0, a quarter of it tagged section 1 and
// prone-forbidden strips; a separate bridge deck 3 m up over x 20..28 (its own island).
inline void MakeYard(std::vector<KQVector3>& vertices, std::vector<NavTriangle>& triangles) {
    AddGrid(vertices, triangles, 0.0f, 0.0f, 0.0f, 12, 4.0f, [](int i, int j) -> std::uint32_t {
        if (i >= 9 && j >= 9) return kNavTag_FirstSection;
        if (i == 3) return kNavTag_NoProne;
        return 0;
    });
    AddGrid(vertices, triangles, 20.0f, 0.0f, 3.0f, 2, 4.0f);
}

}  // namespace tavrin::test
