// IKQStaticNode: the static node as the map loaders see it: its model, its placement and
// the matrix rebuilt from the placement. A node is placed once, after it has its model.
#pragma once

#include "core/math/KQTransform.h"

class IKQModel;

class IKQStaticNode {
public:
    // The model's interface, or null when the node has none yet.
    virtual IKQModel* GetModelInterface() const = 0;
    virtual KQTransform& GetTransform() = 0;
    virtual const KQTransform& GetTransform() const = 0;
    // Copies the placement and rebuilds the matrix.
    virtual void SetTransform(const KQTransform& transform) = 0;
    // Rebuilds the matrix from the placement; asserts when there is no model.
    virtual void UpdateMatrix() = 0;

protected:
    ~IKQStaticNode() = default;
};
