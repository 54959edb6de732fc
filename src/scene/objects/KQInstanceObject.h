// KQInstanceObject: a drawable placed in the world: parent link, local and world
// transforms, world matrix and bounding sphere, hidden flag and the attached effects.
// Parents update before their children; the parent's child list belongs to the node.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "scene/objects/KQBaseObject.h"
#include "scene/objects/KQMemoryStats.h"

class IKQAttachedEffect;
class KQCamera;

class KQInstanceObject : public KQBaseObject {
public:
    // Memory block and type none, no parent, identity transforms and matrix, empty
    // sphere at the origin, shown, effects index -1, no effects, plane flags 0.
    KQInstanceObject();
    // Tells each attached effect, first to last, that the object goes away.
    ~KQInstanceObject() override;

    KQInstanceObject(const KQInstanceObject&) = delete;
    // Copies type, memory block, both transforms, world matrix, sphere and hidden flag;
    // parent, effects index, effects and plane flags stay the target's own.
    KQInstanceObject& operator=(const KQInstanceObject& other);

    // Draws the object for a camera; the base draws nothing.
    virtual void Draw(KQCamera* camera);
    // Adds the object's bytes to its bucket of the six-record report `stats`.
    virtual void AddMemoryUsage(KQMemoryStats* stats) const;
    // Asserts: no object implements it.
    virtual void NotImplemented();
    // World transform = local, followed by the parent's current world transform; then
    // the world matrix.
    virtual void UpdateTransform();
    // UpdateTransform, then UpdateBoundingSphere.
    virtual void Update();
    virtual void UpdateBoundingSphere() = 0;
    // Refits this sphere and every ancestor's, without touching any transform.
    virtual void UpdateBounds();

    // Update, then the parent's UpdateBounds.
    void UpdateAndPropagate();

    const KQTransform& GetWorldTransform() const { return mWorldTransform; }
    const KQTransform& GetLocalTransform() const { return mLocalTransform; }
    KQTransform& GetLocalTransform() { return mLocalTransform; }
    void SetLocalTransform(const KQTransform& transform) { mLocalTransform = transform; }
    const KQMatrix& GetWorldMatrix() const { return mWorldMatrix; }
    const KQBoundingSphere& GetWorldSphere() const { return mWorldSphere; }

    // The hidden flag: a hidden object and its subtree are not drawn.
    bool GetStateFlag() const { return mStateFlag != 0; }
    void SetStateFlag(bool hidden) { mStateFlag = hidden ? 1 : 0; }

    // The parent pointer only; the node keeps the parent's child list.
    KQInstanceObject* GetParent() const { return mParent; }
    void SetParent(KQInstanceObject* parent) { mParent = parent; }
    void ClearParent() { mParent = nullptr; }

    // -1 until the effects manager numbers the object.
    std::int32_t GetEffectsIndex() const { return mEffectsIndex; }
    void SetEffectsIndex(std::int32_t index) { mEffectsIndex = index; }

    // The effects attached to the object (not owned); they add and remove themselves.
    std::uint32_t GetNumAttachedEffects() const { return mAttachedEffects.Size(); }
    IKQAttachedEffect* GetAttachedEffect(std::uint32_t index) const { return mAttachedEffects[index]; }
    void AddAttachedEffect(IKQAttachedEffect* effect) { mAttachedEffects.Add(effect); }
    // Removes the first entry of the effect; false when it is not attached.
    bool RemoveAttachedEffect(IKQAttachedEffect* effect);

    // Bytes 0-5: the frustum planes the sphere lies wholly inside, marked by the camera
    // while it walks the subtree and cleared when it is done.
    static constexpr int kPlaneFlagBytes = 16;
    std::uint8_t* GetPlaneFlags() { return mPlaneFlags; }
    const std::uint8_t* GetPlaneFlags() const { return mPlaneFlags; }

protected:
    KQInstanceObject* mParent = nullptr;
    KQTransform mWorldTransform;
    KQTransform mLocalTransform;
    KQMatrix mWorldMatrix;
    KQBoundingSphere mWorldSphere;
    std::uint8_t mStateFlag = 0;
    std::int32_t mEffectsIndex = -1;
    KQArray<IKQAttachedEffect*> mAttachedEffects{4};
    std::uint8_t mPlaneFlags[kPlaneFlagBytes] = {};
};
