// PathFinder: walking routes over the navigation mesh. An A* search whose nodes are the mesh's
// edges, each crossed at one chosen point, with stance, clamber, danger and zone costs on the
// horizontal distance; a found route can be pushed on a behaviour as location legs. Its work
// arrays are made once per map and shared by every search (main thread, one at a time).
#pragma once

#include <cstdint>

#include "ai/IPathFinder.h"
#include "core/math/KQVector.h"

class NavigationMesh;
class VokSimController;

class PathFinder final : public IPathFinder {
public:
    // The answer of the last search, as the path record carries it.
    enum Result : std::int32_t {
        kStartOffMesh = 0,
        kEndOffMesh = 1,
        kNoPath = 2,
        kQueueOverflow = 3,
        kSamePolygon = 4,
        kFound = 5,
    };
    // The queue holds every edge of the mesh at most once (an edge queued again moves up in
    // its slot), so it is made with a slot for each edge beside slot 0, and never fewer than this.
    static constexpr std::uint32_t kQueueSlots = 256;
    static constexpr std::uint16_t kNoEdge = 0xFFFF;
    static constexpr std::uint32_t kRecordType = 10;
    static constexpr std::uint32_t kRecordPoints = 26;

    // One per mesh edge; 68 bytes, as the memory report counts them.
    struct EdgeData {
        KQVector3 mDirection;
        float mLength;
        KQVector3 mCrossStart;
        KQVector3 mCrossEnd;
        KQVector3 mCrossPoint;
        float mCostFromStart;
        float mTotalCost;
        std::uint16_t mParent;
        std::uint16_t mReachedPolygon;
        std::uint16_t mDepth;
        std::uint16_t mFlags;
    };
    static constexpr std::uint16_t kClosed = 0x1;
    static constexpr std::uint16_t kOpened = 0x2;

    PathFinder() = default;
    ~PathFinder() override;
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // For the scene's mesh; a finder that already has arrays frees them first.
    void AllocateBuffers() override;
    void AllocateBuffers(const NavigationMesh* mesh);
    void FreeBuffers() override;
    // "PathFinder:: Edge count: n EdgeData size: 68 Grand Total: n x 80" on channel 0.
    void PrintMemoryUse() const override;

    bool FindPath(const KQVector3& start, const KQVector3& end, float clearance, Behavior* behavior,
                  const PathDanger* dangers, std::uint32_t numDangers, bool sendRecord) override;
    std::uint16_t GetNumPathPoints() const override { return mNumPathPoints; }
    // Asserts "index<mNumPathPoints".
    const KQVector3& GetPathPoint(std::uint16_t index) const override;
    float GetPathCost() const override { return mPathCost; }
    float GetPathLength() const override;
    Result GetResult() const { return mResult; }
    const NavigationMesh* GetMesh() const { return mMesh; }

    void SetRedZone(const PathZone& zone) override { mZones[0] = zone; }
    void SetYellowZone(const PathZone& zone) override { mZones[1] = zone; }
    void ClearZones() override;

    // The path record of the last search, as the debugging tool is sent it (tests read it).
    void FillRecord(std::uint8_t (&bytes)[139]) const;

private:
    bool Fail(Result result);
    // Expands polygon poly from point, entered by edge (kNoEdge from the start) at cost g;
    // false on a queue overflow.
    bool Expand(std::uint16_t poly, const KQVector3& point, std::uint16_t entered, float g);
    float StepCost(std::uint16_t poly, std::uint16_t edge, const KQVector3& from, const KQVector3& to) const;
    // Queues the edge by its total cost; an edge opened before moves up in its slot when it
    // still waits there. False on a queue overflow (which a queue of the mesh's size never meets).
    bool Push(std::uint16_t edge, bool reopened);
    std::uint16_t Pop();
    void BuildPath(std::uint16_t finalEdge, Behavior* behavior);
    void SendRecord(std::int32_t id) const;

    const NavigationMesh* mMesh = nullptr;
    EdgeData* mNavMeshEdgeData = nullptr;
    std::uint16_t* mQueue = nullptr;
    KQVector3* mPathPoints = nullptr;
    std::uint32_t mNumEdges = 0;
    std::uint32_t mQueueSlots = 0;
    std::uint32_t mQueueSize = 1;
    std::uint16_t mNumPathPoints = 0;
    float mPathCost = 0.0f;
    const PathDanger* mDangers = nullptr;
    std::uint32_t mNumDangers = 0;
    PathZone mZones[2];
    float mClearance = 0.0f;
    KQVector3 mStart{0.0f, 0.0f, 0.0f};
    KQVector3 mEnd{0.0f, 0.0f, 0.0f};
    Result mResult = kStartOffMesh;
    bool mOverflowed = false;
};

// Leads a soldier round the vehicle in his way: location legs to one or two corners of its
// box (grown by 1 m) pushed on the behaviour, the corner nearest the start first.
void AddPathAroundVehicle(Behavior* behavior, const KQVector3& start, const KQVector3& goal,
                          const VokSimController* vehicle);
