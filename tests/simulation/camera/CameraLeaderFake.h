// A camera leader whose every answer a test sets: its eye, place, facing and rotation, fields
// of view, riding and the vehicle's motion, its drawn body, its player and its reticule.
#pragma once

#include <cmath>

#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"

namespace camera_test {

// Answers the camera's questions about its leader from plain public fields, so a test changes an
// answer by assigning a field between two camera calls. The two setters write into fields as well,
// which lets a test read back what the camera asked for. Some answers are fixed constants; a test
// that needs others derives from the struct and overrides them, as AimLeader does for the
// awareness index and the assisted firearm.
struct CameraLeaderFake : public ISimCameraLeader {
    std::uint32_t id = 7;
    KQVector3 eye{0.0f, 0.0f, 1.6f};
    KQVector3 feet{0.0f, 0.0f, 0.0f};
    float heading = 0.0f;  // radians about the world's up; the facing follows it
    float fov = SimCamera::kDefaultFieldOfView;
    float targetFov = SimCamera::kDefaultFieldOfView;
    bool riding = false, vehicleMoving = false, hidden = false, local = true, steady = true;
    std::uint8_t controller = 0;
    float accuracy = 0.25f;
    float setFov = 0.0f;

    std::uint32_t GetCameraLeaderID() const override { return id; }
    KQVector3 GetEyePosition() const override { return eye; }
    // Heading 0 gives (1, 0, 0) and pi/2 gives about (0, 1, 0); z stays 0, so the facing is level
    // and has unit length.
    KQVector3 GetFacingDirection() const override { return KQVector3(std::cos(heading), std::sin(heading), 0.0f); }
    float GetCurrentFieldOfView() const override { return fov; }
    float GetTargetFieldOfView() const override { return targetFov; }
    float GetMovementSpeed() const override { return 1.8f; }
    bool IsAttachedToVehicle() const override { return riding; }
    bool IsUpright() const override { return true; }
    bool IsProne() const override { return false; }
    bool IsPeekingLeft() const override { return false; }
    KQVector3 GetAimLookDirection() const override { return GetFacingDirection(); }
    KQVector3 GetAimMuzzlePosition() const override { return eye; }
    std::int32_t GetAwarenessIndex() const override { return -1; }
    std::int32_t GetCompanyID() const override { return 1; }
    bool HoldsAssistedFirearm() const override { return false; }
    bool IsReticuleSteady() const override { return steady; }
    KQVector3 GetLeaderPosition() const override { return feet; }
    bool IsVehicleMoving() const override { return vehicleMoving; }
    bool IsBodyHidden() const override { return hidden; }
    void SetBodyHidden(bool on) override { hidden = on; }
    bool IsLocalPlayerLeader() const override { return local; }
    std::uint8_t GetLeaderControllerIndex() const override { return controller; }
    float GetAccuracyFraction() const override { return accuracy; }
    // Kept apart from fov and targetFov, so a value the camera sets does not change what the two
    // getters answer.
    void SetFieldsOfView(float radians) override { setFov = radians; }
};

// Compares axis by axis with the limit included, not by distance: offsets of 0.00009 on all three
// axes pass although the points lie about 0.00016 apart.
inline bool Near(const KQVector3& a, const KQVector3& b, float tolerance = 1e-4f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

}  // namespace camera_test
