// KQDestructNode: one part of a breakable model: a placed object drawing its own model.
// Parts are placed in world space by their loader and belong to the part group of a model
// node (KQModelNode), which draws, bounds and deletes them; they have no parent.
#pragma once

#include "core/math/KQTransform.h"
#include "render/IKQDestructNode.h"
#include "scene/objects/KQInstanceObject.h"

class KQModel;

class KQDestructNode : public KQInstanceObject, public IKQDestructNode {
public:
    // No model, type 21.
    KQDestructNode();
    // Takes the caller's model reference over, places the part and updates it.
    KQDestructNode(KQModel* model, const KQTransform& localTransform);
    // Gives the model reference back.
    ~KQDestructNode() override;
    KQDestructNode(const KQDestructNode&) = delete;
    KQDestructNode& operator=(const KQDestructNode&) = delete;

    // Nothing when hidden; else the model unless its sphere is outside the camera.
    void Draw(KQCamera* camera) override;
    void AddMemoryUsage(KQMemoryStats* stats) const override;
    // The model's sphere carried into the world (radius 0 at the part without a model).
    void UpdateBoundingSphere() override;
    // The model's collision view, hidden or not, unless the sphere is outside the camera.
    virtual void DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool fifth);

    KQModel* GetModel() const { return mModel; }

    // --- IKQDestructNode ------------------------------------------------------------
    KQDestructNode* GetDestructNode() override { return this; }
    IKQModel* GetModelInterface() const override;
    bool GetStateFlag() const override { return KQInstanceObject::GetStateFlag(); }
    void SetStateFlag(bool hidden) override { KQInstanceObject::SetStateFlag(hidden); }
    const KQTransform& GetWorldTransform() const override { return KQInstanceObject::GetWorldTransform(); }
    const KQTransform& GetLocalTransformConst() const override { return KQInstanceObject::GetLocalTransform(); }
    KQTransform& GetLocalTransform() override { return KQInstanceObject::GetLocalTransform(); }
    const KQTransform& GetLocalTransform() const { return KQInstanceObject::GetLocalTransform(); }
    void SetLocalTransform(const KQTransform& transform) override { KQInstanceObject::SetLocalTransform(transform); }
    void UpdateAndPropagate() override { KQInstanceObject::UpdateAndPropagate(); }

private:
    KQModel* mModel = nullptr;
};
