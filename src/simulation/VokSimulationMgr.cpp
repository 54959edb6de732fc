#include "simulation/VokSimulationMgr.h"
#include "simulation/queries/ISimSupplyPoints.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQMemoryLog.h"
#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"
#include "hud/IVokDisplayMgr.h"
#include "platform/physics/PhysWorld.h"
#include "render/KQRenderer.h"
#include "scene/portal/IActor.h"
#include "scene/portal/PortalRenderer.h"
#include "sim/VokObjectMgr.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/ISimHuman.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/SimBarrageAllies.h"
#include "simulation/SimBarrageWorld.h"
#include "simulation/SimClassCreators.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/SimEnemyRespawnHost.h"
#include "simulation/barrage/BarrageManager.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/console/SimConsoleFlags.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/mission/SimForceCreation.h"
#include "simulation/mission/VehiclePathList.h"
#include "state/IVokStateMgr.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

using Handler = KQGameMessageHandler<VokSimulationMgr>;

// Class ids of the simulated objects the handlers meet.
constexpr std::uint16_t kClass_SimHuman = 26;
// Objects that join the list when they are created (besides soldiers).
constexpr std::uint16_t kListedClasses[] = {30, 39, 40, 41, 46, 47, 50, 52, 54, 55, 182, 195, 212};
// Objects that leave the list and the drawn scene when they are deleted or removed.
constexpr std::uint16_t kRemovableClasses[] = {26, 30, 39, 40, 41, 46, 47, 50, 52, 54, 55, 182, 195, 212};

template <std::size_t N>
bool IsOneOf(std::uint16_t id, const std::uint16_t (&ids)[N]) {
    for (std::uint16_t each : ids)
        if (each == id) return true;
    return false;
}

struct OwnMessage {
    std::uint16_t mID;
    Handler::Method mMethod;
    KQSenderRights mRights = {};  // who besides this console may send it
};
const OwnMessage kOwnMessages[] = {
    {kMsgID_DeactivateObserverMode, &VokSimulationMgr::HandleDeactivateObserverMode},
    {kMsgID_GameObjectCreated, &VokSimulationMgr::HandleGameObjectCreated},
    {kMsgID_DeleteGameObject, &VokSimulationMgr::HandleDeleteGameObject, KQSenderRights::Host()},
    {kMsgID_GameObjectRemoveFromScene, &VokSimulationMgr::HandleGameObjectRemoveFromScene, KQSenderRights::Host()},
    {kMsgID_SpawnDebrisProjectile, &VokSimulationMgr::HandleSpawnDebrisProjectile},
    {kMsgID_GameStateRequest, &VokSimulationMgr::OnGameStateRequest},
    {kMsgID_Reset, &VokSimulationMgr::OnReset},
    // Placement and respawn.
    {kMsgID_RespawnRequest, &VokSimulationMgr::HandleRespawnRequest, KQSenderRights::Owner()},
    {kMsgID_RespawnHuman, &VokSimulationMgr::HandleRespawnHuman, KQSenderRights::Host()},
    {kMsgID_RespawnVehicle, &VokSimulationMgr::HandleRespawnVehicle, KQSenderRights::Host()},
    {kMsgID_RespawnTimersUpdate, &VokSimulationMgr::HandleRespawnTimersUpdate, KQSenderRights::Host()},
    {kMsgID_InvulnerabilityImpotencyTimerUpdate, &VokSimulationMgr::HandleInvulnerabilityImpotencyTimerUpdate,
        KQSenderRights::Host()},
    {kMsgID_RequestViewOfSpawnZone, &VokSimulationMgr::HandleRequestViewOfSpawnZone, KQSenderRights::Owner()},
    {kMsgID_DeleteLazePoint, &VokSimulationMgr::HandleDeleteLazePoint, KQSenderRights::Host()},
    {kMsgID_DeleteDemoPoint, &VokSimulationMgr::HandleDeleteDemoPoint, KQSenderRights::Host()},
    {kMsgID_ActivateObserverMode, &VokSimulationMgr::HandleActivateObserverMode},
    // Multiplayer forces and the end of loading.
    {kMsgID_CreateMPToe, &VokSimulationMgr::HandleCreateMPToe},
    {kMsgID_MasterSynchEnd, &VokSimulationMgr::HandleMasterSync, KQSenderRights::Host()},
    {kMsgID_GameStarting, &VokSimulationMgr::HandleGameStarting, KQSenderRights::Host()},
    {kMsgID_RemoveLogicalSystem, &VokSimulationMgr::HandleRemoveLogicalSystem, KQSenderRights::Host()},
    // The mission's environment and map.
    {kMsgID_LoadEnvironment, &VokSimulationMgr::HandleLoadEnvironment, KQSenderRights::Host()},
    {kMsgID_VokXLoadEnvironment, &VokSimulationMgr::HandleVokXLoadEnvironment, KQSenderRights::Host()},
    {kMsgID_LoadMap, &VokSimulationMgr::HandleLoadMap, KQSenderRights::Host()},
};

