/*
 * Keeps the piece shapes and their numbers in two parallel vectors beside the list's own children.
 * The slot a ray leaves in mHitPropShape indexes both, and GetPropIndex turns it into the piece
 * number. Read it before the next CastRay overwrites it.
 */
#include "world/physics/DynamicObjectShape.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"

namespace {
constexpr std::size_t kInitialPieces = 10;
}  // namespace

DynamicObjectShape::DynamicObjectShape(plat::phys::Shape* const* shapes, int count) : ListShape(shapes, count) {
    SetUserValue(kShapeKind);
    mPropShapes.reserve(kInitialPieces);
    mPropIndices.reserve(kInitialPieces);
}

DynamicObjectShape::~DynamicObjectShape() {
    // Gives back the one reference that AddPropShape took for each entry.
    for (plat::phys::Shape* shape : mPropShapes) shape->RemoveReference();
}

void DynamicObjectShape::AddPropShape(plat::phys::Shape* shape, std::int32_t propIndex) {
    if (!KQVERIFY_TEXT(shape && shape->GetReferenceCount() > 0, "addReference")) return;
    shape->AddReference();
    mPropShapes.push_back(shape);
    mPropIndices.push_back(propIndex);
}

std::int32_t DynamicObjectShape::GetPropIndex(std::int32_t i) const {
    if (!KQVERIFY_TEXT(i >= 0 && static_cast<std::size_t>(i) < mPropIndices.size(), "i < mSize")) return 0;
    return mPropIndices[static_cast<std::size_t>(i)];
}

bool DynamicObjectShape::CastRay(const plat::phys::ShapeRayInput& in, plat::phys::ShapeRayOutput& out) const {
    // Reset first, so that a miss or a ray sent to the children does not report an earlier ray's
    // slot.
    mHitPropShape = -1;
    if (mPropShapes.empty() || in.filterInfo != 1) return CastRayChildren(in, out);
    for (std::size_t i = 0; i < mPropShapes.size(); ++i) {
        if (mPropShapes[i]->CastRay(in, out)) {
            mHitPropShape = static_cast<std::int32_t>(i);
            return true;
        }
    }
    // A filter 1 ray that misses the pieces does not fall back to the children.
    return false;
}
