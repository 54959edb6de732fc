/*
 * Owns the game's effect systems and connects them to the rest of the program through the service
 * slots that Create fills. Messages reach the handlers once RegisterMessageHandlers has run, and
 * most of those handlers create effects in mEffectManager or set the weather and overlay state
 * kept here. Each view then calls UpdateEffects, DrawEffects and DrawLastEffects for its camera.
 * LoadEnvironmentEffects fills in what belongs to a map, and leaving the action phase clears it
 * through ResetEffects. The node tree methods number, tag and release the effects attached to
 * scene nodes.
 */
#include "effects/VokEffectsMgr.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQMemoryLog.h"
#include "core/memory/KQXMemTracker.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/SpecialEffectsFile.h"
#include "effects/CommandMapView.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/kinds/ProjectileEffect.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "scene/decal/DecalEffect.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/sky/KQSky.h"
#include "sim/IVokObjectMgr.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "sim/objects/IVokSimController.h"
#include "sim/objects/KQGameObject.h"
#include "simulation/SimParticleCollision.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokDataMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"

namespace {

using Handler = KQGameMessageHandler<VokEffectsMgr>;

constexpr std::int32_t kMemoryTag_Effects = 18;
constexpr std::int32_t kWoundedRemapPreset = 2;
constexpr std::int32_t kPlayers = 4;
// The visual effect types of the barrage shells that have sounds.
constexpr std::int32_t kFirstBarrageSoundType = 6;
// The range from 6 to 12 is inclusive at both ends; HandleLaunchBarrageShell plays nothing for a
// type outside it.
constexpr std::int32_t kLastBarrageSoundType = 12;

void Checkpoint(const char* label) {
    if (KQIsMemoryLogOn()) KQWriteMemoryLogLine(label);
}

// A node and its children that are nodes, depth first; f answers whether to go below a node.
template <typename F>
void WalkNodes(KQNode* node, F&& f) {
    if (!node || !f(*node)) return;
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i) {
        // A child that is not a KQNode is skipped together with everything below it. The callback
        // must not remove children, because the index runs on over the live list.
        if (auto* child = dynamic_cast<KQNode*>(node->GetChildAt(i))) WalkNodes(child, f);
    }
}

// The object a local player controls, as a simulated object.
const VokSimController* AvatarOf(std::int32_t player) {
    // Null covers several cases: a missing manager, an inactive player, an avatar that no longer
    // exists and an object without a simulation controller. Callers need just the one test.
    IVokStateMgr* state = IVokStateMgr::Get();
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    if (!state || !objects || !state->IsPlayerActive(static_cast<std::uint32_t>(player))) return nullptr;
    KQGameObject* object = objects->GetGameObject(state->GetAvatarID(static_cast<std::uint32_t>(player)));
    IVokSimController* controller = object ? object->GetSimControllerInterface() : nullptr;
    return controller ? controller->GetVokSimControllerConst() : nullptr;
}

// The local players' avatars as the remap triggers' viewers.
class PlayerViewers final : public IEffectViewers {
public:
    bool GetViewerPosition(std::int32_t player, KQVector3& position) const override {
        const VokSimController* avatar = AvatarOf(player);
        if (!avatar) return false;
        position = avatar->GetPosition();
        return true;
    }
    // The simulation's rays answer what blocks a view; until the view's own test comes, a
    // trigger in range is seen.
    bool CanSee(const KQVector3&) const override { return true; }
};

// The usual luma weights, which add up to 1, so white gives 1 and pure green 0.587. Alpha plays no
// part.
float Luminance(const KQColor& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

}  // namespace

VokEffectsMgr::VokEffectsMgr() {
    // The particles' collision with the simulation's world is installed as the manager is made.
    SimParticleCollision::Install();
}

VokEffectsMgr* VokEffectsMgr::Create() {
    VokEffectsMgr* manager = IVokEffectsMgr::Fill<VokEffectsMgr>([] { return new VokEffectsMgr(); });
    // Each of these slots is filled only if it is empty, so an implementation set earlier stays in
    // place. The map view's maker is replaced on every call.
    if (!IVokViewEffects::Get()) IVokViewEffects::Set(manager);
    if (!ISimTracers::Get()) ISimTracers::Set(manager);
    if (!ISimImpactEffects::Get()) ISimImpactEffects::Set(manager);
    ICommandMapView::SetMaker([]() -> ICommandMapView* { return new CommandMapView(); });
    return manager;
}

VokEffectsMgr::~VokEffectsMgr() {
    // Handlers go first, so that no message can reach an object being taken apart. The deletes
    // after Shutdown serve a manager that was not initialised; Shutdown leaves these pointers
    // null, and deleting null does nothing.
    UnregisterMessageHandlers();
    if (IsInitialized()) Shutdown();
    delete mNightVisionLight;
    delete mNoiseModel;
    delete mWeather;
    // Vacate gets this manager, as another object may hold the slot by now.
    IVokViewEffects::Vacate(this);
    ISimTracers::Vacate(this);
    ISimImpactEffects::Vacate(this);
    IVokEffectsMgr::Vacate(this);
}

