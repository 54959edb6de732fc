// KQNode: the scene-graph node: a placed object with a name, owned children, the lights of
// its subtree and the decals on it. Update walks transforms down and spheres up; Draw
// culls hierarchically with the camera and lights the subtree; Read takes the node record
// of a map or model file. Children are usually nodes; other placed objects are accepted,
// drawn and updated, and skipped by the searches.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "render/IKQNode.h"
#include "scene/objects/KQInstanceObject.h"

class KQCamera;
class KQLight;

// A decal lying on a node (the effects make them). Release must take the decal off the
// node's list (KQNode::RemoveDecal).
class IKQNodeDecal {
public:
    virtual void Release() = 0;

protected:
    ~IKQNodeDecal() = default;
};

class KQNode : public KQInstanceObject, public IKQNode {
public:
    // Empty names, flag 0, no children, lights or decals, type 11.
    KQNode();
    // Takes the children over (the caller's array comes back empty) and becomes their
    // parent; copies the local transform.
    KQNode(const KQString& name, const KQString& fileName, const KQTransform& localTransform,
           KQArray<KQInstanceObject*>& children);
    // Deletes the children, releases the decals; the lights are not touched.
    ~KQNode() override;
    KQNode(const KQNode&) = delete;
    KQNode& operator=(const KQNode&) = delete;

    // Nodes constructed since the start (never lowered), and that count times the size.
    static std::uint32_t GetNodeCount() { return sNodeCount; }
    static std::uint32_t GetNodeCountBytes() { return sNodeCount * static_cast<std::uint32_t>(sizeof(KQNode)); }

