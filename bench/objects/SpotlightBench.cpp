// 20 searchlights on the sample map's static world tracking one soldier, each run once a
// frame of 0.1 s (so each casts its visibility ray every frame, and turns its lamp after
// him as he walks a circle); beside the same 20 rays cast straight into the scene (the
// searchlights' own work over their rays).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "core/math/KQLine3.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/soldier/SimHuman.h"
#include "objects/mapobjects/SimSpotlight.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Room.h"
#include "sim/IVokObjectMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kLights = 20;
constexpr std::uint32_t kSoldierID = 500;
// Lamps stand 11 m from the centre and the soldier walks 2 m from it, so a lamp is between 9 and
// 13 m from him across the ground and the sight distance never comes near zero.
constexpr float kRing = 11.0f;
constexpr float kLampHeight = 2.5f;
// The open ground north of the hut, the ring clear of the pines.
const KQVector3 kCentre(-2.0f, 19.0f, 0.0f);

// Simulated time in milliseconds, moved on by Frame() alone, so the clock's steps do not depend on
// how fast the benchmark runs. It is not reset between worlds; a later LightsOnMap carries on from
// the last value.
std::uint32_t gTicks = 1000;
std::uint32_t Ticks() { return gTicks; }

// Answers for a single id. Until mSoldier is set, a lookup of kSoldierID gives null as well.
class OneSoldier final : public IVokObjectMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    KQGameObject* GetGameObject(std::uint32_t id) const override { return id == kSoldierID ? mSoldier : nullptr; }
    KQGameObject* mSoldier = nullptr;
};

// The angle grows by 0.02 rad a frame, which is 4 cm along the 2 m circle, or 0.4 m/s at 0.1 s a
// frame; a full round takes about 314 frames. Frame 0 gives (0, 19, 1).
KQVector3 SoldierAt(std::uint32_t frame) {
    const float a = 0.02f * static_cast<float>(frame);
    return kCentre + KQVector3(2.0f * std::cos(a), 2.0f * std::sin(a), 1.0f);
}

// The constructor leaves by a plain return when a step fails, so ok stays false and the destructor
// still runs; it must therefore cope with a world that is only partly built.
struct LightsOnMap {
    std::unique_ptr<shtmake::MapWorld> map;
    KQClockMgr* clock = nullptr;
    KQTickSource previousTicks = nullptr;
    OneSoldier objects;
    IVokObjectMgr* previousObjects = nullptr;
    SimHuman* soldier = nullptr;
    // Each actor is given this room's address, so it has to outlive them.
    Room room;
    std::vector<std::unique_ptr<Actor>> actors;
    std::vector<std::unique_ptr<SimSpotlight>> lights;
    bool ok = false;

