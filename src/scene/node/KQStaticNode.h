// KQStaticNode: one placed model of a level's fixed geometry (object type 18), drawn by its
// room every frame. It has no parent, children or sphere of its own: the model culls. The
// node owns one model reference and hands it back when it goes; nodes move, never copy.
#pragma once

#include <cstdint>

#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "scene/model/KQModelRef.h"
#include "scene/node/IKQStaticNode.h"
#include "scene/objects/KQBaseObject.h"

class KQCamera;
class KQModel;
struct KQCollisionDrawFlags;

class KQStaticNode : public KQBaseObject, public IKQStaticNode {
public:
    // No model, identity placement and matrix, collision override off.
    KQStaticNode();
    // Gives the model reference back.
    ~KQStaticNode() override;
    KQStaticNode(const KQStaticNode&) = delete;
    KQStaticNode& operator=(const KQStaticNode&) = delete;
    // The packed vectors of a converted level move nodes into place.
    KQStaticNode(KQStaticNode&& other) noexcept = default;
    KQStaticNode& operator=(KQStaticNode&& other) noexcept = default;

    // Takes over one reference the caller holds (any earlier model is given back).
    void SetModel(KQModel* model) { mModel.Reset(model); }
    KQModel* GetModel() const { return mModel.Get(); }

    IKQModel* GetModelInterface() const override;
    KQTransform& GetTransform() override { return mTransform; }
    const KQTransform& GetTransform() const override { return mTransform; }
    void SetTransform(const KQTransform& transform) override;
    void UpdateMatrix() override;
    const KQMatrix& GetMatrix() const { return mMatrix; }

    // Nonzero keeps the node out of the collision view.
    void SetCollisionOverride(std::uint8_t value) { mCollisionOverride = value; }
    std::uint8_t GetCollisionOverride() const { return mCollisionOverride; }

    // The model's draw with both cameras, the placement and no bone palette; nothing
    // without a model.
    void Draw(KQCamera* cullCamera, KQCamera* drawCamera);
    // The model's collision view, unless the override is set.
    void DrawCollision(KQCamera* camera, const KQCollisionDrawFlags& flags);
    std::uint32_t GetMemorySize() const { return sizeof(KQStaticNode); }

private:
    KQModelRef mModel;
    KQTransform mTransform;
    KQMatrix mMatrix;
    std::uint8_t mCollisionOverride = 0;
};