// ---- the manager

std::int32_t VokEffectsMgr::Initialize() {
    MemoryTagScope tag(kMemoryTag_Effects);
    // The base class comes first and its failure ends the whole start, with none of the effect
    // systems touched.
    if (const std::int32_t status = KQManager::Initialize(); status != 0) return status;
    mEffectManager.Initialize();
    mMuzzleFlashes.Initialize();
    Checkpoint("VokEffectsMgr::Initialize: MuzzleFlashPool created");
    // The rings are built only when the first one is empty, so a repeated start keeps the holes'
    // storage, just as the muzzle flashes keep their pool.
    if (mBulletholes.GetRing(0).mBulletholes.Size() == 0) mBulletholes.Initialize();
    Checkpoint("VokEffectsMgr::Initialize: Bulletholes initialized");
    BuildNoiseModel();
    // Drops the light of an earlier start before making the new one; on the first start the
    // pointer is null.
    delete mNightVisionLight;
    mNightVisionLight = new KQLight();
    mNightVisionLight->SetType(0);
    mNightVisionLight->SetColor(KQColor(1.0f, 1.0f, 1.0f, 1.0f));
    mNightVisionLight->SetPosition(KQVector3(0.0f, 0.0f, 0.0f));
    Checkpoint("VokEffectsMgr::Initialize: nightvision created");
    return 0;
}

void VokEffectsMgr::Shutdown() {
    // Running effects end while their owners still exist: the flashes have to return to their pool
    // before mMuzzleFlashes.Shutdown deletes it. This also deletes the weather.
    ResetEffects(true);
    mMuzzleFlashes.Shutdown();
    mBulletholes.Release();
    delete mNoiseModel;
    mNoiseModel = nullptr;
    mNoiseStage = KQTextureStage();
    // Cleared along with the noise stage, so that the texture counts as not yet asked for after a
    // restart.
    mNoiseTextureAsked = false;
    mEffectManager.Shutdown();
    delete mNightVisionLight;
    mNightVisionLight = nullptr;
    UnregisterMessageHandlers();
    if (!IsShutdown()) KQManager::Shutdown();
}

void VokEffectsMgr::Read(std::istream& in) {
    // Reading and applying are separate steps, so a caller can read the saved value first and put
    // it into effect later with ApplySaved.
    if (ReadSaved(in)) ApplySaved();
}

bool VokEffectsMgr::ReadSaved(std::istream& in) {
    mHasSavedNextID = false;
    VokStreamReader r(in, "VokEffectsMgr::Read");
    const std::uint32_t next = r.Get<std::uint32_t>();
    if (!r.Ok()) {
        // A short read is passed on to the caller through the stream's fail bit. The live counter
        // is untouched, and mHasSavedNextID stays false, so a later ApplySaved does nothing.
        in.setstate(std::ios::failbit);
        return false;
    }
    mSavedNextEffectNodeID = next;
    mHasSavedNextID = true;
    return true;
}

void VokEffectsMgr::ApplySaved() {
    // A value read is applied once: the flag is cleared below, and a second call can't set the
    // counter back after new ids have been given out.
    if (!mHasSavedNextID) return;
    mNextEffectNodeID = mSavedNextEffectNodeID;
    mHasSavedNextID = false;
}

void VokEffectsMgr::Write(std::ostream& out) const {
    // Writes the counter's raw bytes in the machine's byte order. ReadSaved takes back a 32-bit
    // unsigned value, so a change to the member's type must be made in both places.
    out.write(reinterpret_cast<const char*>(&mNextEffectNodeID), sizeof mNextEffectNodeID);
}

