#include "scene/camera/KQAccumulator.h"

#include <algorithm>

#include "scene/camera/KQCamera.h"

KQAccumulator gDefaultAccumulator;

void KQAccumulator::Draw(KQCamera* camera) {
    if (mEntries.empty()) return;
    const KQVector3& eye = camera->GetPosition();
    for (KQAccumulatedObject& entry : mEntries) entry.sortKey = eye.DistanceSquared(entry.sphere.GetCenter());
    std::sort(mEntries.begin(), mEntries.end(),
              [](const KQAccumulatedObject& a, const KQAccumulatedObject& b) { return a.sortKey > b.sortKey; });
    // A draw may not add to the list it is drawn from; the loop reads the size once.
    const std::size_t count = mEntries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (mEntries[i].object) mEntries[i].object->DrawAccumulated(camera, mEntries[i]);
    }
    mEntries.clear();
}
