// KQPointModel: a list of points drawn as camera-facing square sprites (two triangles
// each, expanded on the CPU every draw in the plane of the draw camera). The particle
// system writes world positions, sizes, colours and rotations each frame; the model keeps
// its own blend, alpha-test and depth records and one texture stage, and picks its fog
// handling from the blend record. Drawn at once or deferred to a camera's accumulator.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQVector.h"
#include "render/KQColor.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "scene/camera/KQAccumulator.h"
#include "scene/model/KQVertexList.h"
#include "scene/objects/KQBaseObject.h"

class KQCamera;

struct KQPointVertex : KQVertex {
    float size = 0.0f;  // half the side of the drawn square
    float rotation = 0.0f;
    float rotationCos = 1.0f;
    float rotationSin = 0.0f;
    float frame = 0.0f;
};

class KQPointModel : public KQBaseObject, public IKQAccumulatedDrawable {
public:
    KQPointModel();
    ~KQPointModel() override;
    KQPointModel(const KQPointModel&) = delete;
    KQPointModel& operator=(const KQPointModel&) = delete;

    // Index accessors assert an index at or past the vertex count and then do nothing
    // (getters answer a default).
    virtual KQColor GetColor(std::uint32_t i) const;
    virtual void SetAllColors(const KQColor& color);
    virtual void SetColor(std::uint32_t i, const KQColor& color);
    virtual std::uint32_t GetPackedColor(std::uint32_t i) const;
    virtual void SetAllPackedColors(std::uint32_t packed);
    virtual void SetPackedColor(std::uint32_t i, std::uint32_t packed);
    // Only set 0 exists ("set == 0" is asserted).
    virtual void SetTexCoord(std::uint32_t i, float u, float v, std::uint32_t set);
    virtual void SetTexCoord(std::uint32_t i, const KQVector2& uv, std::uint32_t set);
    virtual KQVector3 GetNormal(std::uint32_t i) const;
    virtual void SetNormal(std::uint32_t i, const KQVector3& normal);
    // Draws the first GetNumberOfPoints points (never more than there are vertices).
    virtual void Draw(KQCamera* camera);
    virtual void SetBlendState(const KQBlendState& state) { mBlendState = state; }
    virtual void SetAlphaTestState(const KQAlphaTestState& state) { mAlphaTestState = state; }
    virtual void SetDepthState(const KQDepthState& state) { mDepthState = state; }
    virtual void SetTextureStage(const KQTextureStage& stage) { mTextureStage = stage; }
    // The geometry format whose vertex layout the draw uses: 0.
    virtual std::uint32_t GetVertexFormat(std::uint32_t, std::uint32_t, std::uint32_t) const { return 0; }
    // The sphere around the positions of every allocated point.
    virtual void ComputeBoundingSphere();

    // A count at or above the current one makes the array anew (contents lost, and with the
    // memory log on a growth warning); a smaller count keeps it. Every point's index is set
    // and every colour becomes opaque white.
    void SetNumberOfVertices(std::uint32_t count);
    std::uint32_t GetNumberOfVertices() const { return mPoints.Count(); }
    void SetNumberOfPoints(std::uint32_t count) { mNumberOfPoints = count; }
    std::uint32_t GetNumberOfPoints() const { return mNumberOfPoints; }
    void SetMaxSize(float size) { mMaxSize = size; }
    float GetMaxSize() const { return mMaxSize; }
    void SetAllSizes(float size);
    // Stores the angle (radians) with its cosine and sine.
    void SetRotation(std::uint32_t i, float angle);
    void SetSurface(const KQComPtr<IKQSurface>& surface, std::uint32_t stageMode);
    void SetDepthState(KQDepthTest enable, KQCompare comparison, KQDepthWrite write, std::uint32_t reserved0 = 0,
                       std::uint32_t reserved1 = 0);
    const KQBlendState& GetBlendState() const { return mBlendState; }
    const KQAlphaTestState& GetAlphaTestState() const { return mAlphaTestState; }
    const KQDepthState& GetDepthState() const { return mDepthState; }
    const KQTextureStage& GetTextureStage() const { return mTextureStage; }
    KQPointVertex* GetPoints() { return mPoints.Data(); }
    const KQPointVertex* GetPoints() const { return mPoints.Data(); }
    const KQBoundingSphere& GetBoundingSphere() const { return mBoundingSphere; }

    // The sprite corner (x, y) of a point, rotated by its angle, in sprite space.
    static KQVector2 RotateCorner(const KQPointVertex& point, float x, float y);

    // Deferred draw: Draw with the camera.
    void DrawAccumulated(KQCamera* camera, const KQAccumulatedObject& entry) override;

protected:
    // Expands the sprites and sends them; also counts the draw.
    void DrawPoints(KQCamera* camera);
    bool CheckIndex(std::uint32_t i) const { return mPoints.CheckIndex(i); }

private:
    struct SpriteVertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };

    KQVertexList<KQPointVertex> mPoints;
    std::uint32_t mNumberOfPoints = 0;
    float mMaxSize = 0.0f;
    KQBoundingSphere mBoundingSphere;
    KQBlendState mBlendState{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    KQAlphaTestState mAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    KQDepthState mDepthState{kDepth_On, kCompare_LessEqual, kDepthWrite_On, 0, 0};
    KQTextureStage mTextureStage;
    // The expanded sprites of the last draw; kept so that drawing does not allocate.
    std::vector<SpriteVertex> mSprites;
};
