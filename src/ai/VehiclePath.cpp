/*
 * Carries vehicles over a network of linked nodes by table lookup. Nodes are added first;
 * BuildRouteTable then searches from each node and keeps, for each pair, only the first hop of the
 * shortest way, in one byte. From then on GetNextNode answers each step of a drive, and the two
 * FindNearest methods bring a free position onto the network. A node's mIndex ties this together:
 * it is the node's place in mNodes and its row and column in the table, so adding nodes or links
 * calls for a new build.
 */
#include "ai/VehiclePath.h"

#include <cfloat>
#include <new>

#include "core/debug/KQDebugger.h"

VehiclePath::~VehiclePath() {
    for (VehiclePathNode* node : mNodes) delete node;
    delete[] mTable;
}

VehiclePathNode* VehiclePath::AddNode(VehiclePathNode* node) {
    if (!node) return nullptr;
    // The highest index given out is 254, which leaves 255 free to mean kNoRoute in the byte
    // table.
    if (mNodes.Size() >= kMaxNodes) {
        KQChannelLine(0, "VehiclePath ", mIndex, ": more than ", kMaxNodes, " nodes, the rest refused");
        // The node became ours with the call, so it is deleted even when refused; the caller must
        // not use its pointer after a null answer.
        delete node;
        return nullptr;
    }
    node->mIndex = static_cast<std::int32_t>(mNodes.Size());
    mNodes.Add(node);
    mCount = mNodes.Size();
    return node;
}

VehiclePathNode* VehiclePath::FindNearestNode(const KQVector3& position) const {
    VehiclePathNode* best = nullptr;
    float bestDistance = FLT_MAX;
    for (VehiclePathNode* node : mNodes) {
        const float d = position.DistanceSquared(node->mPosition);
        // Of nodes equally far away the first added wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = node;
        }
    }
    return best;
}

KQVector3 VehiclePath::ClosestPointOnSegment(const KQVector3& p, const KQVector3& a, const KQVector3& b) {
    const KQVector3 along = b - a;
    // A segment of no length has its one point (its direction would be no number).
    if (along.LengthSquared() <= 1e-12f) return a;
    // With a at 0 and b at 10 on one axis, p at 4 gives s = 4 and t = -6 and so the point at 4; p
    // at 12 gives s = 12 and t = 2 and so b; p at -1 gives s = -1 and so a.
    const KQVector3 d = along.Normalized();
    const float s = (p - a).Dot(d);
    const float t = (p - b).Dot(d);
    if (s > 0.0f && t < 0.0f) return a + d * s;
    return s > 0.0f ? b : a;
}

bool VehiclePath::FindNearestPoint(const KQVector3& position, VehiclePathNode*& a, VehiclePathNode*& b,
                                   KQVector3& point, bool allEdges) const {
    if (mNodes.Size() == 0) return false;
    float best = FLT_MAX;
    // A candidate point on the edge from-to (from alone where they are one node).
    const auto offer = [&](VehiclePathNode* from, VehiclePathNode* to) {
        const KQVector3 on = from == to ? from->mPosition : ClosestPointOnSegment(position, from->mPosition, to->mPosition);
        const float d = position.DistanceSquared(on);
        if (d >= best) return;
        best = d;
        point = on;
        a = from;
        b = to;
    };
    if (!allEdges) {
        VehiclePathNode* nearest = FindNearestNode(position);
        // The node alone is the answer when it has no link inside the network. The first link
        // offered replaces it, since best is still FLT_MAX, and loses nothing: the edge contains
        // the node.
        a = b = nearest;
        point = nearest->mPosition;
        for (VehiclePathNode* link : nearest->mLinks)
            if (link->mPathID == nearest->mPathID) offer(nearest, link);
        return true;
    }
    for (VehiclePathNode* node : mNodes) {
        if (node->mLinks.Size() == 0) offer(node, node);
        // Each edge once: from the node of the higher index.
        for (VehiclePathNode* link : node->mLinks)
            if (link->mPathID == node->mPathID && link->mIndex <= node->mIndex) offer(node, link);
    }
    if (best == FLT_MAX) {
        // Every node links only outside the network: the nearest node by itself.
        a = b = FindNearestNode(position);
        point = a->mPosition;
    }
    // The edges were offered from their higher index, not their nearer end, so the ends are put in
    // order here.
    if (position.DistanceSquared(b->mPosition) < position.DistanceSquared(a->mPosition)) {
        VehiclePathNode* swap = a;
        a = b;
        b = swap;
    }
    return true;
}

