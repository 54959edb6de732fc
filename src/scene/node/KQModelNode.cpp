/*
 * Draws either one whole model or the parts of one chosen group, followed by the children in both
 * cases. SetPartGroupState makes the choice, and Draw, DrawCollision and UpdateBoundingSphere all
 * follow it through mUsePartGroups and ShownGroup. Parts are not children: the node updates their
 * spheres, counts their memory and deletes them itself. The group array may hold more groups than
 * its count shows, which AddDestructPart and the destructor both take into account.
 */
#include "scene/node/KQModelNode.h"

#include "core/debug/KQAssert.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQSavedRenderState.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQModel.h"

KQModelNode::KQModelNode() { SetType(kObjectType_ModelNode); }

KQModelNode::KQModelNode(const KQString& name, const KQString& fileName, const KQTransform& localTransform,
                         KQArray<KQInstanceObject*>& children, KQModel* model, PartGroups& partGroups)
    : KQNode(name, fileName, localTransform, children) {
    // The KQNode constructor has already set the plain node type, so it is replaced here. Groups
    // handed over are not shown until SetPartGroupState asks for them.
    SetType(kObjectType_ModelNode);
    mModel = model;
    mPartGroups.Swap(partGroups);
}

KQModelNode::~KQModelNode() {
    IKQModelSource::Release(mModel);
    mModel = nullptr;
    // Groups past the count still hold their parts.
    mPartGroups.SetSize(mPartGroups.Capacity());
    for (PartGroup& group : mPartGroups) {
        for (KQDestructNode*& part : group) {
            delete part;
            part = nullptr;
        }
        // Gives up the group's own storage once its parts are gone; the outer array follows after
        // the loop. The children are deleted later, by the KQNode destructor.
        group.SetCapacity(0);
    }
    mPartGroups.SetCapacity(0);
}

void KQModelNode::SetModel(KQModel* model) {
    if (model == mModel) return;
    IKQModelSource::Release(mModel);
    mModel = model;
}

IKQModel* KQModelNode::GetModel() const { return mModel; }

// Checks only that the index exists; callers look at mUsePartGroups first. With 2 groups and a
// current index of 3 the result is null: no part is drawn, yet the children still are.
const KQModelNode::PartGroup* KQModelNode::ShownGroup() const {
    return mCurrentPartGroup < mPartGroups.Size() ? &mPartGroups[mCurrentPartGroup] : nullptr;
}

void KQModelNode::Draw(KQCamera* camera) {
    KQPixEvent event("KQModelNode::Draw");
    static KQPerfLabel label("DrawActorGeometry_DrawModelNode");
    KQPerfScope scope(label);
    if (KQInstanceObject::GetStateFlag()) return;
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside) {
        // While groups are in use the whole model stays out, even when the chosen group does not
        // exist. Each part then applies its own hidden flag and sphere test in its Draw.
        if (mUsePartGroups) {
            if (const PartGroup* group = ShownGroup()) {
                for (KQDestructNode* part : *group) {
                    if (part) part->Draw(camera);
                }
            }
        } else if (mModel) {
            mModel->DrawWithCamera(camera, mWorldTransform, mWorldMatrix, 0, nullptr);
        }
        for (KQInstanceObject* child : mChildren) {
            KQASSERT(child);
            if (child) child->Draw(camera);
        }
    }
    camera->RestorePlanes(mPlaneFlags);
}

// Unlike Draw, this does not ask for the hidden flag, so hidden nodes show their collision view
// too. Children that are not nodes are left out.
void KQModelNode::DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool fifth) {
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside) {
        if (mUsePartGroups) {
            if (const PartGroup* group = ShownGroup()) {
                for (KQDestructNode* part : *group) {
                    if (part) part->DrawCollision(camera, chunks, lowChunks, spheres, boxes, fifth);
                }
            }
        } else if (mModel) {
            const KQCollisionDrawFlags flags{chunks, lowChunks, spheres, boxes, fifth};
            mModel->DrawCollision(camera, flags, mWorldTransform);
        }
        for (KQInstanceObject* child : mChildren) {
            KQASSERT(child);
            if (KQNode* node = AsNode(child)) node->DrawCollision(camera, chunks, lowChunks, spheres, boxes, fifth);
        }
    }
    camera->RestorePlanes(mPlaneFlags);
}

