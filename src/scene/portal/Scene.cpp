/*
 * Owns the map's rooms, actors, lights, sky and navigation data through plain pointers and turns
 * the drawing switches into one of three views: navigation data, rooms or collision shapes. In the
 * rooms' view the sky is split into two steps: Draw takes its measures and records the camera in
 * mSkyBehindCamera, and DrawSkyBehindGeometry uses that mark up once, from whichever caller gets
 * there first. DetermineVisibility is a pass of its own that Draw does not start. Room 0 holds a
 * special place: it decides when the sky is drawn, and its lights are the ones handed out for
 * changing.
 */
#include "scene/portal/Scene.h"

#include "core/debug/KQAssert.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "scene/camera/KQCamera.h"
#include "scene/light/KQLight.h"
#include "scene/objects/KQBaseObject.h"
#include "scene/objects/KQMemoryStats.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Room.h"
#include "scene/portal/SceneDrawSettings.h"
#include "scene/sky/KQSky.h"

namespace {

Scene* gScene = nullptr;

KQPerfLabel gDetermineVisibilityLabel("BeginFrame_DetermineVisibility");
KQPerfLabel gDrawSceneLabel("Draw3DScene_DrawScene");
KQPerfLabel gDrawSkyLabel("DrawScene_DrawSkyGeometry");
KQPerfLabel gDrawRoomsLabel("DrawScene_DrawRoomGeometry");

}  // namespace

Scene* Scene::Create() {
    if (!gScene) gScene = new Scene();
    return gScene;
}

// The global is cleared before the delete, so code that runs during the teardown and asks
// Scene::Get receives null instead of a half-destroyed scene.
void Scene::Destroy() {
    Scene* scene = gScene;
    gScene = nullptr;
    delete scene;
}

Scene* Scene::Get() { return gScene; }

// Remembers whichever KQRoomLights was installed before, so the destructor can put it back.
Scene::Scene() { mPreviousRoomLights = KQRoomLights::Set(this); }

Scene::~Scene() {
    // Actors first (each leaves its room): their nodes may draw models that a room's loader
    // memory holds, which goes with the room.
    for (Actor*& actor : mActors) {
        // Every slot is nulled as soon as its object is gone, so a walk over the list during the
        // teardown meets null, which the loops in this class skip, and not a dangling pointer.
        delete actor;
        actor = nullptr;
    }
    mActors.RemoveAll();
    for (Room*& room : mRooms) {
        delete room;
        room = nullptr;
    }
    mRooms.RemoveAll();
    for (KQLight*& light : mLights) {
        delete light;
        light = nullptr;
    }
    mLights.RemoveAll();
    delete mSky;
    mSky = nullptr;
    delete mPlanningChunk;
    mPlanningChunk = nullptr;
    // Restored only while this scene is still the installed one; otherwise a provider set later
    // would be displaced.
    if (KQRoomLights::Get() == this) KQRoomLights::Set(mPreviousRoomLights);
}

void Scene::AddRoom(Room* room) {
    if (!KQVERIFY(room)) return;
    // The index is taken before Add, so it equals the slot the room is about to fill: the first
    // room gets 0, the third gets 2. No method removes a single room, so these indices hold until
    // the scene goes.
    room->SetIndex(mRooms.Size());
    mRooms.Add(room);
    room->SetScene(this);
}

Room* Scene::GetRoom(std::uint32_t index) const {
    if (!KQVERIFY(index < mRooms.Size())) return nullptr;
    return mRooms[index];
}

Actor* Scene::CreateActor(std::int32_t userValue) {
    Actor* actor = new Actor(userValue);
    mActors.Add(actor);
    return actor;
}

void Scene::AddActor(Actor* actor) {
    if (actor) mActors.Add(actor);
}

