// KQNearFieldNode: the grass and low foliage drawn around the camera over one rectangular
// grid laid on the terrain. Built from one "NearField" tag of the near-field definitions
// (KQNearFieldDefinitions.h reads the file); it loads its density image, dark map and
// height file, draws the cells near the camera in 100-quad batches and answers the cover
// a point has. The room that owns it sets its colour before each Draw.
#pragma once

#include <cstdint>

#include "core/math/KQMatrix33.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/IKQSurface.h"
#include "render/KQColor.h"
#include "render/KQComPtr.h"
#include "scene/node/KQNode.h"

class KQXMLTag;
class KQGrassBatcher;

// The grass settings of the console ("grasswindvel", "grassalpha2", "grassdistalpha",
// "grassdrawbox"), read at each use.
extern float gGrassWindVelocity;
extern std::int32_t gGrassAlpha2;
extern float gGrassDistAlpha;
extern bool gGrassDrawBox;
// "grasswashradius": kept for the console; the grass does not read it.
extern float gGrassWashRadius;

// One of a node's three kinds of grass quad.
struct KQNearFieldPlane {
    enum Type : std::uint32_t { kDisabled = 0, kBillboard = 1, kCrisscross = 2 };

    std::uint32_t mType = kBillboard;
    KQComPtr<IKQSurface> mTexture;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mWindDisplace = 1.0f;
    float mFadeDistance = 20.0f;
    // Used as an 8-bit alpha reference.
    std::int32_t mAlphaReference = 200;
};

// One word per grid point: draw flags, level of detail, fade and the three densities.
struct KQNearFieldDensity {
    std::uint32_t mWord = 0;

    bool IsNear() const { return (mWord & 1u) != 0; }
    bool IsVisible() const { return (mWord & 2u) != 0; }
    std::uint32_t GetLevelOfDetail() const { return (mWord >> 4) & 3u; }
    std::uint32_t GetFade() const { return (mWord >> 8) & 0xFFu; }
    // Plane 0, 1 or 2: 0 to 15.
    std::uint32_t GetDensity(std::uint32_t plane) const { return (mWord >> (16 + 4 * plane)) & 0xFu; }
    bool HasAnyDensity() const { return (mWord & 0xFFFF0000u) != 0; }
};
static_assert(sizeof(KQNearFieldDensity) == sizeof(unsigned), "a density word is one unsigned");

class KQNearFieldNode : public KQNode {
public:
    static constexpr std::uint32_t kPlaneCount = 3;
    // Width and height a definition may give; larger grids are refused.
    static constexpr std::uint32_t kMaxGridSize = 4096;
    // Heights of grid points nothing has set.
    static constexpr float kNoHeight = -999.0f;
    static constexpr std::uint32_t kTargaHeaderSize = 18;

    // Type 17, memory block Grass, the defaults, then ReadDefinition(tag). Without a tag
    // (null) nothing is read: the node has no grid, draws nothing and reports no cover.
    explicit KQNearFieldNode(const KQXMLTag* tag);
    ~KQNearFieldNode() override;

    // Reads a "NearField" tag and then the density image, dark map and height file it
    // names (through the mod file system). Refusals and missing files are logged on
    // channel 0; the node then keeps zero densities and heights of -999.
    void ReadDefinition(const KQXMLTag* tag);

    // Works out the cells in reach of the camera and draws them in two passes (near
    // cells alpha-tested, all visible cells blended with a distance fade), leaving out
    // the blades whose faded alpha cannot pass the pass's alpha test; then the wash is
    // moved far away, so a wash lasts one frame unless set again.
    void Draw(KQCamera* camera) override;
    // The node's bytes: the node report's own part, the near-field members and 8 bytes a
    // grid point. The room adds it to the Grass block.
    virtual std::uint32_t GetMemoryUsage() const;

    // The cover at a world position: density (0..1, the largest of the enabled planes')
    // and the largest enabled plane height, both 0 outside the grid.
    void GetDensityAndHeight(const KQVector3& position, float& density, float& height) const;
    // The centre of this frame's wash disturbance (strength 0.7); the value is not used.
    void SetWashPosition(const KQVector3& position, std::uint32_t value);
    // Advances the two process-wide wind phases by the frame time in seconds.
    static void UpdateWindPhases(float seconds);
    // The red, green and blue the shader darkens the grass with (alpha is kept).
    void SetAmbientColor(const KQColor& color);
    const KQVector4& GetAmbientColor() const { return mAmbientColor; }

    // Grid points (x in 0..W, y in 0..H); writes outside the grid are ignored.
    void SetHeight(std::uint32_t x, std::uint32_t y, float value);
    void SetDensity(std::uint32_t x, std::uint32_t y, std::uint32_t plane, std::uint32_t density);
    // (world x, world y, height) of a grid point.
    KQVector3 GetGridPointPosition(std::uint32_t x, std::uint32_t y) const;
    // The height at (worldX, worldY) from the four points of cell (cellX, cellY); points
    // outside the cell extrapolate.
    float InterpolateHeight(std::uint32_t cellX, std::uint32_t cellY, float worldX, float worldY) const;