void KQModelNode::UpdateBoundingSphere() {
    KQNode::UpdateBoundingSphere();
    if (mUsePartGroups) {
        const PartGroup* group = ShownGroup();
        if (!group) return;
        for (KQDestructNode* part : *group) {
            if (!part) continue;
            // Nothing in the child list leads to the parts, so their spheres are refreshed here
            // before they are merged.
            part->UpdateBoundingSphere();
            mWorldSphere.Merge(part->GetWorldSphere());
        }
        return;
    }
    if (mModel) mWorldSphere.Merge(KQWorldSphere(mModel->GetBoundingSphere(), mWorldTransform));
}

void KQModelNode::AddMemoryUsage(KQMemoryStats* stats) const {
    KQNode::AddMemoryUsage(stats);
    std::uint32_t bytes = static_cast<std::uint32_t>(sizeof(KQModelNode) - sizeof(KQNode));
    // The group arrays as they report their storage: the slots of an empty outer array,
    // else the pointer slots each group holds.
    if (mPartGroups.Size() == 0) {
        bytes += static_cast<std::uint32_t>(mPartGroups.Capacity() * sizeof(PartGroup));
    } else {
        for (const PartGroup& group : mPartGroups)
            bytes += static_cast<std::uint32_t>(group.Capacity() * sizeof(KQDestructNode*));
    }
    stats[KQMemoryStatsBucket(KQBaseObject::GetMemoryBlock())].mBytes += bytes;
    // Parts are added through their own AddMemoryUsage, for the groups inside the count, whether
    // shown or not.
    for (const PartGroup& group : mPartGroups) {
        for (const KQDestructNode* part : group) {
            if (part) part->AddMemoryUsage(stats);
        }
    }
}

std::uint16_t KQModelNode::GetPartGroupSize(std::uint16_t group) const {
    return group < mPartGroups.Size() ? mPartGroups[group].Size() : 0;
}

IKQDestructNode* KQModelNode::GetPart(std::uint16_t group, std::uint16_t index) const {
    if (group >= mPartGroups.Size() || index >= mPartGroups[group].Size()) return nullptr;
    KQDestructNode* part = mPartGroups[group][index];
    return part;
}

// Any state but 0 turns the groups on. The index is stored unchecked and also when the state is 0;
// an index past the count is caught by ShownGroup.
void KQModelNode::SetPartGroupState(std::uint16_t group, std::uint32_t state) {
    mUsePartGroups = state != 0 ? 1 : 0;
    mCurrentPartGroup = group;
}

// Example: with 4 groups, a part for set 1 lowers the count to 2, while groups 2 and 3 keep their
// parts in storage. A later part for set 3 raises the count to 4 and both are back.
bool KQModelNode::AddDestructPart(std::uint16_t set, KQDestructNode* part) {
    if (!part) return false;
    // Growing past the storage moves only the groups inside the count: bring back the
    // hidden ones first so that none is lost.
    if (set >= mPartGroups.Capacity()) mPartGroups.SetSize(mPartGroups.Capacity());
    // Set 0xFFFF is refused first, because set + 1 is 65536, which becomes 0 in 16 bits and would
    // ask for no groups at all.
    if (set == 0xFFFFu || !mPartGroups.SetSize(static_cast<std::uint16_t>(set + 1))) {
        delete part;
        return false;
    }
    PartGroup& group = mPartGroups[set];
    const std::uint16_t at = group.Size();
    // The same limit inside a group: a group of 65535 parts is full, as one more would wrap its
    // size to 0.
    if (at == 0xFFFFu || !group.SetSize(static_cast<std::uint16_t>(at + 1))) {
        delete part;
        return false;
    }
    group[at] = part;
    return true;
}
