// Projected-shadow tests: a caster node that has only a bounding sphere and a hidden flag,
// and a camera looking down +y from a point.
#pragma once

#include <cmath>

#include "core/math/KQBoundingSphere.h"
#include "render/IKQNode.h"
#include "render/shadow/KQProjectedShadowManager.h"

namespace tavrin::test {

// Supplies the two inputs of a projected-shadow test: something to cast a shadow and a view to see
// it from. The node keeps a fixed sphere and a settable hidden flag, and answers the rest of the
// node interface with null, zero, false or an empty body, so code that walks children, parts or
// helper points finds nothing. The camera is filled in by hand, and its matrices and its corner
// points must describe the same frustum. Neither half refers to the other; a test builds both and
// passes them on.
class SphereNode final : public IKQNode {
public:
    SphereNode(const KQVector3& centre, float radius) : mSphere(centre, radius) {}

    const KQBoundingSphere& GetBoundingSphere() const override { return mSphere; }
    bool GetStateFlag() const override { return mHidden; }
    void SetStateFlag(bool hidden) override { mHidden = hidden; }

    const KQString& GetName() const override { return mName; }
    void SetName(const KQString&) override {}
    const KQString& GetFileName() const override { return mName; }
    void SetNodeFlag(std::uint8_t) override {}
    std::uint8_t GetNodeFlag() const override { return 0; }
    std::uint32_t GetNumberOfChildren() const override { return 0; }
    std::uint32_t AddChild(IKQNode*) override { return 0; }
    IKQNode* RemoveChild(IKQNode*) override { return nullptr; }
    IKQNode* GetChild(std::uint32_t) const override { return nullptr; }
    // The caller's box is left exactly as it came in, so a caller that needs extents has to take
    // them from the sphere.
    void GetBoundingBox(KQBoundbox&, bool, bool) const override {}
    KQNode* GetNode() override { return nullptr; }
    IKQNode* GetInterface() override { return this; }
    IKQNode* GetParent() const override { return nullptr; }
    bool IsModelNode() const override { return false; }
    bool IsParticleNode() const override { return false; }
    IKQModel* GetModelInterface() const override { return nullptr; }
    std::uint16_t GetNumberOfPartGroups() const override { return 0; }
    std::uint16_t GetPartGroupSize(std::uint16_t) const override { return 0; }
    IKQDestructNode* GetPart(std::uint16_t, std::uint16_t) const override { return nullptr; }
    void SetPartGroupState(std::uint16_t, std::uint32_t) override {}
    const KQTransform& GetWorldTransform() const override { return mTransform; }
    // World and local are one object here: a write through this reference also shows in
    // GetWorldTransform, while SetLocalTransform drops its argument. The sphere follows neither.
    KQTransform& GetLocalTransform() override { return mTransform; }
    const KQTransform& GetLocalTransformConst() const override { return mTransform; }
    void SetLocalTransform(const KQTransform&) override {}
    void UpdateAndPropagate() override {}
    void SetMemoryBlock(std::int32_t) override {}
    std::int32_t GetMemoryBlock() const override { return 0; }
    IKQNode* FindNode(const KQString&) override { return nullptr; }
    IKQNode* FindNodeContaining(const KQString&) override { return nullptr; }
    void GetChildNodes(KQArray<IKQNode*>&) override {}
    void CollectModelNodes(KQArray<IKQModel*>&, KQArray<IKQNode*>&) override {}
    const KQHelperPoint* FindHelperPoint(const KQString&, IKQNode**) override { return nullptr; }
    void FindHelperPointsByName(const KQString&, KQArray<const KQHelperPoint*>&) override {}
    void FindHelperPointsContaining(const KQString&, KQArray<const KQHelperPoint*>&) override {}
    bool GetHelperPointTransform(const KQString&, KQVector3&, KQQuat&) override { return false; }
    bool GetHelperPointPosition(const KQString&, KQVector3&) override { return false; }
    bool GetHelperPointOrientation(const KQString&, KQQuat&) override { return false; }
    bool GetHelperPointWorldPosition(const KQString&, KQVector3&) override { return false; }
    bool GetHelperPointWorldOrientation(const KQString&, KQQuat&) override { return false; }
    bool GetHelperPoint(const KQString&, IKQNode*&, KQVector3&, KQQuat&) override { return false; }
    // On false the output parameters keep whatever the caller put in them, as in the helper point
    // getters above.
    bool FindHelperPointByName(const KQString&, KQString&, KQVector3&, KQQuat&, IKQNode*&, bool) override {
        return false;
    }
    std::uint32_t AttachItem(IKQModel*) override { return 0; }
    bool AttachModel(const char*) override { return false; }
    void DetachItem() override {}

private:
    KQBoundingSphere mSphere;
    bool mHidden = false;
    KQString mName;
    KQTransform mTransform;
};

// A perspective camera at eye looking along +y (z up), 90 degrees wide, near 0.5, far 200,
// with its frustum corners and a full 640 x 480 viewport.
inline KQShadowView LookingAlongY(const KQVector3& eye) {
    KQShadowView camera;
    camera.position = eye;
    // View: x stays x, z (up) becomes y, y (forward) becomes z.
    camera.view = KQMatrix(1.0f, 0.0f, 0.0f, 0.0f,  //
                           0.0f, 0.0f, 1.0f, 0.0f,  //
                           0.0f, 1.0f, 0.0f, 0.0f,  //
                           -eye.x, -eye.z, -eye.y, 1.0f);
    const float zn = 0.5f, zf = 200.0f;
    // Vectors are rows, so w takes the view depth d. Depth maps to 0 at the near plane and 1 at
    // the far one: at d = 200, (200 * 200 - 100) / 199.5 = 200, and divided by w = 200 gives 1.
    // The x and y scales of 1 are the cotangent of 45 degrees, so both directions span 90 degrees
    // whatever the viewport's shape.
    camera.projection = KQMatrix(1.0f, 0.0f, 0.0f, 0.0f,  //
                                 0.0f, 1.0f, 0.0f, 0.0f,  //
                                 0.0f, 0.0f, zf / (zf - zn), 1.0f,  //
                                 0.0f, 0.0f, zn * zf / (zn - zf), 0.0f);
    // With row vectors the view has to come first in the product.
    camera.viewProjection = camera.view * camera.projection;
    const float xs[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    const float ys[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int i = 0; i < 4; ++i) {
        // Corners 0 to 3 lie on the near plane and 4 to 7 on the far one, both in the order right
        // top, left top, left bottom, right bottom. At 90 degrees the half-width equals the
        // distance, so from an eye at the origin corner 0 is (0.5, 0.5, 0.5) and corner 6 is
        // (-200, 200, -200). A change of the projection's scales must be repeated here.
        camera.corners[i] = eye + KQVector3(xs[i] * zn, zn, ys[i] * zn);
        camera.corners[i + 4] = eye + KQVector3(xs[i] * zf, zf, ys[i] * zf);
    }
    camera.viewport = KQPostViewport{0, 0, 640, 480};
    return camera;
}

}  // namespace tavrin::test
