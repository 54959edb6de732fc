#include "objects/vehicles/SimTurret.h"

#include <algorithm>
#include <cmath>

#include "frame/messages/VokStreamReader.h"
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

void SimTurret::Write(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mComponents.Size());
    for (std::uint32_t i = 0; i < mComponents.Size(); ++i) VokPut<float>(out, mComponents[i].mAngle);
}

void SimTurret::Read(std::istream& in) {
    VokStreamReader r(in, "SimTurret::Read");
    const auto count = r.Get<std::uint32_t>();
    if (!r.Ok()) return in.setstate(std::ios::failbit);
    if (count != mComponents.Size()) {
        r.Fail("component count", count);
        return in.setstate(std::ios::failbit);
    }
    float angles[8];
    for (std::uint32_t i = 0; i < count; ++i) {
        const float angle = r.Get<float>();
        if (r.Ok() && !std::isfinite(angle)) r.Fail("angle", i);
        if (i < 8) angles[i] = angle;
    }
    if (!r.Ok() || count > 8) return in.setstate(std::ios::failbit);
    for (std::uint32_t i = 0; i < count; ++i) {
        Component& c = mComponents[i];
        c.mAngle = c.mMinAngle < c.mMaxAngle ? std::clamp(angles[i], c.mMinAngle, c.mMaxAngle) : angles[i];
    }
}
