// KQModel: the drawable model base (object type 5) that scene nodes hold: the model
// interface plus the full draw (a cull camera, which may be null for no culling, and a draw
// camera that must not be), the helper-point searches with an index out, the physics chunk,
// the animated textures of meshes and the collision debug drawing. KQConvertedModel
// implements it for converted models; the editable model derives from it too.
#pragma once

#include <cstdint>

#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "core/text/KQString.h"
#include "render/IKQModel.h"
#include "scene/objects/KQBaseObject.h"

class IAnimatedTextureEffect;
class KQCamera;
class KQPhysicsChunk;

// The collision debug switches the scene passes, in this order.
struct KQCollisionDrawFlags {
    bool chunks = false;
    bool lowChunks = false;
    bool spheres = false;
    bool boxes = false;
    bool cylinders = false;  // passed on; no chunk draws cylinders
};

class KQModel : public KQBaseObject, public IKQModel {
public:
    explicit KQModel(std::uint32_t memoryBlock)
        : KQBaseObject(static_cast<std::int32_t>(memoryBlock), kObjectType_Model) {}

    std::uint32_t GetMemoryBlock() const override {
        return static_cast<std::uint32_t>(KQBaseObject::GetMemoryBlock());
    }
    bool IsEditable() const override { return false; }

    using IKQModel::FindHelperPoint;
    // index: the match's position, or the number of helper points when none matches.
    virtual bool FindHelperPoint(const KQString& name, std::uint16_t& index) const = 0;
    // The first point whose whole name lies inside the text.
    virtual bool FindHelperPointInName(const char* text, std::uint16_t& index) const = 0;
    virtual void Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& worldTransform,
                      const KQMatrix& worldMatrix, std::uint32_t boneCount, const KQMatrix* boneMatrices) = 0;
    void DrawWithCamera(KQCamera* camera, const KQTransform& worldTransform, const KQMatrix& worldMatrix,
                        std::uint32_t boneCount, const KQMatrix* boneMatrices) override {
        Draw(camera, camera, worldTransform, worldMatrix, boneCount, boneMatrices);
    }
    virtual KQPhysicsChunk* GetPhysicsChunk() const { return nullptr; }
    virtual IAnimatedTextureEffect* GetMeshAnimatedTexture(std::uint32_t) const { return nullptr; }
    virtual void OnRelease() {}

    // When the model's world sphere is not outside the camera and it has a physics chunk,
    // the installed chunk drawer draws it (nothing without one).
    virtual void DrawCollision(KQCamera* camera, const KQCollisionDrawFlags& flags, const KQTransform& worldTransform);
    using CollisionDrawer = void (*)(KQPhysicsChunk* chunk, KQCamera* camera, const KQCollisionDrawFlags& flags,
                                     const KQTransform& worldTransform);
    static CollisionDrawer SetCollisionDrawer(CollisionDrawer drawer);
};

// The console settings "PixelSizeNoDrawModel" and "PixelSizeNoDrawMesh": models and meshes
// smaller on screen than this many pixels are not drawn.
extern float gPixelSizeNoDrawModel;
extern float gPixelSizeNoDrawMesh;

// The sphere carried into the world: centre as a point, radius times the scale.
KQBoundingSphere KQWorldSphere(const KQBoundingSphere& sphere, const KQTransform& transform);
