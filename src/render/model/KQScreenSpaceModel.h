// KQScreenSpaceModel: the drawable for everything flat on the screen (interface quads, HUD
// panels, overlays, the glyph pages of the fonts): vertices in normalised screen
// coordinates (0..1, y downwards), triangles that name them by index, and the blend,
// alpha-test, depth and texture-stage records it is drawn with. Owners size the arrays
// once, then change the active counts, positions, colours and texture coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQVector.h"
#include "render/KQColor.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"

// One vertex of a screen model.
struct KQScreenVertex {
    KQVector2 texCoord[2]{KQVector2(0.0f, 0.0f), KQVector2(0.0f, 0.0f)};
    KQColor color{1.0f, 1.0f, 1.0f, 1.0f};
    KQVector3 vector{1.0f, 1.0f, 1.0f};  // the owner's own values; not used when drawing
    std::uint32_t packedColor = 0xFFFFFFFFu;
    std::int32_t index = 0;
    KQVector3 position{0.0f, 0.0f, 0.0f};
};

// A triangle: three vertex indices, so growing the vertex array never leaves it dangling.
struct KQScreenFace {
    std::uint32_t vertex[3] = {0, 0, 0};
};

// A rectangle: left, top, right, bottom.
struct KQScreenRectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class KQScreenSpaceModel {
public:
    static constexpr std::int32_t kObjectType = 9;

    // Blending off (source SRCALPHA, destination INVSRCALPHA), alpha test off (greater or
    // equal 0), depth test and writes on (less or equal), clamped point-filtered stage 0.
    KQScreenSpaceModel();
    virtual ~KQScreenSpaceModel() = default;
    // Models own their arrays: a copy is a deep copy (pages of the font manager are held by value).
    KQScreenSpaceModel(const KQScreenSpaceModel&) = default;
    KQScreenSpaceModel& operator=(const KQScreenSpaceModel&) = default;

    virtual std::int32_t GetVertexIndex(std::uint32_t i) const;
    virtual void SetVertexIndex(std::uint32_t i, std::int32_t value);
    virtual KQColor GetVertexColor(std::uint32_t i) const;
    // Colour and packed colour of every allocated vertex.
    virtual void SetColor(const KQColor& color);
    virtual void SetVertexColor(std::uint32_t i, const KQColor& color);
    virtual std::uint32_t GetVertexPackedColor(std::uint32_t i) const;
    virtual void SetPackedColor(std::uint32_t value);
    virtual void SetVertexPackedColor(std::uint32_t i, std::uint32_t value);
    // set must be 0 or 1 (assertion "set <= 1"); any other set is not written.
    virtual void SetVertexTexCoord(std::uint32_t i, float u, float v, std::uint32_t set);
    virtual void SetVertexTexCoord(std::uint32_t i, const KQVector2& uv, std::uint32_t set);
    virtual KQVector3 GetVertexVector(std::uint32_t i) const;
    virtual void SetVertexVector(std::uint32_t i, const KQVector3& vector);
    // Draws the active faces with the model's records through the renderer's device.
    virtual void Draw();
    virtual void SetBlendState(const KQBlendState& state) { mBlendState = state; }
    virtual void SetAlphaTestState(const KQAlphaTestState& state) { mAlphaTestState = state; }
    virtual void SetDepthState(const KQDepthState& state) { mDepthState = state; }
    virtual void SetTextureStage(const KQTextureStage& stage) { mTextureStage = stage; }
    virtual void DrawFaces();
    virtual std::uint32_t GetVertexFormat() const { return 0; }

