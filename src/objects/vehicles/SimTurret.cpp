#include "objects/vehicles/SimTurret.h"

#include "scene/node/KQNode.h"

std::uint32_t SimTurret::AddComponent(KQNode* node, const KQVector3& axis) {
    Component component;
    component.mNode = node;
    component.mAxis = axis;
    mComponents.Add(component);
    return mComponents.Size() - 1;
}

KQNode* SimTurret::GetComponentNode(std::uint32_t index) const {
    return index < mComponents.Size() ? mComponents[index].mNode : nullptr;
}

void SimTurret::SetComponentSpeed(std::uint32_t index, float radiansPerSecond) {
    if (index < mComponents.Size()) mComponents[index].mSpeed = radiansPerSecond;
}

void SimTurret::SetComponentLimits(std::uint32_t index, float minAngle, float maxAngle) {
    if (index >= mComponents.Size()) return;
    mComponents[index].mMinAngle = minAngle;
    mComponents[index].mMaxAngle = maxAngle;
}

void SimTurret::ComputeRestPose() {
    for (std::uint32_t i = 0; i < mComponents.Size(); ++i) {
        Component& component = mComponents[i];
        if (component.mNode) component.mRestRotation = component.mNode->GetLocalTransform().GetRotation();
    }
}