void Checkpoint(const char* label) {
    if (KQIsMemoryLogOn()) KQWriteMemoryLogLine(label);
}

std::uint8_t GamePhase() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? static_cast<std::uint8_t>(state->GetGameState() >> 24) : 0;
}

bool IsPlayerActive(std::uint32_t controller) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->IsPlayerActive(controller);
}

// The unsigned 32-bit payload 0 (either 32-bit unsigned class).
bool GetID(const KQGameMessage* msg, std::uint32_t& id) {
    if (const KQObject* load = msg->GetPayloadChecked(0, kClassID_KQUInt)) {
        id = load->GetUInt();
        return true;
    }
    if (const KQObject* load = msg->GetPayloadChecked(0, kClassID_KQULong)) {
        id = load->GetULong();
        return true;
    }
    return false;
}

}  // namespace

VokSimulationMgr* VokSimulationMgr::Create() {
    return IVokSimulationMgr::Fill<VokSimulationMgr>([] { return new VokSimulationMgr(); });
}

VokSimulationMgr::VokSimulationMgr() {
    mHead.SetListLinks(nullptr, &mTail);
    mTail.SetListLinks(&mHead, nullptr);
    SimConstants::Create();
    ISoundPropagation::Set(this);
}

VokSimulationMgr::~VokSimulationMgr() {
    ISoundPropagation::Vacate(this);
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (const OwnMessage& own : kOwnMessages) bus->UnregisterProcessor(own.mID, this);
    UnregisterCombatHandlers(this);
    AttachViews(false);
    UnregisterAvatarHandlers(this);
    UnregisterStateHandlers(this);
    UnregisterCheatHandlers(this);
    DeleteTrainCars();
    ReleaseShellCasings();
    EmptyControllerList();
    ReleaseAll(mDeferredRemovals);
    ReleaseAll(mSceneRemovals);
    for (SimCamera*& camera : mSimCamera) {
        delete camera;
        camera = nullptr;
    }
    SimConstants::Destroy();
    EnemyRespawn::Get().SetHost(nullptr);
    SimEnemyRespawnHost::Instance().SetRespawnFunction(nullptr);
    delete mBarrageManager;
    delete mVehiclePaths;
    delete mForceCreation;
    DropSaved();
    delete mAwarenessMgr;
    if (mOwnsGameObjectMgr) delete mGameObjectMgr;
    IVokSimulationMgr::Vacate(this);
}

// --- Initialisation

std::int32_t VokSimulationMgr::Initialize() {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) {
        mInitialized = false;
        return status;
    }
    // The game manager's creation batch may have made the game-object manager already.
    mOwnsGameObjectMgr = mOwnsGameObjectMgr || VokObjectMgr::Get() == nullptr;
    mGameObjectMgr = VokObjectMgr::Create();
    if (!mGameObjectMgr->IsInitialized()) {
        const std::int32_t objects = mGameObjectMgr->Initialize();
        if (objects != 0) {
            KQChannelLine(0, "VokSimulationMgr::Initialize() : Could not initialize mGameObjectMgr: ", objects);
            return objects;
        }
    }
    Checkpoint("VokSimulationMgr::Initialize: Game Object manager initialized");
    bool isChild = false;
    for (std::int32_t i = 0; i < GetChildCount(); ++i) isChild = isChild || GetChild(i) == mGameObjectMgr;
    if (!isChild) AddChild(mGameObjectMgr);
    KQChannelLine(0, "HEY? Is this thing on? ");
    if (!mAwarenessMgr) mAwarenessMgr = new AwarenessMgr();
    mAwarenessMgr->SetWorld(this);
    AttachViews(true);
    if (!mBarrageManager) mBarrageManager = new BarrageManager();
    mBarrageManager->SetAllySource(&SimBarrageAllies::Instance());
    mBarrageManager->SetWorld(&SimBarrageWorld::Instance());
    SimEnemyRespawnHost::Instance().SetRespawnFunction(&VokSimulationMgr::RespawnEnemySoldier);
    EnemyRespawn::Get().SetHost(&SimEnemyRespawnHost::Instance());
    mInitialized = true;
    return 0;
}

