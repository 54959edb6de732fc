#include "scene/portal/Actor.h"

#include "core/debug/KQAssert.h"
#include "render/KQLightSet.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/model/KQModel.h"
#include "scene/node/KQNode.h"
#include "scene/objects/KQBaseObject.h"
#include "scene/objects/KQMemoryStats.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneDrawSettings.h"
#include "scene/portal/SceneSun.h"

namespace {

// What a transform getter answers when the node is missing (after the assertion).
KQTransform& ScratchTransform() {
    static KQTransform scratch;
    scratch = KQTransform();
    return scratch;
}

}  // namespace

Actor::Actor(std::int32_t userValue) : mUserValue(userValue) {}

Actor::~Actor() {
    SetRoom(nullptr);
    delete mNode;
    mNode = nullptr;
}

void Actor::Hide() {
    if (KQVERIFY(mNode != NULL)) mNode->SetStateFlag(true);
}

void Actor::Show() {
    if (KQVERIFY(mNode != NULL)) mNode->SetStateFlag(false);
}

KQTransform& Actor::GetTransform() {
    if (!KQVERIFY(mNode != NULL && "Must set actor's node first")) return ScratchTransform();
    return mNode->GetLocalTransform();
}

const KQTransform& Actor::GetTransform() const {
    if (!KQVERIFY(mNode != NULL && "Must set actor's node first")) return ScratchTransform();
    return static_cast<const KQNode*>(mNode)->GetLocalTransform();
}

void Actor::SetTransform(const KQTransform& transform) {
    if (KQVERIFY(mNode != NULL && "Must set actor's node first")) mNode->SetLocalTransform(transform);
}

IKQNode* Actor::GetNodeInterface() const { return mNode ? mNode->GetInterface() : nullptr; }

void Actor::SetNodeInterface(IKQNode* node) { mNode = node ? node->GetNode() : nullptr; }

void Actor::SetRoom(Room* room) {
    if (room == mRoom) return;
    if (mRoom) mRoom->RemoveActor(this);
    if (room) room->AddActor(this);
    mRoom = room;
}

const KQString& Actor::GetRoomName() const {
    static const KQString none;
    if (!KQVERIFY(mRoom)) return none;
    return mRoom->GetName();
}

bool Actor::IsVisible() const {
    if (!mRoom || !mRoom->GetScene()) return false;
    return mRoom->GetScene()->IsVisibleStamp(static_cast<std::uint32_t>(mVisibleStamp));
}

bool Actor::Draw(KQCamera* camera) {
    if (!KQVERIFY(mNode)) return true;
    mNode->UpdateBounds();
    KQLight* sun = mRoom ? mRoom->GetSunLight() : nullptr;
    if (sun) {
        KQColor color = sun->GetColor();
        if (mSunBlock > 0.0f) {
            const float dim = 1.0f - mSunBlock * gSceneDrawSettings.maxSunBlockAtten;
            color = KQColor(color.r * dim, color.g * dim, color.b * dim, color.a * dim);
        }
        KQSetSceneSun(sun->GetDirection(), color);
    }
    mNode->Draw(camera);
    if (sun && mSunBlock > 0.0f) KQSetSceneSun(sun->GetDirection(), sun->GetColor());
    return true;
}

bool Actor::DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool cylinders) {
    if (!KQVERIFY(mNode)) return true;
    mNode->UpdateBounds();
    mNode->DrawCollision(camera, chunks, lowChunks, spheres, boxes, cylinders);
    return true;
}

void Actor::AddMemoryUsage(KQMemoryStats* stats) const {
    if (!stats) return;
    const std::int32_t block = mNode ? mNode->GetMemoryBlock() : kMemoryBlock_Tree;
    stats[KQMemoryStatsBucket(block)].mBytes += static_cast<std::uint32_t>(sizeof(Actor));
    if (mNode) mNode->AddMemoryUsage(stats);
}

bool Actor::ReadName(std::istream& in) {
    KQString name;
    KQString::ReadBinary(in, name);
    if (!in) return false;
    mName = name;
    return true;
}

bool Actor::WriteName(std::ostream& out) const {
    KQString::WriteBinary(out, mName);
    return static_cast<bool>(out);
}