std::int32_t VokEffectsMgr::RegisterMessageHandlers() {
    // The flag makes a second call harmless to the registrations: it returns before any handler
    // would be registered twice.
    if (mHandlersRegistered) return 0;
    mHandlersRegistered = true;
    // Messages that create effects or change the weather, overlay or sounds are accepted with the
    // host's rights only. The eight in the loop below may come from anyone, as HandleIgnored does
    // nothing with them.
    Handler::Register(this, kMsgID_DisplaySceneExplosionEffect, &VokEffectsMgr::HandleDisplaySceneExplosionEffect,
                      KQSenderRights::Host());
    Handler::Register(this, kMsgID_HumanWounded, &VokEffectsMgr::HandleHumanWounded, KQSenderRights::Host());
    for (std::uint16_t id : {kMsgID_DisplayVehcileExplosionEffect, kMsgID_BloodyHumanEffect, kMsgID_ShrapnalHumanEffect,
                             kMsgID_WetHumanEffect, kMsgID_BloodPoolEffect, kMsgID_WaterRippleEffect,
                             kMsgID_WaterWakeEffect, kMsgID_SpewFoliage}) {
        Handler::Register(this, id, &VokEffectsMgr::HandleIgnored, KQSenderRights::Anyone());
    }
    Handler::Register(this, kMsgID_TriggerScriptEffect, &VokEffectsMgr::HandleTriggerScriptEffect,
                      KQSenderRights::Host());
    Handler::Register(this, kMsgID_SetWeather, &VokEffectsMgr::HandleSetWeather, KQSenderRights::Host());
    Handler::Register(this, kMsgID_TriggerLightning, &VokEffectsMgr::HandleTriggerLightning, KQSenderRights::Host());
    Handler::Register(this, kMsgID_GameStateRequest, &VokEffectsMgr::OnStateMessage);
    Handler::Register(this, kMsgID_GameStateChanged, &VokEffectsMgr::OnStateMessage);
    Handler::Register(this, kMsgID_Reset, &VokEffectsMgr::OnStateMessage);
    Handler::Register(this, kMsgID_LaunchBarrageShell, &VokEffectsMgr::HandleLaunchBarrageShell,
                      KQSenderRights::Host());
    Handler::Register(this, kMsgID_TriggerOverlay, &VokEffectsMgr::HandleTriggerOverlay, KQSenderRights::Host());
    return 0;
}

void VokEffectsMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!messages) return;
    // This list has to name every id registered above, 18 in all. An id left out would keep a
    // processor pointing at this manager after its destruction.
    for (std::uint16_t id :
         {kMsgID_DisplaySceneExplosionEffect, kMsgID_HumanWounded, kMsgID_DisplayVehcileExplosionEffect,
          kMsgID_BloodyHumanEffect, kMsgID_ShrapnalHumanEffect, kMsgID_WetHumanEffect, kMsgID_BloodPoolEffect,
          kMsgID_WaterRippleEffect, kMsgID_WaterWakeEffect, kMsgID_SpewFoliage, kMsgID_TriggerScriptEffect,
          kMsgID_SetWeather, kMsgID_TriggerLightning, kMsgID_GameStateRequest, kMsgID_GameStateChanged, kMsgID_Reset,
          kMsgID_LaunchBarrageShell, kMsgID_TriggerOverlay}) {
        messages->UnregisterProcessor(id, this);
    }
}

void VokEffectsMgr::OnStateMessage(KQGameMessage* msg) {
    if (!msg) return;
    // The change resets again: the sides still fire in the frames between the request and
    // the change, and a flash drawn there would take its model past the mission's end.
    const std::uint16_t id = msg->GetMessageID();
    // The reset message is registered to this handler too, but passes through without effect.
    if (id == kMsgID_GameStateRequest || id == kMsgID_GameStateChanged) OnGameStateRequest(msg);
}

void VokEffectsMgr::OnGameStateRequest(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, "VokEffectsMgr::OnGameStateRequest")) return;
    // Payload 0 is the state being entered and payload 1 the one being left. GetStatePhase reduces
    // each to its phase, which is all the test below compares.
    const std::uint8_t next = IVokStateMgr::GetStatePhase(msg->GetPayloadChecked(0, kClassID_KQULong)->GetULong());
    const std::uint8_t previous = IVokStateMgr::GetStatePhase(msg->GetPayloadChecked(1, kClassID_KQULong)->GetULong());
    // The main menu is the shell's, or the pre-shell's for a game started straight into a mission.
    if (previous == kGameStatePhase_Action &&
        (next == kGameStatePhase_Shell || next == kGameStatePhase_PreShell || next == kGameStatePhase_PreAction ||
         next == kGameStatePhase_PostAction)) {
        ResetEffects(true);
    }
}

// ---- resets and the map

void VokEffectsMgr::ResetEffects(bool full) {
    // A full reset also gives up the flash model and the weather; a partial one keeps both along
    // with the current weather type and level.
    if (full) mSpare = false;
    // Numbering starts again at 0, so ids given out before the reset will be given out again.
    mNextEffectNodeID = 0;
    mEffectManager.Reset();
    mMuzzleFlashes.Reset();
    mBulletholes.Reset();
    mNextNoiseJitter = 0.0f;
    mOverlay = Overlay{};
    for (NightVision& record : mNightVision) record = NightVision{};
    if (full) {
        // Comes after mMuzzleFlashes.Reset, when no running flash needs the model any more. The
        // next Draw with a flash loads it again.
        mMuzzleFlashes.ReleaseModel();
        mWeatherType = 0;
        mWeatherLevel = 0;
        delete mWeather;
        mWeather = nullptr;
    }
}

