// TerrainAnalysis: the map cut into 20 m cells over the navigation mesh's box, each with one
// point soldiers can stand on (its staging area) and bits saying which neighbours can be walked
// to without leaving the corridor between them. Platoon and team behaviours pick gathering,
// patrol and flanking points from it. Built once per map and kept in the collision cache.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQMap.h"
#include "core/math/KQVector.h"
#include "world/scene/ISimTerrainAnalysis.h"

class PathFinder;

class TerrainAnalysis final : public ISimTerrainAnalysis {
public:
    static constexpr float kCellSize = 20.0f;
    static constexpr std::uint16_t kNoStagingArea = 65535;
    // A grid wider or deeper than this many cells keeps this many (the sizes are stored in a byte).
    static constexpr std::uint32_t kMostCells = 255;

    // Link bits, one per direction: 0 north (+y) and on clockwise to 7 north-west.
    enum Link : std::uint8_t {
        kLinkN = 0x01,
        kLinkNE = 0x02,
        kLinkE = 0x04,
        kLinkSE = 0x08,
        kLinkS = 0x10,
        kLinkSW = 0x20,
        kLinkW = 0x40,
        kLinkNW = 0x80,
    };

    // 16 bytes, also its stored form.
    struct StagingArea {
        KQVector3 mPoint{0.0f, 0.0f, 0.0f};
        std::uint8_t mLinks = 0;
        std::uint8_t mPad[3] = {0, 0, 0};
    };

    // The singleton, made on first use.
    static TerrainAnalysis& Get();
    // Fills the world's slot, so that the world's build and cache load reach the grid.
    static void Install();

    TerrainAnalysis() = default;
    ~TerrainAnalysis() override;
    TerrainAnalysis(const TerrainAnalysis&) = delete;
    TerrainAnalysis& operator=(const TerrainAnalysis&) = delete;

    // From the current scene's navigation mesh.
    void BuildGrid() override;
    void Save(std::ostream& out) const override;
    // Refuses (the grid emptied) a body whose count passes the bytes left or the cells, whose
    // keys lie outside the grid, repeat or come out of order, or whose numbers are not finite.
    bool Load(std::istream& in) override;
    void Clear();

    bool GetStagingArea(std::uint16_t key, StagingArea& area) const;
    // The key must exist.
    const StagingArea& GetStagingAreaRef(std::uint16_t key) const;
    const KQVector3& GetStagingPoint(std::uint16_t key) const;
    std::uint32_t GetCellCount() const { return std::uint32_t{mWidth} * mHeight; }
    std::uint32_t GetStagingAreaCount() const { return static_cast<std::uint32_t>(mStagingAreas.GetCount()); }
    // The staging point of the neighbouring cell in a direction (0-7, as the link bits); the
    // neighbour must exist and have a staging area.
    const KQVector3& GetNeighbourPoint(std::uint32_t direction, std::uint16_t key) const;
    // The neighbour's key in a direction; kNoStagingArea off the grid.
    std::uint16_t GetNeighbourKey(std::uint32_t direction, std::uint16_t key) const;

    // Horizontally nearest; the first in key order on a tie; kNoStagingArea when there is none.
    std::uint16_t FindNearestStagingArea(const KQVector3& point) const;
    // The first in key order farther than distance horizontally.
    bool FindStagingAreaBeyond(const KQVector3& point, float distance, KQVector3& found) const;
    bool FindStagingAreaXPosYPos(float x, float y, StagingArea& found) const;
    bool FindStagingAreaXPosYNeg(float x, float y, StagingArea& found) const;
    bool FindStagingAreaXNegYNeg(float x, float y, StagingArea& found) const;
    bool FindStagingAreaXNegYPos(float x, float y, StagingArea& found) const;
    // The point or the first of a fixed ring of 20 offsets round it that stands in the room;
    // the point is left at the one that did (or the last tried when none did).
    static bool FindStandingPoint(KQVector3& point, std::uint8_t room);

    float GetOriginX() const { return mOriginX; }
    float GetOriginY() const { return mOriginY; }
    std::uint8_t GetWidth() const { return mWidth; }
    std::uint8_t GetHeight() const { return mHeight; }
    using AreaMap = KQMap<std::uint16_t, StagingArea>;
    const AreaMap& GetStagingAreas() const { return mStagingAreas; }

private:
    std::uint32_t ColumnOf(float x) const;
    std::uint32_t RowOf(float y) const;
    bool FirstIn(std::int32_t rowFrom, std::int32_t rowStep, std::int32_t columnFrom, std::int32_t columnStep,
                 StagingArea& found) const;
    void LinkNeighbours(PathFinder& finder, std::uint16_t key, std::uint32_t row, std::uint32_t column);

    AreaMap mStagingAreas;
    float mOriginX = 0.0f;
    float mOriginY = 0.0f;
    std::uint8_t mWidth = 0;
    std::uint8_t mHeight = 0;
};
static_assert(sizeof(TerrainAnalysis::StagingArea) == 16);

// True when the horizontal direction from b to a lies within angle of the unit direction, or
// when a and b are within 0.1 m of each other horizontally.
bool IsWithinHalfAngle(const KQVector3& a, const KQVector3& b, const KQVector3& direction, float angle);
