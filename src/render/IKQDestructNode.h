// IKQDestructNode: one separately placed part of a breakable model as the game holds it
// (IKQNode::GetPart gives it): its model, hidden flag and placement. A part belongs to its
// model node, which deletes it. Includes nothing above frame.
#pragma once

#include "core/math/KQTransform.h"
#include "render/IKQModel.h"

class KQDestructNode;

class IKQDestructNode {
public:
    virtual KQDestructNode* GetDestructNode() = 0;
    // Null for a part without a model.
    virtual IKQModel* GetModelInterface() const = 0;
    // The hidden flag.
    virtual bool GetStateFlag() const = 0;
    virtual void SetStateFlag(bool hidden) = 0;
    virtual const KQTransform& GetWorldTransform() const = 0;
    virtual const KQTransform& GetLocalTransformConst() const = 0;
    virtual KQTransform& GetLocalTransform() = 0;
    virtual void SetLocalTransform(const KQTransform& transform) = 0;
    // Updates the part, then refits the spheres of its model node and that node's ancestors.
    virtual void UpdateAndPropagate() = 0;

protected:
    ~IKQDestructNode() = default;
};