std::int32_t VokSimulationMgr::RegisterClasses() {
    IKQClassUtils* classes = IKQClassUtils::Get();
    if (!classes) return 0;
    RegisterSimClassCreators(*classes);
    return 0;
}

std::int32_t VokSimulationMgr::RegisterMessageHandlers() {
    for (const OwnMessage& own : kOwnMessages) Handler::Register(this, own.mID, own.mMethod, own.mRights, 0);
    RegisterCombatHandlers(this);
    RegisterAvatarHandlers(this);
    RegisterStateHandlers(this);
    RegisterCheatHandlers(this);
    return 0;
}

bool VokSimulationMgr::AreObjectUpdatesActive() const { return mGameObjectMgr && mGameObjectMgr->AreUpdatesActive(); }

// --- Lifecycle of a mission

std::int32_t VokSimulationMgr::Startup() {
    if (KQClockMgr* clock = KQClockMgr::Get()) clock->Suspend();
    Checkpoint("VokSimulationMgr::Startup: Base simulation manager initialized");
    SimScene::Create();
    Checkpoint("VokSimulationMgr::Startup: Scene initialized");
    if (!mNames) mNames = new NameTable();
    Checkpoint("VokSimulationMgr::Startup: controller hash table created");
    if (mAwarenessMgr) mAwarenessMgr->Start();
    if (GamePhase() != kGameStatePhase_Shell) {
        std::uint32_t views = 0;
        for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i) {
            if (!IsPlayerActive(i) || mSimCamera[i]) continue;
            SimCamera* camera = new SimCamera(i, views++);
            mSimCamera[i] = camera;
            // The view's soldier finds whom a follow names from the start: the mission's first
            // follows come while it loads, before the first frame binds the cameras.
            camera->SetLeaderSource(&mCameraSoldiers[i]);
            camera->SetOverride(mCameraOverride);
            camera->RegisterMessageHandlers();
            camera->Enable();
        }
        const bool simCameraCreated = views > 0;
        if (!simCameraCreated) {
            KQASSERT(simCameraCreated);
            return -1;
        }
    }
    Checkpoint("VokSimulationMgr::Startup: sim camera created");
    return 0;
}

void VokSimulationMgr::ResetMission() {
    DruvoAccess::Get().SendMissionReset();
    Checkpoint("VokSimulationMgr::ResetMission: Started initializing");
    mViewModeLock = false;
    mAvatarSwitchEnabled = true;
    SetCameraOverride(false);
    mVehicleView = false;
    // The map's objects back to their start: damage, then the destructibles' physics.
    for (VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext()) c->ResetDamageState();
    RestoreDestructibles();
    if (mGameObjectMgr) mGameObjectMgr->Shutdown();
    mSimulationRunning = false;
    mRunSpeedMultiplier = 1.0f;
    KQGameMessage* cinema = KQGameMessage::Create(kMsgID_CinemaCameraReturn);
    cinema->AddPayload(static_cast<unsigned char>(255));
    cinema->AddPayload(0.0f);
    IKQGameMessageMgr::SendLocal(cinema);
    cinema->Release();
    KQGameMessage* letterBox = KQGameMessage::Create(kMsgID_SetLetterBoxMode);
    letterBox->AddPayload(false);
    IKQGameMessageMgr::SendLocal(letterBox);
    letterBox->Release();
    Shutdown();
    if (Startup() == -1)
        KQChannelLine(0, "End of VokSimulationMgr::ResetMission - Startup() failed. Likely, no cameras are available");
    KQChannelText(0, "End of VokSimulationMgr::ResetMission()\n");
}