    LightsOnMap() {
        KQClassUtils::Create()->Initialize();
        // The tick source goes in before the clock is made and first updated, so the clock starts
        // from gTicks. The old source is kept for the destructor to put back.
        previousTicks = KQClockMgr::SetTickSource(&Ticks);
        clock = KQClockMgr::Create();
        clock->Initialize();
        clock->Unsuspend();
        clock->Update();
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        const KQSimRoom* outdoors = SimScene::Get() ? SimScene::Get()->GetOutdoorRoom() : nullptr;
        if (!outdoors) return;
        room.SetName(outdoors->GetName());
        previousObjects = IVokObjectMgr::Set(&objects);
        soldier = new SimHuman();
        soldier->SetGameObjectID(kSoldierID);
        soldier->SetOwner(0);
        // He starts out in the far corner: what the soldier leaves in the physics world where
        // he starts (the scene's world build does not follow a soldier placed by hand) stays
        // out of the lamps' way.
        SimHumanInitData init;
        init.SetStartPosition(KQVector3(-28.0f, -28.0f, 1.0f));
        soldier->Initialize(&init);
        Walk(0);
        // The lookup starts to answer only now, with the soldier initialised and standing on his
        // circle, and before a light is asked to track his id.
        objects.mSoldier = soldier;
        for (int i = 0; i < kLights; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kLights;
            const KQVector3 at = kCentre + KQVector3(kRing * std::cos(a), kRing * std::sin(a), 0.0f);
            // Each post faces the centre of the ring, its lamp on top.
            auto* root = new KQNode();
            root->SetName(KQString("searchlight"));
            root->GetLocalTransform().SetTranslation(at);
            // Half a turn is added to the post's angle on the ring to point it inwards. For i = 5,
            // a is a quarter turn, the post stands at (-2, 30) and its heading is three quarters
            // of a turn, towards -y and the centre.
            root->GetLocalTransform().SetRotation(KQMatrix33(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), a + 3.1415927f)));
            auto* lamp = new KQNode();
            lamp->SetName(KQString("<tracking>"));
            lamp->GetLocalTransform().SetTranslation(KQVector3(0.0f, 0.0f, kLampHeight));
            root->AddChild(lamp);
            root->Update();
            auto actor = std::make_unique<Actor>(1);
            actor->SetName(KQString("searchlight"));
            actor->SetNode(root);
            actor->SetRoom(&room);
            auto light = std::make_unique<SimSpotlight>();
            light->SetGameObjectID(600 + static_cast<std::uint32_t>(i));
            light->SetOwner(0);
            KQGameMessage* made = KQGameMessage::Create(kMsgID_InitSimMapObject);
            // The payloads are read by position, so their order matters. A void pointer forgets
            // its type: the actor is cast to IActor first, so the address stored is that of the
            // interface and not of the whole Actor, which may differ.
            made->AddPayload(static_cast<void*>(static_cast<IActor*>(actor.get())));
            made->AddPayload(static_cast<void*>(root));
            made->AddPayload(static_cast<void*>(nullptr));
            made->AddPayload(true);
            light->Initialize(made);
            made->Release();
            light->StartTracking(kSoldierID);
            // On this return the light and actor at hand are not in the vectors yet; as locals
            // they go in reverse order, the light before its actor, just as in the destructor.
            if (!light->HasTarget()) return;
            lights.push_back(std::move(light));
            actors.push_back(std::move(actor));
        }
        ok = true;
    }
    // Teardown runs against the order of building: lights before the actors and nodes they were
    // given as raw pointers, the soldier while the object manager is still set, then the map, and
    // the clock before its tick source is replaced.
    ~LightsOnMap() {
        lights.clear();
        actors.clear();
        if (soldier) soldier->Release();
        // A null previousObjects can mean that no manager was set before or that setup stopped
        // earlier. The soldier is made right after Set(), so a non-null soldier tells that there
        // is something to restore.
        if (previousObjects || soldier) IVokObjectMgr::Set(previousObjects);
        map.reset();
        delete clock;
        KQClockMgr::SetTickSource(previousTicks);
    }
    void Walk(std::uint32_t frame) {
        soldier->SetCurrentLocation(SoldierAt(frame));
        soldier->SetPosition(SoldierAt(frame));
    }
    // Ticks move before the clock reads them, and the soldier moves last. The lights are left to
    // the caller, which lets the ray benchmark share this step without paying for them.
    void Frame(std::uint32_t frame) {
        gTicks += 100;
        clock->Update();
        Walk(frame);
    }
    int Tracking() const {
        int n = 0;
        for (const auto& light : lights) n += light->GetBeamState() == SimSpotlight::kBeam_Tracking ? 1 : 0;
        return n;
    }
};

void BM_SearchlightsTrackingOnSampleMap_Frame(benchmark::State& state) {
    LightsOnMap world;
    if (!world.ok) {
        state.SkipWithError("the sample map or the searchlights did not load");
        return;
    }
    // One frame count runs through both loops, so the soldier's walk has no jump where timing
    // starts.
    std::uint32_t frame = 0;
    // Until the lamps point at him.
    for (; frame < 60; ++frame) {
        world.Frame(frame);
        for (auto& light : world.lights) light->Update();
    }
    for (auto _ : state) {
        world.Frame(frame++);
        for (auto& light : world.lights) light->Update();
    }
    state.counters["lights"] = kLights;
    // Tests the state after the last frame; one light in another beam state marks the whole run as
    // failed.
    if (world.Tracking() != kLights) state.SkipWithError("a searchlight lost the soldier");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLights);
}
BENCHMARK(BM_SearchlightsTrackingOnSampleMap_Frame);

void BM_SameRaysCastDirectly(benchmark::State& state) {
    LightsOnMap world;
    if (!world.ok) {
        state.SkipWithError("the sample map did not load");
        return;
    }
    std::vector<KQVector3> lamps;
    // Read once, since the posts stay put; these lights are never updated here.
    for (const auto& light : world.lights) lamps.push_back(light->GetLampPosition());
    const SimScene* scene = SimScene::Get();
    // Starts where the searchlight benchmark's warm-up ends, so both time the same stretch of the
    // walk.
    std::uint32_t frame = 60;
    int clear = 0;
    for (auto _ : state) {
        world.Frame(frame++);
        KQVector3 target;
        world.soldier->GetBoneWorldPosition(target, SimSpotlight::kTargetBone);
        for (const KQVector3& start : lamps) {
            const KQVector3 towards = target - start;
            const float distance = towards.Length();
            SimCastRayResult hit;
            // The direction is scaled to unit length and the ray ends at the bone, so nothing
            // behind the soldier counts. A cast that hits nothing adds one to clear, whose use
            // after the loop keeps the casts from being optimised away.
            clear += scene->CastRay(KQLine3(start, towards * (1.0f / distance)), hit, distance, nullptr,
                                    SimSpotlight::kSightFilter, false)
                         ? 0
                         : 1;
        }
    }
    benchmark::DoNotOptimize(clear);
    state.counters["lights"] = kLights;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLights);
}
BENCHMARK(BM_SameRaysCastDirectly);

}  // namespace
