/*
 * Answers ray casts against a vehicle's hull in two stages: first the hull itself, then, only if
 * that was hit, the tank and engine boxes inside it. The ray's filter value picks what stands for
 * the hull, the detail shapes or the list's own children. What was met is kept as slot numbers in
 * mutable members, so a caller should read them before casting at the same shape again.
 */
#include "world/physics/VehicleShape.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"

namespace {
constexpr std::size_t kInitialDetails = 10;
}  // namespace

VehicleShape::VehicleShape(plat::phys::Shape* const* shapes, int count) : ListShape(shapes, count) {
    SetUserValue(kShapeKind);
    mDetailShapes.reserve(kInitialDetails);
    mDetailPropIndices.reserve(kInitialDetails);
}

// Gives back the reference AddDetailShape took on each detail shape, and lets go of the transform
// shapes AddBox made with new.
VehicleShape::~VehicleShape() {
    for (plat::phys::Shape* shape : mDetailShapes) shape->RemoveReference();
    for (int i = 0; i < kMaxBoxes; ++i) {
        if (mEngineShapes[i]) mEngineShapes[i]->RemoveReference();
        if (mGasTankShapes[i]) mGasTankShapes[i]->RemoveReference();
    }
}

void VehicleShape::AddDetailShape(plat::phys::Shape* shape, std::int32_t propIndex) {
    if (!KQVERIFY_TEXT(shape && shape->GetReferenceCount() > 0, "addReference")) return;
    shape->AddReference();
    // Both lists grow together, so one index names a shape and its prop index.
    mDetailShapes.push_back(shape);
    mDetailPropIndices.push_back(propIndex);
}

void VehicleShape::AddBox(plat::phys::Shape* (&slots)[kMaxBoxes], plat::phys::Shape* shape,
                          const float translation[3], const float rotation[4]) {
    if (!shape) return;
    for (plat::phys::Shape*& slot : slots) {
        // Slots fill from 0 and are not emptied before destruction, so the used ones have no gap.
        // The counting methods stop at the first null and rely on this.
        if (slot) continue;
        slot = new plat::phys::TransformShape(shape, translation, rotation);
        return;
    }
}

void VehicleShape::AddEngineShape(plat::phys::Shape* shape, const float translation[3], const float rotation[4]) {
    AddBox(mEngineShapes, shape, translation, rotation);
}

void VehicleShape::AddGasTankShape(plat::phys::Shape* shape, const float translation[3], const float rotation[4]) {
    AddBox(mGasTankShapes, shape, translation, rotation);
}

std::int32_t VehicleShape::GetNumEngineShapes() const {
    std::int32_t n = 0;
    while (n < kMaxBoxes && mEngineShapes[n]) ++n;
    return n;
}

std::int32_t VehicleShape::GetNumGasTankShapes() const {
    std::int32_t n = 0;
    while (n < kMaxBoxes && mGasTankShapes[n]) ++n;
    return n;
}

std::int32_t VehicleShape::GetDetailPropIndex(std::int32_t i) const {
    // Also catches the -1 that GetHitDetailShape gives when no detail shape was met. The 0
    // returned then looks the same as a stored 0.
    if (!KQVERIFY_TEXT(i >= 0 && static_cast<std::size_t>(i) < mDetailPropIndices.size(), "i < mSize")) return 0;
    return mDetailPropIndices[static_cast<std::size_t>(i)];
}

bool VehicleShape::CastRay(const plat::phys::ShapeRayInput& in, plat::phys::ShapeRayOutput& out) const {
    const plat::phys::ShapeRayOutput incoming = out;
    // Reset ahead of the early return, so a ray that is let through leaves no detail index from an
    // earlier one.
    mHitDetailShape = -1;
    if (!mDetailRayCastEnabled || mDetailShapes.empty()) return false;
    bool hit = false;
    if (in.filterInfo == 1) {
        // The search ends at the first detail shape that reports a hit, so the order of adding
        // decides between several on the ray.
        for (std::size_t i = 0; i < mDetailShapes.size() && !hit; ++i) {
            if (mDetailShapes[i]->CastRay(in, out)) {
                mHitDetailShape = static_cast<std::int32_t>(i);
                hit = true;
            }
        }
    } else {
        hit = CastRayChildren(in, out);
    }
    if (!hit) return false;
    // The boxes are tested with the ray as it came in: one beyond the hull's hit counts too.
    for (int k = 0; k < kMaxBoxes; ++k) {
        plat::phys::ShapeRayOutput probe = incoming;
        // Casting into probe keeps the hull's hit in out. Each break ends the loop, so one ray
        // records at most one box and lower slots win: with engine 1 and tank 2 both on the ray, k
        // = 1 records the engine and tank 2 is not tested.
        if (mGasTankShapes[k] && mGasTankShapes[k]->CastRay(in, probe)) {
            mHitGasTank = k;
            break;
        }
        probe = incoming;
        if (mEngineShapes[k] && mEngineShapes[k]->CastRay(in, probe)) {
            mHitEngine = k;
            break;
        }
    }
    return true;
}