    // --- the drawable ---------------------------------------------------------------
    // Nothing when hidden; else the node's lights on for the subtree, the sphere tested
    // with the camera and the children drawn unless it is outside; the planes restored.
    void Draw(KQCamera* camera) override;
    void AddMemoryUsage(KQMemoryStats* stats) const override;
    // The transform, then each child's Update, then the sphere of the children.
    void Update() override;
    // The merge of the children's world spheres (radius 0 without children).
    void UpdateBoundingSphere() override;
    // Index of the child (unchanged when it is one already); a child with another parent
    // is taken from that parent's list first. kKQInvalidIndex for null.
    virtual std::uint32_t AddChild(KQInstanceObject* child);
    // The removed child; null when it was not a child.
    virtual KQInstanceObject* RemoveChild(KQInstanceObject* child);
    // A node pointer names both the placed object and the node interface: these pick one.
    std::uint32_t AddChild(KQNode* child) { return AddChild(static_cast<KQInstanceObject*>(child)); }
    KQNode* RemoveChild(KQNode* child) { return RemoveChild(static_cast<KQInstanceObject*>(child)) ? child : nullptr; }
    // The collision view of the node children (the hidden flag and lights play no part).
    virtual void DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool fifth);
    // The model the node draws; none in a plain node.
    virtual IKQModel* GetModel() const { return nullptr; }
    // Appends every model node of the subtree below (and including) this one.
    virtual void CollectModels(KQArray<IKQModel*>& models, KQArray<KQNode*>& nodes);
    // The node record: name (a 32-bit length and the characters), then a 4x3 matrix. The
    // name becomes the file name when there is none yet. False, with a line on channel 0
    // and the node unchanged, when the record is cut short, too long or not a placement
    // (a zero or non-finite axis).
    virtual bool Read(std::istream& in);
    // Writes the record Read takes: the name, then the local transform as a 4x3 matrix.
    bool Write(std::ostream& out) const;

    // --- lists ----------------------------------------------------------------------
    void AddLight(KQLight* light);
    void RemoveLight(KQLight* light);
    void ClearLights() { mLights.RemoveAll(); }
    std::uint32_t GetNumberOfLights() const { return mLights.Size(); }
    KQLight* GetLight(std::uint32_t index) const { return mLights[index]; }
    void AddDecal(IKQNodeDecal* decal);
    void RemoveDecal(IKQNodeDecal* decal);
    std::uint32_t GetNumberOfDecals() const { return mDecals.Size(); }
    KQInstanceObject* GetChildAt(std::uint32_t index) const { return mChildren[index]; }
    // Removes the entry and clears the child's parent; null for an index past the count.
    KQInstanceObject* RemoveChildAt(std::uint32_t index);
    // True when a model node of the subtree (or a part of one) has static lighting.
    bool HasStaticLighting() const;

    // --- IKQNode --------------------------------------------------------------------
    const KQString& GetName() const override { return mName; }
    void SetName(const KQString& name) override { mName = name; }
    const KQString& GetFileName() const override { return mFileName; }
    void SetNodeFlag(std::uint8_t flag) override { mNodeFlag = flag; }
    std::uint8_t GetNodeFlag() const override { return mNodeFlag; }
    std::uint32_t GetNumberOfChildren() const override { return mChildren.Size(); }
    std::uint32_t AddChild(IKQNode* child) override;
    IKQNode* RemoveChild(IKQNode* child) override;
    IKQNode* GetChild(std::uint32_t index) const override;
    void GetBoundingBox(KQBoundbox& box, bool inParentSpace, bool withChildren) const override;
    KQNode* GetNode() override { return this; }
    IKQNode* GetInterface() override { return this; }
    IKQNode* GetParent() const override;
    bool IsModelNode() const override { return GetType() == kObjectType_ModelNode; }
    bool IsParticleNode() const override { return GetType() == kObjectType_ParticleNode; }
    IKQModel* GetModelInterface() const override { return nullptr; }
    std::uint16_t GetNumberOfPartGroups() const override { return 0; }
    std::uint16_t GetPartGroupSize(std::uint16_t) const override { return 0; }
    IKQDestructNode* GetPart(std::uint16_t, std::uint16_t) const override { return nullptr; }
    void SetPartGroupState(std::uint16_t, std::uint32_t) override {}
    bool GetStateFlag() const override { return KQInstanceObject::GetStateFlag(); }
    void SetStateFlag(bool hidden) override { KQInstanceObject::SetStateFlag(hidden); }
    const KQTransform& GetWorldTransform() const override { return KQInstanceObject::GetWorldTransform(); }
    KQTransform& GetLocalTransform() override { return KQInstanceObject::GetLocalTransform(); }
    const KQTransform& GetLocalTransform() const { return KQInstanceObject::GetLocalTransform(); }
    const KQTransform& GetLocalTransformConst() const override { return KQInstanceObject::GetLocalTransform(); }
    void SetLocalTransform(const KQTransform& transform) override { KQInstanceObject::SetLocalTransform(transform); }
    const KQBoundingSphere& GetBoundingSphere() const override { return GetWorldSphere(); }
    void UpdateAndPropagate() override { KQInstanceObject::UpdateAndPropagate(); }
    void SetMemoryBlock(std::int32_t memoryBlock) override { KQBaseObject::SetMemoryBlock(memoryBlock); }
    std::int32_t GetMemoryBlock() const override { return KQBaseObject::GetMemoryBlock(); }
    IKQNode* FindNode(const KQString& name) override;
    IKQNode* FindNodeContaining(const KQString& text) override;
    void GetChildNodes(KQArray<IKQNode*>& nodes) override;
    void CollectModelNodes(KQArray<IKQModel*>& models, KQArray<IKQNode*>& nodes) override;
    const KQHelperPoint* FindHelperPoint(const KQString& name, IKQNode** outNode = nullptr) override;
    void FindHelperPointsByName(const KQString& name, KQArray<const KQHelperPoint*>& points) override;
    void FindHelperPointsContaining(const KQString& text, KQArray<const KQHelperPoint*>& points) override;
    bool GetHelperPointTransform(const KQString& name, KQVector3& position, KQQuat& orientation) override;
    bool GetHelperPointPosition(const KQString& name, KQVector3& position) override;
    bool GetHelperPointOrientation(const KQString& name, KQQuat& orientation) override;
    bool GetHelperPointWorldPosition(const KQString& name, KQVector3& position) override;
    bool GetHelperPointWorldOrientation(const KQString& name, KQQuat& orientation) override;
    bool GetHelperPoint(const KQString& name, IKQNode*& node, KQVector3& position, KQQuat& orientation) override;
    bool FindHelperPointByName(const KQString& text, KQString& name, KQVector3& position, KQQuat& orientation,
                               IKQNode*& node, bool recurse) override;
    std::uint32_t AttachItem(IKQModel* model) override;
    bool AttachModel(const char* name) override;
    void DetachItem() override;

    // The largest name length a record may give.
    static constexpr std::uint32_t kMaxNameLength = 65534;

    // The number the effects give a node of a tree they start effects on; -1 for none.
    std::int32_t GetEffectNodeID() const { return mEffectNodeID; }
    void SetEffectNodeID(std::int32_t id) { mEffectNodeID = id; }

protected:
    // The child as a node, or null when it is another kind of placed object.
    static KQNode* AsNode(KQInstanceObject* child);
    // The model of a child that is a model or item node; null otherwise.
    static IKQModel* ChildModel(KQInstanceObject* child);
    // The helper point of the name in a model or item node child's model, and the node
    // whose world placement carries it.
    bool FindChildHelperPoint(const KQString& name, const KQHelperPoint*& point, KQNode*& holder);

    KQString mName;
    KQString mFileName;
    std::uint8_t mNodeFlag = 0;
    KQArray<KQInstanceObject*> mChildren{4};
    KQArray<KQLight*> mLights{8};
    KQArray<IKQNodeDecal*> mDecals{4};

private:
    static inline std::uint32_t sNodeCount = 0;
    std::int32_t mEffectNodeID = -1;
};
