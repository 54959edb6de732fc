// SceneCamera: the camera a player's view is drawn with: a KQCamera that knows the scene it
// shows and runs that scene's visibility pass for itself before the scene is drawn.
#pragma once

#include <cstdint>

#include "scene/camera/KQCamera.h"

class Scene;

class SceneCamera : public KQCamera {
public:
    SceneCamera() = default;

    void SetScene(Scene* scene) { mScene = scene; }
    Scene* GetScene() const { return mScene; }
    void SetViewValue(std::int32_t value) { mViewValue = value; }
    std::int32_t GetViewValue() const { return mViewValue; }
    // How much the camera's field of view magnifies beside the game's default one (1 unzoomed).
    void SetZoomFactor(float zoom) { mZoomFactor = zoom; }
    float GetZoomFactor() const { return mZoomFactor; }

    // The scene's visibility pass with this camera; asserts without a scene.
    void DetermineVisibility();
    // Moves the eye by the vector.
    void Translate(const KQVector3& offset);

private:
    std::int32_t mViewValue = 0;
    float mZoomFactor = 1.0f;
    Scene* mScene = nullptr;
};
