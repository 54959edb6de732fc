// KQSimMapData: the map's collision chunks and planning data as the simulation's map loader
// takes them from the loaded map: chunk records in their own space with their transforms,
// and the planning chunk's triangles, tags and per-stance collision cylinders.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "scene/portal/IKQMapLoaders.h"

// One group of a map chunk: its map flags, surface property and triangle indices (as the
// map stores them: 16-bit or 32-bit).
struct KQMapCollisionGroup {
    std::uint32_t mFlags = 0;
    std::int32_t mSurfaceProperty = 0;
    bool mUses16Bit = true;
    std::vector<std::uint32_t> mIndices;
};

struct KQMapCollisionChunk {
    std::vector<KQVector3> mVertices;  // the chunk's own space
    bool mIsForestChunk = false;
    std::vector<KQMapCollisionGroup> mGroups;
};

struct KQPlanningCylinder {
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
};

// The planning chunk: vertices, three 16-bit indices a triangle, one tag a triangle, and the
// cylinders of each stance (0 upright, 1 crouched, 2 prone), all of one count.
struct KQSimPlanningChunk {
    std::vector<KQVector3> mVertices;
    std::vector<std::uint16_t> mIndices;
    std::vector<std::uint32_t> mTags;
    std::vector<KQPlanningCylinder> mCollisionCylinders[3];
};

// What the loaded map offers the simulation's loader; the level-file readers implement it.
class IKQSimMapSource {
public:
    virtual std::uint32_t GetCollisionChunkCount() const = 0;
    virtual const KQMapCollisionChunk& GetCollisionChunk(std::uint32_t index) const = 0;
    // A point p of the chunk lies at rotation × p × scale + translation.
    virtual KQTransform GetCollisionChunkTransform(std::uint32_t index) const = 0;
    // Null when the map has no planning data.
    virtual const KQSimPlanningChunk* GetPlanningChunk() const = 0;
    // The files the map was made of, each with the identifier that changes when the file
    // is exported again: what the collision cache is checked against. None by default.
    virtual std::uint32_t GetResourceCount() const { return 0; }
    virtual KQString GetResourceName(std::uint32_t) const { return KQString(); }
    virtual KQMapGuid GetResourceGuid(std::uint32_t) const { return KQMapGuid(); }
    virtual bool HasResourceGuid(const KQMapGuid&) const { return false; }

protected:
    ~IKQSimMapSource() = default;
};
