/*
 * Prepares the sun when the scene installs it and carries the current lights into an object's
 * space.
 */
#include "render/KQLightSet.h"

#include "core/math/KQMatrix43.h"

KQLightSet::KQLightSet() = default;

void KQLightSet::SetSunLight(IKQLight* sun) {
    mSun = sun;
    // A null sun empties the slot and leaves nothing to set up.
    if (!mSun) return;
    mSun->SetName("SunLight");
    mSun->SetType(1);
}

void KQLightSet::TransformLights(const KQMatrix43& objectTransform) {
    if (mSun) mSun->UpdateForObject(objectTransform);
    for (const KQArray<IKQLight*>* list : {&mNodeLights, &mRoomLights, &mPixelLights}) {
        for (std::uint32_t i = 0; i < list->Size(); ++i) {
            if (IKQLight* light = (*list)[i]) light->UpdateForObject(objectTransform);
        }
    }
}