void VokEffectsMgr::LoadEnvironmentEffects() {
    MemoryTagScope tag(kMemoryTag_Effects);
    // Ids count from 0 for every map, so the same trees numbered in the same order get the same
    // ids.
    mNextEffectNodeID = 0;
    IVokDataMgr* data = IVokDataMgr::Get();
    if (const SpecialEffectsFile* file = data ? data->GetSpecialEffectsFile() : nullptr) {
        // The presets are loaded before the map's own effects are placed. Without a data manager
        // or a file the presets already there stay as they are.
        mEffectManager.LoadPresets(*file);
    }
    const SceneEnvFile& environment = SceneEnvFile::Get();
    Scene* scene = Scene::Get();
    Room* room0 = scene && scene->GetRoomCount() > 0 ? scene->GetRoom(0) : nullptr;
    const KQVector3 up(0.0f, 0.0f, 1.0f);
    for (std::uint32_t i = 0; i < environment.GetNumMapEffects(); ++i) {
        const MapEffect& placed = environment.GetMapEffect(i);
        // Keeps what follows the last backslash: "a\b.x" becomes "b.x", and a name without a
        // backslash is used whole.
        const char* slash = std::strrchr(placed.name.CStr(), '\\');
        const char* file = slash ? slash + 1 : placed.name.CStr();
        const KQVector3& at = placed.position;
        switch (placed.type) {
            case kEffectType_Billboard:
                mEffectManager.CreateBillboardFromFile(file, at, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
                break;
            case kEffectType_Decal:
                mEffectManager.CreateDecalFromFile(file, at, up, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
                break;
            case kEffectType_Light:
                // Lights are the one kind given room 0, whose light lists LightNode gathers from.
                // The same position serves as both of the points the call takes.
                mEffectManager.CreateLightFromFile(file, at, at, nullptr, nullptr, room0, nullptr, 1.0f, 0.0f, 0.0f,
                                                   0.0f, 1.0f);
                break;
            case kEffectType_Particle:
                // Particles take their scale from the map; the other three kinds are made at 1. A
                // type not listed here is skipped.
                mEffectManager.CreateParticleFromFile(file, at, up, nullptr, placed.scale, 0.0f, 0.0f, 0.0f, 1.0f);
                break;
            default: break;
        }
    }
    // The slot numbers carry meaning: slot 2, the wounded remap, has the number that
    // HandleHumanWounded hands to TriggerRemap.
    mEffectManager.LoadBaseRemap(0, environment.GetRemapDefault());
    mEffectManager.LoadBaseRemap(1, environment.GetRemapNightVision());
    mEffectManager.LoadBaseRemap(2, environment.GetRemapWounded());
    mEffectManager.SetRemapBitmap(environment.GetRemapBitmap());
    // The colour grades the remap pass looks its rows up in.
    KQRenderer* renderer = KQRenderer::Get();
    KQPostProcessingManager* post = renderer ? renderer->GetPostProcessingManager() : nullptr;
    if (post && environment.GetRemapBitmap().LengthGreaterThanZero()) {
        KQComPtr<IKQSurface> surface = renderer->GetSurface(environment.GetRemapBitmap().CStr(), kMemoryBlock_Effects);
        // If the bitmap can't be loaded, the remap texture set before stays in use.
        if (surface.Get()) post->SetRemapTexture(surface);
    }
}

// ---- node trees

void VokEffectsMgr::AssignEffectNodeIds(KQNode* node) {
    WalkNodes(node, [this](KQNode& n) {
        // An id of -1 marks a node without one; a node that has an id keeps it. With the counter
        // at 5 and a chain of three nodes whose middle one has id 2, the others get 5 and 6.
        if (n.GetEffectNodeID() == -1) n.SetEffectNodeID(static_cast<std::int32_t>(mNextEffectNodeID++));
        return true;
    });
}

// Nodes without an id are passed over but their children are still visited, so AssignEffectNodeIds
// has to run first for a whole tree to be tagged.
void VokEffectsMgr::TagEffectNodes(KQNode* node) {
    WalkNodes(node, [this](KQNode& n) {
        if (n.GetEffectNodeID() != -1) mEffectManager.TagNode(&n);
        return true;
    });
}

// Undoes TagEffectNodes and uses the same test, so a node whose id was set back to -1 in between
// would be missed.
void VokEffectsMgr::UntagEffectNodes(KQNode* node) {
    WalkNodes(node, [this](KQNode& n) {
        if (n.GetEffectNodeID() != -1) mEffectManager.UntagNode(&n);
        return true;
    });
}

void VokEffectsMgr::DetachNodeEffects(KQNode* node) {
    WalkNodes(node, [](KQNode& n) {
        // Takes the first effect each time instead of counting up, because the list shrinks during
        // the loop. The removal below guarantees progress; an effect that stays attached would
        // otherwise keep the loop running forever.
        while (n.GetNumAttachedEffects() != 0) {
            IKQAttachedEffect* effect = n.GetAttachedEffect(0);
            effect->OnObjectChanged(&n);
            // An effect that does not let go is taken off all the same.
            if (n.GetNumAttachedEffects() != 0 && n.GetAttachedEffect(0) == effect) n.RemoveAttachedEffect(effect);
        }
        return true;
    });
}

void VokEffectsMgr::ReleaseNodeEffects(KQNode* node) {
    // Unlike DetachNodeEffects, which only tells the effects to let go, this hands each one back
    // according to its kind.
    WalkNodes(node, [this](KQNode& n) {
        mBulletholes.DetachNode(&n);
        while (n.GetNumAttachedEffects() != 0) {
            IKQAttachedEffect* attached = n.GetAttachedEffect(0);
            auto* effect = dynamic_cast<EffectsBase*>(attached);
            // An attachment that is not an EffectsBase gives -1 and falls to the default case,
            // where it is merely detached by the test after the switch.
            switch (effect ? effect->GetEffectType() : -1) {
                case kEffectType_Billboard: BillboardEffect::Release(static_cast<BillboardEffect*>(effect)); break;
                case kEffectType_Decal: DecalEffect::Release(static_cast<DecalEffect*>(effect)); break;
                case kEffectType_Light: LightEffect::Release(static_cast<LightEffect*>(effect)); break;
                case kEffectType_Particle: ParticleEffect::Release(static_cast<ParticleEffect*>(effect)); break;
                case kEffectType_Projectile: ProjectileEffect::Release(static_cast<ProjectileEffect*>(effect)); break;
                default: break;
            }
            // Another kind, or one whose release left it attached: detached, and on to the next.
            if (n.GetNumAttachedEffects() != 0 && n.GetAttachedEffect(0) == attached) n.RemoveAttachedEffect(attached);
        }
        return true;
    });
}

void VokEffectsMgr::SetFoliageDisplacement(const KQVector3&, float) {
    // The near-field foliage's displacement point comes with the foliage's sway.
}

// Gives the node the strongest lights of room 0 that reach it, up to maxLights, and answers its
// brightness from 0 to 1. The old lights are cleared first, so a node for which there is no room
// ends up with none.
float VokEffectsMgr::LightNode(KQNode* node, float shadowFactor, std::int32_t maxLights) {
    if (!node) return 0.0f;
    node->ClearLights();
    Scene* scene = Scene::Get();
    Room* room = scene && scene->GetRoomCount() > 0 ? scene->GetRoom(0) : nullptr;
    if (!room) return 0.0f;
    KQASSERT_TEXT(maxLights > 0 && maxLights <= kMaximumNumberOfNodeLights,
                  "maxNumLights > 0 && maxNumLights <= kMaximumNumberOfNodeLights");
    // The limit is clamped as well as asserted, since it bounds the indexing of the two fixed
    // arrays below.
    if (maxLights < 1) maxLights = 1;
    if (maxLights > kMaximumNumberOfNodeLights) maxLights = kMaximumNumberOfNodeLights;
    KQLight* kept[kMaximumNumberOfNodeLights] = {};
    float strength[kMaximumNumberOfNodeLights];
    for (float& s : strength) s = -FLT_MAX;
    const KQBoundingSphere& sphere = node->GetBoundingSphere();
    for (const KQArray<KQLight*>* list : {&room->GetMapLights(), &room->GetShadowLights(), &room->GetDynamicLights()}) {
        for (KQLight* light : *list) {
            if (!light || !light->IsEnabled()) continue;
            // Skips lights whose reach does not touch the node's bounding sphere. The strength
            // that decides between the rest is measured at the sphere's centre.
            if (!KQBoundingSphere(light->GetPosition(), light->GetReach()).Intersects(sphere)) continue;
            const float intensity = light->GetIntensityAt(sphere.GetCenter());
            std::int32_t slot = -1;
            for (std::int32_t i = 0; i < maxLights && slot < 0; ++i) {
                if (!kept[i]) slot = i;
            }
            // With two places holding 0.5 and 0.2, a light of 0.3 replaces the 0.2, while one of
            // 0.1 is left out. The comparison is strict, so of two equal lights the one met first
            // stays.
            if (slot < 0) {
                // The weakest kept light that is strictly weaker.
                float weakest = FLT_MAX;
                for (std::int32_t i = 0; i < maxLights; ++i) {
                    if (strength[i] < intensity && strength[i] < weakest) {
                        weakest = strength[i];
                        slot = i;
                    }
                }
            }
            if (slot < 0) continue;
            kept[slot] = light;
            strength[slot] = intensity;
        }
    }
    float sum = 0.0f;
    for (std::int32_t i = 0; i < maxLights; ++i) {
        if (!kept[i]) continue;
        node->AddLight(kept[i]);
        // Only lights that were kept count towards the brightness; those pushed out have no part
        // in it.
        sum += Luminance(kept[i]->GetColor()) * strength[i];
    }
    // The sun adds to the sum but isn't attached to the node. A shadowFactor of 1 removes it
    // entirely: kept lights adding 0.8 and a white sun at shadow 0.5 make 1.3, which is answered
    // as 1.
    if (const KQLight* sun = room->GetSunLight()) sum += Luminance(sun->GetColor()) * (1.0f - shadowFactor);
    return sum < 0.0f ? 0.0f : (sum > 1.0f ? 1.0f : sum);
}

// ---- creating effects

void VokEffectsMgr::AddBullethole(KQVector3 position, KQVector3 normal, std::uint16_t surface, KQNode* owner,
                                  std::uint8_t createHole) {
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    // Without a display manager the camera passed on is null; the hole's other values are the same
    // in either case.
    mBulletholes.AddBullethole(display ? display->GetCurrentCamera() : nullptr, mEffectManager, position, normal,
                               surface, owner, createHole);
}

EffectsBase* VokEffectsMgr::CreateExplosionEffect(std::int32_t type, std::int32_t medium, const KQVector3& position,
                                                  const KQVector3& point, KQInstanceObject* object, Room* room,
                                                  Actor* owner, float scale, float delay) {
    return mEffectManager.CreateExplosion(type, medium, position, point, object, room, owner, scale, delay);
}

EffectsBase* VokEffectsMgr::CreateComboEffect(std::int32_t preset, const KQVector3& position, const KQVector3& point,
                                              KQInstanceObject* object, Room* room, Actor* owner, float scale,
                                              float delay, float duration, float fadeIn, float fadeOut) {
    return mEffectManager.CreatePresetCombo(preset, position, point, object, room, owner, scale, delay, duration,
                                            fadeIn, fadeOut);
}

EffectsBase* VokEffectsMgr::CreateLinkedComboEffect(std::int32_t preset, const KQVector3& position,
                                                    const KQVector3& point, KQInstanceObject* object,
                                                    KQInstanceObject* object2, Room* room, Actor* owner, float scale,
                                                    float delay, float duration, float fadeIn, float fadeOut) {
    return mEffectManager.CreateLinkedPresetCombo(preset, position, point, object, object2, room, owner, scale, delay,
                                                  duration, fadeIn, fadeOut);
}

EffectsBase* VokEffectsMgr::CreateNamedComboEffect(const char* name, const KQVector3& position,
                                                   const KQVector3& point, KQInstanceObject* object, Room* room,
                                                   Actor* owner, float scale, float delay, float duration,
                                                   float fadeIn, float fadeOut) {
    // A null name becomes an empty string, as a string object must not be built from a null
    // pointer here.
    KQString lowered(name ? name : "");
    return mEffectManager.CreateNamedCombo(lowered, position, point, object, room, owner, scale, delay, duration,
                                           fadeIn, fadeOut);
}

void VokEffectsMgr::AddTracer(const KQVector3& start, const KQVector3& end, const KQColor&, float, float) {
    // The tracer runs from start to end as the two points of a linked combination, bound to no
    // object, room or owner. The colour and the two numbers the interface passes are not used.
    CreateLinkedComboEffect(kPreset_Tracer, start, end, nullptr, nullptr, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f,
                            1.0f);
}

void VokEffectsMgr::CreateImpactEffect(const KQVector3& point, const KQVector3& normal, std::uint16_t impactFlags) {
    // The impact flags serve as the surface value, and the hole belongs to no node, so
    // ReleaseNodeEffects on a node tree has no owner to match it with.
    AddBullethole(point, normal, impactFlags, nullptr, 1);
}

void VokEffectsMgr::AddMuzzleFlash(KQNode* node, IActor* actor, float size, float halfPeriod, std::uint32_t count,
                                   const KQVector3& position, const KQQuat& rotation) {
    mMuzzleFlashes.AddMuzzleFlash(mEffectManager, node, actor, size, halfPeriod, count, position, rotation);
}

// One removal is enough despite the plural, because AddMuzzleFlash keeps no more than one flash
// per node.
void VokEffectsMgr::RemoveMuzzleFlashes(KQNode* node) { mMuzzleFlashes.RemoveMuzzleFlash(node); }

// ---- the views

void VokEffectsMgr::UpdateEffects(KQCamera* camera) {
    const float now = KQClockMgr::GameTime();
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    const std::int32_t player = display ? display->GetCurrentPlayerIndex() : 0;
    const PlayerViewers viewers;
    // The registry takes the absolute game time in milliseconds, so 12.5 seconds is passed as
    // 12500. The muzzle flashes take this frame's length in seconds, and mixing the two up would
    // end every flash at once.
    mEffectManager.Update(now * 1000.0f, camera, player, &viewers);
    mMuzzleFlashes.Update(mEffectManager, KQClockMgr::GameFrameTime());
    JitterNoise(player, now);
}

void VokEffectsMgr::DrawEffects(KQCamera* camera) {
    if (!camera) return;
    mEffectManager.Draw(camera);
    mBulletholes.Draw(camera);
    mMuzzleFlashes.Draw(camera);
    // Closes the camera's accumulation once all three systems have drawn, so anything to be
    // accumulated with them has to be drawn before this line.
    camera->EndAccumulating();
}

void VokEffectsMgr::DrawLastEffects(KQCamera* camera) {
    // Weather needs the camera's position and is skipped without a camera, whereas the registry's
    // last pass is called either way. Weather goes first, under whatever that pass draws.
    if (mWeather && camera) {
        IVokDisplayMgr* display = IVokDisplayMgr::Get();
        mWeather->Draw(camera->GetPosition(), camera, display ? display->GetCurrentPlayerIndex() : 0);
    }
    mEffectManager.DrawLast(camera);
}

// ---- messages

void VokEffectsMgr::HandleDisplaySceneExplosionEffect(KQGameMessage* msg) {
    if (!msg) return;
    // One test covers a missing payload and one of the wrong class, since a dynamic_cast of null
    // gives null.
    const auto* data = dynamic_cast<const DisplaySceneExplosionEffectData*>(
        msg->GetPayloadChecked(0, kClassID_DisplaySceneExplosionEffectData));
    if (!data) {
        KQChannelLine(0, "VokEffectsMgr::HandleDisplaySceneExplosionEffect - message parameters missing...");
        return;
    }
    // The blast's light goes into the explosion's room, whose dynamic lights light the ground
    // and the soldiers round it; without a room it would light nothing. An explosion that
    // names no room of the scene (the simulation sets none) is in room 0, where the map's
    // lights and the scripts' effects go too.
    Scene* scene = Scene::Get();
    const std::uint32_t rooms = scene ? scene->GetRoomCount() : 0;
    // In a scene with three rooms, ids 0 to 2 are used as they are and any other becomes room 0.
    // With no rooms the explosion gets a null room.
    const std::uint32_t roomID = data->GetRoomID();
    Room* room = rooms == 0 ? nullptr : scene->GetRoom(roomID < rooms ? roomID : 0);
    // A visual type beyond the table (a peer may send one) shows nothing.
    CreateExplosionEffect(static_cast<std::int32_t>(data->GetVisualType() < 0x7FFFFFFFu ? data->GetVisualType() : 0x7FFFFFFFu),
                          static_cast<std::int32_t>(data->GetMedium()), data->GetPosition(), KQVector3(0.0f, 0.0f, 1.0f),
                          nullptr, room, nullptr, 1.0f, 0.0f);
}

void VokEffectsMgr::HandleHumanWounded(KQGameMessage* msg) {
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt}, "VokEffectsMgr::HandleHumanWounded")) return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    IVokStateMgr* state = IVokStateMgr::Get();
    // All four player slots are checked, and only a local player whose own avatar has the wounded
    // id gets the remap; wounds of other soldiers change nothing here. Without a state manager the
    // loop does not run.
    for (std::int32_t player = 0; state && player < kPlayers; ++player) {
        const auto controller = static_cast<std::uint32_t>(player);
        if (state->IsPlayerActive(controller) && state->GetAvatarID(controller) == id) {
            mEffectManager.TriggerRemap(kWoundedRemapPreset, player, 1.0f);
        }
    }
}