std::int32_t Scene::DestroyActor(Actor* actor) {
    // A null actor takes the same way out as one that is not listed, and nothing is deleted.
    const std::int32_t at = actor ? mActors.Find(actor) : -1;
    if (at < 0) return -1;
    // Fills the gap from the end instead of shifting the list: with five actors, destroying the
    // one at 1 moves the actor from 4 to 1 and returns 1. Indices kept by callers may therefore
    // name another actor afterwards.
    const std::uint32_t last = mActors.Size() - 1;
    if (static_cast<std::uint32_t>(at) != last) mActors[static_cast<std::uint32_t>(at)] = mActors[last];
    mActors.RemoveAt(last);
    // Deleted after the list has let go of it, so its destructor runs with the scene no longer
    // listing it.
    delete actor;
    return at;
}

void Scene::AddLight(KQLight* light) {
    if (light) mLights.Add(light);
}

void Scene::SetSky(KQSky* sky) {
    // Setting the same sky again must stop here, or the delete below would free the object that is
    // about to be kept. Null is accepted and leaves the scene without a sky.
    if (sky == mSky) return;
    delete mSky;
    mSky = sky;
}

void Scene::SetPlanningChunk(IKQPlanningChunk* chunk) {
    // The same guard as in SetSky: without it, passing the current data would delete it and keep
    // the pointer.
    if (chunk == mPlanningChunk) return;
    delete mPlanningChunk;
    mPlanningChunk = chunk;
}

void Scene::Draw(KQCamera* camera) {
    if (!KQVERIFY(camera)) return;
    KQPixEvent event("Scene::Draw");
    KQPerfScope scope(gDrawSceneLabel);
    if (KQRenderer::Get()) {
        const KQViewportRect& view = camera->GetViewport();
        KQRenderer::Get()->SetViewport(static_cast<std::uint32_t>(view.x), static_cast<std::uint32_t>(view.y),
                               static_cast<std::uint32_t>(view.width), static_cast<std::uint32_t>(view.height));
    }
    const KQSceneDrawSettings& settings = gSceneDrawSettings;
    // One switch among the navigation and collision views is enough to leave the rooms' view.
    const bool roomView = !settings.drawNavMesh && !settings.AnyCollisionView();
    // In the rooms' view the sky is drawn behind the first room's static geometry, which
    // covers much of the screen: its pixels there would be painted over anyway.
    const bool skyBehind = roomView && settings.drawRoomGeometry && mRooms.Size() > 0 && mRooms[0] &&
                           mRooms[0]->GetScene() == this;
    {
        KQPerfScope skyScope(gDrawSkyLabel);
        if (settings.drawSkyGeometry && mSky) {
            // The sky draws at once, before the rooms accumulate anything.
            KQAccumulator* accumulator = camera->GetAccumulator();
            // Taken off only for the sky and put back below, because the rooms need the camera's
            // own accumulator.
            camera->SetAccumulator(nullptr);
            if (skyBehind) {
                mSky->DrawMeasures(camera);
                // The camera itself is the mark, so a call for a different camera leaves the sky
                // pending for this one.
                mSkyBehindCamera = camera;
            } else {
                mSky->Draw(camera);
            }
            camera->SetAccumulator(accumulator);
        }
    }
    // Navigation comes before the collision views when both are switched on. Without navigation
    // data only the sky is seen.
    if (settings.drawNavMesh) {
        if (mPlanningChunk) mPlanningChunk->Draw(camera);
        return;
    }
    if (roomView) {
        {
            KQPerfScope roomScope(gDrawRoomsLabel);
            // The count is read again before each room.
            for (std::uint32_t i = 0; i < mRooms.Size(); ++i) {
                Room* room = mRooms[i];
                if (!room) continue;
                // Each room is updated and drawn before the next one is touched, both times for
                // the same camera.
                room->UpdateRoom(camera);
                room->Draw(camera, kRoomRender_All);
            }
        }
        // A first room that drew no static geometry leaves the sky to be drawn here.
        DrawSkyBehindGeometry(camera);
        return;
    }
    // Reached only with a collision switch on and the navigation view off.
    for (std::uint32_t i = 0; i < mRooms.Size(); ++i) {
        if (Room* room = mRooms[i]) {
            // The arguments go spheres, boxes, cylinders, while the settings declare boxes first.
            // All are bool, so a swapped pair would still compile.
            room->DrawCollision(camera, settings.drawCollisionChunks, settings.drawLowCollisionChunks,
                                settings.drawCollisionSpheres, settings.drawCollisionBoxes,
                                settings.drawCollisionCylinders);
        }
    }
}

