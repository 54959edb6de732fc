/*
 * Holds the contents of one room and draws them in a fixed order. Render makes the room current,
 * gives the chosen occluders to the draw camera, then draws static geometry, actors, shadows and
 * near field, and at the end clears the occluders and restores the previous room. Static and
 * foliage nodes come either from lists of pointers or from packed vectors, and the count and get
 * methods hide which one is in use. DetermineVisibility stamps actors, and DrawActorList skips
 * those that are not visible, so the stamping has to come before the drawing.
 */
#include "scene/portal/Room.h"

#include <algorithm>
#include <utility>

#include "core/debug/KQAssert.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQLightSet.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "scene/camera/KQAccumulator.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/model/KQModel.h"
#include "scene/node/KQNode.h"
#include "scene/node/KQStaticNode.h"
#include "scene/objects/KQBaseObject.h"
#include "scene/objects/KQMemoryStats.h"
#include "scene/occluder/KQOccluder.h"
#include "scene/portal/Actor.h"
#include "scene/portal/KQStaticFoliageNode.h"
#include "scene/portal/RoomNearField.h"
#include "scene/portal/RoomShadows.h"
#include "scene/portal/Scene.h"
#include "scene/portal/SceneDrawSettings.h"
#include "scene/portal/SceneSun.h"

namespace {

KQPerfLabel gProcessOccludersLabel("DrawScene_ProcessOccluders");
KQPerfLabel gStaticGeometryLabel("DrawScene_DrawStaticGeometry");
KQPerfLabel gStaticNodesLabel("DrawStaticGeometry_DrawStaticNodes");
KQPerfLabel gFoliageNodesLabel("DrawStaticGeometry_DrawFoliageNodes");
KQPerfLabel gActorGeometryLabel("DrawScene_DrawActorGeometry");
KQPerfLabel gCharacterActorLabel("DrawActorGeometry_DrawCharacterActor");
KQPerfLabel gNonCharacterActorLabel("DrawActorGeometry_DrawNonCharacterActor");
KQPerfLabel gShadowsLabel("DrawScene_DrawShadows");

constexpr std::uint32_t kStaticSphereColor = 0xFFFF0000u;
constexpr std::uint32_t kNodeSphereColor = 0xFF0000FFu;
constexpr std::uint32_t kModelSphereColor = 0xFF00FFFFu;

KQDebugCamera DebugCameraOf(const KQCamera* camera) { return camera->GetDebugCamera(); }

// The model's sphere carried into the node's world space, in red.
void DrawModelSphere(KQCamera* camera, const KQModel* model, const KQTransform& transform, std::uint32_t color) {
    if (!KQRenderer::Get() || !model) return;
    const KQBoundingSphere sphere = KQWorldSphere(model->GetBoundingSphere(), transform);
    KQRenderer::Get()->DebugDrawSphere(DebugCameraOf(camera), sphere.GetCenter(), sphere.GetRadius(), color, KQTransform());
}

// Spheres of an actor's node tree: every node at the chosen depth (all of them with -1).
void DrawNodeSpheres(KQCamera* camera, KQNode* node, std::int32_t depth) {
    if (!KQRenderer::Get() || !node) return;
    // With a level of 2 only nodes two steps below the root are drawn, since depth grows by one
    // for each step down. With -1 every node matches and depth is not advanced.
    const std::int32_t level = gSceneDrawSettings.drawActorNodeLevel;
    if (level == -1 || level == depth) {
        const KQBoundingSphere& sphere = node->GetBoundingSphere();
        KQRenderer::Get()->DebugDrawSphere(DebugCameraOf(camera), sphere.GetCenter(), sphere.GetRadius(), kNodeSphereColor,
                                   KQTransform());
        const std::int32_t type = node->GetType();
        IKQModel* model = node->GetModel();
        if (model && (type == kObjectType_CharacterNode || type == kObjectType_ItemNode ||
                      type == kObjectType_ModelNode)) {
            const KQBoundingSphere world = KQWorldSphere(model->GetBoundingSphere(), node->GetWorldTransform());
            KQRenderer::Get()->DebugDrawSphere(DebugCameraOf(camera), world.GetCenter(), world.GetRadius(), kModelSphereColor,
                                       KQTransform());
        }
    }
    const std::int32_t next = level == -1 ? depth : depth + 1;
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i) {
        IKQNode* child = node->GetChild(i);
        if (child) DrawNodeSpheres(camera, child->GetNode(), next);
    }
}

