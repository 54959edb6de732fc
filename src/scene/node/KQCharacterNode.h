// KQCharacterNode: the node of an animated character: one skinned model drawn with the
// bone matrices its motion manager produces just before the draw (so characters no camera
// reaches still animate, hidden ones do not). Without a motion manager the node draws with
// the matrices it last had. The character loader sets model, motion manager and sphere.
#pragma once

#include "core/containers/KQArray.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix.h"
#include "scene/node/KQNode.h"

class IKQMotionManager;
class KQModel;

class KQCharacterNode : public KQNode {
public:
    // No model or motion manager, no bones, an empty sphere, type 13.
    KQCharacterNode();
    // Gives the model reference back; the motion manager is left alone.
    ~KQCharacterNode() override;

    // Takes the caller's reference over; a model held before is given back.
    void SetModel(KQModel* model);
    IKQModel* GetModel() const override;
    IKQModel* GetModelInterface() const override { return GetModel(); }
    void SetMotionManager(IKQMotionManager* motionManager) { mMotionManager = motionManager; }
    IKQMotionManager* GetMotionManager() const { return mMotionManager; }
    // The bone palette the motion manager fills, in the model's bone order.
    KQArray<KQMatrix>& GetBoneMatrices() { return mBoneMatrices; }
    const KQArray<KQMatrix>& GetBoneMatrices() const { return mBoneMatrices; }
    // The character's sphere in node space.
    void SetLocalSphere(const KQBoundingSphere& sphere) { mLocalSphere = sphere; }
    const KQBoundingSphere& GetLocalSphere() const { return mLocalSphere; }

    // Nothing when hidden; else the motion manager's update, then, unless the sphere is
    // outside the camera, the model skinned with the bone palette and the children.
    void Draw(KQCamera* camera) override;
    // The children's sphere merged with the local sphere carried into the world.
    void UpdateBoundingSphere() override;
    void AddMemoryUsage(KQMemoryStats* stats) const override;

private:
    KQModel* mModel = nullptr;
    IKQMotionManager* mMotionManager = nullptr;
    KQArray<KQMatrix> mBoneMatrices{1};
    KQBoundingSphere mLocalSphere;
};
