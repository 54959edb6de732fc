// KQLineModel: coloured line segments in world space drawn as one line list: vertices 2k
// and 2k + 1 make line k (an odd last vertex has no partner). Debug drawing of models
// builds one, sizes it, writes positions, colours and the line table, draws it once and
// deletes it. Its line table names vertices by index, so it stays valid when the vertex
// array is made anew. Shares the vertex record and sizing rules of the point model.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "scene/model/KQVertexList.h"
#include "scene/model/KQVertexModel.h"

class KQCamera;

// A line of the table: its start and end vertex.
struct KQLineRecord {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

class KQLineModel : public KQVertexModel<KQVertex, 2> {
public:
    KQLineModel();
    ~KQLineModel() override;
    KQLineModel(const KQLineModel&) = delete;
    KQLineModel& operator=(const KQLineModel&) = delete;

    // A line vertex has texture-coordinate sets 0 and 1.
    virtual void Draw(KQCamera* camera);
    // Sends every vertex in order as one line list; counts the draw.
    virtual void DrawLines();

    // A count at or above the current one makes the array anew (contents lost; with the
    // memory log on, a growth warning); a smaller one keeps it. Indices set, all white.
    void SetNumberOfVertices(std::uint32_t count);
    // A count at or above the current one empties the table (warning as above when it held
    // lines) and sizes it to the count; a smaller one keeps the table's size.
    void SetNumberOfLines(std::uint32_t count);
    void SetVertexPosition(std::uint32_t i, const KQVector3& position);
    // Line k runs from vertex a to vertex b; a line or vertex out of range asserts and is
    // not written.
    void SetLine(std::uint32_t k, std::uint32_t a, std::uint32_t b);
    std::uint32_t GetNumberOfLines() const { return mNumberOfLines; }
    KQVertex* GetVertices() { return mVertices.Data(); }
    const KQVertex* GetVertices() const { return mVertices.Data(); }
    const KQArray<KQLineRecord>& GetLineTable() const { return mLines; }

private:
    struct LineVertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };

    std::uint32_t mNumberOfLines = 0;
    KQArray<KQLineRecord> mLines{2};
    // The device vertices of the last draw, kept so drawing does not allocate.
    KQArray<LineVertex> mScratch{16};
};