// 4 bytes an element; an empty list counts its reserved slots.
std::uint32_t ListBytes(std::uint32_t size, std::uint32_t capacity) { return 4u * (size ? size : capacity); }

}  // namespace

Room* Room::GetCurrentRoom() { return KQGetCurrentRoom(); }

Room::Room() {
    mAmbientLight = new KQLight();
    mAmbientLight->SetName("Ambient");
    mAmbientLight->SetType(kLightAmbient);
    mAmbientLight->SetColor(KQColor(1.0f, 1.0f, 1.0f, 1.0f));
    mAmbientLight->SetOwnerRoom(this);
    mSunLight = new KQLight();
    mSunLight->SetName("Directional");
    mSunLight->SetType(kLightDirectional);
    // A black sun adds no light, so a new room is lit by its white ambient light until a sun
    // colour is set.
    mSunLight->SetColor(KQColor(0.0f, 0.0f, 0.0f, 1.0f));
    mSunLight->SetDirection(KQVector3(0.0f, 0.0f, -1.0f));
    mSunLight->SetOwnerRoom(this);
}

Room::~Room() {
    // Keeps the current-room pointer from outliving the room.
    if (KQGetCurrentRoom() == this) KQSetCurrentRoom(nullptr);
    for (KQStaticNode*& node : mStaticNodes) {
        delete node;
        node = nullptr;
    }
    for (KQStaticFoliageNode*& node : mFoliageNodes) {
        delete node;
        node = nullptr;
    }
    for (KQOccluder*& occluder : mOccluders) {
        delete occluder;
        occluder = nullptr;
    }
    KQDeleteNearFieldNodes(mNearFieldNodes);
    // The actors survive; they only leave the room.
    while (!mActors.IsEmpty()) {
        Actor* actor = *mActors.Begin();
        // The loop ends only when the list is empty, so it relies on SetRoom(nullptr) taking the
        // actor out of mActors. An entry that is null or already names another room is unlinked
        // directly, and that actor's room is left untouched.
        if (actor && actor->GetRoom() == this) {
            actor->SetRoom(nullptr);
        } else {
            mActors.RemoveHead();
        }
    }
    // Of the lights, the destructor deletes just these two. The map, shadow and dynamic lists hold
    // plain pointers whose lights are not freed here.
    delete mAmbientLight;
    delete mSunLight;
}

void Room::AddStaticNode(KQStaticNode* node) {
    if (node) mStaticNodes.Add(node);
}

void Room::AddFoliageNode(KQStaticFoliageNode* node) {
    if (node) mFoliageNodes.Add(node);
}

void Room::AddNearFieldNode(KQNearFieldNode* node) {
    if (node) mNearFieldNodes.Add(node);
}

void Room::AddOccluder(KQOccluder* occluder) {
    if (occluder) mOccluders.Add(occluder);
}

std::uint32_t Room::GetStaticNodeCount() const {
    // Once SetPackedNodes has run, only the packed vector is counted and reached; nodes in the
    // pointer list are then no longer drawn, though the destructor still deletes them.
    return mHasPackedNodes ? static_cast<std::uint32_t>(mPackedStaticNodes.size()) : mStaticNodes.Size();
}

KQStaticNode* Room::GetStaticNode(std::uint32_t index) {
    if (index >= GetStaticNodeCount()) return nullptr;
    // In packed mode the result points into the vector, so it must not be deleted, nor kept across
    // another SetPackedNodes.
    return mHasPackedNodes ? &mPackedStaticNodes[index] : mStaticNodes[index];
}

std::uint32_t Room::GetFoliageNodeCount() const {
    return mHasPackedNodes ? static_cast<std::uint32_t>(mPackedFoliageNodes.size()) : mFoliageNodes.Size();
}

KQStaticFoliageNode* Room::GetFoliageNode(std::uint32_t index) {
    if (index >= GetFoliageNodeCount()) return nullptr;
    return mHasPackedNodes ? &mPackedFoliageNodes[index] : mFoliageNodes[index];
}

