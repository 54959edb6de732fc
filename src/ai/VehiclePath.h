// VehiclePath: one vehicle path network of the mission's vehicle grid: its nodes joined by
// links, and the next-hop table that routes between every pair of them, built once when the
// mission loads so that a vehicle's routing each frame is a table lookup.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class VehiclePathNode {
public:
    VehiclePathNode() = default;
    VehiclePathNode(const KQVector3& position, std::int32_t pathID, float value)
        : mPosition(position), mValue(value), mPathID(pathID) {}

    const KQVector3& GetPosition() const { return mPosition; }
    // The grid's own float of the point (its speed there); the vehicle AI does not use it.
    float GetValue() const { return mValue; }
    std::int32_t GetPathID() const { return mPathID; }
    // The node's place in its network; -1 until it is added.
    std::int32_t GetIndex() const { return mIndex; }
    std::uint32_t GetNumLinks() const { return mLinks.Size(); }
    VehiclePathNode* GetLink(std::uint32_t index) const { return mLinks.Get(index); }
    const KQArray<VehiclePathNode*>& GetLinks() const { return mLinks; }
    // A link to a node of another network is kept but every search passes over it.
    void AddLink(VehiclePathNode* node) {
        if (node) mLinks.Add(node);
    }

private:
    friend class VehiclePath;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    float mValue = 0.0f;
    KQArray<VehiclePathNode*> mLinks{1};
    std::int32_t mPathID = 0;
    std::int32_t mIndex = -1;
};

class VehiclePath {
public:
    // Node indices and "no route" share one byte.
    static constexpr std::uint32_t kMaxNodes = 255;
    static constexpr std::uint8_t kNoRoute = 255;

    VehiclePath() = default;
    // The nodes and the table go with it.
    ~VehiclePath();
    VehiclePath(const VehiclePath&) = delete;
    VehiclePath& operator=(const VehiclePath&) = delete;

    // Takes the node (owned from now on) and gives it its index; a node past the 255th is
    // refused with a line and deleted, and null answered.
    VehiclePathNode* AddNode(VehiclePathNode* node);
    std::uint32_t GetNumPoints() const { return mNodes.Size(); }
    VehiclePathNode* GetPoint(std::uint32_t index) const { return index < mNodes.Size() ? mNodes.Get(index) : nullptr; }
    std::int32_t GetIndex() const { return mIndex; }
    void SetIndex(std::int32_t index) { mIndex = index; }

    // The node nearest the position; null for an empty network.
    VehiclePathNode* FindNearestNode(const KQVector3& position) const;
    // The network's point nearest the position, on the edge a-b (a the nearer end). Without
    // allEdges only the edges of the nearest node are tried; with it every edge, and a node
    // without links by itself. False (nothing written) for an empty network.
    bool FindNearestPoint(const KQVector3& position, VehiclePathNode*& a, VehiclePathNode*& b, KQVector3& point,
                          bool allEdges) const;
    // The point of the segment a-b nearest p (an end when p lies beyond it).
    static KQVector3 ClosestPointOnSegment(const KQVector3& p, const KQVector3& a, const KQVector3& b);

    // The table: for each pair the first node to drive to from `from` towards `to`. A
    // network without nodes keeps none.
    void BuildRouteTable();
    bool HasRouteTable() const { return mTable != nullptr; }
    // The next node from `from` towards `to`; null without a table, a route or either node.
    VehiclePathNode* GetNextNode(const VehiclePathNode* from, const VehiclePathNode* to) const;
    bool IsReachable(const VehiclePathNode* from, const VehiclePathNode* to) const;
    // Entry to x count + from; kNoRoute outside the table (and nothing written there).
    std::uint8_t GetNextHop(std::uint32_t from, std::uint32_t to) const;
    void SetNextHop(std::uint32_t from, std::uint32_t to, std::uint8_t hop);

private:
    bool InTable(std::uint32_t from, std::uint32_t to) const {
        return mTable && from < mCount && to < mCount;
    }

    KQArray<VehiclePathNode*> mNodes{4};
    std::uint32_t mCount = 0;
    std::uint8_t* mTable = nullptr;
    std::uint32_t mTableSize = 0;
    std::int32_t mIndex = -1;
};
