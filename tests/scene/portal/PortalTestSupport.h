// Scene tests' stand-ins: a model that writes down each draw (cameras, the occluders the
// draw camera holds, the current room, the renderer's lights and sun) and can defer itself
// as a blended drawable; an occluder with a fixed solid angle and box; a counted node.
#pragma once

#include <string>
#include <vector>

#include "render/KQLightSet.h"
#include "render/KQRenderer.h"
#include "render/KQRendererGlobal.h"
#include "render/resources/KQPhysicsChunk.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQNode.h"
#include "scene/occluder/KQOccluder.h"
#include "scene/portal/Room.h"
#include "scene/portal/SceneSun.h"

namespace tavrin::test {

struct SceneDraw {
    std::string name;
    KQCamera* cullCamera = nullptr;
    KQCamera* drawCamera = nullptr;
    Room* room = nullptr;
    std::uint32_t occluders = 0;
    std::vector<IKQLight*> nodeLights, roomLights, pixelLights;
    KQColor sun;
    bool blended = false;
};

inline std::vector<SceneDraw>& SceneDraws() {
    static std::vector<SceneDraw> draws;
    return draws;
}

inline std::vector<std::string> SceneDrawNames() {
    std::vector<std::string> names;
    for (const SceneDraw& d : SceneDraws()) names.push_back(d.name + (d.blended ? "+" : ""));
    return names;
}

inline SceneDraw Snapshot(const std::string& name, KQCamera* cull, KQCamera* draw) {
    SceneDraw d;
    d.name = name;
    d.cullCamera = cull;
    d.drawCamera = draw;
    d.room = Room::GetCurrentRoom();
    d.occluders = draw ? draw->GetNumberOccluders() : 0;
    if (gRenderer) {
        KQLightSet& set = gRenderer->GetLightSet();
        for (std::uint32_t i = 0; i < set.GetNumberOfNodeLights(); ++i) d.nodeLights.push_back(set.GetNodeLight(i));
        for (std::uint32_t i = 0; i < set.GetNumberOfRoomLights(); ++i) d.roomLights.push_back(set.GetRoomLight(i));
        for (std::uint32_t i = 0; i < set.GetNumberOfPixelLights(); ++i) d.pixelLights.push_back(set.GetPixelLight(i));
    }
    d.sun = KQGetSceneSun().GetColor();
    return d;
}

class RecordingModel final : public FakeModel, public IKQAccumulatedDrawable {
public:
    explicit RecordingModel(std::string name, const KQVector3& centre = KQVector3(0.0f, 0.0f, 0.0f),
                            bool blend = false)
        : FakeModel(std::move(name), KQBoundingSphere(centre, 1.0f)), mBlend(blend) {}

    void GetBoundingBox(KQBoundbox& box) const override {
        box = KQBoundbox(mSphere.GetCenter() - KQVector3(1.0f, 1.0f, 1.0f), mSphere.GetCenter() + KQVector3(1.0f, 1.0f, 1.0f));
    }
    KQPhysicsChunk* GetPhysicsChunk() const override { return withChunk ? &mChunk : nullptr; }

    void Draw(KQCamera* cull, KQCamera* draw, const KQTransform& transform, const KQMatrix& matrix, std::uint32_t,
              const KQMatrix*) override {
        // A blended model waits in the draw camera's accumulator, like the real meshes.
        if (mBlend && draw->Accumulate(this, matrix, transform, KQWorldSphere(mSphere, transform), 0, nullptr)) return;
        SceneDraws().push_back(Snapshot(mName, cull, draw));
    }
    void DrawAccumulated(KQCamera* camera, const KQAccumulatedObject&) override {
        SceneDraw d = Snapshot(mName, camera, camera);
        d.blended = true;
        SceneDraws().push_back(d);
    }

    bool withChunk = false;

private:
    bool mBlend;
    mutable KQPhysicsChunk mChunk{0};
};

// A scene-graph node that draws a model (its world sphere that of the model at its place).
class RecordingNode final : public KQNode {
public:
    explicit RecordingNode(RecordingModel* model) : mModel(model) { SetType(kObjectType_ModelNode); }
    void UpdateBoundingSphere() override { mWorldSphere = KQWorldSphere(mModel->GetBoundingSphere(), GetWorldTransform()); }
    void Draw(KQCamera* camera) override {
        mModel->Draw(camera, camera, GetWorldTransform(), GetWorldTransform().GetMatrix(), 0, nullptr);
    }
    void DrawCollision(KQCamera* camera, bool chunks, bool, bool, bool, bool) override {
        SceneDraw d = Snapshot(std::string(mModel->GetName()) + ":collision", camera, camera);
        d.blended = chunks;
        SceneDraws().push_back(d);
    }
    IKQModel* GetModel() const override { return mModel; }

private:
    RecordingModel* mModel;
};

// An occluder with a given solid angle and a unit box at the centre; it builds no planes,
// unless told to hide everything.
class FixedOccluder final : public KQOccluder {
public:
    FixedOccluder(std::int32_t id, float solidAngle, const KQVector3& centre, bool hidesAll = false)
        : KQOccluder(id), mSolidAngle(solidAngle), mAt(centre), mHidesAll(hidesAll) {
        Update();
    }
    float GetSolidAngle(const KQVector3&) const override { return mSolidAngle; }
    bool BuildPlanes(const KQCamera&) override {
        mPlanes.RemoveAll();
        if (mHidesAll) {
            // A plane every point lies behind: everything is hidden.
            mPlanes.Add(KQPlane(KQVector3(0.0f, 0.0f, 1.0f), 1.0e6f));
        }
        mPlanesValid = mHidesAll;
        return mHidesAll;
    }
    void DebugDraw(const KQCamera&) const override { ++debugDraws; }

    mutable int debugDraws = 0;

protected:
    float ComputeArea() const override { return 1.0f; }
    KQVector3 ComputeCenter() const override { return mAt; }
    KQBoundbox ComputeBoundingBox() const override {
        return KQBoundbox(mAt - KQVector3(0.5f, 0.5f, 0.5f), mAt + KQVector3(0.5f, 0.5f, 0.5f));
    }

private:
    float mSolidAngle;
    KQVector3 mAt;
    bool mHidesAll;
};

}  // namespace tavrin::test