    // A count not below the allocated one makes a fresh array of default vertices; a
    // smaller one keeps the array. Either way the count becomes the allocated and active
    // count, indices are 0..count-1 and every vertex turns white.
    void SetVertexCount(std::uint32_t count);
    // A count not below the current one makes every face anew (indices 0: set them again,
    // e.g. BuildQuadFaces); a smaller one only shrinks the count. Active faces = the count.
    void SetFaceCount(std::uint32_t count);
    // Faces (4i+2, 4i+3, 4i) and (4i+3, 4i+1, 4i) for each group of four vertices (as far
    // as the faces go).
    void BuildQuadFaces();
    // Vertices first..first+3: (left, top), (right, top), (left, bottom), (right, bottom).
    void SetQuadPositions(std::uint32_t first, const KQScreenRectF& rect, float z);
    void SetQuadTexCoords(std::uint32_t first, const KQScreenRectF& uv);
    void SetQuadColor(std::uint32_t first, const KQColor& color);
    // The alpha of the four vertices and the top byte of their packed colours.
    void SetQuadAlpha(std::uint32_t first, float alpha);
    void SetVertexPosition(std::uint32_t i, const KQVector3& position);
    // Coordinate set 0 or 1 of vertex i; (0, 0) for a vertex or set past the arrays.
    KQVector2 GetVertexTexCoord(std::uint32_t i, std::uint32_t set) const {
        return Valid(i) && set <= 1 ? mVertices[i].texCoord[set] : KQVector2(0.0f, 0.0f);
    }
    KQVector3 GetVertexPosition(std::uint32_t i) const;
    // Whole-model transforms over the active vertices (z kept). The bounds start from
    // min 1.0 and max 0.0, so a model lying outside 0..1 flips about a shifted centre.
    void FlipHorizontal();
    void FlipVertical();
    // x' = x + (pivot - x) x (1 - factor).
    void ScaleX(float factor, float pivot);
    void ScaleY(float factor, float pivot);
    // A quarter turn about the bounds' centre that keeps shapes square on the screen.
    void RotateClockwise();
    void RotateCounterClockwise();

    std::uint32_t GetNumberOfVertices() const { return mNumberOfVertices; }
    std::uint32_t GetFaceCount() const { return static_cast<std::uint32_t>(mFaces.size()); }
    const KQScreenFace& GetFace(std::uint32_t i) const { return mFaces[i]; }
    // Face i (below the face count) names these vertices.
    void SetFace(std::uint32_t i, const KQScreenFace& face) {
        if (i < mFaces.size()) mFaces[i] = face;
    }
    std::uint32_t GetActiveVertexCount() const { return mActiveVertexCount; }
    std::uint32_t GetActiveFaceCount() const { return mActiveFaceCount; }
    // Active counts are held to the allocated ones.
    void SetActiveVertexCount(std::uint32_t count) { mActiveVertexCount = count < mNumberOfVertices ? count : mNumberOfVertices; }
    void SetActiveFaceCount(std::uint32_t count) {
        mActiveFaceCount = count < mFaces.size() ? count : static_cast<std::uint32_t>(mFaces.size());
    }
    const KQBlendState& GetBlendState() const { return mBlendState; }
    const KQAlphaTestState& GetAlphaTestState() const { return mAlphaTestState; }
    const KQDepthState& GetDepthState() const { return mDepthState; }
    const KQTextureStage& GetTextureStage() const { return mTextureStage; }
    std::int32_t GetMemoryBlock() const { return mMemoryBlock; }
    void SetMemoryBlock(std::int32_t block) { mMemoryBlock = block; }

    // The screen's width over its height, read by the quarter turns (the renderer's
    // screen, or 4:3 without one).
    static float ScreenAspect();

private:
    bool Valid(std::uint32_t i) const { return i < mNumberOfVertices; }
    void Bounds(float& minX, float& maxX, float& minY, float& maxY) const;
    void Rotate(bool clockwise);

    std::vector<KQScreenFace> mFaces;
    std::uint32_t mNumberOfVertices = 0;
    std::vector<KQScreenVertex> mVertices;
    std::uint32_t mActiveVertexCount = 0;
    std::uint32_t mActiveFaceCount = 0;
    KQBlendState mBlendState;
    KQAlphaTestState mAlphaTestState;
    KQDepthState mDepthState;
    KQTextureStage mTextureStage;
    std::int32_t mMemoryBlock = 9;
    // The draw's device vertices, kept so a frame's draw allocates nothing once grown.
    std::vector<std::uint8_t> mScratch;
};