void Room::SetPackedNodes(std::vector<KQStaticNode>&& statics, std::vector<KQStaticFoliageNode>&& foliage,
                          std::unique_ptr<IKQLoaderMemoryHandle> memory) {
    // Set even when both vectors are empty, so a room packed with no nodes reports zero rather
    // than falling back to the pointer lists.
    mHasPackedNodes = true;
    mLoaderMemory = std::move(memory);
    mPackedStaticNodes = std::move(statics);
    mPackedFoliageNodes = std::move(foliage);
}

void Room::AddActor(Actor* actor) {
    if (actor) mActors.AddTail(actor);
}

void Room::RemoveActor(Actor* actor) {
    KQListIter<Actor*> at = mActors.Find(actor);
    // An actor that is not in the list is ignored, so removing one twice does no harm.
    if (!at.AtEnd()) mActors.Remove(at);
}

void Room::AddMapLight(KQLight* light, bool setOwner) {
    if (!light) return;
    mMapLights.Add(light);
    // With setOwner false the light is listed here but keeps the owner room it had, which lets one
    // light be listed by several rooms. The shadow and dynamic versions work the same way.
    if (setOwner) light->SetOwnerRoom(this);
}

void Room::AddShadowLight(KQLight* light, bool setOwner) {
    if (!light) return;
    mShadowLights.Add(light);
    if (setOwner) light->SetOwnerRoom(this);
}

void Room::AddDynamicLight(KQLight* light, bool setOwner) {
    if (!light) return;
    mDynamicLights.Add(light);
    if (setOwner) light->SetOwnerRoom(this);
}

void Room::RemoveDynamicLight(KQLight* light) {
    const std::int32_t at = mDynamicLights.Find(light);
    if (at >= 0) mDynamicLights.RemoveAt(static_cast<std::uint32_t>(at));
}

void Room::SetAmbientLight(KQLight* light) {
    // Without this test, setting the light already held would delete it and then store the dead
    // pointer. Null is accepted and leaves the room without an ambient light, so readers of the
    // member must test it.
    if (light == mAmbientLight) return;
    delete mAmbientLight;
    mAmbientLight = light;
    if (light) light->SetOwnerRoom(this);
}

void Room::SetSunLight(KQLight* light) {
    // Guards against deleting the light that is about to be kept, as in SetAmbientLight.
    if (light == mSunLight) return;
    delete mSunLight;
    mSunLight = light;
    if (light) light->SetOwnerRoom(this);
}

// Picks up to six occluders in two steps: a ranking by solid angle seen from the camera, then the
// removal of those hidden behind another pick. The result is packed at the front of the array, and
// entries past the returned count are not written.
std::uint32_t Room::ChooseOccluders(KQCamera* camera, KQOccluder* out[6]) {
    KQOccluder* best[6] = {};
    float bestAngle[6] = {};
    const KQVector3& eye = camera->GetPosition();
    for (KQOccluder* occluder : mOccluders) {
        if (!occluder) continue;
        if (camera->TestBox(occluder->GetBoundingBox()) == kCull_Outside) continue;
        const float angle = occluder->GetSolidAngle(eye);
        // The last slot holds the smallest ranked angle, so anything below it cannot enter.
        if (bestAngle[5] > angle) continue;
        // Strictly larger: of equal solid angles the earlier occluder keeps its place.
        for (int k = 0; k < 6; ++k) {
            // With angles 5, 3, 0, 0, 0, 0 and a new 4, slot 1 is the first one beaten; the 3
            // moves to slot 2 and the 4 takes its place. Empty slots hold 0 and the test is
            // strict, so an occluder with a solid angle of 0 is not picked.
            if (angle > bestAngle[k]) {
                for (int m = 5; m > k; --m) {
                    best[m] = best[m - 1];
                    bestAngle[m] = bestAngle[m - 1];
                }
                best[k] = occluder;
                bestAngle[k] = angle;
                break;
            }
        }
    }
    for (int k = 0; k < 6; ++k) {
        if (!best[k]) continue;
        // The planes are built for this camera before the hidden tests below are made with them.
        // Larger occluders go first, and one that was already dropped is skipped, so it can no
        // longer remove others.
        best[k]->BuildPlanes(*camera);
        for (int l = 0; l < 6; ++l) {
            if (l != k && best[k] && best[l] && best[k]->IsBoxHidden(best[l]->GetBoundingBox())) best[l] = nullptr;
        }
    }
    std::uint32_t count = 0;
    for (KQOccluder* occluder : best) {
        if (occluder) out[count++] = occluder;
    }
    return count;
}

