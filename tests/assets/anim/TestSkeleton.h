// A small bone tree for the animation tests: root -> child -> grandchild, with a second
// child of the root after the first; bone indices 0 to 3 and distinct local locations.
#pragma once

#include "assets/anim/Bone.h"

namespace tavrin::test {

struct TestSkeleton {
    TestSkeleton() {
        child = new Bone;
        grandchild = new Bone;
        second = new Bone;
        root.SetLeftChild(child);
        child->SetParent(&root);
        child->SetRightSibling(second);
        second->SetParent(&root);
        child->SetLeftChild(grandchild);
        grandchild->SetParent(child);
        root.SetBoneIndex(0);
        child->SetBoneIndex(1);
        grandchild->SetBoneIndex(2);
        second->SetBoneIndex(3);
        root.SetLocalLocation(KQVector3(5.0f, 0.0f, 0.0f));
        child->SetLocalLocation(KQVector3(0.0f, 1.0f, 0.0f));
        grandchild->SetLocalLocation(KQVector3(0.0f, 2.0f, 0.0f));
        second->SetLocalLocation(KQVector3(0.0f, 0.0f, 3.0f));
        root.UpdateModelTransforms();
    }
    Bone root;  // owns the others
    Bone* child;
    Bone* grandchild;
    Bone* second;
};

}  // namespace tavrin::test