void VokEffectsMgr::HandleTriggerScriptEffect(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokEffectsMgr::HandleTriggerScriptEffect";
    if (!msg) return;
    // The eleven payloads are checked together because the indices used below depend on all of
    // them being in place. Payloads 3 to 5 are required but not read; the scale and the four times
    // follow at 6 to 10.
    if (!KQHasPayloads(msg,
                       {kClassID_KQStr, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQUShort, kClassID_KQUShort,
                        kClassID_KQUShort, kClassID_KQFloat, kClassID_KQFloat, kClassID_KQFloat, kClassID_KQFloat,
                        kClassID_KQFloat},
                       kWho)) {
        return;
    }
    Scene* scene = Scene::Get();
    Room* room = scene && scene->GetRoomCount() > 0 ? scene->GetRoom(0) : nullptr;
    if (!room) {
        KQChannelLine(0, kWho, " - no scene room 0, the effect ", msg->GetPayloadString(0), " is not shown");
        return;
    }
    // The effect is tied to no object and no owner: it stays at the position the message gives, in
    // room 0.
    CreateNamedComboEffect(msg->GetPayloadString(0), msg->GetPayloadFloat3(1), msg->GetPayloadFloat3(2), nullptr, room,
                           nullptr, msg->GetPayloadFloat(6), msg->GetPayloadFloat(7), msg->GetPayloadFloat(8),
                           msg->GetPayloadFloat(9), msg->GetPayloadFloat(10));
}

