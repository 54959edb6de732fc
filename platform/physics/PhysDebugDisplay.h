// The kit's debug display: the views the game shows it (each player camera's, every frame),
// kept by name so that a viewer of the physics world's debug lines can look through one.
#pragma once

#include <cstdint>

namespace plat::phys {

struct DisplayCamera {
    static constexpr std::uint32_t kMaxName = 32;
    float from[3] = {0.0f, 0.0f, 0.0f};
    float to[3] = {1.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 0.0f, 1.0f};
    float nearPlane = 0.5f;
    float farPlane = 1000.0f;
    float halfFieldOfViewDegrees = 45.0f;
    char name[kMaxName] = {};  // cut to kMaxName - 1 characters
};

class DebugDisplay {
public:
    static constexpr std::uint32_t kMaxCameras = 8;

    static DebugDisplay& Get();

    // A camera of a name seen before replaces it; a new name past the last slot is dropped.
    // A null name counts as the empty one.
    void DisplayCameraView(const float from[3], const float to[3], const float up[3], float nearPlane, float farPlane,
                           float halfFieldOfViewDegrees, const char* name);
    // The camera last shown under that name; null when none was.
    const DisplayCamera* FindCamera(const char* name) const;
    std::uint32_t GetNumCameras() const { return mNumCameras; }
    void Clear() { mNumCameras = 0; }

private:
    DisplayCamera mCameras[kMaxCameras];
    std::uint32_t mNumCameras = 0;
};

}  // namespace plat::phys
