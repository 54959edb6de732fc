// KQModelNode: the node that draws one model, or, for a breakable object, one group of
// separately placed parts (KQDestructNode) in its place. SetPartGroupState picks the group
// to show; the node's sphere follows the group at its next bounds update. The node owns one
// reference to its model and every part of every group.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "scene/node/KQDestructNode.h"
#include "scene/node/KQNode.h"

class KQModel;

class KQModelNode : public KQNode {
public:
    using PartGroup = KQArray16<KQDestructNode*>;
    using PartGroups = KQArray16<PartGroup>;

    // No model, no groups, the whole model shown, type 15.
    KQModelNode();
    // The node part as KQNode builds it; takes the caller's model reference over and the
    // groups (the caller's array comes back empty).
    KQModelNode(const KQString& name, const KQString& fileName, const KQTransform& localTransform,
                KQArray<KQInstanceObject*>& children, KQModel* model, PartGroups& partGroups);
    // Gives the model reference back and deletes every part, then the node's destruction.
    ~KQModelNode() override;

    // Takes the caller's reference over; a model held before is given back.
    void SetModel(KQModel* model);
    KQModel* GetKQModel() const { return mModel; }

    // Nothing when hidden; else, unless the sphere is outside the camera, the current
    // group's parts (or the whole model) and the children.
    void Draw(KQCamera* camera) override;
    void AddMemoryUsage(KQMemoryStats* stats) const override;
    // The children's sphere merged with the current group's part spheres (nothing more
    // for a group past the count) or with the model's sphere in the world.
    void UpdateBoundingSphere() override;
    void DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool fifth) override;
    IKQModel* GetModel() const override;
    IKQModel* GetModelInterface() const override { return GetModel(); }

    std::uint16_t GetNumberOfPartGroups() const override { return mPartGroups.Size(); }
    std::uint16_t GetPartGroupSize(std::uint16_t group) const override;
    IKQDestructNode* GetPart(std::uint16_t group, std::uint16_t index) const override;
    void SetPartGroupState(std::uint16_t group, std::uint32_t state) override;

    // Appends the part (taken over) to group set; the node then has set + 1 groups: groups
    // above it keep their storage and parts, and come back when a later part names a
    // higher group. False (the part deleted) when the groups cannot grow.
    bool AddDestructPart(std::uint16_t set, KQDestructNode* part);

    bool IsUsingPartGroups() const { return mUsePartGroups != 0; }
    std::uint16_t GetCurrentPartGroup() const { return mCurrentPartGroup; }

private:
    // The parts to show: the current group while groups are in use and it exists.
    const PartGroup* ShownGroup() const;

    KQModel* mModel = nullptr;
    std::uint8_t mUsePartGroups = 0;
    std::uint16_t mCurrentPartGroup = 0;
    PartGroups mPartGroups;
};
