// VokEffectsMgr: the game's visual-effects manager. It owns the effect registry (presets,
// named combinations, wind, tagged nodes, remap states) and the muzzle flashes, turns
// the simulated objects' requests and the game's effect messages (explosions, wounds,
// script effects, weather, lightning, overlays) into effects, builds a map's placed effects
// when it loads, and does the effects' work for each player view the display draws.
// One instance: Create makes it and installs it behind IVokEffectsMgr::Get, the view
// effects, the simulation's tracers and impacts. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "effects/BulletholeEffect.h"
#include "effects/MuzzleFlashEffect.h"
#include "effects/VokWeatherEffect.h"
#include "effects/registry/EffectManager.h"
#include "frame/manager/KQManager.h"
#include "hud/IVokViewEffects.h"
#include "render/KQTextureStage.h"
#include "render/model/KQScreenSpaceModel.h"
#include "render/post/KQPostProcessingManager.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "simulation/queries/ISimTracers.h"
#include "simulation/shots/ISimImpactEffects.h"

class KQLight;

inline constexpr std::uint16_t kClassID_VokEffectsMgr = 147;

class VokEffectsMgr : public IVokEffectsMgr, public IVokViewEffects, public ISimTracers, public ISimImpactEffects,
                      public KQManager {
public:
    // Lights a node may take from its room.
    static constexpr std::int32_t kMaximumNumberOfNodeLights = 4;

    // The existing manager, or a new one installed behind its slots.
    static VokEffectsMgr* Create();
    static VokEffectsMgr* Get() { return IVokEffectsMgr::InstalledAs<VokEffectsMgr>(); }
    ~VokEffectsMgr() override;

    // ---- the manager
    VokEffectsMgr* GetManager() override { return this; }
    void Update() override {}
    std::int32_t Initialize() override;
    void Shutdown() override;
    // The runnable group's reset: every effect, the weather kept.
    void Reset() override { ResetEffects(false); }
    std::int32_t RegisterMessageHandlers() override;
    const char* GetName() const override { return "Effects"; }
    std::uint16_t GetClassID() const override { return kClassID_VokEffectsMgr; }
    // From Action to Shell, Pre-Action or Post-Action: a full reset (at the request and again
    // at the change).
    void OnGameStateRequest(KQGameMessage* msg) override;
    // The next effect-node id, as a raw 32-bit word; a saved game's part reads it into a
    // scratch copy that ApplySaved takes, like the other managers'.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    bool ReadSaved(std::istream& in) override;
    void ApplySaved() override;
    void DropSaved() override { mHasSavedNextID = false; }

    // ---- IVokEffectsMgr
    void ResetEffects(bool full) override;
    void LoadEnvironmentEffects() override;
    void PrepareCamera(KQCamera*) override {}
    void AssignEffectNodeIds(KQNode* node) override;
    void TagEffectNodes(KQNode* node) override;
    void UntagEffectNodes(KQNode* node) override;
    void DetachNodeEffects(KQNode* node) override;
    void ReleaseNodeEffects(KQNode* node) override;
    void OnObjectEvent1(std::uint32_t, std::uint32_t) override {}
    void OnObjectEvent2(std::uint32_t, std::uint32_t) override {}
    void OnObjectEvent3(std::uint32_t, std::uint32_t) override {}
    void OnObjectEvent4(std::uint32_t, std::uint32_t) override {}
    void SetWindOverride(bool on) override { mEffectManager.SetWindOverride(on); }
    bool GetWindOverride() const override { return mEffectManager.GetWindOverride(); }
    void SetWindStrength(float strength) override { mEffectManager.SetWindStrength(strength); }
    float GetWindStrength() const override { return mEffectManager.GetWindStrength(); }
    void SetWindDirection(const KQVector3& direction) override { mEffectManager.SetWindDirection(direction); }
    void GetWindDirection(KQVector3& direction) const override { direction = mEffectManager.GetWindDirection(); }
    void SetFoliageDisplacement(const KQVector3& position, float ignored) override;
    // A shot's hit seen by the view being drawn: its hole and its impact effect.
    void AddBullethole(KQVector3 position, KQVector3 normal, std::uint16_t surface, KQNode* owner,
                       std::uint8_t createHole) override;
    EffectsBase* CreateExplosionEffect(std::int32_t type, std::int32_t medium, const KQVector3& position,
                                       const KQVector3& point, KQInstanceObject* object, Room* room, Actor* owner,
                                       float scale, float delay) override;
    EffectsBase* CreateComboEffect(std::int32_t preset, const KQVector3& position, const KQVector3& point,
                                   KQInstanceObject* object, Room* room, Actor* owner, float scale, float delay,
                                   float duration, float fadeIn, float fadeOut) override;
    EffectsBase* CreateLinkedComboEffect(std::int32_t preset, const KQVector3& position, const KQVector3& point,
                                         KQInstanceObject* object, KQInstanceObject* object2, Room* room, Actor* owner,
                                         float scale, float delay, float duration, float fadeIn,
                                         float fadeOut) override;
    EffectsBase* CreateNamedComboEffect(const char* name, const KQVector3& position, const KQVector3& point,
                                        KQInstanceObject* object, Room* room, Actor* owner, float scale, float delay,
                                        float duration, float fadeIn, float fadeOut) override;
    EffectsBase* CreateSpareEffect(std::int32_t, const KQVector3&, const KQVector3&, KQInstanceObject*,
                                   KQInstanceObject*, Room*, Actor*, float, float, float, float, float) override {
        return nullptr;
    }
    float LightNode(KQNode* node, float shadowFactor) override { return LightNode(node, shadowFactor, kMaximumNumberOfNodeLights); }
    float LightNode(KQNode* node, float shadowFactor, std::int32_t maxLights);
    void AddMuzzleFlash(KQNode* node, IActor* actor, float size, float halfPeriod, std::uint32_t count,
                        const KQVector3& position, const KQQuat& rotation) override;
    void RemoveMuzzleFlashes(KQNode* node) override;

    // ---- IVokViewEffects
    void UpdateEffects(KQCamera* camera) override;
    // The current view's player: night vision switched as his soldier has it.
    void UpdateNightVisionState() override;
    void DrawEffects(KQCamera* camera) override;
    void DrawLastEffects(KQCamera* camera) override;
    void DrawViewEnd() override {}
    // The current view's colour remap with its night-vision and overlay fades.
    void DrawColorRemap(KQCamera* camera) override;
    // The zoom blur when scoped (or "sniperZoomAlways") and night vision is not shown.
    void DrawScreenEffects(KQCamera* sceneCamera, KQCamera* screenCamera, bool scoped) override;

    // ---- the simulation's slots
    // A shot's tracer: the tracer preset from the muzzle to the end (its look is its
    // definition's).
    void AddTracer(const KQVector3& start, const KQVector3& end, const KQColor& colour, float width,
                   float parameter) override;
    // A bullet's impact: no owner, a hole.
    void CreateImpactEffect(const KQVector3& point, const KQVector3& normal, std::uint16_t impactFlags) override;

    // ---- what the messages left
    EffectManager& GetEffectManager() { return mEffectManager; }
    std::uint32_t GetNextEffectNodeID() const { return mNextEffectNodeID; }
    // The weather asked for: its type (0 none, 1 rain, 2 snow) and level (0 to 2).
    std::int32_t GetWeatherType() const { return mWeatherType; }
    std::int32_t GetWeatherLevel() const { return mWeatherLevel; }
    // The weather drawn in every view: rain, snow or none.
    const VokWeatherEffect* GetWeather() const { return mWeather; }
    // The screen overlay asked for (mode 0: none).
    struct Overlay {
        std::uint32_t mMode = 0;
        float mStartTime = 0.0f;
        float mPhaseDuration = 0.0f;
        float mHoldTime = 0.0f;
        float mFadeInTime = 0.0f;
        bool mBlack = false;
    };
    const Overlay& GetOverlay() const { return mOverlay; }

    // A local player's night-vision switch: a fade to black, the base remap changed, a fade
    // back (seconds of the main clock).
    struct NightVision {
        bool mActive = false;
        bool mSwitched = false;
        bool mTurningOff = false;
        float mStart = 0.0f;
    };
    const NightVision& GetNightVision(std::int32_t player) const;
    // The switch asked for when on differs from what the record shows (at now, seconds).
    void UpdateNightVisionState(std::int32_t player, bool on, float now);
    // What the player's colour-remap pass takes at now: the remap state's record with the
    // night-vision and overlay fades towards black or white laid over it. Advances both.
    KQColorRemapValues GetColorRemapValues(std::int32_t player, float now);
    // The zoom blur's strength for a zoom factor: 0 at 1, 1 from 2.5.
    static float ZoomBlurStrength(float zoom);
    KQLight* GetNightVisionLight() const { return mNightVisionLight; }
    // The night-vision noise: the 3 x 3 screen grid its texture repeats across, jittered
    // every "nightVisionUpdateTime" while the view's night vision is on.
    const KQScreenSpaceModel* GetNoiseModel() const { return mNoiseModel; }
    // The jitter when it is due at now (seconds), for the current view's player.
    void JitterNoise(std::int32_t player, float now);
    // Whether night vision is shown in the player's view (switched and not turning off).
    bool IsNightVisionShown(std::int32_t player) const;
    // Noise models drawn so far, for the trace.
    std::uint32_t GetNoiseDrawnCount() const { return mNoiseDrawn; }

    const MuzzleFlashEffect& GetMuzzleFlashes() const { return mMuzzleFlashes; }
    const BulletholeEffect& GetBulletholes() const { return mBulletholes; }

private:
    VokEffectsMgr();

    void HandleDisplaySceneExplosionEffect(KQGameMessage* msg);
    void HandleHumanWounded(KQGameMessage* msg);
    void HandleTriggerScriptEffect(KQGameMessage* msg);
    void HandleSetWeather(KQGameMessage* msg);
    void HandleTriggerLightning(KQGameMessage* msg);
    void HandleTriggerOverlay(KQGameMessage* msg);
    void HandleLaunchBarrageShell(KQGameMessage* msg);
    void HandleIgnored(KQGameMessage* msg);
    void OnStateMessage(KQGameMessage* msg);
    void UnregisterMessageHandlers();
    void BuildNoiseModel();
    void DrawNoise();
    void LoadNoiseTexture();

    EffectManager mEffectManager;
    bool mSpare = false;
    std::uint32_t mNextEffectNodeID = 0;
    std::uint32_t mSavedNextEffectNodeID = 0;
    bool mHasSavedNextID = false;
    KQLight* mNightVisionLight = nullptr;
    MuzzleFlashEffect mMuzzleFlashes;
    BulletholeEffect mBulletholes;
    std::int32_t mWeatherType = 0;
    std::int32_t mWeatherLevel = 0;
    VokWeatherEffect* mWeather = nullptr;
    Overlay mOverlay;
    NightVision mNightVision[4];
    float mNextNoiseJitter = 0.0f;
    float mNoiseOffset = 0.0f;
    KQScreenSpaceModel* mNoiseModel = nullptr;
    KQTextureStage mNoiseStage;
    bool mNoiseTextureAsked = false;
    std::uint32_t mNoiseDrawn = 0;
    bool mHandlersRegistered = false;
};