void VokSimulationMgr::Shutdown() {
    if (KQClockMgr* clock = KQClockMgr::Get()) clock->SetTimeScale(1.0f);
    Checkpoint("VokSimulationMgr::Shutdown: preparing to shut down");
    DeleteTrainCars();
    ReleaseShellCasings();
    EmptyControllerList();
    for (SimCamera*& camera : mSimCamera) {
        if (!camera) continue;
        camera->Shutdown();
        delete camera;
        camera = nullptr;
    }
    IVokDisplayMgr::Get()->ClearPlayerViews();
    if (mAwarenessMgr) mAwarenessMgr->Reset();
    if (mBarrageManager) mBarrageManager->ClearBarrages();
    // The crates' actors go while the scene that holds them is still there.
    if (ISimSupplyPoints* points = ISimSupplyPoints::Get()) points->Clear();
    KQManager::Shutdown();
    // Objects still waiting to leave may hold the last reference; they leave their rooms
    // as they go, so before the rooms go with the scene.
    ReleaseAll(mDeferredRemovals);
    ReleaseAll(mSceneRemovals);
    // One map at a time: the mission's scene goes with its collision scene, and the map's
    // memory block with the scene.
    if (SimScene::Get()) {
        SimScene::Destroy();
        if (PortalRenderer* portal = PortalRenderer::Get()) portal->UnloadMap();
        if (IVokStateMgr* state = IVokStateMgr::Get()) state->ClearMapFileName();
        mMapLoaded = false;
    }
    mExplosionCount = 0;
    mGeneralExplosions.RemoveAll();
    // The mission's points and the map's textures end with it.
    mDemoPoints.RemoveAll();
    mLazePoints.RemoveAll();
    mMapSteps->ReleaseTextures();
    mMapTextureCount = 0;
    mAvatarMessages = true;
    Checkpoint("VokSimulationMgr::Shutdown: done shutting down");
}

// --- The controller list and its name table

std::uint32_t VokSimulationMgr::HashName(const char* name) {
    std::uint32_t hash = 2166136261u;
    for (const char* c = name ? name : ""; *c; ++c) hash = (hash ^ static_cast<std::uint8_t>(*c)) * 16777619u;
    return hash % kNameBuckets;
}

void VokSimulationMgr::AddController(VokSimController* controller) {
    if (!KQVERIFY(controller)) return;
    // A controller already listed stays where it is, with its one reference.
    if (controller->GetPrev() || controller->GetNext()) return;
    if (mNames) mNames->mBuckets[HashName(controller->GetActorName().CStr())].Add(controller);
    VokSimController* last = mTail.GetPrev();
    controller->SetListLinks(last, &mTail);
    last->SetListLinks(last->GetPrev(), controller);
    mTail.SetListLinks(controller, nullptr);
    controller->AddRef();
    if (controller->IsSimHuman()) mSoldiers.Add(controller);
}

void VokSimulationMgr::RemoveController(VokSimController* controller) {
    if (!KQVERIFY(controller)) return;
    VokSimController* prev = controller->GetPrev();
    VokSimController* next = controller->GetNext();
    if (!prev || !next) return;
    if (mNames) {
        KQArray<VokSimController*>& bucket = mNames->mBuckets[HashName(controller->GetActorName().CStr())];
        const std::int32_t at = bucket.Find(controller);
        if (at >= 0) bucket.RemoveAt(static_cast<std::uint32_t>(at));
    }
    prev->SetListLinks(prev->GetPrev(), next);
    next->SetListLinks(prev, next->GetNext());
    controller->SetListLinks(nullptr, nullptr);
    if (const std::int32_t soldier = mSoldiers.Find(controller); soldier >= 0)
        mSoldiers.RemoveAt(static_cast<std::uint32_t>(soldier));
    controller->Release();
}

std::uint32_t VokSimulationMgr::CountControllers() const {
    std::uint32_t count = 0;
    for (const VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext()) ++count;
    return count;
}

VokSimController* VokSimulationMgr::GetFirstController() const {
    VokSimController* first = mHead.GetNext();
    return first == &mTail ? nullptr : first;
}

VokSimController* VokSimulationMgr::FindControllerByName(const char* name) const {
    if (!mNames || !name) return nullptr;
    for (VokSimController* controller : mNames->mBuckets[HashName(name)])
        if (controller->GetActorName() == name) return controller;
    return nullptr;
}

