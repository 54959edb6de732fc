// RagdollSkeletonFake: the soldier's 26 bones as the ragdoll sees them, in the sample
// character's bind pose, for the ragdoll's tests and benchmark.
#pragma once

#include "human/motion/HumanMotion.h"
#include "human/motion/RagdollController.h"

// The bind pose: all rotations the identity.
class RagdollSkeletonFake : public IRagdollSkeleton {
public:
    // Lays out the bind pose once, at construction, so each new fake starts from the same standing
    // figure.
    RagdollSkeletonFake() {
        struct Rest {
            std::int32_t parent;
            KQVector3 position;
        };
        // Each row is a parent index and an offset from that parent, so heights add up along the
        // chain: bone 2 sits at 0.95 - 0.05 - 0.42 = 0.48. Every parent comes before its children.
        const Rest bones[HumanMotion::kNumBoneTypes] = {
            {-1, {0, 0, 0.95f}},     {0, {0.10f, 0, -0.05f}}, {1, {0, 0, -0.42f}},     {2, {0, 0, -0.42f}},
            {3, {0, 0.1f, -0.04f}},  {0, {-0.10f, 0, -0.05f}}, {5, {0, 0, -0.42f}},    {6, {0, 0, -0.42f}},
            {7, {0, 0.1f, -0.04f}},  {0, {0, 0, 0.10f}},       {9, {0, 0, 0.20f}},      {10, {0.05f, 0, 0.15f}},
            {11, {0.14f, 0, 0}},     {12, {0, 0, -0.28f}},     {13, {0, 0, -0.13f}},    {13, {0, 0, -0.26f}},
            {10, {0, 0, 0.20f}},     {16, {0, 0, 0.10f}},      {10, {-0.05f, 0, 0.15f}}, {18, {-0.14f, 0, 0}},
            {19, {0, 0, -0.28f}},    {20, {0, 0, -0.13f}},     {20, {0, 0, -0.26f}},    {17, {0, 0.1f, 0.1f}},
            {17, {0, 0.1f, 0.0f}},   {17, {0, 0.08f, 0.15f}},
        };
        // Rotations are left at the Bone default, the identity.
        for (int i = 0; i < HumanMotion::kNumBoneTypes; ++i) {
            mBones[i].parent = bones[i].parent;
            mBones[i].position = bones[i].position;
        }
    }
    std::uint16_t GetNumBones() const override { return HumanMotion::kNumBoneTypes; }
    // The root, bone 0, answers -1; the index is not checked.
    std::int32_t GetBoneParent(std::uint16_t bone) const override { return mBones[bone].parent; }
    void GetBoneLocal(std::uint16_t bone, KQVector3& position, KQQuat& rotation) const override {
        position = mBones[bone].position;
        rotation = mBones[bone].rotation;
    }
    // Overwrites the bind pose, of which no copy is kept: a test that needs it again saves mBones
    // first.
    void SetBoneLocal(std::uint16_t bone, const KQVector3& position, const KQQuat& rotation) override {
        mBones[bone].position = position;
        mBones[bone].rotation = rotation;
    }
    KQVector3 GetWorldPosition() const override { return mAt; }
    KQQuat GetWorldRotation() const override { return KQQuat(); }
    float GetFrameTime() const override { return mFrameTime; }

    struct Bone {
        std::int32_t parent = -1;
        KQVector3 position{0.0f, 0.0f, 0.0f};
        KQQuat rotation;
    };
    Bone mBones[HumanMotion::kNumBoneTypes];
    // Tests move this between updates to make the soldier walk.
    KQVector3 mAt{0.0f, 0.0f, 0.0f};
    // Set apart from the physics step, so the two must agree: 13 frames of 0.016 make 0.208 s.
    float mFrameTime = 0.016f;
};