void Room::Render(KQCamera* cullCamera, KQCamera* drawCamera, std::uint32_t flags) {
    if (!KQVERIFY(drawCamera)) return;
    // Nesting is allowed only within the same room; a render started while another room is current
    // trips this assert.
    KQASSERT(KQGetCurrentRoom() == nullptr || KQGetCurrentRoom() == this);
    Room* const previous = KQGetCurrentRoom();
    KQSetCurrentRoom(this);
    const KQSceneDrawSettings& settings = gSceneDrawSettings;

    KQOccluder* chosen[6] = {};
    std::uint32_t chosenCount = 0;
    if (settings.useOccluders) {
        KQPerfScope scope(gProcessOccludersLabel);
        chosenCount = ChooseOccluders(drawCamera, chosen);
        // The occluders stay on the draw camera through geometry, actors, shadows and near field,
        // and come off only after the last of these.
        for (std::uint32_t i = 0; i < chosenCount; ++i) drawCamera->AddOccluder(chosen[i]);
    }

    if (settings.drawRoomGeometry && (flags & kRoomRender_StaticGeometry)) {
        KQPixEvent event("DrawStaticGeometry");
        KQPerfScope scope(gStaticGeometryLabel);
        DrawStaticGeometry(cullCamera, drawCamera, flags);
        // The sky belongs to the static pass: a render without that flag, or with room geometry
        // switched off, does not draw it from here.
        if (mScene) mScene->DrawSkyBehindGeometry(drawCamera);
    }

    if ((flags & kRoomRender_Actors) && settings.drawActorGeometry) {
        KQPixEvent event("DrawActorGeometry");
        KQPerfScope scope(gActorGeometryLabel);
        DrawActorList(drawCamera);
    }

    if (flags & kRoomRender_Shadows) {
        KQPixEvent event("RenderShadows");
        KQPerfScope scope(gShadowsLabel);
        KQRenderRoomShadows(*this, drawCamera);
    }

    // Each render makes exactly one of these two calls, after the shadows and before the near
    // field, so the grass is drawn in the state chosen here.
    if (flags & kRoomRender_EndAccumulating) {
        drawCamera->EndAccumulating();
    } else {
        drawCamera->BeginAccumulating();
    }

    if ((flags & kRoomRender_NearField) && settings.drawNearField) DrawNearField(drawCamera);

    // The setting is read a second time here, so it must not change during a render, or the adding
    // and clearing of occluders would no longer pair up.
    if (settings.useOccluders) {
        KQPerfScope scope(gProcessOccludersLabel);
        drawCamera->ClearOccluders();
        if (settings.drawOccluders) {
            for (std::uint32_t i = 0; i < chosenCount; ++i) chosen[i]->DebugDraw(*drawCamera);
        }
    }
    // A nested render of the same room (the projected shadows) leaves it current for the outer one.
    KQSetCurrentRoom(previous);
}

