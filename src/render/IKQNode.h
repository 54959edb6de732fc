// IKQNode: the scene-graph node as the rest of the game holds it: name, children, bounds,
// placement, part groups of breakable models, searches for nodes and for the helper points
// of the models in a subtree, and attached items. Lists are filled by appending; nothing in
// them is owned by the caller. Includes nothing above frame.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQQuat.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/IKQDestructNode.h"
#include "render/IKQModel.h"

class KQNode;

class IKQNode {
public:
    virtual const KQString& GetName() const = 0;
    virtual void SetName(const KQString& name) = 0;
    virtual const KQString& GetFileName() const = 0;
    // A flag for the node's users; the node never reads it.
    virtual void SetNodeFlag(std::uint8_t flag) = 0;
    virtual std::uint8_t GetNodeFlag() const = 0;

    virtual std::uint32_t GetNumberOfChildren() const = 0;
    // The index of the child (its old index when it is already a child); a node that had
    // another parent leaves that parent first. kKQInvalidIndex for null.
    virtual std::uint32_t AddChild(IKQNode* child) = 0;
    // The removed child, null when it was not a child.
    virtual IKQNode* RemoveChild(IKQNode* child) = 0;
    // Null for a child that is not a node; the index must be below the count.
    virtual IKQNode* GetChild(std::uint32_t index) const = 0;
    // The box of the node (its origin included) and, with children, of its subtree; in the
    // parent's space all eight corners are carried through the local transform.
    virtual void GetBoundingBox(KQBoundbox& box, bool inParentSpace, bool withChildren) const = 0;

    virtual KQNode* GetNode() = 0;
    virtual IKQNode* GetInterface() = 0;
    virtual IKQNode* GetParent() const = 0;
    virtual bool IsModelNode() const = 0;
    virtual bool IsParticleNode() const = 0;
    virtual IKQModel* GetModelInterface() const = 0;

    // Part groups of breakable model nodes; none in a plain node. GetPartGroupSize is 0
    // and GetPart null for a group or part index out of range. SetPartGroupState: with the
    // state non-zero the node shows only the parts of the group (nothing of its model for
    // a group past the count); with 0 it shows its whole model again.
    virtual std::uint16_t GetNumberOfPartGroups() const = 0;
    virtual std::uint16_t GetPartGroupSize(std::uint16_t group) const = 0;
    virtual IKQDestructNode* GetPart(std::uint16_t group, std::uint16_t index) const = 0;
    virtual void SetPartGroupState(std::uint16_t group, std::uint32_t state) = 0;

    // The hidden flag.
    virtual bool GetStateFlag() const = 0;
    virtual void SetStateFlag(bool hidden) = 0;
    virtual const KQTransform& GetWorldTransform() const = 0;
    virtual KQTransform& GetLocalTransform() = 0;
    virtual const KQTransform& GetLocalTransformConst() const = 0;
    virtual void SetLocalTransform(const KQTransform& transform) = 0;
    virtual const KQBoundingSphere& GetBoundingSphere() const = 0;
    // Updates this subtree, then refits every ancestor's sphere.
    virtual void UpdateAndPropagate() = 0;
    virtual void SetMemoryBlock(std::int32_t memoryBlock) = 0;
    virtual std::int32_t GetMemoryBlock() const = 0;

    // Depth-first, pre-order, first match; the node asked is never compared itself.
    // FindNode: the name equals ignoring case; FindNodeContaining: the name contains the
    // text (case-sensitive).
    virtual IKQNode* FindNode(const KQString& name) = 0;
    virtual IKQNode* FindNodeContaining(const KQString& text) = 0;
    virtual void GetChildNodes(KQArray<IKQNode*>& nodes) = 0;
    virtual void CollectModelNodes(KQArray<IKQModel*>& models, KQArray<IKQNode*>& nodes) = 0;

    // Helper points of the models of the subtree (model and item nodes).
    virtual const KQHelperPoint* FindHelperPoint(const KQString& name, IKQNode** outNode = nullptr) = 0;
    virtual void FindHelperPointsByName(const KQString& name, KQArray<const KQHelperPoint*>& points) = 0;
    virtual void FindHelperPointsContaining(const KQString& text, KQArray<const KQHelperPoint*>& points) = 0;
    virtual bool GetHelperPointTransform(const KQString& name, KQVector3& position, KQQuat& orientation) = 0;
    virtual bool GetHelperPointPosition(const KQString& name, KQVector3& position) = 0;
    virtual bool GetHelperPointOrientation(const KQString& name, KQQuat& orientation) = 0;
    virtual bool GetHelperPointWorldPosition(const KQString& name, KQVector3& position) = 0;
    virtual bool GetHelperPointWorldOrientation(const KQString& name, KQQuat& orientation) = 0;
    virtual bool GetHelperPoint(const KQString& name, IKQNode*& node, KQVector3& position, KQQuat& orientation) = 0;
    virtual bool FindHelperPointByName(const KQString& text, KQString& name, KQVector3& position, KQQuat& orientation,
                                       IKQNode*& node, bool recurse) = 0;

    // Hangs the model under the node in a new item node (which takes one reference of its
    // own); the child's index, kKQInvalidIndex for null.
    virtual std::uint32_t AttachItem(IKQModel* model) = 0;
    // The same with the model of a file name (memory block Inventory); false, with a line
    // on the artists' channel, when it cannot be loaded.
    virtual bool AttachModel(const char* name) = 0;
    // Deletes the one attached item (child 0).
    virtual void DetachItem() = 0;

protected:
    ~IKQNode() = default;
};