void VokEffectsMgr::HandleSetWeather(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokEffectsMgr::HandleSetWeather";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQFloat}, kWho)) return;
    const double severity = msg->GetPayloadFloat(1);
    const std::int32_t type = msg->GetPayloadInt(0);
    // Type 1 is rain and 2 is snow; any other number clears the weather.
    mWeatherType = type == 1 || type == 2 ? type : 0;
    // Three steps of severity: 0.2 gives level 0, 0.5 gives 1 and 0.9 gives 2. A severity that is
    // not a number fails both comparisons and gives 1, so the level stays within 0 to 2.
    mWeatherLevel = mWeatherType == 0 ? 0 : (severity < 0.33 ? 0 : (severity > 0.67 ? 2 : 1));
    // The old effect is deleted even if the type is unchanged, so every weather message starts the
    // rain or snow afresh.
    delete mWeather;
    mWeather = nullptr;
    if (mWeatherType == 1) mWeather = new VokRainEffect();
    else if (mWeatherType == 2) mWeather = new VokSnowEffect();
    if (mWeather) mWeather->SetIntensity(mWeatherLevel);
}

void VokEffectsMgr::HandleTriggerLightning(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokEffectsMgr::HandleTriggerLightning";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUChar, kClassID_KQFloat3}, kWho)) return;
    Scene* scene = Scene::Get();
    // Without a scene or a sky the lightning is dropped; nothing is kept for later.
    if (KQSky* sky = scene ? scene->GetSky() : nullptr) {
        sky->TriggerLightning(msg->GetPayloadUChar(0), msg->GetPayloadUChar(1), msg->GetPayloadFloat3(2));
    }
}

