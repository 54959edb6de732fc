/*
 * Keeps a small table of camera views, found by comparing names in order. Storing and finding both
 * pass the name through the same cut, so a long name still matches itself, while names that share
 * their first 31 characters share one slot.
 */
#include "platform/physics/PhysDebugDisplay.h"

#include <cstring>

namespace plat::phys {

namespace {

void CopyName(char (&out)[DisplayCamera::kMaxName], const char* name) {
    std::strncpy(out, name ? name : "", DisplayCamera::kMaxName - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    out[DisplayCamera::kMaxName - 1] = '\0';
}

}  // namespace

DebugDisplay& DebugDisplay::Get() {
    static DebugDisplay display;
    return display;
}

void DebugDisplay::DisplayCameraView(const float from[3], const float to[3], const float up[3], float nearPlane,
                                     float farPlane, float halfFieldOfViewDegrees, const char* name) {
    DisplayCamera made;
    CopyName(made.name, name);
    for (int i = 0; i < 3; ++i) {
        made.from[i] = from[i];
        made.to[i] = to[i];
        made.up[i] = up[i];
    }
    made.nearPlane = nearPlane;
    made.farPlane = farPlane;
    made.halfFieldOfViewDegrees = halfFieldOfViewDegrees;
    for (std::uint32_t i = 0; i < mNumCameras; ++i) {
        if (std::strcmp(mCameras[i].name, made.name) == 0) {
            mCameras[i] = made;
            return;
        }
    }
    if (mNumCameras < kMaxCameras) mCameras[mNumCameras++] = made;
}

// The result points into the table itself, so a later view of the same name changes what it shows.
const DisplayCamera* DebugDisplay::FindCamera(const char* name) const {
    char wanted[DisplayCamera::kMaxName];
    CopyName(wanted, name);
    for (std::uint32_t i = 0; i < mNumCameras; ++i)
        if (std::strcmp(mCameras[i].name, wanted) == 0) return &mCameras[i];
    return nullptr;
}

}  // namespace plat::phys