IVokSimController* VokSimulationMgr::FindControllerInterfaceByName(const char* name) {
    return FindControllerByName(name);
}

void VokSimulationMgr::EmptyControllerList() {
    delete mNames;
    mNames = nullptr;
    VokSimController* c = mHead.GetNext();
    while (c && c != &mTail) {
        VokSimController* next = c->GetNext();
        c->SetListLinks(nullptr, nullptr);
        c->Release();
        c = next;
    }
    mHead.SetListLinks(nullptr, &mTail);
    mTail.SetListLinks(&mHead, nullptr);
    mSoldiers.RemoveAll();
    mAwareControllerCount = 0;
}

void VokSimulationMgr::ReleaseAll(KQArray<VokSimController*>& list) {
    for (VokSimController* controller : list) controller->Release();
    list.RemoveAll();
}

// --- The frame step

void VokSimulationMgr::UpdateControllers() {
    for (VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext()) {
        const bool human = c->IsSimHuman();
        const bool vehicle = c->IsSimVehicle();
        if (human) ++mCounts.mLoadedHumans;
        if (vehicle) ++mCounts.mLoadedVehicles;
        if (c->IsDisabled()) continue;
        c->Update();
        const bool dead = c->IsDead();
        if (human) {
            ++mCounts.mActiveHumans;
            if (dead) ++mCounts.mDeadHumans;
        }
        if (vehicle) {
            ++mCounts.mActiveVehicles;
            if (dead) ++mCounts.mDeadVehicles;
        }
    }
}

void VokSimulationMgr::ApplyDeferredRemovals() {
    for (VokSimController* controller : mDeferredRemovals) {
        controller->SetRoom(nullptr);
        RemoveController(controller);
        controller->Release();
    }
    mDeferredRemovals.RemoveAll();
}

void VokSimulationMgr::Update() {
    // The debug displays gather this frame's shapes afresh (the views drew the last ones).
    SimDebugShapes::Get().Clear();
    DruvoAccess::Get().PollCommands();
    for (SimCamera* camera : mSimCamera)
        if (camera) camera->ClearUpdatedThisFrame();
    const KQClockMgr* clock = KQClockMgr::Get();
    if (!clock || clock->IsClockPaused() || std::fabs(clock->GetFrameTime()) <= 1e-6f) return;
    const float frameTime = clock->GetFrameTime();
    if (GamePhase() == kGameStatePhase_Action) {
        const std::int32_t drawnHumans = mCounts.mDrawnHumans;
        const std::int32_t drawnVehicles = mCounts.mDrawnVehicles;
        mCounts = Counts();
        mCounts.mDrawnHumans = drawnHumans;
        mCounts.mDrawnVehicles = drawnVehicles;
        if (!mMapLoaded) return;
        mSimulationRunning = true;
        SimScene* scene = SimScene::Get();
        mStepper.Advance(frameTime, [scene](float step) {
            if (scene) scene->Step(step);
        });
        UpdateFakeProjectiles();
        if (AreObjectUpdatesActive()) {
            DetonateDueGeneralExplosions();
            if (mBarrageManager) mBarrageManager->Update(frameTime);
            UpdateCollisionGrid();
            UpdateControllers();
            ApplyDeferredRemovals();
            UpdateAwareness(frameTime);
        }
        SimConsoleFlags& console = SimConsole();
        if (mCounts.mActiveHumans > console.mPeakActiveHumans) console.mPeakActiveHumans = mCounts.mActiveHumans;
        if (console.mShowHumanCounts) {
            char text[48];
            std::snprintf(text, sizeof text, "%3d %3d (%d)", mCounts.mActiveHumans, console.mPeakActiveHumans,
                          mCounts.mDeadHumans);
            SendDebugData("Active Humans", text);
        }
    }
    UpdateShellCasings();
    UpdateTrainCars();
    if (ISimSupplyPoints* points = ISimSupplyPoints::Get()) points->Update();
    DrawFakeProjectiles();
    // The game-object manager (a child) carries out its deletions and broadcasts.
    KQManager::Update();
}

