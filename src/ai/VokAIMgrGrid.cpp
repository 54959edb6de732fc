// The AI manager's vehicle grid display: the grid gNavSetIndex of the mission's vehicle grids,
// its nodes and links, and the route from node gNavSetStart to node gNavSetEnd, drawn as
// debug shapes while gNavSetDisplay is on.
#include "ai/VokAIMgr.h"
#include "core/console/KQConsole.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/mission/VehiclePathList.h"

bool gNavSetDisplay = false;
std::int32_t gNavSetIndex = 0;
std::int32_t gNavSetStart = -1;
std::int32_t gNavSetEnd = -1;

namespace {

KQConsoleVariable gNavSetDisplayVariable("gNavSetDisplay", &gNavSetDisplay, "bool", 0);
KQConsoleVariable gNavSetIndexVariable("gNavSetIndex", &gNavSetIndex, "int", 0);
KQConsoleVariable gNavSetStartVariable("gNavSetStart", &gNavSetStart, "int", 0);
KQConsoleVariable gNavSetEndVariable("gNavSetEnd", &gNavSetEnd, "int", 0);

constexpr std::uint32_t kNodeColour = 0xFF0000FFu;
constexpr std::uint32_t kStartColour = 0xFFFFFFFFu;
constexpr std::uint32_t kRouteColour = 0xFFFF0000u;
constexpr float kNodeRadius = 0.4f;
constexpr float kEndRadius = 1.0f;
constexpr float kRouteRaise = 0.1f;

// The grid's node of a grid-local index, as a point of the list; false when there is none.
bool NodeAt(const VehiclePathList& list, const VehiclePathList::Path& grid, std::int32_t node, std::uint32_t& point) {
    if (node < 0 || static_cast<std::uint32_t>(node) >= grid.mPoints.Size()) return false;
    point = grid.mPoints.Get(static_cast<std::uint32_t>(node));
    return point < list.GetNumPoints();
}

// The next node from each point towards end (fewest links), found by one search back from
// end over the links; next[p] is p itself where end cannot be reached.
void RouteTowards(const VehiclePathList& list, std::uint32_t end, KQArray<std::uint32_t>& next) {
    const std::uint32_t count = list.GetNumPoints();
    next.SetSize(count);
    for (std::uint32_t p = 0; p < count; ++p) next[p] = p;
    KQArray<std::uint32_t> queue(count > 0 ? count : 1);
    KQArray<std::uint8_t> reached(count > 0 ? count : 1);
    reached.SetSize(count);
    for (std::uint32_t p = 0; p < count; ++p) reached[p] = 0;
    queue.Add(end);
    reached[end] = 1;
    // A point p leads to end through q when one of p's links is q; the search goes backwards,
    // so every point is scanned for links into the front of the queue.
    for (std::uint32_t head = 0; head < queue.Size(); ++head) {
        const std::uint32_t q = queue[head];
        for (std::uint32_t p = 0; p < count; ++p) {
            if (reached[p]) continue;
            const KQArray<std::uint32_t>& links = list.GetPoint(p).mLinks;
            for (std::uint32_t l = 0; l < links.Size(); ++l) {
                if (links.Get(l) != q) continue;
                reached[p] = 1;
                next[p] = q;
                queue.Add(p);
                break;
            }
        }
    }
}

}  // namespace

void VokAIMgr::DrawVehicleGrid() const {
    const VehiclePathList* list = GetPathList();
    if (!list || gNavSetIndex < 0 || static_cast<std::uint32_t>(gNavSetIndex) >= list->GetNumPaths()) return;
    const VehiclePathList::Path& grid = list->GetPath(static_cast<std::uint32_t>(gNavSetIndex));
    if (grid.mPoints.Size() == 0) return;
    SimDebugShapes& shapes = SimDebugShapes::Get();
    for (std::uint32_t n = 0; n < grid.mPoints.Size(); ++n) {
        const std::uint32_t p = grid.mPoints.Get(n);
        if (p >= list->GetNumPoints()) continue;
        const VehiclePathList::Point& node = list->GetPoint(p);
        shapes.AddSphere(node.mPosition, kNodeRadius, kNodeColour);
        for (std::uint32_t l = 0; l < node.mLinks.Size(); ++l) {
            const std::uint32_t q = node.mLinks.Get(l);
            if (q > p && q < list->GetNumPoints()) shapes.AddLine(node.mPosition, list->GetPoint(q).mPosition, kNodeColour);
        }
    }
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (!NodeAt(*list, grid, gNavSetStart, start) || !NodeAt(*list, grid, gNavSetEnd, end)) return;
    shapes.AddSphere(list->GetPoint(start).mPosition, kEndRadius, kStartColour);
    shapes.AddSphere(list->GetPoint(end).mPosition, kEndRadius, kRouteColour);
    KQArray<std::uint32_t> next(16);
    RouteTowards(*list, end, next);
    const KQVector3 raise(0.0f, 0.0f, kRouteRaise);
    // At most one step per node: the walk ends even where the route table would go round.
    std::uint32_t current = start;
    for (std::uint32_t steps = 0; current != end && steps < grid.mPoints.Size(); ++steps) {
        const std::uint32_t following = next[current];
        if (following == current) break;
        shapes.AddLine(list->GetPoint(current).mPosition + raise, list->GetPoint(following).mPosition + raise,
                       kRouteColour);
        current = following;
    }
}