void Room::DrawStaticGeometry(KQCamera* cullCamera, KQCamera* drawCamera, std::uint32_t flags) {
    const KQSceneDrawSettings& settings = gSceneDrawSettings;
    KQLightSet* set = KQRenderer::Get() ? &KQRenderer::Get()->GetLightSet() : nullptr;
    const bool lights = (flags & kRoomRender_Lights) != 0;
    if (lights) {
        if (set) {
            // Shadow lights enter as room lights and dynamic lights as pixel lights. Map lights
            // are not added here; for foliage, ChooseLights reads them itself.
            for (KQLight* light : mShadowLights) set->AddRoomLight(light);
            for (KQLight* light : mDynamicLights) set->AddPixelLight(light);
        }
        if (mSunLight) KQSetSceneSun(mSunLight->GetDirection(), mSunLight->GetColor());
    }
    {
        KQPixEvent event("DrawStaticNodes");
        KQPerfScope scope(gStaticNodesLabel);
        const std::uint32_t count = GetStaticNodeCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            // An index of -1 draws all nodes. It is tested before the cast, because -1 as an
            // unsigned number would match no index and nothing would be drawn.
            if (settings.drawStaticNodeNdx != -1 && static_cast<std::uint32_t>(settings.drawStaticNodeNdx) != i) continue;
            KQStaticNode* node = GetStaticNode(i);
            if (!node) continue;
            node->Draw(cullCamera, drawCamera);
            if (settings.drawStaticNodeSpheres) DrawModelSphere(drawCamera, node->GetModel(), node->GetTransform(), kStaticSphereColor);
        }
    }
    // Uses the same condition as the adding above, so each light added for the static nodes is
    // taken out again before the foliage adds its own.
    if (lights && set) {
        for (KQLight* light : mDynamicLights) set->RemovePixelLight(light);
        for (KQLight* light : mShadowLights) set->RemoveRoomLight(light);
    }
    {
        // Foliage is lit by its own choice of lights, not the room's.
        KQPixEvent event("DrawFoliageNodes");
        KQPerfScope scope(gFoliageNodesLabel);
        const std::uint32_t count = GetFoliageNodeCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (settings.drawStaticFoliageNodeNdx != -1 &&
                static_cast<std::uint32_t>(settings.drawStaticFoliageNodeNdx) != i)
                continue;
            KQStaticFoliageNode* node = GetFoliageNode(i);
            if (!node) continue;
            node->Draw(cullCamera, drawCamera);
            if (settings.drawStaticFoliageNodeSpheres) {
                DrawModelSphere(drawCamera, node->GetModel(), node->GetTransform(), kStaticSphereColor);
            }
        }
    }
}

void Room::DrawActorList(KQCamera* drawCamera) {
    const KQSceneDrawSettings& settings = gSceneDrawSettings;
    std::int32_t position = 0;
    // The position advances for null and hidden actors too, so drawActorNodeNdx names a place in
    // the list and not the nth actor drawn.
    for (KQListIter<Actor*> it = mActors.Begin(); !it.AtEnd(); ++it, ++position) {
        Actor* actor = *it;
        if (!actor) continue;
        if (settings.drawActorNodeNdx != -1 && settings.drawActorNodeNdx != position) continue;
        if (!actor->IsVisible() || !actor->GetNode()) continue;
        {
            // The memory block only chooses which timing label the draw is counted under; the draw
            // call is the same for both kinds.
            const bool character = actor->GetNode()->GetMemoryBlock() == kMemoryBlock_Character;
            KQPerfScope scope(character ? gCharacterActorLabel : gNonCharacterActorLabel);
            actor->Draw(drawCamera);
        }
        if (settings.drawActorSpheres) DrawNodeSpheres(drawCamera, actor->GetNode(), 0);
    }
}

void Room::DrawNearField(KQCamera* drawCamera) {
    // A room without an ambient light starts from opaque black, so its grass gets only the extra
    // ambient.
    KQColor color = mAmbientLight ? mAmbientLight->GetColor() : KQColor(0.0f, 0.0f, 0.0f, 1.0f);
    color.r += mExtraAmbient.r;
    color.g += mExtraAmbient.g;
    color.b += mExtraAmbient.b;
    // Clamped after the sum, because two valid colours can exceed the range: 0.8 + 0.5 gives 1.3,
    // which is held to 1. Alpha takes no extra ambient.
    color.r = std::clamp(color.r, 0.0f, 1.0f);
    color.g = std::clamp(color.g, 0.0f, 1.0f);
    color.b = std::clamp(color.b, 0.0f, 1.0f);
    color.a = std::clamp(color.a, 0.0f, 1.0f);
    KQDrawNearFieldNodes(mNearFieldNodes, color, drawCamera);
}

void Room::DetermineVisibility(KQCamera* camera) {
    if (!camera || !mScene) return;
    for (KQListIter<Actor*> it = mActors.Begin(); !it.AtEnd(); ++it) {
        Actor* actor = *it;
        KQNode* node = actor ? actor->GetNode() : nullptr;
        // Actors already visible are skipped, so calls with several cameras under one stamp add
        // up: an actor seen by any of them stays visible.
        if (!node || node->GetStateFlag() || actor->IsVisible()) continue;
        if (!camera->IsSphereOutside(node->GetBoundingSphere())) {
            // Visibility is a stamp compared through the scene and not a flag, so nothing here has
            // to reset the actors that were not seen.
            actor->SetVisibleStamp(static_cast<std::int32_t>(mScene->GetVisibleStamp()));
        }
    }
}