void VokSimulationMgr::CameraDraw() {
    if (!mMapLoaded) return;
    mCounts.mDrawnHumans = 0;
    mCounts.mDrawnVehicles = 0;
    BindCameras();
    IVokDisplayMgr::Get()->AdvanceSceneFrame();
    for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i) {
        SimCamera* camera = mSimCamera[i];
        if (!camera) continue;
        KQASSERT(IVokStateMgr::Get()->IsPlayerActive(i));
        camera->Update();
        camera->PrepareView();
        for (VokSimController* controller : mSceneRemovals) {
            controller->SetRoom(nullptr);
            controller->Release();
        }
        mSceneRemovals.RemoveAll();
    }
    for (VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext()) {
        if (c->IsDisabled()) continue;
        const IActor* actor = c->GetActor();
        if (!actor || !actor->IsVisible()) continue;
        if (c->IsSimHuman()) ++mCounts.mDrawnHumans;
        if (c->IsSimVehicle()) ++mCounts.mDrawnVehicles;
    }
    for (SimCamera* camera : mSimCamera) {
        if (!camera) continue;
        camera->BeginDraw();
        camera->Draw();
        camera->EndDraw();
    }
    SimConsoleFlags& console = SimConsole();
    if (mCounts.mDrawnHumans > console.mPeakHumans) console.mPeakHumans = mCounts.mDrawnHumans;
    if (console.mShowHumanCounts) {
        char text[32];
        std::snprintf(text, sizeof text, "%3d %3d", mCounts.mDrawnHumans, console.mPeakHumans);
        SendDebugData("Visible Humans", text);
    }
    if (console.mShowCollisionCylinders) AddCollisionCylinderBoxes();
}

void VokSimulationMgr::AddCollisionCylinderBoxes() const {
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    if (!mesh) return;
    constexpr int kUpright = 0;
    constexpr float kReach = 100.0f;
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    KQCollisionCylinder cylinder;
    for (std::uint16_t i = 0; i < mesh->GetNumCollisionCylinders(kUpright); ++i) {
        if (!mesh->GetCollisionCylinder(kUpright, i, cylinder)) continue;
        const KQVector3& c = cylinder.mPosition;
        const float r = cylinder.mRadius;
        SimDebugShapes::Get().AddBox(KQVector3(c.x - r, c.y - r, -kReach), KQVector3(c.x + r, c.y + r, kReach), kWhite);
    }
}

void VokSimulationMgr::DrawFakeProjectiles() const {
    constexpr std::uint32_t kFakeGrenadeColour = 0xFF0000FFu;
    if (!SimConsole().mShowFakeGrenades) return;
    for (std::uint32_t i = 0; i < mFakeProjectiles.GetFlyingCount(); ++i)
        SimDebugShapes::Get().AddSphere(mFakeProjectiles.GetFlyingPosition(i), SimFakeProjectiles::kRadius,
                                        kFakeGrenadeColour);
}

void VokSimulationMgr::SendDebugData(const char* name, const char* text) {
    KQSendMessage(kMsgID_SetDebugData, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(0);
        msg->AddPayload(name);
        msg->AddPayload(text);
    });
}

void VokSimulationMgr::CameraPostDraw() {
    SimDebugShapes& shapes = SimDebugShapes::Get();
    KQRenderer* renderer = KQRenderer::Get();
    if (mMapLoaded) {
        for (SimCamera* camera : mSimCamera) {
            if (!camera) continue;
            camera->PostDraw();
            // After the scene, in the camera's own view, as its own marks are.
            if (renderer && shapes.GetCount() > 0) shapes.Draw(*renderer, camera->GetDebugCamera());
        }
    }
    shapes.Clear();
}

// --- Message processors

void VokSimulationMgr::HandleGameObjectCreated(KQGameMessage* msg) {
    if (!msg) return;
    auto* object = dynamic_cast<KQGameObject*>(msg->GetPayloadCount() > 0 ? msg->GetPayload(0) : nullptr);
    if (!object) return;
    const std::uint16_t classID = object->GetClassID();
    if (classID == kClass_SimHuman) {
        auto* soldier = dynamic_cast<VokSimController*>(object);
        if (!KQVERIFY(soldier)) return;
        if (object->IsLocalOwner() && !object->IsAIControlled()) {
            if (const ISimHuman* human = soldier->GetSimHumanInterfaceConst())
                SendLocalControlAvatar(object->GetGameObjectID(), human->GetPlayerID());
        }
        AddController(soldier);
        return;
    }
    if (IsOneOf(classID, kListedClasses)) {
        auto* controller = dynamic_cast<VokSimController*>(object);
        if (KQVERIFY(controller)) AddController(controller);
    }
}

