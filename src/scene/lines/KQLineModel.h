// KQLineModel: coloured line segments in world space drawn as one line list: vertices 2k
// and 2k + 1 make line k (an odd last vertex has no partner). Debug drawing of models
// builds one, sizes it, writes positions, colours and the line table, draws it once and
// deletes it. Its line table names vertices by index, so it stays valid when the vertex
// array is made anew. Shares the vertex record and sizing rules of the point model.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundingSphere.h"
#include "render/KQColor.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "scene/model/KQPointModel.h"
#include "scene/objects/KQBaseObject.h"

class KQCamera;

// A line of the table: its start and end vertex.
struct KQLineRecord {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

class KQLineModel : public KQBaseObject {
public:
    KQLineModel();
    ~KQLineModel() override;
    KQLineModel(const KQLineModel&) = delete;
    KQLineModel& operator=(const KQLineModel&) = delete;

    // Index accessors assert an index at or past the vertex count and then do nothing
    // (getters answer a default).
    virtual KQColor GetColor(std::uint32_t i) const;
    virtual void SetAllColors(const KQColor& color);
    virtual void SetColor(std::uint32_t i, const KQColor& color);
    virtual std::uint32_t GetPackedColor(std::uint32_t i) const;
    virtual void SetAllPackedColors(std::uint32_t packed);
    virtual void SetPackedColor(std::uint32_t i, std::uint32_t packed);
    // Sets 0 and 1 (a higher set asserts and is not written).
    virtual void SetTexCoord(std::uint32_t i, float u, float v, std::uint32_t set);
    virtual void SetTexCoord(std::uint32_t i, const KQVector2& uv, std::uint32_t set);
    virtual KQVector3 GetNormal(std::uint32_t i) const;
    virtual void SetNormal(std::uint32_t i, const KQVector3& normal);
    virtual void Draw(KQCamera* camera);
    virtual void SetBlendState(const KQBlendState& state) { mBlendState = state; }
    virtual void SetAlphaTestState(const KQAlphaTestState& state) { mAlphaTestState = state; }
    virtual void SetDepthState(const KQDepthState& state) { mDepthState = state; }
    virtual void SetTextureStage(const KQTextureStage& stage) { mTextureStage = stage; }
    // Sends every vertex in order as one line list; counts the draw.
    virtual void DrawLines();
    virtual std::uint32_t GetVertexFormat(std::uint32_t, std::uint32_t, std::uint32_t) const { return 0; }
    virtual void ComputeBoundingSphere();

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
    std::uint32_t GetNumberOfVertices() const { return mVertices.Count(); }
    std::uint32_t GetNumberOfLines() const { return mNumberOfLines; }
    KQVertex* GetVertices() { return mVertices.Data(); }
    const KQVertex* GetVertices() const { return mVertices.Data(); }
    const KQArray<KQLineRecord>& GetLineTable() const { return mLines; }
    const KQBoundingSphere& GetBoundingSphere() const { return mBoundingSphere; }
    const KQBlendState& GetBlendState() const { return mBlendState; }
    const KQDepthState& GetDepthState() const { return mDepthState; }
    const KQTextureStage& GetTextureStage() const { return mTextureStage; }

private:
    bool CheckIndex(std::uint32_t i) const { return mVertices.CheckIndex(i); }

    struct LineVertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };

    std::uint32_t mNumberOfLines = 0;
    KQVertexList<KQVertex> mVertices;
    KQArray<KQLineRecord> mLines{2};
    KQBoundingSphere mBoundingSphere;
    KQBlendState mBlendState{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    KQAlphaTestState mAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    KQDepthState mDepthState{kDepth_On, kCompare_LessEqual, kDepthWrite_On, 0, 0};
    KQTextureStage mTextureStage;
    // The device vertices of the last draw, kept so drawing does not allocate.
    KQArray<LineVertex> mScratch{16};
};
