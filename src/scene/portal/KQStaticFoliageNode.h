// KQStaticFoliageNode: one placed tree or bush (object type 19) that sways through the tree
// shaders and is lit by at most two point or spot lights of room 0, chosen by how strongly
// they light the centre of its box. Needs a scene with a room 0 to draw.
#pragma once

#include <cstdint>

#include "core/math/KQBoundbox.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "scene/model/KQModelRef.h"
#include "scene/objects/KQBaseObject.h"

class KQCamera;
class KQLight;
class KQModel;
struct KQCollisionDrawFlags;

// The parameters of the tree being drawn, which the trunk and branch shaders read when
// they set their per-object constants.
struct KQTreeShaderParams {
    float branchFactor = 1.0f;
    std::int32_t windIndex = 0;
    float topHeight = 0.0f;
    float baseHeight = 0.0f;
    float swayStartHeight = 0.0f;
    float swayScale = 0.0f;
};
extern KQTreeShaderParams gTreeShaderParams;

class KQStaticFoliageNode : public KQBaseObject {
public:
    static constexpr std::uint32_t kMaxLights = 2;

    KQStaticFoliageNode();
    ~KQStaticFoliageNode() override;
    KQStaticFoliageNode(const KQStaticFoliageNode&) = delete;
    KQStaticFoliageNode& operator=(const KQStaticFoliageNode&) = delete;
    KQStaticFoliageNode(KQStaticFoliageNode&& other) noexcept = default;
    KQStaticFoliageNode& operator=(KQStaticFoliageNode&& other) noexcept = default;

    // Takes over one reference the caller holds (any earlier model is given back).
    void SetModel(KQModel* model) { mModel.Reset(model); }
    KQModel* GetModel() const { return mModel.Get(); }
    const KQTransform& GetTransform() const { return mTransform; }
    const KQMatrix& GetMatrix() const { return mMatrix; }
    const KQBoundbox& GetBounds() const { return mBounds; }
    // Copies the placement, rebuilds the matrix, copies the world box of the vertices.
    void SetTransformAndBounds(const KQTransform& transform, const KQBoundbox& bounds);

    void SetBranchFactor(float value) { mBranchFactor = value; }
    // Entries 0 to 99 of the wind table; others are held to that range when drawn.
    void SetWindIndex(std::int32_t value) { mWindIndex = value; }
    void SetBaseHeight(float value) { mBaseHeight = value; }
    void SetTopHeight(float value) { mTopHeight = value; }
    void SetSwayStartHeight(float value) { mSwayStartHeight = value; }
    void SetSwayScale(float value) { mSwayScale = value; }
    float GetBranchFactor() const { return mBranchFactor; }
    std::int32_t GetWindIndex() const { return mWindIndex; }
    float GetBaseHeight() const { return mBaseHeight; }
    float GetTopHeight() const { return mTopHeight; }
    float GetSwayStartHeight() const { return mSwayStartHeight; }
    float GetSwayScale() const { return mSwayScale; }
    void SetCollisionOverride(std::uint8_t value) { mCollisionOverride = value; }
    std::uint8_t GetCollisionOverride() const { return mCollisionOverride; }

    // Up to two enabled point or spot lights of room 0 whose reach meets the box, the
    // strongest at the box centre kept; their number (0 when there is no scene or room 0).
    static std::uint32_t ChooseLights(const KQBoundbox& box, KQLight* out[kMaxLights]);
    // Chosen lights on, tree parameters published, the model drawn, the lights off again.
    void Draw(KQCamera* cullCamera, KQCamera* drawCamera);
    void DrawCollision(KQCamera* camera, const KQCollisionDrawFlags& flags);
    std::uint32_t GetMemorySize() const { return sizeof(KQStaticFoliageNode); }

private:
    KQModelRef mModel;
    KQTransform mTransform;
    KQMatrix mMatrix;
    KQBoundbox mBounds;
    float mBranchFactor = 1.0f;
    std::int32_t mWindIndex = 0;
    float mBaseHeight = 0.0f;
    float mTopHeight = 0.0f;
    float mSwayStartHeight = 0.0f;
    float mSwayScale = 0.0f;
    std::uint8_t mCollisionOverride = 0;
};