void VokEffectsMgr::HandleTriggerOverlay(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokEffectsMgr::HandleTriggerOverlay";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQFloat, kClassID_KQFloat, kClassID_KQFloat, kClassID_KQBool},
                       kWho)) {
        return;
    }
    // A time that is not finite or below 0 (a peer may send any) is a phase of no length.
    const auto time = [msg](std::uint32_t index) {
        const float t = msg->GetPayloadFloat(index);
        return std::isfinite(t) && t >= 0.0f ? t : 0.0f;
    };
    // Writes over whatever overlay was running, so a new message cuts the old one short and its
    // phases count from the current game time.
    mOverlay.mMode = msg->GetPayloadUInt(0);
    mOverlay.mStartTime = KQClockMgr::GameTime();
    mOverlay.mPhaseDuration = time(1);
    mOverlay.mHoldTime = time(2);
    mOverlay.mFadeInTime = time(3);
    mOverlay.mBlack = msg->GetPayloadBool(4);
}

void VokEffectsMgr::HandleLaunchBarrageShell(KQGameMessage* msg) {
    // The barrage's launch and incoming sounds are the sound manager's; no visual effect.
    static constexpr const char* kWho = "VokEffectsMgr::HandleLaunchBarrageShell";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQFloat3, kClassID_KQInt, kClassID_KQBool}, kWho)) return;
    const std::int32_t type = msg->GetPayloadInt(1);
    IVokSoundMgr* sound = IVokSoundMgr::Get();
    // Leaves before any sound for types such as 5 or 13, which lie just outside the range.
    if (type < kFirstBarrageSoundType || type > kLastBarrageSoundType || !sound) return;
    sound->PlayBarrageLaunchSound(type, msg->GetPayloadFloat3(0));
    // The flag in payload 2 says whether an incoming sound follows. Payloads 3 and 4 are checked
    // only then, so a message with the flag off may end after three payloads.
    if (!msg->GetPayloadBool(2)) return;
    if (!KQHasPayloads(msg, {kClassID_KQFloat3, kClassID_KQInt, kClassID_KQBool, kClassID_KQFloat3, kClassID_KQFloat3},
                       kWho)) {
        return;
    }
    // The sixth payload is optional: if it is missing or is not a float, the end time is 0.
    const float endTime = msg->GetPayloadChecked(5, kClassID_KQFloat) ? msg->GetPayloadFloat(5) : 0.0f;
    sound->PlayBarrageIncomingSound(type, msg->GetPayloadFloat3(3), msg->GetPayloadFloat3(4), endTime);
}

// Serves the eight ids registered in the loop of RegisterMessageHandlers: they have a processor,
// and receiving one changes no state here.
void VokEffectsMgr::HandleIgnored(KQGameMessage*) {}
