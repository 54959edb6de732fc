// KQItemNode: the node that carries one model hung under another node (a weapon in a
// hand): it holds one reference to the model, draws it at its own placement and adds the
// model's sphere to its own. Made by IKQNode::AttachItem.
#pragma once

#include "scene/node/KQNode.h"

class KQItemNode : public KQNode {
public:
    // No model, type 14.
    KQItemNode();
    // Gives the model's reference back (through the installed model source, else by
    // lowering the count), then the node's own destruction.
    ~KQItemNode() override;

    // The caller has already taken the reference the node keeps.
    void SetModel(IKQModel* model) { mModel = model; }
    IKQModel* GetModel() const override { return mModel; }
    IKQModel* GetModelInterface() const override { return mModel; }

    // Nothing when hidden; else, unless the sphere is outside, the model and the children.
    // The node's lights are not switched on.
    void Draw(KQCamera* camera) override;
    // The children's sphere merged with the model's sphere carried into the world.
    void UpdateBoundingSphere() override;
    // Unless the sphere is outside the camera: the model's collision view (models that
    // have one), then the children's.
    void DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool fifth) override;

private:
    IKQModel* mModel = nullptr;
};