void Scene::DrawSkyBehindGeometry(KQCamera* camera) {
    if (!camera || camera != mSkyBehindCamera) return;
    // Cleared before drawing, which limits the sky to one drawing per mark: the closing call in
    // Draw does nothing if a room has already asked for it.
    mSkyBehindCamera = nullptr;
    if (!mSky) return;
    KQPerfScope skyScope(gDrawSkyLabel);
    KQAccumulator* accumulator = camera->GetAccumulator();
    camera->SetAccumulator(nullptr);
    mSky->DrawBehindScene(camera);
    camera->SetAccumulator(accumulator);
}

void Scene::DetermineVisibility(KQCamera* camera) {
    KQPerfScope scope(gDetermineVisibilityLabel);
    for (std::uint32_t i = 0; i < mRooms.Size(); ++i) {
        if (Room* room = mRooms[i]) room->DetermineVisibility(camera);
    }
}

void Scene::AddMemoryUsage(KQMemoryStats* stats) const {
    if (!stats) return;
    KQMemoryStats& level = stats[kMemoryBlock_Level];
    // An empty list counts its reserved slots.
    auto listBytes = [](std::uint32_t size, std::uint32_t capacity) { return 4u * (size ? size : capacity); };
    level.mBytes += static_cast<std::uint32_t>(sizeof(Scene));
    // A list entry counts as four bytes whatever the pointer size: three rooms add 12 bytes, an
    // empty list with four reserved slots adds 16.
    level.mBytes += listBytes(mRooms.Size(), mRooms.Capacity()) + listBytes(mLights.Size(), mLights.Capacity()) +
                    listBytes(mActors.Size(), mActors.Capacity());
    for (const KQLight* light : mLights) {
        if (light) level.mBytes += light->GetMemorySize();
    }
    // Rooms and actors get the whole array because they choose their buckets themselves; the
    // lights above go to the level's bucket.
    for (const Room* room : mRooms) {
        if (room) room->AddMemoryUsage(stats);
    }
    for (const Actor* actor : mActors) {
        if (actor) actor->AddMemoryUsage(stats);
    }
    if (mPlanningChunk) level.mOther[0] += mPlanningChunk->GetMemorySize();
}

// Hands out the address of the light's own colour, so a write through it changes room 0's light
// directly. Null when there is no room, the first slot is empty or the room has no such light.
KQColor* Scene::GetAmbientColor() {
    Room* room = mRooms.Size() ? mRooms[0] : nullptr;
    KQLight* light = room ? room->GetAmbientLight() : nullptr;
    return light ? const_cast<KQColor*>(&light->GetColor()) : nullptr;
}

KQColor* Scene::GetSunColor() {
    Room* room = mRooms.Size() ? mRooms[0] : nullptr;
    KQLight* light = room ? room->GetSunLight() : nullptr;
    return light ? const_cast<KQColor*>(&light->GetColor()) : nullptr;
}

KQVector3* Scene::GetSunDirection() {
    Room* room = mRooms.Size() ? mRooms[0] : nullptr;
    KQLight* light = room ? room->GetSunLight() : nullptr;
    return light ? const_cast<KQVector3*>(&light->GetDirection()) : nullptr;
}

// Follows the current room, not room 0, and is read-only.
const KQColor* Scene::GetCurrentAmbientColor() {
    Room* room = Room::GetCurrentRoom();
    KQLight* light = room ? room->GetAmbientLight() : nullptr;
    return light ? &light->GetColor() : nullptr;
}
