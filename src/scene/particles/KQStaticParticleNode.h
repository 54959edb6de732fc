// KQStaticParticleNode: the scene object through which an effect places and draws a
// particle system: it owns the system, carries the transform the effect sets (position and
// rotation) and the 4x4 matrix made from it, and draws the system with both. Main thread.
#pragma once

#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "scene/objects/KQInstanceObject.h"

class KQCamera;
class KQParticleSystem;

class KQStaticParticleNode final : public KQInstanceObject {
public:
    // Type 20, no system.
    KQStaticParticleNode();
    // Deletes the system.
    ~KQStaticParticleNode() override;
    KQStaticParticleNode(const KQStaticParticleNode&) = delete;
    KQStaticParticleNode& operator=(const KQStaticParticleNode&) = delete;

    // Takes the system over (one it had is deleted).
    void SetParticleSystem(KQParticleSystem* system);
    KQParticleSystem* GetParticleSystem() const { return mParticleSystem; }
    KQTransform& GetTransform() { return mTransform; }
    const KQTransform& GetTransform() const { return mTransform; }
    const KQMatrix& GetMatrix() const { return mMatrix; }
    // Makes the matrix from the transform (asserts that there is a system).
    void UpdateMatrix();

    // Draws the system with the node's transform and matrix.
    void Draw(KQCamera* camera) override;
    // The system's sphere placed by the transform.
    void UpdateBoundingSphere() override;

private:
    KQParticleSystem* mParticleSystem = nullptr;
    KQTransform mTransform;
    KQMatrix mMatrix;
};
