#include "simulation/SphereCollisionPointCollector.h"

void SphereCollisionPointCollector::AddPoint(const SphereContact& contact) {
    if (mIgnoredController && contact.mController == mIgnoredController) return;
    if ((contact.mFilterWord & mFilterMask) != mFilterValue) return;
    if (mHasHit && !(contact.mDistance < mHit.mDistance)) return;
    mHit = contact;
    mHasHit = true;
}

void SphereCollisionPointCollector::Reset() {
    mHasHit = false;
    mHit = SphereContact();
}
