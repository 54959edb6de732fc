// IDruvoTargets: what the debugging-tool link asks of the AI and the navigation data it
// does not own: the AI a "break" command names, its behaviour stack, the behaviour names
// and the static 2D collision sent as map data. The AI manager implements it.
#pragma once

#include <cstdint>

// Opaque to the link: an AI or a behaviour of the AI manager.
using DruvoHandle = const void*;

class IDruvoTargets {
public:
    virtual ~IDruvoTargets() = default;

    // The AI of the soldier or vehicle with this game object id; null when it has none.
    virtual DruvoHandle FindObjectAI(std::int32_t objectID) = 0;
    virtual DruvoHandle FindPlatoonAI(std::uint32_t company, std::uint32_t platoon) = 0;
    virtual DruvoHandle FindFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) = 0;
    // The top of an AI's behaviour stack and the behaviour after one; null at the end.
    virtual DruvoHandle GetTopBehavior(DruvoHandle ai) = 0;
    virtual DruvoHandle GetNextBehavior(DruvoHandle behavior) = 0;
    // Stop in the debugger in the context of an AI or a behaviour.
    virtual void BreakInAI(DruvoHandle ai) = 0;
    virtual void BreakInBehavior(DruvoHandle behavior) = 0;

    // The name of behaviour type index (0-57); null for none.
    virtual const char* GetBehaviorName(std::uint32_t index) = 0;
    // The static 2D collision: edges (end points and whether they can be passed) and,
    // per stance 0-2 (upright, crouched, prone), the collision cylinders.
    virtual std::uint32_t GetNumEdges() = 0;
    virtual void GetEdge(std::uint32_t index, float& x1, float& y1, float& x2, float& y2, bool& passable) = 0;
    virtual std::uint32_t GetNumCylinders(std::uint32_t stance) = 0;
    virtual void GetCylinder(std::uint32_t stance, std::uint32_t index, float& x, float& y, float& radius) = 0;
};
