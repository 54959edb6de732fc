// KQPointModel: a list of points drawn as camera-facing square sprites (two triangles
// each, expanded on the CPU every draw in the plane of the draw camera). The particle
// system writes world positions, sizes, colours and rotations each frame; the model keeps
// its own blend, alpha-test and depth records and one texture stage, and picks its fog
// handling from the blend record. Drawn at once or deferred to a camera's accumulator.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQVector.h"
#include "scene/camera/KQAccumulator.h"
#include "scene/model/KQVertexList.h"
#include "scene/model/KQVertexModel.h"

class KQCamera;

struct KQPointVertex : KQVertex {
    float size = 0.0f;  // half the side of the drawn square
    float rotation = 0.0f;
    float rotationCos = 1.0f;
    float rotationSin = 0.0f;
    float frame = 0.0f;
};

class KQPointModel : public KQVertexModel<KQPointVertex, 1>, public IKQAccumulatedDrawable {
public:
    KQPointModel();
    ~KQPointModel() override;
    KQPointModel(const KQPointModel&) = delete;
    KQPointModel& operator=(const KQPointModel&) = delete;

    // A point has one texture-coordinate set, 0.
    // Draws the first GetNumberOfPoints points (never more than there are vertices).
    virtual void Draw(KQCamera* camera);

    // A count at or above the current one makes the array anew (contents lost, and with the
    // memory log on a growth warning); a smaller count keeps it. Every point's index is set
    // and every colour becomes opaque white.
    void SetNumberOfVertices(std::uint32_t count);
    void SetNumberOfPoints(std::uint32_t count) { mNumberOfPoints = count; }
    std::uint32_t GetNumberOfPoints() const { return mNumberOfPoints; }
    void SetMaxSize(float size) { mMaxSize = size; }
    float GetMaxSize() const { return mMaxSize; }
    void SetAllSizes(float size);
    // A grid texture holds `frames` animation frames in a square grid of ceil(sqrt(frames))
    // cells a side, row by row from the top left; each point shows the cell of its frame.
    // Off (or no frames): every point shows the whole texture.
    void SetGridTexture(bool grid, std::int32_t frames);
    bool IsGridTexture() const { return mGridSide != 0; }
    std::int32_t GetGridFrames() const { return mGridFrames; }
    // The texture coordinate of sprite corner (u, v), each 0 or 1, of a point: the cell of
    // its frame (clamped into the grid) with a grid, else (u, v).
    KQVector2 GridTexCoord(const KQPointVertex& point, float u, float v) const;
    // Stores the angle (radians) with its cosine and sine.
    void SetRotation(std::uint32_t i, float angle);
    void SetSurface(const KQComPtr<IKQSurface>& surface, std::uint32_t stageMode);
    using KQVertexModel::SetDepthState;
    void SetDepthState(KQDepthTest enable, KQCompare comparison, KQDepthWrite write, std::uint32_t reserved0 = 0,
                       std::uint32_t reserved1 = 0);
    KQPointVertex* GetPoints() { return mVertices.Data(); }
    const KQPointVertex* GetPoints() const { return mVertices.Data(); }

    // The sprite corner (x, y) of a point, rotated by its angle, in sprite space.
    static KQVector2 RotateCorner(const KQPointVertex& point, float x, float y);

    // Deferred draw: Draw with the camera.
    void DrawAccumulated(KQCamera* camera, const KQAccumulatedObject& entry) override;

protected:
    // Expands the sprites and sends them; also counts the draw.
    void DrawPoints(KQCamera* camera);

private:
    struct SpriteVertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };

    std::uint32_t mNumberOfPoints = 0;
    float mMaxSize = 0.0f;
    std::int32_t mGridFrames = 0;
    std::uint32_t mGridSide = 0;  // cells a side; 0 without a grid
    // The expanded sprites of the last draw; kept so that drawing does not allocate.
    std::vector<SpriteVertex> mSprites;
};