void VokSimulationMgr::HandleDeleteGameObject(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleDeleteGameObject";
    if (!msg) return;
    std::uint32_t id = 0;
    if (!GetID(msg, id)) {
        KQHasPayloads(msg, {kClassID_KQUInt}, kWho);
        return;
    }
    KQGameObject* obj = mGameObjectMgr ? mGameObjectMgr->GetGameObject(id) : nullptr;
    if (!obj) {
        KQChannelLine(0, kWho, " - no game object ", id, ", ignored");
        return;
    }
    if (IsOneOf(obj->GetClassID(), kRemovableClasses)) {
        auto* controller = dynamic_cast<VokSimController*>(obj);
        if (KQVERIFY(controller)) {
            controller->AddRef();
            mDeferredRemovals.Add(controller);
        }
    }
    for (VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext()) {
        if (!c->IsSimHuman()) continue;
        ISimHuman* human = c->GetSimHumanInterface();
        if (human && human->GetManipulationTarget() == obj) human->ClearManipulationTarget();
    }
}

void VokSimulationMgr::HandleGameObjectRemoveFromScene(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleGameObjectRemoveFromScene";
    if (!msg) return;
    std::uint32_t id = 0;
    if (!GetID(msg, id)) {
        KQHasPayloads(msg, {kClassID_KQUInt}, kWho);
        return;
    }
    KQGameObject* obj = mGameObjectMgr ? mGameObjectMgr->GetGameObject(id) : nullptr;
    if (!obj) {
        KQChannelLine(0, kWho, " - no game object ", id, ", ignored");
        return;
    }
    if (!IsOneOf(obj->GetClassID(), kRemovableClasses)) return;
    auto* controller = dynamic_cast<VokSimController*>(obj);
    if (!KQVERIFY(controller)) return;
    controller->AddRef();
    mSceneRemovals.Add(controller);
}

void VokSimulationMgr::HandleDeactivateObserverMode(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleDeactivateObserverMode";
    if (!msg) return;
    const KQObject* view = msg->GetPayloadChecked(0, kClassID_KQUChar);
    if (!view) {
        KQHasPayloads(msg, {kClassID_KQUChar}, kWho);
        return;
    }
    const std::uint32_t index = view->GetUChar();
    if (!KQVERIFY(index < kMaxSplitScreenViews) || !KQVERIFY(mSimCamera[index])) return;
    const IVokSimController* target = mSimCamera[index]->GetTarget();
    const std::uint32_t targetID = target ? target->GetGameObjectID() : kInvalidGameObjectID;
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const std::uint8_t player = KQPlayerID::Make(systems ? systems->GetLocalSystemID() : 0, index).GetByte();
    SendLocalControlAvatar(targetID, player);
}

// --- Diagnostics

void VokSimulationMgr::DumpMemoryStats() {
    // The physics world's share first: its allocations are tracked under the callers' types,
    // so the report counts what it holds.
    const SimScene* scene = SimScene::Get();
    if (const plat::phys::World* world = scene ? scene->GetHavokWorld() : nullptr)
        KQChannelLine(0, "  Physics world: ", world->GetNumBodies(), " bodies, ", world->GetNumPhantoms(),
                      " phantoms, ", world->GetNumConstraints(), " constraints");
    // The game manager's report opens the line before this one.
    KQWriteChannel0("  -- Sim Scene Memory Stats --\n");
    if (scene) scene->LogMemoryStats();
    KQWriteChannel0("  -- End Sim Scene Memory Stats --\n");
    KQWriteChannel0(" \n");
    KQWriteChannel0(" \n");
    KQWriteChannel0("  -- AI Mgr Memory Stats --\n");
    if (const ISimForceAI* ai = ISimForceAI::Get()) ai->LogPathFinderMemoryStats();
    KQWriteChannel0("  -- End AI Mgr Memory Stats --\n");
    KQWriteChannel0(" \n");
}