    // What the definition gave.
    const KQString& GetDefinitionName() const { return mDefinitionName; }
    const KQString& GetGridFile() const { return mGridFile; }
    const KQString& GetDarkMapFile() const { return mDarkMapFile; }
    std::uint32_t GetGridWidth() const { return mWidth; }
    std::uint32_t GetGridHeight() const { return mHeight; }
    std::uint32_t GetDensityScale() const { return mDensityScale; }
    float GetDrawDistance() const { return mDrawDistance; }
    float GetMaxPlaneHeight() const { return mMaxPlaneHeight; }
    const KQMatrix33& GetGridToWorld() const { return mGridToWorld; }
    const KQMatrix33& GetWorldToGrid() const { return mWorldToGrid; }
    const KQNearFieldPlane& GetPlane(std::uint32_t index) const { return mPlanes[index < kPlaneCount ? index : 0]; }
    KQNearFieldPlane& GetPlane(std::uint32_t index) { return mPlanes[index < kPlaneCount ? index : 0]; }
    // True once the grid arrays exist (a definition was read, or the null-tag default).
    bool HasGrid() const { return mDensity != nullptr; }
    // The word of a grid point (zero outside the grid).
    KQNearFieldDensity GetDensityWord(std::uint32_t x, std::uint32_t y) const;
    float GetGridHeight(std::uint32_t x, std::uint32_t y) const;
    // The inclusive cell range of the last draw.
    void GetVisibleRange(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY, std::int32_t& maxY) const;

    // The companion files from a stream (ReadDefinition finds and opens them). The density
    // image must be an uncompressed 24-bit Targa of exactly the grid's size: false, with a
    // log line and the densities untouched, otherwise. A file cut short leaves the points
    // it did not reach as they were; the extra column and row copy the last ones.
    bool ReadDensityImage(std::istream& in);
    void ReadHeights(std::istream& in);

    // Batches drawn and quads written by the last Draw (both passes, all planes).
    std::uint32_t GetLastBatchCount() const { return mLastBatchCount; }
    std::uint32_t GetLastQuadCount() const { return mLastQuadCount; }

    // The process-wide wind phases (radians).
    static float GetWindPhase(int which);

private:
    void AllocateGrid();
    void FreeGrid();
    bool OpenAndReadDensityImage();
    void ReadHeightFile();
    void UpdateVisibleRange(const KQCamera& camera);
    void ClassifyCells(KQCamera& camera);
    void DrawGrass(KQCamera& camera);
    void DrawDebugView(KQCamera& camera) const;
    void BuildShapes(const KQNearFieldPlane& plane, const KQCamera& camera);
    // Where a plane's quads stop showing in a pass: the alpha test drops every pixel of a
    // quad whose corners all lie so far that their faded alpha stays below its reference.
    struct FadeReach {
        bool active = false;      // false: every quad may show
        KQVector3 eye;
        float fadeDistance = 0.0f;  // S of the pass
        float reference = 0.0f;     // the alpha reference, 0..1
        float sway = 0.0f;          // the most the wind and the wash move a top corner
        float cellReach2 = 0.0f;    // beyond this horizontal distance (squared) no quad of full alpha shows
    };
    void SetFadeReach(const KQNearFieldPlane& plane, std::uint32_t pass, const KQCamera& camera);
    // The distance beyond which a corner of this alpha (0..255) passes no pixel; negative
    // when no corner of it can.
    float FadeLimit(std::uint32_t alpha) const;
    bool CellOutOfReach(std::uint32_t x, std::uint32_t y) const;
    void EmitCellQuads(std::uint32_t x, std::uint32_t y, std::uint32_t plane, bool fade);
    std::uint32_t PointIndex(std::uint32_t x, std::uint32_t y) const { return x + y * (mWidth + 1); }

    std::int32_t mVisibleMinX = 0;
    std::int32_t mVisibleMaxX = -1;
    std::int32_t mVisibleMinY = 0;
    std::int32_t mVisibleMaxY = -1;
    KQVector3 mWashPosition{1000000.0f, 1000000.0f, 0.0f};
    float mWashStrength = 0.0f;
    KQVector4 mAmbientColor{0.0f, 0.0f, 0.0f, 0.0f};
    KQString mDefinitionName;
    std::uint32_t mWidth = 64;
    std::uint32_t mHeight = 64;
    float mMaxPlaneHeight = 1.0f;
    KQMatrix33 mGridToWorld;
    KQMatrix33 mWorldToGrid;
    KQNearFieldPlane mPlanes[kPlaneCount];
    KQNearFieldDensity* mDensity = nullptr;
    float* mHeights = nullptr;
    std::uint8_t* mRowFlags = nullptr;
    std::uint8_t* mColumnFlags = nullptr;
    KQVector3 mShapes[16][4];
    std::uint32_t mShapeNormals[16] = {};
    KQString mGridFile;
    KQString mDarkMapFile;
    std::uint32_t mDensityScale = 1;
    float mDrawDistance = 20.0f;
    KQComPtr<IKQSurface> mDarkMap;
    FadeReach mReach;  // of the plane and pass being drawn
    KQGrassBatcher* mBatcher = nullptr;  // the batches of the current draw, null between draws
    std::uint32_t mLastBatchCount = 0;
    std::uint32_t mLastQuadCount = 0;
};
