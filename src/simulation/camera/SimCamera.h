// SimCamera: the camera of one split-screen view: the local player it belongs to, its view
// number, the object it follows, its pose and modes, and its once-a-frame update.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class IVokSimController;
class SimScene;

class SimCamera {
public:
    SimCamera(std::uint32_t controllerIndex, std::uint32_t viewNumber)
        : mControllerIndex(controllerIndex), mViewNumber(viewNumber) {}

    std::uint32_t GetControllerIndex() const { return mControllerIndex; }
    std::uint32_t GetViewNumber() const { return mViewNumber; }

    void RegisterMessageHandlers() {}
    void Enable() { mEnabled = true; }
    bool IsEnabled() const { return mEnabled; }
    void Shutdown() { mEnabled = false; }

    // Once a frame: a second call in the same frame does nothing.
    void Update() {
        if (mUpdatedThisFrame) return;
        mUpdatedThisFrame = true;
        ++mUpdates;
    }
    bool WasUpdatedThisFrame() const { return mUpdatedThisFrame; }
    void ClearUpdatedThisFrame() { mUpdatedThisFrame = false; }
    std::uint32_t GetUpdateCount() const { return mUpdates; }

    void BeginDraw() { ++mDraws; }
    void Draw() {}
    void EndDraw() {}
    std::uint32_t GetDrawCount() const { return mDraws; }

    const KQVector3& GetPosition() const { return mPosition; }
    const KQVector3& GetViewDirection() const { return mDirection; }
    const KQVector3& GetUpVector() const { return mUp; }
    float GetFieldOfView() const { return mFieldOfView; }
    IVokSimController* GetTarget() const { return mTarget; }
    void SetTarget(IVokSimController* target) { mTarget = target; }
    bool IsFirstPerson() const { return mFirstPerson; }
    std::int32_t GetCameraMode() const { return mMode; }
    std::int32_t GetRequestedCameraMode() const { return mRequestedMode; }
    // Switches the view mode at once (the mission scripts' view lock).
    void SetViewMode(std::int32_t mode) { mMode = mRequestedMode = mode; }
    // The loaded map's scene, which the view draws; false when there is none to take.
    bool SetScene(const SimScene* scene) {
        mScene = scene;
        return scene != nullptr;
    }
    const SimScene* GetScene() const { return mScene; }

private:
    std::uint32_t mControllerIndex;
    std::uint32_t mViewNumber;
    const SimScene* mScene = nullptr;
    bool mEnabled = false;
    bool mUpdatedThisFrame = false;
    bool mFirstPerson = true;
    std::uint32_t mUpdates = 0;
    std::uint32_t mDraws = 0;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    KQVector3 mUp{0.0f, 0.0f, 1.0f};
    float mFieldOfView = 1.0471976f;
    IVokSimController* mTarget = nullptr;
    std::int32_t mMode = 0;
    std::int32_t mRequestedMode = 0;
};
