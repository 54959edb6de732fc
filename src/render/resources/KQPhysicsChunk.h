// KQPhysicsChunk: the collision and physics data of a model or map object: axis-aligned
// boxes, spheres, three lists of collision cylinders (centre and radius, kept apart by
// index) and two triangle collision meshes, a high-detail one and an optional coarser one.
// Made by KQPhysicsChunkManager with a count of 0, filled by the model readers, held by
// its models through KQComPtr; the last Release takes it out of the registry and deletes
// it. DebugDraw shows the meshes, spheres and boxes.
#pragma once

#include <cstdint>
#include <string>

#include "core/containers/KQArray16.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQTransform.h"
#include "render/registry/KQRegisteredResource.h"
#include "render/resources/KQCollisionChunk.h"

struct KQDebugCamera;

class KQPhysicsChunk : public KQRegisteredResource<KQPhysicsChunk> {
public:
    static constexpr std::uint32_t kCylinderLists = 3;

    explicit KQPhysicsChunk(std::uint32_t memoryBlock) : KQRegisteredResource(memoryBlock) {}

    // The box list holds exactly n entries (false when the storage cannot be made).
    bool SetNumBoxes(std::uint16_t n) { return mBoxes.SetCapacity(n) && mBoxes.SetSize(n); }
    void SetBox(std::uint16_t i, const KQBoundbox& box) { mBoxes[i] = box; }
    std::uint16_t GetNumBoxes() const { return mBoxes.Size(); }
    const KQBoundbox& GetBox(std::uint16_t i) const { return mBoxes[i]; }
    bool SetNumSpheres(std::uint16_t n) { return mSpheres.SetCapacity(n) && mSpheres.SetSize(n); }
    void SetSphere(std::uint16_t i, const KQBoundingSphere& sphere) { mSpheres[i] = sphere; }
    std::uint16_t GetNumSpheres() const { return mSpheres.Size(); }
    const KQBoundingSphere& GetSphere(std::uint16_t i) const { return mSpheres[i]; }
    // list 0 to 2; another list is asserted and does nothing.
    bool SetNumCylinders(std::uint32_t list, std::uint16_t n);
    void SetCylinder(std::uint32_t list, std::uint16_t i, const KQBoundingSphere& cylinder);
    std::uint16_t GetNumCylinders(std::uint32_t list) const { return list < kCylinderLists ? mCylinders[list].Size() : 0; }
    const KQBoundingSphere& GetCylinder(std::uint32_t list, std::uint16_t i) const;

    KQCollisionChunk& GetCollisionChunk() { return mHighDetail; }
    const KQCollisionChunk& GetCollisionChunk() const { return mHighDetail; }
    KQCollisionChunk& GetLowDetailCollisionChunk() { return mLowDetail; }
    const KQCollisionChunk& GetLowDetailCollisionChunk() const { return mLowDetail; }

    // Takes boxes and spheres by exchange (the arrays given get the chunk's previous ones),
    // appends each cylinder given (null: none), exchanges both collision meshes' contents
    // with the ones given (either may be null) and copies their flags.
    void Set(KQArray16<KQBoundbox>& boxes, KQArray16<KQBoundingSphere>& spheres, const KQBoundingSphere* cylinder0,
             const KQBoundingSphere* cylinder1, const KQBoundingSphere* cylinder2, KQCollisionChunk* high,
             KQCollisionChunk* low);

    // The fixed part, the list slots and both meshes' data (their fixed parts are inside
    // the chunk's own), plus what SetDataSize added.
    std::uint32_t GetMemorySize() const override;
    // Bytes of physics data held elsewhere (the converted form's blocks).
    void SetDataSize(std::uint32_t bytes) { mDataSize = bytes; }

    // The high mesh, the low mesh, the spheres (red) and the boxes (blue) as asked; the
    // fifth switch is not read (cylinders are never drawn).
    void DebugDraw(const KQDebugCamera& camera, bool drawHigh, bool drawLow, bool drawSpheres, bool drawBoxes,
                   bool fifth, const KQTransform& transform);

    const std::string& GetName() const { return mName; }

protected:
    void ReportZeroRelease() const override { KQASSERT(!"PhysicsChunk Refcount has gotten out of sync"); }

private:
    std::string mName;
    KQArray16<KQBoundbox> mBoxes;
    KQArray16<KQBoundingSphere> mSpheres;
    KQArray16<KQBoundingSphere> mCylinders[kCylinderLists];
    KQCollisionChunk mHighDetail;
    KQCollisionChunk mLowDetail;
    std::uint32_t mDataSize = 0;
};

// Chunks carry no name; every listing line shows this text.
inline std::string KQListingName(const KQPhysicsChunk&) { return "No Base 1"; }