void Room::DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool cylinders) {
    KQCollisionDrawFlags flags;
    flags.chunks = chunks;
    flags.lowChunks = lowChunks;
    flags.spheres = spheres;
    flags.boxes = boxes;
    flags.cylinders = cylinders;
    // Nodes take the choices as one struct, while actors take them as separate values. No
    // visibility test is made, so hidden actors are drawn too.
    for (std::uint32_t i = 0; i < GetStaticNodeCount(); ++i) {
        if (KQStaticNode* node = GetStaticNode(i)) node->DrawCollision(camera, flags);
    }
    for (std::uint32_t i = 0; i < GetFoliageNodeCount(); ++i) {
        if (KQStaticFoliageNode* node = GetFoliageNode(i)) node->DrawCollision(camera, flags);
    }
    for (KQListIter<Actor*> it = mActors.Begin(); !it.AtEnd(); ++it) {
        Actor* actor = *it;
        if (actor && actor->GetNode()) actor->DrawCollision(camera, chunks, lowChunks, spheres, boxes, cylinders);
    }
}

std::int32_t Room::CoverLevel(float value) {
    // The bounds are exclusive: 0.66 gives 2 and 0.67 gives 3, 0.2 gives 1, and zero or a negative
    // value gives 0.
    if (value > 0.66f) return 3;
    if (value > 0.33f) return 2;
    if (value > 0.0f) return 1;
    return 0;
}

void Room::GetNearFieldCover(const KQVector3& position, std::int32_t& heightLevel, std::int32_t& densityLevel) const {
    // Both start at zero, so the levels are 0 if the query leaves them unchanged.
    float height = 0.0f;
    float density = 0.0f;
    KQNearFieldCover(mNearFieldNodes, position, height, density);
    heightLevel = CoverLevel(height);
    densityLevel = CoverLevel(density);
}

bool Room::IsVisible() const {
    // A room without a scene has nothing to compare its stamp with and counts as not visible.
    return mScene && mScene->IsVisibleStamp(static_cast<std::uint32_t>(mVisibleStamp));
}

void Room::AddMemoryUsage(KQMemoryStats* stats) const {
    if (!stats) return;
    std::uint32_t& level = stats[kMemoryBlock_Level].mBytes;
    level += static_cast<std::uint32_t>(sizeof(Room));
    level += ListBytes(mStaticNodes.Size(), mStaticNodes.Capacity()) +
             ListBytes(mFoliageNodes.Size(), mFoliageNodes.Capacity()) +
             ListBytes(mOccluders.Size(), mOccluders.Capacity()) + ListBytes(mMapLights.Size(), mMapLights.Capacity()) +
             ListBytes(mShadowLights.Size(), mShadowLights.Capacity()) +
             ListBytes(mDynamicLights.Size(), mDynamicLights.Capacity());
    // These loops cover only nodes held by pointer. Packed nodes are added further down by the
    // capacity of their vectors, so reserved but unused places count as well.
    for (const KQStaticNode* node : mStaticNodes) {
        if (node) level += node->GetMemorySize();
    }
    for (const KQStaticFoliageNode* node : mFoliageNodes) {
        if (node) level += node->GetMemorySize();
    }
    for (const KQOccluder* occluder : mOccluders) {
        if (occluder) level += occluder->GetMemorySize();
    }
    level += 8;  // the actor list
    if (mAmbientLight) level += mAmbientLight->GetMemorySize();
    if (mSunLight) level += mSunLight->GetMemorySize();
    level += static_cast<std::uint32_t>(mPackedStaticNodes.capacity() * sizeof(KQStaticNode) +
                                        mPackedFoliageNodes.capacity() * sizeof(KQStaticFoliageNode));
    // Near-field nodes and their list are booked under the grass block, so they do not appear in
    // the level total.
    stats[kMemoryBlock_Grass].mBytes += ListBytes(mNearFieldNodes.Size(), mNearFieldNodes.Capacity()) +
                                        KQNearFieldMemorySize(mNearFieldNodes);
}
