// IKQMotionManager: what a character node asks of the motion manager that animates it: the
// per-draw update that brings the node's bone matrices up to date just before it is drawn.
// The character loader connects the two; the node does not own it. Includes nothing above
// frame.
#pragma once

class KQCharacterNode;

class IKQMotionManager {
public:
    // Fills the node's bone matrices (KQCharacterNode::GetBoneMatrices) for this draw.
    virtual void UpdateForDraw(KQCharacterNode& node) = 0;

protected:
    ~IKQMotionManager() = default;
};
