// The benchmarks' scenes of height grids: a grid of cells in chunks of the collision scene
// with a wall across it, its physics world made; and the sample map's yard
// (data/maps/kessa_yard_ht.dat, ten by thirteen one-metre cells from (8.4, -3.8)).
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/math/KQFastMath.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace world_bench {

// One chunk of a height grid: cells [i0, i1) x [j0, j1) of size metres.
inline void AddGridChunk(SimScene& scene, std::uint32_t c, const std::vector<float>& heights, int across, float x0, float y0,
                  float size, int i0, int i1, int j0, int j1, std::int32_t surface) {
    const int w = i1 - i0 + 1;
    scene.SetCollisionChunkVertexCount(c, KQString(""), static_cast<std::uint32_t>(w * (j1 - j0 + 1)), false);
    std::uint32_t v = 0;
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) scene.SetCollisionChunkVertex(c, v++, KQVector3(x0 + i * size, y0 + j * size, heights[i + j * (across + 1)]));
    }
    scene.SetCollisionChunkGroupCount(c, 1);
    const std::uint32_t triangles = static_cast<std::uint32_t>(2 * (i1 - i0) * (j1 - j0));
    scene.SetCollisionGroup(c, 0, 0, surface, 3 * triangles);
    std::uint32_t t = 0;
    for (int j = 0; j < j1 - j0; ++j) {
        for (int i = 0; i < i1 - i0; ++i) {
            const auto at = [w](int a, int b) { return static_cast<std::uint32_t>(a + b * w); };
            scene.SetCollisionTriangle(c, 0, t++, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            scene.SetCollisionTriangle(c, 0, t++, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
}

inline void AddWall(SimScene& scene, std::uint32_t c, float x, float y0, float y1) {
    scene.SetCollisionChunkVertexCount(c, KQString(""), 4, false);
    const KQVector3 corners[4] = {{x, y0, -10}, {x, y1, -10}, {x, y1, 20}, {x, y0, 20}};
    for (std::uint32_t v = 0; v < 4; ++v) scene.SetCollisionChunkVertex(c, v, corners[v]);
    scene.SetCollisionChunkGroupCount(c, 1);
    scene.SetCollisionGroup(c, 0, 0x08, 21, 6);
    scene.SetCollisionTriangle(c, 0, 0, 0, 1, 2);
    scene.SetCollisionTriangle(c, 0, 1, 0, 2, 3);
}

// Fills an empty scene with the grid (heights of (across + 1) x (down + 1) corners) in chunks
// of chunkCells cells and a wall at 70 % of its width; answers the wall's x.
inline float BuildHeightScene(SimScene& scene, int across, int down, float x0, float y0, float size,
                              const std::vector<float>& heights, int chunkCells) {
    KQFastMath::BuildTables();
    scene.AddRoom(new KQSimRoom(KQString("outdoors"), nullptr));
    const int chunksX = (across + chunkCells - 1) / chunkCells, chunksY = (down + chunkCells - 1) / chunkCells;
    scene.SetNumCollisionChunks(static_cast<std::uint32_t>(chunksX * chunksY + 1));
    std::uint32_t c = 0;
    for (int cy = 0; cy < chunksY; ++cy) {
        for (int cx = 0; cx < chunksX; ++cx) {
            AddGridChunk(scene, c++, heights, across, x0, y0, size, cx * chunkCells, std::min(across, (cx + 1) * chunkCells),
                         cy * chunkCells, std::min(down, (cy + 1) * chunkCells), 3);
        }
    }
    const float wallX = x0 + across * size * 0.7f;
    AddWall(scene, c, wallX, y0, y0 + down * size);
    scene.ComputeBounds();
    scene.InitializeHavokWorld(nullptr);
    return wallX;
}

// The yard's corner heights (the file's cells, the last row and column repeated).
inline std::vector<float> ReadYardHeights(const std::string& sourceDir) {
    std::vector<float> file(10 * 13, 0.0f);
    std::ifstream in(sourceDir + "/data/maps/kessa_yard_ht.dat", std::ios::binary);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size() * 4));
    std::vector<float> heights;
    for (int j = 0; j <= 13; ++j) {
        for (int i = 0; i <= 10; ++i) heights.push_back(file[std::min(i, 9) + std::min(j, 12) * 10]);
    }
    return heights;
}

// The yard as BuildHeightScene lays it.
inline float BuildYardScene(SimScene& scene, const std::string& sourceDir) {
    return BuildHeightScene(scene, 10, 13, 8.4f, -3.8f, 1.0f, ReadYardHeights(sourceDir), 16);
}

}  // namespace world_bench