void VehiclePath::BuildRouteTable() {
    delete[] mTable;
    mTable = nullptr;
    mTableSize = 0;
    mCount = mNodes.Size();
    if (mCount == 0) return;
    const std::uint32_t n = mCount;
    mTable = new (std::nothrow) std::uint8_t[n * n];
    float* distance = new (std::nothrow) float[n * n];
    bool* queued = new (std::nothrow) bool[n];
    const std::uint32_t queueSize = 3 * n;
    std::uint32_t* queue = new (std::nothrow) std::uint32_t[queueSize];
    // Deleting a null array does nothing, so one branch serves whichever allocation failed. With
    // mTable null every lookup then answers that there is no route.
    if (!mTable || !distance || !queued || !queue) {
        KQChannelLine(0, "VehiclePath ", mIndex, ": no memory for the route table of ", n, " nodes");
        delete[] mTable;
        mTable = nullptr;
        delete[] distance;
        delete[] queued;
        delete[] queue;
        return;
    }
    mTableSize = n * n;
    for (std::uint32_t i = 0; i < n * n; ++i) {
        mTable[i] = kNoRoute;
        distance[i] = -1.0f;
    }
    // distance[k * n + s]: the shortest way found so far from source s to node k.
    for (std::uint32_t s = 0; s < n; ++s) {
        for (std::uint32_t i = 0; i < n; ++i) queued[i] = false;
        // A node's hop to itself is itself, so it counts as reachable and GetNextNode with equal
        // ends returns that same node.
        SetNextHop(s, s, static_cast<std::uint8_t>(s));
        distance[s * n + s] = 0.0f;
        std::uint32_t head = 0;
        std::uint32_t count = 0;
        queue[0] = s;
        queued[s] = true;
        count = 1;
        while (count > 0) {
            const std::uint32_t x = queue[head];
            head = (head + 1) % queueSize;
            --count;
            // Cleared on leaving the queue, so that a shorter way found later can queue the node
            // again and pass the gain on to its neighbours.
            queued[x] = false;
            const VehiclePathNode* from = mNodes[x];
            for (const VehiclePathNode* k : from->mLinks) {
                // An index means something only within its own network; the last test makes sure
                // that the linked node really is the one stored at that index here.
                if (k->mPathID != from->mPathID || k->mIndex < 0 || static_cast<std::uint32_t>(k->mIndex) >= n ||
                    mNodes[static_cast<std::uint32_t>(k->mIndex)] != k)
                    continue;
                const std::uint32_t ki = static_cast<std::uint32_t>(k->mIndex);
                const float d = distance[x * n + s] + (k->mPosition - from->mPosition).Length();
                // An equally long way changes nothing, which also ends the search when nodes lie
                // at the same place.
                if (distance[ki * n + s] >= 0.0f && d >= distance[ki * n + s]) continue;
                distance[ki * n + s] = d;
                // The hop is inherited along the way. For a chain 0-1-2 and source 0, node 1 gets
                // hop 1 as a direct neighbour, and node 2, reached through 1, takes over 1 as
                // well.
                SetNextHop(s, ki, x == s ? static_cast<std::uint8_t>(ki) : GetNextHop(s, x));
                // A node is queued at most once at a time, so the queue never holds more than n.
                if (!queued[ki]) {
                    queue[(head + count) % queueSize] = ki;
                    ++count;
                    queued[ki] = true;
                }
            }
        }
    }
    delete[] distance;
    delete[] queued;
    delete[] queue;
}

std::uint8_t VehiclePath::GetNextHop(std::uint32_t from, std::uint32_t to) const {
    return InTable(from, to) ? mTable[to * mCount + from] : kNoRoute;
}

void VehiclePath::SetNextHop(std::uint32_t from, std::uint32_t to, std::uint8_t hop) {
    if (InTable(from, to)) mTable[to * mCount + from] = hop;
}

bool VehiclePath::IsReachable(const VehiclePathNode* from, const VehiclePathNode* to) const {
    if (!from || !to || from->mIndex < 0 || to->mIndex < 0) return false;
    return GetNextHop(static_cast<std::uint32_t>(from->mIndex), static_cast<std::uint32_t>(to->mIndex)) != kNoRoute;
}

VehiclePathNode* VehiclePath::GetNextNode(const VehiclePathNode* from, const VehiclePathNode* to) const {
    if (!mTable || !IsReachable(from, to)) return nullptr;
    return GetPoint(GetNextHop(static_cast<std::uint32_t>(from->mIndex), static_cast<std::uint32_t>(to->mIndex)));
}
